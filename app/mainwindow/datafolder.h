#ifndef VERDALO_DATAFOLDER_H
#define VERDALO_DATAFOLDER_H

#include <QString>

// The program's own folder in the user's home folder, "VerdaloPro", with
// the start-up scripts the console lists and the log and serial-number
// files written at every close.
class DataFolder
{
public:
    static const QString StartupScripts;
    static const QString Logs;
    static const QString SerialNumbers;

    // Finds the folder and makes it when missing. A folder that cannot be
    // made is reported to the user once, here; what is written under it
    // later then fails on its own.
    DataFolder();

    QString path() const { return folderPath; }

    // The sub-folder's path, made when missing; a failure is left to the
    // write that follows.
    QString subFolder(const QString& name) const;

    // Logs and SerialNumbers keep a bounded history: with more than 15
    // files of their kind, the oldest one goes before a new one is written.
    // One file at most per call; other files in the folder are neither
    // counted nor touched.
    void prune(const QString& folderName) const;

private:
    QString folderPath;
};

#endif
