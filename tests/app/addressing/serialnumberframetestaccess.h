#ifndef VERDALO_TESTS_SERIALNUMBERFRAMETESTACCESS_H
#define VERDALO_TESTS_SERIALNUMBERFRAMETESTACCESS_H

#include "addressing/serialnumberframe.h"

// Reaches the frame's writing of a named file, which the export button
// reaches only through the file dialog.
class SerialNumberFrameTestAccess
{
public:
    static void exportToFile(SerialNumberFrame& frame, const QString& fileName) { frame.exportToFile(fileName); }
};

#endif
