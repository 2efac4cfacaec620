/*
 * Fills a ten-byte frame in the constructor, after which data() and size() expose it unchanged.
 * The two leading bytes come from commandGuard(), which reads the settings for each packet, so a
 * changed guard reaches the next packet built.
 */
#include "supplyconfig/vmqprogrampacket.h"

#include "common/settingskeys.h"

#include <QDebug>
#include <QSettings>

namespace {

const unsigned char SameAddress = 0xFF;
const unsigned char EachOwnAddress = 0x00;

// Space to tilde, the range in which toLatin1() turns each character into one byte of equal value.
bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

} // namespace

VMQProgramPacket::VMQProgramPacket(quint8 nodesOutput1, quint8 nodesOutput2, quint8 baseLight, bool sameAddress,
                                   quint8 red, quint8 green, quint8 blue)
{
    const QByteArray guard = commandGuard();
    bytes[0] = static_cast<unsigned char>(guard.at(0));
    bytes[1] = static_cast<unsigned char>(guard.at(1));
    bytes[2] = nodesOutput1;
    bytes[3] = nodesOutput2;
    bytes[4] = baseLight;
    bytes[5] = sameAddress ? SameAddress : EachOwnAddress;
    bytes[6] = red;
    bytes[7] = green;
    bytes[8] = blue;
    bytes[9] = static_cast<unsigned char>(StartCode);
}

QByteArray VMQProgramPacket::commandGuard()
{
    const QString fallback = SupplyConfigKeys::DefaultVmqCommandGuard;
    const QVariant stored = QSettings().value(SupplyConfigKeys::VmqCommandGuard, fallback);
    const QString guard = stored.toString();
    // The size test runs first, so at(1) is not reached on a shorter string, and an accepted guard
    // gives the constructor exactly two bytes.
    if (guard.size() == 2 && isPrintableAscii(guard.at(0)) && isPrintableAscii(guard.at(1)))
        return guard.toLatin1();
    qDebug().noquote() << QStringLiteral("The VMQ-24xb command guard must be two printable ASCII characters; "
                                           "using the default \"%1\"")
                                .arg(fallback);
    return fallback.toLatin1();
}
