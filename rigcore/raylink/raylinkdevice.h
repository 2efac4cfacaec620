#ifndef ZRRIGCORE_RAYLINKDEVICE_H
#define ZRRIGCORE_RAYLINKDEVICE_H

#include "rigcoreexport.h"

#include "device.h"

#include <QSet>
#include <QHostAddress>
#include <QPointer>
#include <QString>

namespace ZRRigcore {

class Fixture;
class PortOutPlan;
class Raylink;
class RaylinkFixtureProgrammer;
class RaylinkReplyRouter;

// A controller reached over Ethernet with the Raylink protocol: a plain
// supply, and the base of the model-specific classes. It keeps what the
// discovery reply told about the device, sends DMX frames to its outputs in
// the device's protocol version, reads and writes device variables, finds
// its outputs and the fixtures behind them, reads fixture settings from the
// fixtures' EEPROM and writes them through a fixture programmer.
//
// The factory is the Qt parent given at construction; it connects to the
// device's updatedFixture, which relays every listening fixture's. Without a
// parent the device has no factory, and the operations that need one fail.
//
// Values read from the device or its fixtures never come back inside the
// call: they arrive later from the event loop, as fixture signals
// (updatedFixture) or through the factory (handleGetValueReply).
class RIGCORE_EXPORT RaylinkDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(QString mac_address READ macAddress)
    Q_PROPERTY(QString ip READ ipText WRITE setIpAddress)
    Q_PROPERTY(QString id_string READ idString WRITE setDeviceName)
    Q_PROPERTY(QString version_string READ versionString)
    Q_PROPERTY(uint protocol_version READ protocolVersion)
    Q_PROPERTY(quint64 universe READ universe WRITE setUniverse)
    Q_PROPERTY(bool use_16bit_data READ use16BitData)
    Q_PROPERTY(bool wait_for_sync READ waitForSync WRITE setWaitForSync)

public:
    // Where a protocol-1 frame for the whole device is assembled.
    static const int AggregateBufferSize = 2048;
    // The version text of the supplies that take only whole 512-channel
    // frames (protocol 1) or 0xFF-padded frames (protocol 2).
    static const char* const FullFrameVersion;

    explicit RaylinkDevice(QObject* parent = nullptr);
    ~RaylinkDevice() override;

    // Filled by the factory from each discovery reply. Each stores its value,
    // does nothing when the value is unchanged, and emits updated(uid) only
    // when changed and asked.
    void setIp(const QHostAddress& address, bool emitUpdated);
    // The device no longer answers at its address, where another device
    // now does: replies from there are no longer handed to it and no frames
    // are sent to it there. It keeps the address text; the next setIp hands
    // it its replies and its frames again.
    void leaveAddress();
    void setMacAddress(const QString& mac, bool emitUpdated);
    // The six MAC bytes as the device reported them (SetIP names the supply
    // by them). Stores only.
    void setMacBytes(const char* mac);
    void setSerialNumber(quint64 sn, bool emitUpdated) override;
    void setProtocolVersion(quint16 version, bool emitUpdated);
    void setUniverseValue(quint64 universe, bool emitUpdated);
    // Also switches the device to full frames, for good, when the version
    // text names a supply that needs them.
    void setVersionString(const QString& text, bool emitUpdated);
    void setIdString(const QString& id, bool emitUpdated);
    // Stores the endpoint and listens to its fixture scan replies. Null is
    // ignored.
    void setRaylink(Raylink* endpoint);

    QString ipText() const;
    QString macAddress() const;
    QString idString() const;
    // The part of the version text after "#" and the character following
    // it, line feeds as blanks; tr("unknown") without "#".
    QString versionString() const;
    quint16 protocolVersion() const;
    quint64 universe() const;
    bool use16BitData() const;
    bool waitForSync() const;
    void setWaitForSync(bool on);
    bool fullFrame() const;

    // Writes that reach the device: each sends only while the device is
    // discovered and has a factory and an endpoint, and returns whether the
    // request was sent.
    bool setIpAddress(const QString& text);
    bool setUniverse(quint64 universe);

    // Asks the device for one EEPROM byte of a fixture; blocks 200 ms.
    bool requestEEPROMByte(quint64 sn, quint8 address);
    // Stops every fixture of the device from listening to EEPROM replies and
    // from relaying to the factory. Called when a discovery starts; a fixture
    // listens again when a later fixture scan lists it.
    void disconnectFixtures();
    void setPortTypeForPortNumber(int portNumber, uchar type, bool emitUpdated);
    // Opens a fixture programmer and puts the fixtures into advanced mode.
    // The programmer stays open even when the unlock was not sent.
    bool openProgrammer();

    quint32 networkAddress() const override;

    // Appends to the plan the datagram that sendBufferByPortIndex sends to
    // the output at portIndex for a frame given with its start code, or,
    // for a portIndex below 0, those of every output in output order: a
    // PortOut per output, or for protocol 1 a DmxOut whose channels the plan
    // takes from the outputs when the frame comes. False, appending nothing, when
    // the device's frames do not travel that way and are to be sent by the
    // device itself: no factory or endpoint, an address that is no IPv4
    // address, an unknown protocol, or an endpoint other than the plan's.
    // The plan stays good while outputRevision() does not change.
    bool planOutputs(PortOutPlan& plan, int portIndex);
    // How long a full frame of so many channels is: stretched by a third
    // (the supply's padding with 0xFF).
    static int fullFrameLength(int channels);

    quint64 serialNumber() const override;
    void discoverPorts() override;
    void discoverLights() override;

    bool fixtureReadFirmwareVersion(int idx, quint64 sn, quint16& version) override;
    bool fixtureEnterAdvancedMode(int idx) override;
    bool fixtureProgramDMXAddress(int idx, quint64 sn, int address) override;
    bool fixtureReadDMXAddress(int idx, quint64 sn, quint16& address) override;
    bool fixtureProgramMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16 X, quint16 Y, quint16 Z) override;
    bool fixtureReadMeasuredGamutXYZ(int idx, quint64 sn, uchar channel, quint16& X, quint16& Y, quint16& Z) override;
    bool fixtureProgramInputMode(int idx, quint64 sn, uchar mode) override;
    bool fixtureReadInputMode(int idx, quint64 sn, uchar& mode) override;
    bool fixtureProgramMultiChMode(int idx, quint64 sn, bool on) override;
    bool fixtureReadMultiChMode(int idx, quint64 sn, bool& on) override;
    bool fixtureProgramTemperatureMode(int idx, quint64 sn, int mode) override;
    bool fixtureReadTemperatureMode(int idx, quint64 sn, int& mode) override;
    bool fixtureProgram16BitMode(int idx, quint64 sn, bool on) override;
    bool fixtureRead16BitMode(int idx, quint64 sn, bool& on) override;
    bool fixtureReadTKEnable(int idx, quint64 sn, bool& on) override;
    bool fixtureProgramNumChannels(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramLEDmode(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedRed(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedGreen(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedBlue(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedAmber(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedWhite(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramDimCurveType(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramUiUnlockTime(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramLpFIREnable(int idx, quint64 sn, bool value) override;
    bool fixtureProgramLEDspeed(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramStartupRed(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramStartupGreen(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramStartupBlue(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramStartupWarmWhite(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramStartupCoolWhite(int idx, quint64 sn, uchar value) override;
    bool fixtureReadNumChannels(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadLEDmode(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedRed(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedGreen(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedBlue(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedAmber(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedWhite(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadDimCurveType(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadUiUnlockTime(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadLpFIREnable(int idx, quint64 sn, bool& value) override;
    bool fixtureReadLEDspeed(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadStartupRed(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadStartupGreen(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadStartupBlue(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadStartupWarmWhite(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadStartupCoolWhite(int idx, quint64 sn, uchar& value) override;
    bool resetDeviceToFactorySettings() override;
    bool fixtureResetToFactorySettings(int idx, quint64 sn) override;
    bool fixtureSaveSector(int idx, quint64 sn, uchar sector) override;
    bool fixtureReset(int idx, quint64 sn) override;
    bool identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y) override;
    bool identifyFixture(int idx, quint64 sn) override;
    using Device::sendBufferByPortIndex;

public Q_SLOTS:
    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    QString getDeviceName() const override;
    void setDeviceName(QString name) override;
    bool setValue(unsigned short valueID, quint64 value);
    bool getValue(quint16 valueID);
    // Where the device's answer to getValue arrives (through the factory).
    // The model classes take their device variables in here.
    virtual void handleGetValueReply(quint16 valueID, quint32 value);
    QString toString() override;

Q_SIGNALS:
    void discoveredFixture(quint32 ip, quint32 sn);
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);

private Q_SLOTS:
    void handleRequestNextEEPROMByte(quint64 sn, quint8 addr);

private:
    // The endpoint's replies for this device's address come through it.
    friend class RaylinkReplyRouter;
    void handleDiscoverFixtureResponse(quint32 ip, quint32 sn);
    void handleDiscoverFixtureResponse(quint32 ip, uchar output1Count, uchar output2Count);
    void handleDiscoverFixtureSNResponse(quint32 ip, uchar portNum, uchar snCount, quint32* snArray);
    // Handed to the listening fixtures with the reply's serial number.
    void handleEEPROMReply(quint32 ip, quint32 sn, uchar addr, uchar b);

    // Stores a value the factory hands in; updated(uid) only for a change
    // and only when asked.
    template <typename T>
    void store(T& member, const T& value, bool emitUpdated);
    bool hasFactoryAndEndpoint() const;
    bool reachesDevice() const;
    const char* address() const { return ipTextBytes; }

    bool sendProtocol1(Port* port, quint8 startCode, const unsigned char* buffer, int size);
    // The frame becomes the output's channels and the whole device's
    // channels are assembled into into, as far as the DmxOut carries them;
    // the DmxOut's data length, or -1 when refused.
    int takeProtocol1Frame(Port* port, const unsigned char* buffer, int size, uchar* into);
    bool sendProtocol2(Port* port, quint16 startCode, const unsigned char* buffer, int size);
    // The first length bytes of the whole device's channels: the outputs'
    // channels one after another, output 1 first.
    void assembleAggregate(uchar* into, int frameChannels, int length);

    // Fixtures found by a scan: created on the output when new, listening
    // in any case, counted on the output and announced.
    void takeScannedSerials(quint32 ip, int portNumber, int outputIndex, const quint32* serials, int count);
    void attachFixture(Fixture* fixture);
    void detachFixture(Fixture* fixture);
    // Stops and removes the fixtures of every output before the outputs are
    // rebuilt; they cannot be reached any more once their output is gone.
    void retireFixtures();

    bool readFixtureByte(quint64 sn, quint8 address);
    Fixture* firstFixtureWithSerial(quint64 sn) const;
    template <typename Write>
    bool programFixture(quint64 sn, Write write, void (Fixture::*clearQueried)());

    QObject* factory;
    Raylink* endpoint;
    QPointer<RaylinkReplyRouter> router;
    RaylinkFixtureProgrammer* programmer;
    // The fixtures that take EEPROM replies and relay their values: those
    // found by the latest scan, until a discovery silences them.
    QSet<const Fixture*> listening;
    quint64 serial;
    QHostAddress ip;
    char ipTextBytes[256];
    // The address text read once, for the DMX path, which sends to it many
    // times a second; unreadable texts go the text way and are refused there.
    quint32 destination;
    bool destinationReadable;
    // Another supply answers at the address now (leaveAddress).
    bool addressLeft = false;
    QString macText;
    char macBytes[6];
    quint64 universeValue;
    QString versionText;
    QString idText;
    bool use16Bit;
    bool fullFrameOn;
    bool waitForSyncOn;
    unsigned char aggregateBuffer[AggregateBufferSize];
    quint16 protocolVersionValue;
};

} // namespace ZRRigcore

#endif
