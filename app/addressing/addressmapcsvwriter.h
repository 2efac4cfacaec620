#ifndef VERDALO_ADDRESSMAPCSVWRITER_H
#define VERDALO_ADDRESSMAPCSVWRITER_H

#include <QByteArray>
#include <QHash>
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

    // What a line takes from a fixture on the map.
    struct Fixture {
        quint64 serialNumber;
        int dmxAddress;
    };

    static QByteArray header();
    // Appends one fixture's line; dmxAddress is 0-based.
    void appendLine(QByteArray& out, quint64 serialNumber, int dmxAddress, const QString& fixtureName);

private:
    // A file holds thousands of lines but only a handful of model names:
    // each name's field is built once per file.
    const QByteArray& nameField(const QString& fixtureName);

    QHash<QString, QByteArray> nameFields;
    // The translated start of a line, looked up once per file.
    QString linePattern;
    // The pattern is the plain "%1,%2,": the line is put together without it.
    bool plainPattern;
    // ",supply,address\n", the same for every line.
    QByteArray tail;
};

#endif
