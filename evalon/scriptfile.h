#ifndef EVALON_SCRIPTFILE_H
#define EVALON_SCRIPTFILE_H

#include <QString>

// Reads a script file the way both the start-up scripts and the console's
// script list need it: opened read-only in text mode and decoded whole with
// the text stream's defaults (the locale's encoding, a byte-order mark
// honoured).
class ScriptFile
{
public:
    // False when the file cannot be opened; text is then left untouched.
    static bool read(const QString& path, QString& text);
};

#endif
