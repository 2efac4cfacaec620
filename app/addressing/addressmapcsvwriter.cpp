#include "addressmapcsvwriter.h"

#include "csvline.h"
#include "fixturelistcsv.h"

#include <QCoreApplication>

AddressMapCsvWriter::AddressMapCsvWriter(const QString& supply, const QString& supplyAddress)
    : tail((QLatin1Char(',') + CsvLine::field(supply) + QLatin1Char(',') + CsvLine::field(supplyAddress)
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
    out += QCoreApplication::translate("DmxMapController", "%1,%2,")
               .arg(CsvLine::field(serialText))
               .arg(dmxAddress + 1)
               .toLatin1();
    out += CsvLine::field(fixtureName).toLatin1();
    out += tail;
}
