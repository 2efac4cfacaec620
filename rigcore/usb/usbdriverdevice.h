/*
 * Declares the object through which the device library reaches one USB device at a time. A caller
 * may count the devices, opens one by position, and then reads the stored values or takes
 * endpoints to transfer with; the getters return what opening stored and ask the device nothing.
 * The device and its endpoints share one link, so a handle closed by either is closed for both.
 * Endpoint, interface and configuration pointers belong to this object and are valid only until it
 * is closed or opened again.
 */
#ifndef ZRRIGCORE_USBDRIVERDEVICE_H
#define ZRRIGCORE_USBDRIVERDEVICE_H

#include "rigcoreexport.h"

#include "usbdriver.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>

namespace ZRRigcore {

// Forward declarations suffice because the header holds only pointers to these types. The
// destructor is defined in the source file, where the types owned by unique_ptr are complete.
class UsbBulkEndpoint;
class UsbConfiguration;
class UsbControlEndpoint;
class UsbDriverLink;
class UsbEndpoint;
class UsbInterface;
class UsbInterruptEndpoint;
class UsbIsocEndpoint;

// The device library's side of the generic USB driver: counts the devices
// of an interface class, opens one by its position, reads its descriptors
// into configuration, interface and endpoint objects, and closes it again.
// Nothing here throws: failures to close are diagnostic lines and a false
// result.
class RIGCORE_EXPORT UsbDriverDevice
{
public:
    using Window = Verdalo::UsbDriver::Window;

    // The device-interface class of the driver the USB DMX box sits behind.
    static const QUuid DriverInterfaceClass;

    // Counts and positions are kept in a quint8, so devices beyond this number are neither counted
    // nor opened.
    static constexpr int MaxDevices = 255;
    // A device may declare more configurations than this; configurationCount still reports its own
    // number, but only the first two are read.
    static constexpr int MaxConfigurations = 2;
    static constexpr int DeviceDescriptorSize = 18;
    // A string descriptor's length byte allows at most 255 bytes, 253 of them text, so any string
    // fits. Driver names are requested at this full size.
    static constexpr int TextSize = 256;
    // Chosen wherever it stands in the device's language list; without it the first language
    // listed is used.
    static constexpr quint16 PreferredLanguage = 1033;
    static constexpr quint32 DescriptorTimeoutSeconds = 5;
    // Used when the current alternate setting cannot be read, so that ordinary settings such as 0
    // do not match by accident.
    static constexpr quint8 NoAlternateSetting = 255;

    // driver: null for the process's driver.
    UsbDriverDevice(Window window, const QUuid& interfaceClass, bool openNow,
                    Verdalo::UsbDriver::Driver* driver = nullptr);
    ~UsbDriverDevice();
    // The destructor closes the handle and unregisters a notification, which must happen once
    // only, so the object cannot be copied.
    UsbDriverDevice(const UsbDriverDevice&) = delete;
    UsbDriverDevice& operator=(const UsbDriverDevice&) = delete;

    // Works without an open device and changes nothing but the stored count.
    quint8 countDevices();
    // Closes the current device before looking for the new one, so a position out of range still
    // costs the device that was open.
    bool open(quint8 index);
    // True also when nothing was open; false means the handle is still held and what was read is
    // kept.
    bool close();
    bool isOpen() const;

    quint16 vendorId() const { return vendor; }
    quint16 productId() const { return productIdValue; }
    // Each of these six is the first endpoint of its kind and direction in the selected interface,
    // or null if there is none. Others are reached through endpoint.
    UsbIsocEndpoint* isocInEndpoint() const { return isocIn; }
    UsbIsocEndpoint* isocOutEndpoint() const { return isocOut; }
    UsbBulkEndpoint* bulkInEndpoint() const { return bulkIn; }
    UsbBulkEndpoint* bulkOutEndpoint() const { return bulkOut; }
    UsbInterruptEndpoint* interruptInEndpoint() const { return interruptIn; }
    UsbInterruptEndpoint* interruptOutEndpoint() const { return interruptOut; }

    // What opening read.
    quint8 deviceNumber() const { return number; }
    // Set by countDevices and by open, and 0 again after closing.
    quint8 deviceCount() const { return count; }
    QString devicePath() const { return path; }
    QByteArray deviceDescriptor() const;
    quint16 usbRelease() const { return usbBcd; }
    quint16 deviceRelease() const { return deviceBcd; }
    quint8 deviceClass() const { return descriptor[4]; }
    quint8 deviceSubclass() const { return descriptor[5]; }
    quint8 deviceProtocol() const { return descriptor[6]; }
    quint8 ep0MaxPacketSize() const { return descriptor[7]; }
    quint8 configurationCount() const { return configurations; }
    quint16 languageId() const { return language; }
    QString manufacturer() const { return textOf(manufacturerText); }
    QString product() const { return textOf(productText); }
    QString serialNumber() const { return textOf(serialText); }
    // Both names come back as the full 256 bytes, including whatever follows the name itself.
    QByteArray firstDriverName() const { return QByteArray(reinterpret_cast<const char*>(driverNames[0].data()), TextSize); }
    QByteArray secondDriverName() const { return QByteArray(reinterpret_cast<const char*>(driverNames[1].data()), TextSize); }
    quint8 driverValue() const { return driverValueByte; }
    quint32 driverVersion() const { return version; }
    quint32 driverInterfaceVersion() const { return interfaceVersion; }
    bool isHighSpeed() const { return highSpeed; }
    QByteArray configurationCopy(int index) const;
    // Null for an index out of range and for a configuration that could not be read.
    UsbConfiguration* configuration(int index) const;
    int currentConfiguration() const { return currentConfigurationIndex; }
    // A position in the configuration's interface list, not the number the interface gives itself.
    int currentInterface() const { return currentInterfaceIndex; }
    quint8 currentConfigurationValue() const { return configurationValue; }
    quint8 currentConfigurationAttributes() const { return configurationAttributes; }
    quint8 currentMaxPower() const { return maxPower; }
    quint8 currentInterfaceCount() const { return interfaceCount; }
    quint8 currentInterfaceNumber() const { return interfaceNumber; }
    quint8 currentInterfaceClass() const { return interfaceClassByte; }
    quint8 currentInterfaceSubclass() const { return interfaceSubclass; }
    quint8 currentInterfaceProtocol() const { return interfaceProtocol; }
    UsbControlEndpoint* controlEndpoint() const { return control.get(); }
    // Position 0 is the control endpoint, 1 to n the selected interface's
    // endpoints; null while no interface is selected.
    UsbEndpoint* endpoint(int position) const;
    // The status words belong to the last descriptor request; the requests for driver values leave
    // them alone.
    quint32 firstStatus() const { return status[0]; }
    quint32 secondStatus() const { return status[1]; }
    // Bytes of the last request of either kind. For a descriptor this includes the request block
    // in front of the data.
    quint32 bytesReturned() const { return returned; }

private:
    using Text = std::array<uchar, TextSize>;

    bool request(quint32 code, uchar* buffer, quint32 size);
    bool getDescriptor(quint8 type, quint8 index, quint16 languageField, quint16 length, QByteArray* data);
    void readDeviceDescriptor();
    void readLanguage();
    void readString(quint8 index, Text& text);
    void readDriverValues();
    void readConfigurations();
    bool selectFirstConfiguration();
    void classifyEndpoints(UsbInterface* interface);
    void forgetDevice();
    static QString textOf(const Text& text);

    Window window;
    QUuid interfaceClass;
    // Shared with the endpoints, which keep the link alive while they exist and see at once when
    // it is closed.
    std::shared_ptr<UsbDriverLink> link;
    Verdalo::UsbDriver::Notification interfaceNotification = 0;

    quint8 number = 0;
    quint8 count = 0;
    QString path;
    // The raw descriptor, all 0 while no device is open, so the class and packet size getters then
    // give 0.
    std::array<uchar, DeviceDescriptorSize> descriptor{};
    quint16 vendor = 0;
    quint16 productIdValue = 0;
    quint16 usbBcd = 0;
    quint16 deviceBcd = 0;
    quint8 configurations = 0;
    quint16 language = 0;
    Text manufacturerText{};
    Text productText{};
    Text serialText{};
    std::array<Text, 2> driverNames{};
    quint8 driverValueByte = 0;
    // Compared with DirectTransferVersion when endpoints are sorted, so it must be read before an
    // interface is selected.
    quint32 version = 0;
    quint32 interfaceVersion = 0;
    bool highSpeed = false;
    std::array<QByteArray, MaxConfigurations> copies;
    // Owns the interfaces and endpoints that the plain pointers below refer to.
    std::array<std::unique_ptr<UsbConfiguration>, MaxConfigurations> configurationObjects;
    int currentConfigurationIndex = 0;
    int currentInterfaceIndex = 0;
    quint8 configurationValue = 0;
    quint8 configurationAttributes = 0;
    quint8 maxPower = 0;
    quint8 interfaceCount = 0;
    quint8 interfaceNumber = 0;
    quint8 interfaceClassByte = 0;
    quint8 interfaceSubclass = 0;
    quint8 interfaceProtocol = 0;
    // The selected interface keeps a plain pointer to it, so the configurations are released first
    // when closing.
    std::unique_ptr<UsbControlEndpoint> control;
    // The selected interface, not owned; null means that none is selected.
    UsbInterface* endpointList = nullptr;
    UsbIsocEndpoint* isocIn = nullptr;
    UsbIsocEndpoint* isocOut = nullptr;
    UsbBulkEndpoint* bulkIn = nullptr;
    UsbBulkEndpoint* bulkOut = nullptr;
    UsbInterruptEndpoint* interruptIn = nullptr;
    UsbInterruptEndpoint* interruptOut = nullptr;
    quint32 status[2] = {0, 0};
    quint32 returned = 0;
};

} // namespace ZRRigcore

#endif
