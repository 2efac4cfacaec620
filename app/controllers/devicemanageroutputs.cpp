// What the controller manager sends and where: the output list, the
// black-out on an output change, the per-tick send, the short and black
// frames, the VMQ programming frame, and the DMX range with the frame size.

#include "common/settingskeys.h"
#include "controllers/devicemanager.h"

#include "ui_devicemanager.h"

#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/rigcoreinterface.h"

#include <QApplication>
#include <QSettings>

namespace {

const int FullFrame = 512;
const int SmallestReducedFrame = 24;

const unsigned char ShortFrame[2] = {1, 0};
const unsigned char BlackFrame[FullFrame] = {};

} // namespace

// Per-tick send -------------------------------------------------------------

bool DeviceManager::sendBuffer(uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (isFakeDevice(currentUid) || paused || !controllerConnected)
        return false;
    // Runs on every effect tick. The controllers it goes to (every known one
    // under All Supplies, else the selected one) go to the library in one
    // call, the same list from tick to tick, so that what the sends need is
    // worked out once there and the datagrams go out in batches.
    if (skipFlarionHXT)
        return sendLeavingOutFlarionHXT(startCode, buffer, bufferSize);
    const QList<int>& uids = allSupplies ? deviceUids : selectedController();
    if (allPorts)
        return rigcoreInterface->sendToEveryOutput(uids, startCode, buffer, bufferSize);
    return rigcoreInterface->sendToOutput(uids, currentPortIndex, startCode, buffer, bufferSize);
}

// The short frame to every controller but the Flarion HXT devices walks the
// known controllers and calls the bridge once per controller. No property
// is read by name here; the type is read only for that exception. Apart
// from sendBuffer, whose tick it would otherwise slow down.
bool DeviceManager::sendLeavingOutFlarionHXT(uint startCode, const unsigned char* buffer, int bufferSize)
{
    bool accepted = false;
    for (const int uid : qAsConst(deviceUids)) {
        if (uid != currentUid && !allSupplies)
            continue;
        if (getDeviceType(uid) == int(DeviceType::FlarionHXT))
            continue;
        if (allPorts)
            accepted |= rigcoreInterface->sendToEveryOutput(uid, startCode, buffer, bufferSize);
        else
            accepted |= rigcoreInterface->sendBuffer(uid, currentPortIndex, startCode, buffer, bufferSize);
    }
    return accepted;
}

const QList<int>& DeviceManager::selectAnew()
{
    selectedFor = currentUid;
    selectedAmong = deviceUids;
    selectedList = QList<int>();
    if (deviceUids.contains(currentUid))
        selectedList.append(currentUid);
    return selectedList;
}

unsigned char* DeviceManager::effectFrameBuffer()
{
    if (allSupplies || isFakeDevice(currentUid) || paused || !controllerConnected)
        return nullptr;
    return rigcoreInterface->outputFrame(currentUid, allPorts ? 0 : currentPortIndex);
}

void DeviceManager::sendToEveryOutput(const unsigned char* buffer, int bufferSize, bool leaveOutFlarionHXT)
{
    const bool previousAllPorts = allPorts;
    const bool previousAllSupplies = allSupplies;
    allPorts = true;
    allSupplies = true;
    skipFlarionHXT = leaveOutFlarionHXT;
    sendBuffer(0, buffer, bufferSize);
    allPorts = previousAllPorts;
    allSupplies = previousAllSupplies;
    skipFlarionHXT = false;
}

void DeviceManager::sendShortDmxFrame(int uid)
{
    // The short frame readies the fixtures for the command that follows,
    // and that command is sent while the effect output is paused: the pause
    // holds back the effect ticks only, not this frame.
    const bool wasPaused = paused;
    paused = false;
    if (uid == AllSuppliesUid)
        sendToEveryOutput(ShortFrame, sizeof ShortFrame, true);
    else
        sendBuffer(0, ShortFrame, sizeof ShortFrame);
    paused = wasPaused;
    msleep(100);
}

void DeviceManager::sendBlackToAll()
{
    sendToEveryOutput(BlackFrame, FullFrame, false);
}

bool DeviceManager::programVMQ(uint startCode, const unsigned char* buffer, int bufferSize)
{
    if (getNumberOfOutputs(currentUid) <= 0) {
        Q_EMIT logAppend(tr("ERROR: no outputs found on current device"));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent = sendBuffer(startCode, buffer, bufferSize);
    sleepOneSecond();
    QApplication::restoreOverrideCursor();
    return sent;
}

// Outputs -------------------------------------------------------------------

void DeviceManager::updatePortsMenu(int uid)
{
    if (isFakeDevice(uid))
        return;
    if (getInterfaceType(uid) == InterfaceType::Usb && !getDeviceProperty(uid, QStringLiteral("connected")).toBool())
        return;
    const int count = allSupplies ? 16 : getNumberOfOutputs(uid);
    ui->portCtrlsWidget->fillPorts(count, restoreLastPort);
}

void DeviceManager::enablePorts(int uID)
{
    ui->portCtrlsWidget->setEnabled(true);
    updatePortsMenu(uID);
    if (getInterfaceType(uID) == InterfaceType::Raylink && restoreLastPort)
        ui->portCtrlsWidget->setPortIndex(QSettings().value(DeviceManagerKeys::PortIndex, DeviceManagerKeys::DefaultPortIndex).toInt());
}

void DeviceManager::handlePortChanged(int inValue)
{
    blackOutCurrentPort();
    const bool fromOutputToOutput = currentPortIndex >= 0 && inValue >= 0;
    currentPortIndex = inValue;
    allPorts = ui->portCtrlsWidget->isAllPortsChecked();
    msleep(30);
    if (fromOutputToOutput)
        Q_EMIT lightUpVMQPort(currentUid, 2, currentPortIndex, allPorts);
}

void DeviceManager::blackOutCurrentPort()
{
    if (!isDeviceDiscovered(currentUid) && !allSupplies)
        return;
    // The effect timer must not send into the output while it goes dark.
    Q_EMIT useTimer(false);
    if (currentPortIndex >= 0) {
        for (const int uid : qAsConst(deviceUids)) {
            if (uid != currentUid && !allSupplies)
                continue;
            if (allPorts) {
                const int outputs = rigcoreInterface->getDeviceMaxPortNumber(uid);
                for (int output = 0; output < outputs; ++output)
                    rigcoreInterface->sendBuffer(uid, output, 0, BlackFrame, FullFrame);
            } else {
                for (int repeat = 0; repeat < 3; ++repeat)
                    rigcoreInterface->sendBuffer(uid, currentPortIndex, 0, BlackFrame, FullFrame);
            }
        }
    }
    Q_EMIT useTimer(true);
}

// DMX range and frame size --------------------------------------------------

int DeviceManager::frameSizeFor(int lastChannelPlusOne) const
{
    if (!reducedFrame)
        return FullFrame;
    if (lastChannelPlusOne < SmallestReducedFrame || lastChannelPlusOne > FullFrame)
        return SmallestReducedFrame;
    return lastChannelPlusOne;
}

void DeviceManager::handleDmxRangeChanged(int startDMX, int endDMX)
{
    startDmx = startDMX;
    endDmx = endDMX;
    frameSize = frameSizeFor(endDMX + 1);
    Q_EMIT newDmxRange(startDMX, endDMX);
}

void DeviceManager::setFrameSize(int size)
{
    frameSize = frameSizeFor(size);
}

void DeviceManager::applyDmxFrameMode(bool reduced)
{
    if (reduced)
        setFrameSize(ui->dmxRangeCtrlsWidget->endValue());
    else
        frameSize = FullFrame;
    const bool fullRange = QSettings().value(MainWindowKeys::DmxFullRange, MainWindowKeys::DefaultDmxFullRange).toBool();
    ui->dmxRangeCtrlsWidget->setFrameLabel(!fullRange);
}

void DeviceManager::setReducedFrame(bool reduced)
{
    reducedFrame = reduced;
    applyDmxFrameMode(reduced);
}

void DeviceManager::updateDmxControlsStatus(bool enableDMXWidget)
{
    ui->dmxRangeCtrlsWidget->setEnabled(enableDMXWidget && !isFakeDevice(currentUid));
}
