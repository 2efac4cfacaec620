/*
 * Turns one fixture argument into a simulated fixture and puts it into a supply's configuration.
 * parse() splits the text at the first colon, reads serial and output from the part before it and
 * EEPROM bytes from the part after it. addTo() then looks up the output by number, so parse() has
 * to succeed first. Both report failure through the error string.
 */
#include "fixtureoption.h"

#include <QStringList>

namespace Verdalo {
namespace Testing {

namespace {

const int MaxSerialDigits = 8;
const int MaxPort = 8;
// Two digits reach at most ff, so the casts to int and quint8 below lose nothing.
const int MaxByteDigits = 2;

bool parseHex(const QString& text, int maxDigits, quint32* value)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    bool ok = false;
    *value = text.toUInt(&ok, 16);
    return ok;
}

} // namespace

bool FixtureOption::parse(const QString& text, FixtureOption* option, QString* error)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString head = colon < 0 ? text : text.left(colon);
    const int at = head.indexOf(QLatin1Char('@'));
    const QString serialText = at < 0 ? head : head.left(at);

    quint32 serial = 0;
    if (!parseHex(serialText, MaxSerialDigits, &serial)) {
        *error = QStringLiteral("fixture \"%1\": the serial must be 1 to 8 hexadecimal digits").arg(text);
        return false;
    }
    int port = 1;
    if (at >= 0) {
        bool ok = false;
        port = head.mid(at + 1).toInt(&ok);
        if (!ok || port < 1 || port > MaxPort) {
            *error = QStringLiteral("fixture \"%1\": the output must be 1 to %2").arg(text).arg(MaxPort);
            return false;
        }
    }
    SimulatedFixture fixture = SimulatedFixture::withAddress(serial, 0);
    if (colon >= 0) {
        // A colon with nothing after it still yields one empty pair, which fails the size check,
        // so "1a2b:" is refused. For "1a2b@3:0A=FF" the single pair sets address 10 to 255.
        for (const QString& pair : text.mid(colon + 1).split(QLatin1Char(','))) {
            const QStringList parts = pair.split(QLatin1Char('='));
            quint32 address = 0;
            quint32 value = 0;
            if (parts.size() != 2 || !parseHex(parts.at(0), MaxByteDigits, &address)
                || !parseHex(parts.at(1), MaxByteDigits, &value)) {
                *error = QStringLiteral("fixture \"%1\": \"%2\" is not an EEPROM byte AA=VV in hexadecimal")
                             .arg(text, pair);
                return false;
            }
            fixture.setByte(int(address), quint8(value));
        }
    }
    // Nothing is stored before this point, so a refused text leaves the option as it was.
    option->port = port;
    option->fixture = fixture;
    return true;
}

bool FixtureOption::addTo(SupplyConfig* supply, QString* error) const
{
    for (SimulatedPort& output : supply->ports) {
        if (output.number != port)
            continue;
        for (SimulatedFixture& present : output.fixtures) {
            if (present.serial == fixture.serial) {
                // The whole fixture is replaced, so EEPROM bytes given for it earlier do not carry
                // over.
                present = fixture;
                return true;
            }
        }
        output.fixtures.append(fixture);
        return true;
    }
    *error = QStringLiteral("fixture %1: the supply has no output %2")
                 .arg(QString::number(fixture.serial, 16))
                 .arg(port);
    return false;
}

} // namespace Testing
} // namespace Verdalo
