#ifndef VERDALO_ADDRESSMAPCSVWRITER_H
#define VERDALO_ADDRESSMAPCSVWRITER_H

#include <QByteArray>
#include <QString>

// Builds the address-map CSV file: Latin-1 lines ended by a line feed, the
// header, then one line per fixture with its serial text, 1-based address,
// model name and the supply's name and address (the same on every line). A
// field that would break the columns (a comma, a quote, CR or LF from a
// device's description or name) is quoted; the map import reads it back.
class AddressMapCsvWriter
{
public:
    AddressMapCsvWriter(const QString& supply, const QString& supplyAddress);

    static QByteArray header();
    // Appends one fixture's line; dmxAddress is 0-based.
    void appendLine(QByteArray& out, const QString& serialText, int dmxAddress, const QString& fixtureName) const;

private:
    // The translated start of a line, looked up once per file.
    QString linePattern;
    // The pattern is the plain "%1,%2,": the line is put together without it.
    bool plainPattern;
    // ",supply,address\n", the same for every line.
    QByteArray tail;
};

#endif
