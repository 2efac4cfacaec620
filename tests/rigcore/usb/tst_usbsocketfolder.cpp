// The driver's socket folder against a simulator run as a child process:
// listing, opening, a bulk transfer each way, and a time-out with its abort,
// through the device library's own choice of driver.

#include "messagecapture.h"
#include "socketfolderdriver.h"
#include "testenvironment.h"
#include "usb/usbbulkendpoint.h"
#include "usb/usbdriverdevice.h"
#include "usb/usbdriverselection.h"
#include "usbdrivercodes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZRRigcore;

// Runs the driver and the device classes above it against one simulator process that serves two
// sockets in a temporary folder. initTestCase() names the folder in the environment and starts the
// simulator, and the tests then reach it through processUsbDriver() or UsbDriverDevice, or through
// a driver of their own. Folder and simulator are shared by all tests, which Qt Test runs in the
// order declared. simulatorGoneFailsRequests() has to stay last, because it kills the simulator
// and nothing starts it again.
class UsbSocketFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsTheSocketsInNameOrder();
    void opensAndMovesDataEachWay();
    void timeOutAbortsAndKeepsTheStreamInStep();
    void unreachableSocketDoesNotOpen();
    void simulatorGoneFailsRequests();

private:
    QString socketPath(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    QProcess simulator;
};

void UsbSocketFolderTest::initTestCase()
{
    QVERIFY(folder.isValid());
    // The device library picks the socket folder from the environment.
    qputenv(UsbDriverBusVariable, QFile::encodeName(folder.path()));
    // A plain file among the sockets: the listing must leave it out and open() must refuse it.
    QFile notes(socketPath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Each socket path is followed by its product id. b.sock is given first, so a listing in name
    // order cannot come from the order of the arguments.
    simulator.start(QStringLiteral(USB_DRIVER_SIM),
                    {socketPath("b.sock"), QStringLiteral("0002"), socketPath("a.sock"), QStringLiteral("0001")});
    QVERIFY(simulator.waitForStarted());
    // A started process may not have created its sockets yet, so wait for both files.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath("a.sock")) && QFile::exists(socketPath("b.sock")), 10000);
}

void UsbSocketFolderTest::cleanupTestCase()
{
    // Already stopped after the last test; still running when that test was not reached or not
    // selected.
    if (simulator.state() != QProcess::NotRunning) {
        simulator.kill();
        simulator.waitForFinished();
    }
}

void UsbSocketFolderTest::listsTheSocketsInNameOrder()
{
    Verdalo::UsbDriver::Driver& driver = processUsbDriver();
    // The cast shows that the environment variable set in initTestCase() led to the socket folder.
    QVERIFY(dynamic_cast<Verdalo::UsbDriver::SocketFolderDriver*>(&driver));
    QCOMPARE(driver.deviceInterfaces(UsbDriverDevice::DriverInterfaceClass),
             (QStringList{socketPath("a.sock"), socketPath("b.sock")}));
    QVERIFY(driver.deviceInterfaces(QUuid::createUuid()).isEmpty());
}

void UsbSocketFolderTest::opensAndMovesDataEachWay()
{
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, true);
    QVERIFY(device.isOpen());
    QCOMPARE(device.countDevices(), quint8(2));
    QCOMPARE(device.vendorId(), quint16(0x1234));
    QCOMPARE(device.productId(), quint16(0x0001));
    QCOMPARE(device.product(), QStringLiteral("Simulated box"));
    QCOMPARE(device.serialNumber(), QStringLiteral("SIM1"));
    QCOMPARE(device.languageId(), quint16(1033));
    QCOMPARE(device.driverVersion(), quint32(0x01050500));
    QVERIFY(device.isHighSpeed());
    QVERIFY(device.bulkInEndpoint() && device.bulkOutEndpoint());
    QVERIFY(device.bulkOutEndpoint()->isDirect());

    // One byte more than the 512-byte bulk packet of high-speed USB, so the data does not end on a
    // packet boundary. Since 7 and 256 share no factor, the pattern repeats only after 256 bytes,
    // and a shifted or lost piece shows.
    QByteArray frame(513, '\0');
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<char>(i * 7);
    int length = frame.size();
    QVERIFY(device.bulkOutEndpoint()->transfer(reinterpret_cast<uchar*>(frame.data()), length));
    QCOMPARE(length, 513);
    // The simulator hands back what was written. The larger buffer shows that length goes in as
    // the capacity, 600, and comes out as the bytes moved, 513.
    QByteArray back(600, '\0');
    length = back.size();
    QVERIFY(device.bulkInEndpoint()->transfer(reinterpret_cast<uchar*>(back.data()), length));
    QCOMPARE(length, 513);
    QCOMPARE(back.left(513), frame);

    // Opens the second socket in name order while the first is still open; product id 2 proves the
    // switch.
    QVERIFY(device.open(1));
    QCOMPARE(device.productId(), quint16(0x0002));
    QVERIFY(device.close());
}

void UsbSocketFolderTest::timeOutAbortsAndKeepsTheStreamInStep()
{
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, true);
    QVERIFY(device.isOpen());
    device.bulkInEndpoint()->setTimeout(100);
    uchar in[64] = {};
    int length = 64;
    QElapsedTimer elapsed;
    elapsed.start();
    // Nothing has been written for the simulator to hand back, so the read has to run into its 100
    // ms limit. The elapsed time tells this apart from a request refused at once.
    QVERIFY(!device.bulkInEndpoint()->transfer(in, length));
    QVERIFY(elapsed.elapsed() >= 100);
    QCOMPARE(length, 0);
    // The simulator answered the transfer, then the abort: the device is
    // still open and the next answers belong to the next requests.
    QVERIFY(device.isOpen());
    uchar out[3] = {'a', 'b', 'c'};
    length = 3;
    QVERIFY(device.bulkOutEndpoint()->transfer(out, length));
    // length was left at 3 by the write and must be the buffer's capacity again.
    length = 64;
    QVERIFY(device.bulkInEndpoint()->transfer(in, length));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(in), length), QByteArray("abc"));
}

void UsbSocketFolderTest::unreachableSocketDoesNotOpen()
{
    Verdalo::UsbDriver::SocketFolderDriver driver(folder.path(), UsbDriverDevice::DriverInterfaceClass);
    QCOMPARE(driver.open(socketPath("notes.txt")), Verdalo::UsbDriver::InvalidHandle);
    QCOMPARE(driver.open(socketPath("missing.sock")), Verdalo::UsbDriver::InvalidHandle);
    // 200 characters do not fit in the path field of a Unix socket address, 108 bytes on Linux.
    QCOMPARE(driver.open(QString(200, QLatin1Char('x'))), Verdalo::UsbDriver::InvalidHandle);
    quint32 returned = 7;
    uchar byte = 0;
    // This driver has opened nothing, so 42 is no handle of its own; the count must still drop
    // from 7 to 0.
    QVERIFY(!driver.request(42, Verdalo::UsbDriver::Code::DriverValue, &byte, 1, &byte, 1, &returned));
    QCOMPARE(returned, 0u);
}

void UsbSocketFolderTest::simulatorGoneFailsRequests()
{
    UsbDriverDevice device(0, UsbDriverDevice::DriverInterfaceClass, true);
    QVERIFY(device.isOpen());
    simulator.kill();
    // kill() does not wait. Once the process has ended, the system has closed its sockets, so the
    // transfer meets a dead peer.
    QVERIFY(simulator.waitForFinished());
    uchar in[8] = {};
    int length = 8;
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!device.bulkInEndpoint()->transfer(in, length));
    QCOMPARE(length, 0);
    // No waiting out the whole time-out for a peer that is gone.
    QVERIFY(elapsed.elapsed() < 5000);
}

VERDALO_TEST_MAIN(UsbSocketFolderTest)

#include "tst_usbsocketfolder.moc"
