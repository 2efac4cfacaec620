#ifndef ZRRIGCORE_USBISOCENDPOINT_H
#define ZRRIGCORE_USBISOCENDPOINT_H

#include "rigcoreexport.h"

#include "usb/usbendpoint.h"

namespace ZRRigcore {

// An isochronous endpoint: its transfers carry a packet list of one 8-byte
// entry per maximum-size packet. With a maximum packet size of 0 the list
// has no size, and the endpoint refuses transfers.
class RIGCORE_EXPORT UsbIsocEndpoint : public UsbEndpoint
{
public:
    using UsbEndpoint::UsbEndpoint;

    // packetList, when given, receives the driver's packet list of
    // packetListSize(length) bytes once bytes were moved.
    bool transfer(uchar* buffer, int& length, uchar* packetList);
    using UsbEndpoint::transfer;

    // Bytes of the packet list for a transfer of length bytes; 0 when the
    // endpoint cannot carry one.
    quint32 packetListSize(quint32 length) const;

protected:
    bool startTransfer(Transfer& transfer) override;
};

} // namespace ZRRigcore

#endif
