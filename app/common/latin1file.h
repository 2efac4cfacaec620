#ifndef VERDALO_LATIN1FILE_H
#define VERDALO_LATIN1FILE_H

#include <QString>

// The program's text files (logs, serial-number lists, the controller
// list): Latin-1 bytes, "\n" line ends as given, no byte-order mark; an
// existing file is replaced.
class Latin1File
{
public:
    // False when the file cannot be opened or not all of the text reached
    // it (a full disk, a failing device).
    static bool write(const QString& path, const QString& text);
};

#endif
