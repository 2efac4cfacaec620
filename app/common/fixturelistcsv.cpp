/*
 * Builds the fixture list's text: the header goes through the same line function as any other row,
 * so quoting and line ends agree.
 */
#include "common/fixturelistcsv.h"

#include "common/csvline.h"

namespace FixtureListCsv {

QString header()
{
    return line({QStringLiteral("Serial Number"), QStringLiteral("DMX Address"), QStringLiteral("Fixture"),
                 QStringLiteral("Supply"), QStringLiteral("IP Address/Device Serial Number")});
}

QString field(const QString& text)
{
    return CsvLine::field(text);
}

QString line(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    // Each field is quoted before the join, since afterwards its own commas would look like
    // separators.
    for (const QString& text : fields)
        written << field(text);
    return written.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace FixtureListCsv
