// Pocketlink through the real layers: the simulated show player runs as a
// separate process on a socket folder; the library lists it, connects, reads
// its firmware version, writes a file, lists the root and reads the file back.

#include "ccx3usbinterface.h"
#include "testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestShowPlayerSim : public QObject
{
    Q_OBJECT

private slots:
    void throughTheSocketFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess simulator;
        simulator.setProgram(QStringLiteral(SHOWPLAYER_SIM));
        simulator.setArguments({QStringLiteral("--socket"), folder.filePath(QStringLiteral("cx3.sock")),
                                QStringLiteral("--serial"), QStringLiteral("0x00C0FFEE"), QStringLiteral("--firmware"),
                                QStringLiteral("0x02010005")});
        // Only the error output is passed on to the test's own; standard output stays readable
        // here, as the "ready" line comes through it.
        simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        simulator.start();
        // Listing must wait for this line, since a simulator that is still starting might not be
        // found in the folder yet.
        QVERIFY(simulator.waitForReadyRead(10000));
        QCOMPARE(simulator.readLine().trimmed(), QByteArray("ready"));
        qputenv("VERDALO_FTDI_BUS", QFile::encodeName(folder.path()));

        std::vector<CCx3USBInterface*> list;
        CCx3USBInterface::getControllerList(list);
        QCOMPARE(int(list.size()), 1);
        // The list holds plain pointers that the caller has to delete. The size was checked to be
        // 1, so this one owner covers them all.
        std::unique_ptr<CCx3USBInterface> cx3(list.front());
        QCOMPARE(cx3->getSerialNumber(), quint32(0x00C0FFEE));
        QCOMPARE(cx3->connect(), Cx3USB_Ok);
        quint32 version = 0;
        QCOMPARE(cx3->getFirmwareVersion(&version), Cx3USB_Ok);
        QCOMPARE(version, quint32(0x02010005));

        QByteArray content;
        // As 7 and 256 share no factor, the bytes run through all 256 values before they repeat,
        // 0xBC among them: i = 100 gives 700 = 2 * 256 + 188. The wire has to stuff each of these.
        for (int i = 0; i < 3000; ++i)
            content.append(char(i * 7));
        content[10] = char(0xBC);
        int handle = 0;
        const uchar* name = reinterpret_cast<const uchar*>("SHOW1.DAT");
        // The file is written through this handle and later read through one opened with 1. The -1
        // is the root, as in the ls call below.
        QCOMPARE(cx3->open(6, -1, name, &handle), Cx3USB_Ok);
        QCOMPARE(cx3->write(handle, uint(content.size()), reinterpret_cast<const uchar*>(content.constData())),
                 Cx3USB_Ok);
        QCOMPARE(cx3->close(handle), Cx3USB_Ok);

        std::vector<Cx3USB_FileInfo> files;
        QCOMPARE(cx3->ls(-1, files), Cx3USB_Ok);
        QCOMPARE(int(files.size()), 1);
        QCOMPARE(files.front().name, QByteArray("SHOW1.DAT"));
        QCOMPARE(files.front().size, quint32(content.size()));

        QCOMPARE(cx3->open(1, -1, name, &handle), Cx3USB_Ok);
        QByteArray back(content.size(), '\0');
        uint got = 0;
        QCOMPARE(cx3->read(handle, uint(back.size()), reinterpret_cast<uchar*>(back.data()), &got), Cx3USB_Ok);
        // The count is checked before the content, because back already has the full size and
        // would hide a short read as zeros.
        QCOMPARE(got, uint(content.size()));
        QCOMPARE(back, content);
        QCOMPARE(cx3->close(handle), Cx3USB_Ok);
        QCOMPARE(cx3->disconnect(), Cx3USB_Ok);

        qunsetenv("VERDALO_FTDI_BUS");
        // The simulator is ended by force, and waiting for it lets it go before the process object
        // and the folder are destroyed.
        simulator.kill();
        simulator.waitForFinished(5000);
    }
};

VERDALO_TEST_MAIN(TestShowPlayerSim)
#include "tst_showplayersim.moc"
