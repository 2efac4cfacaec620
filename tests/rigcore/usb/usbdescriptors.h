/*
 * Builds USB descriptors byte by byte and stores them in a fake device under a key made of
 * descriptor type and index. configuration() puts its header in front of a body joined from
 * interface() and endpoint() results. scriptBox() fills a whole device this way, and addBox() does
 * the same for a device newly added to the driver. Counts are written as passed, so they must
 * agree with what is appended.
 */
#ifndef VERDALO_TESTS_USBDESCRIPTORS_H
#define VERDALO_TESTS_USBDESCRIPTORS_H

#include "fakeusbdevice.h"
#include "fakeusbdriver.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Standard USB descriptors as a device sends them, for scripting the fake
// driver's devices.
namespace UsbDescriptors {

// USB sends 16-bit fields low byte first: 0x1234 becomes 34 12.
inline void appendLe16(QByteArray& bytes, quint16 value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

// The string indexes default to 1, 2 and 3, where scriptBox() stores the maker, product and serial
// texts; in USB an index of 0 means there is no such string.
inline QByteArray device(quint16 vendor, quint16 product, quint8 configurations = 1, quint8 ep0 = 64,
                         quint8 manufacturer = 1, quint8 productString = 2, quint8 serial = 3)
{
    QByteArray d;
    d.append(char(18));
    d.append(char(1));
    appendLe16(d, 0x0200);
    d.append(char(0xFF)).append(char(0x01)).append(char(0x02));
    d.append(static_cast<char>(ep0));
    appendLe16(d, vendor);
    appendLe16(d, product);
    appendLe16(d, 0x0104);
    d.append(static_cast<char>(manufacturer)).append(static_cast<char>(productString)).append(static_cast<char>(serial));
    d.append(static_cast<char>(configurations));
    return d;
}

// Bit 7 of the address is the direction, so 0x81 is IN and 0x02 is OUT; attributes 2 means bulk.
inline QByteArray endpoint(quint8 address, quint8 attributes, quint16 maxPacket = 64, quint8 interval = 0)
{
    QByteArray d;
    d.append(char(7)).append(char(5)).append(static_cast<char>(address)).append(static_cast<char>(attributes));
    appendLe16(d, maxPacket);
    d.append(static_cast<char>(interval));
    return d;
}

inline QByteArray interface(quint8 number, quint8 alternate, quint8 endpoints, quint8 interfaceClass = 0xFF)
{
    QByteArray d;
    d.append(char(9)).append(char(4)).append(static_cast<char>(number)).append(static_cast<char>(alternate));
    d.append(static_cast<char>(endpoints)).append(static_cast<char>(interfaceClass)).append(char(0)).append(char(0));
    d.append(char(0));
    return d;
}

// A configuration descriptor whose total length covers the body, unless
// a total is given.
inline QByteArray configuration(const QByteArray& body, quint8 interfaces = 1, int total = -1)
{
    QByteArray d;
    d.append(char(9)).append(char(2));
    // One interface and two endpoints make a body of 9 + 7 + 7 = 23 bytes and a total of 32. A
    // total given by the caller is sent even if it disagrees with the body.
    appendLe16(d, static_cast<quint16>(total >= 0 ? total : 9 + body.size()));
    d.append(static_cast<char>(interfaces)).append(char(1)).append(char(0)).append(char(0x80)).append(char(50));
    return d + body;
}

inline QByteArray languages(const QList<quint16>& ids)
{
    QByteArray d;
    d.append(static_cast<char>(2 + 2 * ids.size())).append(char(3));
    for (quint16 id : ids)
        appendLe16(d, id);
    return d;
}

inline QByteArray string(const QString& text)
{
    QByteArray d;
    // The length is a single byte, so a text can have at most 126 UTF-16 units: 2 + 2 * 126 = 254.
    d.append(static_cast<char>(2 + 2 * text.size())).append(char(3));
    for (QChar c : text)
        appendLe16(d, c.unicode());
    return d;
}

// The box of the tests: one interface with a bulk IN and a bulk OUT pipe.
inline void scriptBox(Verdalo::Testing::FakeUsbDevice& device, quint16 vendor = 0x1234, quint16 product = 0x206D)
{
    using Verdalo::Testing::FakeUsbDevice;
    device.descriptors[FakeUsbDevice::descriptorKey(1, 0)] = UsbDescriptors::device(vendor, product);
    device.descriptors[FakeUsbDevice::descriptorKey(3, 0)] = languages({0x0409});
    device.descriptors[FakeUsbDevice::descriptorKey(3, 1)] = string(QStringLiteral("Maker"));
    device.descriptors[FakeUsbDevice::descriptorKey(3, 2)] = string(QStringLiteral("DMX box"));
    device.descriptors[FakeUsbDevice::descriptorKey(3, 3)] = string(QStringLiteral("0042"));
    // The 2 passed to interface() has to match the two endpoints that follow it.
    device.descriptors[FakeUsbDevice::descriptorKey(2, 0)] =
        configuration(interface(0, 0, 2) + endpoint(0x81, 2, 512) + endpoint(0x02, 2, 512));
}

// A box added to the fake driver.
inline Verdalo::Testing::FakeUsbDevice& addBox(Verdalo::Testing::FakeUsbDriver& driver, quint16 vendor = 0x1234,
                                               quint16 product = 0x206D)
{
    Verdalo::Testing::FakeUsbDevice& device = driver.addDevice();
    scriptBox(device, vendor, product);
    return device;
}

} // namespace UsbDescriptors

#endif
