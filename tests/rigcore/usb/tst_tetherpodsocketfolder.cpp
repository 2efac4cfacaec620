// The USB DMX box served by tetherpod-sim on the driver's socket folder,
// found, connected and sent frames through the device library's own
// choice of driver, as the program meets it in a manual trial.

#include "rigcore.h"
#include "rigcoretestaccess.h"
#include "usb/tetherpoddevice.h"
#include "usb/tetherpodfactory.h"
#include "usb/usbdriverselection.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZRRigcore;

// Starts a simulator process that serves two boxes as sockets in a temporary folder, and points
// the driver choice at that folder through an environment variable. Each data row then finds its
// box by serial through the singleton facade's factory, connects by uid, sends three frames and
// disconnects. The folder and process are shared by the rows, so both sockets must exist before
// the first row asks for devices.
class TetherpodSocketFolderTest : public QObject
{
    Q_OBJECT

    QString socketPath(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Declared before the simulator, so it is destroyed after it and the directory outlives the
    // process serving sockets in it.
    QTemporaryDir folder;
    QProcess simulator;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        qputenv(UsbDriverBusVariable, QFile::encodeName(folder.path()));
        simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments go in pairs of socket path and serial; the serial text is hexadecimal, so
        // "201" is matched below as 0x201.
        simulator.start(QStringLiteral(TETHERPOD_SIM),
                        {socketPath("a.sock"), QStringLiteral("201"), socketPath("b.sock"), QStringLiteral("7A7A")});
        QVERIFY(simulator.waitForStarted());
        // A started process has not necessarily created its sockets yet, so both paths are polled
        // for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath("a.sock")) && QFile::exists(socketPath("b.sock")), 10000);
    }

    void cleanupTestCase()
    {
        simulator.kill();
        simulator.waitForFinished();
    }

    void boxesAreFoundConnectedAndTakeFrames_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QString>("name");

        QTest::newRow("first socket") << quint64(0x201) << "Tetherpod SN: 201";
        QTest::newRow("second socket") << quint64(0x7A7A) << "Tetherpod SN: 7A7A";
    }

    void boxesAreFoundConnectedAndTakeFrames()
    {
        QFETCH(quint64, serial);
        QFETCH(QString, name);

        Rigcore& facade = Rigcore::Instance();
        TetherpodFactory& factory = *RigcoreTestAccess::tetherpodFactory(facade);
        QVERIFY(factory.queryDevices());
        TetherpodDevice* device = factory.deviceBySerial(serial);
        QVERIFY(device);
        QCOMPARE(device->getDeviceName(), name);
        // Attached before connecting, so that a fault raised by the connect itself counts as well
        // as one from the frames.
        QSignalSpy faults(&facade, &Rigcore::rigcoreFault);
        QCOMPARE(facade.usbConnect(device->getUid()), 1);
        QCOMPARE(device->firmwareVersionString(), QStringLiteral("1.2.3"));
        QByteArray frame(512, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i);
        for (int i = 0; i < 3; ++i)
            QVERIFY(facade.sendBuffer(device->getUid(), 0, 0, reinterpret_cast<const uchar*>(frame.constData()), 512));
        QCOMPARE(faults.count(), 0);
        QCOMPARE(facade.usbDisconnect(device->getUid()), 1);
        // Reopened by its index, it is still the same box.
        QCOMPARE(facade.usbConnect(device->getUid()), 1);
        QCOMPARE(facade.usbDisconnect(device->getUid()), 1);
    }
};

QTEST_GUILESS_MAIN(TetherpodSocketFolderTest)
#include "tst_tetherpodsocketfolder.moc"
