// The supply configuration frame talking to the selected controller, over
// the fake facade: the device box (what it shows, the three Set buttons),
// the values controllers report back, and the Lumavet node count window.

#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "common/settingskeys.h"
#include "messagecapture.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "supplyconfig/vmqconfigurationframe.h"
#include "supplyconfig/vmqprogrampacket.h"
#include "supplyframetesting.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::MessageCapture;
using SupplyFrameTesting::level;
using SupplyFrameTesting::texts;
using Verdalo::Testing::TestDevice;

namespace {

// Raylink and Usb are passed to addController as the interface type, LinkwellPro and Omnibridge as
// the device type. Both parameters are plain ints, so exchanging them compiles and builds a
// different controller.
const int Raylink = 1;
const int Usb = 2;
const int LinkwellPro = 9;
const int Omnibridge = 11;

// The frames handed to the library as "uid:output:start code:hex bytes".
QStringList framesSent()
{
    // The start code is written in hex without padding and the bytes as lower-case pairs with
    // spaces. A frame for uid 5 on output 1 with start code 0xAF reads "5:1:af:56 51 ...", so
    // expected strings must use the same form.
    QStringList sent;
    for (const FakeRigcore::Call& call : FakeRigcore::calls("sendBuffer"))
        sent << QStringLiteral("%1:%2:%3:%4")
                    .arg(call.arguments.at(0).toInt())
                    .arg(call.arguments.at(1).toInt())
                    .arg(call.arguments.at(2).toUInt(), 0, 16)
                    .arg(QString::fromLatin1(call.arguments.at(3).toByteArray().toHex(' ')));
    return sent;
}

// The property writes as "uid:name=value", in order.
QStringList writes()
{
    // The number fills %1 first, then the name and value are filled in one pass, so a value that
    // itself contains a percent mark and a digit is not replaced again. An int value of 255
    // written to powerMode reads "5:powerMode=255" for uid 5.
    QStringList written;
    for (const FakeRigcore::Call& call : FakeRigcore::calls("setDeviceProperty"))
        written << QStringLiteral("%1:%2=%3")
                       .arg(call.arguments.at(0).toInt())
                       .arg(call.arguments.at(1).toString(), call.arguments.at(2).toString());
    return written;
}

// The names of the variables asked for, in call order. The uid is left out, so the list is
// meaningful only after a single controller was entered since the calls were last cleared.
QStringList queried()
{
    QStringList names;
    for (const FakeRigcore::Call& call : FakeRigcore::calls("queryDeviceVariable"))
        names << call.arguments.at(1).toString();
    return names;
}

QStringList column(QTableWidget* table, int col)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << (table->item(row, col) ? table->item(row, col)->text() : QStringLiteral("<none>"));
    return cells;
}

} // namespace

// Each case gets two Raylink supplies, a manager that knows both, and the frame on screen with the
// first one selected. QObject has to stay the first base because moc requires it; the fixture is a
// plain class and is inherited privately for its helpers and members.
class SupplyConfigControllerTest : public QObject, private SupplyFrameTesting::FrameFixture
{
    Q_OBJECT

    TestDevice* supply = nullptr;
    // The controller that is known but not selected. Values reported under its uid must leave the
    // selected controller's fields alone, and its address serves as the one already taken.
    TestDevice* other = nullptr;
    // The manager's signals and the recorded library calls name controllers by uid, so the cases
    // compare against these. They are set anew by init for each case.
    int supplyUid = -1;
    int otherUid = -1;

    // Builds a controller as a child of devices, so endCase deletes it together with the others,
    // and registers it with the fake library. It does not enter it in the manager's list of known
    // controllers: a case that walks the list has to call setKnownControllers itself.
    TestDevice* addController(int interfaceType, int deviceType, const QString& name, const QString& ip, int outputs)
    {
        TestDevice* device = Verdalo::Testing::makeTestController(&devices, quint32(interfaceType),
                                                                   quint32(deviceType), outputs);
        device->setDeviceName(name);
        // An empty ip stands for a controller without network properties, as the USB cases need.
        // Otherwise the universe, MAC address and protocol version set here are the values that
        // deviceBoxOfARaylinkSupply expects to read back.
        if (!ip.isEmpty()) {
            device->setProperty("ip", ip);
            device->setProperty("universe", 3);
            device->setProperty("mac_address", "00:1A:2B:3C:4D:5E");
            device->setProperty("protocol_version", 2);
        }
        // The same number goes to each controller, so controllers cannot be told apart by serial
        // number here; deviceBoxOfARaylinkSupply looks for its digits ABCDEF.
        device->setSerialNumber(0x00ABCDEFu, false);
        FakeRigcore::addDevice(device);
        return device;
    }

    // Selects the controller as connected and prepares the frame again. Afterwards the device box
    // shows the controller and the variables of its type have been queried, so properties such as
    // the name or version_string must be set before this call.
    void enter(int uid)
    {
        DeviceManagerTestAccess::select(*manager, uid, true);
        frame->prepareFrame(false, false);
    }

    // The entries of the controller bar's output selector.
    void showOutputs(int count)
    {
        // Relies on the manager having a child with exactly this object name.
        manager->findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"))->fillPorts(count, false);
    }

    // click() does nothing on a disabled button, so a case has to see to it that the button is
    // enabled first. The result is null when no table window is visible, which is why callers
    // verify it before use.
    QTableWidget* openNodeCounts()
    {
        control<QAbstractButton>("lumavetNodeCountButton")->click();
        return SupplyFrameTesting::shownNodeCountTable();
    }

private Q_SLOTS:
    // Runs once, before the first init. The two names decide which store a default QSettings
    // opens, so they must be set before beginCase calls QSettings().clear(): that way each case
    // empties a store of this test's own.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_supplyconfigcontroller"));
    }

    // Runs before each case and each data row, so no row sees settings, calls or controllers that
    // an earlier one left.
    void init()
    {
        // The fake library is reset before addController registers anything with it. beginCase
        // comes before the manager and the frame are built, so that a wait or question they cause
        // already meets the recorder and the script.
        FakeRigcore::reset();
        beginCase();
        FakeRigcore::setRaylinkInterface(QHostAddress("10.1.0.1"), 0xFFFF0000u, QHostAddress("10.1.255.255"));
        supply = addController(Raylink, 1, QStringLiteral("Supply A"), QStringLiteral("10.1.0.5"), 2);
        other = addController(Raylink, 1, QStringLiteral("Supply B"), QStringLiteral("10.1.0.6"), 2);
        supplyUid = supply->getUid();
        otherUid = other->getUid();
        manager = std::make_unique<DeviceManager>();
        // The known list and the address table are separate pieces of the manager's state. The
        // list is what Program All walks; the table is what the duplicate check and the
        // knowsAddress comparisons use, so both need the two supplies.
        DeviceManagerTestAccess::setKnownControllers(*manager, {supplyUid, otherUid});
        DeviceManagerTestAccess::enterAddress(*manager, "10.1.0.5", supplyUid);
        DeviceManagerTestAccess::enterAddress(*manager, "10.1.0.6", otherUid);
        // If the frame does not come on screen the case fails here, before a selection is made.
        QVERIFY(showFrame());
        enter(supplyUid);
        showOutputs(2);
        // Drops the calls and waits caused by the setup itself, so a case that counts calls or
        // compares waits sees just its own.
        FakeRigcore::clearCalls();
        sleeps->clear();
    }

    // Once this returns, supply and other point to deleted controllers until the next init
    // replaces them.
    void cleanup()
    {
        endCase();
    }

    // VMQ-24xb tabs ------------------------------------------------------------

    void vmqProgramFrame_data()
    {
        // QtTest runs vmqProgramFrame once per row added here, with init and cleanup around each
        // run. The column names must match the names and types that the test fetches.
        QTest::addColumn<bool>("comboTab");
        QTest::addColumn<QVariant>("guard");
        QTest::addColumn<QList<int>>("values"); // nodes 1, nodes 2, base light, same, red, green, blue
        // The layout to expect: two guard characters, nodes on output 1, nodes on output 2, base
        // light, 00 or ff for the same-address box, red, green, blue, and a closing af. The
        // default guard VQ is 56 51 in hex.
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("logged");

        // An invalid QVariant means that the guard setting is not written at all, so the packet
        // falls back to its default guard.
        const QVariant byDefault;
        QTest::newRow("DMX, lowest values") << false << byDefault << QList<int>{0, 0, 1, 0, 0, 0, 0}
                                            << "56 51 00 00 01 00 00 00 00 af"
                                            << "Programmed VMQ-24xb DMX (Supply A).\n\tNodes on output 1: 0\n\tNodes on "
                                               "output 2: 0\n\tBase Light Number: 1\n\tAll Same Address: 0\n\t"
                                               "Startup Color: (0,0,0)";
        // In hex, 72 nodes is 48 and base light 170 is aa. The checked same-address box goes out
        // as ff although the log line reports it as 1.
        QTest::newRow("DMX, highest values") << false << byDefault << QList<int>{72, 72, 170, 1, 255, 255, 255}
                                             << "56 51 48 48 aa ff ff ff ff af"
                                             << "Programmed VMQ-24xb DMX (Supply A).\n\tNodes on output 1: 72\n\tNodes "
                                                "on output 2: 72\n\tBase Light Number: 170\n\tAll Same Address: 1\n\t"
                                                "Startup Color: (255,255,255)";
        // Base light 1 goes out as 00 on this tab, whereas the DMX tab sends 01 for the same
        // choice. The log line still names the number the user picked.
        QTest::newRow("DMX/Ethernet counts its base light from 0")
            << true << byDefault << QList<int>{1, 71, 1, 1, 10, 20, 30} << "56 51 01 47 00 ff 0a 14 1e af"
            << "Programmed VMQ-24xb DMX/Ethernet (Supply A).\n\tNodes on output 1: 1\n\tNodes on output 2: 71\n\t"
               "Base Light Number: 1\n\tAll Same Address: 1\n\tStartup Color: (10,20,30)";
        // The upper end of the shifted base light: 170 less one is 169, which is a9. An unchecked
        // same-address box goes out as 00.
        QTest::newRow("DMX/Ethernet, highest base light")
            << true << byDefault << QList<int>{72, 0, 170, 0, 255, 0, 128} << "56 51 48 00 a9 00 ff 00 80 af"
            << "Programmed VMQ-24xb DMX/Ethernet (Supply A).\n\tNodes on output 1: 72\n\tNodes on output 2: 0\n\t"
               "Base Light Number: 170\n\tAll Same Address: 0\n\tStartup Color: (255,0,128)";
        // Q and 7 are 51 and 37 in ASCII, so only the first two bytes change. On this tab base
        // light 7 stays 07.
        QTest::newRow("guard from the settings, DMX") << false << QVariant("Q7") << QList<int>{5, 6, 7, 1, 1, 2, 3}
                                                      << "51 37 05 06 07 ff 01 02 03 af"
                                                      << "Programmed VMQ-24xb DMX (Supply A).\n\tNodes on output 1: 5\n\t"
                                                         "Nodes on output 2: 6\n\tBase Light Number: 7\n\tAll Same "
                                                         "Address: 1\n\tStartup Color: (1,2,3)";
        // The stored guard applies to both tabs, while the base light shift belongs to this one
        // alone: 7 is sent as 06.
        QTest::newRow("guard from the settings, DMX/Ethernet")
            << true << QVariant("Q7") << QList<int>{5, 6, 7, 0, 1, 2, 3} << "51 37 05 06 06 00 01 02 03 af"
            << "Programmed VMQ-24xb DMX/Ethernet (Supply A).\n\tNodes on output 1: 5\n\tNodes on output 2: 6\n\t"
               "Base Light Number: 7\n\tAll Same Address: 0\n\tStartup Color: (1,2,3)";
    }

    // One click sends one frame of exactly ten bytes to the selected output,
    // logs what it programmed and flashes the supply.
    void vmqProgramFrame()
    {
        QFETCH(bool, comboTab);
        QFETCH(QVariant, guard);
        QFETCH(QList<int>, values);
        QFETCH(QString, bytes);
        QFETCH(QString, logged);
        // Written before the slot runs, because the guard is taken from the settings when the
        // packet is built.
        if (guard.isValid())
            QSettings().setValue(SupplyConfigKeys::VmqCommandGuard, guard);
        const QString prefix = comboTab ? QStringLiteral("combo") : QString();
        // Finds the same spin box on either tab. The DMX tab uses the name as given; the other tab
        // puts "combo" in front and capitalises the first letter, so output1SpinBox becomes
        // comboOutput1SpinBox.
        auto spin = [&](const char* name) {
            QString object = QString::fromLatin1(name);
            if (comboTab)
                object[0] = object.at(0).toUpper();
            return control<QSpinBox>(prefix + object);
        };
        spin("output1SpinBox")->setValue(values.at(0));
        spin("output2SpinBox")->setValue(values.at(1));
        spin("baseAddressSpinBox")->setValue(values.at(2));
        control<QCheckBox>(comboTab ? "comboSameAddressCheckBox" : "sameAddressCheckBox")->setChecked(values.at(3));
        spin("redSpinBox")->setValue(values.at(4));
        spin("greenSpinBox")->setValue(values.at(5));
        spin("blueSpinBox")->setValue(values.at(6));
        // Chooses index 1 so that the output in the sent frame must come from the selection: a
        // frame always sent to output 0 would fail the comparison.
        DeviceManagerTestAccess::selectOutputs(*manager, 1, false);
        // The library has to accept the frame, since a refused one is logged as an error and does
        // not flash the supply.
        FakeRigcore::setResult("sendBuffer", true);
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);

        // The slot is invoked by name, which works whether or not its tab can be clicked.
        // invokeMethod returns false when no slot has that name, so a renamed slot fails here.
        QVERIFY(QMetaObject::invokeMethod(frame.get(), comboTab ? "on_comboProgramButton_clicked"
                                                                : "on_programButton_clicked"));

        // A list with one entry checks both the content and that nothing else was sent. The %1 is
        // the uid, the next two fields are output 1 and start code af.
        QCOMPARE(framesSent(), QStringList{QStringLiteral("%1:1:af:%2").arg(supplyUid).arg(bytes)});
        QCOMPARE(texts(log), QStringList{logged});
        // Programming asks for a single wait of 1000 ms; a second entry would mean a second flash
        // or an extra pause.
        QCOMPARE(sleeps->waits(), QList<int>{1000});
        // level samples one tick of the frame's effect. 255 on all channels is the flash; 60 is
        // what the cases see when the supply does not flash.
        QCOMPARE(level(*frame), 255);
    }

    // A frame that did not go out is reported as such, and the supply does
    // not flash as if it had been programmed.
    void vmqProgramNotSent_data()
    {
        // An index into the uids array of the test: 0 is the usual supply, 1 a supply without
        // outputs, 2 All Supplies, 3 the uid -3.
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("accepted");
        // What the manager itself logs for one attempt. The test runs two slots and therefore
        // expects this list twice.
        QTest::addColumn<QStringList>("managerLog");
        QTest::addColumn<QString>("name");
        // Shared by the three rows whose selection offers no output to send to; there the manager
        // adds its own line to the frame's error.
        const QStringList noOutputs{"ERROR: no outputs found on current device"};
        QTest::newRow("no outputs") << 1 << true << false << true << noOutputs << "No Outputs";
        QTest::newRow("All Supplies") << 2 << true << false << true << noOutputs << "";
        QTest::newRow("placeholder") << 3 << true << false << true << noOutputs << "";
        // From here on the selected supply has outputs, so the manager logs nothing and the
        // frame's own error is the sole line.
        QTest::newRow("paused") << 0 << true << true << true << QStringList{} << "Supply A";
        QTest::newRow("not connected") << 0 << false << false << true << QStringList{} << "Supply A";
        // The one row in which the frames do reach the library. It is refused there, so the result
        // must be the same error and no flash.
        QTest::newRow("refused by the library") << 0 << true << false << false << QStringList{} << "Supply A";
    }

    void vmqProgramNotSent()
    {
        QFETCH(int, selection);
        QFETCH(bool, connected);
        QFETCH(bool, paused);
        QFETCH(bool, accepted);
        QFETCH(QStringList, managerLog);
        QFETCH(QString, name);
        // The supply without outputs is created in each row, whichever is selected, so that the
        // array can be indexed directly. It gets no ip either, as its empty address skips the
        // network properties.
        const int uids[] = {supplyUid, addController(Raylink, 1, QStringLiteral("No Outputs"), QString(), 0)->getUid(),
                            DeviceManager::AllSuppliesUid, -3};
        DeviceManagerTestAccess::select(*manager, uids[selection], connected);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, false);
        // Set after the selection, so that the paused state the row asks for is the one in force
        // when the slots run.
        manager->setPaused(paused);
        FakeRigcore::setResult("sendBuffer", accepted);
        // Selecting a controller may call the library, and the check below counts frames, so the
        // record starts afresh here.
        FakeRigcore::clearCalls();
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);
        QSignalSpy managerLines(manager.get(), &DeviceManager::logAppend);

        // The tabs are for USB interfaces: the slots are what their buttons
        // run.
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programButton_clicked"));
        // Both tabs share one row because they must fail alike. This is why each expected log line
        // appears twice below.
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_comboProgramButton_clicked"));

        // When the library refuses, both frames were handed over and show up in the record. In the
        // other rows the attempt ends earlier and sendBuffer is never called.
        if (!accepted)
            QCOMPARE(framesSent().size(), 2);
        else
            QCOMPARE(framesSent(), QStringList{});
        const QString notSent = QStringLiteral("ERROR: the VMQ-24xb settings were not sent to %1").arg(name);
        QCOMPARE(texts(log), (QStringList{notSent, notSent}));
        QCOMPARE(texts(managerLines), managerLog + managerLog);
        // Still the usual 60 rather than the flash's 255, so nobody looking at the supply takes it
        // for programmed.
        QCOMPARE(level(*frame), 60);
    }

    // The guard must be two printable ASCII characters: anything else
    // would make the supply ignore the frame.
    void vmqCommandGuard_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("guard");
        // Tells a fallback that is normal from one that is reported: a missing setting takes the
        // default silently, a stored but unusable one takes it with a diagnostic.
        QTest::addColumn<bool>("diagnosed");
        QTest::newRow("missing") << QVariant() << QByteArray("VQ") << false;
        QTest::newRow("two characters") << QVariant("Q7") << QByteArray("Q7") << false;
        QTest::newRow("empty") << QVariant("") << QByteArray("VQ") << true;
        QTest::newRow("one character") << QVariant("A") << QByteArray("VQ") << true;
        QTest::newRow("three characters") << QVariant("ABC") << QByteArray("VQ") << true;
        // Two characters long, so a check of the length alone would let it through; it fails
        // because é lies outside ASCII.
        QTest::newRow("not ASCII") << QVariant(QStringLiteral("\u00e91")) << QByteArray("VQ") << true;
        // Also two characters, both within ASCII, but code 7 is a control character and not
        // printable.
        QTest::newRow("control character") << QVariant(QStringLiteral("A\x07")) << QByteArray("VQ") << true;
    }

    void vmqCommandGuard()
    {
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, guard);
        QFETCH(bool, diagnosed);
        if (stored.isValid())
            QSettings().setValue(SupplyConfigKeys::VmqCommandGuard, stored);
        // Has to exist before the packet is built, since the diagnostic is issued during
        // construction and would otherwise be missed.
        MessageCapture messages;
        // Built directly, without the frame. The seven arguments do not matter here, as only the
        // first two bytes are compared.
        const VMQProgramPacket packet(1, 2, 3, false, 4, 5, 6);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(packet.data()), 2), guard);
        const QString diagnostic = QStringLiteral("The VMQ-24xb command guard must be two printable ASCII "
                                                  "characters; using the default \"VQ\"");
        // An exact list, so the rows without a diagnostic also prove that no other message was
        // issued.
        QCOMPARE(messages.lines(), diagnosed ? QStringList{diagnostic} : QStringList{});
    }

    // Linkwell Pro tab ---------------------------------------------------------

    TestDevice* addLinkwellPro(const QString& name, const QString& ip, const QString& version)
    {
        // The version text decides whether the frame offers the protocol choice, so it is set
        // here, before any case calls enter. "#:LWP V10.02" brings the choice up, "#:LWP V09.01"
        // does not.
        TestDevice* device = addController(Raylink, LinkwellPro, name, ip, 1);
        device->setProperty("version_string", version);
        return device;
    }

    // Neither button on: what a read of an unknown DMX mode leaves.
    void setDmxRadios(int radio)
    {
        // An exclusive group refuses to uncheck its checked button, so both could never be off.
        // The rule is lifted while the two are set and put back afterwards; radio 0 leaves neither
        // checked.
        auto* group = control<QRadioButton>("normalModeRadioButton")->group();
        group->setExclusive(false);
        control<QRadioButton>("normalModeRadioButton")->setChecked(radio == 1);
        control<QRadioButton>("passThroughRadioButton")->setChecked(radio == 2);
        group->setExclusive(true);
    }

    // The tables behind the written values: power index 0 gives powerMode 255, 1 gives 171, 2
    // gives 16 and 3 gives 32, while the normal radio gives dmxMode 255 and the other one 1.
    void linkwellProProgram_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("powerIndex");
        QTest::addColumn<int>("radio"); // 0 neither, 1 normal, 2 backwards compatible
        // raylinkVersion is this index plus one. It has an effect only where the protocol choice
        // is offered; the other rows set it and expect no such write.
        QTest::addColumn<int>("protocolIndex");
        // The order counts, because the test compares whole lists. powerTime comes first and only
        // for the two timed modes, in seconds: the test's 5 minutes give 300.
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("logged");
        // True when either blocking setting was programmed: disable power (index 1) or backwards
        // compatible DMX (radio 2).
        QTest::addColumn<bool>("buttonsDisabled");

        const QString prefix = QStringLiteral("Linkwell (10.1.0.7) was programmed to ");
        QTest::newRow("firmware 9, enable power, normal")
            << "#:LWP V09.01" << 0 << 1 << 1 << QStringList{"dmxMode=255", "powerMode=255"}
            << prefix + "normal DMX mode and enable power mode" << false;
        // Both blocking settings at once would also be true here: power index 1 and radio 2 each
        // suffice. The log line names them both.
        QTest::newRow("firmware 9, disable power, backwards compatible")
            << "#:LWP V09.01" << 1 << 2 << 1 << QStringList{"dmxMode=1", "powerMode=171"}
            << prefix + "backwards compatible DMX mode and disable power mode" << true;
        QTest::newRow("firmware 9, no data for 5 min, normal")
            << "#:LWP V09.01" << 2 << 1 << 1 << QStringList{"powerTime=300", "dmxMode=255", "powerMode=16"}
            << prefix + "normal DMX mode and turn off after no data mode for 5 min." << false;
        // With neither radio on there is no value to write, so dmxMode is missing from the writes
        // and the log calls the mode unchanged.
        QTest::newRow("firmware 9, black data, neither mode")
            << "#:LWP V09.01" << 3 << 0 << 1 << QStringList{"powerTime=300", "powerMode=32"}
            << prefix + "DMX mode unchanged and turn off after black data mode for 5 min." << false;
        // On this firmware raylinkVersion follows as the last write, and the log line ends with
        // the chosen Raylink version. Index 0 is version 1.
        QTest::newRow("firmware 10, black data, normal, Raylink 1")
            << "#:LWP V10.02" << 3 << 1 << 0
            << QStringList{"powerTime=300", "dmxMode=255", "powerMode=32", "raylinkVersion=1"}
            << prefix + "normal DMX mode, turn off after black data mode for 5 min. and Raylink 1" << false;
        QTest::newRow("firmware 10, disable power, normal, Raylink 2")
            << "#:LWP V10.02" << 1 << 1 << 1 << QStringList{"dmxMode=255", "powerMode=171", "raylinkVersion=2"}
            << prefix + "normal DMX mode, disable power mode and Raylink 2" << true;
        // The firmware number is not taken from a text that begins with the V, so the controller
        // is treated as one without the protocol choice, and no raylinkVersion is written although
        // the text says 10.
        QTest::newRow("firmware 0: the text starts with its V")
            << "V10.02" << 0 << 2 << 1 << QStringList{"dmxMode=1", "powerMode=255"}
            << prefix + "backwards compatible DMX mode and enable power mode" << true;
    }

    // Writes in order, one exact log line, and the warning and the main
    // window's buttons following what was programmed.
    void linkwellProProgram()
    {
        QFETCH(QString, version);
        QFETCH(int, powerIndex);
        QFETCH(int, radio);
        QFETCH(int, protocolIndex);
        QFETCH(QStringList, written);
        QFETCH(QString, logged);
        QFETCH(bool, buttonsDisabled);
        TestDevice* lwp = addLinkwellPro(QStringLiteral("Linkwell"), QStringLiteral("10.1.0.7"), version);
        const int uid = lwp->getUid();
        control<QLabel>("protocolLabel")->setText(QStringLiteral("before"));
        enter(uid);
        // The test's own rule for when the protocol choice appears. Both parts are needed:
        // "V10.02" contains V10 but does not start with "#", and must not bring the choice up.
        const bool choosesProtocol = version.startsWith(QLatin1String("#")) && version.contains(QLatin1String("V10"));
        // raylinkVersion is asked for only where the choice is offered. These calls come from
        // enter, as init cleared what was recorded earlier.
        QCOMPARE(queried(), choosesProtocol
                                ? (QStringList{"dmxMode", "powerMode", "powerTime", "raylinkVersion"})
                                : (QStringList{"dmxMode", "powerMode", "powerTime"}));
        // isVisibleTo asks whether the widget would show if the frame did, which keeps the result
        // free of the state of the window on screen.
        QCOMPARE(control<QWidget>("protocolVersionComboBox")->isVisibleTo(frame.get()), choosesProtocol);
        control<QComboBox>("powerModeComboBox")->setCurrentIndex(powerIndex);
        // The minutes matter only for the two modes that switch off after a time, indexes 2 and 3.
        QCOMPARE(control<QWidget>("minSpinBox")->isEnabled(), powerIndex >= 2);
        // Set in each row, even when the box is disabled; for power indexes 0 and 1 the value must
        // not turn up as a powerTime write.
        control<QSpinBox>("minSpinBox")->setValue(5);
        setDmxRadios(radio);
        control<QComboBox>("protocolVersionComboBox")->setCurrentIndex(protocolIndex);
        // Read after enter, because entering a controller fills this label. Without the protocol
        // choice, programming has to leave exactly this text in place.
        const QString protocolBefore = control<QLabel>("protocolLabel")->text();
        FakeRigcore::setResult("setDeviceProperty", true);
        FakeRigcore::clearCalls();
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);
        QSignalSpy disable(frame.get(), &VMQConfigurationFrame::disableButtonsForLWg2);

        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programLWProButton_pressed"));

        // The rows hold the writes without a uid, as it is known only at run time; it is put in
        // front here.
        QStringList expected;
        for (const QString& write : written)
            expected << QStringLiteral("%1:%2").arg(uid).arg(write);
        QCOMPARE(writes(), expected);
        QCOMPARE(texts(log), QStringList{logged});
        // The signal is sent once for one press, and its flag tells the main window whether to
        // disable its buttons.
        QCOMPARE(disable.size(), 1);
        QCOMPARE(disable.at(0).at(0).toBool(), buttonsDisabled);
        QCOMPARE(control<QWidget>("warningMsg")->isVisibleTo(frame.get()), buttonsDisabled);
        // The node count button goes along with the main window's buttons: blocked in the same two
        // modes and usable otherwise.
        QCOMPARE(control<QWidget>("lumavetNodeCountButton")->isEnabled(), !buttonsDisabled);
        // The label turns red for disable power alone; the radio button's own text below turns red
        // for the backwards compatible mode. Comparing both shows which setting is to blame and
        // that the other stays black.
        QCOMPARE(control<QLabel>("label_21")->palette().color(QPalette::Active, QPalette::WindowText),
                 powerIndex == 1 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        QCOMPARE(control<QWidget>("passThroughRadioButton")->palette().color(QPalette::Active, QPalette::WindowText),
                 radio == 2 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        // The text is checked only in a blocking row. Otherwise the warning is hidden and whatever
        // text it holds is of no matter.
        if (radio == 2)
            QCOMPARE(control<QLabel>("warningMsg")->text(),
                     QStringLiteral("* Verdalo Pro is disabled because Linkwell Pro is in Backward Compatible mode"));
        else if (powerIndex == 1)
            QCOMPARE(control<QLabel>("warningMsg")->text(),
                     QStringLiteral("* Verdalo Pro is disabled because Linkwell Pro is in Disable Power mode"));
        // Index 0 shows as "Raylink v1" and index 1 as "Raylink v2", in step with the version just
        // written.
        QCOMPARE(control<QLabel>("protocolLabel")->text(),
                 choosesProtocol ? QStringLiteral("Raylink v%1").arg(protocolIndex + 1) : protocolBefore);
        // After a programming run the output must be running and the tab usable again, whatever
        // was held back meanwhile.
        QVERIFY(!manager->isPaused());
        QVERIFY(control<QWidget>("linkwellProTab")->isEnabled());
        QCOMPARE(level(*frame), 255);
    }

    // A write the library refuses is named; the others still go out.
    void linkwellProRefusedWrite()
    {
        TestDevice* lwp = addLinkwellPro(QStringLiteral("Linkwell"), QStringLiteral("10.1.0.7"), "#:LWP V10.02");
        enter(lwp->getUid());
        control<QComboBox>("powerModeComboBox")->setCurrentIndex(2);
        setDmxRadios(1);
        // The four answers meet the writes in their order: powerTime accepted, dmxMode refused,
        // powerMode accepted, raylinkVersion refused. The error below therefore names the second
        // and the fourth.
        FakeRigcore::queueResults("setDeviceProperty", {true, false, true, false});
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programLWProButton_pressed"));
        QCOMPARE(texts(log), QStringList{"ERROR: Linkwell (10.1.0.7) was not programmed: dmxMode, raylinkVersion refused"});
        // Four calls show that the refusal of dmxMode did not stop the two writes after it. The
        // calls need no clearing first, as entering a controller only queries.
        QCOMPARE(FakeRigcore::callCount("setDeviceProperty"), 4);
    }

    // The tab may stay enabled while the selection moved to a controller
    // that is not a Linkwell Pro: nothing is written to it.
    void linkwellProProgramRefusesOtherClass()
    {
        TestDevice* lwp = addLinkwellPro(QStringLiteral("Linkwell"), QStringLiteral("10.1.0.7"), "#:LWP V10.02");
        enter(lwp->getUid());
        // Selects the supply without preparing the frame again, which leaves the Linkwell Pro tab
        // as it was for the controller before.
        DeviceManagerTestAccess::select(*manager, supplyUid, true);
        FakeRigcore::setResult("setDeviceProperty", true);
        FakeRigcore::clearCalls();
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programLWProButton_pressed"));
        // The library would have accepted any write, so an empty list shows that the frame itself
        // held them back.
        QCOMPARE(writes(), QStringList{});
        QCOMPARE(texts(log), QStringList{"ERROR: Supply A (10.1.0.5) is not a Linkwell Pro; nothing was programmed"});
        // The early way out must not leave the output paused.
        QVERIFY(!manager->isPaused());
    }

    void linkwellProProgramAll_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Yes") << true;
        QTest::newRow("Cancel") << false;
    }

    // From the last listed controller to the first, Linkwell Pros only; a
    // cancelled question writes and logs nothing.
    void linkwellProProgramAll()
    {
        QFETCH(bool, confirmed);
        const int first = addLinkwellPro("First", "10.1.0.7", "#:LWP V09.01")->getUid();
        const int second = addLinkwellPro("Second", "10.1.0.8", "#:LWP V10.02")->getUid();
        // The two Linkwell Pros stand between plain supplies, so the result shows both the order,
        // from the end of the list to its start, and that the supplies are passed over.
        DeviceManagerTestAccess::setKnownControllers(*manager, {first, supplyUid, second, otherUid});
        enter(first);
        control<QComboBox>("powerModeComboBox")->setCurrentIndex(0);
        setDmxRadios(1);
        // Set although the entered controller has firmware 9 and does not offer the choice. It is
        // used for the second one, whose firmware 10 takes raylinkVersion=2.
        control<QComboBox>("protocolVersionComboBox")->setCurrentIndex(1);
        control<QCheckBox>("programAllLWProCheckBox")->setChecked(true);
        // A text that the frame would not produce itself, so a protocol written for the other
        // controller would be noticed if it were shown here.
        control<QLabel>("protocolLabel")->setText(QStringLiteral("shown"));
        FakeRigcore::setResult("setDeviceProperty", true);
        FakeRigcore::clearCalls();
        // Scripted before the slot runs, since the question is asked while it runs. The answer
        // must also be used up, or endCase fails the case.
        prompts->answerButton(confirmed ? QMessageBox::Yes : QMessageBox::Cancel);
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);

        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programLWProButton_pressed"));

        // Asked once for the whole run, not once per controller, and in both rows.
        QCOMPARE(prompts->titles(), QStringList{"Program All"});
        if (!confirmed) {
            QCOMPARE(writes(), QStringList{});
            QCOMPARE(texts(log), QStringList{});
            return;
        }
        // The second controller is programmed first and gets three writes; the first one has
        // firmware 9 and gets two, without raylinkVersion. All writes of one controller are
        // finished before the next begins.
        QCOMPARE(writes(), (QStringList{QStringLiteral("%1:dmxMode=255").arg(second),
                                        QStringLiteral("%1:powerMode=255").arg(second),
                                        QStringLiteral("%1:raylinkVersion=2").arg(second),
                                        QStringLiteral("%1:dmxMode=255").arg(first),
                                        QStringLiteral("%1:powerMode=255").arg(first)}));
        // Each line follows what that controller was really sent, so the Raylink version is named
        // for the second one alone. The closing line comes after the last controller.
        QCOMPARE(texts(log),
                 (QStringList{"Second (10.1.0.8) was programmed to normal DMX mode, enable power mode and Raylink 2",
                              "First (10.1.0.7) was programmed to normal DMX mode and enable power mode",
                              "Done programming all Linkwell Pro"}));
        // Only the controller in the device box has its protocol shown.
        QCOMPARE(control<QLabel>("protocolLabel")->text(), QStringLiteral("shown"));
    }

    // Omnibridge tab -----------------------------------------------------------

    TestDevice* addOmnibridge(const QString& name, const QString& ip, const QString& version)
    {
        // The version text matters for Program All: omnibridgeProgramAll expects "#:OBX V05.01"
        // and "#:OBX V07.00" to be programmed, but not "#:OBX V04.09" or a text that starts with
        // its V.
        TestDevice* device = addController(Raylink, Omnibridge, name, ip, 1);
        device->setProperty("version_string", version);
        return device;
    }

    void omnibridgeProgram_data()
    {
        // Two of the columns are combo box indexes and written plus one, as raylink_version and
        // num_ports; the address is written less one, as dmx_offset; the number of lights goes out
        // unchanged.
        QTest::addColumn<int>("raylinkIndex");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("portsIndex");
        QTest::addColumn<int>("lights");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("logged");
        const QString prefix = QStringLiteral("Bridge (10.1.0.9) was programmed to ");
        QTest::newRow("first address, one port")
            << 0 << 1 << 0 << 1 << QStringList{"raylink_version=1", "dmx_offset=0", "num_ports=1", "numLights=1"}
            << prefix + "Raylink Mode: 1, DMX Base Address: 1, Number of Ports: 1 and Lights per Port: 1";
        // The upper ends: index 15 gives 16 ports and address 512 gives offset 511. The log line
        // keeps the numbers as the user sees them.
        QTest::newRow("last address, sixteen ports")
            << 1 << 512 << 15 << 170
            << QStringList{"raylink_version=2", "dmx_offset=511", "num_ports=16", "numLights=170"}
            << prefix + "Raylink Mode: 2, DMX Base Address: 512, Number of Ports: 16 and Lights per Port: 170";
    }

    void omnibridgeProgram()
    {
        QFETCH(int, raylinkIndex);
        QFETCH(int, address);
        QFETCH(int, portsIndex);
        QFETCH(int, lights);
        QFETCH(QStringList, written);
        QFETCH(QString, logged);
        const int uid = addOmnibridge("Bridge", "10.1.0.9", "#:OBX V05.01")->getUid();
        enter(uid);
        // Entering the controller reads exactly the four values that programming later writes, in
        // the same order.
        QCOMPARE(queried(), (QStringList{"raylink_version", "dmx_offset", "num_ports", "numLights"}));
        control<QComboBox>("raylinkVersionComboBox")->setCurrentIndex(raylinkIndex);
        control<QSpinBox>("dmxOffsetSpinBox")->setValue(address);
        control<QComboBox>("numberOfPortsComboBox")->setCurrentIndex(portsIndex);
        control<QSpinBox>("numberOfLightsSpinBox")->setValue(lights);
        // Puts a value in the label, so the comparison below shows that programming reset it and
        // not that it was never filled.
        control<QLabel>("currentDMXOffsetLabel")->setText(QStringLiteral("7"));
        FakeRigcore::setResult("setDeviceProperty", true);
        FakeRigcore::clearCalls();
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);

        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programOmnibridgeButton_clicked"));

        QStringList expected;
        for (const QString& write : written)
            expected << QStringLiteral("%1:%2").arg(uid).arg(write);
        QCOMPARE(writes(), expected);
        QCOMPARE(texts(log), QStringList{logged});
        // Once new values are programmed, the value read earlier no longer holds, so the label
        // goes back to "unknown" until a new report arrives.
        QCOMPARE(control<QLabel>("currentDMXOffsetLabel")->text(), QStringLiteral("unknown"));
        QVERIFY(!manager->isPaused());
        QCOMPARE(level(*frame), 255);
    }

    // The values read back: 0-based offset shown 1-based, port count by item.
    void omnibridgeReadBack()
    {
        const int uid = addOmnibridge("Bridge", "10.1.0.9", "#:OBX V05.01")->getUid();
        enter(uid);
        // The handler is called directly, as if the controller had reported the value; other cases
        // go through the manager's signal. Offset 0 is shown as address 1.
        frame->handleUpdatedDevice(uid, QStringLiteral("dmx_offset"), 0);
        frame->handleUpdatedDevice(uid, QStringLiteral("num_ports"), 16);
        QCOMPARE(control<QLabel>("currentDMXOffsetLabel")->text(), QStringLiteral("1"));
        QCOMPARE(control<QComboBox>("numberOfPortsComboBox")->currentText(), QStringLiteral("16"));
        // A later report replaces the earlier one: the label goes from 16 to 1.
        frame->handleUpdatedDevice(uid, QStringLiteral("num_ports"), 1);
        QCOMPARE(control<QLabel>("currentNumberOfPortsLabel")->text(), QStringLiteral("1"));
    }

    void omnibridgeProgramAll()
    {
        // Four controllers here and in the known list must be passed over: this one for its
        // version V04.09, the unreadable one for its text without anything before the V, the
        // Linkwell Pro, and the plain supply.
        const int old = addOmnibridge("Old", "10.1.0.10", "#:OBX V04.09")->getUid();
        const int first = addOmnibridge("First", "10.1.0.11", "#:OBX V05.01")->getUid();
        const int unreadable = addOmnibridge("Unreadable", "10.1.0.12", "V05.01")->getUid();
        const int second = addOmnibridge("Second", "10.1.0.13", "#:OBX V07.00")->getUid();
        const int lwp = addLinkwellPro("Linkwell", "10.1.0.7", "#:LWP V10.02")->getUid();
        // Walked from the end, this list gives second, unreadable, supply, lwp, old, first. With
        // the four unsuitable ones passed over, second and first remain, in that order.
        DeviceManagerTestAccess::setKnownControllers(*manager, {first, old, lwp, supplyUid, unreadable, second});
        enter(first);
        control<QComboBox>("raylinkVersionComboBox")->setCurrentIndex(1);
        // Address 10 must go out as dmx_offset=9, and index 3 of the ports box as num_ports=4.
        control<QSpinBox>("dmxOffsetSpinBox")->setValue(10);
        control<QComboBox>("numberOfPortsComboBox")->setCurrentIndex(3);
        control<QSpinBox>("numberOfLightsSpinBox")->setValue(20);
        control<QCheckBox>("programAllOBXCheckBox")->setChecked(true);
        FakeRigcore::setResult("setDeviceProperty", true);
        FakeRigcore::clearCalls();
        prompts->answerButton(QMessageBox::Yes);
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);

        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programOmnibridgeButton_clicked"));

        QStringList expected;
        // Built in the order of the run: the four writes of second, then the four of first.
        for (const int uid : {second, first})
            for (const char* write : {"raylink_version=2", "dmx_offset=9", "num_ports=4", "numLights=20"})
                expected << QStringLiteral("%1:%2").arg(uid).arg(QLatin1String(write));
        QCOMPARE(writes(), expected);
        // One line for each of the two programmed controllers and the closing one. A line about a
        // controller that was passed over would make it more than three.
        QCOMPARE(log.size(), 3);
        QCOMPARE(texts(log).last(), QStringLiteral("Done programming all Omnibridges"));
        QVERIFY(!manager->isPaused());
    }

    // A read outside the combo boxes leaves them empty: nothing is written
    // rather than a 0.
    void omnibridgeWithoutChoice_data()
    {
        // A value of 0 has no matching item in the two combo boxes, so reporting it leaves the box
        // without a choice. The rows check both boxes and the Program All path, whose error names
        // the run and not a controller.
        QTest::addColumn<bool>("programAll");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("logged");
        QTest::newRow("Raylink Mode") << false << "raylink_version"
                                      << "ERROR: Bridge (10.1.0.9) has no value for Raylink Mode; nothing was programmed";
        QTest::newRow("Number of Ports") << false << "num_ports"
                                         << "ERROR: Bridge (10.1.0.9) has no value for Number of Ports; nothing was "
                                            "programmed";
        QTest::newRow("Program All") << true << "num_ports"
                                     << "ERROR: Program All has no value for Number of Ports; nothing was programmed";
    }

    void omnibridgeWithoutChoice()
    {
        QFETCH(bool, programAll);
        QFETCH(QString, property);
        QFETCH(QString, logged);
        const int uid = addOmnibridge("Bridge", "10.1.0.9", "#:OBX V05.01")->getUid();
        // Makes the bridge the sole known controller, so the Program All row has one that it could
        // program.
        DeviceManagerTestAccess::setKnownControllers(*manager, {uid});
        enter(uid);
        // Takes away the choice that is under test. The remaining controls still have values, so
        // the error names just the one that is missing.
        frame->handleUpdatedDevice(uid, property, 0);
        control<QCheckBox>("programAllOBXCheckBox")->setChecked(programAll);
        // Without Program All no question is asked, and a scripted answer left unused would fail
        // the case in endCase.
        if (programAll)
            prompts->answerButton(QMessageBox::Yes);
        FakeRigcore::setResult("setDeviceProperty", true);
        FakeRigcore::clearCalls();
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programOmnibridgeButton_clicked"));
        // Nothing at all may be written, not even the values that are still valid, so that the
        // bridge is not left half programmed.
        QCOMPARE(writes(), QStringList{});
        QCOMPARE(texts(log), QStringList{logged});
        QVERIFY(!manager->isPaused());
    }

    void omnibridgeRefusedWrite()
    {
        const int uid = addOmnibridge("Bridge", "10.1.0.9", "#:OBX V05.01")->getUid();
        enter(uid);
        // The second write is dmx_offset, as the order is raylink_version, dmx_offset, num_ports,
        // numLights. The controls keep the values they have after entering.
        FakeRigcore::queueResults("setDeviceProperty", {true, false, true, true});
        QSignalSpy log(frame.get(), &VMQConfigurationFrame::logMessage);
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "on_programOmnibridgeButton_clicked"));
        QCOMPARE(texts(log), QStringList{"ERROR: Bridge (10.1.0.9) was not programmed: dmx_offset refused"});
        // All four are attempted in spite of the refusal, and the error names the refused one
        // alone.
        QCOMPARE(FakeRigcore::callCount("setDeviceProperty"), 4);
    }

    // Device box --------------------------------------------------------------

    void deviceBoxOfARaylinkSupply()
    {
        // Changed after init already entered the supply, so it has to be entered again for the new
        // name to be shown.
        supply->setDeviceName(QStringLiteral("Supply in the far east corner"));
        enter(supplyUid);
        auto* name = control<QLineEdit>("name");
        QCOMPARE(name->text(), QStringLiteral("Supply in the far east corner"));
        // A long name must show its beginning; with the cursor at the end, the field would scroll
        // to the last letters.
        QCOMPARE(name->cursorPosition(), 0);
        const QString serial = control<QLabel>("serialNumberLabel")->text();
        // The label shows the serial text in capitals. The check after it looks for the digits set
        // by addController, so that two empty texts could not pass as equal.
        QCOMPARE(serial, supply->property("serial_number_string").toString().toUpper());
        QVERIFY2(serial.contains(QLatin1String("ABCDEF")), qPrintable(serial));
        QCOMPARE(control<QLineEdit>("address")->text(), QStringLiteral("10.1.0.5"));
        QCOMPARE(control<QSpinBox>("universeSpinBox")->value(), 3);
        QCOMPARE(control<QLabel>("macLabel")->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(control<QLabel>("protocolLabel")->text(), QStringLiteral("Raylink v2"));
        // Black text means that the address is within reach of the interface set in init; an
        // address out of reach is shown in red.
        QCOMPARE(control<QLineEdit>("address")->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 0));
        for (const char* button : {"setNameButton", "setAddressButton", "setUniverseButton"})
            QVERIFY2(control<QWidget>(button)->isEnabled(), button);
    }

    void deviceBoxOfAUsbController()
    {
        TestDevice* usb = addController(Usb, 7, QStringLiteral("Portiva Pro"), QString(), 1);
        // A value other than 0, so the 0 expected below shows that entering the USB controller
        // reset the box.
        control<QSpinBox>("universeSpinBox")->setValue(9);
        // Connected before the controller is entered, so that a reachability report made during
        // the selection would be counted.
        QSignalSpy reachability(manager.get(), &DeviceManager::deviceIsReachable);
        enter(usb->getUid());
        QCOMPARE(control<QLineEdit>("name")->text(), QStringLiteral("Portiva Pro"));
        for (const char* field : {"address"})
            QCOMPARE(control<QLineEdit>(field)->text(), QStringLiteral("not applicable"));
        for (const char* field : {"macLabel", "protocolLabel"})
            QCOMPARE(control<QLabel>(field)->text(), QStringLiteral("not applicable"));
        // A spin box cannot say "not applicable", so a controller without a universe is shown with
        // 0.
        QCOMPARE(control<QSpinBox>("universeSpinBox")->value(), 0);
        // For a USB controller the name cannot be set either, so all three buttons are off.
        for (const char* button : {"setNameButton", "setAddressButton", "setUniverseButton"})
            QVERIFY2(!control<QWidget>(button)->isEnabled(), button);
        // Without an address there is nothing to check against the network interface, hence no
        // report.
        QCOMPARE(reachability.size(), 0);
    }

    // An address the chosen network interface does not reach is shown red,
    // with the cursor at its start; the controller manager says why.
    void unreachableAddress()
    {
        FakeRigcore::setRaylinkInterface(QHostAddress("192.168.7.1"), 0xFFFFFF00u, QHostAddress("192.168.7.255"));
        QSignalSpy managerLog(manager.get(), &DeviceManager::logAppend);
        enter(supplyUid);
        auto* address = control<QLineEdit>("address");
        QCOMPARE(address->palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
        // The colour is compared for the disabled state as well, so that the mark does not vanish
        // when the field is disabled.
        QCOMPARE(address->palette().color(QPalette::Disabled, QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(address->cursorPosition(), 0);
        QCOMPARE(texts(managerLog),
                 QStringList{"*  10.1.0.5 might not be reachable through the current network settings"});
    }

    void addressTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("settable");

        QTest::newRow("10.1.1.1") << "10.1.1.1" << true;
        QTest::newRow("10.1.1.256") << "10.1.1.256" << false;
        // Leading zeros are allowed and do not mean octal: 010 stands for ten, as setAddress shows
        // with the address it writes.
        QTest::newRow("zero-padded") << "010.001.001.010" << true;
        // This row and the three after it are well formed, yet no single controller can have them:
        // the unspecified address, the loopback address, a multicast address and the broadcast
        // address.
        QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << false;
        QTest::newRow("224.0.0.1") << "224.0.0.1" << false;
        QTest::newRow("255.255.255.255") << "255.255.255.255" << false;
        QTest::newRow("three groups") << "10.1.1" << false;
    }

    // The Set button is offered only for an address a controller can have;
    // a Set for any other text writes nothing and says why.
    void addressTexts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, settable);

        auto* address = control<QLineEdit>("address");
        // setText does not emit textEdited, so the button has to follow each change of the text
        // and not just the user's typing.
        address->setText(typed);
        QCOMPARE(control<QWidget>("setAddressButton")->isEnabled(), settable);
        // A settable address needs no further check here: what a Set then does is the subject of
        // setAddress.
        if (settable)
            return;
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        // Runs the slot directly, because click() would have no effect on the button that is
        // disabled at this point. The slot has to check the text itself.
        QMetaObject::invokeMethod(frame.get(), "on_setAddressButton_clicked");
        QCOMPARE(texts(logged), QStringList{typed + " is not a valid IP address, not setting address"});
        QCOMPARE(FakeRigcore::callCount("setDeviceProperty"), 0);
        // No flash, as nothing was set.
        QCOMPARE(level(*frame), 60);
    }

    void setName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("writeResult"); // invalid: not written at all
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("flash");

        QTest::newRow("written") << "Hall B" << QVariant(true) << "Supply A (10.1.0.5) was given the name Hall B"
                                 << true;
        // The é is U+00E9 and belongs to Latin-1, so the name is written unchanged and shown as
        // typed in the log line.
        QTest::newRow("Latin-1 accents") << QString::fromUtf8("Salle \xc3\xa9t\xc3\xa9") << QVariant(true)
                                         << QString::fromUtf8("Supply A (10.1.0.5) was given the name Salle \xc3\xa9t\xc3\xa9")
                                         << true;
        QTest::newRow("refused by the library")
            << "Hall B" << QVariant(false) << "ERROR: Supply A (10.1.0.5) could not be given the name Hall B" << false;
        // The character is U+2603, beyond the 256 that Latin-1 can hold. The name is turned down
        // before the library is asked, hence the invalid write result.
        QTest::newRow("outside Latin-1")
            << QString::fromUtf8("Hall \xe2\x98\x83") << QVariant()
            << QString::fromUtf8("ERROR: Supply A (10.1.0.5) cannot be given the name Hall \xe2\x98\x83: a name can "
                                 "hold only Latin-1 characters")
            << false;
    }

    void setName()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, writeResult);
        QFETCH(QString, line);
        QFETCH(bool, flash);

        // Switched on here, so that the last line of the test shows the Set button switching it
        // off. It goes off even when the name is refused or never written.
        manager->setRestoreLastPort(true);
        // A row without a result expects no write at all, so there is no answer to prepare.
        if (writeResult.isValid())
            FakeRigcore::setResult("setDeviceProperty", writeResult);
        control<QLineEdit>("name")->setText(typed);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));

        control<QAbstractButton>("setNameButton")->click();

        QCOMPARE(texts(logged), QStringList{line});
        const QList<FakeRigcore::Call> writes = FakeRigcore::calls("setDeviceProperty");
        if (writeResult.isValid()) {
            QCOMPARE(writes.size(), 1);
            // The name goes to the library exactly as typed, with the uid of the selected supply.
            QCOMPARE(writes.first().arguments, (QVariantList{supplyUid, "name", typed}));
        } else {
            QCOMPARE(writes.size(), 0);
        }
        // The supply flashes only after an accepted write; the refused name and the one outside
        // Latin-1 both leave the usual 60.
        QCOMPARE(level(*frame), flash ? 255 : 60);
        QVERIFY(!DeviceManagerTestAccess::restoresLastPort(*manager));
    }

    void setUniverse_data()
    {
        QTest::addColumn<bool>("writeResult");
        QTest::addColumn<QString>("line");

        QTest::newRow("written") << true << "Supply A (10.1.0.5) had its universe set to 7";
        QTest::newRow("refused") << false << "ERROR: Supply A (10.1.0.5) could not have its universe set to 7";
    }

    void setUniverse()
    {
        QFETCH(bool, writeResult);
        QFETCH(QString, line);

        FakeRigcore::setResult("setDeviceProperty", writeResult);
        // Differs from the 3 that addController gave the supply, so the write must carry the value
        // from the box.
        control<QSpinBox>("universeSpinBox")->setValue(7);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));

        control<QAbstractButton>("setUniverseButton")->click();

        QCOMPARE(texts(logged), QStringList{line});
        // One click makes one write, also when the library refuses it: there is no second attempt.
        QCOMPARE(FakeRigcore::calls("setDeviceProperty").size(), 1);
        QCOMPARE(FakeRigcore::calls("setDeviceProperty").first().arguments,
                 (QVariantList{supplyUid, "universe", 7}));
        QCOMPARE(level(*frame), writeResult ? 255 : 60);
    }

    // A new address goes out in its canonical form, the controller gets 8 s
    // to take it, then it flashes.
    void setAddress()
    {
        FakeRigcore::setResult("setDeviceProperty", true);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        control<QLineEdit>("address")->setText(QStringLiteral("010.001.009.010"));

        control<QAbstractButton>("setAddressButton")->click();

        const QList<FakeRigcore::Call> writes = FakeRigcore::calls("setDeviceProperty");
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().arguments, (QVariantList{supplyUid, "ip", "10.1.9.10"}));
        // The recorder holds a single wait of 8000 ms. The flash therefore adds no recorded wait
        // of its own in this case.
        QCOMPARE(sleeps->waits(), QList<int>{8000});
        // The controller is still named by its old address in brackets, and the new one appears at
        // the end of the line.
        QCOMPARE(texts(logged), QStringList{"Supply A (10.1.0.5) IP address was set to 10.1.9.10"});
        QCOMPARE(level(*frame), 255);
        // The table entry moves with the controller. If the old address stayed, it would count as
        // taken and could not be given to another one.
        QVERIFY(DeviceManagerTestAccess::knowsAddress(*manager, "10.1.9.10"));
        QVERIFY(!DeviceManagerTestAccess::knowsAddress(*manager, "10.1.0.5"));
    }

    void duplicateAddress_data()
    {
        QTest::addColumn<QString>("typed");
        // The supply's own address is in the table too, so setting it again is reported as a
        // duplicate and not written.
        QTest::newRow("its own") << "10.1.0.5";
        QTest::newRow("another's") << "10.1.0.6";
        QTest::newRow("another's, zero-padded") << "010.001.000.006";
    }

    void duplicateAddress()
    {
        QFETCH(QString, typed);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        // The warning waits for an answer, so it is scripted before the click. Its title is
        // checked below.
        prompts->answerButton(QMessageBox::Ok);
        control<QLineEdit>("address")->setText(typed);

        control<QAbstractButton>("setAddressButton")->click();

        QCOMPARE(prompts->titles(), QStringList{"Duplicate IP addresses"});
        QCOMPARE(FakeRigcore::callCount("setDeviceProperty"), 0);
        // The warning alone tells the user; no log line, no wait and no flash follow it.
        QCOMPARE(logged.size(), 0);
        QCOMPARE(sleeps->waits(), QList<int>());
        QCOMPARE(level(*frame), 60);
    }

    // The library refuses the new address: the controller keeps its place
    // in the address table and nothing pretends it moved.
    void addressRefusedByTheLibrary()
    {
        FakeRigcore::setResult("setDeviceProperty", false);
        QSignalSpy logged(frame.get(), SIGNAL(logMessage(QString)));
        // The refusal is reported by the manager and not by the frame, so both logs are watched:
        // the line must come from this one, and the frame's own must stay empty.
        QSignalSpy managerLog(manager.get(), &DeviceManager::logAppend);
        control<QLineEdit>("address")->setText(QStringLiteral("10.1.9.10"));

        control<QAbstractButton>("setAddressButton")->click();

        QVERIFY(texts(managerLog).contains("ERROR: the IP address of Supply A could not be set to 10.1.9.10"));
        QCOMPARE(logged.size(), 0);
        QCOMPARE(level(*frame), 60);
        // The table must agree with where the controller really is: the old address stays entered
        // and the refused one is not, so it remains free for another Set.
        QVERIFY(DeviceManagerTestAccess::knowsAddress(*manager, "10.1.0.5"));
        QVERIFY(!DeviceManagerTestAccess::knowsAddress(*manager, "10.1.9.10"));
    }

    // Values read back --------------------------------------------------------

    void linkwellProValues_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        // Whether the value is reported under the uid of the entered Linkwell Pro or under the one
        // of the other supply, whose reports must change nothing.
        QTest::addColumn<bool>("current");
        // Whether the protocol choice is made visible before the report. A raylinkVersion that
        // arrives while it is hidden is ignored.
        QTest::addColumn<bool>("protocolShown");
        QTest::addColumn<QString>("expected"); // widget=value;...

        // How the tab stands after entering the controller, before any report. Rows whose value
        // must be ignored compare the whole of it, so that an unexpected change anywhere in the
        // list shows up.
        const QString untouched = "powerModeComboBox=0;minSpinBox.enabled=0;lumavetNodeCountButton.enabled=1;"
                                  "normalModeRadioButton=1;passThroughRadioButton=0;minSpinBox=1;"
                                  "protocolVersionComboBox=0;protocolLabel=Raylink v2";
        // The reverse of what programming writes: 16 selects index 2 and enables the minutes,
        // together with their label.
        QTest::newRow("powerMode 16") << "powerMode" << QVariant(16) << true << true
                                      << "powerModeComboBox=2;minSpinBox.enabled=1;labelNoData.enabled=1";
        QTest::newRow("powerMode 32") << "powerMode" << QVariant(32) << true << true
                                      << "powerModeComboBox=3;minSpinBox.enabled=1";
        // Index 1 is disable power, which blocks the program, so the node count button goes off as
        // well.
        QTest::newRow("powerMode 171") << "powerMode" << QVariant(171) << true << true
                                       << "powerModeComboBox=1;minSpinBox.enabled=0;lumavetNodeCountButton.enabled=0";
        // The Linkwell Pro check that follows gives the node count button back.
        QTest::newRow("powerMode 17") << "powerMode" << QVariant(17) << true << true
                                      << "powerModeComboBox=0;minSpinBox.enabled=0;labelNoData.enabled=0;"
                                         "lumavetNodeCountButton.enabled=1";
        // A text that is no number is treated like an unknown mode: the first item is selected and
        // the minutes stay disabled.
        QTest::newRow("powerMode not a number") << "powerMode" << QVariant("x") << true << true
                                                << "powerModeComboBox=0;minSpinBox.enabled=0";
        QTest::newRow("powerMode 16, other controller") << "powerMode" << QVariant(16) << false << true << untouched;
        QTest::newRow("dmxMode 1") << "dmxMode" << QVariant(1) << true << true
                                   << "normalModeRadioButton=0;passThroughRadioButton=1;"
                                      "lumavetNodeCountButton.enabled=0";
        // Neither 1 nor 255, so neither radio button fits and both end up off. This is the state
        // that setDmxRadios(0) recreates.
        QTest::newRow("dmxMode 0") << "dmxMode" << QVariant(0) << true << true
                                   << "normalModeRadioButton=0;passThroughRadioButton=0";
        QTest::newRow("dmxMode 1, other controller") << "dmxMode" << QVariant(1) << false << true << untouched;
        // Seconds become whole minutes with the rest dropped: 3599 / 60 gives 59, and 3600 in the
        // next row gives 60.
        QTest::newRow("powerTime 3599") << "powerTime" << QVariant(3599) << true << true << "minSpinBox=59";
        QTest::newRow("powerTime 3600") << "powerTime" << QVariant(3600) << true << true << "minSpinBox=60";
        // 17 seconds would be 0 minutes, but the box shows at least 1. At the other end,
        // 4294967295 seconds would be 71582788 minutes and are held at 999999.
        QTest::newRow("powerTime 17") << "powerTime" << QVariant(17) << true << true << "minSpinBox=1";
        // Seconds past what an int holds: as many minutes as the box shows.
        QTest::newRow("powerTime 0xFFFFFFFF") << "powerTime" << QVariant(qlonglong(0xFFFFFFFFu)) << true << true
                                              << "minSpinBox=999999";
        QTest::newRow("powerTime, other controller") << "powerTime" << QVariant(3600) << false << true << untouched;
        QTest::newRow("raylinkVersion 2") << "raylinkVersion" << QVariant(2) << true << true
                                          << "protocolVersionComboBox=1;protocolLabel=Raylink v2";
        // An unknown version falls back to the first item, and the label follows the item with v1
        // instead of showing the number that was reported.
        QTest::newRow("raylinkVersion 17") << "raylinkVersion" << QVariant(17) << true << true
                                           << "protocolVersionComboBox=0;protocolLabel=Raylink v1";
        QTest::newRow("raylinkVersion, choice hidden") << "raylinkVersion" << QVariant(2) << true << false
                                                       << untouched;
        QTest::newRow("unknown name") << "colour" << QVariant(2) << true << true << untouched;
    }

    void linkwellProValues()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(bool, current);
        QFETCH(bool, protocolShown);
        QFETCH(QString, expected);

        // No version text is given here, so the visibility of the protocol choice is set by the
        // row just below and does not come from the firmware.
        TestDevice* linkwell = addController(Raylink, LinkwellPro, QStringLiteral("LWP"), QStringLiteral("10.1.0.9"), 2);
        enter(linkwell->getUid());
        control<QWidget>("protocolVersionComboBox")->setVisible(protocolShown);
        // Connected after enter, so that just the check caused by the report is counted.
        QSignalSpy disable(frame.get(), SIGNAL(disableButtonsForLWg2(bool)));

        // Goes through the manager's signal, so the connection to the frame is tested together
        // with the handling of the value.
        Q_EMIT manager->updatedDevice(current ? linkwell->getUid() : otherUid, property, value);

        // Takes one check apart: "minSpinBox.enabled=0" gives the target minSpinBox.enabled, the
        // wanted value 0 and the widget name minSpinBox. Names without ".enabled" are compared by
        // the widget's own value.
        for (const QString& check : expected.split(QLatin1Char(';'))) {
            const QString target = check.section(QLatin1Char('='), 0, 0);
            const QString want = check.section(QLatin1Char('='), 1);
            const QString name = target.section(QLatin1Char('.'), 0, 0);
            // Looked up as a plain QWidget, since one list mixes several kinds; the casts below
            // choose what counts as the value. A name that does not exist ends the test run.
            QWidget* widget = control<QWidget>(name);
            QString got;
            if (target.endsWith(QLatin1String(".enabled")))
                got = widget->isEnabled() ? "1" : "0";
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                got = QString::number(combo->currentIndex());
            else if (auto* box = qobject_cast<QSpinBox*>(widget))
                got = QString::number(box->value());
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                got = button->isChecked() ? "1" : "0";
            else
                got = widget->property("text").toString();
            // The message names the target, as a failing row may hold up to eight checks and the
            // line number is the same for each.
            QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2, expected %3").arg(target, got, want)));
        }
        // Every update ends with the check of the current Linkwell Pro.
        QCOMPARE(disable.size(), 1);
        // Worked out from the controls themselves, so it also fits rows where nothing changed: the
        // program is blocked by the pass-through radio button or by power index 1.
        const bool blocked = control<QAbstractButton>("passThroughRadioButton")->isChecked()
            || control<QComboBox>("powerModeComboBox")->currentIndex() == 1;
        QCOMPARE(disable.first().first().toBool(), blocked);
    }

    // Both settings that block the program are weighed on every update.
    void linkwellProWarning()
    {
        TestDevice* linkwell = addController(Raylink, LinkwellPro, QStringLiteral("LWP"), QStringLiteral("10.1.0.9"), 2);
        enter(linkwell->getUid());
        const int uid = linkwell->getUid();
        // Connected after the controller was entered, so the list holds one flag for each report
        // sent below, in order.
        QSignalSpy disable(frame.get(), SIGNAL(disableButtonsForLWg2(bool)));
        auto* warning = control<QLabel>("warningMsg");

        Q_EMIT manager->updatedDevice(uid, "dmxMode", 1);
        Q_EMIT manager->updatedDevice(uid, "powerMode", 16);
        // powerMode 16 does not block on its own, yet the second flag is still true, because
        // dmxMode 1 from the first report is still in force.
        QCOMPARE(emittedFlags(disable), (QList<bool>{true, true}));
        QVERIFY(!warning->isHidden());
        QCOMPARE(warning->text(),
                 QStringLiteral("* Verdalo Pro is disabled because Linkwell Pro is in Backward Compatible mode"));
        QCOMPARE(control<QWidget>("passThroughRadioButton")->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(255, 0, 0));

        // 255 lifts the first reason, then 171 brings in the second. The text and the red mark
        // must move over to the power mode, leaving nothing of the earlier reason.
        Q_EMIT manager->updatedDevice(uid, "dmxMode", 255);
        Q_EMIT manager->updatedDevice(uid, "powerMode", 171);
        QCOMPARE(disable.last().first().toBool(), true);
        QCOMPARE(warning->text(),
                 QStringLiteral("* Verdalo Pro is disabled because Linkwell Pro is in Disable Power mode"));
        QCOMPARE(control<QWidget>("label_21")->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(255, 0, 0));
        QCOMPARE(control<QWidget>("passThroughRadioButton")->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(0, 0, 0));

        // With dmxMode at 255 and powerMode at 255 no reason remains, so the warning goes away and
        // the node count button comes back.
        Q_EMIT manager->updatedDevice(uid, "powerMode", 255);
        QCOMPARE(disable.last().first().toBool(), false);
        QVERIFY(warning->isHidden());
        QVERIFY(control<QWidget>("lumavetNodeCountButton")->isEnabled());
    }

    // A plain supply has no Linkwell Pro check.
    void noLinkwellCheckForOtherControllers()
    {
        // The selected controller is the plain supply from init. Values that block a Linkwell Pro
        // are reported for it here, and the main window must not be told anything.
        QSignalSpy disable(frame.get(), SIGNAL(disableButtonsForLWg2(bool)));
        Q_EMIT manager->updatedDevice(supplyUid, "dmxMode", 1);
        Q_EMIT manager->updatedDevice(supplyUid, "powerMode", 17);
        QCOMPARE(disable.size(), 0);
        QVERIFY(control<QLabel>("warningMsg")->isHidden());
        // An unknown power mode leaves no node count to ask for.
        QVERIFY(!control<QWidget>("lumavetNodeCountButton")->isEnabled());
    }

    void omnibridgeValues_data()
    {
        // Each value read lands in two places: the control that holds the value to program, and
        // the label that keeps what was read. The rows give the expected content of both.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fieldValue");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelText");

        // The combo box is compared by index, one less than the version, while the label shows the
        // version itself.
        QTest::newRow("raylink_version 2") << "raylink_version" << QVariant(2) << "raylinkVersionComboBox" << "1"
                                           << "currentRaylinkVersionLabel" << "2";
        // There is no item for 0, so the box is left without a choice (-1). This is the state that
        // omnibridgeWithoutChoice starts from.
        QTest::newRow("raylink_version 0") << "raylink_version" << QVariant(0) << "raylinkVersionComboBox" << "-1"
                                           << "currentRaylinkVersionLabel" << "";
        QTest::newRow("dmx_offset 0") << "dmx_offset" << QVariant(0) << "dmxOffsetSpinBox" << "1"
                                      << "currentDMXOffsetLabel" << "1";
        // Offsets count from 0 and addresses from 1, so 99 is shown as 100 in the box and in the
        // label.
        QTest::newRow("dmx_offset 99") << "dmx_offset" << QVariant(99) << "dmxOffsetSpinBox" << "100"
                                       << "currentDMXOffsetLabel" << "100";
        QTest::newRow("num_ports 16") << "num_ports" << QVariant(16) << "numberOfPortsComboBox" << "15"
                                      << "currentNumberOfPortsLabel" << "16";
        QTest::newRow("numLights 17") << "numLights" << QVariant(17) << "numberOfLightsSpinBox" << "17"
                                      << "currentNumberOfLightsLabel" << "17";
    }

    void omnibridgeValues()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(QString, fieldValue);
        QFETCH(QString, label);
        QFETCH(QString, labelText);

        // Another controller's answer changes nothing.
        Q_EMIT manager->updatedDevice(otherUid, property, value);
        // The label has held "unknown" since the frame was built, so it also shows that no earlier
        // step filled it.
        QCOMPARE(control<QLabel>(label)->text(), QStringLiteral("unknown"));

        // The supply selected here is not an Omnibridge. The values are taken over all the same,
        // as the uid alone decides.
        Q_EMIT manager->updatedDevice(supplyUid, property, value);
        QWidget* widget = control<QWidget>(field);
        // The field is either a combo box or a spin box. The first cast decides which: a combo box
        // is compared by index, a spin box by value.
        const QString got = qobject_cast<QComboBox*>(widget)
            ? QString::number(qobject_cast<QComboBox*>(widget)->currentIndex())
            : QString::number(qobject_cast<QSpinBox*>(widget)->value());
        QCOMPARE(got, fieldValue);
        QCOMPARE(control<QLabel>(label)->text(), labelText);
    }

    // Before a new read every read value reads "unknown" again; the values
    // to program, the Linkwell Pro tab and the device box stay.
    void clearCurrentValues()
    {
        // Three reports fill controls that must survive the clearing: 17 lights, power index 2,
        // and 600 seconds shown as 10 minutes.
        Q_EMIT manager->updatedDevice(supplyUid, "numLights", 17);
        Q_EMIT manager->updatedDevice(supplyUid, "powerMode", 16);
        Q_EMIT manager->updatedDevice(supplyUid, "powerTime", 600);
        // A selection of the labels that show read values. The spelling has to match the frame's
        // object names, "currenVivraPlayerShow" included, because control ends the run on a name
        // it cannot find.
        const QStringList readLabels = {"currentNumberOfLightsLabel", "currentCustomColor6", "currentWashSpeed",
                                        "currenVivraPlayerShow", "currentCustomWidth"};
        for (const QString& name : readLabels)
            control<QLabel>(name)->setText(QStringLiteral("read"));

        QMetaObject::invokeMethod(frame.get(), "clearCurrentValues");

        for (const QString& name : readLabels)
            QCOMPARE(control<QLabel>(name)->text(), QStringLiteral("unknown"));
        // The number of lights to program keeps its 17, even though the label for the value read
        // went back to "unknown".
        QCOMPARE(control<QSpinBox>("numberOfLightsSpinBox")->value(), 17);
        QCOMPARE(control<QComboBox>("powerModeComboBox")->currentIndex(), 2);
        QCOMPARE(control<QSpinBox>("minSpinBox")->value(), 10);
        QCOMPARE(control<QLineEdit>("name")->text(), QStringLiteral("Supply A"));
        QCOMPARE(control<QLabel>("protocolLabel")->text(), QStringLiteral("Raylink v2"));
    }

    // Node counts ---------------------------------------------------------------

    void nodeCountWindow()
    {
        QSignalSpy timerUse(frame.get(), SIGNAL(useTimer(bool)));
        // Switched on so that the check further down shows that opening the window switches it
        // off.
        manager->setRestoreLastPort(true);
        QTableWidget* table = openNodeCounts();
        QVERIFY(table);
        QCOMPARE(table->windowTitle(), QStringLiteral("Nodes"));
        QCOMPARE(table->windowModality(), Qt::ApplicationModal);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Port Number"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Node Count"));
        QCOMPARE(column(table, 0), (QStringList{"1", "2"}));
        QCOMPARE(column(table, 1), (QStringList{"unknown", "unknown"}));
        // The counts come from the controller, so the cells must not accept typing.
        QVERIFY(!(table->item(1, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(table->item(1, 1)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        // true releases the timer and false holds it, so after opening the window it is held.
        QCOMPARE(emittedFlags(timerUse), (QList<bool>{true, false}));
        // Output stays paused and the cursor busy from the request until the first count arrives
        // or the wait is ended in another way.
        QVERIFY(manager->isPaused());
        QVERIFY(!DeviceManagerTestAccess::restoresLastPort(*manager));
        QCOMPARE(FakeRigcore::callCount("discoverLights"), 1);
        QVERIFY(QApplication::overrideCursor());

        // Another controller's count is not this window's.
        Q_EMIT manager->updatedNodeCount(otherUid, 1, 5);
        QCOMPARE(column(table, 1), (QStringList{"unknown", "unknown"}));
        QVERIFY(QApplication::overrideCursor());

        // Outputs are numbered from 1 here, so output 2 fills the second row. This first count
        // already ends the wait: the cursor and the output come back although output 1 is still
        // unknown.
        Q_EMIT manager->updatedNodeCount(supplyUid, 2, 24);
        QCOMPARE(column(table, 1), (QStringList{"unknown", "24"}));
        QCOMPARE(QApplication::overrideCursor(), static_cast<QCursor*>(nullptr));
        QVERIFY(!manager->isPaused());
        // A later count for the same output replaces the earlier one. Outputs 3 and 0 have no row
        // in a table of two and must be ignored.
        Q_EMIT manager->updatedNodeCount(supplyUid, 2, 48);
        Q_EMIT manager->updatedNodeCount(supplyUid, 3, 7);
        Q_EMIT manager->updatedNodeCount(supplyUid, 0, 7);
        QCOMPARE(column(table, 1), (QStringList{"unknown", "48"}));

        // A second press starts over.
        QTableWidget* again = openNodeCounts();
        // The counts of the first window are not carried over. The case ends with this window
        // open, so endCase also shows that destroying the frame leaves no busy cursor behind.
        QVERIFY(again);
        QCOMPARE(column(again, 1), (QStringList{"unknown", "unknown"}));
    }

    void countWithoutWindowOnlyResumesOutput()
    {
        // Paused by hand, as no window was opened to do it. The count must resume the output and
        // not touch a cursor that was never set.
        manager->setPaused(true);
        Q_EMIT manager->updatedNodeCount(supplyUid, 1, 5);
        QVERIFY(!manager->isPaused());
        QCOMPARE(QApplication::overrideCursor(), static_cast<QCursor*>(nullptr));
    }

    // Closing the window ends the wait; moving away only resumes the output.
    void closingAndLeavingTheWindow_data()
    {
        QTest::addColumn<int>("how"); // 0 close, 1 deactivate, 2 leave the frame, 3 other controller
        // Of the four ways, only deactivating leaves the busy cursor: the window is still there
        // and still waiting for its count.
        QTest::addColumn<bool>("cursorAfter");
        // Leaving the frame and selecting another controller delete the window. Closing hides it
        // but keeps the object.
        QTest::addColumn<bool>("windowKept");
        QTest::newRow("closed") << 0 << false << true;
        QTest::newRow("deactivated") << 1 << true << true;
        QTest::newRow("frame left") << 2 << false << false;
        QTest::newRow("controller selected") << 3 << false << false;
    }

    void closingAndLeavingTheWindow()
    {
        QFETCH(int, how);
        QFETCH(bool, cursorAfter);
        QFETCH(bool, windowKept);

        // A QPointer becomes null when the table is deleted, which is how the test can tell a kept
        // window from a deleted one without using a stale pointer.
        QPointer<QTableWidget> table = openNodeCounts();
        QVERIFY(table);
        // Connected after the window was opened, so the hold that opening it sent is not among the
        // flags.
        QSignalSpy timerUse(frame.get(), SIGNAL(useTimer(bool)));
        switch (how) {
        case 0:
            table->close();
            break;
        case 1: {
            QEvent deactivate(QEvent::WindowDeactivate);
            // sendEvent delivers the event at once, so its effects can be checked right after the
            // switch.
            QApplication::sendEvent(table, &deactivate);
            break;
        }
        case 2:
            frame->leaveFrame();
            break;
        default:
            frame->handleNewControllerSelected(false);
            break;
        }
        // Closing an active window also deactivates it: the timer may be
        // released twice, never held.
        const QList<bool> timerFlags = emittedFlags(timerUse);
        QVERIFY(!timerFlags.isEmpty() && !timerFlags.contains(false));
        QCOMPARE(QApplication::overrideCursor() != nullptr, cursorAfter);
        QCOMPARE(!table.isNull(), windowKept);
        // For the first two ways the output must be running again. For the other two the test
        // makes no statement about it.
        if (how < 2)
            QVERIFY(!manager->isPaused());
        // Once the wait is over, a late count or the window's deletion takes
        // back no cursor that someone else set.
        if (!cursorAfter) {
            // Override cursors form a stack and restoring removes the top one. If the frame
            // restored once too often, it would take this cursor, which the test then misses.
            QApplication::setOverrideCursor(Qt::IBeamCursor);
            Q_EMIT manager->updatedNodeCount(supplyUid, 1, 5);
            frame->closeNodeCountTable();
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
            // Takes the test's own cursor back, since endCase expects none to be left.
            QApplication::restoreOverrideCursor();
        }
    }

    // An interface that reports each RDM fixture counts them in row 1.
    void fixturesOfAnRdmInterface_data()
    {
        // 1 lets the interface discover fixtures and 0 does not. The button follows this value,
        // and so does whether the reported fixtures are counted.
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<QStringList>("counts");
        // Three fixtures are reported one by one, so the first row counts up to 3.
        QTest::newRow("discovers fixtures") << 1 << 1 << QStringList{"3"};
        QTest::newRow("cannot discover") << 0 << 1 << QStringList{"unknown"};
        // With no outputs the table has no rows, so there is nowhere to count and the wait goes
        // on.
        QTest::newRow("no outputs") << 1 << 0 << QStringList();
    }

    void fixturesOfAnRdmInterface()
    {
        QFETCH(int, capabilities);
        QFETCH(int, outputs);
        QFETCH(QStringList, counts);

        TestDevice* usb = addController(Usb, 7, QStringLiteral("Portiva Pro"), QString(), outputs);
        // Set before the controller is selected, so that selecting and preparing the frame already
        // see it.
        usb->setCapabilities(quint32(capabilities), false);
        DeviceManagerTestAccess::select(*manager, usb->getUid(), true);
        frame->prepareFrame(false, false);
        showOutputs(outputs);
        QCOMPARE(control<QWidget>("lumavetNodeCountButton")->isEnabled(), capabilities != 0);
        // Needed for the row that cannot discover: its button is disabled, and a click on it would
        // open nothing.
        control<QWidget>("lumavetNodeCountButton")->setEnabled(true);
        QTableWidget* table = openNodeCounts();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), outputs);
        // The signal carries a serial number and no output, so the count has to be kept by the
        // window. Three different numbers are used, so each one is a new fixture.
        for (quint64 sn : {0x10u, 0x11u, 0x12u})
            Q_EMIT manager->discoveredFixture(sn);
        QCOMPARE(column(table, 1), counts);
        // The wait ends only when a fixture was really counted, which takes both the capability
        // and an output.
        QCOMPARE(QApplication::overrideCursor() == nullptr, capabilities != 0 && outputs > 0);
        frame->closeNodeCountTable();
    }

    // Without an active window the table is centred on the frame's window.
    void placedWithoutAnActiveWindow()
    {
        // Removes the window on which the table would otherwise be placed, so the frame's own
        // window has to serve instead.
        QApplication::setActiveWindow(nullptr);
        QTableWidget* table = openNodeCounts();
        QVERIFY(table);
        // Centred before the window grows out of its scroll bar, by a few
        // pixels at most.
        const QPoint offCentre = table->geometry().center() - frame->window()->geometry().center();
        // Each axis is checked on its own: an offset of (17, -17) passes, 18 on either one fails
        // and is printed.
        QVERIFY2(qAbs(offCentre.x()) <= 17 && qAbs(offCentre.y()) <= 17,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    }

private:
    // The first argument of each emission as a bool, in the order sent, so that a whole sequence
    // of flags can be compared at once.
    static QList<bool> emittedFlags(const QSignalSpy& spy)
    {
        QList<bool> flags;
        for (const QList<QVariant>& emission : spy)
            flags << emission.at(0).toBool();
        return flags;
    }
};

VERDALO_TEST_MAIN(SupplyConfigControllerTest)
#include "tst_supplyconfigcontroller.moc"
