#include "addressing/csvrecordreader.h"

#include <QTextStream>

namespace {

const QChar Quote = QLatin1Char('"');
const QChar Comma = QLatin1Char(',');

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

CsvRecordReader::CsvRecordReader(QTextStream& stream)
    : stream(stream)
{
}

bool CsvRecordReader::atEnd() const
{
    return stream.atEnd();
}

bool CsvRecordReader::next(QStringList& fields, QString& text)
{
    fields.clear();
    text.clear();
    openAtEnd = false;
    if (stream.atEnd())
        return false;
    text = stream.readLine();

    QString field;
    bool inQuotes = false;
    bool fieldStarted = false; // something but blanks was seen in the field
    int i = 0;
    for (;;) {
        if (i >= text.size()) {
            // A quoted field goes on on the next line, if there is one; the
            // line end is read into it from the text.
            if (inQuotes && !stream.atEnd()) {
                text += QLatin1Char('\n');
                text += stream.readLine();
                continue;
            }
            break;
        }
        const QChar c = text.at(i++);
        if (inQuotes) {
            if (c != Quote) {
                field += c;
            } else if (i < text.size() && text.at(i) == Quote) {
                field += Quote;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == Comma) {
            fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == Quote && !fieldStarted) {
            // Blanks before the opening quote are not part of the value.
            field.clear();
            inQuotes = true;
            fieldStarted = true;
        } else {
            field += c;
            if (!isBlank(c))
                fieldStarted = true;
        }
    }
    fields << field;
    openAtEnd = inQuotes;
    return true;
}
