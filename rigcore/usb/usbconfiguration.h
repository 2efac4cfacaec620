#ifndef ZRRIGCORE_USBCONFIGURATION_H
#define ZRRIGCORE_USBCONFIGURATION_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <memory>

namespace ZRRigcore {

class UsbDriverLink;
class UsbInterface;

// A configuration descriptor as read from the device, with the interfaces
// found in it (at most eight).
class RIGCORE_EXPORT UsbConfiguration
{
public:
    static constexpr int DescriptorSize = 9;
    static constexpr quint8 DescriptorType = 2;
    static constexpr int MaxInterfaces = 8;

    // copy: the configuration descriptor and what follows it, as many bytes
    // as arrived. The walk never reads past them nor past the total length.
    UsbConfiguration(const QByteArray& copy, const std::shared_ptr<UsbDriverLink>& link);
    ~UsbConfiguration();
    UsbConfiguration(const UsbConfiguration&) = delete;
    UsbConfiguration& operator=(const UsbConfiguration&) = delete;

    quint8 descriptorLength() const { return bytes[0]; }
    quint8 descriptorType() const { return bytes[1]; }
    quint16 totalLength() const { return static_cast<quint16>(bytes[2] | (bytes[3] << 8)); }
    quint8 interfaceCount() const { return bytes[4]; }
    quint8 configurationValue() const { return bytes[5]; }
    quint8 stringIndex() const { return bytes[6]; }
    quint8 attributes() const { return bytes[7]; }
    quint8 maxPower() const { return bytes[8]; }

    // Interfaces found by the walk.
    int interfacesFound() const { return found; }
    UsbInterface* interface(int index) const;

private:
    std::array<quint8, DescriptorSize> bytes{};
    std::array<std::unique_ptr<UsbInterface>, MaxInterfaces> interfaces;
    int found = 0;
};

} // namespace ZRRigcore

#endif
