#ifndef ZRRIGCORE_CX3DEVICE_H
#define ZRRIGCORE_CX3DEVICE_H

#include "rigcoreexport.h"

#include "usb/usbdevice.h"

#include <memory>

class CCx3USBInterface;

namespace ZRRigcore {

// One show player: two DMX outputs fed with the show player's live-play and
// DMX-frame commands. It owns no handle until usbConnect finds its own show
// player among those attached and opens it.
class RIGCORE_EXPORT Cx3Device : public USBDevice
{
    Q_OBJECT
    Q_PROPERTY(QString library_version READ libraryVersion)
    Q_PROPERTY(QString driver_version READ driverVersion)

public:
    static const quint32 DeviceType = 5;
    // The fault raised by a failed connect and by every frame the show
    // player did not acknowledge.
    static const quint32 CommunicationFault = 1;
    static const int OutputCount = 2;
    static const int NodesPerOutput = 170;

    explicit Cx3Device(QObject* parent = nullptr);
    ~Cx3Device() override;

    void discoverPorts() override;

    void setFirmwareVersion(quint64 version, bool emitUpdated) override;
    quint64 firmwareVersion() const override;
    QString firmwareVersionString() const override;

    void setLibraryVersion(const QString& text, bool emitUpdated);
    void setDriverVersion(const QString& text, bool emitUpdated);
    QString libraryVersion() const { return library; }
    QString driverVersion() const { return driver; }

    // 1 when the show player is open (or already was), 0 on failure, which
    // also raises the communication fault.
    int usbConnect();
    // The protocol's disconnect result (its success code, 0), 0 without one.
    int usbDisconnect();

public Q_SLOTS:
    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    QString getDeviceName() const override;
    QString toString() override;

private:
    // This show player's protocol object from a fresh list of those
    // attached, or null when it is not among them.
    CCx3USBInterface* findOwnInterface();
    bool acceptsFrame(const unsigned char* buffer, int bufferSize) const;
    // Turns the protocol's answer into the send result, raising the fault
    // when the show player did not acknowledge.
    bool frameResult(int error);

    QString productName;
    quint64 firmware = 0;
    QString library;
    QString driver;
    std::unique_ptr<CCx3USBInterface> cx3;
};

} // namespace ZRRigcore

#endif
