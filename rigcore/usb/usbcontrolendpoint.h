#ifndef ZRRIGCORE_USBCONTROLENDPOINT_H
#define ZRRIGCORE_USBCONTROLENDPOINT_H

#include "rigcoreexport.h"

#include "usb/usbendpoint.h"

namespace ZRRigcore {

// Endpoint 0: a transfer is the control request set up in its fields, with
// the data following the request block.
class RIGCORE_EXPORT UsbControlEndpoint : public UsbEndpoint
{
public:
    UsbControlEndpoint(std::shared_ptr<UsbDriverLink> link, const uchar* descriptor);
    // The endpoint 0 of an open device, which has no descriptor of its own.
    static std::unique_ptr<UsbControlEndpoint> forDevice(std::shared_ptr<UsbDriverLink> link, quint8 maxPacketSize);

    quint8 recipient = 0;   // 0 device
    quint8 requestType = 2; // bits 5-6 of the request type
    quint8 direction = 0;   // 0 host to device, 1 device to host
    quint8 request = 0;
    quint16 value = 0;
    quint16 index = 0;

    // The request block's time-out, in whole seconds: 0 stays 0, anything
    // below a second is one second, the rest is cut to whole seconds.
    static quint32 timeoutSeconds(quint32 ms);

protected:
    bool startTransfer(Transfer& transfer) override;
    bool readsData() const override { return direction == 1; }
};

} // namespace ZRRigcore

#endif
