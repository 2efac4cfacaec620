/*
 * Writes values as CSV: field quotes a value only when its characters would break the columns, and
 * join strings such fields together with commas.
 */
#include "csvline.h"

namespace {

const QChar Quote = QLatin1Char('"');

bool needsQuotes(const QString& value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char(',') || c == Quote || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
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
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

QString CsvLine::join(const QStringList& fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += field(fields.at(i));
    }
    return line;
}
