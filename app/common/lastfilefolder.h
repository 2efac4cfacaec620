#ifndef VERDALO_LASTFILEFOLDER_H
#define VERDALO_LASTFILEFOLDER_H

#include <QString>

// The folder in which the program's file dialogs start: the one of the file
// the user chose last in any of them, kept in the settings store.
class LastFileFolder
{
public:
    // The stored folder; the user's home folder while none is stored.
    static QString folder();
    // Keeps the absolute folder of the chosen file for the next dialog; the
    // store is written only when the folder differs from the stored one.
    static void remember(const QString& chosenFile);
};

#endif
