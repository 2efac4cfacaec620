/*
 * Replaces the base device's send, fixture, serial number and address virtuals so that a test can
 * watch what the code under test asks of a device. A test sets up the address, types and outputs,
 * chooses the outcome with setResult, runs the code, and then reads the public calls and frames
 * lists. Fixture operations and frame sends share one scripted result, so a different outcome for
 * a later operation has to be set between the two.
 */
#ifndef VERDALO_TESTS_TESTDEVICE_H
#define VERDALO_TESTS_TESTDEVICE_H

#include "device.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

namespace Verdalo {
namespace Testing {

// A device of the library's model that talks to no hardware: every fixture
// operation records its name and arguments and answers with a scripted
// result, and every frame sent to it is kept. It lets the facade and the
// model be tested without sockets or USB.
class TestDevice : public ZRRigcore::Device
{
    Q_OBJECT

public:
    // QVariant lets one list hold operations with quite different signatures; a test converts each
    // argument back to its type before comparing.
    struct Call
    {
        QString name;
        QVariantList arguments;
    };

    // One shape for both sendBufferByPortIndex overloads. A start code of 0 is a real value and
    // differs from -1, so test for -1 and not for zero.
    struct Frame
    {
        int portIndex;
        int startCode; // -1 for the form without a start code
        QByteArray data;
    };

    explicit TestDevice(QObject* parent = nullptr);

    void setTypes(quint32 interfaceType, quint32 deviceType);
    void setAddress(quint32 hostOrderIpv4) { address = hostOrderIpv4; }
    quint32 networkAddress() const override { return address; }
    // Forwards to the inherited createPort so that tests can add ports from outside. It takes a
    // port number, while the send functions take a port index.
    ZRRigcore::Port* addOutput(int portNumber) { return createPort(portNumber); }

    // The result of every following fixture operation and frame send.
    void setResult(bool result) { nextResult = result; }

    // Public and writable, so a test can clear both lists between steps and check only what
    // follows.
    QList<Call> calls;
    QList<Frame> frames;

    void setSerialNumber(quint64 sn, bool emitUpdated) override;
    quint64 serialNumber() const override { return serial; }

    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    // Four arguments select this overload, three the one above. Declaring these two hides the base
    // class's other overloads of the name, which the using line below brings back.
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    using ZRRigcore::Device::sendBufferByPortIndex;

    // The read operations report success through the return value and the reading through the
    // reference, so a caller has two results to check. Override on each operation makes a changed
    // base signature a compile error instead of a silently unused function.
    bool fixtureReadFirmwareVersion(int idx, quint64 sn, quint16& version) override;
    // Unlike its neighbours this takes no serial number, only the index.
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
    // A bool among uchar setters: compare its argument as a bool.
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
    // Addresses the device as a whole, hence no index or serial number; the next operation is the
    // one for a single fixture.
    bool resetDeviceToFactorySettings() override;
    bool fixtureResetToFactorySettings(int idx, quint64 sn) override;
    bool fixtureSaveSector(int idx, quint64 sn, uchar sector) override;
    bool fixtureReset(int idx, quint64 sn) override;
    // Both overloads are overridden: with just one, the other would keep the base behaviour and be
    // hidden from calls made on a TestDevice.
    bool identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y) override;
    bool identifyFixture(int idx, quint64 sn) override;

private:
    quint64 serial = 0;
    quint32 address = 0;
    // Starts as true, so a test that scripts nothing sees success. The value stays until changed:
    // failing the second of three operations takes setResult(false) before it and setResult(true)
    // after it.
    bool nextResult = true;
};

} // namespace Testing
} // namespace Verdalo

#endif
