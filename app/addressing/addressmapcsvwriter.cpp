#include "addressing/addressmapcsvwriter.h"

#include "addressing/csvline.h"
#include "fixtureconfig/fixturelistcsv.h"

#include <QCoreApplication>

namespace {

const char* const LinePattern = QT_TRANSLATE_NOOP("DmxMapController", "%1,%2,");

} // namespace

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

void AddressMapCsvWriter::appendLine(QByteArray& out, const QString& serialText, int dmxAddress,
                                     const QString& fixtureName) const
{
    if (plainPattern) {
        out += CsvLine::field(serialText).toLatin1();
        out += ',';
        out += QByteArray::number(dmxAddress + 1);
        out += ',';
    } else {
        out += linePattern.arg(CsvLine::field(serialText)).arg(dmxAddress + 1).toLatin1();
    }
    out += CsvLine::field(fixtureName).toLatin1();
    out += tail;
}
