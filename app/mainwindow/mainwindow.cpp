// The main window's start-up, frame switching, button rules, effect tick,
// log pane and comment line, and the hand-over of the output to the address
// map and back.

#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "addressing/dmxmapcontroller.h"
#include "addressing/serialnumberframe.h"
#include "common/baseframe.h"
#include "common/settingskeys.h"
#include "common/storedtimerinterval.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "lighttests/solidcoloreffectframe.h"
#include "lighttests/streakeffectframe.h"
#include "lighttests/testdmxframe.h"
#include "lighttests/washeffectframe.h"
#include "mainwindow/framepage.h"
#include "mainwindow/settingsfile.h"
#include "mainwindow/splashdlg.h"
#include "mainwindow/windowplacement.h"
#include "supplyconfig/vmqconfigurationframe.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int DmxChannels = 512;

const QString VpxPlaybackProperty = QStringLiteral("vpx_playback");

// The window asks about a button's own flag: the centre area, which holds
// every button, is disabled as a whole until a controller is connected, and
// a frame chosen meanwhile (the one restored at start-up) must still be
// applied.
bool isOwnEnabled(const QWidget* widget)
{
    return widget && !widget->testAttribute(Qt::WA_ForceDisabled);
}

// The Lumavet supplies whose own settings the fixture frame programs.
bool isPellisSupply(int deviceType)
{
    return deviceType == int(DeviceType::PellisSupply) || deviceType == int(DeviceType::PellisSupplyB);
}

} // namespace

VerdaloPro::VerdaloPro(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , ui(new Ui::VerdaloProClass)
    , effectTimer(nullptr)
    , timerInterval(MainWindowKeys::DefaultTimerInterval)
    , dmxFullRange(true)
    , frameStack(nullptr)
    , currentFrame(nullptr)
    , splash(nullptr)
    , commentDialog(nullptr)
    , commentEdit(nullptr)
    , saveDevicesAction(nullptr)
    , dmxMapController(nullptr)
    , restoreLastPortPending(false)
    , lwg2ButtonsDisabled(false)
    , geometryRestored(false)
    , frameFitPending(false)
    , vmqConfigurationFrame(nullptr)
    , washFrame(nullptr)
    , fixtureConfigurationFrame(nullptr)
    , serialNumberFrame(nullptr)
{
    ui->setupUi(this);

    // Every settings access of the program from here on opens this scope.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("lumivex.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
    SettingsFile::keepUnreadableAside();

    QSettings settings;
    if (settings.contains(MainWindowKeys::WindowGeometry))
        geometryRestored = restoreGeometry(settings.value(MainWindowKeys::WindowGeometry).toByteArray());

    showSplash();
}

VerdaloPro::~VerdaloPro()
{
    // The frames, the map controller and the controller manager are
    // destroyed after this body, as children. The manager still sends and
    // logs on its way out (black frames, closing USB connections); none of
    // that may reach the window, which is half gone by then.
    detachFromOutput();
    closeScripting();
}

DeviceManager* VerdaloPro::deviceManager() const
{
    return ui->deviceWidget;
}

void VerdaloPro::showSplash()
{
    splash = new SplashDlg(this, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash->move(splash->pos() + frameGeometry().center() - splash->frameGeometry().center());
    splash->raise();
    splash->activateWindow();
    splash->show();
    QCoreApplication::processEvents();
}

void VerdaloPro::init()
{
    // The frames stay unusable until the controller manager has a
    // controller to drive.
    ui->centerFrame->setEnabled(false);

    connectControllerManager();
    createFrames();
    deviceManager()->updateDmxControlsStatus(false);

    // Connects the bridge and starts the first discovery: controllers may
    // be announced, selected and logged from here on.
    deviceManager()->init();

    loadLastSettings();

    // The first frame switch writes no start message (there is no frame
    // before it); with controllers already listed, frame 0 says it runs.
    if (frameStack->currentIndex() == FixedColorIndex && !deviceManager()->getDisplayDevices().isEmpty())
        logAppend(frames.at(FixedColorIndex)->startMessage());

    ui->centralwidget->layout()->setContentsMargins(12, 12, 12, 0);
    ui->centralwidget->layout()->setSpacing(8);
    ui->commentButton->setIcon(QIcon(QStringLiteral(":/VerdaloPro/Resources/comment.png")));
    ui->commentButton->setToolTip(tr("Add Comment to Log"));

    createMenus();
    pushSplashDlgBack();
    copyStartupScripts();

    effectTimer = new QTimer(this);
    // A coarse timer may fire up to 5 % late, and a late tick is never made
    // up: under load the supplies would get fewer frames than the interval
    // promises.
    effectTimer->setTimerType(Qt::PreciseTimer);
    connect(effectTimer, &QTimer::timeout, this, &VerdaloPro::updateEffect);
    timerInterval = storedTimerInterval();
    effectTimer->start(timerInterval);

    // The window opens as large as its frames need, as far as the screen
    // allows; a small screen scrolls the frames instead. A window restored
    // from a smaller screen grows to that size too. What the frames need is
    // known only now: the margins and the menu bar above count as well.
    placeOnScreen(geometryRestored ? geometry() : QRect(), availableScreenArea(), windowFrameMargins());
    frameFitPending = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));

    QSettings().setValue(MainWindowKeys::BeforeAppClose, false);
}

void VerdaloPro::connectControllerManager()
{
    DeviceManager* manager = deviceManager();
    connect(manager, &DeviceManager::logAppend, this, &VerdaloPro::logAppend);
    connect(manager, &DeviceManager::prepareFrame, this, &VerdaloPro::prepareFrame);
    connect(manager, &DeviceManager::enableCenterFrame, this, &VerdaloPro::enableCenterFrame);
    connect(manager, &DeviceManager::pushSplashDlgBack, this, &VerdaloPro::pushSplashDlgBack);
    connect(manager, &DeviceManager::newDmxRange, this, &VerdaloPro::handleNewDmxRange);
    connect(manager, &DeviceManager::newControllerSelected, this, &VerdaloPro::handleNewControllerSelected);
    connect(manager, &DeviceManager::selectVMQFrame, this, &VerdaloPro::handleSelectVMQFrame);
    connect(manager, &DeviceManager::prepareForUpdateDmxControlsStatus, this, &VerdaloPro::updateDmxControlsStatus);
    // These three come from the manager as early as the others (the first
    // connection and the first refresh run inside its init).
    connect(manager, &DeviceManager::refreshFrame, this, &VerdaloPro::handleRefreshFrame);
    connect(manager, &DeviceManager::disableButtonsForLWg2, this, &VerdaloPro::handleDisableButtonsForLWg2);
    connect(manager, &DeviceManager::useTimer, this, &VerdaloPro::useTimer);
}

void VerdaloPro::createFrames()
{
    DeviceManager* manager = deviceManager();

    auto* solidColorFrame = new SolidColorEffectFrame(manager, this);
    washFrame = new WashEffectFrame(manager, this);
    auto* streakFrame = new StreakEffectFrame(manager, this);
    auto* testChannelsFrame = new TestDmxFrame(manager, this);
    vmqConfigurationFrame = new VMQConfigurationFrame(manager, this);
    fixtureConfigurationFrame = new FixtureConfigurationFrame(manager, this);
    serialNumberFrame = new SerialNumberFrame(manager, this);

    connect(solidColorFrame, &SolidColorEffectFrame::logMessage, this, &VerdaloPro::logAppend);
    connect(vmqConfigurationFrame, &VMQConfigurationFrame::logMessage, this, &VerdaloPro::logAppend);
    connect(vmqConfigurationFrame, &VMQConfigurationFrame::disableButtonsForLWg2, this,
            &VerdaloPro::handleDisableButtonsForLWg2);
    connect(fixtureConfigurationFrame, &FixtureConfigurationFrame::logMessage, this, &VerdaloPro::logAppend);
    connect(fixtureConfigurationFrame, &FixtureConfigurationFrame::newSerialNumberMapping, serialNumberFrame,
            &SerialNumberFrame::handleNewSerialNumberMapping);
    connect(serialNumberFrame, &SerialNumberFrame::logMessage, this, &VerdaloPro::logAppend);
    connect(serialNumberFrame, &SerialNumberFrame::useTimer, this, &VerdaloPro::useTimer);
    connect(manager, &DeviceManager::lightUpVMQPort, fixtureConfigurationFrame,
            QOverload<int, int, int, bool>::of(&FixtureConfigurationFrame::lightUpVMQPort));

    frames << solidColorFrame << washFrame << streakFrame << testChannelsFrame << vmqConfigurationFrame
           << fixtureConfigurationFrame << serialNumberFrame;

    frameStack = new QStackedLayout(ui->stackedWidget);
    for (BaseFrame* frame : qAsConst(frames))
        frameStack->addWidget(new FramePage(frame));

    const QList<QAbstractButton*> buttons = {ui->fixedColor_Button, ui->washRainbow_Button, ui->streak_Button,
                                             ui->DMXButton,         ui->VMQButton,          ui->programming_Button,
                                             ui->SNButton};
    for (int id = 0; id < buttons.size(); ++id)
        buttonGroup.addButton(buttons.at(id), id);
    connect(&buttonGroup, &QButtonGroup::idClicked, this, &VerdaloPro::handleEffectButtonClicked);

    dmxMapController = new DmxMapController(manager, this);
    connectAddressMap();
}

void VerdaloPro::connectAddressMap()
{
    DeviceManager* manager = deviceManager();
    connect(dmxMapController, &DmxMapController::logMessage, this, &VerdaloPro::logAppend);
    connect(dmxMapController, &DmxMapController::dmxMapFinished, this, &VerdaloPro::handleDmxMapFinished);
    connect(dmxMapController, &DmxMapController::newSerialNumberMapping, serialNumberFrame,
            &SerialNumberFrame::handleNewSerialNumberMapping);
    connect(manager, &DeviceManager::discoveredFixture, dmxMapController, &DmxMapController::handleDiscoveredFixture);
    connect(manager, &DeviceManager::updatedFixture, dmxMapController, &DmxMapController::handleUpdatedFixture);
    connect(manager, &DeviceManager::progressHasBeenMade, dmxMapController,
            &DmxMapController::handleProgressHasBeenMade);
    connect(manager, &DeviceManager::newControllerSelected, dmxMapController,
            &DmxMapController::handleNewControllerSelected);
    connect(manager, &DeviceManager::clearMapperList, dmxMapController,
            &DmxMapController::handleNewControllerSelected);
    connect(fixtureConfigurationFrame, &FixtureConfigurationFrame::clearMapperList, dmxMapController,
            &DmxMapController::handleNewControllerSelected);
}

void VerdaloPro::detachFromOutput()
{
    if (effectTimer)
        effectTimer->stop();
    disconnect(deviceManager(), nullptr, this, nullptr);
    for (BaseFrame* frame : qAsConst(frames))
        disconnect(frame, nullptr, this, nullptr);
    if (dmxMapController)
        disconnect(dmxMapController, nullptr, this, nullptr);
}

// Placement on the screen ----------------------------------------------------

void VerdaloPro::placeOnScreen(const QRect& restored, const QRect& available, const QMargins& frame)
{
    // A maximised or full-screen window is the window manager's to fit.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    setGeometry(WindowPlacement::opening(restored, sizeHint(), frame, available));
}

QRect VerdaloPro::availableScreenArea() const
{
    return screen()->availableGeometry();
}

QMargins VerdaloPro::windowFrameMargins() const
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // Before the window is framed the two may differ by rounding only.
    return QMargins(std::max(0, frame.left()), std::max(0, frame.top()), std::max(0, frame.right()),
                    std::max(0, frame.bottom()));
}

void VerdaloPro::fitFrameOnceFramed()
{
    if (!frameFitPending || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins frame = windowFrameMargins();
    // The window manager frames the window some time after it is shown;
    // by the time it activates the window the frame is there (or there is
    // none).
    if (frame.isNull() && !isActiveWindow())
        return;
    frameFitPending = false;
    const QRect fitted = WindowPlacement::fitted(geometry(), frame, availableScreenArea());
    if (fitted != geometry())
        setGeometry(fitted);
}

void VerdaloPro::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitFrameOnceFramed();
}

void VerdaloPro::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    fitFrameOnceFramed();
}

void VerdaloPro::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitFrameOnceFramed();
}

void VerdaloPro::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        fitFrameOnceFramed();
}

// Frames -------------------------------------------------------------------

QAbstractButton* VerdaloPro::frameButton(int id) const
{
    return buttonGroup.button(id);
}

BaseFrame* VerdaloPro::shownFrame() const
{
    auto* page = qobject_cast<FramePage*>(frameStack->currentWidget());
    return page ? page->frame() : nullptr;
}

int VerdaloPro::currentDeviceType() const
{
    return deviceManager()->getCurrentDeviceProperty(QStringLiteral("device_type")).toInt();
}

void VerdaloPro::prepareFrame(bool takeFocus, bool is_allSupplies)
{
    DeviceManager* manager = deviceManager();
    const int checkedId = buttonGroup.checkedId();
    if (checkedId >= 0)
        manager->updateDmxControlsStatus(checkedId <= StreakIndex);

    BaseFrame* newFrame = shownFrame();
    if (!newFrame)
        return;

    BaseFrame* previousFrame = currentFrame;
    if (currentFrame && currentFrame != newFrame) {
        // A frame that disabled itself earlier comes back usable.
        if (currentFrame->isEnabled())
            newFrame->setEnabled(true);
        currentFrame->leaveFrame();
        logAppend(newFrame->startMessage());
    }
    currentFrame = newFrame;
    if (takeFocus)
        newFrame->setFocus();
    QCoreApplication::processEvents();

    // A Vivra Player plays its own show while the configuration frame is
    // shown; any other frame drives it live again.
    BaseFrame* vmqFrame = frames.at(VMQConfigurationIndex);
    if (previousFrame == vmqFrame && newFrame != vmqFrame && currentDeviceType() == int(DeviceType::VivraPlayer))
        manager->setCurrentDeviceProperty(VpxPlaybackProperty, QStringList{QStringLiteral("passthrough")});
    QCoreApplication::processEvents();

    newFrame->prepareFrame(takeFocus, is_allSupplies);

    if (currentFrame != fixtureConfigurationFrame && fixtureConfigurationFrame->isWaitDialogShown())
        fixtureConfigurationFrame->closeWaitDialog();
    if (frameStack->currentIndex() == SerialNumbersIndex && currentDeviceType() == int(DeviceType::FlarionHXT))
        handleSelectFixtureFrame();
}

void VerdaloPro::handleEffectButtonClicked(int inButtonIndex)
{
    if (!isOwnEnabled(frameButton(inButtonIndex)))
        return;
    chooseFrame(inButtonIndex);
}

void VerdaloPro::chooseFrame(int index)
{
    DeviceManager* manager = deviceManager();
    frameStack->setCurrentIndex(index);
    // Only the effect frames honour the DMX range's frame size.
    manager->applyDmxFrameMode(index <= StreakIndex && manager->isReducedFrame());
    QCoreApplication::processEvents();
    prepareFrame(true, manager->getCurrentDeviceUID() == DeviceManager::AllSuppliesUid);
    if (restoreLastPortPending) {
        manager->setRestoreLastPort(false);
        restoreLastPortPending = false;
    }
}

void VerdaloPro::handleSelectVMQFrame()
{
    if (frameStack->currentIndex() == VMQConfigurationIndex)
        return;
    switchToFrameOnRequest(VMQConfigurationIndex);
}

void VerdaloPro::handleSelectFixtureFrame()
{
    if (isOwnEnabled(frameButton(frameStack->currentIndex())))
        return;
    switchToFrameOnRequest(FixtureConfigurationIndex);
}

void VerdaloPro::switchToFrameOnRequest(int index)
{
    QAbstractButton* button = frameButton(index);
    if (isOwnEnabled(button))
        chooseFrame(index);
    // Checked even when the frame could not be shown.
    button->setChecked(true);
}

void VerdaloPro::handleRefreshFrame()
{
    fixtureConfigurationFrame->clearSerialCombo();
    if (currentFrame == fixtureConfigurationFrame && !fixtureConfigurationFrame->isWaitDialogShown())
        fixtureConfigurationFrame->prepareFrame(false, false);
}

void VerdaloPro::handleNewDmxRange(int startDMX, int endDMX)
{
    for (BaseFrame* frame : qAsConst(frames))
        frame->handleNewDmxRange(startDMX, endDMX);
}

// Buttons ------------------------------------------------------------------

void VerdaloPro::handleNewControllerSelected(bool is_allSupplies)
{
    for (BaseFrame* frame : qAsConst(frames))
        frame->handleNewControllerSelected(is_allSupplies);

    // Configuration, programming and addressing work on one controller.
    for (int id : {VMQConfigurationIndex, FixtureConfigurationIndex, SerialNumbersIndex})
        frameButton(id)->setEnabled(!is_allSupplies);
    ui->mapFixturesButton->setEnabled(!is_allSupplies);
    if (is_allSupplies)
        return;

    const int deviceType = currentDeviceType();
    if (deviceManager()->isLumavet()) {
        if (!isPellisSupply(deviceType))
            frameButton(FixtureConfigurationIndex)->setEnabled(false);
        ui->mapFixturesButton->setEnabled(false);
        return;
    }
    frameButton(FixtureConfigurationIndex)->setEnabled(true);
    const bool flarion = deviceType == int(DeviceType::FlarionHXT);
    ui->mapFixturesButton->setEnabled(!flarion);
    frameButton(SerialNumbersIndex)->setEnabled(!flarion);
    if (flarion)
        handleSelectFixtureFrame();
}

void VerdaloPro::handleDisableButtonsForLWg2(bool enabled)
{
    const bool disable = enabled;
    lwg2ButtonsDisabled = disable;
    for (int id = FixedColorIndex; id <= TestChannelsIndex; ++id)
        frameButton(id)->setEnabled(!disable);

    const bool allSupplies = deviceManager()->getCurrentDeviceUID() == DeviceManager::AllSuppliesUid;
    ui->mapFixturesButton->setEnabled(!disable && !allSupplies);
    frameButton(FixtureConfigurationIndex)->setEnabled(!disable && !allSupplies);
    frameButton(SerialNumbersIndex)->setEnabled(!disable && !allSupplies);
    if (allSupplies)
        return;

    const int deviceType = currentDeviceType();
    if (deviceManager()->isLumavet()) {
        if (!isPellisSupply(deviceType)) {
            frameButton(FixtureConfigurationIndex)->setEnabled(false);
            frameButton(SerialNumbersIndex)->setEnabled(false);
        }
        ui->mapFixturesButton->setEnabled(false);
        return;
    }
    const bool flarion = deviceType == int(DeviceType::FlarionHXT);
    frameButton(FixtureConfigurationIndex)->setEnabled(!disable);
    ui->mapFixturesButton->setEnabled(!disable && !flarion);
    frameButton(SerialNumbersIndex)->setEnabled(!flarion);
}

void VerdaloPro::enableCenterFrame(bool shouldEnable)
{
    const bool wasEnabled = ui->centerFrame->isEnabled();
    ui->centerFrame->setEnabled(shouldEnable);
    // A Flarion HXT that stays selected shows green again on its outputs.
    if (wasEnabled && shouldEnable && currentFrame == fixtureConfigurationFrame
        && currentDeviceType() == int(DeviceType::FlarionHXT))
        fixtureConfigurationFrame->lightUpVMQPort(deviceManager()->getCurrentDeviceUID(), 2);
}

void VerdaloPro::updateDmxControlsStatus(bool connected)
{
    if (!connected) {
        deviceManager()->updateDmxControlsStatus(false);
        return;
    }
    const int checkedId = buttonGroup.checkedId();
    if (checkedId >= 0)
        deviceManager()->updateDmxControlsStatus(checkedId <= StreakIndex);
}

void VerdaloPro::updateVPXMode(bool forceLivePlay)
{
    if (currentDeviceType() != int(DeviceType::VivraPlayer))
        return;
    const bool livePlay = frameStack->currentIndex() != VMQConfigurationIndex || forceLivePlay;
    deviceManager()->setCurrentDeviceProperty(
        VpxPlaybackProperty, QStringList{livePlay ? QStringLiteral("passthrough") : QStringLiteral("active_effect")});
}

// Effect output -------------------------------------------------------------

void VerdaloPro::useTimer(bool useIt)
{
    if (!effectTimer)
        return;
    if (useIt)
        effectTimer->start(storedTimerInterval());
    else
        effectTimer->stop();
}

void VerdaloPro::updateEffect()
{
    DeviceManager* manager = deviceManager();
    if (manager->isFakeDevice(manager->getCurrentDeviceUID()) || manager->isPaused() || !currentFrame)
        return;

    const int frameSize = manager->getFrameSize();
    const int startDmx = manager->getStartDmx();
    const int endDmx = manager->getEndDmx();
    const bool reducedFrame = manager->isReducedFrame();

    unsigned char ownBuffer[DmxChannels];
    unsigned char* buffer = manager->effectFrameBuffer();
    if (!buffer)
        buffer = ownBuffer;
    std::fill_n(buffer, DmxChannels, 0);
    int startCode = 0;
    const int length = currentFrame->fillBuffer(&startCode, buffer, startDmx, endDmx, frameSize, reducedFrame);
    // A frame cannot make the send read past the buffer it filled.
    if (length > 0)
        manager->sendBuffer(uint(startCode), buffer, std::min(length, DmxChannels));
}

// Address map --------------------------------------------------------------

void VerdaloPro::on_mapFixturesButton_clicked()
{
    if (effectTimer)
        effectTimer->stop();
    currentFrame = nullptr;
    fixtureConfigurationFrame->frameActive = false;

    QRect mapRect = geometry();
    mapRect.setRight(mapRect.right() - 15);
    mapRect.setBottom(mapRect.bottom() - 30);
    const QPoint mapPosition = pos() + QPoint(10, 25);

    // Fixtures in fixed LED mode ignore DMX: the map cannot address them.
    dmxMapController->removeFixtures(fixtureConfigurationFrame->fixedModeSerials());
    updateVPXMode(true);
    dmxMapController->showMap(mapRect, mapPosition);
}

void VerdaloPro::handleDmxMapFinished()
{
    currentFrame = shownFrame();
    if (currentFrame == fixtureConfigurationFrame) {
        fixtureConfigurationFrame->frameActive = true;
        DeviceManager* manager = deviceManager();
        manager->sendShortDmxFrame(manager->getCurrentDeviceUID());
        fixtureConfigurationFrame->prepareFrame(false, false);
    }
    updateVPXMode(false);
    useTimer(true);
}

// Splash, log and comments ----------------------------------------------------

void VerdaloPro::pushSplashDlgBack()
{
    delete splash;
    splash = nullptr;
}

void VerdaloPro::logAppend(QString str)
{
    // A new paragraph like QTextEdit::append, but always as plain text: a
    // device name must never be read as markup.
    QTextDocument* document = ui->logger->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty())
        cursor.insertBlock();
    cursor.insertText(str);

    QScrollBar* scrollBar = ui->logger->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    // While a console's script runs, a line it causes lets timers and
    // device signals through but keeps the user's clicks and keys until the
    // script has finished: a Reset Environment or another evaluation in
    // that console would otherwise replace the engine under the script.
    QCoreApplication::processEvents(isScriptRunning() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void VerdaloPro::on_commentButton_clicked()
{
    if (!commentDialog) {
        commentDialog = new QDialog(this);
        auto* layout = new QVBoxLayout(commentDialog);
        commentEdit = new QLineEdit(commentDialog);
        commentEdit->setMinimumWidth(300);
        layout->addWidget(commentEdit);
        auto* buttonBox = new QDialogButtonBox(commentDialog);
        QPushButton* addButton = buttonBox->addButton(tr("&Add"), QDialogButtonBox::ActionRole);
        addButton->setMaximumWidth(100);
        // Enter in the line presses it.
        addButton->setAutoDefault(true);
        connect(addButton, &QPushButton::clicked, this, &VerdaloPro::handleCommentAdded);
        layout->addWidget(buttonBox);
    }
    commentDialog->show();
    commentDialog->raise();
    commentDialog->activateWindow();
}

void VerdaloPro::handleCommentAdded()
{
    const QString comment = commentEdit->text();
    if (comment.isEmpty())
        return;
    QTextCursor cursor = ui->logger->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui->logger->setTextCursor(cursor);

    // Making the pane writable for a moment resets its interaction flags;
    // keyboard selection must survive.
    const Qt::TextInteractionFlags interaction = ui->logger->textInteractionFlags();
    ui->logger->setReadOnly(false);
    ui->logger->insertPlainText(QStringLiteral("\n <<-- ") + comment + QStringLiteral(" -->>"));
    ui->logger->setReadOnly(true);
    ui->logger->setTextInteractionFlags(interaction);
    ui->logger->ensureCursorVisible();
}
