/*
 * Reads a CSV list of serial numbers and DMX addresses and decides whether it may be programmed.
 * The header record gives the column positions; each later record is then checked and either
 * dropped, added to rows or taken as a reason to refuse the whole file. Refusals return at once,
 * while doubts are noted in flags and reported after the last record.
 */
#include "addressing/serialnumberimportreader.h"

#include "addressing/csvrecordreader.h"
#include "addressing/serialnumbertext.h"
#include "common/fixtureclassifiers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

const int MaxDmxDigits = 3;
const int MaxSerialDigits = 12;
const int FirstDmxAddress = 1;
const int LastDmxAddress = 512;

// Anchoring makes the pattern cover the whole field. Otherwise "IP Address/Device Serial Number"
// would also count as a serial number column, and an exported list would be refused for duplicate
// columns.
QRegularExpression headerPattern(const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)),
                              QRegularExpression::CaseInsensitiveOption);
}

// The first and the last header field that name a column; -1 for none.
struct ColumnMatch
{
    int first = -1;
    int last = -1;
};

ColumnMatch findColumn(const QStringList& header, const QRegularExpression& pattern)
{
    ColumnMatch match;
    for (int i = 0; i < header.size(); ++i) {
        if (pattern.match(header.at(i)).hasMatch()) {
            if (match.first < 0)
                match.first = i;
            match.last = i;
        }
    }
    return match;
}

// A row shorter than a column's position has an empty field there.
QString fieldAt(const QStringList& fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column).trimmed() : QString();
}

bool isUnknownAddress(const QString& dmx)
{
    return dmx.isEmpty() || dmx.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
}

// "007" is legal and means 7; "0512" is refused for its four digits, "000" and "513" for their
// value. Comparing with '0' and '9' also keeps out signs and the digits of other scripts.
bool isLegalAddress(const QString& dmx)
{
    if (dmx.isEmpty() || dmx.size() > MaxDmxDigits)
        return false;
    for (const QChar c : dmx) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int value = dmx.toInt();
    return value >= FirstDmxAddress && value <= LastDmxAddress;
}

// Serials that are never addressed from a list.
bool isSkippedFixture(const QString& serial)
{
    quint64 value = 0;
    return SerialNumberText::parse(serial, value) && (isFlarionHXTFixture(value) || isPellisFixture(value));
}

} // namespace

SerialNumberImportReader::Outcome SerialNumberImportReader::read(QTextStream& stream, SerialNumberRows& rows)
{
    static const QRegularExpression serialPattern = headerPattern(R"((\s*)Serial(\s+)Number(\s*))");
    static const QRegularExpression dmxPattern = headerPattern(R"((\s*)DMX(\s+)Address(\s*))");
    static const QRegularExpression ipPattern =
        headerPattern(R"((\s*)IP(\s+)Address(\s*)/(\s*)Device(\s*)Serial(\s*)Number(\s*))");
    static const QRegularExpression supplyPattern = headerPattern(R"((\s*)Supply(\s*))");
    static const QRegularExpression fixturePattern = headerPattern(R"((\s*)Fixture(\s*))");

    rows = SerialNumberRows();
    CsvRecordReader records(stream);
    QStringList fields;
    QString text;
    records.next(fields, text);
    if (records.unterminated())
        return Unreadable;

    const ColumnMatch serialColumn = findColumn(fields, serialPattern);
    const ColumnMatch dmxColumn = findColumn(fields, dmxPattern);
    // These three columns are optional: a missing one is -1, for which fieldAt answers an empty
    // text. If one is repeated, the first is used.
    const int ipColumn = findColumn(fields, ipPattern).first;
    const int supplyColumn = findColumn(fields, supplyPattern).first;
    const int fixtureColumn = findColumn(fields, fixturePattern).first;
    if (serialColumn.first < 0 || dmxColumn.first < 0)
        return MissingColumns;
    if (serialColumn.last != serialColumn.first || dmxColumn.last != dmxColumn.first)
        return DuplicateColumns;

    // Doubts wait in flags so that a refusal further down wins: an empty address in one row and an
    // illegal one in a later row give IllegalDmxAddress.
    bool emptyAddress = false;
    bool missingSerial = false;
    bool repeatedAddress = false;
    QSet<quint64> serialsTaken;
    QSet<QString> addressesTaken;
    while (records.next(fields, text)) {
        if (records.unterminated())
            return Unreadable;
        // A record of nothing but commas is a blank spreadsheet row and raises no doubt. One with
        // blanks between the commas goes on and counts as an empty address.
        if (QString(text).remove(QLatin1Char(',')).isEmpty())
            continue;
        const QString serial = fieldAt(fields, serialColumn.first);
        if (isSkippedFixture(serial))
            continue;

        const QString dmx = fieldAt(fields, dmxColumn.first);
        const bool unknownAddress = isUnknownAddress(dmx);
        if (!unknownAddress && !isLegalAddress(dmx))
            return IllegalDmxAddress;
        // Dropped before the serial number is looked at, so a faulty serial in a row without an
        // address does not refuse the file.
        if (unknownAddress) {
            emptyAddress = true;
            continue;
        }
        if (serial.isEmpty()) {
            missingSerial = true;
            continue;
        }

        // Characters are checked before length, so "XYZ" is an illegal value and 13 hexadecimal
        // digits are an illegal length. What remains for parse is a misplaced colon, as in
        // "12345:678".
        if (!SerialNumberText::hasOnlySerialCharacters(serial))
            return IllegalSerialValue;
        const int digits = SerialNumberText::digitCount(serial);
        if (digits < 1 || digits > MaxSerialDigits)
            return IllegalSerialLength;
        quint64 value = 0;
        if (!SerialNumberText::parse(serial, value) || !SerialNumberText::namesOneFixture(value))
            return IllegalSerialValue;
        // By value: 0A123456 and a123456 are the same fixture.
        if (serialsTaken.contains(value))
            return DuplicateSerialNumber;
        serialsTaken.insert(value);
        // By text: 007 and 7 are not taken as the same address.
        if (addressesTaken.contains(dmx))
            repeatedAddress = true;
        addressesTaken.insert(dmx);

        // Each accepted row adds one entry to all five lists, empty where the column is missing,
        // so that one index names the same row in each.
        rows.dmxAddresses << dmx;
        // The colon must go, because programSerialNumbers skips serials that contain one.
        rows.serialNumbers << QString(serial).remove(QLatin1Char(':')).toUpper();
        rows.supplies << fieldAt(fields, supplyColumn);
        rows.fixtures << fieldAt(fields, fixtureColumn);
        rows.ipAddresses << fieldAt(fields, ipColumn);
    }

    if (emptyAddress)
        return EmptyDmxAddresses;
    if (missingSerial)
        return MissingSerialNumbers;
    if (repeatedAddress)
        return DuplicateDmxAddresses;
    return Accepted;
}
