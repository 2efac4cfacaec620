#ifndef ZRRIGCORE_RIGCORE_H
#define ZRRIGCORE_RIGCORE_H

#include "rigcoreexport.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QObject>
#include <QScriptValue>
#include <QScriptable>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QScriptEngine;

namespace ZRRigcore {

class Device;
class Fixture;
class Port;
class RaylinkFactory;
class TickPlan;
class Cx3Factory;
class EnttecFactory;
class TetherpodFactory;
class VpxFactory;

// The device library's one exported entry point. The program reaches every
// controller through it: devices by uid, outputs by index, fixtures by
// serial number; results come back as return values or as its signals.
// There is one instance per process, created on the first Instance() call.
class RIGCORE_EXPORT Rigcore : public QObject, public QScriptable
{
    Q_OBJECT
    Q_PROPERTY(QString version_string READ getVersionString)
    Q_PROPERTY(QScriptValue power_supplies READ deviceList)
    Q_PROPERTY(bool live_play READ livePlay WRITE setLivePlay)

public:
    static Rigcore& Instance();
    ~Rigcore() override;

    // Discovery and registry
    QObject* device(int uid);
    Port* getOutputByIndex(int uid, int outputIndex);
    int getDeviceMaxPortNumber(int uid);
    int nodeCountForPortNumber(int uid, int portNumber);
    static bool isRDMSerialNumber(quint64 sn);

    QString getVersionString();

    // Properties by name
    QVariant getDeviceProperty(int uid, const QString& name);
    bool setDeviceProperty(int uid, const QString& name, const QVariant& value);
    bool isDevicePropertyEditable(int uid, const QString& name);
    QVariant getOutputProperty(int uid, int outputIndex, const QString& name);
    bool setOutputProperty(int uid, int outputIndex, const QString& name, const QVariant& value);
    bool isOutputPropertyEditable(int uid, int outputIndex, const QString& name);
    QVariant getFixtureProperty(int uid, int outputIndex, quint64 sn, const QString& name);
    bool isFixturePropertyEditable(int uid, int outputIndex, quint64 sn, const QString& name);
    QStringList listDeviceProperties(int uid);
    QStringList listOutputProperties(int uid, int outputIndex);
    void clearFixtureQueriedValues(int uid, quint64 sn);

    // Live output, network interface, device lists, scripting
    bool sendBuffer(int uid, int portIndex, uint startCode, const uchar* buffer, int size);
    bool sendBuffer(int uid, int portIndex, const uchar* buffer, int size);
    // The same frame to each output the device has now, the device looked
    // up once; true when at least one output took it.
    bool sendBufferToEveryOutput(int uid, uint startCode, const uchar* buffer, int size);
    // The same for each device of the list in turn: one tick under All
    // Supplies. What the sends need of the devices is worked out once and
    // kept from tick to tick while the list and the devices stay as they
    // are; the supplies' datagrams go out in batches. true when at least
    // one output took the frame.
    bool sendBufferToEveryOutput(const QList<int>& uids, uint startCode, const uchar* buffer, int size);
    // The same to the output at portIndex of each device of the list (as
    // sendBuffer sends to it), planned and batched alike: a tick to one
    // output of every supply, or to the outputs of the one selected.
    bool sendBufferToOutput(const QList<int>& uids, int portIndex, uint startCode, const uchar* buffer, int size);
    // The device's own buffer for an output's next frame (Device::outputFrame),
    // so that a frame rendered there is sent without a copy; null while live
    // play is off and for devices without one.
    uchar* outputFrame(int uid, int portIndex);
    bool livePlay() const;
    void setLivePlay(bool on);
    QList<QNetworkInterface> validNetworkInterfaces();
    void discoverPorts(int uid);
    void discoverLights(int uid);
    QList<int> listDevices();
    QScriptValue deviceList();
    QList<quint64> portFixtureList(int uid, int outputIndex);
    void setupForScripting(QScriptEngine* engine);

    // USB connection
    int usbConnect(int uid);
    int usbDisconnect(int uid);

    // Fixture operations
    bool fixtureEnterAdvancedMode(int uid, int outputIndex);
    bool fixtureProgramDMXAddress(int uid, int outputIndex, quint64 sn, int address);
    bool fixtureProgramMeasuredGamutXYZ(int uid, int outputIndex, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z);
    bool fixtureProgramInputMode(int uid, int outputIndex, quint64 sn, uchar mode);
    bool fixtureProgramMultiChMode(int uid, int outputIndex, quint64 sn, bool on);
    bool fixtureProgramTemperatureMode(int uid, int outputIndex, quint64 sn, int mode);
    bool fixtureProgram16BitMode(int uid, int outputIndex, quint64 sn, bool on);
    bool fixtureProgramNumChannels(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramLEDmode(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramFixedRed(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramFixedGreen(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramFixedBlue(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramFixedAmber(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramFixedWhite(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramDimCurveType(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramUiUnlockTime(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramLpFIREnable(int uid, int outputIndex, quint64 sn, bool value);
    bool fixtureProgramLEDspeed(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramStartupRed(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramStartupGreen(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramStartupBlue(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramStartupWarmWhite(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureProgramStartupCoolWhite(int uid, int outputIndex, quint64 sn, uchar value);
    bool fixtureReadFirmwareVersion(int uid, int outputIndex, quint64 sn, quint16& version);
    bool fixtureReadDMXAddress(int uid, int outputIndex, quint64 sn, quint16& address);
    bool fixtureReadMeasuredGamutXYZ(int uid, int outputIndex, quint64 sn, uchar channel, quint16& X, quint16& Y, quint16& Z);
    bool fixtureReadInputMode(int uid, int outputIndex, quint64 sn, uchar& mode);
    bool fixtureReadMultiChMode(int uid, int outputIndex, quint64 sn, bool& on);
    bool fixtureReadTemperatureMode(int uid, int outputIndex, quint64 sn, int& mode);
    bool fixtureRead16BitMode(int uid, int outputIndex, quint64 sn, bool& on);
    bool fixtureReadTKEnable(int uid, int outputIndex, quint64 sn, bool& on);
    bool fixtureReadNumChannels(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadLEDmode(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadFixedRed(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadFixedGreen(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadFixedBlue(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadFixedAmber(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadFixedWhite(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadDimCurveType(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadUiUnlockTime(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadLpFIREnable(int uid, int outputIndex, quint64 sn, bool& value);
    bool fixtureReadLEDspeed(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadStartupRed(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadStartupGreen(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadStartupBlue(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadStartupWarmWhite(int uid, int outputIndex, quint64 sn, uchar& value);
    bool fixtureReadStartupCoolWhite(int uid, int outputIndex, quint64 sn, uchar& value);
    bool resetDeviceToFactorySettings(int uid);
    bool fixtureResetToFactorySettings(int uid, int outputIndex, quint64 sn);
    bool fixtureSaveSector(int uid, int outputIndex, quint64 sn, uchar sector);
    bool fixtureReset(int uid, int outputIndex, quint64 sn);
    bool identifyFixture(int uid, int outputIndex, quint64 sn, int red, int green, int blue, int x, int y);
    bool identifyFixture(int uid, int outputIndex, quint64 sn);
    int getFixtureModelID(int uid, int outputIndex, quint64 sn);
    QString getFixtureModelDescription(int uid, int outputIndex, quint64 sn);
    QString getFixtureManufacturerDescription(int uid, int outputIndex, quint64 sn);
    int getFixturePersonality(int uid, int outputIndex, quint64 sn);
    QStringList getFixturePersonalityList(int uid, int outputIndex, quint64 sn);
    int getFixtureChannelCount(int uid, int outputIndex, quint64 sn);
    bool setFixturePersonality(int uid, int outputIndex, quint64 sn, int personality);

    // DMX-level programming packets
    bool zrdmxAdvancedModeEntry(int uid, int portIndex);
    bool zrdmxAdvancedModeReset(int uid, int portIndex);
    bool zrdmxAdvancedModeSaveSector(int uid, int portIndex, uchar sector);
    bool zrdmxAdvancedModeWrite(int uid, int portIndex, uint sn, ushort address, uchar* data, ushort length);
    bool zrdmxEnterBootloadMode(int uid, int portIndex, uint sn);
    bool zrdmxBootloadStart(int uid, int portIndex, uint sn, bool shortPacket);
    bool zrdmxBootloadWriteIntelHex(int uid, int portIndex, uint sn, ushort address, uchar* data, ushort length, bool shortPacket);
    bool zrdmxBootloadDone(int uid, int portIndex, uint sn, bool shortPacket);
    bool zrdmxBootloadWriteCypressPSoC(int uid, int portIndex, uint sn, ushort block, QVector<uchar>& data, uchar blockPart);

public Q_SLOTS:
    int getEnttecRefreshRate(int uid);
    void setEnttecRefreshRate(int uid, int refreshRate);
    int updateEnttecFirmware(int uid, char* fileData, int fileSize);
    bool queryDevices();
    bool queryDeviceVariable(int uid, const QString& propertyName);
    void clearReadDeviceProperties(int uid);
    bool sendPortOutSync();
    QString toString();
    bool addRaylinkDevice(QString mac, QString ip, quint64 sn, QString name);
    bool setRaylinkInterface(QNetworkAddressEntry& entry);
    void getRaylinkInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress);

Q_SIGNALS:
    void discoveredDevice(int uid);
    void updatedDevice(int uid);
    void updatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void updatedDeviceNodeCount(int uid, int portNum, int nodeCount);
    void discoveredFixture(quint32 ip, quint64 sn);
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);
    void rigcoreFault(qint32 uid, quint32 faultID);
    void updateFirmwareProgress(int percentage);
    void progressHasBeenMade();

private Q_SLOTS:
    void handleDeviceFault(qint32 uid, quint32 faultID);

private:
    // One tick to the output at portIndex of each device of the list, or to
    // every output when portIndex is below 0. It and sendByItself are
    // defined (inline, being on every tick's way) and used in
    // rigcoreoutput.cpp only.
    inline bool sendTick(const QList<int>& uids, int portIndex, uint startCode, const uchar* buffer, int size);
    // The tick's frames when the plan holds datagrams.
    bool sendPlanned(int portIndex, uint startCode, const uchar* buffer, int size);
    inline bool sendByItself(Device* planned, int uid, int portIndex, uint startCode, const uchar* buffer, int size);
    // The frame to the output at portIndex (every output when below 0) of
    // the device with the uid, looked up as outside a tick.
    bool sendLookingUp(int uid, int portIndex, uint startCode, const uchar* buffer, int size);
    // The same to each device of the list, in its order.
    bool sendEachLookingUp(const QList<int>& uids, int portIndex, uint startCode, const uchar* buffer, int size);
    // The frame to every output of a live device the caller has looked up.
    bool sendToEveryOutputOf(Device* dev, int uid, uint startCode, const uchar* buffer, int size);
    friend class RaylinkFactory;
    friend class Cx3Factory;
    friend class EnttecFactory;
    friend class TetherpodFactory;
    friend class VpxFactory;
    friend class RigcoreTestAccess;

    Rigcore();

    void addDevice(Device* device);
    void _addFixture(quint32 ip, quint64 sn);
    Device* getDevice(int uid) { return lastLookedUp && uid == lastLookedUpUid ? lastLookedUp : lookUpDevice(uid); }
    Device* lookUpDevice(int uid);
    Fixture* getFixtureBySN(int uid, int outputIndex, quint64 sn);
    bool isPropertyEditable(const QObject* object, const QString& name);
    void appendPropertiesUpToClass(QStringList& list, const QMetaObject* meta, const QString& stopClass);

    QHash<int, Device*> devices;
    // The device looked up last. Every effect tick asks for the same device
    // two or more times in a row, and a hash lookup (its bucket found by a
    // division) costs more than the rest of the facade's share of a frame.
    int lastLookedUpUid = 0;
    Device* lastLookedUp = nullptr;
    QList<int> registrationOrder;
    // Grows with every device that comes or goes.
    quint64 registryRevision = 0;
    TickPlan* tickPlan = nullptr;
    // A tick under way: a tick started from inside one (by a receiver of a
    // device's fault) goes device by device and leaves the plan alone.
    bool ticking = false;
    // A factory that this build does not have stays null.
    RaylinkFactory* raylinkFactory = nullptr;
    bool live = true;
    Cx3Factory* cx3Factory = nullptr;
    EnttecFactory* enttecFactory = nullptr;
    TetherpodFactory* tetherpodFactory = nullptr;
    VpxFactory* vpxFactory = nullptr;

    static Rigcore* instance;
};

} // namespace ZRRigcore

#endif
