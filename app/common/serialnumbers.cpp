/*
 * Converts serial numbers between a 64-bit value and text, and packs four byte editors into one
 * value. Writing and reading share the two digit widths below; reading checks the length first and
 * then each character before it converts anything.
 */
#include "common/serialnumbers.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>

namespace {

// Writing pads to at least these widths; reading demands them exactly.
const int ManufacturerDigits = 4;
const int DeviceDigits = 8;

bool isHexDigit(QChar c)
{
    // Compares ASCII ranges because QChar::isDigit would also accept the digits of other scripts.
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Hexadecimal digits only: QString::toULongLong would also take a "0x"
// prefix, a sign or surrounding blanks, none of which is a serial number.
bool parseHexDigits(const QString& text, quint64& value)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    bool ok = false;
    value = text.toULongLong(&ok, 16);
    return ok;
}

} // namespace

QString serialNumberToString(quint64 sn)
{
    const quint32 upper = quint32(sn >> 32);
    const quint32 lower = quint32(sn);
    // Zero padding keeps the width fixed: 0x1234000000AB splits into 0x1234 and 0xAB, and the
    // lower half becomes "000000AB".
    const QString lowerText = QStringLiteral("%1").arg(lower, DeviceDigits, 16, QLatin1Char('0')).toUpper();
    if (upper == 0)
        return lowerText;
    const QString upperText = QStringLiteral("%1").arg(upper, ManufacturerDigits, 16, QLatin1Char('0')).toUpper();
    return upperText + QLatin1Char(':') + lowerText;
}

bool serialFromText(quint64& out, const QString& text)
{
    out = 0;
    if (text.contains(QLatin1Char(':'))) {
        // Empty parts are kept so that a doubled colon counts: "1234::000000AB" gives three parts
        // and is refused.
        const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() != 2 || parts.at(0).size() != ManufacturerDigits || parts.at(1).size() != DeviceDigits)
            return false;
        quint64 upper = 0;
        quint64 lower = 0;
        if (!parseHexDigits(parts.at(0), upper) || !parseHexDigits(parts.at(1), lower))
            return false;
        // Eight digits stay below 2^32, so the sum cannot carry into the upper half.
        out = (upper << 32) + lower;
        return true;
    }
    if (text.size() != DeviceDigits)
        return false;
    quint64 value = 0;
    if (!parseHexDigits(text, value))
        return false;
    out = value;
    return true;
}

bool serialFromLineEdit(quint64& out, QLineEdit* edit)
{
    if (!edit) {
        out = 0;
        return false;
    }
    return serialFromText(out, edit->text());
}

bool serialFromHexSpinBoxes(quint64& out, QSpinBox* byte3, QSpinBox* byte2, QSpinBox* byte1, QSpinBox* byte0)
{
    // A null box counts as 0. Widening to 64 bits before the shifts keeps a top byte of 0x80 or
    // more from reaching an int's sign bit.
    auto byteOf = [](const QSpinBox* box) { return box ? quint64(box->value()) : quint64(0); };
    out = (byteOf(byte3) << 24) + (byteOf(byte2) << 16) + (byteOf(byte1) << 8) + byteOf(byte0);
    return true;
}
