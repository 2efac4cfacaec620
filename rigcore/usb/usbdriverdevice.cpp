/*
 * Opens a device of the generic USB driver and turns what it reports into configuration, interface
 * and endpoint objects. Opening attaches a handle to the shared link, reads the device descriptor,
 * the strings, the driver's own values and the configurations through that link, and then picks an
 * interface and sorts its endpoints by kind and direction. Later steps use what earlier ones
 * stored, so their order matters. A request that finds the link closed fails at once, and closing
 * drops the objects built for the device.
 */
#include "usb/usbdriverdevice.h"

#include "usb/usbbulkendpoint.h"
#include "usb/usbconfiguration.h"
#include "usb/usbcontrolendpoint.h"
#include "usb/usbdriverlink.h"
#include "usb/usbdriverselection.h"
#include "usb/usbinterface.h"
#include "usb/usbinterruptendpoint.h"
#include "usb/usbisocendpoint.h"
#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZRRigcore {

using namespace Verdalo::UsbDriver;

const QUuid UsbDriverDevice::DriverInterfaceClass(0xAE18AA60, 0x7F6A, 0x11D4, 0x97, 0xDD, 0x00, 0x01, 0x02, 0x29,
                                                  0xB9, 0x59);

namespace {

// These are the standard USB request, request type and descriptor types that getDescriptor puts
// into its request block.
constexpr quint8 GetDescriptor = 6;
constexpr quint8 StandardDeviceToHost = 0x80;
constexpr quint8 DeviceDescriptorType = 1;
constexpr quint8 StringDescriptorType = 3;

// The first endpoint of a kind in each direction is the one used.
template <typename Kind>
void takeFirst(Kind*& in, Kind*& out, UsbEndpoint* endpoint)
{
    // Later endpoints of a kind already held leave the slot alone. With bulk endpoints 0x81, 0x02
    // and 0x83 in that order, in holds 0x81 and out holds 0x02. The cast is unchecked, so the
    // caller must have matched the endpoint's attributes to Kind first.
    Kind*& slot = endpoint->reads() ? in : out;
    if (!slot)
        slot = static_cast<Kind*>(endpoint);
}

} // namespace

// With a null driver the process's driver is used. Interface notifications are registered only
// when there is a window to receive them, and the result of opening position 0 is not reported
// here.
UsbDriverDevice::UsbDriverDevice(Window window, const QUuid& interfaceClass, bool openNow, Driver* driver)
    : window(window)
    , interfaceClass(interfaceClass)
    , link(std::make_shared<UsbDriverLink>(driver ? *driver : processUsbDriver()))
{
    if (window)
        interfaceNotification = link->driver().registerInterfaceNotification(window, interfaceClass);
    if (openNow)
        open(0);
}

UsbDriverDevice::~UsbDriverDevice()
{
    // The handle is closed first, which also unregisters its own notification, and only then does
    // the notification for the interface class go.
    close();
    if (interfaceNotification != 0 && !link->driver().unregisterNotification(interfaceNotification))
        qDebug() << "Failed to close the device notification handle.";
}

bool UsbDriverDevice::isOpen() const
{
    return link->isOpen();
}

quint8 UsbDriverDevice::countDevices()
{
    const int present = link->driver().deviceInterfaces(interfaceClass).size();
    // The cap keeps the cast from wrapping: 256 devices would otherwise count as 0.
    count = static_cast<quint8>(std::min(present, MaxDevices));
    return count;
}

bool UsbDriverDevice::open(quint8 index)
{
    // A device whose handle could not be let go of is not opened over; a
    // device whose handle a stuck transfer closed still forgets what it read.
    if (!close())
        return false;
    // The list is taken afresh, since devices may have come or gone since the last count and
    // closing has set count to 0. An index is a position in this list alone.
    const QStringList paths = link->driver().deviceInterfaces(interfaceClass);
    count = static_cast<quint8>(std::min(paths.size(), MaxDevices));
    if (count == 0 || index >= count)
        return false;
    const Handle handle = link->driver().open(paths.at(index));
    if (handle == InvalidHandle)
        return false;
    // The handle must be on the link before the first read, because request goes through the link
    // and fails while it is closed.
    link->attach(handle);
    path = paths.at(index);
    number = index;

    // The order matters: the descriptor gives the string indexes and the number of configurations,
    // the language is sent with each string request, and the driver version read here later
    // decides about direct transfers.
    readDeviceDescriptor();
    readLanguage();
    readString(descriptor[14], manufacturerText);
    readString(descriptor[15], productText);
    readString(descriptor[16], serialText);
    readDriverValues();
    readConfigurations();
    // A device that left a request unanswered was let go of: it is not
    // taken for what it half said.
    if (!link->isOpen()) {
        // The link is already closed here, so this call only clears what was read before the
        // device fell silent.
        close();
        return false;
    }
    // The control endpoint has to exist before an interface is selected, because classifyEndpoints
    // hands it to that interface. Byte 7 is the device's maximum packet size for endpoint 0.
    control = UsbControlEndpoint::forDevice(link, descriptor[7]);
    if (!selectFirstConfiguration())
        return false;
    // Selecting asks the device for its alternate setting, a request that can itself go unanswered
    // and close the link, so the check is repeated.
    if (!link->isOpen()) {
        close();
        return false;
    }
    // The link keeps this notification and unregisters it before closing the handle.
    if (interfaceNotification != 0)
        link->setHandleNotification(link->driver().registerHandleNotification(window, handle));
    return true;
}

bool UsbDriverDevice::close()
{
    // When the handle cannot be closed, everything read stays in place, so the object still
    // matches the open device and closing can be tried again.
    if (!link->closeHandle())
        return false;
    forgetDevice();
    return true;
}

void UsbDriverDevice::forgetDevice()
{
    descriptor.fill(0);
    for (int i = 0; i < MaxConfigurations; ++i) {
        // Interfaces point at the control endpoint: they go first.
        configurationObjects[size_t(i)].reset();
        copies[size_t(i)].clear();
    }
    // These pointers lead into the interfaces just destroyed, so they must be cleared with them.
    endpointList = nullptr;
    control.reset();
    isocIn = isocOut = nullptr;
    bulkIn = bulkOut = nullptr;
    interruptIn = interruptOut = nullptr;
    number = 0;
    count = 0;
    configurations = 0;
    interfaceCount = 0;
    currentConfigurationIndex = 0;
    currentInterfaceIndex = 0;
}

// The same buffer carries the input and receives the answer. The byte count is capped at the
// buffer's size, so callers can use it as a bound for reading.
bool UsbDriverDevice::request(quint32 code, uchar* buffer, quint32 size)
{
    returned = 0;
    const bool ok = link->request(code, buffer, size, buffer, size, &returned);
    returned = std::min(returned, size);
    return ok;
}

bool UsbDriverDevice::getDescriptor(quint8 type, quint8 index, quint16 languageField, quint16 length,
                                    QByteArray* data)
{
    // The block comes first and the descriptor bytes land behind it, in one buffer.
    std::vector<uchar> buffer(RequestBlock::Size + length, 0);
    RequestBlock block;
    block.requestType = StandardDeviceToHost;
    block.request = GetDescriptor;
    // The type sits in the high byte and the index in the low one: string 2 gives 3 * 256 + 2 =
    // 0x0302.
    block.value = static_cast<quint16>((type << 8) | index);
    block.index = languageField;
    block.length = length;
    block.timeoutSeconds = DescriptorTimeoutSeconds;
    block.write(buffer.data());
    const bool ok = request(Code::ControlTransfer, buffer.data(), static_cast<quint32>(buffer.size()));
    // The status words are taken before the result is checked, so they can be looked up after a
    // failed request too.
    RequestBlock::readStatus(buffer.data(), status[0], status[1]);
    if (!ok)
        return false;
    // Only what the driver says arrived is read, never more than was asked.
    const quint32 received = returned > quint32(RequestBlock::Size)
        ? std::min<quint32>(returned - RequestBlock::Size, length)
        : 0;
    *data = QByteArray(reinterpret_cast<const char*>(buffer.data()) + RequestBlock::Size, static_cast<int>(received));
    return true;
}

void UsbDriverDevice::readDeviceDescriptor()
{
    QByteArray data;
    if (!getDescriptor(DeviceDescriptorType, 0, 0, DeviceDescriptorSize, &data))
        return;
    descriptor.fill(0);
    // A short answer leaves the remaining bytes 0. getDescriptor returns at most the 18 bytes
    // asked for, so the copy cannot run past the array.
    std::memcpy(descriptor.data(), data.constData(), static_cast<size_t>(data.size()));
    usbBcd = readLe16(descriptor.data() + 2);
    vendor = readLe16(descriptor.data() + 8);
    productIdValue = readLe16(descriptor.data() + 10);
    deviceBcd = readLe16(descriptor.data() + 12);
    configurations = descriptor[17];
}

// String descriptor 0 lists the languages the device has strings in. Two bytes are read first for
// the length, then the whole list. The first language is taken unless PreferredLanguage is listed:
// entries 1031 and 1033 give 1033, while 1031 and 1036 give 1031. If nothing can be read, the
// language is 0.
void UsbDriverDevice::readLanguage()
{
    language = 0;
    QByteArray head;
    if (!getDescriptor(StringDescriptorType, 0, 0, 2, &head) || head.isEmpty())
        return;
    const quint8 length = static_cast<quint8>(head.at(0));
    QByteArray list;
    if (!getDescriptor(StringDescriptorType, 0, 0, length, &list))
        return;
    const int bytes = std::min<int>(list.size(), length);
    const auto* data = reinterpret_cast<const uchar*>(list.constData());
    // Entries start behind the length and type bytes. The condition at + 1 < bytes skips a last
    // entry that is cut in half.
    for (int at = 2; at + 1 < bytes; at += 2) {
        const quint16 entry = readLe16(data + at);
        if (at == 2)
            language = entry;
        if (entry == PreferredLanguage) {
            language = entry;
            break;
        }
    }
}

void UsbDriverDevice::readString(quint8 index, Text& text)
{
    text.fill(0);
    // Index 0 names no string: the device has none of this kind.
    if (index == 0)
        return;
    QByteArray head;
    if (!getDescriptor(StringDescriptorType, index, language, 2, &head) || head.isEmpty())
        return;
    // The first byte is the length of the whole descriptor, its two header bytes included. A
    // length of 8 means 6 bytes of text, or three UTF-16 units, and 2 or less means no text.
    const quint8 length = static_cast<quint8>(head.at(0));
    if (length <= 2)
        return;
    QByteArray string;
    if (!getDescriptor(StringDescriptorType, index, language, length, &string) || string.size() < 2
        || static_cast<quint8>(string.at(1)) != StringDescriptorType)
        return;
    const int bytes = std::min<int>(string.size(), length) - 2;
    std::memcpy(text.data(), string.constData() + 2, static_cast<size_t>(std::min(bytes, TextSize)));
}

void UsbDriverDevice::readDriverValues()
{
    uchar byte = 0;
    // A value counts only if the request succeeded and returned bytes; otherwise it is 0.
    driverValueByte = request(Code::DriverValue, &byte, 1) && returned != 0 ? byte : 0;
    for (int i = 0; i < 2; ++i) {
        Text name{};
        if (request(i == 0 ? Code::FirstName : Code::SecondName, name.data(), TextSize))
            driverNames[size_t(i)] = name;
    }
    uchar word[4] = {0, 0, 0, 0};
    version = request(Code::DriverVersion, word, 4) && returned != 0 ? readLe32(word) : 0;
    // The word is cleared between requests so that a short answer is not filled up with bytes of
    // the previous one.
    std::memset(word, 0, sizeof word);
    interfaceVersion = request(Code::InterfaceVersion, word, 4) && returned != 0 ? readLe32(word) : 0;
    std::memset(word, 0, sizeof word);
    highSpeed = request(Code::BusSpeed, word, 4) && readLe32(word) == HighSpeed;
}

// Each configuration is read twice: first its own descriptor, whose bytes 2 and 3 give the total
// length, then that whole length with the interfaces and endpoints behind it. One that cannot be
// read leaves its slot null, and the next is still tried.
void UsbDriverDevice::readConfigurations()
{
    const int wanted = std::min<int>(configurations, MaxConfigurations);
    for (int i = 0; i < wanted; ++i) {
        QByteArray head;
        if (!getDescriptor(UsbConfiguration::DescriptorType, static_cast<quint8>(i), 0, UsbConfiguration::DescriptorSize,
                           &head)
            || head.size() < 4)
            continue;
        const quint16 total = readLe16(reinterpret_cast<const uchar*>(head.constData()) + 2);
        QByteArray copy;
        if (!getDescriptor(UsbConfiguration::DescriptorType, static_cast<quint8>(i), 0, total, &copy))
            continue;
        copies[size_t(i)] = copy;
        configurationObjects[size_t(i)] = std::make_unique<UsbConfiguration>(copy, link);
    }
}

// Only the configuration in slot 0 is considered, and it must hold at least one interface. The
// first interface whose alternate setting equals the one the driver reports becomes current. If
// none matches, the result is still true but no endpoints are set.
bool UsbDriverDevice::selectFirstConfiguration()
{
    UsbConfiguration* first = configurationObjects[0].get();
    if (!first || first->interfacesFound() == 0)
        return false;
    currentConfigurationIndex = 0;
    configurationValue = first->configurationValue();
    configurationAttributes = first->attributes();
    maxPower = first->maxPower();
    interfaceCount = first->interfaceCount();

    uchar alternate = 0;
    if (!request(Code::AlternateSetting, &alternate, 1))
        alternate = NoAlternateSetting;
    for (int i = 0; i < first->interfacesFound(); ++i) {
        UsbInterface* candidate = first->interface(i);
        if (candidate->alternateSetting() != alternate)
            continue;
        // This is the position in the configuration's list, where alternate settings have entries
        // of their own, so it can differ from interfaceNumber.
        currentInterfaceIndex = i;
        interfaceNumber = candidate->interfaceNumber();
        interfaceClassByte = candidate->interfaceClass();
        interfaceSubclass = candidate->interfaceSubclass();
        interfaceProtocol = candidate->interfaceProtocol();
        classifyEndpoints(candidate);
        break;
    }
    return true;
}

void UsbDriverDevice::classifyEndpoints(UsbInterface* interface)
{
    // The interface needs the control endpoint to answer for position 0, so the loop below starts
    // at 1.
    interface->setControlEndpoint(control.get());
    endpointList = interface;
    isocIn = isocOut = nullptr;
    bulkIn = bulkOut = nullptr;
    interruptIn = interruptOut = nullptr;
    for (int position = 1; position <= interface->usedSlots(); ++position) {
        UsbEndpoint* endpoint = interface->endpoint(position);
        if (!endpoint)
            continue;
        // The driver version decides for each endpoint of the interface, including those that end
        // up in no slot.
        if (version < DirectTransferVersion)
            endpoint->setDirect(false);
        switch (endpoint->attributes()) {
        case UsbEndpoint::Isochronous:
            takeFirst(isocIn, isocOut, endpoint);
            break;
        case UsbEndpoint::Bulk:
            takeFirst(bulkIn, bulkOut, endpoint);
            break;
        case UsbEndpoint::Interrupt:
            takeFirst(interruptIn, interruptOut, endpoint);
            break;
        default:
            break;
        }
    }
}

QByteArray UsbDriverDevice::deviceDescriptor() const
{
    return QByteArray(reinterpret_cast<const char*>(descriptor.data()), DeviceDescriptorSize);
}

QByteArray UsbDriverDevice::configurationCopy(int index) const
{
    return index >= 0 && index < MaxConfigurations ? copies[size_t(index)] : QByteArray();
}

UsbConfiguration* UsbDriverDevice::configuration(int index) const
{
    return index >= 0 && index < MaxConfigurations ? configurationObjects[size_t(index)].get() : nullptr;
}

UsbEndpoint* UsbDriverDevice::endpoint(int position) const
{
    return endpointList ? endpointList->endpoint(position) : nullptr;
}

// Text ends at the first unit whose two bytes are both 0, or after 128 units. The bytes 41 00 42
// 00 00 00 give "AB".
QString UsbDriverDevice::textOf(const Text& text)
{
    int units = 0;
    while (units < TextSize / 2 && (text[size_t(2 * units)] || text[size_t(2 * units + 1)]))
        ++units;
    QString result;
    for (int i = 0; i < units; ++i)
        result.append(QChar(readLe16(text.data() + 2 * i)));
    return result;
}

} // namespace ZRRigcore
