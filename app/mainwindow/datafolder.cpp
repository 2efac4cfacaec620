/*
 * Finds or makes a folder in the user's home, hands out paths below it and thins out its history
 * files. The constructor fixes the path on which the other methods build.
 */
#include "mainwindow/datafolder.h"

#include "common/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

const QString DataFolder::StartupScripts = QStringLiteral("StartupScripts");
const QString DataFolder::Logs = QStringLiteral("Logs");
const QString DataFolder::SerialNumbers = QStringLiteral("SerialNumbers");

namespace {

const int KeptBeforeWrite = 15;

} // namespace

DataFolder::DataFolder()
    : folderPath(QDir::homePath() + QStringLiteral("/VerdaloPro"))
{
    // The folder is looked for first because mkdir also fails on one that exists. A plain file of
    // that name fails both tests and brings up the warning.
    if (QFileInfo(folderPath).isDir() || QDir::home().mkdir(QStringLiteral("VerdaloPro")))
        return;
    Verdalo::Prompts::warning(
        nullptr, QCoreApplication::translate("DataFolder", "Directory Error"),
        QCoreApplication::translate("DataFolder", "Unable to create directory at:\n\n%1").arg(folderPath),
        QMessageBox::Ok);
}

QString DataFolder::subFolder(const QString& name) const
{
    const QString sub = folderPath + QLatin1Char('/') + name;
    if (!QFileInfo(sub).isDir())
        QDir(folderPath).mkdir(name);
    return sub;
}

void DataFolder::prune(const QString& folderName) const
{
    QDir folder(folderPath + QLatin1Char('/') + folderName);
    if (folderName == Logs)
        folder.setNameFilters({QStringLiteral("Log*.txt")});
    else if (folderName == SerialNumbers)
        folder.setNameFilters({QStringLiteral("*SN*.csv")});
    if (!folder.exists())
        return;

    // Newest first: the last entry is the oldest.
    const QStringList entries = folder.entryList(QDir::Files, QDir::Time);
    // With 16 matching files the oldest goes and 15 stay; with 15 nothing is removed.
    if (entries.size() > KeptBeforeWrite)
        folder.remove(entries.last());
}
