// A discovery with devices that never answer beside good ones, on the
// socket folders of the USB driver and of the FTDI bus: a mute device reads
// every request and answers none, a deaf one never takes in its connection.
// Each silent device costs one time-out per discovery, is asked nothing more
// in it, and the good devices are still found. The time-outs are counted,
// not timed; the USB driver's waits are kept short.

#include "deafsocketdevice.h"
#include "enttec/enttecfactory.h"
#include "mutesocketdevice.h"
#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "sleeprecorder.h"
#include "socketfolderbus.h"
#include "socketfolderdriver.h"
#include "testenvironment.h"
#include "usb/tetherpodfactory.h"
#include "usb/usbdriverdevice.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

namespace {

const quint64 BoxSerial = 0x201;
const quint64 WidgetSerial = (Q_UINT64_C(0x454E) << 32) | 0x0A0B0C0D;

} // namespace

class TestSilentDevices : public QObject
{
    Q_OBJECT

    QString usbSocket(const char* name) const { return usbFolder.filePath(QString::fromLatin1(name)); }
    QString chipSocket(const char* name) const { return chipFolder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir usbFolder;
    QTemporaryDir chipFolder;
    QProcess box;
    QProcess widget;
    std::unique_ptr<MuteSocketDevice> muteUsb;
    std::unique_ptr<DeafSocketDevice> deafUsb;
    std::unique_ptr<MuteSocketDevice> muteChip;
    std::unique_ptr<DeafSocketDevice> deafChip;
    std::unique_ptr<Verdalo::UsbDriver::SocketFolderDriver> driver;
    std::unique_ptr<Verdalo::Ftdi::SocketFolderBus> bus;
    SleepRecorder sleeps;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(usbFolder.isValid());
        QVERIFY(chipFolder.isValid());
        box.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        box.start(QStringLiteral(TETHERPOD_SIM), {usbSocket("a-box.sock"), QString::number(BoxSerial, 16)});
        QVERIFY(box.waitForStarted());
        widget.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        widget.start(QStringLiteral(ENTTEC_SIM), {QStringLiteral("--socket"), chipSocket("a-widget.sock"),
                                                  QStringLiteral("--serial"), QStringLiteral("0x0A0B0C0D")});
        QVERIFY(widget.waitForReadyRead(10000));
        QCOMPARE(widget.readLine().trimmed(), QByteArray("ready"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(usbSocket("a-box.sock")), 10000);

        muteUsb = std::make_unique<MuteSocketDevice>(usbSocket("b-mute.sock"));
        deafUsb = std::make_unique<DeafSocketDevice>(usbSocket("c-deaf.sock"));
        muteChip = std::make_unique<MuteSocketDevice>(chipSocket("b-mute.sock"));
        deafChip = std::make_unique<DeafSocketDevice>(chipSocket("c-deaf.sock"));
        QVERIFY(muteUsb->isListening() && deafUsb->isListening());
        QVERIFY(muteChip->isListening() && deafChip->isListening());

        driver = std::make_unique<Verdalo::UsbDriver::SocketFolderDriver>(usbFolder.path(),
                                                                          UsbDriverDevice::DriverInterfaceClass);
        driver->setLongestWaitMs(300);
        Verdalo::UsbDriver::Driver::install(driver.get());
        bus = std::make_unique<Verdalo::Ftdi::SocketFolderBus>(chipFolder.path());
        Verdalo::Ftdi::FtdiBus::install(bus.get());
    }

    void cleanupTestCase()
    {
        Verdalo::UsbDriver::Driver::install(nullptr);
        Verdalo::Ftdi::FtdiBus::install(nullptr);
        for (QProcess* process : {&box, &widget}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // Twice: the second discovery finds the deaf devices' queues full.
    void oneTimeOutPerSilentDevice_data()
    {
        QTest::addColumn<int>("round");
        QTest::newRow("first discovery") << 1;
        QTest::newRow("second discovery") << 2;
    }

    void oneTimeOutPerSilentDevice()
    {
        Rigcore& facade = Rigcore::Instance();
        const int usbTimeOuts = driver->timeOuts();
        const int chipTimeOuts = bus->timeOuts();
        const int usbRequests = muteUsb->messagesReceived();

        facade.queryDevices();

        // The mute and the deaf device of each folder, one time-out each.
        QCOMPARE(driver->timeOuts() - usbTimeOuts, 2);
        QCOMPARE(bus->timeOuts() - chipTimeOuts, 2);
        // The mute box was asked once, then left alone.
        QCOMPARE(muteUsb->messagesReceived() - usbRequests, 1);
        QVERIFY(RigcoreTestAccess::tetherpodFactory(facade)->deviceBySerial(BoxSerial));
        QVERIFY(RigcoreTestAccess::enttecFactory(facade)->deviceBySerial(WidgetSerial));
    }
};

VERDALO_TEST_MAIN(TestSilentDevices)
#include "tst_silentdevices.moc"
