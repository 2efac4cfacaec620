// The USB driver client against the fake driver: opening, what is read at
// open, the requests transfers make, time-outs and aborts, and closing.

#include "fakeusbdriver.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "usb/usbbulkendpoint.h"
#include "usb/usbconfiguration.h"
#include "usb/usbcontrolendpoint.h"
#include "usb/usbdriverdevice.h"
#include "usb/usbinterface.h"
#include "usb/usbinterruptendpoint.h"
#include "usb/usbisocendpoint.h"
#include "usbdescriptors.h"
#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ZRRigcore;
using Verdalo::Testing::FakeUsbDevice;
using Verdalo::Testing::FakeUsbDriver;
using Verdalo::Testing::MessageCapture;
namespace Code = Verdalo::UsbDriver::Code;

namespace {

// The constructor is told not to open, so the one open made here is the explicit one with the
// given index. Its result is dropped: a test that depends on success has to check isOpen() itself.
// The device works through the driver passed in until it is destroyed, so the caller must declare
// the driver first and let it die last.
std::unique_ptr<UsbDriverDevice> openedDevice(FakeUsbDriver& driver, quint8 index = 0,
                                              UsbDriverDevice::Window window = 0)
{
    auto device = std::make_unique<UsbDriverDevice>(window, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    device->open(index);
    return device;
}

// Spaces only group the digits. Fields of more than one byte have to be spelled low byte first, as
// they lie in the request: the length 18 is written 1200, not 0012.
QByteArray bytesOf(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace

// The class has no fields, and each test builds its own fake driver, so no state passes from one
// test to the next. Qt Test calls a slot ending in _data first and then runs the slot of the same
// name once per row; renaming one of a pair without the other breaks that link.
class UsbDriverDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void noDeviceMeansEveryOpenFails();
    void openAtTheCountFailsWithoutAHandle();
    void deviceCountStopsAt255();
    void openReadsTheDescriptorsStringsAndDriverValues();
    void stringIndexZeroNamesNoString();
    void controlDataStageIsBounded();
    void languageChoice_data();
    void languageChoice();
    void transferModeFollowsTheDriverVersion_data();
    void transferModeFollowsTheDriverVersion();
    void directBlockByteForByte();
    void pendingTransfersMoveTheirData_data();
    void pendingTransfersMoveTheirData();
    void controlTimeoutInSeconds_data();
    void controlTimeoutInSeconds();
    void timedOutTransferIsAborted_data();
    void timedOutTransferIsAborted();
    void failingPipeFailsAtOnce();
    void bytesMovedStayWithinTheRequest_data();
    void bytesMovedStayWithinTheRequest();
    void statusWordFailsABufferedTransfer();
    void endpointKindsByAttributeByte();
    void firstEndpointOfEachKindAndDirection();
    void alternateSettingSelectsTheInterface();
    void packetsPerMicroframeMultiplyTheSize_data();
    void packetsPerMicroframeMultiplyTheSize();
    void isocWithoutPacketSizeRefusesTransfers();
    void isocPacketList();
    void closedDeviceReachesNoDriver();
    void failingClose_data();
    void failingClose();
    void destroyingNeverThrows();
    void openOverAnOpenDeviceClosesItFirst();
};

void UsbDriverDeviceTest::noDeviceMeansEveryOpenFails()
{
    FakeUsbDriver driver;
    // Passing true makes the constructor itself try to open, so the checks below also cover an
    // attempt that fails during construction.
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, true, &driver);
    QCOMPARE(device.countDevices(), quint8(0));
    // The index is a quint8, so 254 and 255 are the top of its range. With no devices even these
    // must be turned down, just as 0 and 1 are.
    for (int index : {0, 1, 254, 255})
        QVERIFY2(!device.open(static_cast<quint8>(index)), qPrintable(QString::number(index)));
    QVERIFY(!device.isOpen());
    QCOMPARE(driver.openHandles(), 0);
    // Without a handle there is nothing to send a request to, so the failed opens must leave the
    // fake's log empty.
    QVERIFY(driver.requests.isEmpty());
}

void UsbDriverDeviceTest::openAtTheCountFailsWithoutAHandle()
{
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    UsbDescriptors::addBox(driver, 0x1234, 0x0001);
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    QCOMPARE(device.countDevices(), quint8(2));
    // Two boxes have the indexes 0 and 1, so 2 is the first one out of range. It must be refused
    // before a handle is taken, or the handle would be left behind.
    QVERIFY(!device.open(2));
    QCOMPARE(driver.openHandles(), 0);
    QVERIFY(!device.isOpen());
    QVERIFY(device.open(1));
    QCOMPARE(driver.openHandles(), 1);
    QCOMPARE(device.deviceNumber(), quint8(1));
    QCOMPARE(device.productId(), quint16(0x0001));
    QVERIFY(device.close());
    QCOMPARE(driver.openHandles(), 0);
    // Closing puts the device number back to 0, so the 1 from the last open does not linger.
    QCOMPARE(device.deviceNumber(), quint8(0));
}

void UsbDriverDeviceTest::deviceCountStopsAt255()
{
    FakeUsbDriver driver;
    // The count is returned as a quint8. Cut down to eight bits, 300 would come out as 300 - 256 =
    // 44; the count has to stick at 255 instead.
    for (int i = 0; i < 300; ++i)
        UsbDescriptors::addBox(driver);
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, false, &driver);
    QCOMPARE(device.countDevices(), quint8(255));
    // With a count of 255 the last usable index is 254. The path shows that this very box was
    // opened and not one with a wrapped index.
    QVERIFY(device.open(254));
    QCOMPARE(device.devicePath(), QStringLiteral("fake:254"));
}

// One successful open must fill in everything the getters return: descriptor fields, strings,
// driver values and the endpoint shortcuts. The expected figures are those of the default box
// apart from the two ids given here. The second half checks that closing takes it all away again.
void UsbDriverDeviceTest::openReadsTheDescriptorsStringsAndDriverValues()
{
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver, 0xABCD, 0x206D);
    auto device = openedDevice(driver);
    QVERIFY(device->isOpen());
    QCOMPARE(device->vendorId(), quint16(0xABCD));
    QCOMPARE(device->productId(), quint16(0x206D));
    QCOMPARE(device->usbRelease(), quint16(0x0200));
    QCOMPARE(device->deviceRelease(), quint16(0x0104));
    QCOMPARE(device->ep0MaxPacketSize(), quint8(64));
    QCOMPARE(device->configurationCount(), quint8(1));
    QCOMPARE(device->manufacturer(), QStringLiteral("Maker"));
    QCOMPARE(device->product(), QStringLiteral("DMX box"));
    QCOMPARE(device->serialNumber(), QStringLiteral("0042"));
    QCOMPARE(device->driverVersion(), quint32(0x01050500));
    QCOMPARE(device->driverInterfaceVersion(), quint32(0x00010000));
    QCOMPARE(device->driverValue(), quint8(7));
    QVERIFY(device->firstDriverName().startsWith("one"));
    QVERIFY(device->isHighSpeed());
    QVERIFY(device->bulkInEndpoint());
    QVERIFY(device->bulkOutEndpoint());
    QCOMPARE(device->bulkInEndpoint()->address(), quint8(0x81));
    QCOMPARE(device->bulkOutEndpoint()->address(), quint8(0x02));
    // Endpoint 0 is not a separate object but the control endpoint itself. The cast gives both
    // sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(device->endpoint(0), static_cast<UsbEndpoint*>(device->controlEndpoint()));
    QCOMPARE(device->controlEndpoint()->maxPacketSize(), quint16(64));
    QCOMPARE(device->bulkInEndpoint()->timeout(), quint32(10000));

    // The device descriptor request: standard, device to host, 18 bytes, 5 s.
    const QByteArray first = driver.requestsWith(Code::ControlTransfer).first().input;
    // Read low byte first, the value is 0x0100: descriptor type 1 in the high byte, index 0 in the
    // low one. The twelve bytes are two single bytes, three 16-bit fields (value, index, length)
    // and the 32-bit time-out.
    QCOMPARE(first.left(12), bytesOf("80 06 0001 0000 1200 05000000"));

    QVERIFY(device->close());
    // After closing, the device descriptor keeps its 18 bytes but they are all zero, so code that
    // reads fields from it gets zeros and not the values of the closed device.
    QCOMPARE(device->deviceDescriptor(), QByteArray(18, '\0'));
    QVERIFY(!device->bulkInEndpoint());
    QVERIFY(!device->configuration(0));
    QCOMPARE(device->deviceCount(), quint8(0));
}

void UsbDriverDeviceTest::stringIndexZeroNamesNoString()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    // The last three arguments are the string indexes of manufacturer, product and serial number.
    // Only the product has one, so the other two must come back empty.
    fake.descriptors[FakeUsbDevice::descriptorKey(1, 0)] = UsbDescriptors::device(0x1234, 0x206D, 1, 64, 0, 2, 0);
    auto device = openedDevice(driver);
    QVERIFY(device->isOpen());
    // The language list is string 0; it is never read as a text.
    QCOMPARE(device->manufacturer(), QString());
    QCOMPARE(device->serialNumber(), QString());
    QCOMPARE(device->product(), QStringLiteral("DMX box"));
    int languageReads = 0;
    for (const auto& request : driver.requestsWith(Code::ControlTransfer)) {
        const auto block = Verdalo::UsbDriver::RequestBlock::read(reinterpret_cast<const uchar*>(request.input.constData()));
        // A descriptor request has the type in the high byte of the value and the index in the low
        // byte, so 0x0300 is string 0.
        languageReads += block.value == 0x0300 ? 1 : 0;
    }
    // Reading one string descriptor takes two requests, so two means a single read of the language
    // list. Treating index 0 as a real string for the manufacturer or the serial number would push
    // the count higher.
    QCOMPARE(languageReads, 2);
}

void UsbDriverDeviceTest::controlDataStageIsBounded()
{
    // The request block carries the data length in 16 bits.
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    auto device = openedDevice(driver);
    // Opening has already logged control requests. They are cleared so that the isEmpty() check
    // below speaks only for the oversized transfer.
    driver.requests.clear();
    std::vector<uchar> data(0x10000);
    int length = 0x10000;
    // 0x10000 is the first length that does not fit: in 16 bits it would become 0. The transfer
    // must be refused, not sent with a cut-down length.
    QVERIFY(!device->controlEndpoint()->transfer(data.data(), length));
    QCOMPARE(length, 0);
    QVERIFY(driver.requests.isEmpty());
    // The length is passed in and out, and the refused transfer has set it to 0, so it needs a new
    // value. 0xFFFF is the largest length the field can hold and must go through whole.
    length = 0xFFFF;
    QVERIFY(device->controlEndpoint()->transfer(data.data(), length));
    QCOMPARE(length, 0xFFFF);
}

void UsbDriverDeviceTest::languageChoice_data()
{
    QTest::addColumn<QList<quint16>>("offered");
    QTest::addColumn<quint16>("chosen");
    // 1033 is 0x0409, US English. It stands last in the list, so taking simply the first entry
    // would fail this row.
    QTest::newRow("1033 among others") << QList<quint16>{0x0407, 0x040C, 1033} << quint16(1033);
    QTest::newRow("without 1033: the first") << QList<quint16>{0x0407, 0x040C} << quint16(0x0407);
    // An empty list gives language 0, and the test then expects the strings to be requested and
    // read with that id all the same.
    QTest::newRow("none") << QList<quint16>{} << quint16(0);
}

void UsbDriverDeviceTest::languageChoice()
{
    QFETCH(QList<quint16>, offered);
    QFETCH(quint16, chosen);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    // Key (3, 0) is the language list. It is replaced before the device is opened because the
    // language is chosen while opening.
    fake.descriptors[FakeUsbDevice::descriptorKey(3, 0)] = UsbDescriptors::languages(offered);
    auto device = openedDevice(driver);
    QCOMPARE(device->languageId(), chosen);
    // The strings are asked for in that language.
    const auto controls = driver.requestsWith(Code::ControlTransfer);
    int stringRequests = 0;
    for (const auto& request : controls) {
        const auto block = Verdalo::UsbDriver::RequestBlock::read(reinterpret_cast<const uchar*>(request.input.constData()));
        // High byte 3 picks the string requests; a low byte other than 0 leaves out the language
        // list, which is not itself asked for in the chosen language.
        if ((block.value >> 8) == 3 && (block.value & 0xFF) != 0) {
            QCOMPARE(block.index, chosen);
            ++stringRequests;
        }
    }
    // Manufacturer, product and serial number at two requests each make six. The count also proves
    // that the comparison inside the loop really ran.
    QCOMPARE(stringRequests, 6);
    QCOMPARE(device->product(), QStringLiteral("DMX box"));
}

void UsbDriverDeviceTest::transferModeFollowsTheDriverVersion_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<bool>("versionAnswers");
    QTest::addColumn<quint32>("code");
    // 0x010504FF is one below 0x01050500, the first version that gets direct transfers, so this
    // row and the third one pin the limit from both sides.
    QTest::newRow("older driver") << quint32(0x010504FF) << true << Code::BufferedTransfer;
    // The version set here would be high enough, but the driver does not answer the question. An
    // unknown version must fall back to buffered transfers.
    QTest::newRow("no version") << quint32(0x01050500) << false << Code::BufferedTransfer;
    QTest::newRow("the direct version") << quint32(0x01050500) << true << Code::DirectTransfer;
    QTest::newRow("newer driver") << quint32(0x02000000) << true << Code::DirectTransfer;
}

void UsbDriverDeviceTest::transferModeFollowsTheDriverVersion()
{
    QFETCH(quint32, version);
    QFETCH(bool, versionAnswers);
    QFETCH(quint32, code);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    // Version and answer have to be set before the device opens, since the driver's version is
    // among the values read at that point.
    fake.driverVersion = version;
    fake.driverVersionAnswers = versionAnswers;
    fake.inData[0x81] = "reply";
    auto device = openedDevice(driver);

    uchar out[4] = {1, 2, 3, 4};
    int length = 4;
    QVERIFY(device->bulkOutEndpoint()->transfer(out, length));
    QCOMPARE(length, 4);
    QCOMPARE(fake.written[0x02], bytesOf("01020304"));
    uchar in[16] = {};
    length = 16;
    QVERIFY(device->bulkInEndpoint()->transfer(in, length));
    // The buffer had room for 16 bytes, but the device sent only the 5 of "reply". The length must
    // report what arrived, not what was asked for.
    QCOMPARE(length, 5);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(in), 5), QByteArray("reply"));

    const auto transfers = driver.requestsWith(code);
    QCOMPARE(transfers.size(), 2);
    const quint32 other = code == Code::DirectTransfer ? Code::BufferedTransfer : Code::DirectTransfer;
    // The mode holds for both directions: one OUT and one IN transfer use the expected code, and
    // none slips through with the other one.
    QVERIFY(driver.requestsWith(other).isEmpty());
    if (code == Code::BufferedTransfer) {
        // The data follows the block, in both directions.
        QCOMPARE(transfers[0].input.size(), 38 + 4);
        QCOMPARE(transfers[0].input.mid(38), bytesOf("01020304"));
        QCOMPARE(transfers[1].input.size(), 38 + 16);
        // The 32-bit field at 30 is the data offset. A value of 38 places the data right behind
        // the 38-byte block; an IN transfer reserves its 16 bytes there too, for the reply to land
        // in.
        QCOMPARE(Verdalo::UsbDriver::readLe32(reinterpret_cast<const uchar*>(transfers[1].input.constData()) + 30), 38u);
    }
}

// Pins the layout of the block, which the driver reads by byte position. A field moved, widened or
// left with stray content changes the bytes compared here.
void UsbDriverDeviceTest::directBlockByteForByte()
{
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    auto device = openedDevice(driver);
    uchar data[300] = {};
    int length = 300;
    QVERIFY(device->bulkOutEndpoint()->transfer(data, length));
    const auto request = driver.requestsWith(Code::DirectTransfer).first();
    // In direct mode the caller's 300 bytes are handed over as the request's output buffer, even
    // though this is an OUT transfer, and the input holds the block alone.
    QCOMPARE(request.outCapacity, 300u);
    // Endpoint address at 13; data offset 0 at 30 (the data is the caller's
    // buffer) and its length at 34; nothing else set.
    QCOMPARE(request.input, bytesOf("00 00 0000 0000 0000 00000000 00 02 00000000 00000000 00000000 00000000"
                                    "00000000 2C010000"));
}

void UsbDriverDeviceTest::pendingTransfersMoveTheirData_data()
{
    QTest::addColumn<quint32>("version");
    QTest::newRow("direct") << quint32(0x01050500);
    QTest::newRow("buffered") << quint32(0x01000000);
}

// Both pipes answer only after the request has been left pending, so each transfer has to wait and
// then fetch its result. Length and data must come out as they would for an immediate answer, in
// either transfer mode.
void UsbDriverDeviceTest::pendingTransfersMoveTheirData()
{
    QFETCH(quint32, version);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.driverVersion = version;
    fake.pipes[0x81] = FakeUsbDevice::Pipe::AnswersLater;
    fake.pipes[0x02] = FakeUsbDevice::Pipe::AnswersLater;
    fake.inData[0x81] = "late";
    auto device = openedDevice(driver);
    device->bulkInEndpoint()->setTimeout(250);

    uchar in[8] = {};
    int length = 8;
    QVERIFY(device->bulkInEndpoint()->transfer(in, length));
    QCOMPARE(length, 4);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(in), 4), QByteArray("late"));
    // Exactly one wait, with the endpoint's own time-out in milliseconds. This is checked before
    // the OUT transfer because that one waits as well and would add an entry.
    QCOMPARE(driver.waits, QList<int>{250});
    uchar out[3] = {9, 8, 7};
    length = 3;
    QVERIFY(device->bulkOutEndpoint()->transfer(out, length));
    QCOMPARE(length, 3);
    QCOMPARE(fake.written[0x02], bytesOf("090807"));
    // Both transfers ended within their time-out, so neither pipe may be aborted.
    QVERIFY(driver.requestsWith(Code::AbortPipe).isEmpty());
}

void UsbDriverDeviceTest::controlTimeoutInSeconds_data()
{
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<quint32>("seconds");
    QTest::newRow("0") << 0u << 0u;
    QTest::newRow("1") << 1u << 1u;
    // Plain division by 1000 would give 0 here. A time-out that is not 0 becomes at least 1
    // second, so it cannot be mistaken for the 0 of the first row.
    QTest::newRow("999") << 999u << 1u;
    QTest::newRow("1000") << 1000u << 1u;
    // Above one second the fraction is dropped: 2500 / 1000 gives 2, with no rounding up.
    QTest::newRow("2500") << 2500u << 2u;
}

void UsbDriverDeviceTest::controlTimeoutInSeconds()
{
    QFETCH(quint32, ms);
    QFETCH(quint32, seconds);
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    auto device = openedDevice(driver);
    UsbControlEndpoint* control = device->controlEndpoint();
    control->setTimeout(ms);
    // These three fields are packed into one byte: direction 1 in bit 7 (0x80), type 2 in bits 5
    // and 6 (0x40) and recipient 1 in the low bits (0x01), which together make 0xC1.
    control->direction = 1;
    control->requestType = 2;
    control->recipient = 1;
    control->request = 0x33;
    control->value = 0x1234;
    control->index = 0x0002;
    // The requests made while opening use the same control code, so without this first() below
    // would return one of those.
    driver.requests.clear();
    uchar data[6] = {};
    int length = 6;
    QVERIFY(control->transfer(data, length));
    QCOMPARE(length, 6);
    const auto request = driver.requestsWith(Code::ControlTransfer).first();
    // A control transfer carries its 6 data bytes behind the 38-byte block, although the default
    // driver version would make a bulk transfer direct.
    QCOMPARE(request.input.size(), 38 + 6);
    const auto block = Verdalo::UsbDriver::RequestBlock::read(reinterpret_cast<const uchar*>(request.input.constData()));
    QCOMPARE(block.requestType, quint8(0xC1));
    QCOMPARE(block.request, quint8(0x33));
    QCOMPARE(block.value, quint16(0x1234));
    QCOMPARE(block.index, quint16(0x0002));
    QCOMPARE(block.length, quint16(6));
    QCOMPARE(block.timeoutSeconds, seconds);
    QCOMPARE(block.endpointAddress, quint8(0));
}

void UsbDriverDeviceTest::timedOutTransferIsAborted_data()
{
    QTest::addColumn<int>("pipe");
    QTest::addColumn<bool>("staysOpen");
    // A driver that gives the transfer back after the abort keeps the
    // device; one that does not within the bound loses it.
    QTest::newRow("silent device, driver ends it at the abort")
        << int(FakeUsbDevice::Pipe::CompletesAfterAbort) << true;
    // This pipe does not finish even when aborted. The device then gives up its handle, so the
    // test expects isOpen() to be false and no handle to remain.
    QTest::newRow("transfer outlives its abort") << int(FakeUsbDevice::Pipe::Silent) << false;
}

// A bulk IN transfer runs into its time-out, and the test follows what is left of the device: the
// abort, the two waits, the handle, and then a transfer on another pipe. In the row that loses the
// device it goes on to reopen it, first with a failure and then successfully.
void UsbDriverDeviceTest::timedOutTransferIsAborted()
{
    QFETCH(int, pipe);
    QFETCH(bool, staysOpen);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.pipes[0x81] = static_cast<FakeUsbDevice::Pipe>(pipe);
    auto device = openedDevice(driver);
    device->bulkInEndpoint()->setTimeout(100);
    uchar in[64] = {};
    int length = 64;
    QVERIFY(!device->bulkInEndpoint()->transfer(in, length));
    QCOMPARE(length, 0);
    const auto aborts = driver.requestsWith(Code::AbortPipe);
    QCOMPARE(aborts.size(), 1);
    // The abort request is a single byte, the address of the pipe that hung, so the other pipes
    // are left alone.
    QCOMPARE(aborts.first().input, bytesOf("81"));
    // The transfer's own time-out, then the bounded wait after the abort.
    QCOMPARE(driver.waits, (QList<int>{100, 1000}));
    QCOMPARE(device->isOpen(), staysOpen);
    QCOMPARE(driver.openHandles(), staysOpen ? 1 : 0);

    const int before = driver.requests.size();
    uchar out[2] = {1, 2};
    length = 2;
    // The OUT pipe works normally in both rows. Its transfer therefore succeeds or fails purely by
    // whether the device is still open.
    QCOMPARE(device->bulkOutEndpoint()->transfer(out, length), staysOpen);
    if (!staysOpen) {
        // Every later request fails without reaching the driver.
        QVERIFY(!device->bulkInEndpoint()->abortPipe());
        QCOMPARE(driver.requests.size(), before);
        // Opening again starts afresh: nothing read before survives, even
        // when this open reads less.
        const QByteArray configuration = fake.descriptors.take(FakeUsbDevice::descriptorKey(2, 0));
        QVERIFY(!device->open(0));
        QVERIFY(!device->configuration(0));
        QVERIFY(!device->endpoint(0));
        QVERIFY(!device->bulkInEndpoint());
        fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] = configuration;
        // Removing the entry puts the pipe back to its normal behaviour; left silent, it would
        // make the transfer after the reopening time out once more.
        fake.pipes.remove(0x81);
        fake.inData[0x81] = "again";
        QVERIFY(device->open(0));
        QCOMPARE(driver.openHandles(), 1);
        QCOMPARE(device->endpoint(0), static_cast<UsbEndpoint*>(device->controlEndpoint()));
        length = 64;
        QVERIFY(device->bulkInEndpoint()->transfer(in, length));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(in), length), QByteArray("again"));
    }
    QVERIFY(device->close());
}

void UsbDriverDeviceTest::failingPipeFailsAtOnce()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.pipes[0x02] = FakeUsbDevice::Pipe::Fails;
    auto device = openedDevice(driver);
    uchar out[4] = {};
    int length = 4;
    QVERIFY(!device->bulkOutEndpoint()->transfer(out, length));
    QCOMPARE(length, 0);
    // An error reported straight away leaves nothing pending, so there is nothing to wait for and
    // nothing to abort. The reason stays readable on the endpoint afterwards.
    QVERIFY(driver.waits.isEmpty());
    QVERIFY(driver.requestsWith(Code::AbortPipe).isEmpty());
    QCOMPARE(device->bulkOutEndpoint()->errorCode(), quint32(UsbEndpoint::RequestFailed));
}

void UsbDriverDeviceTest::bytesMovedStayWithinTheRequest_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<int>("moved");
    // Buffered: the count includes the 38-byte block before the data.
    QTest::newRow("buffered, count below the data offset") << quint32(0x01000000) << qint64(10) << 0;
    QTest::newRow("buffered, count 0") << quint32(0x01000000) << qint64(0) << 0;
    QTest::newRow("buffered, count within") << quint32(0x01000000) << qint64(38 + 5) << 5;
    // Taking off 38 still leaves about four thousand million, so the count is cut to the 16 bytes
    // requested. In the row before, 43 - 38 gives 5.
    QTest::newRow("buffered, count past the request") << quint32(0x01000000) << qint64(0xFFFFFFF0) << 16;
    QTest::newRow("direct, count past the request") << quint32(0x01050500) << qint64(5000) << 16;
    // Direct transfers have no block in front of the data, so the reported 7 is used as it is.
    QTest::newRow("direct, count within") << quint32(0x01050500) << qint64(7) << 7;
}

void UsbDriverDeviceTest::bytesMovedStayWithinTheRequest()
{
    QFETCH(quint32, version);
    QFETCH(qint64, reported);
    QFETCH(int, moved);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.driverVersion = version;
    // The device offers 64 bytes, more than the 16 asked for, so a copy that trusts the reported
    // count has data to overrun with.
    fake.inData[0x81] = QByteArray(64, 'x');
    fake.reportedBytes = reported;
    auto device = openedDevice(driver);
    // One byte more than the transfer is told about. It starts as 0 and the device sends only 'x',
    // so a write past the request shows up in in[16].
    uchar in[17] = {};
    int length = 16;
    device->bulkInEndpoint()->transfer(in, length);
    QCOMPARE(length, moved);
    QCOMPARE(in[16], uchar(0));
}

void UsbDriverDeviceTest::statusWordFailsABufferedTransfer()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    // This version selects buffered mode, the path under test. The pipe itself is not set to fail:
    // the status in the returned block alone must turn the transfer into a failure, and it must
    // remain readable on the endpoint.
    fake.driverVersion = 0x01000000;
    fake.firstStatus = 0xC0000004;
    auto device = openedDevice(driver);
    uchar out[4] = {};
    int length = 4;
    QVERIFY(!device->bulkOutEndpoint()->transfer(out, length));
    QCOMPARE(device->bulkOutEndpoint()->firstStatus(), quint32(0xC0000004));
}

// The kind is taken from the whole attribute byte, not just its two low bits. 0x05 and 0x42 would
// pass for isochronous and bulk if masked, but they get no endpoint object. They still keep their
// place in the numbering, so those after them do not move up.
void UsbDriverDeviceTest::endpointKindsByAttributeByte()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    using namespace UsbDescriptors;
    fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] =
        configuration(interface(0, 0, 6) + endpoint(0x81, 0x05) + endpoint(0x82, 0x01) + endpoint(0x03, 0x02)
                      + endpoint(0x84, 0x03) + endpoint(0x05, 0x00) + endpoint(0x86, 0x42));
    auto device = openedDevice(driver);
    // From here on the local variable hides the descriptor builder of the same name, which is why
    // the descriptors are put together above it.
    UsbInterface* interface = device->configuration(0)->interface(0);
    QVERIFY(!interface->endpoint(1)); // 0x05: isochronous with synchronisation bits
    QVERIFY(dynamic_cast<UsbIsocEndpoint*>(interface->endpoint(2)));
    QVERIFY(dynamic_cast<UsbBulkEndpoint*>(interface->endpoint(3)));
    QVERIFY(dynamic_cast<UsbInterruptEndpoint*>(interface->endpoint(4)));
    QVERIFY(dynamic_cast<UsbControlEndpoint*>(interface->endpoint(5)));
    QVERIFY(!interface->endpoint(6));
    // Endpoint 1 has no object, so the first isochronous IN endpoint is the one at position 2.
    QCOMPARE(device->isocInEndpoint(), interface->endpoint(2));
    QVERIFY(!device->isocOutEndpoint());
    QCOMPARE(device->endpoint(3), interface->endpoint(3));
}

// The interface holds two endpoints for each pairing of kind and direction. Round 0 gives IN 0x81
// to 0x83 and OUT 0x04 to 0x06; round 1 gives IN 0x87 to 0x89 and OUT 0x0A to 0x0C. The shortcuts
// must all point into round 0, so a later endpoint may not replace an earlier one.
void UsbDriverDeviceTest::firstEndpointOfEachKindAndDirection()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    using namespace UsbDescriptors;
    QByteArray body = interface(0, 0, 12);
    for (int round = 0; round < 2; ++round) {
        for (quint8 kind : {1, 2, 3}) {
            body += endpoint(static_cast<quint8>(0x80 | (round * 6 + kind)), kind);
            body += endpoint(static_cast<quint8>(round * 6 + kind + 3), kind);
        }
    }
    fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] = configuration(body);
    auto device = openedDevice(driver);
    QCOMPARE(device->isocInEndpoint()->address(), quint8(0x81));
    QCOMPARE(device->isocOutEndpoint()->address(), quint8(0x04));
    QCOMPARE(device->bulkInEndpoint()->address(), quint8(0x82));
    QCOMPARE(device->bulkOutEndpoint()->address(), quint8(0x05));
    QCOMPARE(device->interruptInEndpoint()->address(), quint8(0x83));
    QCOMPARE(device->interruptOutEndpoint()->address(), quint8(0x06));
}

void UsbDriverDeviceTest::alternateSettingSelectsTheInterface()
{
    using namespace UsbDescriptors;
    // Three interface descriptors for two interfaces: number 0 with the settings 0 and 1, then
    // number 1 with one setting. The configuration lists them by position, so position 2 is
    // interface 1.
    const QByteArray body = interface(0, 0, 1) + endpoint(0x81, 2) + interface(0, 1, 1) + endpoint(0x82, 3)
        + interface(1, 0, 1) + endpoint(0x03, 2);
    struct Case
    {
        quint8 alternate;
        bool answers;
        int selected;
    };
    // The settings 0 and 1 select the positions 0 and 1. Setting 7 does not exist, and in the last
    // case the device does not answer; both stand for no selection, written as -1.
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 1}, Case{7, true, -1}, Case{0, false, -1}}) {
        FakeUsbDriver driver;
        FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
        fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] = configuration(body, 2);
        fake.alternateSetting = c.alternate;
        fake.alternateSettingAnswers = c.answers;
        auto device = openedDevice(driver);
        QVERIFY(device->isOpen());
        UsbConfiguration* configuration = device->configuration(0);
        // This counts descriptors, alternate settings included, so it is 3 although the
        // configuration declares 2 interfaces.
        QCOMPARE(configuration->interfacesFound(), 3);
        QCOMPARE(configuration->interface(0)->alternateSettingCount(), 2);
        QCOMPARE(configuration->interface(2)->alternateSettingCount(), 1);
        if (c.selected < 0) {
            QVERIFY(!device->endpoint(1));
            // Without a selected interface the device stays open but has no shortcuts. The bulk
            // OUT endpoint of interface 1 is not taken as a substitute either.
            QVERIFY(!device->bulkInEndpoint() && !device->interruptInEndpoint() && !device->bulkOutEndpoint());
        } else {
            QCOMPARE(device->currentInterface(), c.selected);
            QCOMPARE(device->endpoint(1), configuration->interface(c.selected)->endpoint(1));
        }
    }
}

// Bits 0 to 10 hold the packet size and bits 11 and 12 the number of additional packets per
// microframe. The endpoint reports the product: 0x1400 has 2 in the upper field, so 3 packets of
// 1024 bytes make 3072.
void UsbDriverDeviceTest::packetsPerMicroframeMultiplyTheSize_data()
{
    QTest::addColumn<quint16>("wMaxPacketSize");
    QTest::addColumn<quint16>("size");
    QTest::addColumn<quint16>("perMicroframe");
    QTest::newRow("plain 512") << quint16(0x0200) << quint16(512) << quint16(1);
    QTest::newRow("two of 1024") << quint16(0x0800 | 0x0400) << quint16(2048) << quint16(2);
    QTest::newRow("three of 1024") << quint16(0x1000 | 0x0400) << quint16(3072) << quint16(3);
    // 0x1810 has 3 in bits 11 and 12 and a size of 16, so the result is 4 * 16 = 64; the value 3
    // is not filtered out.
    QTest::newRow("bits 11-12 both set") << quint16(0x1800 | 0x0010) << quint16(64) << quint16(4);
    // 0xE000 sets bits 13 to 15, which belong to neither field, so only the 64 remains.
    QTest::newRow("upper bits ignored") << quint16(0xE000 | 0x0040) << quint16(64) << quint16(1);
}

void UsbDriverDeviceTest::packetsPerMicroframeMultiplyTheSize()
{
    QFETCH(quint16, wMaxPacketSize);
    QFETCH(quint16, size);
    QFETCH(quint16, perMicroframe);
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] = UsbDescriptors::configuration(
        UsbDescriptors::interface(0, 0, 1) + UsbDescriptors::endpoint(0x81, 1, wMaxPacketSize, 4));
    auto device = openedDevice(driver);
    QVERIFY(device->isocInEndpoint());
    QCOMPARE(device->isocInEndpoint()->maxPacketSize(), size);
    QCOMPARE(device->isocInEndpoint()->packetsPerMicroframe(), perMicroframe);
    QCOMPARE(device->isocInEndpoint()->interval(), quint8(4));
}

// With a packet size of 0 a transfer cannot be divided into packets. It must be refused in
// buffered and direct mode alike, before anything reaches the driver and with the length set to 0.
void UsbDriverDeviceTest::isocWithoutPacketSizeRefusesTransfers()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] =
        UsbDescriptors::configuration(UsbDescriptors::interface(0, 0, 1) + UsbDescriptors::endpoint(0x01, 1, 0));
    for (quint32 version : {0x01000000u, 0x01050500u}) {
        fake.driverVersion = version;
        auto device = openedDevice(driver);
        QVERIFY(device->isocOutEndpoint());
        // Each pass opens a new device, and the requests from that are cleared so that an empty
        // log means the transfer sent nothing.
        driver.requests.clear();
        uchar data[10] = {};
        int length = 10;
        QVERIFY(!device->isocOutEndpoint()->transfer(data, length, nullptr));
        QCOMPARE(length, 0);
        QVERIFY(driver.requests.isEmpty());
    }
}

void UsbDriverDeviceTest::isocPacketList()
{
    FakeUsbDriver driver;
    FakeUsbDevice& fake = UsbDescriptors::addBox(driver);
    fake.descriptors[FakeUsbDevice::descriptorKey(2, 0)] =
        UsbDescriptors::configuration(UsbDescriptors::interface(0, 0, 1) + UsbDescriptors::endpoint(0x01, 1, 100));
    fake.driverVersion = 0x01000000;
    auto device = openedDevice(driver);
    UsbIsocEndpoint* isoc = device->isocOutEndpoint();
    // 250 bytes in packets of 100 need three packets, the last one with 50 bytes. At 8 bytes for
    // each entry the list takes 24.
    QCOMPARE(isoc->packetListSize(250), 24u);
    uchar data[250] = {};
    data[0] = 0x5A;
    uchar packets[24] = {};
    int length = 250;
    QVERIFY(isoc->transfer(data, length, packets));
    QCOMPARE(length, 250);
    const QByteArray input = driver.requestsWith(Code::BufferedTransfer).first().input;
    // In buffered mode the packet list sits between block and data, so the data starts at 38 + 24
    // = 62. The marker 0x5A in the first data byte proves that it really lies at the offset the
    // block names.
    QCOMPARE(input.size(), 38 + 24 + 250);
    const auto block = Verdalo::UsbDriver::RequestBlock::read(reinterpret_cast<const uchar*>(input.constData()));
    QCOMPARE(block.packetListOffset, 38u);
    QCOMPARE(block.packetListLength, 24u);
    QCOMPARE(block.dataOffset, 62u);
    QCOMPARE(block.dataLength, 250u);
    QCOMPARE(input.at(62), char(0x5A));
}

void UsbDriverDeviceTest::closedDeviceReachesNoDriver()
{
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, true, &driver);
    QVERIFY(device.isOpen());
    QVERIFY(device.close());
    // Closing a device that is already closed counts as success, so callers need not check
    // isOpen() first.
    QVERIFY(device.close());
    QVERIFY(!device.isOpen());
    QCOMPARE(driver.openHandles(), 0);
}

void UsbDriverDeviceTest::failingClose_data()
{
    QTest::addColumn<bool>("notificationFails");
    QTest::addColumn<QString>("line");
    QTest::newRow("handle notification") << true << QStringLiteral("Failed to close the handle notification handle.");
    QTest::newRow("handle") << false << QStringLiteral("Failed to close handle to driver.");
}

// In each row one step of closing fails. The device must then remain as it was, handle included,
// so that the caller can go on using it or close it again later.
void UsbDriverDeviceTest::failingClose()
{
    QFETCH(bool, notificationFails);
    QFETCH(QString, line);
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    {
        auto device = openedDevice(driver, 0, 0x77);
        QVERIFY(device->isOpen());
        // With a window given, opening registers two notifications, one for the device interface
        // and one for the handle.
        QCOMPARE(driver.notificationsRegistered, 2);
        driver.handleNotificationRemovalFails = notificationFails;
        // Just one of the two failures is active per row, so the single captured line names the
        // step that went wrong.
        driver.closeFails = !notificationFails;
        MessageCapture capture;
        QVERIFY(!device->close());
        QCOMPARE(capture.lines(), QStringList{line});
        // The handle is kept: the device is still open and usable.
        QVERIFY(device->isOpen());
        QCOMPARE(driver.openHandles(), 1);
        QVERIFY(device->bulkOutEndpoint());
        uchar out[1] = {1};
        int length = 1;
        QVERIFY(device->bulkOutEndpoint()->transfer(out, length));
        // Opening over it is refused rather than losing the handle.
        QVERIFY(!device->open(0));
        QCOMPARE(driver.openHandles(), 1);
        driver.handleNotificationRemovalFails = false;
        driver.closeFails = false;
        QVERIFY(device->close());
        QCOMPARE(driver.openHandles(), 0);
    }
    // Checked after the inner block, when the destructor has run too. The total is 2 in both rows,
    // so the failed first close leads to neither a missing nor a repeated removal.
    QCOMPARE(driver.notificationsRemoved, 2);
}

// An exception leaving a destructor would end the whole test program, so failures during
// destruction may only be logged. The capture is declared outside the inner blocks because the
// messages appear when the device goes out of scope at their end.
void UsbDriverDeviceTest::destroyingNeverThrows()
{
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    driver.handleNotificationRemovalFails = true;
    driver.interfaceNotificationRemovalFails = true;
    MessageCapture capture;
    {
        auto device = openedDevice(driver, 0, 0x77);
        QVERIFY(device->isOpen());
    }
    // Both lines are expected: after the handle notification has failed, the destructor still goes
    // on to remove the device notification.
    QCOMPARE(capture.lines(), (QStringList{QStringLiteral("Failed to close the handle notification handle."),
                                           QStringLiteral("Failed to close the device notification handle.")}));
    capture.clear();
    driver.handleNotificationRemovalFails = false;
    driver.interfaceNotificationRemovalFails = false;
    // Now the notifications can be removed and only closing the handle fails, which must leave
    // exactly one line.
    driver.closeFails = true;
    {
        auto device = openedDevice(driver, 0, 0x77);
    }
    QCOMPARE(capture.lines(), QStringList{QStringLiteral("Failed to close handle to driver.")});
}

void UsbDriverDeviceTest::openOverAnOpenDeviceClosesItFirst()
{
    FakeUsbDriver driver;
    UsbDescriptors::addBox(driver);
    UsbDescriptors::addBox(driver, 0x1234, 0x0002);
    auto device = openedDevice(driver);
    // The second open goes through without an explicit close. One handle afterwards means that the
    // first was given back, and the product id shows that the values now come from the second box.
    QVERIFY(device->open(1));
    QCOMPARE(driver.openHandles(), 1);
    QCOMPARE(device->productId(), quint16(0x0002));
}

// The .moc include below is needed because the class with Q_OBJECT is declared in this source file
// and not in a header.
VERDALO_TEST_MAIN(UsbDriverDeviceTest)

#include "tst_usbdriverdevice.moc"
