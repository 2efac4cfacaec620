// Selecting a controller, a placeholder or All Supplies, and what that does
// to the controller bar, the frames and the USB connections; the events that
// change a selection afterwards (faults, a supply that stops answering); All
// Supplies; the picture and the product page. Runs the real bridge and
// controller bar over the recording fake facade.

#include "controllerbar.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/displaydevice.h"
#include "controllers/dmxrangectrlsmanager.h"
#include "controllers/rigcoreinterface.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "managertestbed.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::makeTestController;

namespace {

const quint32 Raylink = InterfaceType::Raylink;
const quint32 Usb = InterfaceType::Usb;

// The controllers every selection case knows, in order of announcement.
enum Controller { Supply, Silent, Portiva, Tetherpod, Player, Linkwell, Gone, Previous, ControllerCount };

// Selections that are no controller of the table.
const int AllSupplies = DeviceManager::AllSuppliesUid;
// The data tables keep these special uids in the same int columns as indices into the controller
// table, so they must lie outside 0 to 7. Otherwise uidOf() would take one for a controller.
const int NoController = DeviceManager::NoControllerUid;
const int CueboxPlaceholder = -2;



// The writes and queries that reached the library: "vpx_playback=passthrough",
// "query dmxMode".
QStringList propertyTraffic()
{
    // The record is walked in call order, so comparing the result also checks the order of the
    // traffic. For a write, argument 1 is the property and argument 2 a list of values joined by
    // commas: "vpx_playback" with the single value "passthrough" becomes
    // "vpx_playback=passthrough". Calls with other names are passed over.
    QStringList traffic;
    for (const FakeRigcore::Call& call : FakeRigcore::calls()) {
        if (call.name == QLatin1String("setDeviceProperty"))
            traffic << call.arguments.at(1).toString() + QLatin1Char('=') + call.arguments.at(2).toStringList().join(',');
        else if (call.name == QLatin1String("queryDeviceVariable"))
            traffic << QStringLiteral("query ") + call.arguments.at(1).toString();
    }
    return traffic;
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so each
// row starts with a fresh controller table. A test then builds its own manager, usually attaches
// its spies only after the preparation, triggers a choice or an event and compares signals,
// recorded calls and widgets.
class DeviceManagerConnectionTest : public QObject
{
    Q_OBJECT

    ManagerTestBed bed;
    // Indexed by Controller and filled by registerTable(). Both uidOf() and
    // managerKnowingTheTable() dereference the slots without a null check, so a new enumerator
    // needs its own registration there.
    TestDevice* devices[ControllerCount] = {};

    // Callers add the address and firmware properties after the device has been handed to the fake
    // library. That is early enough here, because the managers under test are created later still.
    TestDevice* registerController(quint32 interfaceType, quint32 deviceType, const QString& name, int outputs,
                                   bool discovered = true)
    {
        TestDevice* device = makeTestController(this, interfaceType, deviceType, outputs, discovered);
        device->setDeviceName(name);
        FakeRigcore::addDevice(device);
        return device;
    }

    void registerTable()
    {
        // Supply and Silent share interface, type and number of outputs. What their rows show
        // differently comes down to the discovered flag; Gone is the USB counterpart of Silent.
        devices[Supply] = registerController(Raylink, 1, "Supply", 2);
        devices[Supply]->setProperty("ip", "10.0.0.5");
        devices[Silent] = registerController(Raylink, 1, "Silent", 2, false);
        devices[Silent]->setProperty("ip", "10.0.0.6");
        devices[Portiva] = registerController(Usb, 7, "Portiva Pro: 0A1B2C3D", 1);
        // Number and text describe the same version: high byte 2 and low byte 3 of 0x0203 read as
        // "2.3", the form that the log line shows as "v2.3".
        devices[Portiva]->setProperty("firmware_version", 0x0203);
        devices[Portiva]->setProperty("firmware_version_string", "2.3");
        devices[Tetherpod] = registerController(Usb, 8, "Tetherpod: 11111111", 1);
        devices[Tetherpod]->setProperty("firmware_version_string", "1.0");
        devices[Player] = registerController(Usb, 6, "Vivra Player: 22222222", 1);
        devices[Player]->setProperty("firmware_version_string", "1.2.3");
        devices[Linkwell] = registerController(Raylink, 9, "Linkwell Pro", 4);
        devices[Linkwell]->setProperty("ip", "10.0.0.8");
        devices[Gone] = registerController(Usb, 5, "Cuebox 3: 33333333", 1, false);
        devices[Previous] = registerController(Usb, 8, "Tetherpod: 44444444", 1);
        devices[Previous]->setProperty("firmware_version_string", "1.0");
    }

    // Table indices become the uid of the registered device; anything outside 0 to 7 is taken to
    // be a uid already. Supply (0) gives devices[0]->getUid(), while the placeholder -2 stays -2.
    int uidOf(int selection) const { return selection >= 0 && selection < ControllerCount ? devices[selection]->getUid() : selection; }

    // A started manager that knows the table's controllers without having
    // connected to any of them.
    std::unique_ptr<DeviceManager> managerKnowingTheTable()
    {
        // The table was registered in init(), before this manager existed, so no announcement made
        // then could reach it. The uids are therefore handed over directly, and the rebuild
        // afterwards turns them into list entries.
        auto manager = std::make_unique<DeviceManager>();
        manager->init();
        QList<int> uids;
        for (TestDevice* device : devices)
            uids << device->getUid();
        DeviceManagerTestAccess::setKnownControllers(*manager, uids);
        manager->rebuildControllerList();
        return manager;
    }

private Q_SLOTS:
    void init()
    {
        bed.start();
        registerTable();
    }

    void cleanup()
    {
        bed.stop();
    }

    // Choosing ------------------------------------------------------------------

    void choosing_data()
    {
        // Both target and selected are resolved by uidOf(). The announced column holds the
        // arguments expected from newControllerSelected, so an empty list means that the signal
        // must not be emitted. With opens false, usbConnect returns 0.
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QVariantList>("announced");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("traffic");

        // Expected in each row but All Supplies, since choosing() opens Previous before it makes
        // the choice. The log spy is attached after that, so the line for connecting to Previous
        // does not appear.
        const QString closed = "- Disconnecting from Tetherpod: 44444444";
        QTest::newRow("Raylink supply") << int(Supply) << true << int(Supply) << true << QVariantList{false}
                                        << "Supply   IP: 10.0.0.5"
                                        << QStringList{closed, "Connecting to Supply   IP: 10.0.0.5"} << QStringList{}
                                        << QStringList{};
        // A silent supply stays selected and its selection is announced, but there is no
        // "Connecting to" line. Compare the USB controller that is gone, whose selection ends.
        QTest::newRow("supply that does not answer")
            << int(Silent) << true << int(Silent) << false << QVariantList{false}
            << "Silent   IP: 10.0.0.6 (Not Connected)" << QStringList{closed} << QStringList{} << QStringList{};
        QTest::newRow("Portiva Pro") << int(Portiva) << true << int(Portiva) << true << QVariantList{false}
                                     << "Portiva Pro: 0A1B2C3D"
                                     << QStringList{closed, "Connecting to Portiva Pro: 0A1B2C3D (Firmware: v2.3)"}
                                     << QStringList{} << QStringList{};
        // The "Connecting to" line is logged although usbConnect then fails, so the log shows the
        // attempt and not its outcome. The controller remains the selection, shown as not
        // connected.
        QTest::newRow("USB controller that does not open")
            << int(Tetherpod) << false << int(Tetherpod) << false << QVariantList{false}
            << "Tetherpod: 11111111 (Not Connected)"
            << QStringList{closed, "Connecting to Tetherpod: 11111111 (Firmware: v1.0)"} << QStringList{}
            << QStringList{};
        // Opening the player writes its playback property.
        // choosingFromAllSuppliesClosesEveryUsbConnection() checks the opposite write when it is
        // closed.
        QTest::newRow("Vivra Player is switched to the program")
            << int(Player) << true << int(Player) << true << QVariantList{false} << "Vivra Player: 22222222"
            << QStringList{closed, "Connecting to Vivra Player: 22222222 (Firmware: v1.2.3)"} << QStringList{}
            << QStringList{"vpx_playback=passthrough"};
        QTest::newRow("Linkwell Pro is asked for its modes")
            << int(Linkwell) << true << int(Linkwell) << true << QVariantList{false} << "Linkwell Pro   IP: 10.0.0.8"
            << QStringList{closed, "Connecting to Linkwell Pro   IP: 10.0.0.8"} << QStringList{}
            << QStringList{"query dmxMode", "query powerMode"};
        // The selection ends in NoController and is never announced, yet the text goes on naming
        // the controller that was asked for. This is the one row that expects a message box.
        QTest::newRow("USB controller that is gone")
            << int(Gone) << true << NoController << false << QVariantList{} << "Cuebox 3: 33333333 (Not Connected)"
            << QStringList{closed} << QStringList{"Rigcore Update"} << QStringList{};
        QTest::newRow("placeholder") << CueboxPlaceholder << true << CueboxPlaceholder << false << QVariantList{}
                                     << "Cuebox 3 (Not Connected)" << QStringList{closed} << QStringList{}
                                     << QStringList{};
        // The previous USB controller is open already and counts as connected.
        QTest::newRow("All Supplies") << AllSupplies << true << AllSupplies << true << QVariantList{true}
                                      << "All Supplies"
                                      << QStringList{"Just a moment...", "Connected to 6/7 devices"} << QStringList{}
                                      << QStringList{"vpx_playback=passthrough"};
    }

    // Previous is opened first so that there is a connection to give up. Only then are the
    // recorded calls cleared and the spies attached; otherwise the traffic and log of that first
    // connection would mix with those of the choice under test.
    void choosing()
    {
        QFETCH(int, target);
        QFETCH(bool, opens);
        QFETCH(int, selected);
        QFETCH(bool, connected);
        QFETCH(QVariantList, announced);
        QFETCH(QString, shown);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, traffic);
        auto manager = managerKnowingTheTable();
        manager->connectToController(uidOf(Previous));
        QVERIFY(devices[Previous]->property("connected").toBool());
        // Set only after Previous has opened, because a usbConnect that returns 0 would already
        // fail the check before it.
        if (!opens)
            FakeRigcore::setResult("usbConnect", 0);
        FakeRigcore::clearCalls();
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);
        QSignalSpy frames(manager.get(), &DeviceManager::enableCenterFrame);
        QSignalSpy selections(manager.get(), &DeviceManager::newControllerSelected);
        QSignalSpy timer(manager.get(), &DeviceManager::useTimer);
        // Stays false when newControllerSelected is never emitted, which is why it is compared
        // with !announced.isEmpty() below. The lambda runs during the emission, so it sees the
        // pause that is over once connectToController() returns.
        bool pausedWhileChoosing = false;
        connect(manager.get(), &DeviceManager::newControllerSelected, this,
                [&] { pausedWhileChoosing = manager->isPaused(); });

        manager->connectToController(uidOf(target));
        QCOMPARE(manager->getCurrentDeviceUID(), uidOf(selected));
        QCOMPARE(DeviceManagerTestAccess::isConnected(*manager), connected);
        // The frames follow the connection (a controller that is gone says
        // so twice: when dropped and when the selection ends).
        QVERIFY(!frames.isEmpty());
        // This loop would pass on an empty spy, so the check for at least one emission has to come
        // first.
        for (const QVariant& enabled : emittedValues(frames))
            QCOMPARE(enabled.toBool(), connected);
        QCOMPARE(emittedValues(selections), announced);
        QCOMPARE(manager->currentControllerText(), shown);
        // All Supplies expects "6/7" from a table of eight: Silent is not counted at all, while
        // Gone counts among the seven but cannot be connected. Previous is open already and is one
        // of the six.
        QCOMPARE(emittedTexts(logs), logged);
        QCOMPARE(bed.prompts->titles(), boxes);
        QCOMPARE(propertyTraffic(), traffic);
        QCOMPARE(ControllerBar::ports(*manager)->isEnabled(), connected);
        // The effect output is quiet while the selection changes.
        QCOMPARE(timer.first().at(0).toBool(), false);
        // Only the first and last emissions are fixed; others may come in between. Ending on true
        // is what shows that the output runs again.
        QCOMPARE(timer.last().at(0).toBool(), true);
        QCOMPARE(pausedWhileChoosing, !announced.isEmpty());
        QVERIFY(!manager->isPaused());
        // The previous USB connection is closed first, but for All Supplies,
        // which keeps it.
        QCOMPARE(devices[Previous]->property("connected").toBool(), target == AllSupplies);
        // The test for AllSupplies also guards the array access, as that value is no index into
        // devices. Placeholders are kept out by connected being false.
        if (connected && target != AllSupplies)
            QCOMPARE(ControllerBar::ports(*manager)->count(), devices[target]->getNumberOfPorts());
        // The 16 entries do not follow from the controllers: the largest in the table has 4
        // outputs, and all eight together have 13.
        if (target == AllSupplies)
            QCOMPARE(ControllerBar::ports(*manager)->count(), 16);
    }

    // All Supplies opens the USB controllers that answer, and choosing a single supply afterwards
    // must close them again. Gone is missing from the loop because it was never open.
    void choosingFromAllSuppliesClosesEveryUsbConnection()
    {
        auto manager = managerKnowingTheTable();
        manager->connectToController(AllSupplies);
        DeviceManagerTestAccess::setFirmwareUpdateUid(*manager, uidOf(Portiva));
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);

        manager->connectToController(uidOf(Supply));
        for (const int usb : {Tetherpod, Player, Previous})
            QVERIFY2(!devices[usb]->property("connected").toBool(), qPrintable(devices[usb]->getDeviceName()));
        // The Portiva Pro whose firmware is being updated stays open.
        QVERIFY(devices[Portiva]->property("connected").toBool());
        // Log and traffic are searched rather than compared whole. Several controllers are closed
        // here, and the call record still holds the "passthrough" write from opening the player.
        QVERIFY(emittedTexts(logs).contains("- Disconnecting from Vivra Player: 22222222"));
        // The player got its own effect back.
        QVERIFY(propertyTraffic().contains("vpx_playback=active_effect"));
    }

    void theStoredOutputIsRestoredOnlyForAutomaticConnections_data()
    {
        QTest::addColumn<bool>("fromTheList");
        QTest::addColumn<int>("output");
        QTest::newRow("automatic connection") << false << 3;
        QTest::newRow("the user's choice in the list") << true << 0;
    }

    void theStoredOutputIsRestoredOnlyForAutomaticConnections()
    {
        QFETCH(bool, fromTheList);
        QFETCH(int, output);
        // Index 3 is valid only on a controller with at least four outputs, hence the Linkwell in
        // this test; the table's other controllers have one or two.
        QSettings().setValue("PORT_INDEX", 3);
        auto manager = managerKnowingTheTable();
        if (fromTheList) {
            ControllerBar::openControllerList(*manager);
            QComboBox* combo = ControllerBar::controllerCombo(*manager);
            // The combo box entries carry the uid as their data, so the entry is found without
            // relying on its text or position. The selection made this way counts as the user's,
            // unlike a direct call of connectToController().
            combo->setCurrentIndex(combo->findData(uidOf(Linkwell)));
        } else {
            manager->connectToController(uidOf(Linkwell));
        }
        QCOMPARE(manager->getCurrentDeviceUID(), uidOf(Linkwell));
        // The flag is the cause and the port index its effect: with the flag set, the stored 3
        // comes back, and without it the first output, 0, is current.
        QCOMPARE(DeviceManagerTestAccess::restoresLastPort(*manager), !fromTheList);
        QCOMPARE(manager->getCurrentPortIndex(), output);
    }

    // Events on a selection -----------------------------------------------------

    void events_data()
    {
        QTest::addColumn<int>("chosen");
        // A small command that events() takes apart. The last word is the fault number, "other"
        // sends the fault to Tetherpod instead of the chosen controller, a leading "closing" marks
        // the program as closing first, and "stops answering" sends no fault at all.
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QVariantList>("frames");
        QTest::addColumn<QString>("shown");

        // Faults 17, 1, 49 and 51 each end the selection of a USB controller with one box; fault 2
        // below leaves everything as it was.
        QTest::newRow("selected USB controller reports its loss")
            << int(Portiva) << "fault 17" << 1 << NoController << false << QVariantList{false}
            << "Portiva Pro: 0A1B2C3D (Not Connected)";
        QTest::newRow("show player loss") << int(Portiva) << "fault 1" << 1 << NoController << false
                                          << QVariantList{false} << "Portiva Pro: 0A1B2C3D (Not Connected)";
        QTest::newRow("USB DMX box loss") << int(Portiva) << "fault 49" << 1 << NoController << false
                                          << QVariantList{false} << "Portiva Pro: 0A1B2C3D (Not Connected)";
        QTest::newRow("compact controller loss") << int(Portiva) << "fault 51" << 1 << NoController << false
                                                 << QVariantList{false} << "Portiva Pro: 0A1B2C3D (Not Connected)";
        // The row's name is not parsed, only its event. "fault 2" lacks the word "other", so the
        // fault goes to the selected Portiva Pro.
        QTest::newRow("other fault") << int(Portiva) << "fault 2" << 0 << int(Portiva) << true << QVariantList{}
                                     << "Portiva Pro: 0A1B2C3D";
        // The same number 17 that drops a USB controller has no effect on a Raylink supply, so the
        // number alone does not decide.
        QTest::newRow("fault of a Raylink supply") << int(Supply) << "fault 17" << 0 << int(Supply) << true
                                                   << QVariantList{} << "Supply   IP: 10.0.0.5";
        // The loss is still reported in a box, but it names Tetherpod and leaves the selected
        // supply and its frames alone.
        QTest::newRow("loss of a USB controller that is not selected")
            << int(Supply) << "other fault 17" << 1 << int(Supply) << true << QVariantList{} << "Supply   IP: 10.0.0.5";
        // While closing, the controller is dropped as usual but no box is opened.
        QTest::newRow("loss while the program closes") << int(Portiva) << "closing fault 17" << 0 << NoController
                                                       << false << QVariantList{false}
                                                       << "Portiva Pro: 0A1B2C3D (Not Connected)";
        // The frames are switched off and the text says "(Not Connected)", yet the manager still
        // counts as connected and keeps the supply selected.
        QTest::newRow("supply stops answering") << int(Supply) << "stops answering" << 0 << int(Supply) << true
                                                << QVariantList{false} << "Supply   IP: 10.0.0.5 (Not Connected)";
    }

    void events()
    {
        QFETCH(int, chosen);
        QFETCH(QString, event);
        QFETCH(int, boxes);
        QFETCH(int, selected);
        QFETCH(bool, connected);
        QFETCH(QVariantList, frames);
        QFETCH(QString, shown);
        auto manager = managerKnowingTheTable();
        manager->connectToController(uidOf(chosen));
        // Switches the range controls on beforehand, so that finding them disabled later shows the
        // drop. The spy comes after the choice, so it holds only what the event causes.
        manager->updateDmxControlsStatus(true);
        QSignalSpy frameSpy(manager.get(), &DeviceManager::enableCenterFrame);

        // Has to come before the fault is emitted, as the manager handles the fault during the
        // emission.
        if (event.startsWith("closing"))
            DeviceManagerTestAccess::setClosing(*manager);
        if (event == "stops answering") {
            // The second argument makes the change known at once, so the manager reacts within
            // this call.
            devices[chosen]->setDiscovered(false, true);
        } else {
            const int target = event.contains("other") ? uidOf(Tetherpod) : uidOf(chosen);
            // Section -1 is the last word: "closing fault 17" gives 17, whatever stands before it.
            Q_EMIT FakeRigcore::facade().rigcoreFault(target, event.section(' ', -1).toUInt());
        }

        QCOMPARE(bed.prompts->prompts().size(), boxes);
        if (boxes == 1) {
            const int lost = event.contains("other") ? uidOf(Tetherpod) : uidOf(chosen);
            const auto box = bed.prompts->prompts().at(0);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.title, QStringLiteral("Rigcore Update"));
            QCOMPARE(box.text, QStringLiteral("%1 is no longer available (ID: %2)")
                                   .arg(FakeRigcore::facade().getDeviceProperty(lost, "name").toString())
                                   .arg(lost));
        }
        QCOMPARE(manager->getCurrentDeviceUID(), uidOf(selected));
        QCOMPARE(DeviceManagerTestAccess::isConnected(*manager), connected);
        QCOMPARE(emittedValues(frameSpy), frames);
        QCOMPARE(manager->currentControllerText(), shown);
        const bool dropped = selected == NoController;
        QCOMPARE(ControllerBar::ports(*manager)->isEnabled(), !dropped && event != "stops answering");
        // The range controls go off only when the controller is dropped. A supply that merely
        // stops answering loses its output list but keeps these.
        QCOMPARE(manager->findChild<DMXRangeCtrlsManager*>("dmxRangeCtrlsWidget")->isEnabled(), !dropped);
        if (dropped) {
            // The current uid is NoController by now, so the entry is looked up by the uid chosen
            // at the start. A dropped controller stays listed, renamed and marked as not
            // discovered.
            const DisplayDevice* entry = nullptr;
            for (const DisplayDevice* listed : manager->getDisplayDevices()) {
                if (listed->uid() == uidOf(chosen))
                    entry = listed;
            }
            QVERIFY(entry);
            QCOMPARE(entry->name(), shown);
            QVERIFY(!entry->isDiscovered());
        }
    }

    void aLostControllerIsReportedOnce()
    {
        auto manager = managerKnowingTheTable();
        manager->connectToController(AllSupplies);
        const int portiva = uidOf(Portiva);
        // The interface keeps failing while the box waits, and afterwards on
        // every frame All Supplies sends it.
        int nested = 0;
        // Sends the fault again while the manager is still waiting for its box. The limit of three
        // ends the recursion should those nested faults open boxes of their own, so the test fails
        // on the titles instead of running on.
        bed.prompts->whileBoxIsOpen = [&](const QString&) {
            if (nested++ < 3)
                Q_EMIT FakeRigcore::facade().rigcoreFault(portiva, 17);
        };

        // The first fault opens the box, the hook repeats the fault inside it, and the next one
        // arrives after it has closed. All of them together may produce just one box.
        Q_EMIT FakeRigcore::facade().rigcoreFault(portiva, 17);
        Q_EMIT FakeRigcore::facade().rigcoreFault(portiva, 17);
        QCOMPARE(bed.prompts->titles(), QStringList{"Rigcore Update"});
        QCOMPARE(manager->getCurrentDeviceUID(), AllSupplies);

        // Opened again, a later loss is a new one.
        devices[Portiva]->setProperty("connected", false);
        // Connecting again makes the next loss reportable. This time the Portiva Pro is itself the
        // selection, so the fault also ends it in NoController, whereas All Supplies stayed
        // selected above.
        manager->connectToController(portiva);
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
        Q_EMIT FakeRigcore::facade().rigcoreFault(portiva, 17);
        Q_EMIT FakeRigcore::facade().rigcoreFault(portiva, 17);
        QCOMPARE(bed.prompts->titles(), (QStringList{"Rigcore Update", "Rigcore Update"}));
        QCOMPARE(manager->getCurrentDeviceUID(), NoController);
    }

    // Reporting once applies to repeated faults of one loss. Each deliberate choice of a
    // controller that is gone gets its own box.
    void aLostControllerChosenAgainIsReportedAgain()
    {
        auto manager = managerKnowingTheTable();
        manager->connectToController(uidOf(Gone));
        manager->connectToController(uidOf(Gone));
        QCOMPARE(bed.prompts->titles(), (QStringList{"Rigcore Update", "Rigcore Update"}));
        QCOMPARE(manager->getCurrentDeviceUID(), NoController);
    }

    // Calls setDeviceAsUnavailable() for a controller other than the current one. It must compare
    // uids before it touches the frames or the output list.
    void onlyTheSelectedControllerIsDropped()
    {
        auto manager = managerKnowingTheTable();
        manager->connectToController(uidOf(Supply));
        QSignalSpy frames(manager.get(), &DeviceManager::enableCenterFrame);
        manager->setDeviceAsUnavailable(uidOf(Portiva));
        QCOMPARE(manager->getCurrentDeviceUID(), uidOf(Supply));
        QCOMPARE(frames.count(), 0);
        QVERIFY(ControllerBar::ports(*manager)->isEnabled());
    }

    // All Supplies ----------------------------------------------------------------

    void allSupplies_data()
    {
        // The five numbers say how many controllers of each kind are registered. Silent ones are
        // Raylink supplies that do not answer, gone ones are USB controllers in the same state,
        // and refusing ones are USB controllers whose usbConnect returns 0.
        QTest::addColumn<int>("answering");
        QTest::addColumn<int>("silent");
        QTest::addColumn<int>("refusing");
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("gone");
        QTest::addColumn<QStringList>("logged");

        // Logged for each USB controller in turn until one has opened. Raylink supplies do not
        // cause it, so rows without USB controllers expect only the total.
        const QString wait = "Just a moment...";
        QTest::newRow("two supplies, one silent, one USB") << 2 << 1 << 0 << 1 << 0
                                                           << QStringList{wait, "Connected to 3/3 devices"};
        QTest::newRow("nothing") << 0 << 0 << 0 << 0 << 0 << QStringList{"Connected to 0/0 devices"};
        QTest::newRow("only silent supplies") << 0 << 2 << 0 << 0 << 0 << QStringList{"Connected to 0/0 devices"};
        QTest::newRow("USB controllers that do not open")
            << 0 << 0 << 2 << 0 << 0 << QStringList{wait, wait, "Connected to 0/2 devices"};
        // One answering supply and two opening controllers make 3; the refusing and the gone one
        // raise the total to 5, and the silent supply is left out. The wait is logged for the
        // refusing controller and the first that opens, then no more.
        QTest::newRow("waits until one opens")
            << 1 << 1 << 1 << 2 << 1 << QStringList{wait, wait, "Connected to 3/5 devices"};
        QTest::newRow("a USB controller that is gone") << 0 << 0 << 0 << 0 << 1
                                                       << QStringList{wait, "Connected to 0/1 devices"};
    }

    void allSupplies()
    {
        QFETCH(int, answering);
        QFETCH(int, silent);
        QFETCH(int, refusing);
        QFETCH(int, opening);
        QFETCH(int, gone);
        QFETCH(QStringList, logged);
        // Removes the table from init(), whose controllers would otherwise belong to the library
        // beside those of the row.
        FakeRigcore::reset();
        FakeRigcore::setUsbConnectionsOpen(true);
        QList<int> uids;
        for (int i = 0; i < answering; ++i)
            uids << registerController(Raylink, 1, "Supply", 1)->getUid();
        for (int i = 0; i < silent; ++i)
            uids << registerController(Raylink, 1, "Silent", 1, false)->getUid();
        // These must be registered before the opening ones. The queued refusals are used up in the
        // order of the usbConnect calls, so the first controllers tried are the ones that fail.
        for (int i = 0; i < refusing; ++i)
            uids << registerController(Usb, 8, "Tetherpod", 1)->getUid();
        for (int i = 0; i < opening; ++i)
            uids << registerController(Usb, 8, "Tetherpod", 1)->getUid();
        for (int i = 0; i < gone; ++i)
            uids << registerController(Usb, 8, "Tetherpod", 1, false)->getUid();
        QVariantList refusals;
        for (int i = 0; i < refusing; ++i)
            refusals << 0;
        // One 0 for each refusing controller. Once the queue is used up, later calls open
        // normally, as set after the reset.
        FakeRigcore::queueResults("usbConnect", refusals);
        DeviceManager manager;
        manager.init();
        DeviceManagerTestAccess::setKnownControllers(manager, uids);
        QSignalSpy logs(&manager, &DeviceManager::logAppend);
        QSignalSpy frames(&manager, &DeviceManager::enableCenterFrame);
        QSignalSpy prepared(&manager, &DeviceManager::prepareFrame);

        manager.connectToController(AllSupplies);
        const bool connected = answering + opening > 0;
        QCOMPARE(emittedTexts(logs), logged);
        QCOMPARE(DeviceManagerTestAccess::isConnected(manager), connected);
        QCOMPARE(emittedValues(frames), QVariantList{connected});
        // prepareFrame is emitted once or not at all, so its arguments may be read only in the
        // connected case.
        QCOMPARE(prepared.count(), connected ? 1 : 0);
        if (connected)
            QCOMPARE(prepared.at(0), (QList<QVariant>{false, true}));
        // With nothing connected the output controls stay as they were.
        QCOMPARE(ControllerBar::ports(manager)->isEnabled(), connected);
        QCOMPARE(manager.currentControllerText(), QStringLiteral("All Supplies"));
        // Gone controllers are counted in the logged total but never tried: in "waits until one
        // opens" there are 1 + 2 = 3 calls, although four USB controllers are known.
        QCOMPARE(FakeRigcore::callCount("usbConnect"), refusing + opening);
    }

    // Picture and product page ----------------------------------------------------

    void pictureAndProductPage_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        // 0 stands for the device registered by the test; other values are passed on as uids. In
        // the placeholder and All Supplies rows, that device is known but not chosen.
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("page");

        const QString prefix = ":/VerdaloPro/Resources/";
        QTest::newRow("Linkwell G2 supply") << int(Raylink) << 1 << 0 << prefix + "linkwellpro.png"
                                            << "http://www.lumivex.example/ls/vmq/linkwellpro/";
        // All rows use the same serial number, so the different page here compared with type 1
        // comes from the device type. The picture is the same for both.
        QTest::newRow("device type 3, whatever its serial number")
            << int(Raylink) << 3 << 0 << prefix + "linkwellpro.png" << "http://www.lumivex.example/ls/orvane/";
        QTest::newRow("Portiva Pro") << int(Usb) << 7 << 0 << prefix + "enttec.png"
                                     << "http://lumivex.example/ls/controllers/portivapro";
        QTest::newRow("Cuebox 3 placeholder") << int(Usb) << 7 << -2 << prefix + "cx3.png"
                                              << "http://lumivex.example/ls/controllers/cuebox3";
        QTest::newRow("Portiva Pro placeholder") << int(Usb) << 7 << -1 << prefix + "enttec.png"
                                                 << "http://lumivex.example/ls/controllers/portivapro";
        // An empty picture means that the label shows nothing, and an empty page that the click
        // opens nothing, although the button is enabled.
        QTest::newRow("All Supplies") << int(Raylink) << 1 << AllSupplies << QString() << QString();
    }

    void pictureAndProductPage()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(int, selection);
        QFETCH(QString, picture);
        QFETCH(QString, page);
        TestDevice* device = registerController(quint32(interfaceType), quint32(deviceType), "Controller", 1);
        device->setSerialNumber(0x7F000001, false);
        device->setProperty("firmware_version", 0x0203);
        auto manager = std::make_unique<DeviceManager>();
        manager->init();
        DeviceManagerTestAccess::setKnownControllers(*manager, {device->getUid()});
        auto* info = manager->findChild<QPushButton*>("infoButton");
        QVERIFY(!info->isEnabled());

        manager->connectToController(selection == 0 ? device->getUid() : selection);
        QVERIFY(info->isEnabled());
        // QPixmap has no equality operator, so the pixels are compared as images. A resource that
        // failed to load is caught earlier, by the null check.
        const QPixmap shown = ControllerBar::picture(*manager)->pixmap(Qt::ReturnByValue);
        QCOMPARE(shown.isNull(), picture.isEmpty());
        if (!picture.isEmpty())
            QCOMPARE(shown.toImage(), QPixmap(picture).toImage());

        bool pausedWhileOpening = false;
        // The pause is over when the click returns, so it can be observed only from inside the
        // call that opens the page. The hook and the answer must be in place before the click.
        bed.prompts->whilePageOpens = [&](const QUrl&) { pausedWhileOpening = manager->isPaused(); };
        bed.prompts->answerUrl(true);
        QTest::mouseClick(info, Qt::LeftButton);
        QStringList opened;
        // Other kinds of prompt are skipped, so only opened addresses are compared.
        for (const auto& prompt : bed.prompts->prompts()) {
            if (prompt.kind == ObservingPrompts::Url)
                opened << prompt.text;
        }
        QCOMPARE(opened, page.isEmpty() ? QStringList{} : QStringList{page});
        QCOMPARE(pausedWhileOpening, !page.isEmpty());
        QVERIFY(!manager->isPaused());
    }
};

// The .moc include has to follow the class: it supplies the meta-object code for a Q_OBJECT class
// defined in a source file, and the program would not link without it.
VERDALO_TEST_MAIN(DeviceManagerConnectionTest)
#include "tst_devicemanagerconnection.moc"
