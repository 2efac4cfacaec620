// Opening devices whose descriptors are malformed: every walk ends within
// the bytes that arrived, keeps what it parsed, and respects the limits of
// two configurations, eight interfaces and fifteen endpoints. Run under the
// address and undefined-behaviour sanitizers, a read past a copy fails the
// test.

#include "fakeusbdriver.h"
#include "testenvironment.h"
#include "usb/usbconfiguration.h"
#include "usb/usbdriverdevice.h"
#include "usb/usbdriverlink.h"
#include "usb/usbendpoint.h"
#include "usb/usbinterface.h"
#include "usbdescriptors.h"
#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace ZRRigcore;
using namespace UsbDescriptors;
using Verdalo::Testing::FakeUsbDevice;
using Verdalo::Testing::FakeUsbDriver;

namespace {

// Feeds a fake driver with descriptor bytes, opens a device on it and compares what the parser
// kept with what the bytes allow. The table tests damage one thing at a time: a length, a total, a
// descriptor type or the number of bytes delivered. The random tests build mostly plausible sets
// from fixed seeds and check limits instead of exact results, once through a full open with
// transfers and once on bare configuration copies. Descriptors are stored in the fake by key, with
// an optional delivery limit under the same key, and both must be set before the device is opened.
constexpr quint16 DeviceKey = 0x0100;
// The keys follow the value field of a standard descriptor request: type in the high byte, index
// in the low byte. 0x0201 is therefore type 2, configuration, with index 1, and 0x0300 is string
// 0, the language list.
constexpr quint16 ConfigKey0 = 0x0200;
constexpr quint16 ConfigKey1 = 0x0201;
constexpr quint16 ConfigKey2 = 0x0202;
constexpr quint16 LanguageKey = 0x0300;
constexpr quint16 ProductKey = 0x0302;

// Addresses run upwards from the first one, so three endpoints get 0x81, 0x82 and 0x83, each with
// attributes 2, which is bulk. A count of 0 gives an empty array.
QByteArray endpoints(int count, quint8 firstAddress = 0x81)
{
    QByteArray d;
    for (int i = 0; i < count; ++i)
        d += endpoint(static_cast<quint8>(firstAddress + i), 2);
    return d;
}

QByteArray raw(std::initializer_list<int> bytes)
{
    QByteArray d;
    for (int b : bytes)
        d.append(static_cast<char>(b));
    return d;
}

// Endpoints present per interface found, in order.
QList<int> endpointsPerInterface(const UsbConfiguration* configuration)
{
    QList<int> found;
    for (int i = 0; i < configuration->interfacesFound(); ++i) {
        int present = 0;
        // Slots are numbered from 1. Every slot up to the limit is asked, not just as many as the
        // descriptor announces, so an endpoint kept beyond the announced count would show up too.
        for (int slot = 1; slot <= UsbInterface::MaxEndpoints; ++slot)
            present += configuration->interface(i)->endpoint(slot) ? 1 : 0;
        found.append(present);
    }
    return found;
}

} // namespace

class UsbDescriptorWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void malformedConfigurations_data();
    void malformedConfigurations();
    void onlyTwoConfigurationsAreRead();
    void truncatedTexts_data();
    void truncatedTexts();
    void shortDeviceDescriptor();
    void randomDescriptorSets();
    void randomCopiesReadNothingPastTheirEnd();
};

void UsbDescriptorWalkTest::malformedConfigurations_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("delivered"); // bytes that arrive of the full read; -1 all
    QTest::addColumn<QList<int>>("interfaces");

    // An interface descriptor takes 9 bytes and an endpoint 7, so this body is 9 + 14 = 23 bytes,
    // or 32 with the 9-byte configuration header. The cut positions in the rows below are worked
    // out from these sizes.
    const QByteArray good = interface(0, 0, 2) + endpoints(2);
    QTest::newRow("well formed") << configuration(good) << -1 << QList<int>{2};
    // A length of 0 would leave the walk standing on the same byte for ever. It has to end there,
    // so interface 1 behind it is not found although its own bytes are well formed.
    QTest::newRow("length 0 after an interface")
        << configuration(good + raw({0, 4}) + interface(1, 0, 1) + endpoints(1)) << -1 << QList<int>{2};
    // The same stop applies while endpoints are being collected: 0x81 is kept, and 0x83 behind the
    // zero length is not reached.
    QTest::newRow("length 0 inside an interface")
        << configuration(interface(0, 0, 3) + endpoint(0x81, 2) + raw({0, 5, 0x82, 2, 64, 0, 0}) + endpoint(0x83, 2))
        << -1 << QList<int>{1};
    QTest::newRow("length 1") << configuration(good + raw({1, 4, 0, 0})) << -1 << QList<int>{2};
    // The total is 9 + 23 + 5 = 37, while the second interface starts at 32 and needs 9 bytes. All
    // its bytes are built into the copy, but the total leaves it 5, so it must not be parsed.
    QTest::newRow("descriptor past the total length")
        << configuration(good + interface(1, 0, 1) + endpoints(1), 2, 9 + good.size() + 5) << -1 << QList<int>{2};
    // The total of 28 leaves 3 of the second endpoint's 7 bytes, so one endpoint remains of the
    // two announced.
    QTest::newRow("endpoint past the total length")
        << configuration(interface(0, 0, 2) + endpoints(2), 1, 9 + 9 + 7 + 3) << -1 << QList<int>{1};
    // The header claims 400 bytes but 44 arrive. The second interface lies at 32 to 40 and is
    // complete; its first endpoint has 3 bytes left, so the interface is kept with no endpoints.
    QTest::newRow("total past the copy") << configuration(good + interface(1, 0, 2) + endpoints(2), 2, 400)
                                         << 9 + good.size() + 12 << QList<int>{2, 0};
    QTest::newRow("copy cut inside the header") << configuration(good) << 5 << QList<int>{};
    QTest::newRow("total shorter than the header") << configuration(good, 1, 4) << -1 << QList<int>{};
    // Nine complete interfaces are announced and present; the ninth is dropped because of the
    // limit of eight, not because of damage.
    QTest::newRow("nine interfaces") << configuration([&] {
        QByteArray body;
        for (int i = 0; i < 9; ++i)
            body += interface(static_cast<quint8>(i), 0, 1) + endpoints(1);
        return body;
    }(), 9) << -1 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("twenty endpoints") << configuration(interface(0, 0, 20) + endpoints(20)) << -1 << QList<int>{15};
    QTest::newRow("short interface descriptor")
        << configuration(good + raw({5, 4, 1, 0, 1}) + endpoints(1)) << -1 << QList<int>{2};
    // A descriptor of endpoint type with 4 bytes is too short for an endpoint. It is not kept, and
    // neither is the good endpoint 0x83 that follows it.
    QTest::newRow("short endpoint descriptor")
        << configuration(interface(0, 0, 2) + endpoint(0x81, 2) + raw({4, 5, 0x82, 2}) + endpoint(0x83, 2)) << -1
        << QList<int>{1};
    QTest::newRow("endpoint count beyond the descriptors")
        << configuration(interface(0, 0, 4) + endpoints(2)) << -1 << QList<int>{2};
    // This row and the next pin a boundary: with twelve foreign descriptors between the interface
    // and its endpoints none of the endpoints is found, with eleven both are.
    QTest::newRow("twelve other descriptors before the endpoints") << configuration([&] {
        QByteArray body = interface(0, 0, 2);
        for (int i = 0; i < 12; ++i)
            body += raw({3, 0x21, 0});
        return body + endpoints(2);
    }()) << -1 << QList<int>{0};
    QTest::newRow("eleven other descriptors before the endpoints") << configuration([&] {
        QByteArray body = interface(0, 0, 2);
        for (int i = 0; i < 11; ++i)
            body += raw({3, 0x21, 0});
        return body + endpoints(2);
    }()) << -1 << QList<int>{2};
    // The length 200 covers the 2 header bytes and the 198 that follow. Being above 127, it also
    // shows that the length byte is taken as unsigned; as a signed value it would be negative and
    // could not be stepped over.
    QTest::newRow("long vendor descriptor skipped")
        << configuration(raw({200, 0x41}) + QByteArray(198, char(0x7F)) + good) << -1 << QList<int>{2};
    QTest::newRow("only the header") << configuration(QByteArray()) << -1 << QList<int>{};
}

void UsbDescriptorWalkTest::malformedConfigurations()
{
    QFETCH(QByteArray, copy);
    QFETCH(int, delivered);
    QFETCH(QList<int>, interfaces);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.descriptors[ConfigKey0] = copy;
    // A limit is entered only for rows that ask for one, because 0 would itself be a real limit:
    // nothing delivered.
    if (delivered >= 0)
        fake.deliveredLimit[ConfigKey0] = delivered;
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    const bool opened = device.open(0);
    // An open without an interface to select fails, the handle kept.
    QCOMPARE(opened, !interfaces.isEmpty());
    QVERIFY(device.isOpen());
    UsbConfiguration* configuration = device.configuration(0);
    QVERIFY(configuration);
    QCOMPARE(endpointsPerInterface(configuration), interfaces);
    // An interface's length counts its own 9-byte descriptor, so even one without endpoints
    // reaches 9.
    for (int i = 0; i < configuration->interfacesFound(); ++i)
        QVERIFY(configuration->interface(i)->totalLength() >= 9);
    // The stored copy is bounded by three values: the bytes the device has, the total in header
    // bytes 2 and 3 (low byte first), and the bytes delivered. With 55 bytes present, a total of
    // 400 and 44 delivered, 44 must be kept.
    int expectedCopy = std::min(copy.size(), int(Verdalo::UsbDriver::readLe16(
                                                 reinterpret_cast<const uchar*>(copy.constData()) + 2)));
    if (delivered >= 0)
        expectedCopy = std::min(expectedCopy, delivered);
    QCOMPARE(device.configurationCopy(0).size(), expectedCopy);
    QVERIFY(device.close());
}

void UsbDescriptorWalkTest::onlyTwoConfigurationsAreRead()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    // The device announces three configurations and the third has a well-formed descriptor too, so
    // its absence below can come only from the limit of two. The announced count is still reported
    // unchanged.
    fake.descriptors[DeviceKey] = device(0x1234, 0x206D, 3);
    fake.descriptors[ConfigKey1] = configuration(interface(0, 0, 1) + endpoints(1));
    fake.descriptors[ConfigKey2] = configuration(interface(0, 0, 3) + endpoints(3));
    UsbDriverDevice usb(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    QVERIFY(usb.open(0));
    QCOMPARE(usb.configurationCount(), quint8(3));
    QVERIFY(usb.configuration(0));
    QVERIFY(usb.configuration(1));
    QVERIFY(!usb.configuration(2));
    QCOMPARE(endpointsPerInterface(usb.configuration(1)), QList<int>{1});
    // A null third configuration could also mean that it was fetched and thrown away. Looking
    // through the recorded control transfers shows that it was not requested at all.
    for (const auto& request : driver.requestsWith(Verdalo::UsbDriver::Code::ControlTransfer)) {
        const auto block = Verdalo::UsbDriver::RequestBlock::read(reinterpret_cast<const uchar*>(request.input.constData()));
        QVERIFY(block.value != ConfigKey2);
    }
}

void UsbDescriptorWalkTest::truncatedTexts_data()
{
    QTest::addColumn<QByteArray>("languages");
    QTest::addColumn<int>("languagesDelivered");
    QTest::addColumn<QByteArray>("productString");
    QTest::addColumn<int>("productDelivered");
    QTest::addColumn<quint16>("language");
    QTest::addColumn<QString>("product");

    // Seven characters of two bytes after a 2-byte header make 16 bytes. A delivery limit of 6
    // therefore leaves two characters, and 7 leaves two and a half.
    const QByteArray box = string(QStringLiteral("DMX box"));
    // 0x0409 is chosen although it is second in the list. The next row cuts the list to 4 bytes,
    // so that 0x0407 is the one entry left and is taken instead.
    QTest::newRow("whole") << languages({0x0407, 0x0409}) << -1 << box << -1 << quint16(0x0409)
                           << QStringLiteral("DMX box");
    QTest::newRow("language list cut after the first entry")
        << languages({0x0407, 0x0409}) << 4 << box << -1 << quint16(0x0407) << QStringLiteral("DMX box");
    // Three bytes hold half a language entry, which is not used: the id stays 0. The product text
    // is still read with that id.
    QTest::newRow("language list cut inside the first entry")
        << languages({0x0407, 0x0409}) << 3 << box << -1 << quint16(0) << QStringLiteral("DMX box");
    QTest::newRow("language list of its header only") << raw({2, 3}) << -1 << box << -1 << quint16(0)
                                                      << QStringLiteral("DMX box");
    // The claimed 40 bytes are cut down to the 4 that arrived, which hold exactly one entry.
    QTest::newRow("language list claiming more than it has")
        << raw({40, 3, 0x07, 0x04}) << -1 << box << -1 << quint16(0x0407) << QStringLiteral("DMX box");
    QTest::newRow("language length 0") << raw({0, 3}) << -1 << box << -1 << quint16(0) << QStringLiteral("DMX box");
    QTest::newRow("string cut short") << languages({0x0409}) << -1 << box << 6 << quint16(0x0409) << QStringLiteral("DM");
    // Here the low byte of X has arrived without its high byte. The lone byte is kept as a
    // character with a high byte of 0, so the text is DMX and not DM.
    QTest::newRow("string cut inside a character")
        << languages({0x0409}) << -1 << box << 7 << quint16(0x0409) << QStringLiteral("DMX");
    QTest::newRow("string claiming more than it has")
        << languages({0x0409}) << -1 << raw({255, 3, 'A', 0, 'B', 0}) << -1 << quint16(0x0409) << QStringLiteral("AB");
    QTest::newRow("string of another type") << languages({0x0409}) << -1 << raw({6, 4, 'A', 0, 'B', 0}) << -1
                                            << quint16(0x0409) << QString();
    QTest::newRow("string of its header only") << languages({0x0409}) << -1 << raw({2, 3}) << -1 << quint16(0x0409)
                                               << QString();
    QTest::newRow("string header cut") << languages({0x0409}) << -1 << box << 1 << quint16(0x0409) << QString();
    // 253 bytes follow the header, an odd number: 126 whole characters of 0x7A7A use 252 of them,
    // and the last byte becomes the character 0x7A.
    QTest::newRow("string of 255 bytes") << languages({0x0409}) << -1 << raw({255, 3}) + QByteArray(253, 'z') << -1
                                         << quint16(0x0409) << QString(126, QChar(0x7A7A)) + QChar(0x7A);
}

void UsbDescriptorWalkTest::truncatedTexts()
{
    QFETCH(QByteArray, languages);
    QFETCH(int, languagesDelivered);
    QFETCH(QByteArray, productString);
    QFETCH(int, productDelivered);
    QFETCH(quint16, language);
    QFETCH(QString, product);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.descriptors[LanguageKey] = languages;
    if (languagesDelivered >= 0)
        fake.deliveredLimit[LanguageKey] = languagesDelivered;
    fake.descriptors[ProductKey] = productString;
    if (productDelivered >= 0)
        fake.deliveredLimit[ProductKey] = productDelivered;
    UsbDriverDevice usb(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    QVERIFY(usb.open(0));
    QCOMPARE(usb.languageId(), language);
    QCOMPARE(usb.product(), product);
    // The manufacturer string is left as the box has it, so damage to the language list or the
    // product text must not spill over into it.
    QCOMPARE(usb.manufacturer(), QStringLiteral("Maker"));
}

void UsbDescriptorWalkTest::shortDeviceDescriptor()
{
    // Only the first eight bytes arrive: no vendor, no configurations.
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    // Byte 7, the last to arrive, holds the packet size of endpoint 0, which is why 64 is still
    // reported below. The vendor id begins at byte 8 and the configuration count is byte 17, so
    // both stay 0.
    fake.deliveredLimit[DeviceKey] = 8;
    UsbDriverDevice usb(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    QVERIFY(!usb.open(0));
    // The failed open keeps its handle, so the caller still has to close the device; the driver's
    // handle count is checked after that.
    QVERIFY(usb.isOpen());
    QCOMPARE(usb.vendorId(), quint16(0));
    QCOMPARE(usb.configurationCount(), quint8(0));
    QCOMPARE(usb.ep0MaxPacketSize(), quint8(64));
    QVERIFY(usb.close());
    QCOMPARE(driver.openHandles(), 0);
}

namespace {

// A descriptor set that is mostly well formed, with random damage: cut,
// lengths changed, bytes overwritten, descriptors of any type.
QByteArray randomConfiguration(QRandomGenerator& random)
{
    QByteArray body;
    // The upper bound of bounded is exclusive: 0 to 39 pieces, and below a draw of 0 to 4 in which
    // endpoints take two of the five values and 4 falls to the default.
    const int pieces = random.bounded(0, 40);
    for (int i = 0; i < pieces; ++i) {
        switch (random.bounded(0, 5)) {
        case 0:
            body += interface(static_cast<quint8>(random.bounded(0, 4)), static_cast<quint8>(random.bounded(0, 3)),
                              static_cast<quint8>(random.bounded(0, 32)));
            break;
        case 1:
        case 2:
            body += endpoint(static_cast<quint8>(random.bounded(0, 256)), static_cast<quint8>(random.bounded(0, 8)),
                             static_cast<quint16>(random.bounded(0, 0x10000)));
            break;
        case 3: {
            const int length = random.bounded(0, 12);
            QByteArray other(length, '\0');
            for (char& c : other)
                c = static_cast<char>(random.bounded(0, 256));
            // Half the time the first byte is the true length, so the walk can step over the
            // piece; otherwise it is random and may lead into the middle of a later one. An empty
            // piece has no first byte to set.
            if (length > 0)
                other[0] = static_cast<char>(random.bounded(0, 2) ? length : random.bounded(0, 256));
            body += other;
            break;
        }
        default:
            // Lengths 0 and 1 cannot cover the two bytes of a header and 2 covers exactly those,
            // so this piece tests where a walk has to stop.
            body += raw({random.bounded(0, 3), random.bounded(0, 8)});
            break;
        }
    }
    const int damage = random.bounded(0, 4);
    // Up to three bytes are overwritten wherever they fall. An empty body has no position to draw,
    // hence the second condition.
    for (int i = 0; i < damage && !body.isEmpty(); ++i)
        body[random.bounded(0, body.size())] = static_cast<char>(random.bounded(0, 256));
    int total = 9 + body.size();
    // One set in three gets a total unrelated to its size, which may lie inside the header or far
    // past the end.
    if (random.bounded(0, 3) == 0)
        total = random.bounded(0, 0x10000);
    QByteArray copy = configuration(body, static_cast<quint8>(random.bounded(0, 10)), total);
    // The extra 1 lets the full size be drawn as well, so the cut ranges from nothing left to
    // nothing removed.
    if (random.bounded(0, 4) == 0)
        copy.truncate(random.bounded(0, copy.size() + 1));
    return copy;
}

QByteArray randomBytes(QRandomGenerator& random, int maximum)
{
    QByteArray bytes(random.bounded(0, maximum + 1), '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(0, 256));
    return bytes;
}

} // namespace

void UsbDescriptorWalkTest::randomDescriptorSets()
{
    QRandomGenerator random(0x5EED1234);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = driver.addDevice();
    int opened = 0;
    for (int round = 0; round < 10000; ++round) {
        // One fake device serves every round, so whatever the last round stored must go first; a
        // stale limit would otherwise cut this round's descriptors.
        fake.descriptors.clear();
        fake.deliveredLimit.clear();
        QByteArray deviceBytes = device(0x1234, static_cast<quint16>(round), static_cast<quint8>(random.bounded(0, 5)),
                                        static_cast<quint8>(random.bounded(0, 256)), 1, 2, static_cast<quint8>(random.bounded(0, 4)));
        // The random bytes may be fewer or more than the 18 of a standard device descriptor, and
        // may be none.
        if (random.bounded(0, 8) == 0)
            deviceBytes = randomBytes(random, 24);
        fake.descriptors[DeviceKey] = deviceBytes;
        for (quint16 key : {ConfigKey0, ConfigKey1, ConfigKey2}) {
            if (random.bounded(0, 6) != 0)
                fake.descriptors[key] = randomConfiguration(random);
        }
        fake.descriptors[LanguageKey] = random.bounded(0, 2) ? randomBytes(random, 12) : languages({0x0409});
        for (quint16 key : {quint16(0x0301), ProductKey, quint16(0x0303)})
            fake.descriptors[key] = random.bounded(0, 2) ? randomBytes(random, 300) : string(QStringLiteral("text"));
        for (auto it = fake.descriptors.cbegin(); it != fake.descriptors.cend(); ++it) {
            if (random.bounded(0, 5) == 0)
                fake.deliveredLimit[it.key()] = random.bounded(0, it.value().size() + 1);
        }
        fake.alternateSetting = static_cast<quint8>(random.bounded(0, 3));
        fake.driverVersion = random.bounded(0, 2) ? 0x01050500u : 0x01000000u;
        // Cleared just before the open, so that the bound on requests below applies to one round
        // and not to the running total.
        driver.requests.clear();

        UsbDriverDevice usb(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
        if (usb.open(0))
            ++opened;
        QVERIFY(usb.isOpen());
        fake.pipes.clear();
        for (int address = 0; address < 256; address += random.bounded(1, 40))
            fake.pipes[quint8(address)] = static_cast<FakeUsbDevice::Pipe>(random.bounded(0, 5));
        // Bounded work: a walk that looped would make a request count or the
        // round's time explode; the structures stay within their limits.
        QVERIFY(driver.requests.size() < 40);
        for (int c = 0; c < UsbDriverDevice::MaxConfigurations; ++c) {
            const UsbConfiguration* configuration = usb.configuration(c);
            if (!configuration)
                continue;
            QVERIFY(configuration->interfacesFound() <= UsbConfiguration::MaxInterfaces);
            QVERIFY(usb.configurationCopy(c).size() <= 0xFFFF);
            for (int i = 0; i < configuration->interfacesFound(); ++i) {
                const UsbInterface* interface = configuration->interface(i);
                QVERIFY(interface->totalLength() <= usb.configurationCopy(c).size());
                QVERIFY(interface->alternateSettingCount() >= 1);
            }
        }
        for (int position = 1; position <= UsbInterface::MaxEndpoints; ++position) {
            UsbEndpoint* endpoint = usb.endpoint(position);
            if (!endpoint)
                continue;
            QVERIFY(endpoint->attributes() <= 3);
            // Whatever count the driver reports, a transfer moves no more
            // than was asked into a buffer of exactly that size.
            const qint64 counts[] = {-1, 0, random.bounded(0, 120), 0xFFFFFFF0};
            fake.reportedBytes = counts[random.bounded(0, 4)];
            fake.inData[endpoint->address()] = randomBytes(random, 80);
            const int asked = random.bounded(0, 64);
            // A request for 0 bytes still gets a one-byte block; from 1 upwards the block has
            // exactly the requested size, so a write past it is visible to the sanitizer.
            std::unique_ptr<uchar[]> buffer(new uchar[size_t(std::max(1, asked))]());
            int length = asked;
            endpoint->setTimeout(static_cast<quint32>(random.bounded(0, 3000)));
            endpoint->transfer(buffer.get(), length);
            QVERIFY(length >= 0 && length <= asked);
        }
        // Put back before closing, because the fake is shared with the following rounds.
        fake.reportedBytes = -1;
        if (usb.isOpen())
            QVERIFY(usb.close());
        // The device object is still alive here, so the handles must have been released by the
        // close and not by its destructor.
        QCOMPARE(driver.openHandles(), 0);
    }
    // The sets are not all broken: some open.
    QVERIFY(opened > 100);
}

void UsbDescriptorWalkTest::randomCopiesReadNothingPastTheirEnd()
{
    // Each copy lives in a heap block of exactly its size, so the sanitizer
    // sees a read of even one byte past it (a byte array's own spare room
    // would hide that).
    QRandomGenerator random(0xC0FFEE);
    FakeUsbDriver driver;
    auto link = std::make_shared<UsbDriverLink>(driver);
    int interfacesSeen = 0;
    for (int round = 0; round < 10000; ++round) {
        const QByteArray source = randomConfiguration(random);
        // An empty source gets a one-byte block, the one case in which the block is larger than
        // the copy.
        std::unique_ptr<uchar[]> exact(new uchar[size_t(std::max(1, source.size()))]);
        std::memcpy(exact.get(), source.constData(), size_t(source.size()));
        // This array is a view of the block and copies nothing, so the block must outlive both it
        // and the configuration. Being declared first, the block is released last.
        const QByteArray copy = QByteArray::fromRawData(reinterpret_cast<const char*>(exact.get()), source.size());
        UsbConfiguration configuration(copy, link);
        QVERIFY(configuration.interfacesFound() <= UsbConfiguration::MaxInterfaces);
        for (int i = 0; i < configuration.interfacesFound(); ++i) {
            const UsbInterface* interface = configuration.interface(i);
            QVERIFY(interface->totalLength() <= copy.size());
            QVERIFY(interface->usedSlots() <= UsbInterface::MaxEndpoints);
            for (int slot = 1; slot <= UsbInterface::MaxEndpoints; ++slot) {
                // The packet size field has 11 bits for the size, at most 2047, and 2 bits for
                // extra transactions, giving at most 4 in all. The bound is thus 8188, even for a
                // generated field of 0xFFFF.
                if (const UsbEndpoint* endpoint = interface->endpoint(slot))
                    QVERIFY(endpoint->maxPacketSize() <= 2047 * 4);
            }
            ++interfacesSeen;
        }
    }
    // Without this floor the test could pass by finding no interfaces and checking nothing inside
    // the loops.
    QVERIFY(interfacesSeen > 1000);
}

VERDALO_TEST_MAIN(UsbDescriptorWalkTest)

#include "tst_usbdescriptorwalk.moc"
