#ifndef VERDALO_SESSIONFILES_H
#define VERDALO_SESSIONFILES_H

#include <QDateTime>
#include <QString>

class DataFolder;

// The files a session leaves in the data folder when the window closes:
// the log pane's text in "Logs" and the programmed serial numbers in
// "SerialNumbers", each named after the moment of the close.
class SessionFiles
{
public:
    SessionFiles(const DataFolder& dataFolder, const QDateTime& when);

    // "/Log_%1_%2.txt" and "/SN_%1_%2.csv", relative to their folders.
    static const QString LogPattern;
    static const QString SerialNumbersPattern;

    // pattern with %1 the date in the toolkit's text form and %2 the time
    // as hh:mm:ss. Blanks and colons become "_"; so does anything that
    // would separate folders, so that a locale's date text can never move
    // the file out of its folder.
    static QString fileName(const QString& pattern, const QDateTime& when);
    static QString fileName(const QString& pattern, const QString& dateText, const QString& timeText);

    // Always written, even when empty. False when the file could not be
    // written; that is reported as a diagnostic line.
    bool saveLog(const QString& text) const;
    // Nothing at all for an empty list: no pruning, no folder, no file.
    bool saveSerialNumbers(const QString& csv) const;

private:
    bool save(const QString& folderName, const QString& pattern, const QString& text) const;

    const DataFolder& dataFolder;
    QDateTime when;
};

#endif
