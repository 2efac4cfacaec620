/*
 * Parses a configuration descriptor once, in the constructor: the first pass creates the
 * interfaces, the second tells each how many entries share its number. Input that is too short
 * leaves the object zeroed and without interfaces.
 */
#include "usb/usbconfiguration.h"

#include "usb/usbinterface.h"

#include <algorithm>

namespace ZRRigcore {

UsbConfiguration::UsbConfiguration(const QByteArray& copy, const std::shared_ptr<UsbDriverLink>& link)
{
    const auto* data = reinterpret_cast<const uchar*>(copy.constData());
    if (copy.size() < DescriptorSize)
        return;
    std::copy(data, data + DescriptorSize, bytes.begin());
    const int end = std::min<int>(copy.size(), totalLength());
    int position = DescriptorSize;
    while (found < MaxInterfaces && position + 2 <= end) {
        const int length = data[position];
        // A length below 2 cannot cover its own header, and 0 would loop forever. The walk stops
        // but keeps the interfaces found so far.
        if (length < 2 || position + length > end)
            break;
        if (data[position + 1] == UsbInterface::DescriptorType) {
            if (length < UsbInterface::DescriptorSize)
                break;
            auto interface = std::make_unique<UsbInterface>(data + position, end - position, link);
            // Taking the larger length guarantees that the walk moves past this descriptor.
            position += std::max(interface->totalLength(), length);
            interfaces[static_cast<size_t>(found++)] = std::move(interface);
        } else {
            position += length;
        }
    }
    // Each entry counts itself: interface numbers 0, 1, 1 give counts 1, 2, 2.
    for (int i = 0; i < found; ++i) {
        int sharing = 0;
        for (int j = 0; j < found; ++j)
            sharing += interfaces[size_t(j)]->interfaceNumber() == interfaces[size_t(i)]->interfaceNumber() ? 1 : 0;
        interfaces[size_t(i)]->setAlternateSettingCount(sharing);
    }
}

UsbConfiguration::~UsbConfiguration() = default;

UsbInterface* UsbConfiguration::interface(int index) const
{
    if (index < 0 || index >= found)
        return nullptr;
    return interfaces[static_cast<size_t>(index)].get();
}

} // namespace ZRRigcore
