#include "common/csvline.h"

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
