// The widget engine through the real FTDI layer against the simulated
// widget run as a program on a socket folder: it is listed, answers its
// serial and parameters, takes the output rate, the frames sent go out on
// its DMX output, a firmware upload changes the version it reports, and
// the RDM fixtures on its line answer discovery and mutes.

#include "enttec/enttecengine.h"
#include "enttec/rdmcodec.h"
#include "enttec/rdmprotocol.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ZRRigcore;

// Each test starts the simulated widget through startWidget, drives an engine against it over the
// FTDI layer, closes the device and then ends the program with SIGTERM. The folder reaches the
// FTDI layer through a process-wide environment variable, so it must be set before an engine is
// created and is unset at the end of a test. The engine lives in an inner scope and is gone before
// the variable is unset.
class TestEnttecSim : public QObject
{
    Q_OBJECT

    // The simulated widget run with arguments on a socket in folder, ready,
    // and the FTDI layer pointed at the folder.
    void startWidget(QProcess& simulator, const QTemporaryDir& folder, const QStringList& arguments)
    {
        QVERIFY(folder.isValid());
        simulator.setProgram(QStringLiteral(ENTTEC_SIM));
        simulator.setArguments(QStringList{QStringLiteral("--socket"), folder.filePath(QStringLiteral("widget.sock"))}
                               + arguments);
        // Standard error goes straight to the test's own, so standard output holds just the ready
        // line and the report that is parsed later.
        simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        simulator.start();
        // The engine must not look for devices before the program says it is ready, or it could
        // find an empty folder.
        QVERIFY(simulator.waitForReadyRead(10000));
        QCOMPARE(simulator.readLine().trimmed(), QByteArray("ready"));
        // Set last, so a start that fails any check above leaves the environment untouched.
        qputenv("VERDALO_FTDI_BUS", QFile::encodeName(folder.path()));
    }

private Q_SLOTS:
    void throughTheSocketFolder()
    {
        QTemporaryDir folder;
        QProcess simulator;
        startWidget(simulator, folder,
                    {QStringLiteral("--serial"), QStringLiteral("0x0A0B0C0D"), QStringLiteral("--firmware"),
                     QStringLiteral("0x0202"), QStringLiteral("--uploaded"), QStringLiteral("0x0203"),
                     QStringLiteral("--rate"), QStringLiteral("20")});
        // A failed QVERIFY in startWidget returns from that helper alone, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;

        Verdalo::Testing::SleepRecorder sleeps;
        {
            EnttecEngine engine(40);
            QCOMPARE(engine.getDeviceCount(), 1);
            QVERIFY(engine.isSupportedDescription(0));
            QVERIFY(engine.openDevice(0));
            // The serial given on the command line comes back as the low 32 bits, below the fixed
            // upper part 0x454E.
            QCOMPARE(engine.getSerialNumber(), Q_UINT64_C(0x454E0A0B0C0D));
            QCOMPARE(engine.getFirmwareVersion(), quint16(0x0202));
            // The widget was started with a rate of 20 and the engine answers 50, which fits a
            // period in milliseconds: 1000 / 20 = 50. The 25 set next then makes the 50 ms wait
            // below two periods.
            QCOMPARE(engine.refreshRate(), 50);
            QVERIFY(engine.setRefreshRate(25));

            const int frames = 4;
            for (int i = 0; i < frames; ++i) {
                // A zero start code and 512 slots, 513 bytes in all. The slots hold 1, 2, 3 and 4
                // in turn, so no frame equals the one before it.
                const QByteArray frame = QByteArray(1, '\0') + QByteArray(512, char(i + 1));
                QVERIFY(engine.SendData(6, frame.constData(), frame.size()));
                // Two periods of the widget's new output rate.
                QTest::qWait(50);
            }

            const QByteArray image(6144, '\x42');
            QSignalSpy progress(&engine, &EnttecEngine::updateFirmwareProgress);
            QVERIFY(engine.uploadFirmware(image.constData(), image.size()));
            // One signal for each 64 bytes of the image: 6144 / 64 = 96.
            QCOMPARE(progress.count(), 96);
            // The version was 0x0202 before the upload, so an engine that kept the old answer
            // would fail here.
            QCOMPARE(engine.getFirmwareVersion(), quint16(0x0203));
            engine.closeDevice();

            ::kill(pid_t(simulator.processId()), SIGTERM);
            // Waiting for the end also makes sure that the whole report has been written before it
            // is read.
            QVERIFY(simulator.waitForFinished(5000));
            const QList<QByteArray> report = simulator.readAllStandardOutput().trimmed().split(' ');
            // Checked first, because at() must not be called with an index past the end.
            QCOMPARE(report.size(), 6);
            QCOMPARE(report.at(2), QByteArray("host"));
            QCOMPARE(report.at(3).toInt(), frames);
            QCOMPARE(report.at(5).toInt(), frames);
            // A lower bound only: the widget sends at its own period, and about two periods pass
            // for each frame.
            QVERIFY(report.at(1).toInt() >= frames);
        }
        qunsetenv("VERDALO_FTDI_BUS");
    }

    void rdmFixturesOnTheLine()
    {
        using namespace ZRRigcore::RdmProtocol;
        QTemporaryDir folder;
        QProcess simulator;
        // Three fixtures from this first UID take the numbers ending in 10, 11 and 12.
        startWidget(simulator, folder,
                    {QStringLiteral("--rdm-responders"), QStringLiteral("3"), QStringLiteral("--rdm-first-uid"),
                     QStringLiteral("0x4C4D00000010")});
        if (QTest::currentTestFailed())
            return;

        Verdalo::Testing::SleepRecorder sleeps;
        {
            EnttecEngine engine(40);
            QVERIFY(engine.openDevice(0));
            const quint64 own = engine.getSerialNumber();
            uchar message[MaxMessageSize];
            uchar reply[512];
            const auto request = [&](quint64 to, quint16 pid, const QByteArray& data) {
                RdmCodec::Request r;
                r.destination = to;
                r.source = own;
                r.transaction = 1;
                r.commandClass = DiscoveryCommand;
                r.parameterId = pid;
                // The request holds a pointer and no copy, so the bytes must outlive it. That is
                // why bounds is a named variable; the mute can pass a temporary because its length
                // is 0.
                r.data = reinterpret_cast<const uchar*>(data.constData());
                r.dataLength = data.size();
                return r;
            };
            // One fixture in the range: its UID decodes.
            const QByteArray bounds = QByteArray::fromHex("4c4d00000011" "4c4d00000011");
            const RdmCodec::Request branch = request(BroadcastUid, DiscUniqueBranch, bounds);
            QVERIFY(engine.SendData(11, message, RdmCodec::build(message, branch)));
            int received = engine.ReceiveData(5, reply, sizeof reply, false);
            // More than one byte is needed, since a leading zero byte comes before the RDM reply
            // and the codec is given reply + 1 and received - 1.
            QVERIFY(received > 1);
            QCOMPARE(reply[0], uchar(0));
            quint64 uid = 0;
            QVERIFY(RdmCodec::decodeDiscoveryReply(reply + 1, received - 1, uid));
            QCOMPARE(uid, Q_UINT64_C(0x4C4D00000011));

            // Its mute is acknowledged, after which it is silent.
            const RdmCodec::Request mute = request(uid, DiscMute, QByteArray());
            QVERIFY(engine.SendData(7, message, RdmCodec::build(message, mute)));
            received = engine.ReceiveData(5, reply, sizeof reply, false);
            RdmCodec::Reply answer;
            QVERIFY(RdmCodec::validate(reply + 1, received - 1, mute, DiscoveryCommandResponse, answer));
            QCOMPARE(answer.responseType, quint8(ResponseAck));
            QVERIFY(engine.SendData(11, message, RdmCodec::build(message, branch)));
            // The range holds the muted fixture alone, as its neighbours ending in 10 and 12 lie
            // outside it, so nothing may come back.
            QCOMPARE(engine.ReceiveData(5, reply, sizeof reply, false), 0);
            engine.closeDevice();
        }
        ::kill(pid_t(simulator.processId()), SIGTERM);
        QVERIFY(simulator.waitForFinished(5000));
        qunsetenv("VERDALO_FTDI_BUS");
    }
};

VERDALO_TEST_MAIN(TestEnttecSim)
#include "tst_enttecsim.moc"
