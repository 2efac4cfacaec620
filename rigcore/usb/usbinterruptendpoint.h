/*
 * An endpoint that adds only the choice between the base class's direct and buffered start of a
 * transfer.
 */
#ifndef ZRRIGCORE_USBINTERRUPTENDPOINT_H
#define ZRRIGCORE_USBINTERRUPTENDPOINT_H

#include "rigcoreexport.h"

#include "usb/usbendpoint.h"

namespace ZRRigcore {

class RIGCORE_EXPORT UsbInterruptEndpoint : public UsbEndpoint
{
public:
    using UsbEndpoint::UsbEndpoint;

protected:
    bool startTransfer(Transfer& transfer) override;
};

} // namespace ZRRigcore

#endif
