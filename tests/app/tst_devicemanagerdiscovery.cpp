// How the controller manager learns of controllers: the natural-sort key,
// the order of the controller list, the announcements of new and changed
// controllers, the automatic connection after a discovery, the refresh
// button, and the relays of fixtures and property values. Runs the real
// bridge and controller bar over the recording fake facade.

#include "controllerbar.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/displaydevice.h"
#include "controllers/rigcoreinterface.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "managertestbed.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QPointer>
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

// A separator in the combo box reads as an entry with empty text. removeAll() with a null QString
// matches empty strings too, and it works on a copy, so the caller's list is unchanged.
QStringList withoutSeparators(const QStringList& entries)
{
    QStringList texts = entries;
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Controllers reach a manager in two ways. Tests of the list hand the uids over through
// DeviceManagerTestAccess and rebuild; tests of discovery start a manager first and then announce,
// so that it reacts to the library's signals. For a refresh, the fake's queryDevices action
// changes or announces controllers in the middle of the manager's own call.
class DeviceManagerDiscoveryTest : public QObject
{
    Q_OBJECT

    ManagerTestBed bed;

    // "R:Supply A@10.0.0.5" is a Raylink supply with that name and address,
    // "U:Portiva Pro: 0A1B2C3D" a Portiva Pro; a trailing "!" makes the
    // controller one that does not answer. Not yet announced.
    TestDevice* controller(QString description)
    {
        const bool discovered = !description.endsWith(QLatin1Char('!'));
        if (!discovered)
            description.chop(1);
        // Whatever does not start with "U:" is treated as a Raylink supply. Both prefixes are two
        // characters long, which mid(2) relies on.
        const bool usb = description.startsWith(QLatin1String("U:"));
        const QString rest = description.mid(2);
        TestDevice* device = makeTestController(this, usb ? Usb : Raylink, usb ? 7 : 1, usb ? 1 : 2, discovered);
        // Without an "@" the first section is the whole rest, so the name is complete and no
        // address is set. "R:Supply" gives such a supply without address.
        device->setDeviceName(rest.section(QLatin1Char('@'), 0, 0));
        if (rest.contains(QLatin1Char('@')))
            device->setProperty("ip", rest.section(QLatin1Char('@'), 1));
        if (usb) {
            device->setProperty("firmware_version", 0x0203);
            device->setProperty("firmware_version_string", "2.3");
        }
        return device;
    }

    TestDevice* announce(const QString& description)
    {
        // Name, address and firmware are complete before the device is added, because a running
        // manager reads them during the announcement. It may also select the controller before
        // this function returns.
        TestDevice* device = controller(description);
        FakeRigcore::addDevice(device);
        return device;
    }

    // The controller manager after start-up: bridge connected, the two
    // placeholders announced.
    std::unique_ptr<DeviceManager> startedManager()
    {
        auto manager = std::make_unique<DeviceManager>();
        manager->init();
        return manager;
    }

private Q_SLOTS:
    void init()
    {
        bed.start();
    }

    void cleanup()
    {
        // Every test has to leave no prompt without an answer, so one that expects a question must
        // queue the answer beforehand, as announcements() does.
        QCOMPARE(bed.prompts->unanswered(), 0);
        bed.stop();
    }

    // Natural sort ------------------------------------------------------------

    void naturalSortKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // Each number is padded to ten digits, enough for the largest 32-bit value, so that plain
        // string comparison orders by value. The text around it is upper-cased.
        QTest::newRow("address") << "Supply 10.0.0.9" << "SUPPLY 0000000010.0000000000.0000000000.0000000009";
        // Upper-casing happens only together with padding. This affects the list order: a name
        // with a number starts "SUPPLY" and sorts before a plain "Supply A", because "U" comes
        // before "u".
        QTest::newRow("without digits keeps its case") << "abc" << "abc";
        QTest::newRow("white space simplified") << "  Supply \t  A  " << "Supply A";
        QTest::newRow("two numbers") << "Box 2 and box 10" << "BOX 0000000002 AND BOX 0000000010";
        QTest::newRow("largest 32-bit number") << "n4294967295" << "N4294967295";
        // One more than the largest 32-bit number. Nothing is padded, so the small "n" stays as
        // well.
        QTest::newRow("too large: left as it is") << "n4294967296" << "n4294967296";
        // The eleven digits do not fit as one number. The key reads as 1234567890 followed by 1
        // padded to 0000000001, twenty digits in all.
        QTest::newRow("too large: search goes on inside the run") << "x12345678901y" << "X12345678900000000001Y";
        // The length of the run does not matter here, only its value: the number is 7, and its key
        // has the usual ten digits.
        QTest::newRow("leading zeros of a long run") << "a00000000007b" << "A0000000007B";
        QTest::newRow("empty") << "" << "";
    }

    void naturalSortKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(DeviceManager::naturalSortKey(text), key);
    }

    void nineSortsBeforeTen()
    {
        QVERIFY(DeviceManager::naturalSortKey("Supply 10.0.0.9") < DeviceManager::naturalSortKey("Supply 10.0.0.10"));
    }

    // The list ----------------------------------------------------------------

    void listOrder_data()
    {
        QTest::addColumn<QStringList>("controllers");
        QTest::addColumn<bool>("byAddress");
        QTest::addColumn<QStringList>("listed");

        // Names, serial numbers and addresses are chosen to disagree: Zulu has the lower serial
        // number and Supply B the lower address, so each sort setting gives a different order.
        const QStringList mixed{"R:Supply B@10.0.0.9", "U:Zulu: 00000001", "R:Supply A@10.0.0.10",
                                "U:Alpha: 00000002"};
        QTest::newRow("by name, USB first") << mixed << false
                                            << QStringList{"Alpha: 00000002", "Zulu: 00000001",
                                                           "Supply A   IP: 10.0.0.10", "Supply B   IP: 10.0.0.9"};
        QTest::newRow("by address, USB by serial first")
            << mixed << true
            << QStringList{"Zulu: 00000001", "Alpha: 00000002", "Supply B   IP: 10.0.0.9", "Supply A   IP: 10.0.0.10"};
        QTest::newRow("numbers in names compare as numbers")
            << QStringList{"R:Supply 10@10.0.0.1", "R:supply 9@10.0.0.3", "R:Supply 9@10.0.0.2"} << false
            << QStringList{"Supply 9   IP: 10.0.0.2", "supply 9   IP: 10.0.0.3", "Supply 10   IP: 10.0.0.1"};
        // Entries with the same key must not replace each other, as they would in a map with
        // unique keys.
        QTest::newRow("equal names: all listed in announcement order")
            << QStringList{"R:Supply", "R:Supply", "R:Other"} << false << QStringList{"Other", "Supply", "Supply"};
        QTest::newRow("equal addresses: all listed in announcement order")
            << QStringList{"R:Supply Y@10.0.0.5", "R:Supply X@10.0.0.5"} << true
            << QStringList{"Supply Y   IP: 10.0.0.5", "Supply X   IP: 10.0.0.5"};
        // Sorting by address drops the supply that has none; the next row shows the same two
        // controllers by name, both listed.
        QTest::newRow("by address, a supply without address is left out")
            << QStringList{"R:Supply A", "R:Supply B@10.0.0.9"} << true << QStringList{"Supply B   IP: 10.0.0.9"};
        // Keys with numbers are upper-cased, keys without keep their case.
        QTest::newRow("by name, a supply without address is listed")
            << QStringList{"R:Supply A", "R:Supply B@10.0.0.9"} << false
            << QStringList{"Supply B   IP: 10.0.0.9", "Supply A"};
        QTest::newRow("a supply that does not answer")
            << QStringList{"R:Supply A@10.0.0.7!"} << false << QStringList{"Supply A   IP: 10.0.0.7 (Not Connected)"};
    }

    void listOrder()
    {
        QFETCH(QStringList, controllers);
        QFETCH(bool, byAddress);
        QFETCH(QStringList, listed);
        QSettings().setValue("SORT_BY_IP", byAddress);
        QList<int> uids;
        for (const QString& description : controllers)
            uids << announce(description)->getUid();
        // init() is not called, so the two placeholders that startedManager() gets do not appear
        // in the expected lists.
        DeviceManager manager;
        DeviceManagerTestAccess::setKnownControllers(manager, uids);

        manager.rebuildControllerList();
        QCOMPARE(ControllerBar::listedNames(manager), listed);
        // All Supplies closes the combo box but is no controller, so it is missing from the listed
        // names and added here by hand.
        QCOMPARE(withoutSeparators(ControllerBar::entries(manager)), listed + QStringList{"All Supplies"});
        for (const DisplayDevice* device : manager.getDisplayDevices()) {
            QVERIFY(!device->isFake());
            QCOMPARE(device->productType(), 0xFFFF);
            // The flag and the suffix in the name are two forms of the same state and must agree
            // for every entry.
            QCOMPARE(device->isDiscovered(), !device->name().endsWith(" (Not Connected)"));
        }
    }

    void rebuildsDeleteTheDescriptorsTheyReplace()
    {
        QList<int> uids;
        for (const char* description : {"R:Supply A@10.0.0.5", "U:Portiva Pro: 0A1B2C3D"})
            uids << announce(description)->getUid();
        DeviceManager manager;
        DeviceManagerTestAccess::setKnownControllers(manager, uids);

        int created = 0;
        int destroyed = 0;
        // A QPointer turns null when its object is destroyed. A raw pointer could not show that,
        // and reading through it would be invalid.
        QList<QPointer<DisplayDevice>> previous;
        for (int round = 0; round < 5; ++round) {
            manager.rebuildControllerList();
            const QList<DisplayDevice*> current = manager.getDisplayDevices();
            created += current.size();
            // Counted straight after the rebuild, so the replaced descriptors must be gone by the
            // time it returns. The first round has no predecessors and adds nothing.
            for (const QPointer<DisplayDevice>& old : previous)
                destroyed += old.isNull() ? 1 : 0;
            previous.clear();
            for (DisplayDevice* device : current)
                previous << device;
            // The combo box still reads its entries after the old ones went.
            QCOMPARE(withoutSeparators(ControllerBar::entries(manager)),
                     (QStringList{"Portiva Pro: 0A1B2C3D", "Supply A   IP: 10.0.0.5", "All Supplies"}));
        }
        // Five rounds create two descriptors each, 5 x 2 = 10. Each of the last four rounds
        // destroys the two before it, 4 x 2 = 8, which leaves the final pair alive.
        QCOMPARE(created, 10);
        QCOMPARE(destroyed, 8);
        for (const QPointer<DisplayDevice>& device : previous)
            QVERIFY(!device.isNull());
    }

    void theOpenedListIsRebuiltOnlyWhenSomethingChanged()
    {
        auto manager = startedManager();
        announce("R:Supply A@10.0.0.5");
        announce("R:Supply B@10.0.0.6");
        // Announced controllers get their descriptors at once. The placeholders are not among
        // them, although the combo box shows them.
        const QList<DisplayDevice*> announced = manager->getDisplayDevices();
        QCOMPARE(announced.size(), 2);

        // The combo box has not seen the two yet: the list is rebuilt.
        ControllerBar::openControllerList(*manager);
        const QList<DisplayDevice*> first = manager->getDisplayDevices();
        // The lists hold pointers, so they are equal only if the very same descriptors are still
        // in use. A difference therefore means a rebuild, even with unchanged names.
        QVERIFY(first != announced);
        ControllerBar::openControllerList(*manager);
        QCOMPARE(manager->getDisplayDevices(), first);

        // A change of the sort setting rebuilds again, once.
        QSettings().setValue("SORT_BY_IP", true);
        // The first opening after the change rebuilds; the second must find the new setting
        // already taken over.
        ControllerBar::openControllerList(*manager);
        const QList<DisplayDevice*> sorted = manager->getDisplayDevices();
        QVERIFY(sorted != first);
        ControllerBar::openControllerList(*manager);
        QCOMPARE(manager->getDisplayDevices(), sorted);
        QCOMPARE(withoutSeparators(ControllerBar::entries(*manager)),
                 (QStringList{"Cuebox 3 (Not Connected)", "Portiva Pro (Not Connected)", "Supply A   IP: 10.0.0.5",
                              "Supply B   IP: 10.0.0.6", "All Supplies"}));
    }

    // Announcements -------------------------------------------------------------

    void announcements()
    {
        // No controller is announced before the start, so the first checks see the placeholders
        // alone. The uid list is empty because placeholders do not count as controllers.
        auto manager = startedManager();
        // The two placeholders are in the list at once, the Cuebox 3 shown.
        QCOMPARE(ControllerBar::entries(*manager),
                 (QStringList{"Cuebox 3 (Not Connected)", "Portiva Pro (Not Connected)"}));
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Cuebox 3 (Not Connected)"));
        QVERIFY(manager->listDevicesIDs().isEmpty());

        TestDevice* supply = announce("R:Supply A@10.0.0.5");
        TestDevice* portiva = announce("U:Portiva Pro: 0A1B2C3D");
        // Both the uids and the names keep the order of announcement. A rebuild would move the
        // Portiva Pro to the front, as USB controllers are listed first.
        QCOMPARE(manager->listDevicesIDs(), (QList<int>{supply->getUid(), portiva->getUid()}));
        // Listed at the end, in order of announcement, until a rebuild.
        QCOMPARE(ControllerBar::listedNames(*manager),
                 (QStringList{"Supply A   IP: 10.0.0.5", "Portiva Pro: 0A1B2C3D"}));
        const DisplayDevice* usbEntry = manager->getDisplayDevices().at(1);
        QCOMPARE(usbEntry->uid(), portiva->getUid());
        QCOMPARE(usbEntry->interfaceType(), Usb);
        QCOMPARE(usbEntry->deviceType(), 7);
        QVERIFY(usbEntry->isDiscovered());
        // The address is taken: another controller may not get it.
        DeviceManagerTestAccess::select(*manager, portiva->getUid(), true);
        // Queued before the call, because setCurrentDeviceIP() opens its box before it returns
        // false.
        bed.prompts->answerButton(QMessageBox::Ok);
        QVERIFY(!manager->setCurrentDeviceIP("10.0.0.5"));
        QCOMPARE(bed.prompts->titles().last(), QStringLiteral("Duplicate IP addresses"));

        // A uid the library announces again adds nothing.
        Q_EMIT FakeRigcore::facade().discoveredDevice(supply->getUid());
        // Both lists are checked, since a second entry in either would show the controller twice
        // after the next rebuild or at once.
        QCOMPARE(manager->listDevicesIDs().size(), 2);
        QCOMPARE(manager->getDisplayDevices().size(), 2);
    }

    void automaticConnection_data()
    {
        // 0 stands for no single controller, 1 for one stored by address and 2 for one stored by
        // serial number. The connected column lists positions in announced, in the order in which
        // the controllers are selected.
        QTest::addColumn<int>("lastInterface");
        QTest::addColumn<QString>("lastIp");
        QTest::addColumn<QString>("lastSerial");
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<QList<int>>("connected");

        const QStringList twoSupplies{"R:Supply A@10.0.0.5", "R:Supply B@10.0.0.6"};
        QTest::newRow("nothing stored: the first") << 0 << "" << "" << twoSupplies << QList<int>{0};
        // An address is stored too, but with interface 0 it is ignored, so Supply B does not take
        // over.
        QTest::newRow("All Supplies stored: the first") << 0 << "10.0.0.6" << "" << twoSupplies << QList<int>{0};
        QTest::newRow("last used announced first") << 1 << "10.0.0.6" << ""
                                                   << QStringList{"R:Supply B@10.0.0.6", "R:Supply A@10.0.0.5"}
                                                   << QList<int>{0};
        // Supply A is taken for want of anything better, then replaced when the stored address
        // turns up. The third supply changes nothing any more.
        QTest::newRow("last used announced after a first one")
            << 1 << "10.0.0.6" << "" << QStringList{"R:Supply A@10.0.0.5", "R:Supply B@10.0.0.6", "R:C@10.0.0.7"}
            << QList<int>{0, 1};
        QTest::newRow("the address must match whole")
            << 1 << "10.0.0.1" << "" << QStringList{"R:Supply A@10.0.0.12", "R:Supply B@10.0.0.1"}
            << QList<int>{0, 1};
        QTest::newRow("last used never announced") << 1 << "10.0.0.9" << "" << twoSupplies << QList<int>{0};
        // Not answering does not disqualify a supply: it is selected, and the second one does not
        // replace it although it answers.
        QTest::newRow("a supply that does not answer is still the first")
            << 0 << "" << "" << QStringList{"R:Supply A@10.0.0.5!", "R:Supply B@10.0.0.6"} << QList<int>{0};
        QTest::newRow("last used USB controller by its serial number")
            << 2 << "" << "0A1B2C3D" << QStringList{"U:Portiva Pro: 11111111", "U:Portiva Pro: 0A1B2C3D"}
            << QList<int>{0, 1};
        QTest::newRow("the serial number must match whole")
            << 2 << "" << "0A1B2C3D" << QStringList{"U:Portiva Pro: 0A1B2C3D9", "U:Portiva Pro: 0A1B2C3D"}
            << QList<int>{0, 1};
        // The USB controller carries the stored address as its serial number. It is selected only
        // as the first, so the search goes on and finds the supply.
        QTest::newRow("an address stored for a USB controller")
            << 1 << "10.0.0.6" << "" << QStringList{"U:Portiva Pro: 10.0.0.6", "R:Supply B@10.0.0.6"}
            << QList<int>{0, 1};
        // The reverse case: Supply B has the stored text as its address, but interface 2 compares
        // serial numbers, so the first supply stays.
        QTest::newRow("a serial number stored for a Raylink supply")
            << 2 << "" << "10.0.0.6" << QStringList{"R:Supply A@10.0.0.5", "R:Supply B@10.0.0.6"} << QList<int>{0};
    }

    void automaticConnection()
    {
        QFETCH(int, lastInterface);
        QFETCH(QString, lastIp);
        QFETCH(QString, lastSerial);
        QFETCH(QStringList, announced);
        QFETCH(QList<int>, connected);
        QSettings settings;
        // All three settings are written before the manager starts, as the search for the last
        // used controller belongs to start-up.
        settings.setValue("last_supply_interface", lastInterface);
        settings.setValue("last_supply_ip", lastIp);
        settings.setValue("last_supply_sn", lastSerial);
        auto manager = startedManager();
        QList<int> selections;
        // Records the uid at the moment of each emission. Reading it once at the end would hide a
        // first controller that was replaced later.
        connect(manager.get(), &DeviceManager::newControllerSelected, this,
                [&] { selections << manager->getCurrentDeviceUID(); });

        QList<int> uids;
        for (const QString& description : announced)
            uids << announce(description)->getUid();

        QList<int> expected;
        for (const int index : connected)
            expected << uids.at(index);
        QCOMPARE(selections, expected);
        QCOMPARE(manager->getCurrentDeviceUID(), expected.last());
    }

    void changedRaylinkSupply()
    {
        auto manager = startedManager();
        // The first controller announced is selected automatically, so no explicit choice is
        // needed before the changes below.
        TestDevice* supply = announce("R:Supply A@10.0.0.5");
        QCOMPARE(manager->getCurrentDeviceUID(), supply->getUid());
        QSignalSpy refreshes(manager.get(), &DeviceManager::refreshFrame);
        QSignalSpy frames(manager.get(), &DeviceManager::enableCenterFrame);
        QSignalSpy dmxControls(manager.get(), &DeviceManager::prepareForUpdateDmxControlsStatus);
        QSignalSpy updates(manager.get(), &DeviceManager::updateDevice);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, false);

        // The selection survives the loss: only the text, the frames, the DMX controls, the output
        // list and the list entry change.
        supply->setDiscovered(false, true);
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Supply A   IP: 10.0.0.5 (Not Connected)"));
        QCOMPARE(frames.last().at(0).toBool(), false);
        QCOMPARE(dmxControls.last().at(0).toBool(), false);
        QVERIFY(!ControllerBar::ports(*manager)->isEnabled());
        QVERIFY(!manager->getDisplayDevices().at(0)->isDiscovered());
        // The effect output keeps going to the supply's address.
        FakeRigcore::clearCalls();
        const unsigned char frame[2] = {1, 2};
        // The calls were cleared just before, so exactly one sendBuffer shows that this frame
        // reached the library although the supply does not answer.
        manager->sendBuffer(0, frame, 2);
        QCOMPARE(FakeRigcore::callCount("sendBuffer"), 1);

        // Found again: the frame reads the supply again, once.
        supply->setDiscovered(true, true);
        // A second update without any change of state. refreshFrame must follow the change from
        // lost to found and not every update.
        supply->emitUpdated();
        QCOMPARE(refreshes.count(), 1);
        QCOMPARE(frames.last().at(0).toBool(), true);
        QCOMPARE(dmxControls.last().at(0).toBool(), true);
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Supply A   IP: 10.0.0.5"));
        QVERIFY(ControllerBar::ports(*manager)->isEnabled());
        QVERIFY(manager->getDisplayDevices().at(0)->isDiscovered());
        // Unlike refreshFrame, updateDevice is emitted for each of the three updates: lost, found
        // and the repeated one.
        QCOMPARE(updates.count(), 3);
        QCOMPARE(updates.last().at(0).toInt(), supply->getUid());
    }

    // An update of the selected USB controller during a refresh connects it again, as
    // refreshReconnectsTheSelectedUsbController() checks. For any other controller, the update may
    // change only its list entry.
    void changedUsbControllerThatIsNotSelected()
    {
        auto manager = startedManager();
        TestDevice* supply = announce("R:Supply A@10.0.0.5");
        TestDevice* portiva = announce("U:Portiva Pro: 0A1B2C3D");
        QCOMPARE(manager->getCurrentDeviceUID(), supply->getUid());
        FakeRigcore::clearCalls();

        portiva->setDiscovered(false, true);
        QCOMPARE(manager->getDisplayDevices().at(1)->name(), QStringLiteral("Portiva Pro: 0A1B2C3D (Not Connected)"));
        portiva->setDiscovered(true, true);
        // The selection stays where it is.
        QCOMPARE(manager->getCurrentDeviceUID(), supply->getUid());
        QCOMPARE(FakeRigcore::callCount("usbConnect"), 0);
    }

    // Relays --------------------------------------------------------------------

    void propertyValues_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QVariantList>("disable");
        QTest::addColumn<int>("frameSelections");
        // For type 9, a mode other than 0 switches the buttons off and selects the frame.
        QTest::newRow("power mode 171") << 9 << "powerMode" << 171 << QVariantList{true} << 1;
        QTest::newRow("DMX mode 1, other case") << 9 << "DMXMODE" << 1 << QVariantList{true} << 1;
        // Leaving the mode is reported too, with false, but selects no frame. An empty list in the
        // rows below means that the signal is not emitted at all.
        QTest::newRow("power mode 0") << 9 << "powerMode" << 0 << QVariantList{false} << 0;
        QTest::newRow("other property") << 9 << "powerTime" << 171 << QVariantList{} << 0;
        QTest::newRow("other controller") << 1 << "powerMode" << 171 << QVariantList{} << 0;
    }

    void propertyValues()
    {
        QFETCH(int, deviceType);
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(QVariantList, disable);
        QFETCH(int, frameSelections);
        TestDevice* device = makeTestController(this, Raylink, quint32(deviceType), 1);
        FakeRigcore::addDevice(device);
        auto manager = startedManager();
        DeviceManagerTestAccess::select(*manager, device->getUid(), true);
        QSignalSpy disabled(manager.get(), &DeviceManager::disableButtonsForLWg2);
        QSignalSpy vmq(manager.get(), &DeviceManager::selectVMQFrame);
        QSignalSpy relayed(manager.get(), &DeviceManager::updatedDevice);

        device->emitPropertyUpdate(name, value);
        QVariantList flags;
        for (const QList<QVariant>& emission : disabled)
            flags << emission.at(0);
        QCOMPARE(flags, disable);
        QCOMPARE(vmq.count(), frameSelections);
        QCOMPARE(relayed.count(), 1);
        // The relay is unconditional and unchanged: "DMXMODE" arrives in its own spelling, even
        // though it was recognised regardless of case.
        QCOMPARE(relayed.at(0), (QList<QVariant>{device->getUid(), name, value}));
    }

    void discoveredFixtures_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<quint32>("from");
        QTest::addColumn<bool>("relayed");
        const quint32 supplyAddress = 0x0A000005; // 10.0.0.5
        // The sender's address matters only while a Raylink supply is selected. With a USB
        // controller or a placeholder selected, the fixture is relayed from any address, and under
        // All Supplies it is not relayed.
        QTest::newRow("behind the selected supply") << 0 << supplyAddress << true;
        QTest::newRow("behind another supply") << 0 << quint32(0x0A000006) << false;
        QTest::newRow("USB controller selected") << 1 << supplyAddress << true;
        QTest::newRow("All Supplies") << int(DeviceManager::AllSuppliesUid) << supplyAddress << false;
        QTest::newRow("placeholder selected") << -1 << supplyAddress << true;
    }

    void discoveredFixtures()
    {
        QFETCH(int, selection);
        QFETCH(quint32, from);
        QFETCH(bool, relayed);
        // Announced before the manager exists, so there is no automatic connection and the
        // selection is the one set below.
        const int supply = announce("R:Supply A@10.0.0.5")->getUid();
        const int portiva = announce("U:Portiva Pro: 0A1B2C3D")->getUid();
        auto manager = startedManager();
        // 0 and 1 stand for the two registered controllers; other values, such as -1 for a
        // placeholder, are used as uids directly.
        DeviceManagerTestAccess::select(*manager, selection == 0 ? supply : selection == 1 ? portiva : selection, true);
        QSignalSpy fixtures(manager.get(), &DeviceManager::discoveredFixture);

        Q_EMIT FakeRigcore::facade().discoveredFixture(from, Q_UINT64_C(0x72001234));
        QCOMPARE(fixtures.count(), relayed ? 1 : 0);
        // Guards the access to the first emission, which does not exist when nothing is relayed.
        // The 64-bit id must arrive unshortened.
        if (relayed)
            QCOMPARE(fixtures.at(0).at(0).value<quint64>(), Q_UINT64_C(0x72001234));
    }

    // Refresh -------------------------------------------------------------------

    void refreshWithASupplySelected()
    {
        auto manager = startedManager();
        TestDevice* supply = announce("R:Supply A@10.0.0.5");
        QCOMPARE(manager->getCurrentDeviceUID(), supply->getUid());
        QSignalSpy logged(manager.get(), &DeviceManager::logAppend);
        QSignalSpy cleared(manager.get(), &DeviceManager::clearMapperList);
        QSignalSpy frames(manager.get(), &DeviceManager::enableCenterFrame);
        // Watches the bridge rather than the manager, because the placeholders are announced
        // there. The spy is attached after start-up, so those of the start are not counted.
        QSignalSpy announcements(manager->getRigcoreInterface(), &RigcoreInterface::discoveredDevice);
        FakeRigcore::clearCalls();

        manager->on_refreshButton_clicked();
        QCOMPARE(logged.at(0).at(0).toString(), QStringLiteral("Refreshing device list"));
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(cleared.at(0).at(0).toBool(), false);
        QCOMPARE(FakeRigcore::callCount("queryDevices"), 1);
        // No new placeholders.
        QCOMPARE(announcements.count(), 0);
        QCOMPARE(manager->getCurrentDeviceUID(), supply->getUid());
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
        QCOMPARE(frames.last().at(0).toBool(), true);
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Supply A   IP: 10.0.0.5"));

        // The addresses are learnt anew: the supply's own is free again
        // until it is announced once more.
        FakeRigcore::setResult("setDeviceProperty", true);
        // In announcements() the same address is refused for a second controller. Here it is
        // accepted because the refresh forgot it and the fake's queryDevices announced nothing
        // again. The result set just before lets the write itself succeed.
        QVERIFY(manager->setCurrentDeviceIP("10.0.0.5"));
    }

    void refreshWithASupplyThatNoLongerAnswers()
    {
        auto manager = startedManager();
        TestDevice* supply = announce("R:Supply A@10.0.0.5");
        // The second argument is false, so no update is sent. The refresh has to read the state of
        // the selected supply by itself after the query.
        FakeRigcore::setAction("queryDevices", [supply] { supply->setDiscovered(false, false); });

        manager->on_refreshButton_clicked();
        QCOMPARE(manager->getCurrentDeviceUID(), supply->getUid());
        // Differs from a supply that stops answering during use, where the manager goes on
        // counting as connected.
        QVERIFY(!DeviceManagerTestAccess::isConnected(*manager));
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Supply A   IP: 10.0.0.5 (Not Connected)"));
        QCOMPARE(ControllerBar::listedNames(*manager), QStringList{"Supply A   IP: 10.0.0.5 (Not Connected)"});
    }

    void refreshReconnectsTheSelectedUsbController()
    {
        auto manager = startedManager();
        TestDevice* portiva = announce("U:Portiva Pro: 0A1B2C3D");
        QCOMPARE(manager->getCurrentDeviceUID(), portiva->getUid());
        // The update arrives while queryDevices is still running, which is when the manager learns
        // that it can open the controller again.
        QVERIFY(portiva->property("connected").toBool());
        // The library finds the interface again inside the discovery.
        FakeRigcore::setAction("queryDevices", [portiva] { portiva->emitUpdated(); });
        FakeRigcore::clearCalls();

        manager->on_refreshButton_clicked();
        const QStringList names = FakeRigcore::callNames();
        // Needed because indexOf() gives -1 for a missing call, which would pass the "less than"
        // check that follows. A missing usbConnect fails by itself, as no position is below -1.
        QVERIFY(names.indexOf("usbDisconnect") >= 0);
        QVERIFY(names.indexOf("usbDisconnect") < names.indexOf("queryDevices"));
        QVERIFY(names.indexOf("queryDevices") < names.indexOf("usbConnect"));
        QVERIFY(portiva->property("connected").toBool());
        QCOMPARE(manager->getCurrentDeviceUID(), portiva->getUid());
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Portiva Pro: 0A1B2C3D"));
    }

    void refreshConnectsOnlyTheFirstNewControllerWhenNoneIsConnected_data()
    {
        QTest::addColumn<bool>("selectedAnswersFirst");
        // Positions refer to the list of three uids built in the test. An empty list means that no
        // new selection is announced.
        QTest::addColumn<QList<int>>("connected");
        // Index 0 is the supply selected before the refresh, 1 and 2 are new.
        QTest::newRow("placeholder selected: the first new one") << false << QList<int>{1};
        QTest::newRow("the selected supply answers first: it stays") << true << QList<int>{};
    }

    void refreshConnectsOnlyTheFirstNewControllerWhenNoneIsConnected()
    {
        QFETCH(bool, selectedAnswersFirst);
        QFETCH(QList<int>, connected);
        auto manager = startedManager();
        // Selected at once although it does not answer, so the refresh starts with a selection
        // that is not connected.
        TestDevice* selected = announce("R:Supply A@10.0.0.5!");
        if (!selectedAnswersFirst)
            manager->connectToController(-1);
        // Created but not yet announced, so that the library can find both inside the refresh.
        TestDevice* second = controller("R:Supply B@10.0.0.6");
        TestDevice* third = controller("R:Supply C@10.0.0.7");
        // Captures locals by reference. That works because the action runs within
        // on_refreshButton_clicked(), while they still exist.
        FakeRigcore::setAction("queryDevices", [&] {
            // The order inside the discovery is what the two rows differ in: once the selected
            // supply has answered, the new ones find a connected manager and are only listed.
            if (selectedAnswersFirst)
                selected->setDiscovered(true, true);
            FakeRigcore::addDevice(second);
            FakeRigcore::addDevice(third);
        });
        QList<int> selections;
        // Connected after the preparation, so the automatic selection and the change to the
        // placeholder are not recorded.
        connect(manager.get(), &DeviceManager::newControllerSelected, this,
                [&] { selections << manager->getCurrentDeviceUID(); });

        manager->on_refreshButton_clicked();
        const QList<int> uids{selected->getUid(), second->getUid(), third->getUid()};
        QList<int> expected;
        for (const int index : connected)
            expected << uids.at(index);
        QCOMPARE(selections, expected);
        // The fallback keeps last() from being called on an empty list, and states the expectation
        // for that row: the selected supply is still current.
        QCOMPARE(manager->getCurrentDeviceUID(), expected.isEmpty() ? selected->getUid() : expected.last());
        QVERIFY(DeviceManagerTestAccess::isConnected(*manager));
    }

    void refreshLeavesTheLastSupplyAlone()
    {
        // The search for the last used controller belongs to start-up.
        QSettings settings;
        settings.setValue("last_supply_interface", 1);
        settings.setValue("last_supply_ip", "10.0.0.6");
        auto manager = startedManager();
        TestDevice* first = announce("R:Supply A@10.0.0.5");
        // The selected supply answers first, then one with the stored address appears. During
        // start-up that address would take over the selection, as automaticConnection() shows;
        // after a refresh it must not.
        FakeRigcore::setAction("queryDevices", [&] {
            first->emitUpdated();
            announce("R:Supply B@10.0.0.6");
        });
        QSignalSpy selections(manager.get(), &DeviceManager::newControllerSelected);

        manager->on_refreshButton_clicked();
        QCOMPARE(selections.count(), 0);
        QCOMPARE(manager->getCurrentDeviceUID(), first->getUid());
    }

    void refreshWithAPlaceholderShownKeepsItsText()
    {
        auto manager = startedManager();
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Cuebox 3 (Not Connected)"));
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);
        // Clicks the real button, so the connection from the button to the slot is covered here;
        // the other refresh tests call the slot directly.
        QTest::mouseClick(manager->findChild<QPushButton*>("refreshButton"), Qt::LeftButton);
        QCOMPARE(emittedTexts(logs), QStringList{"Refreshing device list"});
        // One query comes from start-up and one from the refresh, as the calls are not cleared in
        // this test.
        QCOMPARE(FakeRigcore::calls("queryDevices").size(), 2);
        // Text and uid are checked separately: the Cuebox 3 is shown, although the current uid is
        // -1 and not the -2 by which the connection tests choose that placeholder.
        QCOMPARE(manager->getCurrentDeviceUID(), -1);
        QCOMPARE(manager->currentControllerText(), QStringLiteral("Cuebox 3 (Not Connected)"));
        QVERIFY(!DeviceManagerTestAccess::isConnected(*manager));
    }
};

// As the class is defined in a source file, its generated meta-object code is included after it.
VERDALO_TEST_MAIN(DeviceManagerDiscoveryTest)
#include "tst_devicemanagerdiscovery.moc"
