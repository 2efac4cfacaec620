/*
 * Drives FTDI chips over USB through libftdi1 and libusb. Every bus call makes its own context and
 * lists the chips afresh, so an index holds between calls only while the set of attached chips
 * stays the same. Opening a chip hands its context to a channel, which then owns the USB session
 * until it is destroyed. The channel keeps two pieces of state: received bytes that a queue poll
 * took early, and a copy of the EEPROM image that is read again before each EEPROM operation.
 */
#include "libftdibus.h"

#include <QByteArray>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <ftdi.h>
#include <libusb.h>
#include <vector>

namespace Verdalo {
namespace Ftdi {

namespace {

// Each part is masked to one byte so that it cannot spill into its neighbour: 1.0.26 becomes
// 0x0001001A.
DWORD packedVersion(int major, int minor, int micro)
{
    return (DWORD(major & 0xFF) << 16) | (DWORD(minor & 0xFF) << 8) | DWORD(micro & 0xFF);
}

// Freeing the context also ends the libusb session inside it, so devices listed from that session
// must be released first.
struct ContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

// The chips of the vendor, in bus order, with a reference held on each until
// the list goes.
class ChipList
{
public:
    // A failed listing leaves the list empty, so at() gives null for every index; hasFailed() is
    // what tells this from a bus with no chips.
    explicit ChipList(libusb_context* usb)
    {
        libusb_device** all = nullptr;
        const ssize_t count = libusb_get_device_list(usb, &all);
        if (count < 0) {
            failed = true;
            return;
        }
        // A device whose descriptor cannot be read is passed over and does not fail the whole
        // list.
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor descriptor;
            if (libusb_get_device_descriptor(all[i], &descriptor) == 0
                && descriptor.idVendor == LibFtdiBus::VendorId)
                chips.push_back(libusb_ref_device(all[i]));
        }
        // The 1 makes libusb drop the list's own reference on each device. The chosen chips
        // survive because another reference was taken on them above.
        libusb_free_device_list(all, 1);
        // Indexes come from this order and not from the order libusb reports, so the same chips
        // get the same indexes in count, identity and open.
        std::sort(chips.begin(), chips.end(), [](libusb_device* a, libusb_device* b) {
            return busPosition(a) < busPosition(b);
        });
    }
    ~ChipList()
    {
        for (libusb_device* chip : chips)
            libusb_unref_device(chip);
    }
    ChipList(const ChipList&) = delete;
    ChipList& operator=(const ChipList&) = delete;

    bool hasFailed() const { return failed; }
    DWORD size() const { return DWORD(chips.size()); }
    libusb_device* at(DWORD index) const { return index < size() ? chips[index] : nullptr; }

private:
    // The key is the bus number followed by the port numbers from the root down, compared element
    // by element. A device at {1, 2} sorts before {1, 2, 3}, which sorts before {1, 4}. If libusb
    // reports an error the depth is negative, the loop does not run, and the bus number alone is
    // the key.
    static std::vector<int> busPosition(libusb_device* device)
    {
        uint8_t ports[8];
        const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
        std::vector<int> position{libusb_get_bus_number(device)};
        for (int i = 0; i < depth; ++i)
            position.push_back(ports[i]);
        return position;
    }

    std::vector<libusb_device*> chips;
    bool failed = false;
};

// A context with its own USB session; null when the machine offers no USB.
Context newContext()
{
    Context context(ftdi_new());
    if (!context)
        qDebug() << "FTDI: no USB access";
    return context;
}

// The largest EEPROM image of the chips libftdi1 knows.
const int MaxEepromSize = 256;

// The user area is the EEPROM space between the end of the string
// descriptors and the checksum word at the end.
struct UserArea {
    int start = 0;
    int end = 0;
    int size() const { return qMax(0, end - start); }
};

// Each of the three string descriptors has an offset byte and a length byte, in pairs from 0x0E to
// 0x13. The mask reduces an offset to the image size, which works for powers of two: in a 128-byte
// image 0xC2 becomes 0x42. If that string is 0x12 bytes long and ends last, the strings end at
// 0x54 and the user area runs from 0x54 up to 0x7E, 42 bytes. A size outside the accepted range
// gives an empty area.
UserArea userAreaOf(const unsigned char* image, int eepromSize)
{
    UserArea area;
    if (eepromSize < 0x20 || eepromSize > MaxEepromSize)
        return area;
    int stringsEnd = 0x18;
    for (int pointer = 0x0E; pointer <= 0x12; pointer += 2) {
        const int offset = image[pointer] & (eepromSize - 1);
        const int length = image[pointer + 1];
        if (length > 0)
            stringsEnd = qMax(stringsEnd, offset + length);
    }
    // Rounds up to an even offset, so the area starts on a 16-bit word boundary.
    area.start = (stringsEnd + 1) & ~1;
    area.end = eepromSize - 2;
    return area;
}

// Covers every 16-bit little-endian word but the last, which receives the result. In a 128-byte
// image that is 63 words, with the checksum in bytes 126 and 127. Each step XORs in a word and
// rotates left by one bit: a first word of 0x4000 turns 0xAAAA into 0xEAAA and then 0xD555. It
// must run after the last change to the image.
void storeChecksum(unsigned char* image, int eepromSize)
{
    quint16 checksum = 0xAAAA;
    for (int i = 0; i < eepromSize / 2 - 1; ++i) {
        const quint16 word = quint16(image[i * 2] | (image[i * 2 + 1] << 8));
        checksum = quint16(word ^ checksum);
        checksum = quint16((checksum << 1) | (checksum >> 15));
    }
    image[eepromSize - 2] = quint8(checksum & 0xFF);
    image[eepromSize - 1] = quint8(checksum >> 8);
}

// An open chip. It takes over a context whose device is already open, and the EEPROM methods go
// through readImage() first so that they work on what the chip holds now.
class LibFtdiChannel : public FtdiChannel
{
public:
    explicit LibFtdiChannel(Context context) : context(std::move(context)) {}

    // The body runs before the members are destroyed, so the device is closed while the context is
    // still valid; the context is freed after that.
    ~LibFtdiChannel() override { ftdi_usb_close(context.get()); }

    FT_STATUS setTimeouts(DWORD readMs, DWORD writeMs) override
    {
        // The cap of one hour keeps the value within an int. Zero is kept here, where it makes
        // read() poll once, but is raised to 1 for the library, because libusb takes a time-out of
        // 0 as no limit.
        readTimeoutMs = int(qMin<DWORD>(readMs, 3600000));
        context->usb_read_timeout = qMax(1, readTimeoutMs);
        context->usb_write_timeout = int(qMax<DWORD>(1, qMin<DWORD>(writeMs, 3600000)));
        return FT_OK;
    }

    FT_STATUS setLatencyTimer(UCHAR ms) override
    {
        // The library accepts 1 to 255 ms, so 0 is raised to 1.
        return ftdi_set_latency_timer(context.get(), qMax<UCHAR>(1, ms)) == 0 ? FT_OK : FT_IO_ERROR;
    }

    FT_STATUS purge(DWORD mask) override
    {
        // Bytes already taken by queueStatus() count as received data too; without this a read
        // after a purge would still return them.
        if (mask & FT_PURGE_RX)
            held.clear();
        if ((mask & FT_PURGE_RX) && ftdi_tciflush(context.get()) != 0)
            return FT_IO_ERROR;
        if ((mask & FT_PURGE_TX) && ftdi_tcoflush(context.get()) != 0)
            return FT_IO_ERROR;
        return FT_OK;
    }

    FT_STATUS write(const UCHAR* data, DWORD length, DWORD* written) override
    {
        // The library takes the length as an int, so one call sends at most 0x7FFFFFFF bytes and
        // *written tells how many went.
        const int result = ftdi_write_data(context.get(), data, int(qMin<DWORD>(length, 0x7FFFFFFF)));
        if (result < 0)
            return FT_IO_ERROR;
        *written = DWORD(result);
        return FT_OK;
    }

    FT_STATUS read(UCHAR* data, DWORD length, DWORD* got) override
    {
        // The chip answers every poll, with nothing when it has nothing, so
        // the read polls until the count is reached or the time-out passes.
        QElapsedTimer clock;
        clock.start();
        // Held bytes left the chip before anything still to be polled, so they go first to keep
        // the stream in order. With nothing held, *got is not set here and must come in as 0.
        const DWORD fromHeld = qMin<DWORD>(length, DWORD(held.size()));
        if (fromHeld > 0) {
            memcpy(data, held.constData(), fromHeld);
            held.remove(0, int(fromHeld));
            *got = fromHeld;
        }
        while (*got < length) {
            // Asking for at most 64 KiB at a time lets a long read look at the clock between
            // pieces.
            const int result = ftdi_read_data(context.get(), data + *got, int(qMin<DWORD>(length - *got, 0x10000)));
            if (result < 0)
                return *got > 0 ? FT_OK : FT_IO_ERROR;
            *got += DWORD(result);
            // Checked after the poll, so even a time-out of 0 asks the chip once. A poll that
            // fills the request ends the loop either way.
            if (clock.elapsed() >= readTimeoutMs)
                break;
        }
        return FT_OK;
    }

    // The library cannot tell what the chip holds without asking it, so one
    // poll takes what has come and keeps it for the next read, up to a
    // bound so that polls with no read between cannot grow it.
    FT_STATUS queueStatus(DWORD* rxBytes) override
    {
        *rxBytes = DWORD(held.size());
        // The bound is tested before the poll, so held can pass it by less than one buffer: from
        // 65535 bytes a full poll brings it to 69631.
        if (held.size() >= MaxHeld)
            return FT_OK;
        unsigned char buffer[4096];
        const int result = ftdi_read_data(context.get(), buffer, int(sizeof buffer));
        // A failed poll is reported only when nothing is held; otherwise the bytes already taken
        // are still there to read and their number is returned.
        if (result < 0 && held.isEmpty())
            return FT_IO_ERROR;
        if (result > 0)
            held.append(reinterpret_cast<const char*>(buffer), result);
        *rxBytes = DWORD(held.size());
        return FT_OK;
    }

    FT_STATUS readEeprom(FtdiEeprom* eeprom) override
    {
        if (!readImage())
            return FT_EEPROM_READ_FAILED;
        char manufacturer[FT_MANUFACTURER_SIZE] = {};
        char description[FT_DESCRIPTION_SIZE] = {};
        char serial[FT_SERIAL_NUMBER_SIZE] = {};
        if (ftdi_eeprom_get_strings(context.get(), manufacturer, sizeof manufacturer, description,
                                    sizeof description, serial, sizeof serial)
            != 0)
            return FT_EEPROM_READ_FAILED;
        eeprom->manufacturer = QByteArray(manufacturer, int(strnlen(manufacturer, sizeof manufacturer)));
        eeprom->description = QByteArray(description, int(strnlen(description, sizeof description)));
        eeprom->serialNumber = QByteArray(serial, int(strnlen(serial, sizeof serial)));
        // The chip keeps its manufacturer id as the first two characters of
        // its serial number.
        eeprom->manufacturerId = eeprom->serialNumber.left(2);
        eeprom->vendorId = WORD(value(VENDOR_ID));
        eeprom->productId = WORD(value(PRODUCT_ID));
        eeprom->maxPower = WORD(value(MAX_POWER));
        // The EEPROM value is the negative of this field, so it is inverted here and again when
        // programming. Since value() gives 0 on failure, a value that cannot be read shows as pnp
        // = 1.
        eeprom->pnp = WORD(!value(IS_NOT_PNP));
        eeprom->selfPowered = WORD(value(SELF_POWERED));
        eeprom->remoteWakeup = WORD(value(REMOTE_WAKEUP));
        eeprom->usbVersion = WORD(value(USB_VERSION));
        eeprom->serNumEnableR = UCHAR(value(USE_SERIAL));
        // Relies on the library numbering its CBUS function values consecutively.
        for (int i = 0; i < 5; ++i)
            eeprom->cbus[i] = UCHAR(value(ftdi_eeprom_value(CBUS_FUNCTION_0 + i)));
        return FT_OK;
    }

    FT_STATUS programEeprom(const FtdiEeprom& eeprom) override
    {
        FtdiEeprom current;
        if (readEeprom(&current) != FT_OK)
            return FT_EEPROM_READ_FAILED;
        // Keeping the chip's serial number keeps its own part after the
        // manufacturer id, which the chip holds as the serial's prefix.
        QByteArray serial = eeprom.hasSerialNumber ? eeprom.serialNumber : current.serialNumber;
        // Replaces just the two-character prefix: with id "AB", serial "FT12345" becomes
        // "AB12345". An empty id leaves the serial as it is.
        if (!eeprom.manufacturerId.isEmpty())
            serial = eeprom.manufacturerId.left(2) + serial.mid(2);
        serial = serial.left(FT_SERIAL_NUMBER_SIZE - 1);
        const QByteArray manufacturer = eeprom.manufacturer.left(FT_MANUFACTURER_SIZE - 1);
        const QByteArray description = eeprom.description.left(FT_DESCRIPTION_SIZE - 1);
        ftdi_context* ftdi = context.get();
        // This resets the library's record to defaults, so it has to come before the fields are
        // set. The texts are cut to size beforehand, and the casts are there because the
        // parameters are not const.
        if (ftdi_eeprom_initdefaults(ftdi, const_cast<char*>(manufacturer.constData()),
                                     const_cast<char*>(description.constData()), const_cast<char*>(serial.constData()))
            != 0)
            return FT_EEPROM_WRITE_FAILED;
        // These calls change just the library's record in memory, and the chain stops at the first
        // refusal, so a rejected value leaves the chip unwritten.
        const bool set = ftdi_set_eeprom_value(ftdi, VENDOR_ID, eeprom.vendorId) == 0
            && ftdi_set_eeprom_value(ftdi, PRODUCT_ID, eeprom.productId) == 0
            && ftdi_set_eeprom_value(ftdi, MAX_POWER, eeprom.maxPower) == 0
            && ftdi_set_eeprom_value(ftdi, IS_NOT_PNP, eeprom.pnp ? 0 : 1) == 0
            && ftdi_set_eeprom_value(ftdi, SELF_POWERED, eeprom.selfPowered) == 0
            && ftdi_set_eeprom_value(ftdi, REMOTE_WAKEUP, eeprom.remoteWakeup) == 0
            && ftdi_set_eeprom_value(ftdi, USE_USB_VERSION, 1) == 0
            && ftdi_set_eeprom_value(ftdi, USB_VERSION, eeprom.usbVersion) == 0
            && ftdi_set_eeprom_value(ftdi, USE_SERIAL, eeprom.serNumEnableR) == 0
            && ftdi_set_eeprom_value(ftdi, CBUS_FUNCTION_0, eeprom.cbus[0]) == 0
            && ftdi_set_eeprom_value(ftdi, CBUS_FUNCTION_1, eeprom.cbus[1]) == 0
            && ftdi_set_eeprom_value(ftdi, CBUS_FUNCTION_2, eeprom.cbus[2]) == 0
            && ftdi_set_eeprom_value(ftdi, CBUS_FUNCTION_3, eeprom.cbus[3]) == 0
            && ftdi_set_eeprom_value(ftdi, CBUS_FUNCTION_4, eeprom.cbus[4]) == 0;
        // The record must be built into an image before it can be written. A successful build
        // returns a size, not 0, so only a negative result is a failure.
        if (!set || ftdi_eeprom_build(ftdi) < 0 || ftdi_write_eeprom(ftdi) != 0)
            return FT_EEPROM_WRITE_FAILED;
        return FT_OK;
    }

    FT_STATUS userAreaSize(DWORD* size) override
    {
        if (!readImage())
            return FT_EEPROM_READ_FAILED;
        *size = DWORD(userAreaOf(image, imageSize).size());
        return FT_OK;
    }

    FT_STATUS readUserArea(UCHAR* data, DWORD length, DWORD* got) override
    {
        if (!readImage())
            return FT_EEPROM_READ_FAILED;
        const UserArea area = userAreaOf(image, imageSize);
        // A request longer than the area is shortened to it, and *got tells the caller how much
        // was copied.
        const int count = int(qMin<DWORD>(length, DWORD(area.size())));
        memcpy(data, image + area.start, size_t(count));
        *got = DWORD(count);
        return FT_OK;
    }

    FT_STATUS writeUserArea(const UCHAR* data, DWORD length) override
    {
        if (!readImage())
            return FT_EEPROM_READ_FAILED;
        const UserArea area = userAreaOf(image, imageSize);
        // Unlike a read, a write that does not fit is refused whole, since going on would
        // overwrite the checksum.
        if (length > DWORD(area.size()))
            return FT_EEPROM_WRITE_FAILED;
        // The image was just read from the chip, so user bytes beyond length are written back with
        // the values they had.
        memcpy(image + area.start, data, length);
        storeChecksum(image, imageSize);
        if (ftdi_set_eeprom_buf(context.get(), image, imageSize) != 0 || ftdi_write_eeprom(context.get()) != 0)
            return FT_EEPROM_WRITE_FAILED;
        return FT_OK;
    }

    FT_STATUS driverVersion(DWORD* version) override
    {
        const libusb_version* usb = libusb_get_version();
        *version = packedVersion(usb->major, usb->minor, usb->micro);
        return FT_OK;
    }

private:
    // Fills image and imageSize. The decode step is what makes the strings and single values
    // available to readEeprom(), so it has to follow the read and precede any call to value().
    bool readImage()
    {
        if (ftdi_read_eeprom(context.get()) != 0 || ftdi_eeprom_decode(context.get(), 0) != 0)
            return false;
        int size = 0;
        // A size that is missing or not positive is taken as 128 bytes, and the cap keeps the copy
        // below within the image array.
        if (ftdi_get_eeprom_value(context.get(), CHIP_SIZE, &size) != 0 || size <= 0)
            size = 0x80;
        imageSize = qMin(size, int(MaxEepromSize));
        return ftdi_get_eeprom_buf(context.get(), image, imageSize) == 0;
    }

    int value(ftdi_eeprom_value name)
    {
        int result = 0;
        return ftdi_get_eeprom_value(context.get(), name, &result) == 0 ? result : 0;
    }

    Context context;
    int readTimeoutMs = 1000;
    // Bytes a queue-status poll took from the chip, ahead of the next read.
    QByteArray held;
    static const int MaxHeld = 65536;
    unsigned char image[MaxEepromSize] = {};
    int imageSize = 0;
};

} // namespace

// Without a USB session this returns FT_OK and leaves *count as the caller set it; a failed
// listing is an error instead.
FT_STATUS LibFtdiBus::count(DWORD* count)
{
    Context context = newContext();
    if (!context)
        return FT_OK;
    ChipList chips(context->usb_ctx);
    if (chips.hasFailed())
        return FT_IO_ERROR;
    *count = chips.size();
    return FT_OK;
}

// Fills in just the texts and leaves the numeric fields alone. They come from the chip's USB
// strings, which the library opens the device briefly to fetch, so no channel is needed.
FT_STATUS LibFtdiBus::identity(DWORD index, FtdiEeprom* eeprom)
{
    Context context = newContext();
    if (!context)
        return FT_DEVICE_NOT_FOUND;
    // Declared after the context and so destroyed before it, which releases the device references
    // while their USB session still exists.
    ChipList chips(context->usb_ctx);
    libusb_device* chip = chips.at(index);
    if (!chip)
        return FT_DEVICE_NOT_FOUND;
    char manufacturer[FT_MANUFACTURER_SIZE] = {};
    char description[FT_DESCRIPTION_SIZE] = {};
    char serial[FT_SERIAL_NUMBER_SIZE] = {};
    if (ftdi_usb_get_strings2(context.get(), chip, manufacturer, sizeof manufacturer, description,
                              sizeof description, serial, sizeof serial)
        != 0)
        return FT_IO_ERROR;
    eeprom->manufacturer = QByteArray(manufacturer, int(strnlen(manufacturer, sizeof manufacturer)));
    eeprom->description = QByteArray(description, int(strnlen(description, sizeof description)));
    eeprom->serialNumber = QByteArray(serial, int(strnlen(serial, sizeof serial)));
    eeprom->manufacturerId = eeprom->serialNumber.left(2);
    return FT_OK;
}

FT_STATUS LibFtdiBus::open(DWORD index, std::unique_ptr<FtdiChannel>* channel)
{
    Context context = newContext();
    if (!context)
        return FT_DEVICE_NOT_FOUND;
    libusb_device* chip = nullptr;
    {
        // The list lives only in this block, so it is gone before the context moves into the
        // channel. The extra reference keeps the chosen chip valid after that.
        ChipList chips(context->usb_ctx);
        chip = chips.at(index);
        if (!chip)
            return FT_DEVICE_NOT_FOUND;
        libusb_ref_device(chip);
    }
    // Must be set before opening, because the library detaches the kernel driver during the open.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const int result = ftdi_usb_open_dev(context.get(), chip);
    // An open handle holds its own reference to the device, so this one can go whether or not the
    // open succeeded.
    libusb_unref_device(chip);
    if (result != 0) {
        qDebug() << "FTDI: chip" << index << "did not open:" << ftdi_get_error_string(context.get());
        return FT_DEVICE_NOT_OPENED;
    }
    // The context now belongs to the channel. On the failure paths above it stays local and is
    // freed on return, with *channel untouched.
    channel->reset(new LibFtdiChannel(std::move(context)));
    return FT_OK;
}

DWORD LibFtdiBus::libraryVersion() const
{
    const ftdi_version_info version = ftdi_get_library_version();
    return packedVersion(version.major, version.minor, version.micro);
}

} // namespace Ftdi
} // namespace Verdalo
