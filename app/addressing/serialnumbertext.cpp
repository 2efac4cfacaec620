/*
 * Converts the text of a serial number to its value and tells which texts and values are usable.
 * The import reader and the frame share these rules, so both see the same fixture in differently
 * written serials.
 */
#include "addressing/serialnumbertext.h"

namespace {

const int DeviceIdDigits = 8;
const int MaxUidDigits = 12;
const quint64 DeviceIdMask = Q_UINT64_C(0xFFFFFFFF);

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool allHexDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

} // namespace

bool SerialNumberText::parse(const QString& text, quint64& value)
{
    value = 0;
    QString digits = text;
    // In "1234:56789ABC" the colon is at 4, which is the length 13 less 8 and 1; a text starting
    // with a colon is refused.
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // Only as the separator of an RDM UID's device id.
        if (colon != text.size() - DeviceIdDigits - 1 || colon == 0)
            return false;
        digits.remove(colon, 1);
    }
    if (digits.isEmpty() || digits.size() > MaxUidDigits || !allHexDigits(digits))
        return false;
    bool ok = false;
    // Twelve hexadecimal digits are 48 bits, so the value fits.
    value = digits.toULongLong(&ok, 16);
    if (!ok)
        value = 0;
    return ok;
}

bool SerialNumberText::namesOneFixture(quint64 sn)
{
    if (sn == 0)
        return false;
    // FFFFFFFF without a manufacturer part has no upper bits and still counts as one fixture.
    const bool rdmUid = (sn >> 32) != 0;
    return !(rdmUid && (sn & DeviceIdMask) == DeviceIdMask);
}

bool SerialNumberText::hasOnlySerialCharacters(const QString& text)
{
    for (const QChar c : text) {
        if (!isHexDigit(c) && c != QLatin1Char(':'))
            return false;
    }
    return true;
}

int SerialNumberText::digitCount(const QString& text)
{
    int count = 0;
    for (const QChar c : text) {
        if (isHexDigit(c))
            ++count;
    }
    return count;
}
