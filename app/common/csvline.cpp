#include "common/csvline.h"

namespace {

const QChar Quote = QLatin1Char('"');

bool needsQuotes(const QString& value)
{
    // Every character that needs quotes sorts at or below the comma, and
    // digits and letters above it: most characters cost one comparison.
    for (const QChar c : value) {
        const ushort code = c.unicode();
        if (code <= ',' && (code == ',' || code == '"' || code == '\r' || code == '\n'))
            return true;
    }
    return false;
}

} // namespace

QString CsvLine::field(const QString& value)
{
    if (!needsQuotes(value))
        return value;
    QString quoted = value;
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

void CsvLine::append(QString& line, const QString& value, bool first)
{
    if (!first)
        line += QLatin1Char(',');
    if (needsQuotes(value))
        line += field(value);
    else
        line += value;
}

QString CsvLine::join(const QStringList& fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i)
        append(line, fields.at(i), i == 0);
    return line;
}
