// The main window's menus, the settings it keeps, the files it writes (the
// log and serial-number files of every session, the lists the user saves)
// and its close sequence.

#include "mainwindow/mainwindow.h"

#include "common/applogging.h"
#include "ui_mainwindow.h"

#include "addressing/serialnumberframe.h"
#include "common/baseframe.h"
#include "common/lastfilefolder.h"
#include "common/latin1file.h"
#include "common/prompts.h"
#include "common/settingskeys.h"
#include "common/storedtimerinterval.h"
#include "common/unwrittenfilewarning.h"
#include "controllers/controllerlistcsv.h"
#include "controllers/devicemanager.h"
#include "lighttests/washeffectframe.h"
#include "mainwindow/aboutdialog.h"
#include "mainwindow/datafolder.h"
#include "mainwindow/preferencesdlg.h"
#include "mainwindow/sessionfiles.h"
#include "mainwindow/settingsfile.h"
#include "mainwindow/startupscriptcopier.h"
#include "supplyconfig/vmqconfigurationframe.h"
#include "update/programversion.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>
#include <QUrl>

using namespace MainWindowKeys;

// Each entry becomes an action owned by the window and wired to one slot. Only the action that
// saves the controller list is kept in a member, because its enabled state changes later.
void VerdaloPro::createMenus()
{
    QMenuBar* bar = menuBar();
    auto addEntry = [this](QMenu* menu, const QString& text, void (VerdaloPro::*slot)()) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        return action;
    };

    QMenu* fileMenu = bar->addMenu(tr("&File"));
    addEntry(fileMenu, tr("&Save Log..."), &VerdaloPro::doSaveLogAction);
    saveDevicesAction = addEntry(fileMenu, tr("&Save List of Controllers..."), &VerdaloPro::doSaveDevicesAction);
    fileMenu->addSeparator();
    addEntry(fileMenu, tr("E&xit"), &VerdaloPro::doClose);
    // The state is worked out each time the menu is about to open, so a change in the controller
    // list need not be reported to the menu.
    connect(fileMenu, &QMenu::aboutToShow, this, &VerdaloPro::enableSaveDevices);

    QMenu* toolsMenu = bar->addMenu(tr("&Tools"));
    addEntry(toolsMenu, tr("&Scripting..."), &VerdaloPro::doScriptingAction);
    addEntry(toolsMenu, tr("&Options..."), &VerdaloPro::doOptionsAction);

    QMenu* helpMenu = bar->addMenu(tr("&Help"));
    addEntry(helpMenu, tr("&About"), &VerdaloPro::doAboutAction);
    addEntry(helpMenu, tr("&Help..."), &VerdaloPro::doHelpAction);
}

void VerdaloPro::enableSaveDevices()
{
    saveDevicesAction->setEnabled(!deviceManager()->getDisplayDevices().isEmpty());
}

// Settings --------------------------------------------------------------------

void VerdaloPro::loadLastSettings()
{
    deviceManager()->loadLastSettings();

    // toInt() turns text that is no number into 0, so a damaged value also goes through the button
    // check below.
    int index = QSettings().value(ButtonIndex, int(FixedColorIndex)).toInt();
    // A stored index that names no frame (a damaged or foreign settings
    // file) falls back to the first frame instead of leaving none checked.
    if (!frameButton(index))
        index = FixedColorIndex;
    // The group is exclusive: checking one button unchecks the other.
    frameButton(index)->setChecked(true);

    for (BaseFrame* frame : qAsConst(frames))
        frame->loadLastSettings();

    // Checking a button from code emits no clicked signal, so the handler is called by hand. It
    // comes after the loop, when the frames have loaded their own settings.
    handleEffectButtonClicked(index);
    restoreLastPortPending = true;
}

// Runs on the options dialog's restore signal, while that dialog is still open and after it has
// stored its own defaults and had them applied through updateSettings().
void VerdaloPro::loadDefaultSettings()
{
    restoreLastPortPending = false;

    {
        // A stored version of 0.0.0 makes copyStartupScripts() see an older installation, so it
        // does not stop at its version test.
        QSettings settings;
        settings.setValue(ScriptsMajor, 0);
        settings.setValue(ScriptsMinor, 0);
        settings.setValue(ScriptsBuild, 0);
    }
    copyStartupScripts();

    // While a Linkwell Pro holds the frame buttons the shown frame stays.
    if (!lwg2ButtonsDisabled) {
        QSettings().setValue(ButtonIndex, int(FixedColorIndex));
        frameButton(FixedColorIndex)->setChecked(true);
        handleEffectButtonClicked(FixedColorIndex);
    }

    deviceManager()->loadDefaultSettings();
    for (BaseFrame* frame : qAsConst(frames))
        frame->loadDefaultSettings();
    deviceManager()->checkCurrentDeviceReachable();
}

// Compares each stored value with the member holding the one applied last, so a second call
// without new changes does nothing. With 40 in timerInterval and 50 stored, the manager gets 50,
// as do the effect timer and the wash frame if they exist; the next call finds 50 on both sides
// and skips the block.
void VerdaloPro::updateSettings()
{
    QSettings settings;
    const int interval = storedTimerInterval(settings);
    const bool fullRange = settings.value(DmxFullRange, true).toBool();
    DeviceManager* manager = deviceManager();

    if (interval != timerInterval) {
        timerInterval = interval;
        // The manager stays paused while its rate changes. Override cursors stack, so the set
        // needs its matching restore or the wait cursor would stay.
        manager->setPaused(true);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        manager->setRefreshRate(interval);
        QGuiApplication::restoreOverrideCursor();
        manager->setPaused(false);
        if (effectTimer)
            effectTimer->setInterval(interval);
        if (washFrame)
            washFrame->setTickInterval(interval);
    }
    // The manager takes the opposite sense: a full range of true is passed on as a reduced frame
    // of false.
    if (fullRange != dmxFullRange) {
        dmxFullRange = fullRange;
        manager->setReducedFrame(!fullRange);
    }
}

void VerdaloPro::doOptionsAction()
{
    PreferencesDlg dialog(deviceManager(), this);
    connect(&dialog, &PreferencesDlg::restore, this, &VerdaloPro::loadDefaultSettings);
    connect(&dialog, &PreferencesDlg::updateSettings, this, &VerdaloPro::updateSettings);

    // What the dialog finds, so that only what it changes is applied.
    {
        QSettings settings;
        timerInterval = storedTimerInterval(settings);
        dmxFullRange = settings.value(DmxFullRange, true).toBool();
    }

    // The dialog stores its settings on its finished signal, which comes before exec() returns, so
    // updateSettings() already reads the new values here.
    if (Verdalo::Prompts::exec(&dialog) == QDialog::Accepted) {
        updateSettings();
        deviceManager()->checkCurrentDeviceReachable();
    }
    // Written however the dialog ended; saveOnClose() sets the key back to false.
    QSettings().setValue(BeforeAppClose, true);
}

// Start-up scripts --------------------------------------------------------------

void VerdaloPro::copyStartupScripts()
{
    QSettings settings;
    // A version part that was never stored reads as 0.
    const StartupScriptCopier::Version stored{quint32(settings.value(ScriptsMajor, 0).toInt()),
                                              quint32(settings.value(ScriptsMinor, 0).toInt()),
                                              quint32(settings.value(ScriptsBuild, 0).toInt())};
    const StartupScriptCopier::Version shipped{ProgramVersion::Major, ProgramVersion::Minor, ProgramVersion::Build};
    if (!StartupScriptCopier::isOlder(stored, shipped))
        return;

    // The scripts the program ships stand beside it in its working folder.
    const QDir source(QStringLiteral("./") + DataFolder::StartupScripts);
    // Returning here, or at the folder check below, leaves the stored version as it was, so the
    // next call tries again.
    if (!source.exists())
        return;

    const QString target = DataFolder().subFolder(DataFolder::StartupScripts);
    if (!QFileInfo(target).isDir()) {
        qCWarning(lcApp).noquote() << "Unable to create:" << target;
        return;
    }
    StartupScriptCopier::copyMissing(source, QDir(target));

    // Stored only after the copy step has run; from then on the version test ends the call early
    // until a newer program runs or loadDefaultSettings() zeroes the numbers.
    settings.setValue(ScriptsMajor, ProgramVersion::Major);
    settings.setValue(ScriptsMinor, ProgramVersion::Minor);
    settings.setValue(ScriptsBuild, ProgramVersion::Build);
}

QString VerdaloPro::dataFolderPath() const
{
    return DataFolder().path();
}

// Files the user saves ----------------------------------------------------------

QString VerdaloPro::lastFileFolder()
{
    return LastFileFolder::folder();
}

// Used by saveTextAs() and by the file choosers offered to scripts, so both kinds of dialog share
// one remembered folder.
void VerdaloPro::rememberFileFolder(const QString& chosenFile)
{
    LastFileFolder::remember(chosenFile);
}

// The offered name must bring its own leading slash, because it is appended straight to the
// folder. An empty answer means the user cancelled. The folder is remembered before the write, so
// it is kept even when the write fails and the warning appears.
void VerdaloPro::saveTextAs(const QString& caption, const QString& offeredName, const QString& filter,
                            const QString& text)
{
    const QString chosen = Verdalo::Prompts::getSaveFileName(this, caption, lastFileFolder() + offeredName, filter);
    if (chosen.isEmpty())
        return;
    rememberFileFolder(chosen);
    if (!Latin1File::write(chosen, text))
        UnwrittenFileWarning::show(this, chosen);
}

void VerdaloPro::doSaveLogAction()
{
    // The text is taken before the file dialog opens, so lines logged while the user picks a name
    // are not in the file.
    saveTextAs(tr("Save Log As ..."), QStringLiteral("/Verdalo_Log.txt"), tr("Text File (*.txt)"),
               ui->logger->toPlainText());
}

void VerdaloPro::doSaveDevicesAction()
{
    // The list, too, is turned into text before the dialog opens and shows the controllers as they
    // were at that moment.
    saveTextAs(tr("Save As ..."), QStringLiteral("/Verdalo_Controllers.csv"), tr("Comma-Separated Values (*.csv)"),
               ControllerListCsv::text(*deviceManager()));
}

// Help and about ------------------------------------------------------------------

void VerdaloPro::doHelpAction()
{
    // The guide ships beside the program, in its working folder.
    const QUrl url = QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/Address and Configuration Guide.pdf"));
    if (!Verdalo::Prompts::openUrl(url)) {
        Verdalo::Prompts::critical(this, tr("Error"),
                                   tr("Failed to open web browser for help file at %1").arg(url.toString()),
                                   QMessageBox::Ok);
    }
}

void VerdaloPro::doAboutAction()
{
    AboutDialog about(deviceManager(), this, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Verdalo::Prompts::exec(&about);
}

// Closing -------------------------------------------------------------------------

void VerdaloPro::doClose()
{
    // Goes through close() so that closeEvent() runs and saves the session, just as when the
    // window is closed from its frame.
    close();
}

void VerdaloPro::saveOnClose()
{
    {
        // One time stamp is taken for the session and handed to the object that writes both files.
        const DataFolder dataFolder;
        const SessionFiles files(dataFolder, QDateTime::currentDateTime());
        files.saveLog(ui->logger->toPlainText());
        files.saveSerialNumbers(serialNumberFrame->toCsv());
    }

    QSettings settings;
    settings.setValue(WindowGeometry, saveGeometry());
    // loadLastSettings() reads this back. With no button checked the id is -1, which its fallback
    // to the first frame covers.
    settings.setValue(ButtonIndex, buttonGroup.checkedId());
    deviceManager()->saveLastSettings();
    for (BaseFrame* frame : qAsConst(frames))
        frame->saveLastSettings();
    settings.setValue(BeforeAppClose, false);
    // Comes last, so that the values set above are already in the settings object when it is
    // checked.
    SettingsFile::reportUnwritten(settings);
}

void VerdaloPro::closeEvent(QCloseEvent* event)
{
    // Saving comes first, while the log widget and the frames still hold the session's contents.
    saveOnClose();
    if (scriptConsole)
        scriptConsole->close();
    vmqConfigurationFrame->closeNodeCountTable();

    // The output ends with the close. The controller manager shuts down
    // only when the window is destroyed (black frames, closing connections,
    // its log lines); none of that may come back into the window.
    detachFromOutput();
    event->accept();
}
