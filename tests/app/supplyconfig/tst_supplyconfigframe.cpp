// The supply configuration frame over the fake facade: which tabs and
// controls it offers for each kind of controller, the firmware number it
// reads from a version text, its output (resting colour, identification
// flash, parked under All Supplies), its settings and the mouse wheel over
// its tabs.

#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "supplyconfig/vmqconfigurationframe.h"
#include "supplyframetesting.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using SupplyFrameTesting::level;
using Verdalo::Testing::TestDevice;

namespace {

// Serves both as the uid to select and, compared with the chosen uid in pageChoice(), as the
// condition for the second argument of prepareFrame().
const int AllSupplies = DeviceManager::AllSuppliesUid;
// The waits below are built from this length: 300 ms on top where the flash must be over for
// certain, 2000 ms on top as the limit for polling.
const int FlashMs = 3000;
// Coarse timers may fire up to 5 % early.
const int EarliestExpiryMs = 2800;

// The kinds of controller a row selects.
enum Selection { Registered, Placeholder, Unreadable, AllSuppliesSelected };

// These six controls are expected to share one enabled state, so each row gives a single flag for
// them. The widget around the name is checked apart from them, because it follows a different
// rule.
const QStringList DeviceBoxControls = {"name",          "setNameButton",   "address",
                                       "setAddressButton", "universeSpinBox", "setUniverseButton"};

// One tick's frame: the bytes filled and the start code, empty when the
// frame filled nothing.
struct Tick
{
    // What fillBuffer() returned. A parked frame gives 0, a sending one 512.
    int length;
    // Starts at -1, so a start code of 0 proves that the frame really wrote one.
    int startCode;
    QByteArray bytes;
};

// Asks the frame for one tick without any timer. The buffer is zeroed first, so bytes the frame
// leaves alone read as 0, and it is copied into the result because it lives on the stack.
Tick tick(BaseFrame& frame)
{
    unsigned char buffer[512] = {};
    int startCode = -1;
    const int length = frame.fillBuffer(&startCode, buffer, 10, 20, 512, false);
    return {length, startCode, QByteArray(reinterpret_cast<const char*>(buffer), 512)};
}


// Writes one character for each tab in index order: "00100" means that tab 2 alone is enabled. A
// tab keeps its own flag when the whole tab widget is disabled, so "11111" does not mean that the
// tabs can be used; tabs()->isEnabled() is checked beside it.
QString tabFlags(QTabWidget* tabs)
{
    QString flags;
    for (int i = 0; i < tabs->count(); ++i)
        flags += tabs->isTabEnabled(i) ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

// Delivers the event at once, so the caller can check the result on the next line. QApplication
// offers a wheel event that a widget ignores to its parents, as it does for a real wheel. A delta
// of 120 is one notch.
void wheelOver(QWidget* widget, int delta)
{
    const QPointF at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Each test gets a new manager and frame from init(), with the fake facade and the settings
// emptied, so no test depends on what another left behind. Tests put controllers into the fake,
// select one through the manager and then call the frame's entry points directly.
class SupplyConfigFrameTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;
    // Built on a raw pointer to the manager, so it must go first; cleanup() keeps that order, and
    // so does the order of these members.
    std::unique_ptr<VMQConfigurationFrame> frame;
    // Parent of the test controllers, which keeps them alive for as long as the fake and the frame
    // use them.
    QObject devices;

    // Looks the widget up anew in the current frame on each call. The frame is dereferenced, so
    // this must not be called after frame.reset().
    template <typename T>
    T* control(const QString& name)
    {
        return SupplyFrameTesting::control<T>(*frame, name);
    }

    QTabWidget* tabs() { return control<QTabWidget>("deviceTab"); }

    // Sets the manager's current controller directly, without going through the frame. The frame
    // learns of it when the test calls prepareFrame().
    void selectController(int uid) { DeviceManagerTestAccess::select(*manager, uid, true); }

private Q_SLOTS:
    // A QSettings made without arguments finds its store through these two names. They must be set
    // before init() clears that store, and the test's own names keep other programs' settings out
    // of reach.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_supplyconfigframe"));
    }

    // The fake and the settings are emptied before the manager and the frame are built, so that
    // neither can pick up values from the test before.
    void init()
    {
        FakeRigcore::reset();
        QSettings().clear();
        manager = std::make_unique<DeviceManager>();
        frame = std::make_unique<VMQConfigurationFrame>(manager.get(), nullptr);
        frame->show();
        // Showing a window is asynchronous. If it never appears, the failure is reported here and
        // the test function is not run.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }

    // The frame is destroyed while its manager still exists, and the controllers go after both. A
    // test may already have reset the frame; resetting it again does nothing.
    void cleanup()
    {
        frame.reset();
        manager.reset();
        qDeleteAll(devices.children());
        // A wait cursor that was set and not restored would stay for the whole application, so
        // each test must end without one. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(QApplication::overrideCursor(), static_cast<QCursor*>(nullptr));
    }

    void startMessage() { QCOMPARE(frame->startMessage(), QStringLiteral("Starting VMQ Configuration")); }

    // Entering the frame on a controller: which tabs can be used, which one
    // is shown, and what the device box offers.
    void pageChoice_data()
    {
        // Held as an int because the enum is not registered with Qt's meta-type system; the rows
        // cast to match.
        QTest::addColumn<int>("selection");
        // This and the next column count for registered controllers. The other rows fill in 0,
        // which also keeps them off the branch for device type 6 at the end of pageChoice().
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("capabilities");
        // The enabled state of the tab widget as a whole, separate from the flags of its single
        // tabs.
        QTest::addColumn<bool>("tabsUsable");
        QTest::addColumn<QString>("enabledTabs"); // tabs 0 to 4
        QTest::addColumn<int>("currentTab");
        QTest::addColumn<bool>("deviceBoxEditable");
        // Whether lumavetNodeCountButton is enabled. It varies independently of the device box: a
        // Vivra Player has the button but no editable box, an Omnibridge the reverse.
        QTest::addColumn<bool>("nodeCount");

        const int raylink = 1;
        const int usb = 2;
        // The tab shown before entering; a disabled tab widget keeps it.
        const int before = 1;
        // No tab belongs to this controller. The tab widget is disabled as a whole, its tabs keep
        // their flags, and the tab shown before stays in front.
        QTest::newRow("plain supply") << int(Registered) << raylink << 1 << "X V07" << 0 << false << "11111"
                                      << before << true << true;
        // Device type 9 leaves one tab enabled, number 2, and brings it to the front.
        QTest::newRow("Linkwell Pro") << int(Registered) << raylink << 9 << "LWP V02.00" << 0 << true << "00100"
                                      << 2 << true << true;
        // "V05" gives firmware 5, which opens tab 3. The next row has the same device type with
        // firmware 4 and gets no usable tab, so the two rows enclose the limit.
        QTest::newRow("Omnibridge 5") << int(Registered) << raylink << 11 << "OBX V05.01" << 0 << true << "00010"
                                      << 3 << true << false;
        QTest::newRow("Omnibridge 4") << int(Registered) << raylink << 11 << "OBX V04.09" << 0 << false << "11111"
                                      << before << true << false;
        // A V at the very start is not counted, so the firmware number is 0 and the controller is
        // treated like one with old firmware, although the text contains a 5.
        QTest::newRow("Omnibridge, V first") << int(Registered) << raylink << 11 << "V05 OBX" << 0 << false
                                             << "11111" << before << true << false;
        // The two characters after the V are "4.", which is no number. The result is 0, not 4.
        QTest::newRow("Omnibridge, one digit") << int(Registered) << raylink << 11 << "OBX V4.1" << 0 << false
                                               << "11111" << before << true << false;
        // The version has no V, yet tab 4 opens: for this row the device type decides. Capability
        // 1 keeps the node count button enabled.
        QTest::newRow("Vivra Player") << int(Registered) << usb << 6 << "1.2.3" << 1 << true << "00001" << 4
                                      << false << true;
        // Differs from the next row in device type and capability: 1 here enables the node count
        // button, 2 there does not. Both rows enable tabs 0 and 1 and show tab 0.
        QTest::newRow("other USB, can discover") << int(Registered) << usb << 7 << "" << 1 << true << "11000" << 0
                                                 << false << true;
        QTest::newRow("other USB, cannot discover") << int(Registered) << usb << 8 << "" << 2 << true << "11000"
                                                    << 0 << false << false;
        // The first placeholder is a Portiva Pro: USB, nothing to discover.
        QTest::newRow("placeholder -1") << int(Placeholder) << 0 << 0 << "" << 0 << true << "11000" << 0 << false
                                        << false;
        // The fake knows no controller with this uid. The frame then offers the same as for a
        // plain supply.
        QTest::newRow("unreadable controller") << int(Unreadable) << 0 << 0 << "" << 0 << false << "11111"
                                               << before << true << true;
        // With nothing selected to narrow the choice, all five tabs are enabled and usable, and
        // the one shown before stays.
        QTest::newRow("All Supplies") << int(AllSuppliesSelected) << 0 << 0 << "" << 0 << true << "11111"
                                      << before << true << true;
    }

    // Puts the chosen controller in place, selects it, spoils the warning label and the current
    // tab, then enters the frame once and compares what it shows with the row.
    void pageChoice()
    {
        QFETCH(int, selection);
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(QString, version);
        QFETCH(int, capabilities);
        QFETCH(bool, tabsUsable);
        QFETCH(QString, enabledTabs);
        QFETCH(int, currentTab);
        QFETCH(bool, deviceBoxEditable);
        QFETCH(bool, nodeCount);

        int uid = 0;
        switch (selection) {
        case Registered: {
            TestDevice* device = Verdalo::Testing::makeTestController(&devices, quint32(interfaceType),
                                                                       quint32(deviceType), 2);
            // The version and the capabilities must be set before prepareFrame() runs, since the
            // choice of tabs depends on them.
            device->setProperty("version_string", version);
            device->setCapabilities(quint32(capabilities), false);
            uid = FakeRigcore::addDevice(device);
            break;
        }
        // The query comes first because the placeholder with uid -1 must exist before it can be
        // selected.
        case Placeholder:
            manager->queryDevices(true);
            uid = -1;
            break;
        // This number was never handed to FakeRigcore::addDevice(), and init() emptied the fake,
        // so reading the controller fails.
        case Unreadable:
            uid = 4711;
            break;
        default:
            uid = AllSupplies;
            break;
        }
        selectController(uid);
        // Tab 1 is the known start. No row expects the frame to choose it, so a 1 afterwards means
        // that the frame left the tab alone.
        tabs()->setCurrentIndex(1);
        // Set by an earlier Linkwell Pro warning; hidden on every entry.
        control<QLabel>("warningMsg")->show();
        // Calls made while setting up are dropped; the checks at the end then count those of
        // prepareFrame().
        FakeRigcore::clearCalls();

        frame->prepareFrame(false, uid == AllSupplies);

        // isHidden() asks whether the label itself was hidden. isVisible() would also be false
        // when the label merely sits on a page that is not in front, and would prove nothing.
        QVERIFY(control<QLabel>("warningMsg")->isHidden());
        QCOMPARE(tabs()->isEnabled(), tabsUsable);
        QCOMPARE(tabFlags(tabs()), enabledTabs);
        QCOMPARE(tabs()->currentIndex(), currentTab);
        // Holds for the All Supplies row as well, where the selected uid is All Supplies too.
        // deviceBoxUnderAllSupplies() covers the flag arriving while a supply is still selected,
        // and there the widget is disabled.
        QVERIFY(control<QWidget>("nameWidget")->isEnabled());
        for (const QString& name : DeviceBoxControls)
            QVERIFY2(control<QWidget>(name)->isEnabled() == deviceBoxEditable, qPrintable(name));
        QCOMPARE(control<QWidget>("lumavetNodeCountButton")->isEnabled(), nodeCount);

        // A Vivra Player is told to play its own show; nothing else is
        // written to a controller.
        const QList<FakeRigcore::Call> writes = FakeRigcore::calls("setDeviceProperty");
        // The list has the single entry "active_effect", with no show named after it. The inner
        // parentheses keep the commas of the braces inside one macro argument.
        if (deviceType == 6) {
            QCOMPARE(writes.size(), 1);
            QCOMPARE(writes.first().arguments,
                     (QVariantList{uid, "vpx_playback", QStringList{QStringLiteral("active_effect")}}));
        } else {
            QCOMPARE(writes.size(), 0);
        }
        // All Supplies is no device, so nothing may be asked of it.
        if (uid == AllSupplies)
            QCOMPARE(FakeRigcore::calls("getDeviceProperty").size(), 0);
    }

    // The device box is usable for one controller, not under All Supplies.
    void deviceBoxUnderAllSupplies()
    {
        TestDevice* supply = Verdalo::Testing::makeTestController(&devices, 1, 1, 2);
        const int uid = FakeRigcore::addDevice(supply);
        // The bar still shows the supply while All Supplies is announced.
        selectController(uid);
        // The second argument alone disables the box here, since the selection has not changed.
        // The next call, with false, must bring it back.
        frame->prepareFrame(false, true);
        QVERIFY(!control<QWidget>("nameWidget")->isEnabled());
        frame->prepareFrame(false, false);
        QVERIFY(control<QWidget>("nameWidget")->isEnabled());
    }

    void parseFirmwareVersion_data()
    {
        // A QVariant and not a string, so that the last row can pass a value that holds no text at
        // all.
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<int>("major");

        // The number is the two digits after the first capital V, provided that something stands
        // before it: "V05" gives 5. Whatever breaks this pattern gives 0, as the other rows show.
        QTest::newRow("V05 after a product word") << QVariant("OBX V05.01") << 5;
        QTest::newRow("begins with V05") << QVariant("V05 OBX") << 0;
        QTest::newRow("V4 and a dot") << QVariant("OBX V4.1") << 0;
        QTest::newRow("V12") << QVariant("LWP V12.3") << 12;
        // The first V is followed by "1x" and ends the search with 0. The later "V07", which would
        // give 7, is not tried.
        QTest::newRow("first V counts") << QVariant("x V1x V07") << 0;
        QTest::newRow("lower-case v") << QVariant("OBX v05.01") << 0;
        QTest::newRow("no V") << QVariant("1.2.3") << 0;
        // QString::toInt() would read "+5" as 5, and " 5" in the next row too, so a plain
        // conversion of the two characters is not enough: both must be digits.
        QTest::newRow("sign after V") << QVariant("OBX V+5") << 0;
        QTest::newRow("blank after V") << QVariant("OBX V 5") << 0;
        QTest::newRow("V last") << QVariant("OBX V") << 0;
        // One character after the V is too few. The parser must not read past the end of the text
        // here or in the row above.
        QTest::newRow("V next to last") << QVariant("OBX V5") << 0;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("not a text") << QVariant() << 0;
    }

    void parseFirmwareVersion()
    {
        QFETCH(QVariant, version);
        QFETCH(int, major);
        QCOMPARE(frame->parseFirmwareVersion(version), major);
    }

    // A flash lights the controller full white at once and returns to the
    // resting colour three seconds later; a second flash does not prolong
    // the first.
    void flash_data()
    {
        QTest::addColumn<int>("secondFlashAfterMs"); // 0: a single flash
        QTest::newRow("one flash") << 0;
        // Two seconds is inside the first flash, so the second one comes while the controller is
        // still white.
        QTest::newRow("two flashes 2 s apart") << 2000;
    }

    void flash()
    {
        QFETCH(int, secondFlashAfterMs);

        // 60 is the level the frame sends at rest, 255 the one it sends while flashing.
        QCOMPARE(level(*frame), 60);
        QElapsedTimer clock;
        // Started before the flash, so the measured time can't come out shorter than the flash
        // itself.
        clock.start();
        frame->flashSelectedDevice();
        QCOMPARE(level(*frame), 255);
        if (secondFlashAfterMs > 0) {
            // qWait() keeps the event loop running, so a flash timer that ended too early would be
            // noticed on the next line.
            QTest::qWait(secondFlashAfterMs);
            QCOMPARE(level(*frame), 255);
            frame->flashSelectedDevice();
        }
        // Polls for up to 5 s from here. If the second flash did prolong the first, rest would
        // come about 5 s after the start, still within this wait, and the upper limit on the
        // elapsed time would then fail.
        QTRY_COMPARE_WITH_TIMEOUT(level(*frame), 60, FlashMs + 2000);
        // For two flashes the upper limit is 3000 + 2000 * 95 / 100 = 4900 ms, while a prolonged
        // flash would end at about 5000 ms. A single flash has no upper limit besides the polling
        // time.
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= EarliestExpiryMs, qPrintable(QString::number(elapsed)));
        // Well before the second flash's own expiry.
        QVERIFY2(elapsed < FlashMs + secondFlashAfterMs * 95 / 100 || secondFlashAfterMs == 0,
                 qPrintable(QString::number(elapsed)));
    }

    // Under All Supplies the frame sends nothing and is disabled; a flash
    // meanwhile colours the parked effect, which comes back with the next
    // single controller.
    void parking()
    {
        frame->handleNewControllerSelected(true);
        QVERIFY(!frame->isEnabled());
        QCOMPARE(tick(*frame).length, 0);
        // Announcing All Supplies twice must not park twice: the effect put aside the first time
        // has to survive, or nothing could come back below.
        frame->handleNewControllerSelected(true);
        QCOMPARE(tick(*frame).length, 0);
        frame->flashSelectedDevice();
        QCOMPARE(tick(*frame).length, 0);

        frame->handleNewControllerSelected(false);
        QVERIFY(frame->isEnabled());
        // The flash asked for while parked was kept in the effect, so it shows as soon as the
        // effect returns.
        QCOMPARE(level(*frame), 255);
        QTRY_COMPARE_WITH_TIMEOUT(level(*frame), 60, FlashMs + 2000);
        const Tick t = tick(*frame);
        QCOMPARE(t.length, 512);
        QCOMPARE(t.startCode, 0);
        // All 512 bytes carry the resting level, not just the ones that level() looks at.
        QCOMPARE(t.bytes, QByteArray(512, char(60)));
    }

    // The flash expires while the effect is parked: nothing fails, and the
    // effect comes back at rest.
    void flashExpiresWhileParked()
    {
        frame->flashSelectedDevice();
        frame->handleNewControllerSelected(true);
        // A coarse timer may be 5 % late, 150 ms for a 3 s flash, so 300 ms more is enough for it
        // to have fired while the effect is parked.
        QTest::qWait(FlashMs + 300);
        frame->handleNewControllerSelected(false);
        // Compared once, without polling: the effect must already be at rest when it comes back.
        QCOMPARE(level(*frame), 60);
    }

    // A frame destroyed with its flash pending is never called back.
    void destroyedWithFlashPending()
    {
        frame->flashSelectedDevice();
        // Attached before the frame is destroyed, because the signal comes from the destruction.
        // The recorded emissions can still be read afterwards.
        QSignalSpy timerUse(frame.get(), SIGNAL(useTimer(bool)));
        frame.reset();
        QCOMPARE(timerUse.size(), 1);
        QCOMPARE(timerUse.first().first().toBool(), true);
        // There is nothing to compare here. Were the flash to call into the destroyed frame, the
        // test program would be likely to crash during this wait.
        QTest::qWait(FlashMs + 300);
    }

    void controllerSelectionAndLeavingReleaseTheTimer()
    {
        QSignalSpy timerUse(frame.get(), SIGNAL(useTimer(bool)));
        frame->handleNewControllerSelected(false);
        frame->leaveFrame();
        frame->closeNodeCountTable();
        // One emission for each of the three calls, each carrying true.
        QCOMPARE(timerUse.size(), 3);
        for (const QList<QVariant>& emission : timerUse)
            QCOMPARE(emission.first().toBool(), true);
    }

    // A row gives what the store holds beforehand, whether defaults or stored values are loaded,
    // and what saveLastSettings() must then write.
    void settings_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QVariantMap>("saved");

        // The full set of keys that the frame saves: the same seven fields once under VMQ_ and
        // once under COMBO_.
        const QVariantMap defaults{{"VMQ_OUTPUT_1", 72},     {"VMQ_OUTPUT_2", 72},         {"VMQ_BASE_ADDRESS", 1},
                                   {"VMQ_RED", 25},          {"VMQ_GREEN", 25},            {"VMQ_BLUE", 25},
                                   {"VMQ_SAME_ADDRESS", false}, {"COMBO_OUTPUT_1", 72},    {"COMBO_OUTPUT_2", 72},
                                   {"COMBO_BASE_ADDRESS", 1}, {"COMBO_RED", 25},           {"COMBO_GREEN", 25},
                                   {"COMBO_BLUE", 25},       {"COMBO_SAME_ADDRESS", false}};
        // Differs from the default in each field and touches some ends of the ranges: 0 for an
        // output, 170 for an address, 255 for a colour.
        const QVariantMap values{{"VMQ_OUTPUT_1", 10},     {"VMQ_OUTPUT_2", 0},          {"VMQ_BASE_ADDRESS", 170},
                                 {"VMQ_RED", 1},           {"VMQ_GREEN", 2},             {"VMQ_BLUE", 255},
                                 {"VMQ_SAME_ADDRESS", true}, {"COMBO_OUTPUT_1", 71},     {"COMBO_OUTPUT_2", 3},
                                 {"COMBO_BASE_ADDRESS", 5}, {"COMBO_RED", 200},          {"COMBO_GREEN", 0},
                                 {"COMBO_BLUE", 9},        {"COMBO_SAME_ADDRESS", true}};
        // One fault per kind of field. Expected results: 73 becomes 72, -4 becomes 0, address 0
        // becomes 1, 999 becomes 170, 256 becomes 255, and a word reads as 0.
        QVariantMap outside = values;
        outside["VMQ_OUTPUT_1"] = 73;
        outside["COMBO_OUTPUT_2"] = -4;
        outside["VMQ_BASE_ADDRESS"] = 0;
        outside["COMBO_BASE_ADDRESS"] = 999;
        outside["VMQ_RED"] = 256;
        outside["COMBO_GREEN"] = QStringLiteral("green");
        QVariantMap clamped = values;
        clamped["VMQ_OUTPUT_1"] = 72;
        clamped["COMBO_OUTPUT_2"] = 0;
        clamped["VMQ_BASE_ADDRESS"] = 1;
        clamped["COMBO_BASE_ADDRESS"] = 170;
        clamped["VMQ_RED"] = 255;
        clamped["COMBO_GREEN"] = 0;

        QTest::newRow("nothing stored") << QVariantMap() << false << defaults;
        QTest::newRow("stored values") << values << false << values;
        QTest::newRow("defaults restored") << values << true << defaults;
        QTest::newRow("values outside the fields are held at their ends") << outside << false << clamped;
    }

    // Goes round once: store, load into the widgets, empty the store, save from the widgets,
    // compare. What is found at the end must therefore have passed through the fields.
    void settings()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, reset);
        QFETCH(QVariantMap, saved);

        {
            QSettings store;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                store.setValue(it.key(), it.value());
        }
        // Checked first so that both ways of loading must visibly clear it.
        control<QAbstractButton>("programAllLWProCheckBox")->setChecked(true);
        if (reset)
            frame->loadDefaultSettings();
        else
            frame->loadLastSettings();
        QVERIFY(!control<QAbstractButton>("programAllLWProCheckBox")->isChecked());
        // loadDefaultSettings() writes to the store as well. Without this, its entries could pass
        // for the work of saveLastSettings().
        QSettings().clear();

        frame->saveLastSettings();
        QSettings store;
        // Equal counts rule out extra keys, for instance one for the check box; the loop then
        // finds each expected key.
        QCOMPARE(store.allKeys().size(), saved.size());
        // Some settings formats give numbers and booleans back as text, so both sides are compared
        // as text: 72 equals "72" and true equals "true".
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QCOMPARE(store.value(it.key()).toString(), it.value().toString());
    }

    // Restoring the defaults writes them before showing them.
    void defaultsAreStored()
    {
        // saveLastSettings() is not called here, so the values found in the store come from this
        // call.
        frame->loadDefaultSettings();
        QSettings store;
        QCOMPARE(store.value("COMBO_OUTPUT_1").toInt(), 72);
        QCOMPARE(store.value("VMQ_BASE_ADDRESS").toInt(), 1);
        QCOMPARE(store.value("VMQ_BLUE").toInt(), 25);
        QCOMPARE(store.value("COMBO_SAME_ADDRESS").toBool(), false);
        QCOMPARE(control<QSpinBox>("comboGreenSpinBox")->value(), 25);
    }

    // The wheel never switches the tab; inside a page it still works.
    void wheel()
    {
        // The event goes to the bar itself, since it is QTabBar that switches tabs on the wheel by
        // default.
        QTabBar* bar = tabs()->findChild<QTabBar*>();
        QVERIFY(bar);
        // A middle tab, so that a switch in either direction would have somewhere to go and be
        // seen.
        tabs()->setCurrentIndex(2);
        wheelOver(bar, -120);
        wheelOver(bar, 120);
        QCOMPARE(tabs()->currentIndex(), 2);

        tabs()->setCurrentIndex(0);
        auto* box = control<QSpinBox>("comboBaseAddressSpinBox");
        box->setValue(5);
        // One notch up is one step, from 5 to 6, well inside the address range of 1 to 170.
        wheelOver(box, 120);
        QCOMPARE(box->value(), 6);
    }
};

// The moc output has to be included after this because a class with Q_OBJECT is defined in this
// source file itself.
VERDALO_TEST_MAIN(SupplyConfigFrameTest)
#include "tst_supplyconfigframe.moc"
