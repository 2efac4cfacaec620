// The program's main window over the real device library with a simulated
// compact controller on a pseudo-terminal, listed as a USB serial port,
// beside one simulated Raylink supply: the window lists the player and
// connects it, switching it to pass-through; every effect tick reaches it
// as one pass-through request carrying the frame; every value read between
// frames is the player's own, with its answers in time and 700 ms late;
// choosing the supply hands
// the player back to its own effect; and a player whose terminal goes away
// is reported once.

#include "controllerprogram.h"
#include "controllers/devicemanager.h"
#include "keepawakerecorder.h"
#include "mainwindow/mainwindow.h"
#include "promptscript.h"
#include "protocolsettings.h"
#include "serialportlist.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"
#include "vpxplayersimulator.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

using Verdalo::Testing::KeepAwakeRecorder;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;
using Verdalo::Testing::VpxPlayerSimulator;
using Pacing = VpxPlayerSimulator::Pacing;

Q_DECLARE_METATYPE(Pacing)

namespace {

const QString PlayerName = QStringLiteral("Vivra Player SN: 5A6B");

QByteArray bodyOf(const QByteArray& request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

} // namespace

class VivraPlayerEndToEndTest : public QObject, private ControllerProgram
{
    Q_OBJECT

    KeepAwakeRecorder awake;
    VpxPlayerSimulator player;
    SimulatedSupply* supply = nullptr;

    // The player as the controller list holds it.
    int playerUid() { return uidNamed(PlayerName); }

    // The playback bodies the player received, in order.
    QList<QJsonObject> playbackWrites() const
    {
        QList<QJsonObject> writes;
        for (const QByteArray& request : player.receivedRequests()) {
            if (request.startsWith("POST /v1/playback.json "))
                writes << QJsonDocument::fromJson(bodyOf(request)).object();
        }
        return writes;
    }

    QString lastOutputStream() const
    {
        const QList<QJsonObject> writes = playbackWrites();
        return writes.isEmpty() ? QString() : writes.last().value(QLatin1String("output_stream")).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(player.start());
        player.setResource(QStringLiteral("descriptor"),
                           R"({"serial_number":"5a6b","product_string":"Vivra Player",)"
                           R"("production_date":"2026-03-14","firmware_version":"v3P1"})");
        qputenv(Verdalo::SerialPortList::OverrideVariable,
                player.portPath().toLocal8Bit() + ','
                    + QByteArray::number(ZRRigcore::ProtocolSettings::makerUsbVendorId(), 16) + ",2124");
        QVERIFY2(start(), qPrintable(rig.errorText()));
        supply = rig.addSupply(SupplyConfig::numbered(1, 2, 1, 1));
        QVERIFY2(supply, qPrintable(rig.errorText()));
        QVERIFY(openWindow());
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    void listsThePlayerAndConnectsIt()
    {
        expectListedAndConnected(PlayerName);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(awake.held());
        // Connecting switched the player to pass-through.
        QTRY_COMPARE(lastOutputStream(), QStringLiteral("passthrough"));
        QCOMPARE(playbackWrites().size(), 1);
    }

    // Each tick of the effect timer is one pass-through request holding
    // the frame's bytes behind start code 0.
    void everyTickIsOnePassthroughRequest_data()
    {
        QTest::addColumn<int>("value");

        QTest::newRow("all on at 77") << 77;
        QTest::newRow("all on at 200") << 200;
    }

    void everyTickIsOnePassthroughRequest()
    {
        QFETCH(int, value);

        QVERIFY(allOnFromDmxPage(value));
        QVERIFY(effectTimer()->isActive());
        // Counted from between two ticks: a tick's request has been answered
        // by the time the spy hears its timeout.
        QTest::qWait(effectTimer()->interval());
        const int framesBefore = player.passedFrames().size();
        const int requestsBefore = player.receivedRequests().size();
        const int sent = ticksOverMeasure();
        QVERIFY2(sent >= fewestTicks(), qPrintable(QString::number(sent)));

        const QList<QByteArray> frames = player.passedFrames().mid(framesBefore);
        QCOMPARE(frames.size(), sent);
        QCOMPARE(player.receivedRequests().size() - requestsBefore, sent);
        for (const QByteArray& bytes : frames)
            QCOMPARE(bytes, QByteArray(1, '\0') + QByteArray(512, char(value)));
        QCOMPARE(player.checksumErrors(), 0);
    }

    // With the effect's frames going out, every value the program reads
    // comes from the answer to its own request, or is unknown: an answer
    // the player still owes a frame or an earlier read must not be shown
    // for the next read's.
    void valuesReadBetweenFrames_data()
    {
        QTest::addColumn<Pacing>("pacing");
        QTest::addColumn<bool>("named");

        QTest::newRow("answers in time") << Pacing() << false;
        Pacing late;
        late.ackDelayMs = 700;
        QTest::newRow("answers 700 ms late") << late << false;
        QTest::newRow("answers 700 ms late, each naming its request") << late << true;
    }

    void valuesReadBetweenFrames()
    {
        QFETCH(Pacing, pacing);
        QFETCH(bool, named);
        QVERIFY(effectTimer()->isActive());
        QCOMPARE(manager().getCurrentDeviceUID(), playerUid());
        // One effect told apart from the others by its values.
        player.setResource(QStringLiteral("random_color"), R"({"duration":36,"fade":"hard","saturation":37,"intensity":38})");
        const QList<QPair<QString, QVariant>> reads{
            {QStringLiteral("vpx_status"), QStringLiteral("playing")},
            {QStringLiteral("vpx_playback"), QStringList{"color_wash", "passthrough"}},
            {QStringLiteral("vpx_fixed_color_properties"), QStringList{"120", "100", "50"}},
            {QStringLiteral("vpx_fixed_white_properties"), QStringList{"warm", "3200", "80"}},
            {QStringLiteral("vpx_random_color_properties"), QStringList{"36", "hard", "37", "38"}},
            {QStringLiteral("vpx_color_wash_properties"), QStringList{"30", "forward", "100", "100"}},
            {QStringLiteral("vpx_chasing_rainbow_properties"), QStringList{"8", "reverse", "100", "60", "3"}},
            {QStringLiteral("vpx_custom_rainbow_properties"),
             QStringList{"3", "0", "120", "240", "0", "0", "0", "smooth", "10", "forward", "2"}},
            {QStringLiteral("vpx_status"), QStringLiteral("playing")},
        };
        player.setNamedAnswers(named);
        player.setPacing(pacing);

        for (const auto& read : reads) {
            // Right after a frame went out.
            const int frames = player.passedFrames().size();
            QTRY_VERIFY_WITH_TIMEOUT(player.passedFrames().size() > frames, 10000);
            manager().clearReadCurrentDeviceProperties();
            const QVariant value = manager().getCurrentDeviceProperty(read.first);
            QVERIFY2(value == read.second, qPrintable(read.first + QStringLiteral(": ") + value.toStringList().join(", ")
                                                      + value.toString()));
        }
        QVERIFY(manager().getDeviceProperty(playerUid(), QStringLiteral("connected")).toBool());

        // Answers in time again: the next read is in step and frames pass.
        player.setPacing(Pacing());
        player.setNamedAnswers(false);
        manager().clearReadCurrentDeviceProperties();
        QCOMPARE(manager().getCurrentDeviceProperty(QStringLiteral("vpx_fixed_white_properties")),
                 QVariant(QStringList{"warm", "3200", "80"}));
        const int frames = player.passedFrames().size();
        QTRY_VERIFY(player.passedFrames().size() > frames);
    }

    // While the supply configuration page is shown the player plays its
    // own effect, which the page reads; leaving it passes frames through
    // again, naming the effect the player reported.
    void supplyPageLetsThePlayerPlay()
    {
        const int requests = player.receivedRequests().size();
        window->findChild<QAbstractButton*>(QStringLiteral("VMQButton"))->click();
        QTRY_COMPARE(lastOutputStream(), QStringLiteral("active_effect"));
        const auto readsPlayback = [this, requests] {
            for (const QByteArray& request : player.receivedRequests().mid(requests)) {
                if (request.startsWith("GET /v1/playback.json "))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(readsPlayback());
        auto* shown = window->findChild<QLabel*>(QStringLiteral("currenVivraPlayerShow"));
        QVERIFY(shown);
        QTRY_VERIFY(!shown->text().isEmpty());
        const int frames = player.passedFrames().size();
        QTest::qWait(5 * effectTimer()->interval());
        QCOMPARE(player.passedFrames().size(), frames);

        window->findChild<QAbstractButton*>(QStringLiteral("DMXButton"))->click();
        QTRY_COMPARE(lastOutputStream(), QStringLiteral("passthrough"));
        QCOMPARE(playbackWrites().last().value(QLatin1String("active_effect")).toString(), QStringLiteral("color_wash"));
        QTRY_VERIFY(player.passedFrames().size() > frames);
    }

    // Choosing another controller hands the player back to its own effect;
    // choosing the player again passes frames through once more.
    void anotherControllerRestoresTheEffect()
    {
        const int uid = playerUid();
        const int supplyUid = rig.uidOf(supply->config().serial);
        QVERIFY(supplyUid >= 0);
        chooseController(supplyUid);
        QCOMPARE(lastOutputStream(), QStringLiteral("active_effect"));
        QVERIFY(!manager().getDeviceProperty(uid, QStringLiteral("connected")).toBool());
        const int frames = player.passedFrames().size();
        QTest::qWait(5 * effectTimer()->interval());
        QCOMPARE(player.passedFrames().size(), frames);

        chooseController(uid);
        QVERIFY(manager().getDeviceProperty(uid, QStringLiteral("connected")).toBool());
        QCOMPARE(lastOutputStream(), QStringLiteral("passthrough"));
        QTRY_VERIFY(player.passedFrames().size() > frames);
    }

    // The terminal goes away: the next tick's request fails, the library
    // faults the player, and the window says so once, however many ticks
    // follow.
    void closedTerminalIsReportedOnce()
    {
        const int uid = playerUid();
        user->clear();
        user->answerButton(QMessageBox::Ok);
        player.stop();
        expectReportedOnce(PlayerName, uid);
    }
};

VERDALO_TEST_MAIN(VivraPlayerEndToEndTest)
#include "tst_vivraplayerendtoend.moc"
