/*
 * Answers driver requests by turning them into libusb calls that finish before start returns.
 * deviceInterfaces names the matching USB devices, open looks a name up again and claims an
 * interface, and the handle it returns is the key under which start and close find the device.
 * start picks the action by request code; buffered and direct transfers meet in dataTransfer,
 * which asks endpointKind which libusb call fits. The open devices share one libusb context, so
 * the destructor closes them before it ends the context.
 */
#include "libusbdriver.h"

#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <libusb.h>

#include <algorithm>
#include <limits>
#include <cstring>
#include <vector>

namespace Verdalo {
namespace UsbDriver {

namespace {

// A control request whose block gives no time-out still ends.
constexpr unsigned int DefaultControlTimeoutMs = 5000;

const char DriverName[] = "Verdalo user-space USB driver";

// Status word a failed transfer leaves in its block: the library's error
// code, never 0.
quint32 failureStatus(int libusbError)
{
    // A value of -7 becomes 7; a value that is not negative falls back to 1, so that 0 keeps
    // meaning success.
    return libusbError < 0 ? static_cast<quint32>(-libusbError) : 1u;
}

} // namespace

LibusbDriver::LibusbDriver(const QUuid& servedClass, std::function<quint16()> vendorId)
    : servedClass(servedClass)
    , vendorId(std::move(vendorId))
{
}

LibusbDriver::~LibusbDriver()
{
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (it->claimedInterface >= 0)
            libusb_release_interface(it->usb, it->claimedInterface);
        libusb_close(it->usb);
    }
    devices.clear();
    if (context)
        libusb_exit(context);
}

bool LibusbDriver::ready()
{
    // Initialisation is tried once: after a failure the driver keeps reporting no devices, and the
    // null context tells the destructor to skip libusb_exit.
    if (!initTried) {
        initTried = true;
        if (libusb_init(&context) != 0)
            context = nullptr;
    }
    return context != nullptr;
}

QString LibusbDriver::pathOf(libusb_device* device)
{
    QString path = QStringLiteral("usb:%1-").arg(libusb_get_bus_number(device));
    uint8_t ports[8];
    const int count = libusb_get_port_numbers(device, ports, static_cast<int>(sizeof ports));
    // A device on bus 1 behind port 2 and then port 4 becomes "usb:1-2.4". Without port numbers,
    // as for a root hub, the device address is used, for example "usb:1-@3".
    if (count <= 0)
        return path + QStringLiteral("@%1").arg(libusb_get_device_address(device));
    for (int i = 0; i < count; ++i)
        path += (i ? QStringLiteral(".") : QString()) + QString::number(ports[i]);
    return path;
}

QStringList LibusbDriver::deviceInterfaces(const QUuid& interfaceClass)
{
    QStringList paths;
    if (interfaceClass != servedClass || !ready())
        return paths;
    const quint16 wanted = vendorId();
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0 && descriptor.idVendor == wanted)
            paths.append(pathOf(list[i]));
    }
    if (list)
        libusb_free_device_list(list, 1);
    // The library lists devices in no fixed order; the index a caller opens
    // by must name the same device from one count to the next.
    std::sort(paths.begin(), paths.end());
    return paths;
}

Handle LibusbDriver::open(const QString& path)
{
    if (!ready())
        return InvalidHandle;
    const quint16 wanted = vendorId();
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    OpenDevice opened;
    for (ssize_t i = 0; i < count && !opened.usb; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0 || descriptor.idVendor != wanted
            || pathOf(list[i]) != path)
            continue;
        if (libusb_open(list[i], &opened.usb) != 0) {
            opened.usb = nullptr;
            break;
        }
        const int speed = libusb_get_device_speed(list[i]);
        // Speeds above high also report HighSpeed; full speed gives 1, and low or unknown speed
        // gives 0.
        opened.speed = speed >= LIBUSB_SPEED_HIGH ? HighSpeed : (speed == LIBUSB_SPEED_FULL ? 1u : 0u);
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(list[i], &config) == 0 && config) {
            // Without an active configuration claimedInterface stays -1: the device still opens,
            // but nothing is claimed, and endpointKind finds no endpoint for it.
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0)
                opened.claimedInterface = config->interface[0].altsetting[0].bInterfaceNumber;
            libusb_free_config_descriptor(config);
        }
    }
    if (list)
        libusb_free_device_list(list, 1);
    if (!opened.usb)
        return InvalidHandle;
    // This has to precede the claim, during which libusb detaches a kernel driver from the
    // interface. A platform without the feature returns an error, which does not stop the open.
    libusb_set_auto_detach_kernel_driver(opened.usb, 1);
    if (opened.claimedInterface >= 0 && libusb_claim_interface(opened.usb, opened.claimedInterface) != 0) {
        libusb_close(opened.usb);
        return InvalidHandle;
    }
    const Handle handle = nextHandle++;
    devices.insert(handle, opened);
    return handle;
}

bool LibusbDriver::close(Handle handle)
{
    auto it = devices.find(handle);
    if (it == devices.end())
        return false;
    if (it->claimedInterface >= 0)
        libusb_release_interface(it->usb, it->claimedInterface);
    libusb_close(it->usb);
    devices.erase(it);
    return true;
}

Outcome LibusbDriver::start(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out,
                            quint32 outCapacity, quint32* bytesReturned, std::unique_ptr<PendingRequest>*, int boundMs)
{
    *bytesReturned = 0;
    auto it = devices.find(handle);
    // The bound is cast to unsigned further down, where -1 would turn into a wait of more than 49
    // days.
    if (it == devices.end() || boundMs < 0)
        return Outcome::Failed;
    OpenDevice& device = *it;
    bool ok = false;
    switch (code) {
    case Code::DriverVersion:
        ok = answerValue(out, outCapacity, DirectTransferVersion, 4, bytesReturned);
        break;
    case Code::InterfaceVersion:
        ok = answerValue(out, outCapacity, InterfaceVersion, 4, bytesReturned);
        break;
    case Code::AlternateSetting:
        ok = answerValue(out, outCapacity, device.alternateSetting, 1, bytesReturned);
        break;
    case Code::DriverValue:
        ok = answerValue(out, outCapacity, ValueByte, 1, bytesReturned);
        break;
    case Code::BusSpeed:
        ok = answerValue(out, outCapacity, device.speed, 4, bytesReturned);
        break;
    case Code::FirstName:
    case Code::SecondName:
        if (out && outCapacity > 0) {
            // Zeroing first and copying at most outCapacity - 1 bytes keeps the text terminated: a
            // capacity of 8 holds "Verdalo" and a zero. The whole capacity is reported, not the
            // text length.
            std::memset(out, 0, outCapacity);
            std::memcpy(out, DriverName, std::min<size_t>(outCapacity - 1, sizeof DriverName - 1));
            *bytesReturned = outCapacity;
            ok = true;
        }
        break;
    case Code::ControlTransfer:
        ok = controlTransfer(device, in, inLength, out, outCapacity, bytesReturned);
        break;
    case Code::BufferedTransfer:
        ok = bufferedTransfer(device, in, inLength, out, outCapacity, boundMs, bytesReturned);
        break;
    case Code::DirectTransfer:
        ok = directTransfer(device, in, inLength, out, outCapacity, boundMs, bytesReturned);
        break;
    case Code::AbortPipe:
        // Transfers are done before their request returns: nothing is left
        // in flight to abort.
        ok = in && inLength >= 1;
        break;
    default:
        break;
    }
    return ok ? Outcome::Completed : Outcome::Failed;
}

bool LibusbDriver::controlTransfer(OpenDevice& device, const uchar* in, quint32 inLength, uchar* out,
                                   quint32 outCapacity, quint32* bytesReturned)
{
    if (!in || !out || inLength < RequestBlock::Size || outCapacity < RequestBlock::Size)
        return false;
    RequestBlock block = RequestBlock::read(in);
    const quint32 length = block.length;
    const bool toHost = (block.requestType & 0x80) != 0;
    // The reply is laid out as block plus data, so out needs room for length bytes in both
    // directions; in must hold them too when the host sends.
    if (RequestBlock::Size + length > outCapacity || (!toHost && RequestBlock::Size + length > inLength))
        return false;
    std::vector<uchar> data(length);
    if (!toHost && length > 0)
        std::memcpy(data.data(), in + RequestBlock::Size, length);
    // A block time-out of 2 becomes 2000 ms and 0 becomes 5000 ms; start's boundMs plays no part
    // in control requests.
    const unsigned int timeoutMs = block.timeoutSeconds ? block.timeoutSeconds * 1000u : DefaultControlTimeoutMs;
    const int result = libusb_control_transfer(device.usb, block.requestType, block.request, block.value, block.index,
                                               length ? data.data() : nullptr, static_cast<uint16_t>(length), timeoutMs);
    if (out != in)
        std::memcpy(out, in, RequestBlock::Size);
    // The status is stored in out for failures too, but bytesReturned then stays at the 0 set by
    // start.
    block.firstStatus = result < 0 ? failureStatus(result) : 0;
    block.secondStatus = 0;
    block.write(out);
    if (result < 0)
        return false;
    // If a device answers a request for 64 bytes with 18, moved is 18 and the block size plus 18
    // is reported. A request towards the device counts its sent bytes as well, though none are
    // copied back.
    const quint32 moved = std::min<quint32>(static_cast<quint32>(result), length);
    if (toHost && moved > 0)
        std::memcpy(out + RequestBlock::Size, data.data(), moved);
    *bytesReturned = RequestBlock::Size + moved;
    return true;
}

// Searches the active configuration, within the claimed interface and current alternate setting,
// and returns the transfer type from the low two bits of bmAttributes: 2 for bulk, 3 for
// interrupt. -1 means no such endpoint or no descriptor. The address includes the direction bit,
// so 0x81 and 0x01 are different endpoints.
int LibusbDriver::endpointKind(OpenDevice& device, quint8 address)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(device.usb), &config) != 0 || !config)
        return -1;
    int kind = -1;
    for (int i = 0; i < config->bNumInterfaces && kind < 0; ++i) {
        const libusb_interface& interface = config->interface[i];
        for (int a = 0; a < interface.num_altsetting && kind < 0; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            if (setting.bInterfaceNumber != device.claimedInterface || setting.bAlternateSetting != device.alternateSetting)
                continue;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                if (setting.endpoint[e].bEndpointAddress == address)
                    kind = setting.endpoint[e].bmAttributes & 0x03;
            }
        }
    }
    libusb_free_config_descriptor(config);
    return kind;
}

bool LibusbDriver::dataTransfer(OpenDevice& device, quint8 endpoint, uchar* data, quint32 length, int boundMs,
                                quint32* moved)
{
    *moved = 0;
    if (length > quint32(std::numeric_limits<int>::max()))
        return false;
    int transferred = 0;
    // This result stands when the endpoint is missing or of another type, so such a request fails
    // without a transfer.
    int result = LIBUSB_ERROR_NOT_SUPPORTED;
    switch (endpointKind(device, endpoint)) {
    case LIBUSB_TRANSFER_TYPE_BULK:
        result = libusb_bulk_transfer(device.usb, endpoint, data, static_cast<int>(length), &transferred,
                                      static_cast<unsigned int>(boundMs));
        break;
    case LIBUSB_TRANSFER_TYPE_INTERRUPT:
        result = libusb_interrupt_transfer(device.usb, endpoint, data, static_cast<int>(length), &transferred,
                                           static_cast<unsigned int>(boundMs));
        break;
    default:
        break;
    }
    *moved = std::min<quint32>(static_cast<quint32>(std::max(transferred, 0)), length);
    // A transfer that fails part way, for example by time-out after 100 bytes, returns false with
    // moved at 100.
    return result == 0;
}

bool LibusbDriver::bufferedTransfer(OpenDevice& device, const uchar* in, quint32 inLength, uchar* out,
                                    quint32 outCapacity, int boundMs, quint32* bytesReturned)
{
    if (!in || !out || inLength < RequestBlock::Size || outCapacity < inLength)
        return false;
    RequestBlock block = RequestBlock::read(in);
    // The data must start behind the block and end inside the input. Adding in 64 bits keeps a
    // huge offset or length from wrapping to a sum that passes.
    if (block.dataOffset < RequestBlock::Size || quint64(block.dataOffset) + block.dataLength > inLength)
        return false;
    // From here the transfer works in out: data to send is already in place there, and received
    // data lands at dataOffset. The check avoids a memcpy of memory onto itself.
    if (out != in)
        std::memcpy(out, in, inLength);
    quint32 moved = 0;
    const bool ok = dataTransfer(device, block.endpointAddress, out + block.dataOffset, block.dataLength, boundMs, &moved);
    block.firstStatus = ok ? 0 : 1;
    block.secondStatus = 0;
    // The block is written back after the transfer, on failure too, and the count runs up to the
    // last byte moved: offset 100 and 10 bytes moved give 110.
    block.write(out);
    *bytesReturned = block.dataOffset + moved;
    return ok;
}

// Here the data sits in out alone, in either direction, and in supplies the block; no status is
// written back, so a failure shows in the outcome.
bool LibusbDriver::directTransfer(OpenDevice& device, const uchar* in, quint32 inLength, uchar* out,
                                  quint32 outCapacity, int boundMs, quint32* bytesReturned)
{
    if (!in || inLength < RequestBlock::Size || (outCapacity > 0 && !out))
        return false;
    const RequestBlock block = RequestBlock::read(in);
    // The capacity caps the length and stands in for a dataLength of 0: with 512 bytes of room, 64
    // asks for 64, 1024 for 512 and 0 for 512.
    const quint32 length = std::min(outCapacity, block.dataLength ? block.dataLength : outCapacity);
    quint32 moved = 0;
    const bool ok = dataTransfer(device, block.endpointAddress, out, length, boundMs, &moved);
    *bytesReturned = moved;
    return ok;
}

} // namespace UsbDriver
} // namespace Verdalo
