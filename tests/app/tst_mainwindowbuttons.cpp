// Which frame buttons the window offers for the selected controller: by its
// device type, under All Supplies, and while a Linkwell Pro asks for the
// buttons to be disabled.

#include "controllers/devicecodes.h"
#include "mainwindowtestcase.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QtTest>

namespace {

const quint32 PlainSupply = 0;
const quint32 ZvmqSupply = 4;

// What the Linkwell Pro signal says after the selection, if anything.
enum LinkwellFlag { NoFlag, Disable, Enable };

} // namespace

class MainWindowButtonsTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the controller selected, then optionally the Linkwell Pro
    // flag; the buttons 0 to 6 and the map button (M) enabled afterwards.
    void buttonsForTheSelection_data()
    {
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<bool>("allSupplies");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("enabled");

        QTest::newRow("plain supply") << PlainSupply << false << int(NoFlag) << "0123456M";
        QTest::newRow("Linkwell Pro") << DeviceType::LinkwellPro << false << int(NoFlag) << "0123456M";
        QTest::newRow("Pellis supply") << DeviceType::PellisSupply << false << int(NoFlag) << "0123456-";
        QTest::newRow("second Pellis supply") << DeviceType::PellisSupplyB << false << int(NoFlag) << "0123456-";
        QTest::newRow("ZVMQ supply") << ZvmqSupply << false << int(NoFlag) << "01234-6-";
        QTest::newRow("Flarion HXT") << DeviceType::FlarionHXT << false << int(NoFlag) << "012345--";
        QTest::newRow("Vivra Player") << DeviceType::VivraPlayer << false << int(NoFlag) << "0123456M";
        QTest::newRow("All Supplies") << PlainSupply << true << int(NoFlag) << "0123----";

        QTest::newRow("Linkwell Pro disables") << DeviceType::LinkwellPro << false << int(Disable) << "----4-6-";
        QTest::newRow("Linkwell Pro enables") << DeviceType::LinkwellPro << false << int(Enable) << "0123456M";
        QTest::newRow("Flarion HXT, disabled") << DeviceType::FlarionHXT << false << int(Disable) << "----4---";
        QTest::newRow("Flarion HXT, enabled") << DeviceType::FlarionHXT << false << int(Enable) << "012345--";
        QTest::newRow("Pellis supply, disabled") << DeviceType::PellisSupply << false << int(Disable) << "----4---";
        QTest::newRow("Pellis supply, enabled") << DeviceType::PellisSupply << false << int(Enable) << "0123456-";
        // Unlike the selection, the flag also takes the serial numbers away
        // from a Lumavet supply that is no Pellis supply.
        QTest::newRow("ZVMQ supply, enabled") << ZvmqSupply << false << int(Enable) << "01234---";
        QTest::newRow("All Supplies, disabled") << PlainSupply << true << int(Disable) << "--------";
        QTest::newRow("All Supplies, enabled") << PlainSupply << true << int(Enable) << "0123----";
    }

    void buttonsForTheSelection()
    {
        QFETCH(quint32, deviceType);
        QFETCH(bool, allSupplies);
        QFETCH(int, flag);
        QFETCH(QString, enabled);

        StartedWindow started;
        started.selectController(InterfaceType::Raylink, deviceType);
        if (allSupplies)
            started.selectAllSupplies();

        Q_EMIT started.manager().newControllerSelected(allSupplies);
        if (flag != NoFlag)
            Q_EMIT started.manager().disableButtonsForLWg2(flag == Disable);

        QCOMPARE(started.enabledButtons(), enabled);
    }

    // The configuration frame asks for the same as the controller manager.
    void configurationFrameDisablesTheButtons()
    {
        StartedWindow started;
        started.selectController(InterfaceType::Raylink, DeviceType::LinkwellPro);
        Q_EMIT started.manager().newControllerSelected(false);
        QObject* configurationFrame = VerdaloProTestAccess::frame(started.window, 4);

        QVERIFY(QMetaObject::invokeMethod(configurationFrame, "disableButtonsForLWg2", Q_ARG(bool, true)));
        QCOMPARE(started.enabledButtons(), QStringLiteral("----4-6-"));
        QVERIFY(QMetaObject::invokeMethod(configurationFrame, "disableButtonsForLWg2", Q_ARG(bool, false)));
        QCOMPARE(started.enabledButtons(), QStringLiteral("0123456M"));
    }

    // A new selection gives back what All Supplies took away.
    void leavingAllSupplies()
    {
        StartedWindow started;
        started.selectAllSupplies();
        Q_EMIT started.manager().newControllerSelected(true);
        QCOMPARE(started.enabledButtons(), QStringLiteral("0123----"));

        started.selectController(InterfaceType::Raylink, PlainSupply);
        Q_EMIT started.manager().newControllerSelected(false);
        QCOMPARE(started.enabledButtons(), QStringLiteral("0123456M"));
    }

    // Every frame hears of a new selection before the buttons change.
    void framesHearOfTheSelectionFirst()
    {
        StartedWindow started;
        started.recordEffectFrames();
        started.selectAllSupplies();
        QStringList seenByFrame;
        QAbstractButton* mapButton = started.button(7);
        struct Probe : RecordingFrame
        {
            using RecordingFrame::RecordingFrame;
            QAbstractButton* mapButton = nullptr;
            QStringList* seen = nullptr;
            void handleNewControllerSelected(bool all) override
            {
                const bool mapStillOn = !mapButton->testAttribute(Qt::WA_ForceDisabled);
                seen->append(QStringLiteral("all=%1 map=%2").arg(all).arg(mapStillOn));
            }
        };
        auto* probe = new Probe(3, &started.journal, &started.window);
        probe->mapButton = mapButton;
        probe->seen = &seenByFrame;
        VerdaloProTestAccess::replaceFrame(started.window, 3, probe);

        Q_EMIT started.manager().newControllerSelected(true);

        QCOMPARE(seenByFrame, QStringList{"all=1 map=1"});
        QVERIFY(mapButton->testAttribute(Qt::WA_ForceDisabled));
    }
};

VERDALO_TEST_MAIN(MainWindowButtonsTest)
#include "tst_mainwindowbuttons.moc"
