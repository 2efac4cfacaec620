#ifndef VERDALO_TESTS_SERIALNUMBERFRAMETESTACCESS_H
#define VERDALO_TESTS_SERIALNUMBERFRAMETESTACCESS_H

#include "addressing/serialnumberframe.h"

// Reaches the frame's writing of a named file, which the export button
// reaches only through the file dialog, and the texts its rows hold.
class SerialNumberFrameTestAccess
{
public:
    static void exportToFile(SerialNumberFrame& frame, const QString& fileName) { frame.exportToFile(fileName); }
    // The texts of the frame's rows, column by column: the frame's own
    // strings, shared rather than copied.
    static QList<QStringList> columns(const SerialNumberFrame& frame)
    {
        return {frame.serialNumbers, frame.dmxAddresses, frame.supplyNames, frame.fixtureNames, frame.ipAddresses};
    }
};

#endif
