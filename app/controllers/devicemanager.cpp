// The controller manager's form, state, start-up, settings, network
// interface and property access. Sending is in devicemanageroutputs.cpp,
// the fixture operations in devicemanagerfixtures.cpp, the controller list
// in devicemanagerdiscovery.cpp, the selection and USB connections in
// devicemanagerconnection.cpp, the update flows in devicemanagerupdates.cpp
// and devicemanagerpvprofirmware.cpp.

#include "controllers/devicemanager.h"
#include "common/settingskeys.h"

#include "ui_devicemanager.h"

#include "common/waits.h"
#include "controllers/controllertext.h"
#include "controllers/devicecodes.h"
#include "controllers/displaydevice.h"
#include "controllers/rigcoreinterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QNetworkInterface>
#include <QSettings>

#include <algorithm>

namespace {

// The bridge lives until the process ends: the device library's objects and
// script engines may still refer to it when the window is gone. Keeping it
// here leaves it reachable instead of lost.
QList<RigcoreInterface*>& processBridges()
{
    // The list is reached through a pointer that is never deleted, so no destructor runs for it
    // when the process exits.
    static auto* bridges = new QList<RigcoreInterface*>;
    return *bridges;
}

RigcoreInterface* createBridge()
{
    auto* bridge = new RigcoreInterface(nullptr);
    processBridges().append(bridge);
    return bridge;
}


} // namespace

const QString& DeviceManager::notConnectedSuffix()
{
    // This text is also saved as the last serial number when there is none (saveLastSettings(),
    // loadDefaultSettings()), so its wording is stored data as well as display text.
    static const QString suffix = QStringLiteral(" (Not Connected)");
    return suffix;
}

// The manager starts as if a placeholder were selected: uid -1 is negative, so
// isCurrentDeviceFake() holds until something else is selected. The DMX range counts channels from
// zero, so 0 to 511 covers the whole 512-channel frame.
DeviceManager::DeviceManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DeviceManagerClass)
    , rigcoreInterface(nullptr)
    , currentUid(-1)
    , allSupplies(false)
    , controllerConnected(false)
    , currentPortIndex(-1)
    , allPorts(false)
    , startDmx(0)
    , endDmx(511)
    , frameSize(512)
    , reducedFrame(false)
    , paused(false)
    , restoreLastPort(true)
    , sortedByIp(false)
    , firstDeviceConnected(false)
    , lastSupplySearchDone(false)
    , frameRefreshed(false)
    , skipFlarionHXT(false)
    , closing(false)
    , pvProFirmwareMajor(2)
    , pvProFirmwareMinor(3)
    , pvProUpdateUid(NoControllerUid)
    , firmwareProgressBar(nullptr)
    , firmwareProgressDialog(nullptr)
    , linkCursorShown(false)
{
    ui->setupUi(this);
    ui->deviceCtrlsWidget->setPopupDisabled(false);

    // The destructor leaves the bridge alone, since processBridges() keeps it. Each manager
    // constructed adds a bridge of its own.
    rigcoreInterface = createBridge();

    QFont labelFont = ui->firmwareVersionLabel->font();
    labelFont.setPointSize(8);
    ui->firmwareVersionLabel->setFont(labelFont);
    ui->firmwareVersionLabel->installEventFilter(this);

    ui->refreshButton->setIcon(QIcon(QStringLiteral(":/VerdaloPro/Resources/reload_arrow.png")));
    ui->refreshButton->setToolTip(tr("Refresh Controller List"));
    ui->infoButton->setEnabled(false);

    // The controls are wired up here but the bridge only in init(), so until then no signal of the
    // library reaches the manager.
    connect(ui->deviceCtrlsWidget, &DeviceCtrlsManager::deviceChanged, this, &DeviceManager::handleDeviceChanged);
    connect(ui->deviceCtrlsWidget, &DeviceCtrlsManager::requestDevicesInfo, this,
            &DeviceManager::handleRequestDevicesInfo);
    connect(ui->portCtrlsWidget, &PortCtrlsManager::portChanged, this, &DeviceManager::handlePortChanged);
    connect(ui->dmxRangeCtrlsWidget, &DMXRangeCtrlsManager::dmxRangeChanged, this,
            &DeviceManager::handleDmxRangeChanged);
}

DeviceManager::~DeviceManager()
{
    // Black has to go out before the disconnect below, while the controllers can still be reached.
    if (QSettings().value(DeviceManagerKeys::SendBlackWhenChangingSupplies, DeviceManagerKeys::DefaultSendBlackWhenChangingSupplies).toBool())
        sendBlackToAll();
    disconnectFromAllSupplies(true);
    // Override cursors form a stack shared by the whole application: one still pushed for the link
    // would outlast this widget.
    if (linkCursorShown)
        QApplication::restoreOverrideCursor();
    // The combo box keeps pointers to these until it goes too, but never
    // reads them while it is destroyed.
    qDeleteAll(displayDevices);
}

void DeviceManager::init()
{
    RigcoreInterface* bridge = rigcoreInterface;
    // All bridge signals are connected before the first queryDevices() below, so that a controller
    // announced during that query is not missed.
    connect(bridge, &RigcoreInterface::discoveredDevice, this, &DeviceManager::handleDiscoveredDevice);
    // updatedDevice exists in two forms, one with the uid alone and one with property name and
    // value as well; qOverload ties each to its own handler.
    connect(bridge, qOverload<int>(&RigcoreInterface::updatedDevice), this,
            qOverload<int>(&DeviceManager::handleUpdatedDevice));
    connect(bridge, &RigcoreInterface::rigcoreFault, this, &DeviceManager::handleDeviceFault);
    connect(bridge, &RigcoreInterface::discoveredFixture, this, &DeviceManager::handleDiscoveredFixture);
    connect(bridge, &RigcoreInterface::updatedNodeCount, this, &DeviceManager::updatedNodeCount);
    connect(bridge, &RigcoreInterface::updatedFixture, this, &DeviceManager::updatedFixture);
    connect(bridge, &RigcoreInterface::progressHasBeenMade, this, &DeviceManager::progressHasBeenMade);
    connect(bridge, qOverload<int, QString, QVariant>(&RigcoreInterface::updatedDevice), this,
            qOverload<int, QString, QVariant>(&DeviceManager::handleUpdatedDevice));
    connect(bridge, &RigcoreInterface::pauseEffect, this, &DeviceManager::setPaused);

    // The setting says whether the full range is sent, the member whether the frame is reduced,
    // hence the negation.
    reducedFrame = !QSettings().value(MainWindowKeys::DmxFullRange, MainWindowKeys::DefaultDmxFullRange).toBool();
    applyDmxFrameMode(reducedFrame);

    // The network interface is set before the first query, so that discovery already uses it.
    setNetworkRigcorePreferredIP();

    ui->portCtrlsWidget->setEnabled(false);
    QCoreApplication::processEvents();

    rigcoreInterface->queryDevices(true);

    checkForUpdates();
}

QString DeviceManager::currentControllerText() const
{
    return ui->deviceCtrlsWidget->currentText();
}

// Network interface ---------------------------------------------------------

bool DeviceManager::setNetworkRigcorePreferredIP()
{
    // True means that the saved address was found on an interface of this machine and handed to
    // the bridge. False is not a failure: the bridge then gets the wildcard address, either
    // because the default interface is chosen or no address is saved, or because the saved one is
    // not present now.
    QSettings settings;
    QString wanted;
    if (!settings.value(DeviceManagerKeys::NetworkInterfaceDefault, DeviceManagerKeys::DefaultNetworkInterfaceDefault).toBool())
        wanted = settings.value(DeviceManagerKeys::NetworkInterfaceIp, QString()).toString();

    bool found = false;
    if (!wanted.isEmpty()) {
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& iface : interfaces) {
            if (!iface.isValid())
                continue;
            QList<QNetworkAddressEntry> entries = iface.addressEntries();
            for (QNetworkAddressEntry& entry : entries) {
                const QHostAddress ip = entry.ip();
                // The saved address is compared as text, and only with IPv4 addresses other than
                // the local host, so a saved loopback or IPv6 address ends in the fallback below.
                if (ip.protocol() == QAbstractSocket::IPv4Protocol && ip != QHostAddress(QHostAddress::LocalHost)
                    && ip.toString() == wanted) {
                    rigcoreInterface->setRaylinkInterface(entry);
                    found = true;
                }
            }
            if (found)
                break;
        }
    }
    if (!found) {
        // The fallback binds to no particular interface: the IPv4 wildcard address together with
        // the general broadcast address.
        QNetworkAddressEntry anyInterface;
        anyInterface.setIp(QHostAddress(QHostAddress::AnyIPv4));
        anyInterface.setBroadcast(QHostAddress(QHostAddress::Broadcast));
        rigcoreInterface->setRaylinkInterface(anyInterface);
    }
    return found;
}

void DeviceManager::setRaylinkInterface(QNetworkAddressEntry& entry)
{
    rigcoreInterface->setRaylinkInterface(entry);
}

void DeviceManager::getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress)
{
    rigcoreInterface->getRaylinkInterface(ipAddress, netmask, broadcastAddress);
}

// Settings ------------------------------------------------------------------

void DeviceManager::loadLastSettings()
{
    QSettings settings;
    const int start = settings.value(DeviceManagerKeys::StartDmx, DeviceManagerKeys::DefaultStartDmx).toInt();
    const int end = settings.value(DeviceManagerKeys::EndDmx, DeviceManagerKeys::DefaultEndDmx).toInt();
    // Settings and members count channels from zero, the controls from one: a stored range of 0 to
    // 511 is shown as 1 to 512.
    startDmx = start;
    endDmx = end;
    // Each control reports the range at once, the end box still showing its
    // old value while the start is set: the values read here are the ones
    // to show.
    ui->dmxRangeCtrlsWidget->setStart(start + 1);
    ui->dmxRangeCtrlsWidget->setEnd(end + 1);
}

void DeviceManager::saveLastSettings()
{
    closing = true;
    QSettings settings;
    // Under All Supplies getDeviceProperty() answers 0, which is neither Raylink nor Usb: the
    // saved address and serial number then stay as they were, and interface 0 is stored below.
    const quint32 interfaceType = getInterfaceType(currentUid);
    if (interfaceType == InterfaceType::Raylink) {
        settings.setValue(DeviceManagerKeys::LastSupplyIp, getDeviceProperty(currentUid, QStringLiteral("ip")).toString());
    } else if (interfaceType == InterfaceType::Usb) {
        // A USB controller is found again by the serial number behind the
        // ": " of its name.
        const QStringList parts = getDeviceName(currentUid).split(QStringLiteral(": "));
        // A name such as "Cuebox 3: 0012AB34" splits into two parts and the second is stored. A
        // name with no ": " in it, or with more than one, stores the not-connected text instead.
        settings.setValue(DeviceManagerKeys::LastSupplySn, parts.size() == 2 ? parts.at(1) : notConnectedSuffix());
    }
    settings.setValue(DeviceManagerKeys::LastSupplyInterface, interfaceType);

    const int start = ui->dmxRangeCtrlsWidget->startValue() - 1;
    const int end = ui->dmxRangeCtrlsWidget->endValue() - 1;
    settings.setValue(DeviceManagerKeys::StartDmx, start);
    // An end below the start is raised to it, so the stored range holds at least one channel:
    // boxes showing 101 and 51 are stored as 100 and 100.
    settings.setValue(DeviceManagerKeys::EndDmx, std::max(end, start));
    // With all outputs selected AllOutputs is stored in place of the index the port control shows.
    settings.setValue(DeviceManagerKeys::PortIndex, allPorts ? AllOutputs : ui->portCtrlsWidget->currentIndex());
}

void DeviceManager::loadDefaultSettings()
{
    QSettings settings;
    settings.setValue(DeviceManagerKeys::Cx3Major, 0);
    settings.setValue(DeviceManagerKeys::Cx3Minor, 0);
    settings.setValue(DeviceManagerKeys::Cx3Build, 0);
    settings.setValue(DeviceManagerKeys::Cx3Url, QString());
    if (getCurrentDeviceProperty(QStringLiteral("device_type")).toUInt() == DeviceType::Cuebox3)
        setFirmwareStr(currentUid);
    settings.setValue(DeviceManagerKeys::LastSupplyIp, QString());
    settings.setValue(DeviceManagerKeys::LastSupplySn, notConnectedSuffix());
    settings.setValue(DeviceManagerKeys::LastSupplyInterface, 0);
    settings.setValue(DeviceManagerKeys::StartDmx, DeviceManagerKeys::DefaultStartDmx);
    settings.setValue(DeviceManagerKeys::EndDmx, DeviceManagerKeys::DefaultEndDmx);
    // Each member is set before its control, because the control reports the change at once.
    // endDmx waits until after setStart(), during which the end box still shows its old value.
    startDmx = 0;
    ui->dmxRangeCtrlsWidget->setStart(1);
    endDmx = 511;
    ui->dmxRangeCtrlsWidget->setEnd(512);
    settings.setValue(DeviceManagerKeys::PortIndex, 0);
    ui->portCtrlsWidget->setPortIndex(0);
    restoreLastPort = false;
}

// Simple queries ------------------------------------------------------------

QStringList DeviceManager::listDeviceProperties(int uID)
{
    return rigcoreInterface->listDeviceProperties(uID);
}

void DeviceManager::queryDevices(bool addPlaceholders)
{
    rigcoreInterface->queryDevices(addPlaceholders);
}

// The copy shares its data with deviceUids until one of them changes, so a caller can walk it
// while discovery alters the known controllers.
QList<int> DeviceManager::listDevicesIDs()
{
    return deviceUids;
}

QObject* DeviceManager::getDevice(int uid)
{
    // All Supplies is an entry of the list, not a controller, so there is no object to ask the
    // library for.
    if (uid == AllSuppliesUid)
        return nullptr;
    return rigcoreInterface->getDevice(uid);
}

bool DeviceManager::isCurrentDeviceFake()
{
    return isFakeDevice(currentUid);
}

// The result need not be a controller: it may be a placeholder's negative uid, AllSuppliesUid or
// NoControllerUid. Callers that need a real one have to check for these first.
int DeviceManager::getCurrentDeviceUID()
{
    return currentUid;
}

void DeviceManager::setPaused(bool pause)
{
    paused = pause;
}

bool DeviceManager::isPaused()
{
    return paused;
}

void DeviceManager::unPause()
{
    paused = false;
}

bool DeviceManager::isLumavet()
{
    // Types 2 and 3 are PellisSupply and PellisSupplyB; 4 has no constant in devicecodes.h.
    const quint32 type = getCurrentDeviceProperty(QStringLiteral("device_type")).toUInt();
    return type == 2 || type == 3 || type == 4;
}

bool DeviceManager::isFixtureType72(quint64 sn)
{
    // Tests bits 24 to 31, the fourth byte from the right: for 0x0172ABCDEF the shift leaves
    // 0x0172 and the mask 0x72, so the answer is true.
    return ((sn >> 24) & 0xFF) == 0x72;
}

QString DeviceManager::getProductName(int uid)
{
    // Just these three types have a name here. Every other type, and All Supplies with its type of
    // 29999, gives "Unknown Device".
    switch (getDeviceType(uid)) {
    case DeviceType::Cuebox3:
        return tr("Cuebox 3");
    case DeviceType::VivraPlayer:
        return tr("Vivra Player");
    case DeviceType::PortivaPro:
        return tr("Portiva Pro");
    default:
        return tr("Unknown Device");
    }
}

QString DeviceManager::getSerialNumberString(int uid)
{
    // Gives at least eight upper-case characters. Of a serial number with colons the last eight
    // characters are kept, colons included: "00:1a:2b:3c" becomes "1A:2B:3C". A shorter one is
    // padded on the left, "4f2a" to "00004F2A", and an empty one becomes eight zeros. One without
    // colons that is longer than eight passes uncut.
    QString text = getDeviceProperty(uid, QStringLiteral("serial_number_string")).toString().toUpper();
    if (text.contains(QLatin1Char(':')))
        text = text.right(8);
    return text.rightJustified(8, QLatin1Char('0'));
}

QString DeviceManager::updateStrForEthernetDevice(int uID, QString nameStr)
{
    // Placeholders and USB controllers keep their plain name, and so does a controller whose
    // address is still empty. The marker that withAddress() puts in is the one
    // ControllerText::elided() searches for to keep the address whole in a narrow box.
    if (isFakeDevice(uID) || getInterfaceType(uID) == InterfaceType::Usb)
        return nameStr;
    const QString ip = getDeviceProperty(uID, QStringLiteral("ip")).toString();
    if (!ip.isEmpty())
        nameStr = ControllerText::withAddress(nameStr, ip);
    return nameStr;
}

QString DeviceManager::getRigcoreVersionString()
{
    return rigcoreInterface->getRigcoreVersionString();
}

void DeviceManager::setRefreshRate(int periodMs)
{
    // For a placeholder or All Supplies the call returns here, without the one-second wait that
    // follows a real change.
    if (isFakeDevice(currentUid) || currentUid == AllSuppliesUid)
        return;
    rigcoreInterface->setPVProRefreshRate(currentUid, periodMs);
    sleepSeconds(1);
}

// Property access -----------------------------------------------------------

QVariant DeviceManager::getDeviceProperty(int uID, QString theProperty)
{
    // The 0 reads as "nothing" in the callers below: getInterfaceType() gives a type that matches
    // no InterfaceType code, and isDeviceDiscovered() gives false.
    if (uID == AllSuppliesUid)
        return QVariant(0);
    return rigcoreInterface->getDeviceProperty(uID, theProperty);
}

QVariant DeviceManager::getCurrentDeviceProperty(QString theProperty)
{
    // Goes straight to the bridge with the selected uid, without the answer of 0 that
    // getDeviceProperty() gives for All Supplies.
    return rigcoreInterface->getDeviceProperty(currentUid, theProperty);
}

bool DeviceManager::setDeviceProperty(int uID, QString theProperty, QVariant inValue)
{
    return rigcoreInterface->setDeviceProperty(uID, theProperty, inValue);
}

bool DeviceManager::setCurrentDeviceProperty(QString theProperty, QVariant inValue)
{
    return rigcoreInterface->setDeviceProperty(currentUid, theProperty, inValue);
}

void DeviceManager::readCurrentDeviceProperty(QString propertyname)
{
    rigcoreInterface->readDeviceProperty(currentUid, propertyname);
}

void DeviceManager::clearReadCurrentDeviceProperties()
{
    rigcoreInterface->clearReadDeviceProperties(currentUid);
}

quint32 DeviceManager::getInterfaceType(int uid)
{
    return getDeviceProperty(uid, QStringLiteral("interface_type")).toUInt();
}

int DeviceManager::getNumberOfOutputs(int uid)
{
    // Without this check All Supplies would get the 0 of getDeviceProperty() and look like a
    // controller that has no outputs; -1 keeps the two apart.
    if (uid == AllSuppliesUid)
        return -1;
    return getDeviceProperty(uid, QStringLiteral("number_outputs")).toInt();
}

bool DeviceManager::isDeviceDiscovered(int uid)
{
    return getDeviceProperty(uid, QStringLiteral("discovered")).toBool();
}

QString DeviceManager::getDeviceName(int uid)
{
    return getDeviceProperty(uid, QStringLiteral("name")).toString();
}

int DeviceManager::getDeviceType(int uid)
{
    // All Supplies answers with its own uid as the type, which equals none of the DeviceType
    // codes, so comparisons with those codes fail for it.
    if (uid == AllSuppliesUid)
        return AllSuppliesUid;
    return int(getDeviceProperty(uid, QStringLiteral("device_type")).toUInt());
}

// Pass-throughs -------------------------------------------------------------

void DeviceManager::sendBuffer(int uid, int outputIndex, uint startCode, const unsigned char* buffer, int bufferSize)
{
    // Pause, connection and the selected output are not looked at here: the caller names both the
    // controller and the output.
    rigcoreInterface->sendBuffer(uid, outputIndex, startCode, buffer, bufferSize);
}

void DeviceManager::discoverLights(int uID)
{
    rigcoreInterface->discoverLights(uID);
}

void DeviceManager::currentDeviceDiscoverLights()
{
    rigcoreInterface->discoverLights(currentUid);
}

void DeviceManager::clearFixtureQueriedValues(int uID, quint64 sn)
{
    // The call also changes the manager's own state: restoreLastPort is cleared here just as it is
    // in loadDefaultSettings().
    restoreLastPort = false;
    rigcoreInterface->clearFixtureQueriedValues(uID, sn);
}

int DeviceManager::nodeCountForPortNumber(int portNumber)
{
    // The port number is taken on the selected controller, so the same number can give another
    // count once the selection changes.
    return rigcoreInterface->nodeCountForPortNumber(currentUid, portNumber);
}

bool DeviceManager::sendPortOutSync()
{
    return rigcoreInterface->sendPortOutSync();
}

bool DeviceManager::resetDeviceToFactorySettings(int uid)
{
    return rigcoreInterface->resetDeviceToFactorySettings(uid);
}

int DeviceManager::getCurrentPortIndex()
{
    // Read from the port control, not from currentPortIndex. Whether all outputs are selected is
    // kept apart from it, in allPorts.
    return ui->portCtrlsWidget->currentIndex();
}

int DeviceManager::getCurrentPortCount()
{
    return ui->portCtrlsWidget->count();
}
