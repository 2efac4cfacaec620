/*
 * Runs transfers with a packet list, whose size is worked out from the transfer length before the
 * request starts.
 */
#include "usb/usbisocendpoint.h"

namespace ZRRigcore {

quint32 UsbIsocEndpoint::packetListSize(quint32 length) const
{
    if (maxPacketSize() == 0)
        return 0;
    // Rounds up so that a short last packet gets its entry: 1000 bytes at 512 make 2 packets, 16
    // bytes.
    return (length + maxPacketSize() - 1) / maxPacketSize() * PacketListEntrySize;
}

bool UsbIsocEndpoint::transfer(uchar* buffer, int& length, uchar* packetList)
{
    Transfer transfer;
    transfer.buffer = buffer;
    transfer.length = length > 0 ? static_cast<quint32>(length) : 0;
    transfer.packetList = packetList;
    const bool ok = runTransfer(transfer);
    // The caller's length is overwritten after a failure too.
    length = static_cast<int>(bytesTransferred());
    return ok;
}

bool UsbIsocEndpoint::startTransfer(Transfer& transfer)
{
    if (maxPacketSize() == 0)
        return false;
    transfer.packetListLength = packetListSize(transfer.length);
    return isDirect() ? startDirect(transfer) : startBuffered(transfer);
}

} // namespace ZRRigcore
