/*
 * Puts together the lines of the address-map CSV file in a caller's byte array. The constructor
 * prepares what is the same for each line, and appendLine adds the serial number, the address and
 * the model name between those parts. Model names are converted once and then taken from a hash.
 */
#include "addressing/addressmapcsvwriter.h"

#include "addressing/dmxmapfixture.h"
#include "common/csvline.h"
#include "common/fixturelistcsv.h"

#include <QCoreApplication>

namespace {

const char* const LinePattern = QT_TRANSLATE_NOOP("DmxMapController", "%1,%2,");

// What QByteArray::number() gives, for the 1-based address.
void appendNumber(QByteArray& out, int value)
{
    // A 32-bit int needs at most 11 characters, ten digits and a sign. The digits are written from
    // the end backwards.
    char digits[12];
    char* end = digits + sizeof digits;
    char* first = end;
    // Negating as unsigned also works for the smallest int, whose magnitude does not fit in an
    // int.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    out.append(first, int(end - first));
}

} // namespace

// plainPattern and tail are worked out here once; plainPattern reads linePattern, which must
// therefore stay declared before it in the class.
AddressMapCsvWriter::AddressMapCsvWriter(const QString& supply, const QString& supplyAddress)
    : linePattern(QCoreApplication::translate("DmxMapController", LinePattern))
    , plainPattern(linePattern == QLatin1String(LinePattern))
    , tail((QLatin1Char(',') + CsvLine::field(supply) + QLatin1Char(',') + CsvLine::field(supplyAddress)
            + QLatin1Char('\n'))
               .toLatin1())
{
}

QByteArray AddressMapCsvWriter::header()
{
    // The same columns as the fixture configuration page's list export.
    return FixtureListCsv::header().toLatin1();
}

void AddressMapCsvWriter::appendLine(QByteArray& out, quint64 serialNumber, int dmxAddress,
                                     const QString& fixtureName)
{
    if (plainPattern) {
        // Hexadecimal digits and a colon: the serial never needs quotes.
        DmxMapFixture::appendSerialText(out, serialNumber);
        out += ',';
        appendNumber(out, dmxAddress + 1);
        out += ',';
    } else {
        out += linePattern.arg(DmxMapFixture::serialText(serialNumber)).arg(dmxAddress + 1).toLatin1();
    }
    out += nameField(fixtureName);
    out += tail;
}

const QByteArray& AddressMapCsvWriter::nameField(const QString& fixtureName)
{
    auto known = nameFields.constFind(fixtureName);
    if (known == nameFields.constEnd())
        known = nameFields.insert(fixtureName, CsvLine::field(fixtureName).toLatin1());
    // The reference points into the hash, so use it before the next insertion, as appendLine does.
    return *known;
}
