#ifndef VERDALO_LATIN1FILE_H
#define VERDALO_LATIN1FILE_H

#include <QByteArray>
#include <QString>

// The program's text files (logs, serial-number lists, the controller
// list): Latin-1 bytes, "\n" line ends as given, no byte-order mark.
//
// An existing file is replaced by a new one made beside it, and only once
// the whole text is written: a failed write leaves the earlier file whole.
// Two kinds of target are written where they are instead, and there a
// failed write may leave the target cut short: a file the user may write in
// a folder they may not (no new file can be made beside it), and a device
// or named pipe the user named. A named pipe that nobody reads is refused
// rather than waited for.
class Latin1File
{
public:
    // False when the target cannot be opened or not all of the text reached
    // it (a full disk, a failing device, a pipe without a reader).
    static bool write(const QString& path, const QString& text);
    // The same for text already made Latin-1 bytes.
    static bool writeBytes(const QString& path, const QByteArray& bytes);
};

#endif
