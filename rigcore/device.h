#ifndef ZRRIGCORE_DEVICE_H
#define ZRRIGCORE_DEVICE_H

#include "rigcoreexport.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QScriptValue>
#include <QScriptable>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

namespace ZRRigcore {

class Port;

// The base of every controller object of the device library: what every
// controller has (uid, name, type codes, discovery flags, outputs) and the
// operations through which the facade reaches a device. Concrete classes
// decide how each request travels to the hardware.
class RIGCORE_EXPORT Device : public QObject, public QScriptable
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getDeviceName WRITE setDeviceName)
    Q_PROPERTY(quint64 serial_number READ serialNumber)
    Q_PROPERTY(QString serial_number_string READ serialNumberString)
    Q_PROPERTY(quint32 interface_type READ interfaceType)
    Q_PROPERTY(int number_outputs READ getNumberOfPorts)
    Q_PROPERTY(bool discovered READ getDiscovered)
    Q_PROPERTY(bool discovered_lights READ discoveredLights)
    Q_PROPERTY(QScriptValue ports READ ports)
    Q_PROPERTY(quint32 device_type READ deviceType)
    Q_PROPERTY(quint32 capabilities READ getCapabilities)

public:
    // Frames that scripts hand in are bounded to one DMX universe.
    static const int MaxScriptChannels = 512;

    explicit Device(QObject* parent = nullptr);
    ~Device() override;

    int getUid() const;

    void setInterfaceType(quint32 type, bool emitUpdated);
    void setDeviceType(quint32 type, bool emitUpdated);
    void setCapabilities(quint32 caps, bool emitUpdated);
    quint32 interfaceType() const;
    quint32 deviceType() const { return device_type; }
    quint32 getCapabilities() const;
    bool getDiscovered() const;
    void setDiscovered(bool on, bool emitUpdated);

    void emitUpdated();
    void emitPropertyUpdate(const QString& propertyName, const QVariant& value);

    Port* getPortByIndex(int index) const;
    Port* getPortByNumber(int portNumber) const;
    void setNodeCountForPortNumber(int portNumber, int nodeCount, bool emitUpdated);
    Port* createPort(int portNumber);

    // While held, node count changes and the device's update are gathered
    // and announced once when the last hold is released: one reply that
    // lists many fixtures changes the device once, not once per fixture.
    void holdUpdates();
    void releaseUpdates();
    void clearFixtureQueriedValues(quint64 sn);
    QScriptValue ports();

    // The IPv4 address (host order) from which this device's replies arrive;
    // 0 for devices that are not on the network.
    virtual quint32 networkAddress() const;

    // Grows with every change to what sending a frame to the device's
    // outputs depends on: the outputs themselves (made, deleted, their
    // number, type or node count) and, in the classes that have them, the
    // device's address and the form its frames take. What was worked out
    // from the device to send its frames stays good while this is the same.
    quint64 outputRevision() const;
    // Grows with the outputRevision of every device of the process: while it
    // is the same, no device has changed.
    static quint64 anyOutputRevision() { return outputChangesOfAnyDevice.load(std::memory_order_relaxed); }

    virtual void setSerialNumber(quint64 sn, bool emitUpdated) = 0;
    virtual quint64 serialNumber() const = 0;
    virtual QString serialNumberString() const;
    virtual QString getDeviceName() const;
    virtual void setDeviceName(QString name);
    virtual void discoverPorts();
    virtual void discoverLights();

    virtual bool fixtureReadFirmwareVersion(int idx, quint64 sn, quint16& version) = 0;
    virtual bool fixtureEnterAdvancedMode(int idx) = 0;
    virtual bool fixtureProgramDMXAddress(int idx, quint64 sn, int address) = 0;
    virtual bool fixtureReadDMXAddress(int idx, quint64 sn, quint16& address) = 0;
    virtual bool fixtureProgramMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z) = 0;
    virtual bool fixtureReadMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16& X, quint16& Y, quint16& Z) = 0;
    virtual bool fixtureProgramInputMode(int idx, quint64 sn, uchar mode) = 0;
    virtual bool fixtureReadInputMode(int idx, quint64 sn, uchar& mode) = 0;
    virtual bool fixtureProgramMultiChMode(int idx, quint64 sn, bool on) = 0;
    virtual bool fixtureReadMultiChMode(int idx, quint64 sn, bool& on) = 0;
    virtual bool fixtureProgramTemperatureMode(int idx, quint64 sn, int mode) = 0;
    virtual bool fixtureReadTemperatureMode(int idx, quint64 sn, int& mode) = 0;
    virtual bool fixtureProgram16BitMode(int idx, quint64 sn, bool on) = 0;
    virtual bool fixtureRead16BitMode(int idx, quint64 sn, bool& on) = 0;
    virtual bool fixtureReadTKEnable(int idx, quint64 sn, bool& on) = 0;
    virtual bool fixtureProgramNumChannels(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramLEDmode(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramFixedRed(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramFixedGreen(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramFixedBlue(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramFixedAmber(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramFixedWhite(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramDimCurveType(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramUiUnlockTime(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramLpFIREnable(int idx, quint64 sn, bool value) = 0;
    virtual bool fixtureProgramLEDspeed(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramStartupRed(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramStartupGreen(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramStartupBlue(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramStartupWarmWhite(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureProgramStartupCoolWhite(int idx, quint64 sn, uchar value) = 0;
    virtual bool fixtureReadNumChannels(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadLEDmode(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadFixedRed(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadFixedGreen(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadFixedBlue(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadFixedAmber(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadFixedWhite(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadDimCurveType(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadUiUnlockTime(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadLpFIREnable(int idx, quint64 sn, bool& value) = 0;
    virtual bool fixtureReadLEDspeed(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadStartupRed(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadStartupGreen(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadStartupBlue(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadStartupWarmWhite(int idx, quint64 sn, uchar& value) = 0;
    virtual bool fixtureReadStartupCoolWhite(int idx, quint64 sn, uchar& value) = 0;
    virtual bool resetDeviceToFactorySettings() = 0;
    virtual bool fixtureResetToFactorySettings(int idx, quint64 sn) = 0;
    virtual bool fixtureSaveSector(int idx, quint64 sn, uchar sector) = 0;
    virtual bool fixtureReset(int idx, quint64 sn) = 0;
    virtual bool identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y) = 0;
    virtual bool identifyFixture(int idx, quint64 sn) = 0;
    virtual int getFixtureModelID(int idx, quint64 sn);
    virtual QString getFixtureModelDescription(int idx, quint64 sn);
    virtual QString getFixtureManufacturerDescription(int idx, quint64 sn);
    virtual int getFixturePersonality(int idx, quint64 sn);
    virtual QStringList getFixturePersonalityList(int idx, quint64 sn);
    virtual int getFixtureChannelCount(int idx, quint64 sn);
    virtual bool setFixturePersonality(int idx, quint64 sn, int personality);
    // Where the device builds its next frame for an output, for a device
    // that writes its frames from a buffer of its own: a frame rendered
    // there and handed to sendBufferByPortIndex is sent without a copy. It
    // holds at least 512 channels, which stay as rendered while they are
    // sent, to one output or more, until the device sends anything else.
    // Null for devices that have no such buffer.
    virtual unsigned char* outputFrame(int portIndex);

    // Blocks the calling thread without running the event loop; returns 0.
    static int sleepMs(int ms);
    static QString formatSerialNumber(quint64 sn);
    static bool isRdmSerial(quint64 sn);

public Q_SLOTS:
    int getNumberOfPorts() const { return outputs.size(); }
    int nodeCountForPortNumber(int portNumber) const;
    virtual bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) = 0;
    virtual bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) = 0;
    virtual bool sendBufferByPortIndex(int portIndex, QList<unsigned char> buffer);
    bool discoveredLights() const;
    virtual QString toString();

Q_SIGNALS:
    void updated(int uid);
    void updated(int uid, QString propertyName, QVariant propertyValue);
    void updatedNodeCounts(int uid, int portNum, int nodeCount);
    void deviceFault(qint32 uid, quint32 faultID);

protected:
    // Deletes every output, as a rediscovery of the outputs does first.
    void deleteAllPorts();
    void setDiscoveredLights(bool on);
    // updated(uid), or noted for the release while updates are held.
    void announceUpdated();
    // Called wherever something outputRevision covers changes.
    void noteOutputChange();

    QList<Port*> outputs;
    bool discovered;
    bool discovered_lights;
    int uid;
    QString name;
    quint32 interface_type;
    quint32 device_type;
    quint32 capabilities;

private:
    // An output tells its device when its own values change.
    friend class Port;

    quint64 outputChanges = 0;
    // Only ever compared for equality, so its order against other memory
    // does not matter.
    static std::atomic<quint64> outputChangesOfAnyDevice;
    int updateHolds = 0;
    bool updatePending = false;
    // Port number to the count last set while held, in port order.
    QMap<int, int> heldNodeCounts;
};

} // namespace ZRRigcore

#endif
