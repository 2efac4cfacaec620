/*
 * Declares the bulk flavour of UsbEndpoint, which inherits the constructors and overrides only how
 * a transfer starts.
 */
#ifndef ZRRIGCORE_USBBULKENDPOINT_H
#define ZRRIGCORE_USBBULKENDPOINT_H

#include "rigcoreexport.h"

#include "usb/usbendpoint.h"

namespace ZRRigcore {

class RIGCORE_EXPORT UsbBulkEndpoint : public UsbEndpoint
{
public:
    using UsbEndpoint::UsbEndpoint;

protected:
    bool startTransfer(Transfer& transfer) override;
};

} // namespace ZRRigcore

#endif
