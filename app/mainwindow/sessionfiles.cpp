/*
 * Turns a folder name, a name pattern and the stored moment into a path and writes the text there.
 * Both public savers end in save(), which prunes the folder before it writes. The data folder is
 * held by reference, so it must outlive this object.
 */
#include "mainwindow/sessionfiles.h"

#include "common/applogging.h"
#include "common/latin1file.h"
#include "mainwindow/datafolder.h"


const QString SessionFiles::LogPattern = QStringLiteral("/Log_%1_%2.txt");
const QString SessionFiles::SerialNumbersPattern = QStringLiteral("/SN_%1_%2.csv");

namespace {

// Works on its own copy of the text, so the caller's stays as it was: "10:05:09" comes back as
// "10_05_09".
QString fileNamePart(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace

SessionFiles::SessionFiles(const DataFolder& dataFolder, const QDateTime& when)
    : dataFolder(dataFolder)
    , when(when)
{
}

QString SessionFiles::fileName(const QString& pattern, const QDateTime& when)
{
    return fileName(pattern, when.date().toString(Qt::TextDate), when.time().toString(QStringLiteral("hh:mm:ss")));
}

QString SessionFiles::fileName(const QString& pattern, const QString& dateText, const QString& timeText)
{
    // One arg() call fills both places in a single pass, so a "%2" inside the date text would not
    // be mistaken for the time's place.
    return pattern.arg(fileNamePart(dateText), fileNamePart(timeText));
}

bool SessionFiles::saveLog(const QString& text) const
{
    return save(DataFolder::Logs, LogPattern, text);
}

bool SessionFiles::saveSerialNumbers(const QString& csv) const
{
    if (csv.isEmpty())
        return true;
    return save(DataFolder::SerialNumbers, SerialNumbersPattern, csv);
}

bool SessionFiles::save(const QString& folderName, const QString& pattern, const QString& text) const
{
    dataFolder.prune(folderName);
    // The pattern brings the slash that joins the folder and the name.
    const QString path = dataFolder.subFolder(folderName) + fileName(pattern, when);
    if (Latin1File::write(path, text))
        return true;
    // The session's record is lost; say so where it can be found later.
    qCWarning(lcApp).noquote() << "Unable to write file:" << path;
    return false;
}
