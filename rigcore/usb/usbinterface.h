#ifndef ZRRIGCORE_USBINTERFACE_H
#define ZRRIGCORE_USBINTERFACE_H

#include "rigcoreexport.h"

#include <QtGlobal>

#include <array>
#include <memory>

namespace ZRRigcore {

class UsbDriverLink;
class UsbEndpoint;

// One interface descriptor of a configuration and the endpoints that
// follow it. Slot 0 holds the device's control endpoint once the interface
// is selected; slots 1 to 15 hold the interface's own endpoints, empty where
// a descriptor names no kind of endpoint.
class RIGCORE_EXPORT UsbInterface
{
public:
    static constexpr int DescriptorSize = 9;
    static constexpr quint8 DescriptorType = 4;
    static constexpr int MaxEndpoints = 15;
    // Descriptors other than endpoints that the walk passes over before it
    // gives up on finding the rest of the endpoints.
    static constexpr int MaxSkippedDescriptors = 11;

    // Reads the interface descriptor at the start of the available bytes
    // (at least DescriptorSize of them, as its length byte says) and the
    // endpoint descriptors after it, never past available.
    UsbInterface(const uchar* at, int available, const std::shared_ptr<UsbDriverLink>& link);
    ~UsbInterface();
    UsbInterface(const UsbInterface&) = delete;
    UsbInterface& operator=(const UsbInterface&) = delete;

    quint8 descriptorLength() const { return bytes[0]; }
    quint8 descriptorType() const { return bytes[1]; }
    quint8 interfaceNumber() const { return bytes[2]; }
    quint8 alternateSetting() const { return bytes[3]; }
    quint8 endpointCount() const { return bytes[4]; }
    quint8 interfaceClass() const { return bytes[5]; }
    quint8 interfaceSubclass() const { return bytes[6]; }
    quint8 interfaceProtocol() const { return bytes[7]; }
    quint8 stringIndex() const { return bytes[8]; }

    // Bytes of the descriptors that belong to the interface, its own
    // included; at least its own length.
    int totalLength() const { return total; }
    int alternateSettingCount() const { return alternates; }
    void setAlternateSettingCount(int count) { alternates = count; }

    // Position 0 is the control endpoint (null until the interface is
    // selected); null for positions out of range or empty slots.
    UsbEndpoint* endpoint(int position) const;
    // The slots used by the interface's endpoint count, capped at 15.
    int usedSlots() const;
    void setControlEndpoint(UsbEndpoint* control) { controlEndpoint = control; }

private:
    std::array<quint8, DescriptorSize> bytes{};
    int total = 0;
    int alternates = 0;
    UsbEndpoint* controlEndpoint = nullptr;
    std::array<std::unique_ptr<UsbEndpoint>, MaxEndpoints + 1> endpointSlots;
};

} // namespace ZRRigcore

#endif
