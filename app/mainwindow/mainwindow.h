#ifndef VERDALO_MAINWINDOW_H
#define VERDALO_MAINWINDOW_H

#include <QButtonGroup>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QPointer>
#include <QScriptValue>
#include <QScriptable>
#include <QString>

#include <memory>

namespace Ui {
class VerdaloProClass;
}

class BaseFrame;
class DeviceManager;
class DmxMapController;
class Evalon;
class FixtureConfigurationFrame;
class QAbstractButton;
class QAction;
class QCloseEvent;
class QDialog;
class QLineEdit;
class QMoveEvent;
class QResizeEvent;
class QShowEvent;
class QStackedLayout;
class QTimer;
class SerialNumberFrame;
class SplashDlg;
class VMQConfigurationFrame;
class WashEffectFrame;

// The program's one main window: the controller bar (the controller
// manager, which the form creates), the buttons that choose one of seven
// centre frames, the frame stack, the log pane with its comment line, and
// the effect timer whose tick sends the current frame's DMX buffer to the
// selected controller. While the address map is open it owns the output
// instead, and the window takes it back when the map closes.
//
// Its public slots are what scripts can call (the console publishes the
// window as "VDP"); everything else is private.
class VerdaloPro : public QMainWindow, public QScriptable
{
    Q_OBJECT

public:
    // Builds the form (and with it the controller manager and the bridge to
    // the device library), names the settings store, restores the geometry
    // and shows the splash.
    explicit VerdaloPro(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VerdaloPro() override;

    // The rest of the start-up, once, before the window is shown.
    void init();

public Q_SLOTS:
    // One line of the log pane, as given; lets pending events run.
    void logAppend(QString str);
    // Blocks everything, the effect timer and the device library included,
    // for ms milliseconds; nothing for 0 or less.
    void platformIndependentMSleep(int ms);
    int getCurrentDeviceUID();
    int getCurrentPortIndex();
    // A file chosen by the user, starting in the folder last used; the
    // script's undefined when the user cancelled.
    QScriptValue getOpenFilePath();
    QScriptValue getSaveFilePath();
    // The file's text. A file that cannot be read throws a URIError into
    // the calling script, as do the parsers and writeFile. It and the
    // parsers read only regular files up to the configured size.
    QString readFile(QString filePath);
    // One array of fields per line, split at sep; empty fields kept,
    // nothing trimmed, quotes without meaning.
    QScriptValue parseFile(QString filePath, QString sep);
    // Splits at commas (and parseCsvFile at tabs): scripts rely on these
    // names as they are.
    QScriptValue parseTabFile(QString filePath);
    QScriptValue parseCsvFile(QString filePath);
    // Replaces the file's content with data and a line end; true.
    bool writeFile(QString filePath, QString data);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window manager's frame becomes known once it has framed the
    // shown window; the window then fits it inside the screen.
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void prepareFrame(bool takeFocus, bool is_allSupplies);
    void enableCenterFrame(bool shouldEnable);
    void handleEffectButtonClicked(int inButtonIndex);
    void handleSelectVMQFrame();
    void handleSelectFixtureFrame();
    void handleRefreshFrame();
    void handleNewDmxRange(int startDMX, int endDMX);
    void handleNewControllerSelected(bool is_allSupplies);
    // True disables the frame buttons, false enables them.
    void handleDisableButtonsForLWg2(bool enabled);
    void updateDmxControlsStatus(bool connected);
    void updateVPXMode(bool forceLivePlay);
    void useTimer(bool useIt);
    void updateEffect();
    void pushSplashDlgBack();
    void on_commentButton_clicked();
    void handleCommentAdded();
    void on_mapFixturesButton_clicked();
    void handleDmxMapFinished();
    void doSaveLogAction();
    void doSaveDevicesAction();
    void doScriptingAction();
    void doOptionsAction();
    void doAboutAction();
    void doHelpAction();
    void doClose();
    void enableSaveDevices();
    void loadDefaultSettings();
    void updateSettings();

private:
    friend class VerdaloProTestAccess;

    // Stack index, and id of the frame's button.
    enum FrameIndex {
        FixedColorIndex = 0,
        ColorWashIndex = 1,
        StreakIndex = 2,
        TestChannelsIndex = 3,
        VMQConfigurationIndex = 4,
        FixtureConfigurationIndex = 5,
        SerialNumbersIndex = 6
    };

    DeviceManager* deviceManager() const;
    void showSplash();
    void connectControllerManager();
    void createFrames();
    void connectAddressMap();
    void loadLastSettings();
    void createMenus();
    void copyStartupScripts();
    QString dataFolderPath() const;
    // The log and serial-number files, the window's and the frames'
    // settings.
    void saveOnClose();
    // Writes text to a file the user chooses, starting in the folder last
    // used; a file that cannot be written is said in a warning.
    void saveTextAs(const QString& caption, const QString& offeredName, const QString& filter, const QString& text);
    // The folder of the file dialogs, and its update after a choice.
    static QString lastFileFolder();
    static void rememberFileFolder(const QString& chosenFile);
    // The file chosen in a dialog without parent, for a script.
    QScriptValue chooseFileForScript(bool forSaving);
    // Throws "Failed to open file: ..." into the calling script.
    void throwFileError(const QString& filePath);
    // Destroys the console windows and their engine holders.
    void closeScripting();
    // Whether a script is being evaluated in one of the consoles.
    bool isScriptRunning() const;
    // The steps of a user's choice of a frame, without the button check.
    void chooseFrame(int index);
    // A frame the window or the manager asks for: shown when its button
    // allows it, its button checked in any case.
    void switchToFrameOnRequest(int index);
    QAbstractButton* frameButton(int id) const;
    // The frame of the stack's current page.
    BaseFrame* shownFrame() const;
    int currentDeviceType() const;
    // Stops the effect output and cuts every signal path from the
    // controller manager, the frames and the address map into the window.
    void detachFromOutput();
    // Opens the window on a screen whose available area is given, around
    // which the window manager draws frame: at least the size its pages
    // need where there is room, its frame inside the area. restored is
    // the area the last run left, null at a first start.
    void placeOnScreen(const QRect& restored, const QRect& available, const QMargins& frame);
    // The part of the window's screen that windows may take, and the width
    // of the window manager's frame on each side (nothing while the window
    // is not framed). Virtual so that a test can start the window as on a
    // screen and under a window manager of its choosing.
    virtual QRect availableScreenArea() const;
    virtual QMargins windowFrameMargins() const;
    // Once the shown window is framed: its frame moved (and the window made
    // smaller where the screen is too small) inside the screen, once.
    void fitFrameOnceFramed();

    std::unique_ptr<Ui::VerdaloProClass> ui;
    QTimer* effectTimer;
    int timerInterval;
    bool dmxFullRange;
    QButtonGroup buttonGroup;
    QList<BaseFrame*> frames;
    QStackedLayout* frameStack;
    // Receives the effect ticks; null before the first frame switch and
    // while the address map owns the output.
    BaseFrame* currentFrame;
    SplashDlg* splash;
    QDialog* commentDialog;
    QLineEdit* commentEdit;
    // The console window opened last; the window closes it when it
    // closes itself.
    QPointer<QWidget> scriptConsole;
    // Every console window and engine holder opened in this run. Consoles
    // stay open on their own until the user closes them; they and their
    // holders are destroyed with the window, consoles first, so that no
    // engine outlives the objects published to it.
    QList<QPointer<QWidget>> consoleWindows;
    QList<Evalon*> scriptHolders;
    QAction* saveDevicesAction;
    DmxMapController* dmxMapController;
    bool restoreLastPortPending;
    bool lwg2ButtonsDisabled;
    // The geometry came from the last run's settings.
    bool geometryRestored;
    // The window was placed before the window manager framed it.
    bool frameFitPending;
    // The frames the window also talks to by their own operations.
    VMQConfigurationFrame* vmqConfigurationFrame;
    // Told the effect timer's interval when it changes.
    WashEffectFrame* washFrame;
    FixtureConfigurationFrame* fixtureConfigurationFrame;
    SerialNumberFrame* serialNumberFrame;
};

#endif
