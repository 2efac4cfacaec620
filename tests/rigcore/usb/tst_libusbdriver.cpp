// The user-space driver on the real USB bus: it builds, enumerates only the
// maker's vendor id (read from the settings at each use), and finds none of
// the maker's devices on a machine without them.

#include "librarysettings.h"
#include "libusbdriver.h"
#include "protocolsettings.h"
#include "testenvironment.h"
#include "usb/usbdriverdevice.h"
#include "usb/usbdriverselection.h"
#include "usbdrivercodes.h"

#include <QtTest>

using namespace ZRRigcore;
using Verdalo::Testing::LibrarySettings;

namespace {

// Exercises the libusb driver without hardware, in three steps: how the vendor id setting is
// parsed, what the driver chosen for the process reports, and how a driver built by hand refuses
// paths and handles it does not know. The setting tests share one key, written before the read and
// removed after it, so that one row's value does not reach the next.
const QString VendorKey = QStringLiteral("rigcore/maker_usb_vendor_id");

} // namespace

class LibusbDriverTest : public QObject
{
    Q_OBJECT

private slots:
    void vendorIdSetting_data();
    void vendorIdSetting();
    void withoutTheMakersDevicesCountIsZero();
    void unknownPathsAndHandlesFail();
};

void LibusbDriverTest::vendorIdSetting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint16>("vendor");
    QTest::newRow("missing") << QString() << quint16(0xFFFF);
    // Upper and lower case digits may be mixed: "1a2B" gives 0x1A2B.
    QTest::newRow("four digits") << QStringLiteral("1a2B") << quint16(0x1A2B);
    QTest::newRow("leading zeros") << QStringLiteral("0042") << quint16(0x0042);
    // The text must be exactly four digits long, so "42" falls back to 0xFFFF while "0042" above
    // gives 0x0042.
    QTest::newRow("too short") << QStringLiteral("42") << quint16(0xFFFF);
    QTest::newRow("too long") << QStringLiteral("12345") << quint16(0xFFFF);
    QTest::newRow("not hexadecimal") << QStringLiteral("12G4") << quint16(0xFFFF);
}

void LibusbDriverTest::vendorIdSetting()
{
    QFETCH(QString, text);
    QFETCH(quint16, vendor);
    // The null string of the "missing" row leaves the key unset, which is not the same as storing
    // an empty text.
    if (!text.isNull())
        LibrarySettings::set(VendorKey, text);
    QCOMPARE(ProtocolSettings::makerUsbVendorId(), vendor);
    LibrarySettings::remove(VendorKey);
}

void LibusbDriverTest::withoutTheMakersDevicesCountIsZero()
{
    // The variable is cleared before the process's driver is asked for; the cast below then proves
    // that the libusb driver was picked.
    qunsetenv(UsbDriverBusVariable);
    Verdalo::UsbDriver::Driver& driver = processUsbDriver();
    QVERIFY(dynamic_cast<Verdalo::UsbDriver::LibusbDriver*>(&driver));
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, true);
    QVERIFY(!device.isOpen());
    QCOMPARE(device.countDevices(), quint8(0));
    QVERIFY(!device.open(0));
    QVERIFY(driver.deviceInterfaces(QUuid::createUuid()).isEmpty());
}

void LibusbDriverTest::unknownPathsAndHandlesFail()
{
    // This driver gets its vendor id from the lambda, not the settings; 0xFFFF is also what an
    // unusable setting yields.
    Verdalo::UsbDriver::LibusbDriver driver(UsbDriverDevice::DriverInterfaceClass, [] { return quint16(0xFFFF); });
    QVERIFY(driver.deviceInterfaces(UsbDriverDevice::DriverInterfaceClass).isEmpty());
    QCOMPARE(driver.open(QStringLiteral("usb:250-9.9")), Verdalo::UsbDriver::InvalidHandle);
    uchar word[4] = {};
    quint32 returned = 0;
    // The only open on this driver failed, so it has given out no handle and the number 1 must be
    // refused by both request and close.
    QVERIFY(!driver.request(1, Verdalo::UsbDriver::Code::DriverVersion, word, 4, word, 4, &returned));
    QVERIFY(!driver.close(1));
}

VERDALO_TEST_MAIN(LibusbDriverTest)

#include "tst_libusbdriver.moc"
