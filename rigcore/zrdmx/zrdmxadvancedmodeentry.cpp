/*
 * Builds the entry frame in the constructor, with the unlock payload from the settings copied to
 * offset 0, so that setting alone decides the frame's length.
 */
#include "zrdmx/zrdmxadvancedmodeentry.h"

#include "protocolsettings.h"
#include "zrdmx/zrdmxprotocol.h"

#include <QByteArray>

namespace ZRRigcore {

ZRDMX_AdvancedModeEntry::ZRDMX_AdvancedModeEntry(QObject* parent)
    : ZRDMX(parent)
{
    setStartCode(ZRDMXProtocol::EntryStartCode);
    const QByteArray unlock = ProtocolSettings::fixtureUnlockPayload();
    setBytes(0, reinterpret_cast<const uchar*>(unlock.constData()), unlock.size());
}

} // namespace ZRRigcore
