#ifndef ZRRIGCORE_USBDEVICE_H
#define ZRRIGCORE_USBDEVICE_H

#include "rigcoreexport.h"

#include "device.h"

namespace ZRRigcore {

// What every USB controller has: its own serial, a connected flag, a
// firmware version kept by each subclass, RDM hooks that answer "no reply"
// unless a subclass can speak RDM, and the programming of the maker's
// fixtures through DMX-level frames. Every frame leaves through the
// subclass's sendBufferByPortIndex with its start code, so the same
// programming reaches a fixture behind any USB controller. No USB controller
// reads a maker's fixture: the reads answer without sending anything.
class RIGCORE_EXPORT USBDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(quint64 firmware_version READ firmwareVersion)
    Q_PROPERTY(QString firmware_version_string READ firmwareVersionString)
    Q_PROPERTY(bool connected READ isConnected)

public:
    // The answer of readRDMReply when nothing arrived.
    static const int NoRdmReply = 2;
    // Each programming frame is followed by this wait, whatever its result,
    // so the fixture has time to act on it before the next.
    static const int ProgrammingWaitMs = 500;

    explicit USBDevice(QObject* parent = nullptr);

    virtual void setFirmwareVersion(quint64 version, bool emitUpdated) = 0;
    virtual quint64 firmwareVersion() const = 0;
    virtual QString firmwareVersionString() const = 0;
    virtual void setConnected(bool on);
    virtual bool isConnected() const { return connected; }
    virtual bool sendRDMPacket(const uchar* packet, int length);
    virtual bool sendRDMDiscoveryPacket(const uchar* packet, int length);
    virtual int readRDMReply(uchar* buffer, quint16& length);
    virtual bool writeFixtureEEPROMByte(quint64 sn, int portIndex, ushort address, uchar value);

    void setSerialNumber(quint64 sn, bool emitUpdated) override;
    quint64 serialNumber() const override;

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

protected:
    bool rdmCapable = false;

private:
    // Sends one programming frame and waits for the fixture to act on it.
    bool sendProgrammingFrame(int portIndex, uint startCode, const QByteArray& payload);
    // Answers a read the USB path cannot make: nothing is sent.
    bool refuseByteRead(uchar& value);

    quint64 serial = 0;
    bool connected = false;
};

} // namespace ZRRigcore

#endif
