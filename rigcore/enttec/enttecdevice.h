#ifndef ZRRIGCORE_ENTTECDEVICE_H
#define ZRRIGCORE_ENTTECDEVICE_H

#include "rigcoreexport.h"

#include "enttec/enttecengine.h"
#include "enttec/enttecprotocol.h"
#include "enttec/rdmhelper.h"
#include "usb/usbdevice.h"

namespace ZRRigcore {

class EnttecFactory;

// One Enttec-protocol interface: a single DMX output fed with widget
// messages, its output period and its firmware upload. Its serial is the
// widget's with the manufacturer half above it, so it is also the
// interface's RDM UID. It owns no open handle until usbConnect finds its
// own interface among the FTDI chips.
class RIGCORE_EXPORT EnttecDevice final : public USBDevice
{
    Q_OBJECT
    Q_PROPERTY(int refresh_rate READ refreshRate WRITE setRefreshRate)

public:
    static const quint32 DeviceType = 7;
    // Raised by a failed connect and by every frame the widget did not take.
    static const quint32 CommunicationFault = 17;
    static const int NodesPerOutput = 170;
    static const quint16 InitialPeriodMs = 40;

    explicit EnttecDevice(EnttecFactory* parent);

    void discoverPorts() override;
    // The RDM discovery, when the firmware sends RDM.
    void discoverLights() override;

    // RDM fixtures are served over RDM when the firmware sends it; the
    // maker's fixtures keep the DMX-level programming of every USB device.
    bool fixtureProgramDMXAddress(int idx, quint64 sn, int address) override;
    bool fixtureReadDMXAddress(int idx, quint64 sn, quint16& address) override;
    bool fixtureReadMultiChMode(int idx, quint64 sn, bool& on) override;
    bool fixtureRead16BitMode(int idx, quint64 sn, bool& on) override;
    bool fixtureReset(int idx, quint64 sn) override;
    bool identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y) override;
    using USBDevice::identifyFixture;
    int getFixtureModelID(int idx, quint64 sn) override;
    QString getFixtureModelDescription(int idx, quint64 sn) override;
    QString getFixtureManufacturerDescription(int idx, quint64 sn) override;
    int getFixturePersonality(int idx, quint64 sn) override;
    QStringList getFixturePersonalityList(int idx, quint64 sn) override;
    int getFixtureChannelCount(int idx, quint64 sn) override;
    bool setFixturePersonality(int idx, quint64 sn, int personality) override;

    void setFirmwareVersion(quint64 version, bool emitUpdated) override;
    quint64 firmwareVersion() const override;
    QString firmwareVersionString() const override;

    bool sendRDMPacket(const uchar* packet, int length) override;
    bool sendRDMDiscoveryPacket(const uchar* packet, int length) override;
    // length holds the buffer's capacity on entry and the bytes copied on return.
    int readRDMReply(uchar* buffer, quint16& length) override;

    // 1 when the device's own interface is open, else 0 (with the fault).
    int usbConnect();
    int usbDisconnect();
    int refreshRate();
    void setRefreshRate(int periodMs);
    // 1 when the widget took the image; the image is only read during the call.
    int updateFirmware(char* data, int size);

    // The engine's own message: the interface's one output, while connected.
    unsigned char* outputFrame(int portIndex) override;
    EnttecEngine& widget() { return engine; }
    RDMHelper& rdmHelper() { return rdm; }

Q_SIGNALS:
    void progressHasBeenMade();
    void discoveredRDMFixture(quint64 sn);
    void updateFirmwareProgress(int percentage);

public Q_SLOTS:
    void handleDiscoveredRDMFixture(quint64 sn);
    QString getDeviceName() const override;
    void setDeviceName(QString name) override;
    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    QString toString() override;

private:
    // Looks among the supported chips for this device's serial; the handle
    // stays open when it is found.
    bool openOwnInterface();
    void releaseInterface();
    // An RDM fixture that this interface can reach over RDM.
    bool servesOverRdm(quint64 sn) const { return isRdmSerial(sn) && rdmCapable; }

    EnttecFactory* factory;
    // The start code and the channels go into the widget message in one
    // copy: the engine's message buffer is the frame buffer.
    EnttecEngine engine;
    RDMHelper rdm;
    quint64 firmware = 0;
};

} // namespace ZRRigcore

#endif
