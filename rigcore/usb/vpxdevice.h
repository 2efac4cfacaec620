#ifndef ZRRIGCORE_VPXDEVICE_H
#define ZRRIGCORE_VPXDEVICE_H

#include "rigcoreexport.h"

#include "usb/awakerequirement.h"
#include "usb/usbdevice.h"
#include "usb/vpxpropertycache.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Verdalo {
class SerialPort;
}

namespace ZRRigcore {

// The compact controller, a player reached as a serial port over USB. It
// speaks HTTP/1.1 requests carried in small checksummed packets: each
// request is acknowledged by a packet with a fixed body and answered by one
// or more response packets. Every wait polls the port without running the
// event loop, so an exchange blocks its caller; the computer is kept awake
// while the player is connected.
class RIGCORE_EXPORT VpxDevice : public USBDevice
{
    Q_OBJECT

public:
    static const quint32 DeviceType = 6;
    // Raised by a port that cannot be opened and by a lost link.
    static const quint32 CommunicationFault = 51;
    // The longest a single wait for the player's bytes lasts.
    static const int WaitMs = 600;
    static const int Attempts = 3;
    static const int MaxPassthroughChannels = 512;
    // A response stops gathering here, whatever the player keeps sending.
    static const int MaxResponseSize = 64 * 1024;

    explicit VpxDevice(QObject* parent = nullptr);
    ~VpxDevice() override;

    // Creates the port object for the name; nothing is opened yet. True.
    bool setSerialPort(const QString& portName);
    // 1 when the port is open (or already was), 0 on failure or without a
    // port object.
    int USBConnect();
    // 1 when the port was closed, 0 without a port object.
    int USBDisconnect();

    // One request and its answer: the joined bodies of the response
    // packets, empty on failure.
    QByteArray exchange(const QString& request);
    // One DMX frame as a pass-through request; no repeat and no fault here.
    bool sendPassthrough(uchar startCode, const uchar* data, int size);
    bool waitForBytes(int n);
    void emitCommFault();

    static quint16 packetChecksum(const QByteArray& packet);
    static QString scanJsonValue(const QString& key, const QByteArray& response);

    VpxPropertyCache& propertyCache() { return cache; }

    void setFirmwareVersion(quint64 version, bool emitUpdated) override;
    quint64 firmwareVersion() const override;
    QString firmwareVersionString() const override;

public Q_SLOTS:
    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    void clearReadDeviceProperty();

private:
    // Up to n bytes: those already received, then what arrives within one
    // wait, so a packet split by the USB transfers is still read whole.
    QByteArray readBytes(int n);
    // Reads the answer packets after an accepted acknowledgement.
    QByteArray readResponse();
    // Ends the link after a failed write: the answers cached may be stale.
    void dropLink();

    std::unique_ptr<Verdalo::SerialPort> serialPort;
    const QByteArray okPacketBody;
    // The Host line's value for pass-through frames, read from the settings
    // once per connection: a frame goes out many times a second.
    QByteArray passthroughHost;
    AwakeRequirement awake;
    VpxPropertyCache cache;
    // DMX frames are refused until the player is switched to pass-through.
    bool outputBlocked = true;
    quint64 firmware = 0;
};

} // namespace ZRRigcore

#endif
