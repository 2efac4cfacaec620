/*
 * Opens the library's own settings scope anew for each write or removal; the temporary QSettings
 * saves its changes as it is destroyed at the end of the statement.
 */
#include "librarysettings.h"

#include "protocolsettings.h"

namespace Verdalo {
namespace Testing {

const QString LibrarySettings::RaylinkMaxDevicesKey = QStringLiteral("rigcore/raylink_max_devices");
const QString LibrarySettings::RaylinkMoveCheckAsksKey = QStringLiteral("rigcore/raylink_move_check_asks_per_second");

void LibrarySettings::set(const QString& key, const QVariant& value)
{
    open().setValue(key, value);
}

void LibrarySettings::remove(const QString& key)
{
    open().remove(key);
}

QSettings LibrarySettings::open()
{
    return QSettings(QString::fromLatin1(ZRRigcore::ProtocolSettings::OrganizationName),
                     QString::fromLatin1(ZRRigcore::ProtocolSettings::ApplicationName));
}

} // namespace Testing
} // namespace Verdalo
