/*
 * Builds a control request from the endpoint's public fields and submits it as one buffer, with
 * the request block first and the data right behind it. The fields must be set before the transfer
 * starts, since they are read at that moment.
 */
#include "usb/usbcontrolendpoint.h"

#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <cstring>

namespace ZRRigcore {

using namespace Verdalo::UsbDriver;

UsbControlEndpoint::UsbControlEndpoint(std::shared_ptr<UsbDriverLink> link, const uchar* descriptor)
    : UsbEndpoint(std::move(link), descriptor)
{
    setDirect(false);
}

std::unique_ptr<UsbControlEndpoint> UsbControlEndpoint::forDevice(std::shared_ptr<UsbDriverLink> link,
                                                                  quint8 maxPacketSize)
{
    // The packet size is a single byte, so the high byte of the descriptor's size field is 0.
    const uchar descriptor[DescriptorSize] = {DescriptorSize, DescriptorType, 0, Control, maxPacketSize, 0, 0};
    return std::make_unique<UsbControlEndpoint>(std::move(link), descriptor);
}

quint32 UsbControlEndpoint::timeoutSeconds(quint32 ms)
{
    if (ms == 0)
        return 0;
    if (ms < 1000)
        return 1;
    // Whole seconds only: 2500 ms becomes 2.
    return ms / 1000;
}

bool UsbControlEndpoint::startTransfer(Transfer& transfer)
{
    // The data stage of a control request is at most 65535 bytes.
    if (transfer.length > 0xFFFF)
        return false;
    transfer.buffered = true;
    transfer.dataOffset = RequestBlock::Size;
    transfer.request.assign(RequestBlock::Size + transfer.length, 0);
    RequestBlock block;
    // The defaults give 0x40; setting direction to 1 gives 0xC0.
    block.requestType = static_cast<quint8>((direction << 7) | ((requestType << 5) & 0x60) | (recipient & 0x1F));
    block.request = request;
    block.value = value;
    block.index = index;
    block.length = static_cast<quint16>(transfer.length);
    block.timeoutSeconds = timeoutSeconds(timeout());
    block.write(transfer.request.data());
    // The data is copied for both directions; a request without data never touches the buffer
    // pointer.
    if (transfer.length)
        std::memcpy(transfer.request.data() + RequestBlock::Size, transfer.buffer, transfer.length);
    return submit(transfer, Code::ControlTransfer, transfer.request.data(),
                  static_cast<quint32>(transfer.request.size()));
}

} // namespace ZRRigcore
