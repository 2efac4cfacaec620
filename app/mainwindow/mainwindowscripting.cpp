// The main window as the script console sees it: the console windows it
// opens, and its public slots, which scripts reach as "VDP".

#include "mainwindow/mainwindow.h"

#include "common/applogging.h"
#include "common/latin1file.h"
#include "common/prompts.h"
#include "common/waits.h"
#include "controllers/devicemanager.h"
#include "controllers/rigcoreinterface.h"
#include "evalon.h"
#include "common/settingskeys.h"
#include "mainwindow/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <QTextStream>

void VerdaloPro::doScriptingAction()
{
    // Each console gets an engine of its own: resetting one console never
    // touches the engine another one is evaluating in.
    auto* holder = new Evalon(this);
    scriptHolders.append(holder);
    holder->initialize();
    holder->setScriptsFolder(QDir(dataFolderPath() + QDir::separator() + DataFolder::StartupScripts));
    holder->addObject(deviceManager()->getRigcoreInterface(), QStringLiteral("rigcoreInterface"));
    holder->addObject(this, QStringLiteral("VDP"));

    QWidget* console = holder->createEvalonWidget(nullptr);
    if (!console)
        return;
    consoleWindows.removeAll(QPointer<QWidget>());
    consoleWindows.append(console);
    scriptConsole = console;
    console->show();
}

void VerdaloPro::closeScripting()
{
    for (const QPointer<QWidget>& console : qAsConst(consoleWindows))
        delete console.data();
    consoleWindows.clear();
    // Their engines go while the window they publish is still whole.
    qDeleteAll(scriptHolders);
    scriptHolders.clear();
}

bool VerdaloPro::isScriptRunning() const
{
    for (const Evalon* holder : scriptHolders) {
        if (holder->engine() && holder->engine()->isEvaluating())
            return true;
    }
    return false;
}

// The "VDP" interface -------------------------------------------------------------

void VerdaloPro::platformIndependentMSleep(int ms)
{
    msleep(ms);
}

int VerdaloPro::getCurrentDeviceUID()
{
    return deviceManager()->getCurrentDeviceUID();
}

int VerdaloPro::getCurrentPortIndex()
{
    return deviceManager()->getCurrentPortIndex();
}

QScriptValue VerdaloPro::chooseFileForScript(bool forSaving)
{
    const QString folder = lastFileFolder();
    const QString chosen = forSaving ? Verdalo::Prompts::getSaveFileName(nullptr, QString(), folder, QString())
                                     : Verdalo::Prompts::getOpenFileName(nullptr, QString(), folder, QString());
    if (chosen.isEmpty())
        return QScriptValue(QScriptValue::UndefinedValue);
    rememberFileFolder(chosen);
    return QScriptValue(chosen);
}

QScriptValue VerdaloPro::getOpenFilePath()
{
    return chooseFileForScript(false);
}

QScriptValue VerdaloPro::getSaveFilePath()
{
    return chooseFileForScript(true);
}

void VerdaloPro::throwFileError(const QString& filePath)
{
    if (QScriptContext* scriptContext = context())
        scriptContext->throwError(QScriptContext::URIError, QStringLiteral("Failed to open file: %1").arg(filePath));
}

namespace {

// A script names any path: a device (/dev/zero), a fifo or a huge file
// would be read without end into memory, so only regular files up to the
// configured size are read whole. The file is read with the same bound in
// case it grows after the check.
bool readBoundedFile(const QString& filePath, QByteArray& contents)
{
    const qint64 limit = qMax<qint64>(0, QSettings()
                                             .value(MainWindowKeys::ScriptFileSizeLimit,
                                                    MainWindowKeys::DefaultScriptFileSizeLimit)
                                             .toLongLong());
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        qCWarning(lcApp).noquote() << QStringLiteral("Not a regular file, not read: %1").arg(filePath);
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    contents = file.read(limit + 1);
    if (contents.size() > limit) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("File larger than %1 bytes, not read: %2").arg(limit).arg(filePath);
        contents.clear();
        return false;
    }
    return true;
}

} // namespace

QString VerdaloPro::readFile(QString filePath)
{
    QByteArray contents;
    if (!readBoundedFile(filePath, contents)) {
        throwFileError(filePath);
        return QString();
    }
    QTextStream stream(contents);
    return stream.readAll();
}

QScriptValue VerdaloPro::parseFile(QString filePath, QString sep)
{
    QByteArray contents;
    if (!readBoundedFile(filePath, contents)) {
        throwFileError(filePath);
        return QScriptValue();
    }
    QScriptEngine* scriptEngine = engine();
    if (!scriptEngine)
        return QScriptValue();

    QScriptValue rows = scriptEngine->newArray();
    QTextStream stream(contents);
    quint32 row = 0;
    while (!stream.atEnd()) {
        const QStringList fields = stream.readLine().split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive);
        QScriptValue line = scriptEngine->newArray(uint(fields.size()));
        for (int i = 0; i < fields.size(); ++i)
            line.setProperty(quint32(i), QScriptValue(fields.at(i)));
        rows.setProperty(row++, line);
    }
    return rows;
}

QScriptValue VerdaloPro::parseTabFile(QString filePath)
{
    return parseFile(filePath, QStringLiteral(","));
}

QScriptValue VerdaloPro::parseCsvFile(QString filePath)
{
    return parseFile(filePath, QStringLiteral("\t"));
}

bool VerdaloPro::writeFile(QString filePath, QString data)
{
    // Written whole or not at all, as the program's own files are; a file
    // that did not take all of it (a full disk) is an error to the script.
    if (!Latin1File::writeBytes(filePath, (data + QLatin1Char('\n')).toLocal8Bit())) {
        throwFileError(filePath);
        return false;
    }
    return true;
}
