#ifndef VERDALO_CSVRECORDREADER_H
#define VERDALO_CSVRECORDREADER_H

#include <QString>
#include <QStringList>

class QTextStream;

// Reads a CSV file record by record as CsvLine writes it. Lines end with a
// line feed or a carriage return and line feed. Every comma outside double
// quotes separates, and empty fields count. A field whose first character
// after any blanks is a double quote runs to the matching quote, commas and
// line ends included, with "" standing for one quote; whatever follows the
// closing quote up to the next comma is kept as it stands. Any other field
// is taken literally, quotes and all.
class CsvRecordReader
{
public:
    explicit CsvRecordReader(QTextStream& stream);

    // The next record's fields, and its text as read (line ends inside
    // quotes as "\n"). False at the end of the stream.
    bool next(QStringList& fields, QString& text);
    bool atEnd() const;
    // The last record ended with the stream inside a quoted field: a quote
    // was never closed, and the rest of the file went into that field.
    bool unterminated() const { return openAtEnd; }

private:
    QTextStream& stream;
    bool openAtEnd = false;
};

#endif
