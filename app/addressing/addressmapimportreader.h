#ifndef VERDALO_ADDRESSMAPIMPORTREADER_H
#define VERDALO_ADDRESSMAPIMPORTREADER_H

#include <QList>
#include <QtGlobal>

class QTextStream;

// What an address-map file holds for the map's fixture list: the serial
// numbers with their 0-based addresses (999 for none), in file order, and
// how many lines were used, repeated or could not be read.
struct AddressMapImport
{
    static constexpr quint16 NoAddress = 999;

    QList<quint64> serialNumbers;
    QList<quint16> dmxAddresses;
    int added = 0;
    int duplicates = 0;
    int unreadable = 0;
    // A line had no serial number or no address, or a serial number that
    // could not be read.
    bool missingFields = false;
};

// Reads an address-map CSV file, such as the map's own export or a list
// made in a spreadsheet. The columns are found by their headers, in any
// order among any others. A field in double quotes may hold commas and ""
// for a quote; other fields are taken as they stand. A serial number is one
// to eight hexadecimal digits (the maker's fixtures, leading zeros optional)
// or nine to twelve (an RDM UID, with or without ":" before the last eight).
// Serial number 0 and the RDM broadcast UIDs count as unreadable: an
// address programmed into them would reach every fixture of the output.
// A quote that is never closed refuses the whole file: the lines after it
// went into one field and cannot be told apart.
class AddressMapImportReader
{
public:
    enum Outcome { Read, MissingColumns, DuplicateColumns, Unreadable };

    static Outcome read(QTextStream& stream, AddressMapImport& result);
};

#endif
