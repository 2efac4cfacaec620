#ifndef VERDALO_DEVICEMANAGER_H
#define VERDALO_DEVICEMANAGER_H

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class DeviceManagerClass;
}

class DisplayDevice;
class FirmwareFamily;
class ProductResourceLibrary;
class QDialog;
class QProgressBar;
class RigcoreInterface;

// The controller bar at the top of the main window, and the one object
// through which the rest of the program reaches controllers. It owns the
// bridge to the device library and keeps the selection: one controller, a
// placeholder (negative uid), All Supplies (29999) or no controller
// (-29999); one output or all of them; the DMX range and the frame size.
// Frames never call the bridge: they call the operations here, which fill
// in the selected controller and outputs and the waits fixtures need.
class DeviceManager : public QWidget
{
    Q_OBJECT

public:
    // The uid of All Supplies in the controller list; as an output index,
    // all outputs.
    static const int AllSuppliesUid = 29999;
    static const int AllOutputs = 29999;
    // The selected uid when no controller is left (a USB controller
    // vanished); negative, so it is treated like a placeholder.
    static const int NoControllerUid = -29999;

    explicit DeviceManager(QWidget* parent = nullptr);
    ~DeviceManager() override;

    // Once, from the main window's init, after the frames exist: connects
    // the bridge, applies the frame mode and the network interface, starts
    // the first discovery and the update check.
    void init();

    RigcoreInterface* getRigcoreInterface() const { return rigcoreInterface; }
    QList<DisplayDevice*> getDisplayDevices() const { return displayDevices; }
    QString currentControllerText() const;

    // Controller descriptions.
    QString getProductName(int uid);
    QString getSerialNumberString(int uid);
    static bool isFixtureType72(quint64 sn);
    quint32 getInterfaceType(int uid);
    int getNumberOfOutputs(int uid);
    bool isDeviceDiscovered(int uid);
    QString getDeviceName(int uid);
    int getDeviceType(int uid);

    void setRestoreLastPort(bool restore) { restoreLastPort = restore; }
    void setRefreshRate(int periodMs);

    // Reachability of a Raylink address through the chosen interface; the
    // answer goes out as deviceIsReachable. Always true.
    bool checkIpReachable(const QString& ip);
    bool checkCurrentDeviceReachable();

    // The controller list: a text's key for the natural sort (runs of
    // digits compare as numbers), and the rebuild of the list in display
    // order, which hands it to the controller combo box.
    static QString naturalSortKey(const QString& text);
    void rebuildControllerList();

    // Whether the latest version is newer than the current one, compared
    // major first, then minor, then build.
    static bool isNewerVersion(uint currentMajor, uint latestMajor, uint currentMinor, uint latestMinor,
                               uint currentBuild, uint latestBuild);
    // Offers the download page of a newer firmware; true when the user
    // accepted.
    bool promptFirmwareUpdate(uint latestMajor, uint latestMinor, uint latestBuild, const QString& currentVersion,
                              const QString& productName, const QString& url);
    // Hands the firmware image the program carries to a Portiva Pro; true
    // when the interface took it.
    bool uploadPVProFirmware(int uid);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // DMX range and frame size.
    int getStartDmx() const { return startDmx; }
    int getEndDmx() const { return endDmx; }
    int getFrameSize() const { return frameSize; }
    bool isReducedFrame() const { return reducedFrame; }
    void setFrameSize(int size);
    void applyDmxFrameMode(bool reduced);
    void setReducedFrame(bool reduced);

    // Sending. The first form is the effect output: to the selected
    // output(s) of the selected controller, or of every controller under
    // All Supplies; nothing for a placeholder, while paused or while not
    // connected. The second goes straight to one output.
    // Answers whether the library accepted the frame for at least one output.
    bool sendBuffer(uint startCode, const unsigned char* buffer, int bufferSize);
    void sendBuffer(int uid, int outputIndex, uint startCode, const unsigned char* buffer, int bufferSize);
    // Where the effect tick renders its frame (512 channels) when it goes to
    // the selected controller alone and that controller builds its frames in
    // a buffer of its own: the frame handed back to sendBuffer from there is
    // not copied. Null otherwise; the tick then uses a buffer of its own.
    unsigned char* effectFrameBuffer();
    // The 2-byte frame {1, 0}, to every output of every controller but the
    // Flarion HXT devices when uid is All Supplies, then 100 ms.
    void sendShortDmxFrame(int uid);
    void sendBlackToAll();

    bool resetDeviceToFactorySettings(int uid);

    // Fixture programming over the selected output(s) of the selected
    // controller. False when the controller has no outputs, when no output
    // was selected, or when any of the calls failed.
    bool fixtureProgramNumChannels(quint64 sn, quint8 value);
    bool fixtureProgramLEDmode(quint64 sn, quint8 value);
    bool fixtureProgramFixedRed(quint64 sn, quint8 value);
    bool fixtureProgramFixedGreen(quint64 sn, quint8 value);
    bool fixtureProgramFixedBlue(quint64 sn, quint8 value);
    bool fixtureProgramFixedAmber(quint64 sn, quint8 value);
    bool fixtureProgramFixedWhite(quint64 sn, quint8 value);
    bool fixtureProgramStartupRed(quint64 sn, quint8 value);
    bool fixtureProgramStartupGreen(quint64 sn, quint8 value);
    bool fixtureProgramStartupBlue(quint64 sn, quint8 value);
    bool fixtureProgramStartupWarmWhite(quint64 sn, quint8 value);
    bool fixtureProgramStartupCoolWhite(quint64 sn, quint8 value);
    bool fixtureProgramDimCurveType(quint64 sn, quint8 value);
    bool fixtureProgramUiUnlockTime(quint64 sn, quint8 value);
    bool fixtureProgramLEDspeed(quint64 sn, quint8 value);
    // Then 2.5 s, unless the controller has no outputs.
    bool fixtureProgramDMXAddress(quint64 sn, int dmx);
    // The same without a result.
    void fixtureProgramTemperatureMode(quint64 sn, int mode);
    void fixtureProgramMultiChMode(quint64 sn, bool mode);
    void fixtureProgram16BitMode(quint64 sn, bool mode);

    // Reads and queries on the output the port controls show.
    bool fixtureReadNumChannels(quint64 sn, quint8& value);
    bool fixtureReadLEDmode(quint64 sn, quint8& value);
    bool fixtureReadFixedRed(quint64 sn, quint8& value);
    bool fixtureReadFixedGreen(quint64 sn, quint8& value);
    bool fixtureReadFixedBlue(quint64 sn, quint8& value);
    bool fixtureReadFixedAmber(quint64 sn, quint8& value);
    bool fixtureReadFixedWhite(quint64 sn, quint8& value);
    bool fixtureReadDimCurveType(quint64 sn, quint8& value);
    bool fixtureReadUiUnlockTime(quint64 sn, quint8& value);
    bool fixtureReadLEDspeed(quint64 sn, quint8& value);
    bool fixtureReadStartupRed(quint64 sn, quint8& value);
    bool fixtureReadStartupGreen(quint64 sn, quint8& value);
    bool fixtureReadStartupBlue(quint64 sn, quint8& value);
    bool fixtureReadStartupWarmWhite(quint64 sn, quint8& value);
    bool fixtureReadStartupCoolWhite(quint64 sn, quint8& value);
    bool fixtureReadDMXAddress(quint64 sn, quint16& address);
    bool fixtureReadFirmwareVersion(quint64 sn, quint16& version);
    bool fixtureReadMultiChMode(quint64 sn, bool& mode);
    bool fixtureRead16BitMode(quint64 sn, bool& mode);
    bool fixtureReadTemperatureMode(quint64 sn, int& mode);
    int getFixtureModelID(quint64 sn);
    int getFixturePersonality(quint64 sn);
    int getFixtureChannelCount(quint64 sn);
    QString getFixtureModelDescription(quint64 sn);
    QString getFixtureManufacturerDescription(quint64 sn);
    QStringList getFixturePersonalityList(quint64 sn);
    bool setFixturePersonality(quint64 sn, int personality);
    QVariant getFixtureProperty(quint64 sn, const QString& propertyName);

    // Resets, identification and advanced mode, with their fixed waits.
    bool resetAllFixtures();
    bool fixtureReset(quint64 sn);
    bool identifyFixture(quint64 sn, int r, int g, int b, int a, int w);
    bool identifyFixture(quint64 sn);
    bool enterAdvancedMode();
    void resetFixturesOnAllSupplies();
    void programDmxAddressAllSupplies(quint64 sn, int dmx);
    void enterAdvancedModeAllSupplies();

Q_SIGNALS:
    void logAppend(QString msg);
    void prepareFrame(bool prepare, bool is_allSupplies);
    void updateDevice(int uid);
    void updatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);
    void progressHasBeenMade();
    void enableCenterFrame(bool enable);
    void discoveredFixture(quint64 serialNum);
    void newDmxRange(int startDMX, int endDMX);
    void newControllerSelected(bool is_allSupplies);
    void prepareForUpdateDmxControlsStatus(bool connected);
    void updatedNodeCount(int uid, int portNum, int nodeCount);
    void deviceIsReachable(bool reachable);
    void pushSplashDlgBack();
    void useTimer(bool useIt);
    void disableButtonsForLWg2(bool disable);
    void selectVMQFrame();
    void refreshFrame();
    void clearMapperList(bool clear);
    void lightUpVMQPort(int uid, int mode, int port, bool allPorts);

public Q_SLOTS:
    QStringList listDeviceProperties(int uID);
    QVariant getDeviceProperty(int uID, QString theProperty);
    void readCurrentDeviceProperty(QString propertyname);
    void clearReadCurrentDeviceProperties();
    bool setDeviceProperty(int uID, QString theProperty, QVariant inValue);
    QVariant getCurrentDeviceProperty(QString theProperty);
    bool setCurrentDeviceProperty(QString theProperty, QVariant inValue);
    bool setCurrentDeviceIP(QString ipAddress);
    void queryDevices(bool addPlaceholders);
    QList<int> listDevicesIDs();
    QObject* getDevice(int uid);
    bool isFakeDevice(int uID) { return uID < 0; }
    bool isCurrentDeviceFake();
    int getCurrentDeviceUID();
    int getCurrentPortIndex();
    int getCurrentPortCount();
    void disconnectFromUSBDevice(int uID, bool alwaysDisconnect);
    void connectToUSBDevice(int uID);
    void connectToController(int uID);
    void connectToLastSupply(int uID);
    void connectToAllSupplies();
    void disconnectFromAllSupplies(bool alwaysDisconnect);
    void setDeviceAsUnavailable(int uID);
    void setRaylinkInterface(QNetworkAddressEntry& entry);
    void getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress);
    // Answers whether the frame reached the library for at least one output
    // and was accepted there.
    bool programVMQ(uint startCode, const unsigned char* buffer, int bufferSize);
    bool sendPortOutSync();
    void discoverLights(int uID);
    void clearFixtureQueriedValues(int uID, quint64 sn);
    void handlePortChanged(int inValue);
    void currentDeviceDiscoverLights();
    int nodeCountForPortNumber(int portNumber);
    QString updateStrForEthernetDevice(int uID, QString nameStr);
    QString setFirmwareStr(int uID);
    void checkForUpdates();
    bool checkForCX3Updates(int uid);
    bool checkForVPXUpdates(int uid);
    bool checkForLWProUpdates(int uid);
    bool checkForFlarionHXTUpdates(int uid);
    bool checkForOBXUpdates(int uid);
    void checkForPVProUpdates(int uid);
    bool newCX3FirmwareAvailable(int uid);
    bool newVPXFirmwareAvailable(int uid);
    bool newLWProFirmwareAvailable(int uid);
    bool newFlarionHXTFirmwareAvailable(int uid);
    bool newOBXFirmwareAvailable(int uid);
    void updateFakeDeviceInfo(ProductResourceLibrary* library);
    void updateControllerImage(const QString& path);
    void updateDmxControlsStatus(bool enableDMXWidget);
    QString getRigcoreVersionString();
    void on_infoButton_clicked();
    void on_refreshButton_clicked();
    bool setNetworkRigcorePreferredIP();
    void loadLastSettings();
    void loadDefaultSettings();
    void saveLastSettings();
    void handleNoCX3UpdateAvailable(QString version, QString url);
    void handleNoVPXUpdateAvailable(QString version, QString url);
    void handleNoLWProUpdateAvailable(QString version, QString url);
    void handleNoVDPUpdateAvailable(QString version, QString url);
    void handleNoFlarionHXTUpdateAvailable(QString version, QString url);
    void handleNoOBXUpdateAvailable(QString version, QString url);
    void handleVDPUnableToRetrieveFile();
    void handleRequestDevicesInfo(int devCount);
    void setPaused(bool paused);
    bool isPaused();
    bool isLumavet();

private Q_SLOTS:
    void updateFirmwareProgress(int progress);
    void unPause();
    void handleDeviceChanged(int uid);
    void handleDiscoveredDevice(int uID);
    void handleDiscoveredFixture(quint32 ipAddress, quint64 serialNum);
    void handleUpdatedDevice(int uid);
    void handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void handleDeviceFault(qint32 uID, quint32 faultID);
    void handleDmxRangeChanged(int startDMX, int endDMX);
    void handleCX3FileDownloadSuccess();
    void handleVPXFileDownloadSuccess();
    void handleLWProFileDownloadSuccess();
    void handleFlarionHXTFileDownloadSuccess();
    void handleOBXFileDownloadSuccess();
    qulonglong getEthernetFWRevision(int uid);
    void handleCX3UpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void handleVPXUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void handleLWProUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void handleFlarionHXTUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void handleOBXUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void handleCX3UpdateAvailable(QString version, QString url);
    void handleVPXUpdateAvailable(QString version, QString url);
    void handleLWProUpdateAvailable(QString version, QString url);
    void handleFlarionHXTUpdateAvailable(QString version, QString url);
    void handleOBXUpdateAvailable(QString version, QString url);
    void handleVDPFileDownloadSuccess();
    void handleVDPUpdateAvailable(QString version, QString url);
    void updatePortsMenu(int uid);
    void convertToLink(QString settingsKey);
    void enablePorts(int uID);

private:
    friend class DeviceManagerTestAccess;

    using ByteProgram = bool (RigcoreInterface::*)(int, int, quint64, quint8);

    // Runs program on each selected output of the selected controller in
    // ascending order. ran tells whether the controller had outputs at all.
    bool programSelectedOutputs(const std::function<bool(int outputIndex)>& program, bool* ran = nullptr);
    bool programByte(ByteProgram program, quint64 sn, quint8 value);
    bool isOutputSelected(int outputIndex) const;
    // The output the port controls show: reads and single-output
    // operations use it whatever the All check box says.
    int shownPortIndex() const;
    void blackOutCurrentPort();
    // One send of the effect output to every output of every known
    // controller, the selection restored afterwards.
    void sendToEveryOutput(const unsigned char* buffer, int bufferSize, bool leaveOutFlarionHXT);
    int frameSizeFor(int lastChannelPlusOne) const;

    // What follows the name of a controller that is not connected.
    static const QString& notConnectedSuffix();
    // A controller's name, with its address for a Raylink controller.
    QString displayText(int uid);
    // Whether a newly announced controller is the one the last run used:
    // the same address, or for a USB controller the same serial number.
    bool isLastSupply(int uid, quint32 interfaceType);
    void showControllerText(const QString& text, bool showAllSupplies);
    void connectVivraPlayerToProgram(int uid);
    // usbConnect; a controller that opens again may be reported missing
    // again later.
    bool openUsbConnection(int uid);
    void noteConnection(int uid, bool opened);
    // The critical box for a USB controller that is gone, then the
    // controller is dropped from the selection.
    void reportUnavailable(int uid);
    void updateUnavailableDescriptor(int uid, const QString& text);
    // Hands a web address to the desktop with the effect output paused;
    // only http and https addresses are opened.
    bool openWebPage(const QString& url);
    void showFirmwareLabelPlain();

    // The update flows of the five firmware families share one shape.
    bool newFirmwareAvailable(const FirmwareFamily& family, int uid);
    bool checkForFirmwareUpdates(const FirmwareFamily& family, int uid);
    quint64 firmwareVersionOf(const FirmwareFamily& family, int uid);
    void handleFirmwareFileDownloaded(const FirmwareFamily& family);
    void handleFirmwareUpdateAvailable(const FirmwareFamily& family, const QString& url);
    void handleNoFirmwareUpdateAvailable(const FirmwareFamily& family, const QString& url);
    void offerFirmwareDownload(const FirmwareFamily& family);
    // The firmware image the program carries for the Portiva Pro, read into
    // image; false when it cannot be read whole or does not fit.
    bool readPVProFirmwareImage(QByteArray& image);
    void finishPVProUpload(int uid);
    // The selected controller as a list of one, or none when the manager
    // does not know it; kept while the selection and the known controllers
    // stay the same, so a tick to it neither walks the known controllers nor
    // hands the library a new list.
    const QList<int>& selectedController()
    {
        return selectedFor == currentUid && selectedAmong.isSharedWith(deviceUids) ? selectedList : selectAnew();
    }
    const QList<int>& selectAnew();
    bool sendLeavingOutFlarionHXT(uint startCode, const unsigned char* buffer, int bufferSize);

    std::unique_ptr<Ui::DeviceManagerClass> ui;

    RigcoreInterface* rigcoreInterface;
    QList<int> deviceUids;
    // What selectedController() worked out, and from what.
    QList<int> selectedList;
    QList<int> selectedAmong;
    int selectedFor = -1;
    QList<DisplayDevice*> displayDevices;
    QHash<int, DisplayDevice*> displayDeviceByUid;
    // Natural-sort key and uid of every listed controller; working store
    // of the list rebuild. Equal keys are all kept, ordered by uid.
    QList<QPair<QString, int>> sortKeys;
    QHash<QString, int> uidByIp;
    int currentUid;
    bool allSupplies;
    bool controllerConnected;
    int currentPortIndex;
    bool allPorts;
    int startDmx;
    int endDmx;
    int frameSize;
    bool reducedFrame;
    bool paused;
    bool restoreLastPort;
    bool sortedByIp;
    bool firstDeviceConnected;
    bool lastSupplySearchDone;
    bool frameRefreshed;
    bool skipFlarionHXT;
    bool closing;
    quint8 pvProFirmwareMajor;
    quint8 pvProFirmwareMinor;
    int pvProUpdateUid;
    QProgressBar* firmwareProgressBar;
    QDialog* firmwareProgressDialog;
    // USB controllers whose loss has been reported and that have not been
    // opened again since: a controller that keeps failing, e.g. on every
    // effect tick, is reported once, not once per failure.
    QSet<int> reportedUnavailable;
    // The pointing-hand cursor is shown over the firmware link.
    bool linkCursorShown;
};

#endif
