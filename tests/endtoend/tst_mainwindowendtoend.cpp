// The program's main window over the real device library, with three
// simulated supplies on the private network: it starts as the program
// does, finds the supplies through its first discovery, lists them,
// connects the first on its own, and its effect timer drives the output:
// the supply receives one frame per tick, holding the current frame's
// bytes.

#include "common/baseframe.h"
#include "controllers/devicemanager.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "startedprogram.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QSettings>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;

namespace {

const int SupplyCount = 3;
const quint16 PortOutType = 0x0108;
// Long enough to hold a few dozen ticks, so the count says something about
// the rate and little about where the first and last tick fell.
const int MeasureMs = 1500;

} // namespace

class MainWindowEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    SimulatedSupply* firstSupply() { return rig.simulator().supply(0); }

    // The frames the first supply has received since the datagrams were
    // last cleared, once everything sent to it so far has arrived.
    QList<PortOutFrame> framesAtFirstSupply()
    {
        if (!rig.simulator().flush(firstSupply()->index()))
            return {};
        QList<PortOutFrame> frames;
        for (const PortOutFrame& frame : rig.simulator().portOutFrames()) {
            if (frame.receiver == firstSupply()->index())
                frames << frame;
        }
        return frames;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        for (int n = 1; n <= SupplyCount; ++n)
            QVERIFY2(rig.addSupply(SupplyConfig::numbered(n)), qPrintable(rig.errorText()));

        QVERIFY(openWindow());
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    void listsTheSuppliesAndConnectsTheFirst()
    {
        QStringList expected;
        for (int i = 0; i < SupplyCount; ++i)
            expected << listedText(rig.simulator().supply(i)->config());

        // The list as the user sees it when opening it.
        auto* controllers = window->findChild<QComboBox*>(QStringLiteral("controllers_comboBox"));
        QVERIFY(controllers);
        controllers->showPopup();
        QStringList listed;
        for (int i = 0; i < controllers->count(); ++i) {
            const QVariant uid = controllers->itemData(i);
            if (uid.isValid() && uid.toInt() >= 0 && uid.toInt() != DeviceManager::AllSuppliesUid)
                listed << controllers->itemText(i);
        }
        controllers->hidePopup();
        QCOMPARE(listed, expected);

        const int firstUid = rig.uidOf(firstSupply()->config().serial);
        QVERIFY(firstUid >= 0);
        QCOMPARE(manager().getCurrentDeviceUID(), firstUid);
        QCOMPARE(controllers->currentText(), expected.first());
        const QString log = window->findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText();
        QVERIFY2(log.split(QLatin1Char('\n')).contains(QStringLiteral("Connecting to %1").arg(expected.first())),
                 qPrintable(log));
    }

    void framesFollowTheTimer_data()
    {
        QTest::addColumn<QVariant>("restartWith"); // none: the timer as init started it
        QTest::addColumn<int>("intervalMs");

        QTest::newRow("as started, default period") << QVariant() << 50;
        QTest::newRow("restarted with a longer period") << QVariant(120) << 120;
        // Stored values the options dialog cannot give run at the default.
        QTest::newRow("stored 0") << QVariant(0) << 50;
        QTest::newRow("stored -100") << QVariant(-100) << 50;
        QTest::newRow("stored text") << QVariant(QStringLiteral("abc")) << 50;
        QTest::newRow("stored 2147483647") << QVariant(2147483647) << 50;
    }

    void framesFollowTheTimer()
    {
        QFETCH(QVariant, restartWith);
        QFETCH(int, intervalMs);

        if (restartWith.isValid()) {
            QSettings().setValue(QStringLiteral("timer_interval"), restartWith);
            Q_EMIT manager().useTimer(false);
            Q_EMIT manager().useTimer(true);
        }
        QVERIFY(rig.simulator().flush(firstSupply()->index()));
        rig.simulator().clearDatagrams();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(MeasureMs);
        const int frames = framesAtFirstSupply().size();
        const double expected = double(clock.elapsed()) / intervalMs;

        // Output driven by the timer, not a speed target: a wide margin.
        QVERIFY2(frames >= 0.5 * expected && frames <= 1.5 * expected,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames).arg(expected)));
        // The other supplies are not selected and get nothing.
        QCOMPARE(rig.simulator().countOfType(PortOutType), frames);
    }

    void framesHoldTheCurrentFramesBytes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");

        QTest::newRow("Fixed Color") << "fixedColor_Button" << 0;
        QTest::newRow("Test Channels") << "DMXButton" << 3;
    }

    void framesHoldTheCurrentFramesBytes()
    {
        QFETCH(QString, button);
        QFETCH(int, index);

        window->findChild<QAbstractButton*>(button)->click();
        BaseFrame* frame = VerdaloProTestAccess::currentFrame(*window);
        QCOMPARE(frame, VerdaloProTestAccess::frame(*window, index));
        // The ticks from here on fill this frame.
        QVERIFY(rig.simulator().flush(firstSupply()->index()));
        rig.simulator().clearDatagrams();
        QVERIFY(rig.simulator().waitForDatagrams(3, PortOutType));

        unsigned char buffer[512] = {};
        int startCode = 0;
        const int length = frame->fillBuffer(&startCode, buffer, manager().getStartDmx(), manager().getEndDmx(),
                                             manager().getFrameSize(), manager().isReducedFrame());
        QVERIFY(length > 0);
        const QByteArray bytes(reinterpret_cast<const char*>(buffer), length);
        const QList<PortOutFrame> frames = framesAtFirstSupply();
        QVERIFY(frames.size() >= 3);
        for (const PortOutFrame& out : frames) {
            QCOMPARE(out.startCode, quint16(startCode));
            QCOMPARE(out.channels, bytes);
        }
    }

    // The channel test over the real library: "All On" at 77 puts 77 on all
    // 512 channels of every frame the supply gets, one per tick; "All Off"
    // puts 0 there.
    void channelTestReachesTheSupply()
    {
        window->findChild<QAbstractButton*>("DMXButton")->click();
        BaseFrame* frame = VerdaloProTestAccess::frame(*window, 3);
        QCOMPARE(VerdaloProTestAccess::currentFrame(*window), frame);
        QVERIFY(VerdaloProTestAccess::effectTimer(*window)->isActive());
        frame->findChild<QSpinBox*>("dmxValue_spinBox")->setValue(77);

        const QList<QPair<QString, char>> steps{{"allOnButton", char(77)}, {"allOffButton", char(0)}};
        for (const auto& step : steps) {
            QTest::mouseClick(frame->findChild<QPushButton*>(step.first), Qt::LeftButton);
            QVERIFY(rig.simulator().flush(firstSupply()->index()));
            rig.simulator().clearDatagrams();
            QElapsedTimer clock;
            clock.start();
            QTest::qWait(MeasureMs / 2);
            const QList<PortOutFrame> frames = framesAtFirstSupply();
            const double expected = double(clock.elapsed()) / VerdaloProTestAccess::effectTimer(*window)->interval();
            QVERIFY2(frames.size() >= 0.5 * expected && frames.size() <= 1.5 * expected,
                     qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames.size()).arg(expected)));
            for (const PortOutFrame& out : frames) {
                QCOMPARE(out.startCode, quint16(0));
                QCOMPARE(out.channels, QByteArray(512, step.second));
            }
        }
    }
};

VERDALO_TEST_MAIN(MainWindowEndToEndTest)
#include "tst_mainwindowendtoend.moc"
