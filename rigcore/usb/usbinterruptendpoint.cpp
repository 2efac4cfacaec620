/*
 * Starts each interrupt transfer on the path that isDirect() picks then.
 */
#include "usb/usbinterruptendpoint.h"

namespace ZRRigcore {

bool UsbInterruptEndpoint::startTransfer(Transfer& transfer)
{
    return isDirect() ? startDirect(transfer) : startBuffered(transfer);
}

} // namespace ZRRigcore
