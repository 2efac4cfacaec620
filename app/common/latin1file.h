#ifndef VERDALO_LATIN1FILE_H
#define VERDALO_LATIN1FILE_H

#include <QByteArray>
#include <QString>

// The program's text files (logs, serial-number lists, the controller
// list): Latin-1 bytes, "\n" line ends as given, no byte-order mark; an
// existing file is replaced, and only once the whole text is written.
class Latin1File
{
public:
    // False when the file cannot be made or not all of the text reached it
    // (a full disk, a failing device); the file is then as it was before.
    static bool write(const QString& path, const QString& text);
    // The same for text already made Latin-1 bytes.
    static bool writeBytes(const QString& path, const QByteArray& bytes);
};

#endif
