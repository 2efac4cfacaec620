/*
 * Builds the text of the exported fixture list, with the header passing through the same quoting
 * and joining as each row.
 */
#include "fixturelistcsv.h"

namespace FixtureListCsv {

QString header()
{
    return line({QStringLiteral("Serial Number"), QStringLiteral("DMX Address"), QStringLiteral("Fixture"),
                 QStringLiteral("Supply"), QStringLiteral("IP Address/Device Serial Number")});
}

QString field(const QString& text)
{
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                             || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added: the text 5" lens, red becomes "5""
    // lens, red".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& text : fields)
        written << field(text);
    return written.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace FixtureListCsv
