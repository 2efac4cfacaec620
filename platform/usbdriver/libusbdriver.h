#ifndef VERDALO_LIBUSBDRIVER_H
#define VERDALO_LIBUSBDRIVER_H

#include "usbdriver.h"

#include <QHash>

#include <functional>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace Verdalo {
namespace UsbDriver {

// The driver as a user-space driver on libusb-1.0: the devices of the
// served class are the USB devices of one vendor id (read at each
// enumeration), each named by its bus and port path. Descriptors are read by
// GET_DESCRIPTOR control transfers, and bulk and interrupt transfers are
// done at once, bounded by the caller's time-out; it reports the driver
// version from which transfers are direct. The first interface of the
// active configuration is claimed while the device is open.
class LibusbDriver : public Driver
{
public:
    LibusbDriver(const QUuid& servedClass, std::function<quint16()> vendorId);
    ~LibusbDriver() override;
    LibusbDriver(const LibusbDriver&) = delete;
    LibusbDriver& operator=(const LibusbDriver&) = delete;

    QStringList deviceInterfaces(const QUuid& interfaceClass) override;
    Handle open(const QString& path) override;
    bool close(Handle handle) override;
    Outcome start(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                  quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending, int boundMs) override;

    // What the driver reports about itself.
    static constexpr quint32 InterfaceVersion = 0x00010000;
    static constexpr quint8 ValueByte = 1;

private:
    struct OpenDevice
    {
        libusb_device_handle* usb = nullptr;
        int claimedInterface = -1;
        quint8 alternateSetting = 0;
        quint32 speed = 0;
    };

    bool ready();
    static QString pathOf(libusb_device* device);
    bool controlTransfer(OpenDevice& device, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                         quint32* bytesReturned);
    bool dataTransfer(OpenDevice& device, quint8 endpoint, uchar* data, quint32 length, int boundMs,
                      quint32* moved);
    bool bufferedTransfer(OpenDevice& device, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                          int boundMs, quint32* bytesReturned);
    bool directTransfer(OpenDevice& device, const uchar* in, quint32 inLength, uchar* out, quint32 outCapacity,
                        int boundMs, quint32* bytesReturned);
    int endpointKind(OpenDevice& device, quint8 address);

    QUuid servedClass;
    std::function<quint16()> vendorId;
    libusb_context* context = nullptr;
    bool initTried = false;
    QHash<Handle, OpenDevice> devices;
    Handle nextHandle = 1;
};

} // namespace UsbDriver
} // namespace Verdalo

#endif
