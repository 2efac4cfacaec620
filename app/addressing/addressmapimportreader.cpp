/*
 * Turns an address-map CSV stream into parallel lists of serial numbers and 0-based addresses. The
 * header record decides which two columns count, and each later record is then skipped, counted as
 * unreadable or duplicate, or added. The order of these checks decides which counter a line with
 * several problems reaches. An unclosed quote discards what was gathered before it.
 */
#include "addressing/addressmapimportreader.h"

#include "addressing/csvrecordreader.h"
#include "addressing/serialnumbertext.h"
#include "common/fixtureclassifiers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

const int MaxDmxDigits = 3;
const int LastChannel = 511;
const int MakerSerialDigits = 8;

QRegularExpression headerPattern(const char* pattern)
{
    // Anchoring makes the whole header match, so "Old Serial Number" is not taken for the serial
    // column.
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)),
                              QRegularExpression::CaseInsensitiveOption);
}

// A line shorter than a column's position has an empty field there.
QString fieldAt(const QStringList& fields, int column)
{
    return column < fields.size() ? fields.at(column) : QString();
}

bool isBlankLine(const QString& text)
{
    // A spreadsheet may write an empty row as ",,,", so commas alone count as blank too.
    for (const QChar c : text.trimmed()) {
        if (c != QLatin1Char(','))
            return false;
    }
    return true;
}

bool isDecimal(const QString& text)
{
    // Up to three plain digits, with no sign and no blanks; the range is left to addressOf.
    if (text.isEmpty() || text.size() > MaxDmxDigits)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isUnknown(const QString& trimmedDmx)
{
    return trimmedDmx.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
}

// The maker's families that are never addressed from the map.
bool isSkippedFamily(const QString& serial)
{
    quint64 value = 0;
    // Only numbers of up to eight digits without a colon are tested, so an RDM UID is never
    // compared with the maker's families.
    if (SerialNumberText::digitCount(serial) > MakerSerialDigits || serial.contains(QLatin1Char(':'))
        || !SerialNumberText::parse(serial, value))
        return false;
    return isFlarionHXTFixture(value) || isPellisFixture(value);
}

quint16 addressOf(const QString& dmx)
{
    bool ok = false;
    // The file counts from 1: "1" gives 0 and "512" gives 511, while "0" and "513" give NoAddress.
    const int address = dmx.toInt(&ok) - 1;
    if (!ok || address < 0 || address > LastChannel)
        return AddressMapImport::NoAddress;
    return quint16(address);
}

} // namespace

AddressMapImportReader::Outcome AddressMapImportReader::read(QTextStream& stream, AddressMapImport& result)
{
    static const QRegularExpression serialPattern = headerPattern(R"((\s*)Serial(\s+)Number(\s*))");
    static const QRegularExpression dmxPattern = headerPattern(R"((\s*)DMX(\s+)Address(\s*))");

    result = AddressMapImport();
    CsvRecordReader reader(stream);
    QStringList fields;
    QString text;
    if (!reader.next(fields, text))
        return MissingColumns;
    if (reader.unterminated())
        return Unreadable;

    int serialColumn = -1;
    int dmxColumn = -1;
    bool repeated = false;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& header = fields.at(i);
        if (serialPattern.match(header).hasMatch()) {
            // The first matching column is kept, and a second one only sets the flag. A missing
            // column is reported ahead of a repeated one.
            repeated = repeated || serialColumn >= 0;
            if (serialColumn < 0)
                serialColumn = i;
        }
        if (dmxPattern.match(header).hasMatch()) {
            repeated = repeated || dmxColumn >= 0;
            if (dmxColumn < 0)
                dmxColumn = i;
        }
    }
    if (serialColumn < 0 || dmxColumn < 0)
        return MissingColumns;
    if (repeated)
        return DuplicateColumns;

    QSet<quint64> accepted;
    while (reader.next(fields, text)) {
        if (reader.unterminated()) {
            result = AddressMapImport();
            return Unreadable;
        }
        if (isBlankLine(text))
            continue;
        const QString serial = fieldAt(fields, serialColumn).trimmed();
        const QString dmx = fieldAt(fields, dmxColumn);
        const QString dmxTrimmed = dmx.trimmed();

        // Tested before the other checks, so these lines touch neither the counters nor
        // missingFields.
        if (isSkippedFamily(serial))
            continue;
        quint64 value = 0;
        if (serial.isEmpty() || !SerialNumberText::parse(serial, value)) {
            result.missingFields = true;
            continue;
        }
        const bool dmxEmpty = dmx.isEmpty() || isUnknown(dmxTrimmed);
        if (!SerialNumberText::namesOneFixture(value) || !(dmxEmpty || isDecimal(dmx))) {
            ++result.unreadable;
            continue;
        }
        // A decimal address out of range, such as "600", leaves NoAddress without setting
        // missingFields, and the fixture is still added.
        quint16 address = AddressMapImport::NoAddress;
        if (dmxEmpty)
            result.missingFields = true;
        else
            address = addressOf(dmx);

        // The first line for a serial number wins; the address on a later one is dropped.
        if (accepted.contains(value)) {
            ++result.duplicates;
            continue;
        }
        accepted.insert(value);
        // Both lists grow together, so index i in one belongs to index i in the other.
        result.serialNumbers.append(value);
        result.dmxAddresses.append(address);
        ++result.added;
    }
    return Read;
}
