/*
 * Looks up device command values and library limits in the program's settings, with a default for
 * each. The accessors pass a key and its default down to readText; what comes back is checked, and
 * the default takes its place when it does not fit. No value is kept here between calls, so an
 * edited setting can count from the next one.
 */
#include "protocolsettings.h"

#include "cx3protocolvalues.h"

#include <QRegularExpression>
#include <QSettings>

namespace ZRRigcore {

// This pair selects the settings scope that readText opens; values stored under the old pair are
// not found once either name changes.
const char* const ProtocolSettings::OrganizationName = "Lumivex";
const char* const ProtocolSettings::ApplicationName = "Verdalo Pro";

namespace {

QString readText(const char* key, const char* fallback)
{
    // The library is created before the program names its settings scope,
    // so the scope is given explicitly.
    QSettings settings(QString::fromLatin1(ProtocolSettings::OrganizationName),
                       QString::fromLatin1(ProtocolSettings::ApplicationName));
    return settings.value(QStringLiteral("rigcore/") + QLatin1String(key), QString::fromLatin1(fallback)).toString();
}

// Callers index the result without looking at its size, so the fallback must itself spell out
// expectedLength bytes.
QByteArray readBytes(const char* key, const char* fallback, int expectedLength)
{
    QString text = readText(key, fallback);
    text.remove(QRegularExpression(QStringLiteral("[\\s:]")));
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    // fromHex skips characters that are not hex digits, so the text is checked rather than the
    // bytes. For 4 bytes, DE:AD:BE:EF strips to 8 digits and passes, while 7 digits give the
    // fallback.
    const bool wellFormed = text.size() == expectedLength * 2
        && QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(text).hasMatch();
    if (!wellFormed)
        bytes = QByteArray::fromHex(QByteArray(fallback).replace(' ', ""));
    return bytes;
}

int readPositive(const char* key, int fallback)
{
    bool ok = false;
    const int value = readText(key, QByteArray::number(fallback).constData()).toInt(&ok);
    // Zero, negative numbers, non-numbers and values too large for an int give the fallback, so a
    // limit cannot be switched off by storing 0.
    return ok && value > 0 ? value : fallback;
}

} // namespace

quint32 ProtocolSettings::raylinkGuardWord()
{
    const QByteArray bytes = readBytes("raylink_guard_word", "DEADBEEF", 4);
    // The first byte of the text becomes the highest. Without the quint8 casts, a byte such as DE
    // could be sign-extended and overwrite the bits above it.
    return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) | (quint32(quint8(bytes[2])) << 8)
        | quint32(quint8(bytes[3]));
}

QByteArray ProtocolSettings::fixtureUnlockPayload()
{
    return readBytes("fixture_unlock_payload", "55 AA 5A A5 C3 3C", 6);
}

QByteArray ProtocolSettings::bootloadRequestMarker()
{
    return readBytes("bootload_request_marker", "42 4C", 2);
}

QString ProtocolSettings::bootloaderEraseArgument()
{
    const QByteArray bytes = readBytes("bootloader_erase_argument", Cx3ProtocolValues::DefaultBootloaderEraseArgument, 4);
    // Going through bytes evens out the spelling: 00:00 ff ff comes back as 0000FFFF.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

quint16 ProtocolSettings::makerUsbVendorId()
{
    const QByteArray bytes = readBytes("maker_usb_vendor_id", "FFFF", 2);
    return static_cast<quint16>((quint8(bytes[0]) << 8) | quint8(bytes[1]));
}

QByteArray ProtocolSettings::showplayerIdentityPrefix()
{
    const char* const fallback = Cx3ProtocolValues::DefaultIdentityPrefix;
    const QString text = readText("showplayer_identity_prefix", fallback);
    const bool wellFormed = QRegularExpression(QStringLiteral("^[!-~]{2}$")).match(text).hasMatch();
    return wellFormed ? text.toLatin1() : QByteArray(fallback);
}

QByteArray ProtocolSettings::vpxHost()
{
    // The value goes into a request line by line: a line break or a blank
    // in it would change the request, so such a value is not used.
    static const char fallback[] = "vivraplayer.local";
    const QString text = readText("vpx_host", fallback);
    // A key stored empty is read as empty text, not as the default, so at least one character is
    // required.
    const bool wellFormed = QRegularExpression(QStringLiteral("^[!-~]{1,255}$")).match(text).hasMatch();
    return wellFormed ? text.toLatin1() : QByteArray(fallback);
}

int ProtocolSettings::rdmDiscoveryMaxRequests()
{
    return readPositive("rdm_discovery_max_requests", 8192);
}

int ProtocolSettings::rdmDiscoveryMaxMilliseconds()
{
    return readPositive("rdm_discovery_max_milliseconds", 20000);
}

int ProtocolSettings::raylinkMaxDevices()
{
    return readPositive("raylink_max_devices", 20000);
}

int ProtocolSettings::raylinkMoveCheckAsksPerSecond()
{
    return readPositive("raylink_move_check_asks_per_second", 20000);
}

} // namespace ZRRigcore
