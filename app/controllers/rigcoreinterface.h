#ifndef VERDALO_RIGCOREINTERFACE_H
#define VERDALO_RIGCOREINTERFACE_H

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QScriptable>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ZRRigcore {
class Rigcore;
}

class DisplayDevice;

// The only place where the program touches the device library. It relays
// the library's signals, wraps every library operation the program uses,
// and adds three things of its own: a negative uid names a placeholder (or
// no controller) and never reaches the library; the placeholders for USB
// products that are not plugged in; and lazy reads of a few Raylink device
// variables, which are asked of the device when they are first read. The
// script console sees this object as "rigcoreInterface": every public slot
// is a script function.
class RigcoreInterface : public QObject, public QScriptable
{
    Q_OBJECT

public:
    // A frame handed over by a script is bounded to one DMX universe.
    static const int MaxScriptBufferSize = 512;

    explicit RigcoreInterface(QObject* parent = nullptr);
    ~RigcoreInterface() override;

    // The effect tick's send to every output of one controller, the
    // controller looked up once; not a script function. True when at least
    // one output took the frame.
    bool sendToEveryOutput(int uid, uint startCode, const unsigned char* buffer, int bufferSize);
    // The same to every controller of the list, in its order: the tick under
    // All Supplies, which the library plans once and keeps while the list
    // stays the same. Placeholders are left out.
    bool sendToEveryOutput(const QList<int>& uids, uint startCode, const unsigned char* buffer, int bufferSize);
    // The same to the output at outputIndex of every controller of the
    // list: the tick to one output under All Supplies, or to the selected
    // controller's outputs. Placeholders are left out; nothing for an
    // output index below 0.
    bool sendToOutput(const QList<int>& uids, int outputIndex, uint startCode, const unsigned char* buffer,
                      int bufferSize);
    // The controller's own buffer for the output's next frame, where the
    // tick can render it to spare the controller a copy; null for a
    // placeholder and for controllers without one. Not a script function.
    unsigned char* outputFrame(int uid, int outputIndex);

Q_SIGNALS:
    void discoveredFixture(quint32 ip, quint64 sn);
    void discoveredDevice(int uID);
    void updatedDevice(int uID);
    void updatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);
    void progressHasBeenMade();
    void rigcoreFault(qint32 uID, quint32 faultID);
    void updatedNodeCount(int uid, int portNum, int nodeCount);
    void updateFirmwareProgress(int percentage);
    void pauseEffect(bool pause);

public Q_SLOTS:
    bool isFakeDevice(int uID);
    QObject* getDevice(int uid);
    void queryDevices(bool getFake);
    int getDiscoveredDevicesNumber();
    int getUIDFor(QString deviceName);
    bool isIpReachable(QString ip);
    bool usbConnect(int uID);
    bool usbDisconnect(int uID);
    int getPVProRefreshRate(int uid);
    void setPVProRefreshRate(int uid, int refreshRate);
    int updatePVProFirmware(int uid, char* fileData, int fileSize);
    bool sendBuffer(int uid, int outputIndex, uint startCode, const unsigned char* buffer, int bufferSize);
    void sendScriptBuffer(int uid, int outputIndex, uint startCode, QList<int> intBuffer, int bufferSize);
    QStringList listDeviceProperties(int uID);
    void readDeviceProperty(int uID, QString propertyName);
    void clearReadDeviceProperties(int uID);
    QVariant getDeviceProperty(int uID, QString propertyName);
    bool setDeviceProperty(int uID, QString propertyName, QVariant propertyValue);
    bool fixtureReadDMXAddress(int uID, int outputIndex, quint64 sn, quint16& dmxAddr);
    bool fixtureReadFirmwareVersion(int uid, int outputIndex, quint64 sn, quint16& fw);
    bool fixtureProgramDMXAddress(int uID, int outputIndex, quint64 sn, int dmxVal);
    bool fixtureReadMultiChMode(int uID, int outputIndex, quint64 sn, bool& mode);
    void fixtureProgramMultiChMode(int uID, int outputIndex, quint64 sn, bool mode);
    bool fixtureReadTemperatureMode(int uID, int outputIndex, quint64 sn, int& mode);
    void fixtureProgramTemperatureMode(int uID, int outputIndex, quint64 sn, int mode);
    bool fixtureRead16BitMode(int uID, int outputIndex, quint64 sn, bool& mode);
    bool fixtureProgram16BitMode(int uID, int outputIndex, quint64 sn, bool mode);
    bool fixtureProgramNumChannels(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramLEDmode(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramFixedRed(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramFixedGreen(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramFixedBlue(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramFixedAmber(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramFixedWhite(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramDimCurveType(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramUiUnlockTime(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramLEDspeed(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramStartupRed(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramStartupGreen(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramStartupBlue(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramStartupWarmWhite(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramStartupCoolWhite(int uid, int outputIndex, quint64 sn, quint8 value);
    bool fixtureProgramLpFIREnable(int uid, int outputIndex, quint64 sn, bool lpFIREnabled);
    bool fixtureReadNumChannels(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadLEDmode(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadFixedRed(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadFixedGreen(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadFixedBlue(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadFixedAmber(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadFixedWhite(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadDimCurveType(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadUiUnlockTime(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadLEDspeed(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadStartupRed(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadStartupGreen(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadStartupBlue(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadStartupWarmWhite(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadStartupCoolWhite(int uid, int outputIndex, quint64 sn, quint8& value);
    bool fixtureReadLpFIREnable(int uid, int outputIndex, quint64 sn, bool& lpFIREnabled);
    bool fixtureResetToFactorySettings(int uid, int outputIndex, quint64 sn);
    bool resetDeviceToFactorySettings(int uid);
    bool fixtureEnterAdvancedMode(int uID, int outputIndex);
    bool fixtureReset(int uID, int outputIndex, quint64 sn);
    bool fixtureReset(int uID, int outputIndex);
    bool identifyFixture(int uID, int outputIndex, quint64 sn);
    bool identifyFixture(int uID, int outputIndex, quint64 sn, int r, int g, int b, int a, int w);
    int getFixtureModelID(int uid, int outputIndex, quint64 sn);
    QString getFixtureModelDescription(int uid, int outputIndex, quint64 sn);
    QString getFixtureManufacturerDescription(int uid, int outputIndex, quint64 sn);
    int getFixturePersonality(int uid, int outputIndex, quint64 sn);
    QStringList getFixturePersonalityList(int uid, int outputIndex, quint64 sn);
    int getFixtureChannelCount(int uid, int outputIndex, quint64 sn);
    bool setFixturePersonality(int uid, int outputIndex, quint64 sn, int personality);
    QVariant getFixtureProperty(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName);
    void discoverLights(int uID);
    void clearFixtureQueriedValues(int uid, quint64 sn);
    int nodeCountForPortNumber(int uID, int outputIndex);
    bool setRaylinkInterface(QNetworkAddressEntry& networkAddressEntry);
    void getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress);
    bool sendPortOutSync();
    QString getRigcoreVersionString();
    unsigned char outputType(int devUID, int outputindex);
    void pauseCurrentEffect(bool pause);
    int getDeviceMaxPortNumber(int uid);

private Q_SLOTS:
    void handleDiscoveredDevice(int uID);

private:
    quint32 libraryDeviceType(int uid);
    bool libraryFlag(int uid, const QString& name);
    QVariant placeholderProperty(int uid, const QString& name) const;

    // Whether no controller of the list is a placeholder.
    bool holdsNoPlaceholder(const QList<int>& uids);

    ZRRigcore::Rigcore& library;
    // The last list of controllers found without placeholders.
    QList<int> listWithoutPlaceholders;
    QList<DisplayDevice*> fakeDevices;
    int discoveredCount;
};

#endif
