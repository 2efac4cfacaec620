#ifndef ZRRIGCORE_TETHERPODDEVICE_H
#define ZRRIGCORE_TETHERPODDEVICE_H

#include "rigcoreexport.h"

#include "usb/tetherpodhandle.h"
#include "usb/usbdevice.h"

#include <vector>

namespace ZRRigcore {

// One USB DMX box: a single DMX output fed with the box's frame command
// through the generic USB driver. The box's driver device stays open from
// the discovery that found it; usbConnect reopens it by its index only
// after a disconnect closed it, and then makes sure the same box sits there.
class RIGCORE_EXPORT TetherpodDevice : public USBDevice
{
    Q_OBJECT

public:
    static const quint32 DeviceType = 8;
    // The fault raised by a failed connect and by every frame the box did
    // not take.
    static const quint32 CommunicationFault = 49;
    static const int NodesPerOutput = 170;

    explicit TetherpodDevice(QObject* parent = nullptr);
    ~TetherpodDevice() override;

    // The link this device talks through; the one held so far is closed.
    void setHandle(TetherpodHandle handle, bool emitUpdated);
    int deviceIndex() const { return link.deviceIndex(); }
    bool isHandleOpen() const { return link.isOpen(); }

    // 1 when the box is open and answered (or already was connected), 0 on
    // failure, which also raises the communication fault.
    int usbConnect();
    // Always 1.
    int usbDisconnect();

    // The boxes present now, each opened at its index, in index order.
    static std::vector<TetherpodHandle> enumerate();

    void discoverPorts() override;
    void setFirmwareVersion(quint64 version, bool emitUpdated) override;
    quint64 firmwareVersion() const override;
    QString firmwareVersionString() const override;

public Q_SLOTS:
    QString getDeviceName() const override;
    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    QString toString() override;

private:
    TetherpodHandle link;
    quint64 firmware = 0;
    QString firmwareText;
};

} // namespace ZRRigcore

#endif
