// Where the controller manager's frames go: the per-tick routing to one
// output, all outputs or every controller, the short and black frames, the
// black-out before an output change, the VMQ programming frame, the output
// list, and the frame size that follows the DMX range.

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/dmxrangectrlsmanager.h"
#include "controllers/portctrlsmanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::addTestController;

namespace {

// The data columns and addController take plain ints, so the enumerators are converted here once
// and cast back to quint32 when a controller is made.
const int Raylink = int(InterfaceType::Raylink);
const int Usb = int(InterfaceType::Usb);

// The controllers every routing case starts from, in order of
// announcement: two supplies, a Flarion HXT, a supply that no longer
// answers and a controller without outputs.
enum Controller { SupplyA, SupplyB, Flarion, Silent, Empty, ControllerCount };
const char* const Names[ControllerCount] = {"A", "B", "F", "S", "E"};

// Negative, so they can share one column with the Controller values, which count up from 0 and
// index uids directly. uidOf turns either kind into the uid the manager is given.
enum Selection { AllSupplies = -100, Placeholder = -101, NoController = -102 };
enum Operation { Tick, ShortFrameToSelection, ShortFrameEverywhere, BlackEverywhere };

// Three different non-zero bytes, so a tick's payload cannot be mistaken for the short frame (1,
// 0) or for a black one.
const unsigned char TickFrame[3] = {9, 8, 7};

// "A:1" for output 1 of supply A.
QStringList sentTo(const QHash<int, QString>& nameByUid)
{
    // The list keeps the order of the calls, so comparing it checks order and repeats as well as
    // targets. A uid missing from the hash gets an empty name, so a stray send shows up as ":1"
    // and is not dropped.
    QStringList sent;
    for (const FakeRigcore::Call& call : FakeRigcore::calls("sendBuffer"))
        sent << QStringLiteral("%1:%2").arg(nameByUid.value(call.arguments.at(0).toInt())).arg(call.arguments.at(1).toInt());
    return sent;
}

} // namespace

// Qt Test runs all functions and data rows on one object, so uids and nameByUid outlive a row.
// init() does not touch them; a test that uses them has to call addRoutingControllers first. Each
// test builds its own DeviceManager on the stack, so no selection or pause carries over.
class DeviceManagerOutputsTest : public QObject
{
    Q_OBJECT

    int uids[ControllerCount] = {};
    QHash<int, QString> nameByUid;

    // Passing false for discovered gives a controller that exists but no longer answers.
    TestDevice* addController(int interfaceType, int deviceType, int outputs, bool discovered = true)
    {
        return addTestController(this, quint32(interfaceType), quint32(deviceType), outputs, discovered);
    }

    // Creates the controllers in enum order and gives the manager their uids in the same order.
    // The expected lists depend on this: a send to everyone is compared as A, B, F, S, E.
    void addRoutingControllers(DeviceManager& manager)
    {
        uids[SupplyA] = addController(Raylink, 1, 2)->getUid();
        uids[SupplyB] = addController(Raylink, 1, 3)->getUid();
        uids[Flarion] = addController(Raylink, 10, 1)->getUid();
        uids[Silent] = addController(Raylink, 1, 1, false)->getUid();
        uids[Empty] = addController(Usb, 8, 0)->getUid();
        // Uids of an earlier row must not keep a name, or a send to a controller of that row would
        // look like an expected one.
        nameByUid.clear();
        for (int c = 0; c < ControllerCount; ++c)
            nameByUid.insert(uids[c], QLatin1String(Names[c]));
        DeviceManagerTestAccess::setKnownControllers(manager, QList<int>(std::begin(uids), std::end(uids)));
        // Has to come last: calls recorded during the set-up would otherwise be counted as sends
        // of the operation under test.
        FakeRigcore::clearCalls();
    }

    // Valid only after addRoutingControllers, since the default case reads uids by index. SupplyB,
    // for example, is 1 and gives uids[1].
    int uidOf(int selection) const
    {
        switch (selection) {
        case AllSupplies:
            return DeviceManager::AllSuppliesUid;
        case Placeholder:
            return -1;
        case NoController:
            return DeviceManager::NoControllerUid;
        default:
            return uids[selection];
        }
    }

    // Looked up by object name and type, so the tests depend on the name "portCtrlsWidget";
    // findChild returns null when no child matches.
    static PortCtrlsManager* portsOf(DeviceManager& manager)
    {
        return manager.findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Clearing the settings
    // keeps a stored "PORT_INDEX" or "dmx_full_range" from deciding the outcome of the next row.
    void init()
    {
        FakeRigcore::reset();
        QSettings().clear();
    }

    // The expected list is exact, so an empty one means that nothing may be sent at all. Rows with
    // allPorts set carry 29999 as the output index; the others carry a real index, or -1 for none
    // chosen yet.
    void routing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<bool>("allPorts");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("tick, one output") << int(Tick) << int(SupplyA) << true << false << 1 << false
                                          << QStringList{"A:1"};
        QTest::newRow("tick, no output chosen yet") << int(Tick) << int(SupplyA) << true << false << -1 << false
                                                    << QStringList{};
        QTest::newRow("tick, all outputs") << int(Tick) << int(SupplyB) << true << false << 29999 << true
                                           << QStringList{"B:0", "B:1", "B:2"};
        QTest::newRow("tick, all outputs of a controller without outputs")
            << int(Tick) << int(Empty) << true << false << 29999 << true << QStringList{};
        QTest::newRow("tick, a Flarion HXT selected") << int(Tick) << int(Flarion) << true << false << 0 << false
                                                      << QStringList{"F:0"};
        // A single chosen output goes to every known controller without regard to what it has: E:0
        // is expected although E has no outputs, and S:0 although S no longer answers.
        QTest::newRow("tick, All Supplies, one output")
            << int(Tick) << int(AllSupplies) << true << false << 0 << false
            << QStringList{"A:0", "B:0", "F:0", "S:0", "E:0"};
        // With all outputs, each controller's own count decides: 2 + 3 + 1 + 1 + 0 gives seven
        // sends, and E drops out.
        QTest::newRow("tick, All Supplies, all outputs")
            << int(Tick) << int(AllSupplies) << true << false << 29999 << true
            << QStringList{"A:0", "A:1", "B:0", "B:1", "B:2", "F:0", "S:0"};
        QTest::newRow("tick while paused") << int(Tick) << int(SupplyA) << true << true << 0 << false
                                           << QStringList{};
        // Connected is true in this row and the next, so it is the selected uid alone that has to
        // stop the send.
        QTest::newRow("tick, placeholder") << int(Tick) << int(Placeholder) << true << false << 0 << false
                                           << QStringList{};
        QTest::newRow("tick, no controller") << int(Tick) << int(NoController) << true << false << 0 << false
                                             << QStringList{};
        QTest::newRow("tick, not connected") << int(Tick) << int(SupplyA) << false << false << 0 << false
                                             << QStringList{};
        QTest::newRow("tick, All Supplies with nothing connected")
            << int(Tick) << int(AllSupplies) << false << false << 0 << false << QStringList{};

        QTest::newRow("short frame to the selection") << int(ShortFrameToSelection) << int(SupplyA) << true << false
                                                      << 1 << false << QStringList{"A:1"};
        // Goes to all outputs of each controller although only output 1 is selected: 2 + 3 + 1
        // sends, with F skipped.
        QTest::newRow("short frame everywhere, Flarion HXT left out")
            << int(ShortFrameEverywhere) << int(SupplyA) << true << false << 1 << false
            << QStringList{"A:0", "A:1", "B:0", "B:1", "B:2", "S:0"};
        // The Flarion HXT is left out even when it is itself the selected controller.
        QTest::newRow("short frame everywhere from the Flarion HXT")
            << int(ShortFrameEverywhere) << int(Flarion) << true << false << 0 << false
            << QStringList{"A:0", "A:1", "B:0", "B:1", "B:2", "S:0"};
        // The pause holds back the effect ticks; the short frame precedes a
        // command sent while paused and must still go out.
        QTest::newRow("short frame everywhere while paused")
            << int(ShortFrameEverywhere) << int(SupplyA) << true << true << 1 << false
            << QStringList{"A:0", "A:1", "B:0", "B:1", "B:2", "S:0"};
        QTest::newRow("short frame to the selection while paused")
            << int(ShortFrameToSelection) << int(SupplyA) << true << true << 1 << false << QStringList{"A:1"};
        // A pause does not stop the short frame, but a missing connection does. The 100 ms wait is
        // still expected here.
        QTest::newRow("short frame while paused, not connected")
            << int(ShortFrameToSelection) << int(SupplyA) << false << true << 1 << false << QStringList{};
        // The call is addressed to all supplies, yet the placeholder selection still blocks it.
        QTest::newRow("short frame, placeholder") << int(ShortFrameEverywhere) << int(Placeholder) << true << false
                                                  << 1 << false << QStringList{};
        // Unlike the short frame, black reaches the Flarion HXT too. The selected output 2 plays
        // no part: every output of every controller is darkened.
        QTest::newRow("black everywhere, Flarion HXT included")
            << int(BlackEverywhere) << int(SupplyB) << true << false << 2 << false
            << QStringList{"A:0", "A:1", "B:0", "B:1", "B:2", "F:0", "S:0"};
        QTest::newRow("black, not connected") << int(BlackEverywhere) << int(SupplyB) << false << false << 2
                                              << false << QStringList{};
    }

    // Sets up controllers, selection, outputs and pause in that order, runs one operation, then
    // checks targets, payload, waits and finally that the selection survived.
    void routing()
    {
        QFETCH(int, operation);
        QFETCH(int, selection);
        QFETCH(bool, connected);
        QFETCH(bool, paused);
        QFETCH(int, portIndex);
        QFETCH(bool, allPorts);
        QFETCH(QStringList, expected);
        DeviceManager manager;
        addRoutingControllers(manager);
        DeviceManagerTestAccess::select(manager, uidOf(selection), connected);
        DeviceManagerTestAccess::selectOutputs(manager, portIndex, allPorts);
        manager.setPaused(paused);
        // Created only now, so that the waits compared below come from the operation and not from
        // the set-up.
        SleepRecorder sleeps;

        QByteArray payload;
        switch (operation) {
        case Tick:
            // The 5 has to arrive unchanged as the third argument of the library call; the short
            // and the black frame are expected to pass 0 there.
            manager.sendBuffer(5, TickFrame, sizeof TickFrame);
            payload = QByteArray(reinterpret_cast<const char*>(TickFrame), sizeof TickFrame);
            break;
        case ShortFrameToSelection:
        case ShortFrameEverywhere:
            manager.sendShortDmxFrame(operation == ShortFrameEverywhere ? DeviceManager::AllSuppliesUid
                                                                        : uidOf(selection));
            // The length is given because the second byte is zero: built from the literal alone,
            // the array would end there and hold one byte.
            payload = QByteArray("\x01\x00", 2);
            break;
        case BlackEverywhere:
            manager.sendBlackToAll();
            payload = QByteArray(512, '\0');
            break;
        }

        // Checked before the payloads, because the loop below runs once per recorded call and
        // would pass without checking anything if nothing had been sent.
        QCOMPARE(sentTo(nameByUid), expected);
        for (const FakeRigcore::Call& call : FakeRigcore::calls("sendBuffer")) {
            QCOMPARE(call.arguments.at(2).toUInt(), operation == Tick ? 5u : 0u);
            QCOMPARE(call.arguments.at(3).toByteArray(), payload);
        }
        // The short frame gives the fixtures 100 ms, sent or not.
        const bool shortFrame = operation == ShortFrameToSelection || operation == ShortFrameEverywhere;
        QCOMPARE(sleeps.waits(), shortFrame ? QList<int>{100} : QList<int>{});
        // The selection is what it was.
        QCOMPARE(manager.isPaused(), paused);
        // A send to everyone covers all outputs even when one is selected, so this catches an
        // all-outputs state left behind by it.
        QCOMPARE(DeviceManagerTestAccess::allPorts(manager), allPorts);
        QCOMPARE(DeviceManagerTestAccess::allSupplies(manager), selection == AllSupplies);
        // The short frame leaves the Flarion HXT out only while it is being sent. If the skip
        // stayed on, later ticks and black frames would miss that controller.
        QVERIFY(!DeviceManagerTestAccess::skipsFlarionHXT(manager));
        QCOMPARE(DeviceManagerTestAccess::currentPortIndex(manager), portIndex);
    }

    // The overload that names uid and output goes straight to them. Placeholder selected, not
    // connected and paused are all set at once, and each of them stops a tick.
    void directSendIgnoresTheSelection()
    {
        DeviceManager manager;
        addRoutingControllers(manager);
        DeviceManagerTestAccess::select(manager, -1, false);
        manager.setPaused(true);
        manager.sendBuffer(uids[SupplyB], 2, 0xCC, TickFrame, sizeof TickFrame);
        QCOMPARE(sentTo(nameByUid), QStringList{"B:2"});
        QCOMPARE(FakeRigcore::calls("sendBuffer").at(0).arguments.at(2).toUInt(), 0xCCu);
    }

    // Nothing the tick or the short frame go by is kept from before: a
    // controller that gained an output, or turned out to be a Flarion HXT,
    // and said so, is treated as what it is now on the very next send.
    void sendsFollowWhatAControllerSaysItIsNow()
    {
        DeviceManager manager;
        addRoutingControllers(manager);
        DeviceManagerTestAccess::select(manager, DeviceManager::AllSuppliesUid, true);
        DeviceManagerTestAccess::selectOutputs(manager, DeviceManager::AllOutputs, true);
        // The facade hands out the controller by uid; the cast gets back the test class, whose
        // outputs and types can be changed.
        auto* supplyA = qobject_cast<TestDevice*>(FakeRigcore::facade().device(uids[SupplyA]));
        QVERIFY(supplyA);
        manager.sendBuffer(0, TickFrame, sizeof TickFrame);
        // The first three sends are enough to show that A starts with two outputs: with a third,
        // "A:2" would stand where "B:0" is.
        QCOMPARE(sentTo(nameByUid).mid(0, 3), (QStringList{"A:0", "A:1", "B:0"}));

        supplyA->addOutput(3);
        supplyA->emitUpdated();
        // The sends of the first tick are still recorded and would come first in the next
        // comparison.
        FakeRigcore::clearCalls();
        manager.sendBuffer(0, TickFrame, sizeof TickFrame);
        // A now counts three outputs, so eight sends are expected: 3 + 3 + 1 + 1.
        QCOMPARE(sentTo(nameByUid), (QStringList{"A:0", "A:1", "A:2", "B:0", "B:1", "B:2", "F:0", "S:0"}));

        // From here on A is a Flarion HXT like F, so the short frame has to skip both and leaves 3
        // + 1 sends.
        supplyA->setTypes(quint32(Raylink), quint32(DeviceType::FlarionHXT));
        supplyA->emitUpdated();
        FakeRigcore::clearCalls();
        SleepRecorder sleeps;
        manager.sendShortDmxFrame(DeviceManager::AllSuppliesUid);
        QCOMPARE(sentTo(nameByUid), (QStringList{"B:0", "B:1", "B:2", "S:0"}));
    }

    // Frame size ------------------------------------------------------------

    void frameSize_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("endChannel");
        QTest::addColumn<int>("expected");
        QTest::newRow("reduced, ends at 100") << true << 100 << 100;
        QTest::newRow("reduced, ends at 10") << true << 10 << 24;
        QTest::newRow("reduced, ends at 23") << true << 23 << 24;
        QTest::newRow("reduced, ends at 24") << true << 24 << 24;
        QTest::newRow("reduced, ends at 25") << true << 25 << 25;
        QTest::newRow("reduced, ends at 512") << true << 512 << 512;
        QTest::newRow("full, ends at 100") << false << 100 << 512;
        QTest::newRow("full, ends at 10") << false << 10 << 512;
    }

    void frameSize()
    {
        QFETCH(bool, reduced);
        QFETCH(int, endChannel);
        QFETCH(int, expected);
        DeviceManager manager;
        manager.setReducedFrame(reduced);
        QSignalSpy ranges(&manager, &DeviceManager::newDmxRange);
        auto* range = manager.findChild<DMXRangeCtrlsManager*>(QStringLiteral("dmxRangeCtrlsWidget"));

        // The controls count channels from 1 and the manager from 0, so 3 to 100 is reported as 2
        // to 99. The size follows the end and not the length of the range: 3 to 100 gives a frame
        // of 100, not 98.
        range->setStart(3);
        range->setEnd(endChannel);
        QCOMPARE(manager.getFrameSize(), expected);
        QCOMPARE(manager.getStartDmx(), 2);
        QCOMPARE(manager.getEndDmx(), endChannel - 1);
        // Only the last signal counts, as setting the start may announce a range of its own before
        // the end is set.
        QCOMPARE(ranges.last(), (QList<QVariant>{2, endChannel - 1}));

        // A frame that ignores the range always gets the full frame; coming
        // back takes the size from the range again.
        manager.applyDmxFrameMode(false);
        QCOMPARE(manager.getFrameSize(), 512);
        manager.applyDmxFrameMode(true);
        QCOMPARE(manager.getFrameSize(), expected);
        // A size above 512 is not cut down to the limit in reduced mode but falls back to 24: with
        // the range ending at 100, 600 gives 24, neither 100 nor 512. In full mode the result
        // stays 512.
        manager.setFrameSize(600);
        QCOMPARE(manager.getFrameSize(), reduced ? 24 : 512);
    }

    // The invalid QVariant stands for a key that was never written; it has to give the same label
    // as an explicit true.
    void frameLabelFollowsTheSetting_data()
    {
        QTest::addColumn<QVariant>("fullRange");
        QTest::addColumn<QString>("label");
        QTest::newRow("default") << QVariant() << "Channels:";
        QTest::newRow("full range") << QVariant(true) << "Channels:";
        QTest::newRow("reduced") << QVariant(false) << "DMX Frame:";
    }

    void frameLabelFollowsTheSetting()
    {
        QFETCH(QVariant, fullRange);
        QFETCH(QString, label);
        DeviceManager manager;
        if (fullRange.isValid())
            QSettings().setValue("dmx_full_range", fullRange);
        // The mode passed is false in every row, so the difference in the label can come only from
        // the stored setting.
        manager.applyDmxFrameMode(false);
        QCOMPARE(manager.findChild<QLabel*>(QStringLiteral("dmxLabel"))->text(), label);
    }

    // No test controller is added here. The uid alone decides: 0 passes for a real controller and
    // 29999 for All Supplies, while -1 and -29999 keep the controls off even when enabling is
    // asked for.
    void rangeControlsFollowTheSelection_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("controller") << 0 << true << true;
        QTest::newRow("placeholder") << -1 << true << false;
        QTest::newRow("no controller") << -29999 << true << false;
        QTest::newRow("All Supplies") << 29999 << true << true;
        QTest::newRow("disabled") << 0 << false << false;
    }

    void rangeControlsFollowTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(bool, enable);
        QFETCH(bool, enabled);
        DeviceManager manager;
        DeviceManagerTestAccess::select(manager, selected, true);
        // Calling it with the opposite value first makes the second call do the work, so the
        // result cannot simply be the state the widget started in.
        manager.updateDmxControlsStatus(!enable);
        manager.updateDmxControlsStatus(enable);
        QCOMPARE(manager.findChild<DMXRangeCtrlsManager*>()->isEnabled(), enabled);
    }

    // Output changes --------------------------------------------------------

    void outputChangeBlacksOutThePreviousOutput()
    {
        TestDevice* supply = addController(Raylink, 1, 4);
        const int uid = supply->getUid();
        DeviceManager manager;
        DeviceManagerTestAccess::setKnownControllers(manager, {uid});
        DeviceManagerTestAccess::select(manager, uid, true);
        QSignalSpy lit(&manager, &DeviceManager::lightUpVMQPort);
        QSignalSpy timer(&manager, &DeviceManager::useTimer);
        SleepRecorder sleeps;
        PortCtrlsManager* ports = portsOf(manager);
        const QHash<int, QString> names{{uid, "A"}};

        // The first output delivered: nothing was lit before.
        ports->fillPorts(4, false);
        // Filling the list selects output 0 by itself. That already counts as an output change,
        // with two timer signals and a 30 ms wait, but there is no earlier output to darken.
        QCOMPARE(DeviceManagerTestAccess::currentPortIndex(manager), 0);
        QCOMPARE(sentTo(names), QStringList{});
        QCOMPARE(lit.count(), 0);
        QCOMPARE(timer.count(), 2);
        QCOMPARE(sleeps.waits(), QList<int>{30});

        // Output 0 goes dark three times before output 1 is lit.
        FakeRigcore::clearCalls();
        ports->setPortIndex(1);
        QCOMPARE(sentTo(names), (QStringList{"A:0", "A:0", "A:0"}));
        QCOMPARE(lit.count(), 1);
        // The signal carries the uid first and ends with the new output and the all-outputs flag.
        QCOMPARE(lit.last(), (QList<QVariant>{uid, 2, 1, false}));
        // The first two signals belong to the filling above; this change adds exactly one false
        // followed by one true.
        QCOMPARE(timer.mid(2), (QList<QList<QVariant>>{{false}, {true}}));

        FakeRigcore::clearCalls();
        ports->findChild<QCheckBox*>()->setChecked(true);
        // Output 1 was the lit one, so it alone is darkened, again three times, before all outputs
        // are announced with index 29999.
        QCOMPARE(sentTo(names), (QStringList{"A:1", "A:1", "A:1"}));
        QCOMPARE(lit.last(), (QList<QVariant>{uid, 2, 29999, true}));
        QVERIFY(DeviceManagerTestAccess::allPorts(manager));

        // Leaving all outputs darkens every output the library knows of.
        FakeRigcore::clearCalls();
        ports->findChild<QCheckBox*>()->setChecked(false);
        // One black frame for each of the four outputs, not three as for a single one. The
        // selection then returns to output 1, chosen before the box was ticked.
        QCOMPARE(sentTo(names), (QStringList{"A:0", "A:1", "A:2", "A:3"}));
        QCOMPARE(lit.last(), (QList<QVariant>{uid, 2, 1, false}));
        QVERIFY(!DeviceManagerTestAccess::allPorts(manager));
        for (const FakeRigcore::Call& call : FakeRigcore::calls("sendBuffer"))
            QCOMPARE(call.arguments.at(3).toByteArray(), QByteArray(512, '\0'));
    }

    // An undiscovered controller gets no black frames and the timer is left alone, but the new
    // output index is still taken over.
    void noBlackOutForAControllerThatIsGone()
    {
        TestDevice* supply = addController(Raylink, 1, 4, false);
        DeviceManager manager;
        DeviceManagerTestAccess::setKnownControllers(manager, {supply->getUid()});
        DeviceManagerTestAccess::select(manager, supply->getUid(), true);
        // Gives the manager an earlier output, so that the missing black-out cannot be explained
        // by there having been nothing to darken.
        DeviceManagerTestAccess::selectOutputs(manager, 0, false);
        QSignalSpy timer(&manager, &DeviceManager::useTimer);
        portsOf(manager)->fillPorts(4, false);
        portsOf(manager)->setPortIndex(2);
        QCOMPARE(timer.count(), 0);
        QCOMPARE(FakeRigcore::callCount("sendBuffer"), 0);
        QCOMPARE(DeviceManagerTestAccess::currentPortIndex(manager), 2);
    }

    // A selection of 0 means the supply and 1 the USB controller; other values are used as the uid
    // itself. With nothing stored the list starts on index 1, not 0. A stored 29999 ticks the box
    // and leaves the index at 0, and an empty list has index -1.
    void outputList_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("connectedUsb");
        QTest::addColumn<QVariant>("storedPort");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<bool>("expectedAll");
        QTest::newRow("supply, stored output") << 0 << false << QVariant(2) << 3 << 2 << false;
        QTest::newRow("supply, nothing stored") << 0 << false << QVariant() << 3 << 1 << false;
        QTest::newRow("supply, all outputs stored") << 0 << false << QVariant(29999) << 3 << 0 << true;
        QTest::newRow("open USB controller") << 1 << true << QVariant(0) << 2 << 0 << false;
        // A USB controller lists its outputs only while open, so its two outputs give a count of 0
        // here.
        QTest::newRow("USB controller not open") << 1 << false << QVariant(0) << 0 << -1 << false;
        QTest::newRow("All Supplies") << 29999 << false << QVariant(5) << 16 << 5 << false;
        QTest::newRow("placeholder") << -1 << false << QVariant(0) << 0 << -1 << false;
    }

    void outputList()
    {
        QFETCH(int, selection);
        QFETCH(bool, connectedUsb);
        QFETCH(QVariant, storedPort);
        QFETCH(int, expectedCount);
        QFETCH(int, expectedIndex);
        QFETCH(bool, expectedAll);
        // Written before the manager is built, so the value is there whether it is read on
        // construction or when the list is filled.
        if (storedPort.isValid())
            QSettings().setValue("PORT_INDEX", storedPort);
        TestDevice* supply = addController(Raylink, 1, 3);
        TestDevice* usb = addController(Usb, 7, 2);
        usb->setProperty("connected", connectedUsb);
        const int uid = selection == 0 ? supply->getUid() : selection == 1 ? usb->getUid() : selection;
        DeviceManager manager;
        DeviceManagerTestAccess::select(manager, uid, true);
        PortCtrlsManager* ports = portsOf(manager);
        // Switched off first, so that the check below proves enablePorts turned the widget on.
        // That is expected for an empty list as well.
        ports->setEnabled(false);

        // The method is found by name and argument type at run time. invokeMethod returns false
        // when nothing matches, so a renamed or changed slot fails here and not at compile time.
        QVERIFY(QMetaObject::invokeMethod(&manager, "enablePorts", Q_ARG(int, uid)));
        QVERIFY(ports->isEnabled());
        QCOMPARE(ports->count(), expectedCount);
        QCOMPARE(ports->currentIndex(), expectedIndex);
        QCOMPARE(ports->isAllPortsChecked(), expectedAll);
    }

    // The stored 2 and the chosen 1 differ on purpose: with restoring on, the refill would go back
    // to 2, as the stored-output row of outputList shows.
    void outputListKeepsTheChoiceOnceRestoringIsOff()
    {
        QSettings().setValue("PORT_INDEX", 2);
        TestDevice* supply = addController(Raylink, 1, 3);
        DeviceManager manager;
        DeviceManagerTestAccess::select(manager, supply->getUid(), true);
        manager.setRestoreLastPort(false);
        portsOf(manager)->fillPorts(3, false);
        portsOf(manager)->setPortIndex(1);
        QVERIFY(QMetaObject::invokeMethod(&manager, "enablePorts", Q_ARG(int, supply->getUid())));
        QCOMPARE(portsOf(manager)->currentIndex(), 1);
    }

    // VMQ programming frame -------------------------------------------------

    void vmqProgrammingFrame_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("noOutputs");
        QTest::addColumn<bool>("sent");
        QTest::newRow("supply with outputs") << int(SupplyB) << true << false << true << QStringList{"B:1"} << false
                                             << true;
        // The frame does reach the library, so "B:1" is recorded, but its refusal has to come back
        // as false.
        QTest::newRow("refused by the library") << int(SupplyB) << true << false << false << QStringList{"B:1"}
                                                << false << false;
        QTest::newRow("paused") << int(SupplyB) << true << true << true << QStringList{} << false << false;
        QTest::newRow("not connected") << int(SupplyB) << false << false << true << QStringList{} << false << false;
        QTest::newRow("All Supplies") << int(AllSupplies) << true << false << true << QStringList{} << true << false;
        QTest::newRow("controller without outputs") << int(Empty) << true << false << true << QStringList{} << true
                                                    << false;
        QTest::newRow("placeholder") << int(Placeholder) << true << false << true << QStringList{} << true << false;
    }

    // The answer says whether the frame went out: the caller reports a
    // programming only then.
    void vmqProgrammingFrame()
    {
        QFETCH(int, selection);
        QFETCH(bool, connected);
        QFETCH(bool, paused);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        QFETCH(bool, noOutputs);
        QFETCH(bool, sent);
        DeviceManager manager;
        addRoutingControllers(manager);
        DeviceManagerTestAccess::select(manager, uidOf(selection), connected);
        DeviceManagerTestAccess::selectOutputs(manager, 1, false);
        manager.setPaused(paused);
        // Makes the fake library answer each sendBuffer with this value; programVMQ has to pass a
        // refusal on to its caller.
        FakeRigcore::setResult("sendBuffer", accepted);
        QSignalSpy logged(&manager, &DeviceManager::logAppend);
        SleepRecorder sleeps;

        QCOMPARE(manager.programVMQ(0x55, TickFrame, sizeof TickFrame), sent);
        QCOMPARE(sentTo(nameByUid), expected);
        QCOMPARE(logged.count(), noOutputs ? 1 : 0);
        if (noOutputs)
            QCOMPARE(logged.at(0).at(0).toString(), QStringLiteral("ERROR: no outputs found on current device"));
        // The one second wait is expected even when the frame was held back or refused. Only the
        // case without outputs returns without waiting.
        QCOMPARE(sleeps.waits(), noOutputs ? QList<int>{} : QList<int>{1000});
        // Override cursors stack up in QApplication and stay until restored, so this must hold on
        // every path, including the early return without outputs.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

// The test class with its Q_OBJECT is defined in a source file, so the moc output has to be
// included after it, as done below; without it the class's meta-object code would be missing at
// link time.
VERDALO_TEST_MAIN(DeviceManagerOutputsTest)
#include "tst_devicemanageroutputs.moc"
