#ifndef ZRRIGCORE_USBINTERRUPTENDPOINT_H
#define ZRRIGCORE_USBINTERRUPTENDPOINT_H

#include "usb/usbendpoint.h"

namespace ZRRigcore {

class UsbInterruptEndpoint : public UsbEndpoint
{
public:
    using UsbEndpoint::UsbEndpoint;

protected:
    bool startTransfer(Transfer& transfer) override;
};

} // namespace ZRRigcore

#endif
