#ifndef VERDALO_SERIALNUMBERIMPORTREADER_H
#define VERDALO_SERIALNUMBERIMPORTREADER_H

#include <QStringList>

class QTextStream;

// The rows of a serial-number list read for programming, in file order.
struct SerialNumberRows
{
    QStringList dmxAddresses; // trimmed, as written ("007" stays "007")
    QStringList serialNumbers; // upper case, colons removed
    QStringList supplies;
    QStringList fixtures;
    QStringList ipAddresses;

    int size() const { return serialNumbers.size(); }
};

// Reads and checks a whole serial-number list before anything is
// programmed: the columns are found by their headers in any order (so the
// address map's export is read too), and the file is refused for missing
// or repeated columns, a quote never closed, an illegal address or serial
// number, or a serial number given twice. Rows without an address or serial number are
// dropped, and those and repeated addresses are reported as doubts for
// the user to confirm. Rows of fixtures that are never addressed from a
// list (Flarion HXT, Pellis) are dropped without a word.
class SerialNumberImportReader
{
public:
    enum Outcome {
        Accepted,
        // Refusals: nothing may be programmed.
        MissingColumns,
        // A quote that is never closed: the rows after it cannot be told
        // apart.
        Unreadable,
        DuplicateColumns,
        IllegalDmxAddress,
        IllegalSerialLength,
        IllegalSerialValue,
        DuplicateSerialNumber,
        // Doubts: the rows read may be programmed if the user agrees. Only
        // the first that applies is reported.
        EmptyDmxAddresses,
        MissingSerialNumbers,
        DuplicateDmxAddresses
    };

    // rows receives the accepted rows; it is complete only for Accepted
    // and the doubts.
    static Outcome read(QTextStream& stream, SerialNumberRows& rows);
    static bool isDoubt(Outcome outcome) { return outcome >= EmptyDmxAddresses; }
};

#endif
