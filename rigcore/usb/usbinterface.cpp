#include "usb/usbinterface.h"

#include "usb/usbbulkendpoint.h"
#include "usb/usbcontrolendpoint.h"
#include "usb/usbinterruptendpoint.h"
#include "usb/usbisocendpoint.h"

#include <algorithm>

namespace ZRRigcore {

namespace {

// The endpoint class that the whole attribute byte names; other values
// (synchronisation or usage bits set) name none.
std::unique_ptr<UsbEndpoint> makeEndpoint(const uchar* descriptor, const std::shared_ptr<UsbDriverLink>& link)
{
    switch (descriptor[3]) {
    case UsbEndpoint::Control:
        return std::make_unique<UsbControlEndpoint>(link, descriptor);
    case UsbEndpoint::Isochronous:
        return std::make_unique<UsbIsocEndpoint>(link, descriptor);
    case UsbEndpoint::Bulk:
        return std::make_unique<UsbBulkEndpoint>(link, descriptor);
    case UsbEndpoint::Interrupt:
        return std::make_unique<UsbInterruptEndpoint>(link, descriptor);
    default:
        return nullptr;
    }
}

} // namespace

UsbInterface::UsbInterface(const uchar* at, int available, const std::shared_ptr<UsbDriverLink>& link)
{
    std::copy(at, at + DescriptorSize, bytes.begin());
    const int own = std::max<int>(bytes[0], DescriptorSize);
    int position = own;
    int slot = 1;
    int skipped = 0;
    const int wanted = usedSlots();
    // Every step is bounded by the bytes that arrived: a descriptor shorter
    // than its own header, or one that runs past them, ends the walk.
    while (slot <= wanted && position + 2 <= available) {
        const uchar* descriptor = at + position;
        const int length = descriptor[0];
        if (length < 2 || position + length > available)
            break;
        if (descriptor[1] == UsbEndpoint::DescriptorType) {
            if (length < UsbEndpoint::DescriptorSize)
                break;
            endpointSlots[static_cast<size_t>(slot++)] = makeEndpoint(descriptor, link);
        } else if (++skipped > MaxSkippedDescriptors) {
            break;
        }
        position += length;
    }
    total = position;
}

UsbInterface::~UsbInterface() = default;

int UsbInterface::usedSlots() const
{
    return std::min<int>(bytes[4], MaxEndpoints);
}

UsbEndpoint* UsbInterface::endpoint(int position) const
{
    if (position == 0)
        return controlEndpoint;
    if (position < 0 || position > MaxEndpoints)
        return nullptr;
    return endpointSlots[static_cast<size_t>(position)].get();
}

} // namespace ZRRigcore
