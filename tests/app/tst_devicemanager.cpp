// The controller manager's own state: construction and start-up, the
// settings it owns, the choice of the network interface, what it answers
// about controllers (All Supplies included), the change of an address and
// the closing of USB connections. Runs the real bridge over the recording
// fake facade.

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "controllers/rigcoreinterface.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::addTestController;

namespace {

// The enum values are turned into ints once here because the test tables carry interface types in
// int columns; addController() casts them back to quint32 for the device.
const int Raylink = int(InterfaceType::Raylink);
const int Usb = int(InterfaceType::Usb);

// A device whose serial number text is whatever the test says.
class SerialTextDevice : public TestDevice
{
public:
    // The text is fixed at construction and handed back unchanged, so a test can feed the manager
    // serial texts of any length or form. The parent given here owns the device.
    explicit SerialTextDevice(const QString& serialText, QObject* parent)
        : TestDevice(parent)
        , text(serialText)
    {
    }
    QString serialNumberString() const override { return text; }

private:
    QString text;
};

// Finds a range box by its object name, which must match the one in the manager's form. The result
// is null for an unknown name, and callers use it unchecked. The boxes count DMX slots from 1 to
// 512, while getStartDmx() and getEndDmx() count from 0 to 511.
QSpinBox* rangeBox(DeviceManager& manager, const char* name)
{
    return manager.findChild<QSpinBox*>(QLatin1String(name));
}

} // namespace

// Each test seeds the fake library and the settings first, then builds its own DeviceManager, acts
// on it and reads back the recorded calls, signals or settings. The fake and the settings are
// shared by all tests, so the order of seeding before constructing matters in many of them.
class DeviceManagerTest : public QObject
{
    Q_OBJECT

    TestDevice* addController(int interfaceType, int deviceType, int outputs, const QString& name = QString())
    {
        // The test object is passed as the parent, so the device outlives the managers, which are
        // locals of the test functions.
        TestDevice* device = addTestController(this, quint32(interfaceType), quint32(deviceType), outputs);
        // With no name given the device keeps the one it was created with. Tests that check a name
        // in a log line or a stored serial number pass their own.
        if (!name.isEmpty())
            device->setDeviceName(name);
        return device;
    }

    // Fills the output list before choosing from it, since an index means nothing in an empty
    // list. An index of 29999 stands for all outputs rather than a position, which is how the
    // settings test selects them.
    void selectPort(DeviceManager& manager, int count, int index)
    {
        auto* ports = manager.findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
        ports->fillPorts(count, false);
        ports->setPortIndex(index);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row. Without it,
    // calls recorded or settings stored by one row would still be there when the next row counts
    // calls or builds a manager.
    void init()
    {
        FakeRigcore::reset();
        QSettings().clear();
    }

    void constructionState()
    {
        DeviceManager manager;
        // With no controller known the selection is -1, one of the two placeholder ids, which is
        // why the next line expects the current device to be a fake one.
        QCOMPARE(manager.getCurrentDeviceUID(), -1);
        QVERIFY(manager.isCurrentDeviceFake());
        QVERIFY(!manager.isPaused());
        // The range is counted from zero and includes both ends, so 0 to 511 covers the 512 slots
        // of a full frame.
        QCOMPARE(manager.getStartDmx(), 0);
        QCOMPARE(manager.getEndDmx(), 511);
        QCOMPARE(manager.getFrameSize(), 512);
        QVERIFY(!manager.isReducedFrame());
        QVERIFY(manager.getRigcoreInterface() != nullptr);
        QVERIFY(manager.getDisplayDevices().isEmpty());
        QVERIFY(manager.listDevicesIDs().isEmpty());

        auto* refresh = manager.findChild<QPushButton*>(QStringLiteral("refreshButton"));
        QVERIFY(!refresh->icon().isNull());
        QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh Controller List"));
        QVERIFY(!manager.findChild<QPushButton*>(QStringLiteral("infoButton"))->isEnabled());
        auto* picture = manager.findChild<QLabel*>(QStringLiteral("controllerImageLabel"));
        QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(manager.findChild<QLabel*>(QStringLiteral("firmwareVersionLabel"))->font().pointSize(), 8);
        // Constructing reaches nothing but the library's instance.
        QCOMPARE(FakeRigcore::callCount(), 0);
    }

    void startUp()
    {
        // Stored before init() runs, because the manager takes the frame mode over during
        // start-up.
        QSettings().setValue("dmx_full_range", false);
        DeviceManager manager;
        // Moving the end of the range alone does not shorten the frame: the size is still 512
        // until init() has read the setting.
        rangeBox(manager, "dmxNumberEnd")->setValue(100);
        QCOMPARE(manager.getFrameSize(), 512);
        // The spy is attached before init() because the placeholders are announced while init()
        // runs; one attached afterwards would miss them.
        QSignalSpy announced(manager.getRigcoreInterface(), &RigcoreInterface::discoveredDevice);

        manager.init();
        // Frames are cut to the range's end when the full range is off.
        QVERIFY(manager.isReducedFrame());
        // The box value 100 is slot 99 counted from zero, and a frame always starts at slot 0, so
        // slots 0 to 99 make 100 bytes.
        QCOMPARE(manager.getFrameSize(), 100);
        QCOMPARE(manager.findChild<QLabel*>(QStringLiteral("dmxLabel"))->text(), QStringLiteral("DMX Frame:"));
        QVERIFY(!manager.findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"))->isEnabled());
        // The network interface is chosen before the first discovery, which
        // announces the two placeholders first.
        const QStringList names = FakeRigcore::callNames();
        QVERIFY(names.contains("setRaylinkInterface"));
        QVERIFY(names.indexOf("setRaylinkInterface") < names.indexOf("queryDevices"));
        // No test device was added, so the two announcements are the placeholders alone, -2 before
        // -1. The selection then settles on -1.
        QCOMPARE(announced.count(), 2);
        QCOMPARE(announced.at(0).at(0).toInt(), -2);
        QCOMPARE(announced.at(1).at(0).toInt(), -1);
        QCOMPARE(manager.getCurrentDeviceUID(), -1);
    }

    // The signals are emitted on the fake facade and expected on the manager, so this covers the
    // whole relay through the bridge. init() has to come first, as the test is about the
    // connections that exist after start-up.
    void startUpRelaysTheLibrarysFixtureSignals()
    {
        DeviceManager manager;
        manager.init();
        QSignalSpy fixtures(&manager, &DeviceManager::updatedFixture);
        QSignalSpy nodes(&manager, &DeviceManager::updatedNodeCount);
        QSignalSpy progress(&manager, &DeviceManager::progressHasBeenMade);

        Q_EMIT FakeRigcore::facade().updatedFixture(3, 1, 0x12345678, "dmx_address", 17);
        Q_EMIT FakeRigcore::facade().updatedDeviceNodeCount(3, 2, 40);
        Q_EMIT FakeRigcore::facade().progressHasBeenMade();
        QCOMPARE(fixtures.count(), 1);
        // The expected values are written in the signal's own parameter types, quint8 and quint64
        // among them. The outer parentheses are needed because the preprocessor would otherwise
        // split the braced list at its commas into extra macro arguments.
        QCOMPARE(fixtures.at(0), (QList<QVariant>{3, QVariant::fromValue(quint8(1)), QVariant::fromValue(quint64(0x12345678)),
                                                  "dmx_address", QVariant(17)}));
        QCOMPARE(nodes.at(0), (QList<QVariant>{3, 2, 40}));
        QCOMPARE(progress.count(), 1);

        // A script pauses and resumes the effect output.
        manager.getRigcoreInterface()->pauseCurrentEffect(true);
        QVERIFY(manager.isPaused());
        manager.getRigcoreInterface()->pauseCurrentEffect(false);
        QVERIFY(!manager.isPaused());
    }

    // Network interface -----------------------------------------------------

    void interfaceChoice_data()
    {
        // The first two columns are QVariant so that an invalid value can stand for a key that is
        // not in the settings at all, which is a different case from a stored false or an empty
        // text.
        QTest::addColumn<QVariant>("useDefault");
        QTest::addColumn<QVariant>("wanted");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("boundIp");
        QTest::addColumn<QString>("boundMask");

        // The address that binds to every interface. It is the fallback in each row where the
        // stored address is not used.
        const QString any = QHostAddress(QHostAddress::AnyIPv4).toString();
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << any << QString();
        QTest::newRow("default interface, address stored") << QVariant(true) << QVariant("10.0.0.1") << false << any
                                                           << QString();
        QTest::newRow("the network interface") << QVariant(false) << QVariant("10.0.0.1") << true << "10.0.0.1"
                                               << "255.255.255.0";
        // This address sits on the loopback interface and is still accepted, while the next row's
        // local host address on the same interface is not. The exclusion therefore goes by
        // address, not by interface. The /16 prefix gives the mask 255.255.0.0.
        QTest::newRow("second address of the loopback") << QVariant(false) << QVariant("10.1.0.1") << true
                                                        << "10.1.0.1" << "255.255.0.0";
        QTest::newRow("the local host is never chosen") << QVariant(false) << QVariant("127.0.0.1") << false << any
                                                        << QString();
        QTest::newRow("address of no interface") << QVariant(false) << QVariant("10.0.0.99") << false << any
                                                 << QString();
        QTest::newRow("IPv6 address") << QVariant(false) << QVariant("::1") << false << any << QString();
        // The leading blank is enough to miss the match, so the stored text is compared as it
        // stands and not trimmed or parsed first.
        QTest::newRow("text must match exactly") << QVariant(false) << QVariant(" 10.0.0.1") << false << any
                                                 << QString();
        QTest::newRow("no address stored") << QVariant(false) << QVariant() << false << any << QString();
    }

    void interfaceChoice()
    {
        QFETCH(QVariant, useDefault);
        QFETCH(QVariant, wanted);
        QFETCH(bool, found);
        QFETCH(QString, boundIp);
        QFETCH(QString, boundMask);
        // The private namespace the tests run in: veth0 with 10.0.0.1/24,
        // the loopback with 127.0.0.1 and 10.1.0.1/16.
        QVERIFY(QNetworkInterface::interfaceFromName("veth0").isValid());

        QSettings settings;
        // An invalid variant writes nothing, which leaves the key missing and lets the manager's
        // own default apply.
        if (useDefault.isValid())
            settings.setValue("network_interface/default", useDefault);
        if (wanted.isValid())
            settings.setValue("network_interface/ip", wanted);
        settings.sync();
        DeviceManager manager;

        // The return value tells whether the stored address was found on an interface, not whether
        // the library was bound. Binding happens exactly once either way, to the found address or
        // to the fallback.
        QCOMPARE(manager.setNetworkRigcorePreferredIP(), found);
        const QList<FakeRigcore::Call> bound = FakeRigcore::calls("setRaylinkInterface");
        QCOMPARE(bound.size(), 1);
        QCOMPARE(bound.at(0).arguments.at(0).toString(), boundIp);
        // An empty expected mask marks the fallback rows, where the mask is left unchecked.
        if (!boundMask.isEmpty())
            QCOMPARE(bound.at(0).arguments.at(1).toString(), boundMask);

        QHostAddress ip;
        quint32 netmask = 0;
        QHostAddress broadcast;
        manager.getRaylinkInterface(ip, netmask, broadcast);
        QCOMPARE(ip.toString(), boundIp);
        if (!found)
            QCOMPARE(broadcast, QHostAddress(QHostAddress::Broadcast));
    }

    // Settings --------------------------------------------------------------

    void settingsRoundTrip_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allSupplies");
        QTest::addColumn<bool>("allOutputs");
        QTest::addColumn<int>("storedInterface");
        QTest::addColumn<QString>("storedIp");
        QTest::addColumn<QString>("storedSerial");
        QTest::addColumn<int>("storedPort");

        // This marker is put into both address settings before saving. A row that expects to find
        // it again proves that saving left that key alone, as a Raylink supply must not overwrite
        // the serial number, nor a USB controller the address.
        const QString untouched = "untouched";
        QTest::newRow("Raylink supply") << Raylink << "Supply A" << false << false << 1 << "10.0.0.7" << untouched
                                        << 2;
        // The serial number is taken from the controller's name: the part after the colon and
        // blank, here 0A1B2C3D.
        QTest::newRow("USB controller") << Usb << "Portiva Pro: 0A1B2C3D" << false << false << 2 << untouched
                                        << "0A1B2C3D" << 2;
        QTest::newRow("USB controller without serial in its name")
            << Usb << "Portiva Pro" << false << false << 2 << untouched << " (Not Connected)" << 2;
        // The name splits into three parts, Box, A and B, instead of two. No part can be taken as
        // the serial number, so the text for a controller that is not connected is stored, the
        // same as for a name without any colon.
        QTest::newRow("USB name split more than once")
            << Usb << "Box: A: B" << false << false << 2 << untouched << " (Not Connected)" << 2;
        // All Supplies is no single controller, so interface 0 is stored and neither the address
        // nor the serial number is touched. The port 29999 stands for all outputs.
        QTest::newRow("All Supplies, all outputs") << Raylink << "Supply A" << true << true << 0 << untouched
                                                   << untouched << 29999;
    }

    void settingsRoundTrip()
    {
        QFETCH(int, interfaceType);
        QFETCH(QString, name);
        QFETCH(bool, allSupplies);
        QFETCH(bool, allOutputs);
        QFETCH(int, storedInterface);
        QFETCH(QString, storedIp);
        QFETCH(QString, storedSerial);
        QFETCH(int, storedPort);
        QSettings().setValue("last_supply_ip", "untouched");
        QSettings().setValue("last_supply_sn", "untouched");
        TestDevice* controller = addController(interfaceType, 1, 4, name);
        // The address is set in every row, USB ones included, so those rows show that it is
        // ignored for such a controller and not merely absent.
        controller->setProperty("ip", "10.0.0.7");

        {
            // The inner block ends the first manager's life before the settings are read and the
            // next manager is built, so whatever its destructor does is over by then, as between
            // two runs of the program.
            DeviceManager manager;
            DeviceManagerTestAccess::setKnownControllers(manager, {controller->getUid()});
            DeviceManagerTestAccess::select(manager, allSupplies ? DeviceManager::AllSuppliesUid : controller->getUid(),
                                            true);
            selectPort(manager, 4, allOutputs ? 29999 : 2);
            rangeBox(manager, "dmxNumberStart")->setValue(5);
            rangeBox(manager, "dmxNumberEnd")->setValue(300);
            // Saving also marks the manager as closing, which the next line checks. The boxes hold
            // 5 and 300, and the settings get the zero-based 4 and 299.
            manager.saveLastSettings();
            QVERIFY(DeviceManagerTestAccess::isClosing(manager));
        }

        QSettings settings;
        QCOMPARE(settings.value("last_supply_interface").toInt(), storedInterface);
        QCOMPARE(settings.value("last_supply_ip").toString(), storedIp);
        QCOMPARE(settings.value("last_supply_sn").toString(), storedSerial);
        QCOMPARE(settings.value("START_DMX").toInt(), 4);
        QCOMPARE(settings.value("END_DMX").toInt(), 299);
        QCOMPARE(settings.value("PORT_INDEX").toInt(), storedPort);

        // The next run shows the same range and output.
        DeviceManager next;
        // Attached before loading, because the new range is announced during loadLastSettings().
        // Only the last announcement is compared, so the two boxes may each cause one on the way
        // to the final range.
        QSignalSpy ranges(&next, &DeviceManager::newDmxRange);
        next.loadLastSettings();
        QCOMPARE(rangeBox(next, "dmxNumberStart")->value(), 5);
        QCOMPARE(rangeBox(next, "dmxNumberEnd")->value(), 300);
        QCOMPARE(next.getStartDmx(), 4);
        QCOMPARE(next.getEndDmx(), 299);
        QCOMPARE(ranges.last(), (QList<QVariant>{4, 299}));
        auto* ports = next.findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
        // A new manager has no outputs to choose from yet, so the stored choice can only show once
        // the list is filled with the same four outputs as before.
        ports->fillPorts(4, true);
        QCOMPARE(ports->isAllPortsChecked(), allOutputs);
        // The index is compared only when a single output was chosen; with all outputs checked the
        // previous line has already covered the choice.
        if (!allOutputs)
            QCOMPARE(ports->currentIndex(), 2);
    }

    // The end is set to 10 first and the start then moved past it to 300. Saved as it stood, the
    // range would run from 299 to 9; instead the end is raised to the start, which leaves a range
    // of one slot.
    void savedRangeNeverEndsBeforeItStarts()
    {
        DeviceManager manager;
        rangeBox(manager, "dmxNumberEnd")->setValue(10);
        rangeBox(manager, "dmxNumberStart")->setValue(300);
        manager.saveLastSettings();
        QCOMPARE(QSettings().value("START_DMX").toInt(), 299);
        QCOMPARE(QSettings().value("END_DMX").toInt(), 299);
    }

    void defaults()
    {
        QSettings settings;
        // The settings and boxes are first given values other than the defaults, so that the
        // checks below show a reset and not just an untouched start.
        settings.setValue("cx3_major", 3);
        settings.setValue("cx3_url", "http://example.invalid/cx3");
        settings.setValue("last_supply_ip", "10.0.0.7");
        settings.setValue("last_supply_interface", 1);
        settings.setValue("PORT_INDEX", 3);
        DeviceManager manager;
        selectPort(manager, 4, 3);
        rangeBox(manager, "dmxNumberStart")->setValue(20);
        rangeBox(manager, "dmxNumberEnd")->setValue(40);
        // Checked before the reset as well, so that the false expected at the end is known to come
        // from loadDefaultSettings().
        QVERIFY(DeviceManagerTestAccess::restoresLastPort(manager));

        manager.loadDefaultSettings();
        // This QSettings object was opened before the manager wrote, but Qt shares changes between
        // all instances in one process, so it sees the new values without a sync().
        QCOMPARE(settings.value("cx3_major").toInt(), 0);
        QCOMPARE(settings.value("cx3_minor").toInt(), 0);
        QCOMPARE(settings.value("cx3_build").toInt(), 0);
        QCOMPARE(settings.value("cx3_url").toString(), QString());
        QCOMPARE(settings.value("last_supply_ip").toString(), QString());
        QCOMPARE(settings.value("last_supply_sn").toString(), QStringLiteral(" (Not Connected)"));
        QCOMPARE(settings.value("last_supply_interface").toInt(), 0);
        QCOMPARE(settings.value("START_DMX").toInt(), 0);
        QCOMPARE(settings.value("END_DMX").toInt(), 511);
        QCOMPARE(settings.value("PORT_INDEX").toInt(), 0);
        // The boxes show the range as 1 to 512, and the getters below give the same range as 0 to
        // 511.
        QCOMPARE(rangeBox(manager, "dmxNumberStart")->value(), 1);
        QCOMPARE(rangeBox(manager, "dmxNumberEnd")->value(), 512);
        QCOMPARE(manager.getStartDmx(), 0);
        QCOMPARE(manager.getEndDmx(), 511);
        QCOMPARE(manager.getCurrentPortIndex(), 0);
        QVERIFY(!DeviceManagerTestAccess::restoresLastPort(manager));
    }

    // Controllers -----------------------------------------------------------

    void allSuppliesAnswersForItself()
    {
        DeviceManager manager;
        const int all = DeviceManager::AllSuppliesUid;
        // The manager answers every property of All Supplies with the number 0. The name is that
        // answer turned into text, hence the "0" on the next line.
        QCOMPARE(manager.getDeviceProperty(all, "name"), QVariant(0));
        QCOMPARE(manager.getDeviceName(all), QStringLiteral("0"));
        QCOMPARE(manager.getDeviceType(all), 29999);
        QCOMPARE(manager.getNumberOfOutputs(all), -1);
        QCOMPARE(manager.getInterfaceType(all), 0u);
        QVERIFY(!manager.isDeviceDiscovered(all));
        QVERIFY(manager.getDevice(all) == nullptr);
        // None of the answers above may come from the library, which has no controller with this
        // id.
        QCOMPARE(FakeRigcore::callCount(), 0);
        QVERIFY(manager.isFakeDevice(DeviceManager::NoControllerUid));
        QVERIFY(!manager.isFakeDevice(0));

        // The current controller's properties have no such case: the
        // library is asked about 29999 and knows nothing.
        DeviceManagerTestAccess::select(manager, all, true);
        QVERIFY(!manager.getCurrentDeviceProperty("name").isValid());
        // Takes the last recorded query, so that any property read while the selection was made
        // does not get in the way.
        QCOMPARE(FakeRigcore::calls("getDeviceProperty").last().arguments, (QVariantList{all, "name"}));
    }

    void placeholdersAnswerFromTheirDescription()
    {
        DeviceManager manager;
        // The placeholders are described by a discovery, so one has to run before they can be
        // asked for a name or type. No real device is needed for it.
        manager.queryDevices(true);
        QCOMPARE(manager.getDeviceName(-1), QStringLiteral("Portiva Pro (Not Connected)"));
        QCOMPARE(manager.getDeviceType(-2), 5);
        QCOMPARE(manager.getInterfaceType(-1), 2u);
        QCOMPARE(manager.getNumberOfOutputs(-1), 0);
        QVERIFY(!manager.isDeviceDiscovered(-2));
        QCOMPARE(manager.getProductName(-2), QStringLiteral("Cuebox 3"));
    }

    void serialNumberText_data()
    {
        QTest::addColumn<QString>("libraryText");
        QTest::addColumn<QString>("expected");
        // The text has 13 characters, more than the eight wanted, so the part up to the colon is
        // dropped. Letters are always raised to upper case.
        QTest::newRow("with colon") << "454e:0a1b2c3d" << "0A1B2C3D";
        QTest::newRow("short") << "ab12" << "0000AB12";
        // Five characters are too few to be cut, so the colon and the part before it stay, and
        // three zeros in front bring the text to eight. Padding counts the colon as a character.
        QTest::newRow("colon and short") << "12:ab" << "00012:AB";
        QTest::newRow("eight digits") << "deadbeef" << "DEADBEEF";
        // Ten characters and no colon to cut at: the text is kept whole, so the result can be
        // longer than eight.
        QTest::newRow("longer without colon") << "0123456789" << "0123456789";
        QTest::newRow("empty") << "" << "00000000";
    }

    void serialNumberText()
    {
        QFETCH(QString, libraryText);
        QFETCH(QString, expected);
        // Built by hand because addController() makes a plain TestDevice. It therefore has to be
        // registered with the fake library here, or the manager could not find it by its id.
        auto* device = new SerialTextDevice(libraryText, this);
        FakeRigcore::addDevice(device);
        DeviceManager manager;
        QCOMPARE(manager.getSerialNumberString(device->getUid()), expected);
    }

    void productNameAndLumavet_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("productName");
        QTest::addColumn<bool>("lumavet");
        QTest::newRow("Raylink supply") << 1 << "Unknown Device" << false;
        // Types 2 to 4 show that the two questions are independent: they count as Lumavet but have
        // no product name of their own, while types 5 to 7 have a name and do not count.
        QTest::newRow("type 2") << 2 << "Unknown Device" << true;
        QTest::newRow("type 3") << 3 << "Unknown Device" << true;
        QTest::newRow("type 4") << 4 << "Unknown Device" << true;
        QTest::newRow("Cuebox 3") << 5 << "Cuebox 3" << false;
        QTest::newRow("Vivra Player") << 6 << "Vivra Player" << false;
        QTest::newRow("Portiva Pro") << 7 << "Portiva Pro" << false;
        QTest::newRow("Tetherpod") << 8 << "Unknown Device" << false;
    }

    void productNameAndLumavet()
    {
        QFETCH(int, deviceType);
        QFETCH(QString, productName);
        QFETCH(bool, lumavet);
        TestDevice* device = addController(Raylink, deviceType, 1);
        DeviceManager manager;
        QCOMPARE(manager.getProductName(device->getUid()), productName);
        // isLumavet() judges the current selection, which is still the placeholder here, so it is
        // false until the device is selected. getProductName() takes an id and needs no selection.
        QVERIFY(!manager.isLumavet());
        DeviceManagerTestAccess::select(manager, device->getUid(), true);
        QCOMPARE(manager.isLumavet(), lumavet);
    }

    // Only bits 24 to 31 of the serial number decide. 0x454E72001234 has 0x72 there and passes
    // whatever stands above it, while 0x7200001234 has 0x00 there because its 0x72 begins at bit
    // 32. The Q_UINT64_C literals also match the column type exactly, which Qt Test requires.
    void fixtureType72_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<bool>("expected");
        QTest::newRow("maker's serial") << Q_UINT64_C(0x72001234) << true;
        QTest::newRow("RDM UID with 0x72 device id") << Q_UINT64_C(0x454E72001234) << true;
        QTest::newRow("0x72 only above bit 31") << Q_UINT64_C(0x7200001234) << false;
        QTest::newRow("other type") << Q_UINT64_C(0x73001234) << false;
        QTest::newRow("0x72 in bits 16 to 23") << Q_UINT64_C(0x00721234) << false;
    }

    void fixtureType72()
    {
        QFETCH(quint64, sn);
        QFETCH(bool, expected);
        QCOMPARE(DeviceManager::isFixtureType72(sn), expected);
    }

    // The address is added only when three things hold: the controller is not a placeholder, it is
    // on Raylink and its address is not empty. Each of the last three rows breaks one of them and
    // gets the name back unchanged.
    void displayText_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Raylink with address") << Raylink << "10.0.0.5" << false << "Supply   IP: 10.0.0.5";
        QTest::newRow("Raylink without address") << Raylink << "" << false << "Supply";
        QTest::newRow("USB") << Usb << "10.0.0.5" << false << "Supply";
        QTest::newRow("placeholder") << Raylink << "10.0.0.5" << true << "Supply";
    }

    void displayText()
    {
        QFETCH(int, interfaceType);
        QFETCH(QString, ip);
        QFETCH(bool, placeholder);
        QFETCH(QString, expected);
        TestDevice* device = addController(interfaceType, 1, 1);
        device->setProperty("ip", ip);
        DeviceManager manager;
        // The placeholder row asks about -1 although a Raylink device with an address exists, so
        // that device's address must not leak into the text.
        QCOMPARE(manager.updateStrForEthernetDevice(placeholder ? -1 : device->getUid(), "Supply"), expected);
    }

    void refreshRate_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("reachesTheInterface");
        // The 0 stands for the device made in the test, whose id is not known while the table is
        // built. The other two rows hold real ids.
        QTest::newRow("Portiva Pro") << 0 << true;
        QTest::newRow("placeholder") << -1 << false;
        QTest::newRow("All Supplies") << 29999 << false;
    }

    void refreshRate()
    {
        QFETCH(int, selected);
        QFETCH(bool, reachesTheInterface);
        TestDevice* portiva = addController(Usb, 7, 1);
        DeviceManager manager;
        DeviceManagerTestAccess::select(manager, selected == 0 ? portiva->getUid() : selected, true);
        SleepRecorder sleeps;
        manager.setRefreshRate(40);
        const QList<FakeRigcore::Call> calls = FakeRigcore::calls("setEnttecRefreshRate");
        QCOMPARE(calls.size(), reachesTheInterface ? 1 : 0);
        // A rate that reaches the interface is followed by a single wait of 1000. When nothing is
        // sent, nothing is waited for either.
        QCOMPARE(sleeps.waits(), reachesTheInterface ? QList<int>{1000} : QList<int>{});
        if (reachesTheInterface)
            QCOMPARE(calls.at(0).arguments, (QVariantList{portiva->getUid(), 40}));
    }

    // Addresses -------------------------------------------------------------

    void reachability_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("same network") << "10.0.0.7" << true;
        QTest::newRow("other network") << "192.168.1.7" << false;
        QTest::newRow("no address") << "not an address" << false;
    }

    void reachability()
    {
        QFETCH(QString, ip);
        QFETCH(bool, reachable);
        FakeRigcore::setRaylinkInterface(QHostAddress("10.0.0.1"), 0xFFFFFF00u, QHostAddress("10.0.0.255"));
        DeviceManager manager;
        QSignalSpy answered(&manager, &DeviceManager::deviceIsReachable);
        QSignalSpy logged(&manager, &DeviceManager::logAppend);
        // The return value is true in every row, even for text that is no address at all. The
        // verdict travels in the deviceIsReachable signal, and a negative one is also logged.
        QVERIFY(manager.checkIpReachable(ip));
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), reachable);
        QCOMPARE(logged.count(), reachable ? 0 : 1);
        if (!reachable)
            QCOMPARE(logged.at(0).at(0).toString(),
                     QStringLiteral("*  %1 might not be reachable through the current network settings").arg(ip));
    }

    void newAddress()
    {
        FakeRigcore::setRaylinkInterface(QHostAddress("10.0.0.1"), 0xFFFFFF00u, QHostAddress("10.0.0.255"));
        TestDevice* supply = addController(Raylink, 1, 2);
        supply->setProperty("ip", "10.0.0.5");
        TestDevice* other = addController(Raylink, 1, 2);
        DeviceManager manager;
        DeviceManagerTestAccess::select(manager, supply->getUid(), true);
        // Fills the manager's own table of addresses, which the duplicate check consults. Both the
        // selected controller and another one get an entry, so the loop below can try each kind of
        // clash.
        DeviceManagerTestAccess::enterAddress(manager, "10.0.0.5", supply->getUid());
        DeviceManagerTestAccess::enterAddress(manager, "10.0.0.6", other->getUid());
        PromptScript prompts;
        QSignalSpy answered(&manager, &DeviceManager::deviceIsReachable);

        // Another controller's address and the controller's own are refused.
        for (const char* taken : {"10.0.0.6", "10.0.0.5"}) {
            QVERIFY(!manager.setCurrentDeviceIP(taken));
            QCOMPARE(prompts.prompts().last().title, QStringLiteral("Duplicate IP addresses"));
            QCOMPARE(prompts.prompts().last().text,
                     QStringLiteral("This IP address is already in use!\nPlease choose another IP address and try "
                                    "again."));
            QCOMPARE(prompts.prompts().last().icon, QMessageBox::Information);
        }
        // A duplicate is turned down before anything is written to the library and before the
        // address is tested for reachability.
        QCOMPARE(FakeRigcore::callCount("setDeviceProperty"), 0);
        QCOMPARE(answered.count(), 0);

        // The result is the library's. A refused address leaves the table
        // as it was and says so.
        FakeRigcore::queueResults("setDeviceProperty", {false});
        FakeRigcore::setResult("setDeviceProperty", true);
        QSignalSpy logged(&manager, &DeviceManager::logAppend);
        QVERIFY(!manager.setCurrentDeviceIP("10.0.0.9"));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().first().toString(),
                 QStringLiteral("ERROR: the IP address of %1 could not be set to 10.0.0.9").arg(supply->getDeviceName()));
        QVERIFY(DeviceManagerTestAccess::knowsAddress(manager, "10.0.0.5"));
        QVERIFY(!DeviceManagerTestAccess::knowsAddress(manager, "10.0.0.9"));
        // The fake stores what it was given; the library keeps the old address.
        supply->setProperty("ip", "10.0.0.5");
        QVERIFY(manager.setCurrentDeviceIP("10.0.0.8"));
        // One answer came from each of the last two attempts: reachability is announced even for
        // the address that the library then refused.
        QCOMPARE(answered.count(), 2);
        QCOMPARE(FakeRigcore::calls("setDeviceProperty").last().arguments,
                 (QVariantList{supply->getUid(), "ip", "10.0.0.8"}));
        // A successful change replaces the controller's entry in the table, so its former address
        // becomes free for others.
        QVERIFY(!DeviceManagerTestAccess::knowsAddress(manager, "10.0.0.5"));
        QVERIFY(DeviceManagerTestAccess::knowsAddress(manager, "10.0.0.8"));
        // The new address is taken from now on.
        QVERIFY(!manager.setCurrentDeviceIP("10.0.0.8"));
        // Two prompts came from the loop and one from the repeated address. The write that the
        // library refused was only logged and raised no prompt.
        QCOMPARE(prompts.prompts().size(), 3);
    }

    // USB connections -------------------------------------------------------

    void closingAUsbConnection_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<bool>("discovered");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("underFirmwareUpdate");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("playbackReset");
        // A connection is closed only for a USB controller that is discovered, connected and not
        // the one awaiting a firmware update. Each of the next four rows breaks one of these
        // conditions.
        QTest::newRow("open Portiva Pro") << Usb << 7 << true << true << false << true << false;
        QTest::newRow("not open") << Usb << 7 << true << false << false << false << false;
        QTest::newRow("no longer discovered") << Usb << 7 << false << true << false << false << false;
        QTest::newRow("firmware update on offer") << Usb << 7 << true << true << true << false << false;
        QTest::newRow("Raylink supply") << Raylink << 1 << true << true << false << false << false;
        QTest::newRow("open Vivra Player") << Usb << 6 << true << true << false << true << true;
        // The playback reset of type 6 does not depend on the connection: it is written here too,
        // although there is nothing to close and nothing is logged.
        QTest::newRow("Vivra Player not open") << Usb << 6 << true << false << false << false << true;
    }

    void closingAUsbConnection()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(bool, discovered);
        QFETCH(bool, connected);
        QFETCH(bool, underFirmwareUpdate);
        QFETCH(bool, closed);
        QFETCH(bool, playbackReset);
        TestDevice* device = addController(interfaceType, deviceType, 1, "Box: 0001");
        device->setDiscovered(discovered, false);
        device->setProperty("connected", connected);
        DeviceManager manager;
        // The update is known to the manager by the controller's id, not by a property of the
        // device, so it can only be set once the manager exists.
        if (underFirmwareUpdate)
            DeviceManagerTestAccess::setFirmwareUpdateUid(manager, device->getUid());
        QSignalSpy logged(&manager, &DeviceManager::logAppend);

        manager.disconnectFromUSBDevice(device->getUid(), false);
        QCOMPARE(FakeRigcore::callCount("usbDisconnect"), closed ? 1 : 0);
        QCOMPARE(logged.count(), closed ? 1 : 0);
        if (closed)
            QCOMPARE(logged.at(0).at(0).toString(), QStringLiteral("- Disconnecting from Box: 0001"));
        const QList<FakeRigcore::Call> writes = FakeRigcore::calls("setDeviceProperty");
        QCOMPARE(writes.size(), playbackReset ? 1 : 0);
        // The list of writes is empty in the other rows, so its first entry may only be read when
        // a reset is expected.
        if (playbackReset)
            QCOMPARE(writes.at(0).arguments,
                     (QVariantList{device->getUid(), "vpx_playback", QStringList{"active_effect"}}));

        // The earlier calls are cleared so that the count shows these two alone. Neither the
        // placeholder nor the id for no controller may reach the library, not even to ask for a
        // property.
        FakeRigcore::clearCalls();
        manager.disconnectFromUSBDevice(-1, true);
        manager.disconnectFromUSBDevice(DeviceManager::NoControllerUid, true);
        QCOMPARE(FakeRigcore::callCount(), 0);
    }

    void closingTheWindowClosesTheSelection_data()
    {
        QTest::addColumn<bool>("allSupplies");
        QTest::addColumn<bool>("sendBlack");
        QTest::addColumn<int>("closedConnections");
        QTest::newRow("one controller") << false << false << 1;
        QTest::newRow("one controller, black first") << false << true << 1;
        // Of the three known controllers two are on USB, so All Supplies closes two connections;
        // the Raylink supply has none to close.
        QTest::newRow("All Supplies") << true << false << 2;
    }

    void closingTheWindowClosesTheSelection()
    {
        QFETCH(bool, allSupplies);
        QFETCH(bool, sendBlack);
        QFETCH(int, closedConnections);
        QSettings().setValue("send_black_when_changing_supplies", sendBlack);
        TestDevice* first = addController(Usb, 7, 1);
        TestDevice* second = addController(Usb, 8, 1);
        TestDevice* supply = addController(Raylink, 1, 2);
        for (TestDevice* device : {first, second})
            device->setProperty("connected", true);

        {
            // The manager's destruction at the end of this block does the work under test, so the
            // recorded calls can only be read after it.
            DeviceManager manager;
            DeviceManagerTestAccess::setKnownControllers(manager,
                                                         {first->getUid(), second->getUid(), supply->getUid()});
            DeviceManagerTestAccess::select(manager, allSupplies ? DeviceManager::AllSuppliesUid : first->getUid(),
                                            true);
            // Only one output of the selection is chosen, which makes the black frames below more
            // telling: they go to the outputs that were not chosen as well.
            DeviceManagerTestAccess::selectOutputs(manager, 0, false);
        }

        const QList<FakeRigcore::Call> closed = FakeRigcore::calls("usbDisconnect");
        QCOMPARE(closed.size(), closedConnections);
        QCOMPARE(closed.at(0).arguments.at(0).toInt(), first->getUid());
        const QList<FakeRigcore::Call> frames = FakeRigcore::calls("sendBuffer");
        // Black goes to every output of every controller, before the
        // connections close.
        QCOMPARE(frames.size(), sendBlack ? 4 : 0);
        // Four frames are one for each of the two USB controllers and two for the supply's two
        // outputs. The fourth argument holds the frame's data, and black is a full 512 bytes of
        // zero.
        for (const FakeRigcore::Call& frame : frames)
            QCOMPARE(frame.arguments.at(3).toByteArray(), QByteArray(512, '\0'));
        // Comparing the last frame with the first closing proves the order for all of them.
        // Without black frames there is no position to compare, so the check is skipped.
        if (sendBlack)
            QVERIFY(FakeRigcore::callNames().lastIndexOf("sendBuffer")
                    < FakeRigcore::callNames().indexOf("usbDisconnect"));
    }
};

// The test class carries Q_OBJECT but is declared in a source file, so the moc output has to be
// included at the end, after the class is complete; without it the meta-object would be missing at
// link time.
VERDALO_TEST_MAIN(DeviceManagerTest)
#include "tst_devicemanager.moc"
