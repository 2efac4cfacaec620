/*
 * Picks the direct or buffered path for each bulk transfer.
 */
#include "usb/usbbulkendpoint.h"

namespace ZRRigcore {

bool UsbBulkEndpoint::startTransfer(Transfer& transfer)
{
    return isDirect() ? startDirect(transfer) : startBuffered(transfer);
}

} // namespace ZRRigcore
