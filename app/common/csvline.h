#ifndef VERDALO_CSVLINE_H
#define VERDALO_CSVLINE_H

#include <QString>
#include <QStringList>

// One line of the program's CSV lists. Fields are joined by ","; a field
// that holds a comma, a double quote, a carriage return or a line feed is
// written in double quotes with its quotes doubled, so a name such as
// "Hall, left" stays one field. Every other field is written as it is.
class CsvLine
{
public:
    // The fields joined, without a line end.
    static QString join(const QStringList& fields);
    static QString field(const QString& value);
    // Appends the value as one field, after a "," unless it is the line's
    // first; for long lists built without a list per line.
    static void append(QString& line, const QString& value, bool first);
};

#endif
