// The supply configuration page programming controllers in the program's
// main window over the real device library, with simulated controllers on
// the private network: the VMQ-24xb frame as a supply's output carries it,
// and the Linkwell Pro and Omnibridge settings as their variables.

#include "controllers/devicemanager.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "receiveddatagram.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "supplyconfig/supplyframetesting.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

// Both requests carry the variable's id as 16 bits at offset 12; a set request adds the value as
// 32 bits at offset 16.
const quint16 SetValueType = 0x0103;
const quint16 GetValueType = 0x0105;

// Variables of the Linkwell Pro: DMX mode, power mode, power-off delay,
// Raylink version.
const quint16 LinkwellDmxMode = 80;
// The value is not the combo box index: 16 is shown as item 2, and item 3 is sent as 32.
const quint16 LinkwellPowerMode = 81;
// Held in seconds while the page's spin box works in minutes: 600 is shown as 10, and 7 is sent as
// 420.
const quint16 LinkwellPowerTime = 82;
// One more than the combo box index: 2 is shown as item 1, and item 0 is sent as 1.
const quint16 LinkwellRaylinkVersion = 83;

// The starting values are what linkwellProIsReadAndProgrammed expects to see on the page, so a
// change here needs the same change there.
SupplyConfig linkwellPro()
{
    SupplyConfig config = SupplyConfig::numbered(2, 2, 1, 0);
    config.serial = 0x7F000001u;
    config.versionText = "#:LWP V10.02";
    config.variables = {{LinkwellDmxMode, 1}, {LinkwellPowerMode, 16}, {LinkwellPowerTime, 600},
                        {LinkwellRaylinkVersion, 2}};
    return config;
}

SupplyConfig omnibridge()
{
    SupplyConfig config = SupplyConfig::numbered(3, 2, 1, 0);
    config.serial = 0xFD5A0001u;
    config.versionText = "#:OBX V05.01";
    // The page shows 28 plus one, so 9 appears as DMX offset 10; 600, 17 and 601 appear unchanged
    // as Raylink version, ports and lights.
    config.variables = {{600, 2}, {28, 9}, {17, 4}, {601, 50}};
    return config;
}

} // namespace

// The tests share one running program and one rig, so datagrams pile up across them. Each test
// that looks at traffic clears the list first, and each selects the controller it needs instead of
// relying on the previous selection.
class SupplyProgrammingEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    SimulatedSupply* supply() { return rig.simulator().supply(0); }
    // The indices in these accessors follow the order of the addSupply calls in initTestCase;
    // reordering those calls would swap the controllers.
    SimulatedSupply* linkwell() { return rig.simulator().supply(1); }
    SimulatedSupply* bridge() { return rig.simulator().supply(2); }

    // Returned as a plain QObject because the tests run the page's slots by name through the
    // meta-object system.
    QObject* page() { return VerdaloProTestAccess::frame(*window, 4); }

    // "id=value" of every request of the type the controller received.
    QStringList variableRequests(SimulatedSupply* target, quint16 type)
    {
        // Waits for what was already sent to arrive; without it the list could be read too early
        // and miss requests.
        rig.simulator().flush(target->index());
        QStringList found;
        for (const ReceivedDatagram& datagram : rig.simulator().datagrams()) {
            if (datagram.receiver != target->index() || datagram.type() != type)
                continue;
            // Setting variable 82 to 420 gives "82=420"; reading it gives just "82", as a read
            // request has no value to show.
            found << (type == SetValueType
                          ? QStringLiteral("%1=%2").arg(datagram.u16At(12)).arg(datagram.u32At(16))
                          : QString::number(datagram.u16At(12)));
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(SupplyConfig::numbered(1)), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(linkwellPro()), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(omnibridge()), qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        // A uid of zero or more means the window has a controller selected; the tests need
        // discovery to have got that far.
        QTRY_VERIFY(manager().getCurrentDeviceUID() >= 0);
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    // The tabs are for USB interfaces, which cannot be chosen here: their
    // slots are what the buttons run, with a protocol-2 supply selected.
    void vmqFrameReachesTheSupply_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("bytes");
        // The two rows differ in a single byte, so running the other tab's slot would not pass.
        QTest::newRow("DMX") << QByteArray("on_programButton_clicked") << QByteArray::fromHex("56510c2205ff1e2832af");
        QTest::newRow("DMX/Ethernet") << QByteArray("on_comboProgramButton_clicked")
                                      << QByteArray::fromHex("56510c2204ff1e2832af");
    }

    void vmqFrameReachesTheSupply()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, bytes);
        selectOnSupplyPage(supply());
        // Fills both tabs with the same values. The fields share their names apart from the
        // prefix, so the capital is needed only with it: output1SpinBox becomes
        // comboOutput1SpinBox.
        for (const QString& prefix : {QStringLiteral(""), QStringLiteral("combo")}) {
            auto spin = [&](const QString& name) {
                QString object = name;
                if (!prefix.isEmpty())
                    object[0] = object.at(0).toUpper();
                return control<QSpinBox>(prefix + object);
            };
            spin("output1SpinBox")->setValue(12);
            spin("output2SpinBox")->setValue(34);
            spin("baseAddressSpinBox")->setValue(5);
            spin("redSpinBox")->setValue(30);
            spin("greenSpinBox")->setValue(40);
            spin("blueSpinBox")->setValue(50);
        }
        control<QCheckBox>("sameAddressCheckBox")->setChecked(true);
        control<QCheckBox>("comboSameAddressCheckBox")->setChecked(true);
        // Flushing before clearing keeps frames still under way from being counted as results of
        // the slot.
        QVERIFY(rig.simulator().flush(supply()->index()));
        rig.simulator().clearDatagrams();
        {
            // The block limits the recorder to the slot call, so the flush below runs without it.
            SleepRecorder sleeps;
            QVERIFY(QMetaObject::invokeMethod(page(), slot.constData()));
        }
        QVERIFY(rig.simulator().flush(supply()->index()));
        QList<QByteArray> programming;
        for (const PortOutFrame& frame : rig.simulator().portOutFrames()) {
            // The effect timer's ordinary frames may arrive in between and must have start code 0.
            // A programming frame sent to any other supply also lands in the else branch and fails
            // there.
            if (frame.startCode == 0xAF && frame.receiver == supply()->index())
                programming << frame.channels;
            else
                QCOMPARE(frame.startCode, quint16(0));
        }
        // Comparing whole lists also proves that the frame went out exactly once and with nothing
        // after its last byte.
        QCOMPARE(programming, QList<QByteArray>{bytes});
    }

    // Read on entry: the backwards compatible mode it reports shows the
    // warning and locks the main window's frame buttons.
    void linkwellProIsReadAndProgrammed()
    {
        // Cleared before selecting, because both connecting and entering the page send the reads
        // examined below.
        rig.simulator().clearDatagrams();
        selectOnSupplyPage(linkwell());
        // Connecting reads two of them first; entering the page all four.
        const QStringList reads = variableRequests(linkwell(), GetValueType);
        QVERIFY2(reads.size() >= 4, qPrintable(reads.join(' ')));
        // Only the last four are compared, in order, as the reads made while connecting come
        // before them.
        QCOMPARE(reads.mid(reads.size() - 4), (QStringList{"80", "81", "82", "83"}));
        // The replies come back over the network, so the widgets are polled. Mode 1 checks
        // pass-through, and that mode brings up the warning and the lock.
        QTRY_VERIFY(control<QRadioButton>("passThroughRadioButton")->isChecked());
        QTRY_COMPARE(control<QComboBox>("powerModeComboBox")->currentIndex(), 2);
        QTRY_COMPARE(control<QSpinBox>("minSpinBox")->value(), 10);
        QTRY_COMPARE(control<QComboBox>("protocolVersionComboBox")->currentIndex(), 1);
        QTRY_VERIFY(control<QWidget>("warningMsg")->isVisible());
        QTRY_VERIFY(!control<QWidget>("mapFixturesButton")->isEnabled());

        control<QComboBox>("powerModeComboBox")->setCurrentIndex(3);
        control<QSpinBox>("minSpinBox")->setValue(7);
        control<QRadioButton>("normalModeRadioButton")->setChecked(true);
        control<QComboBox>("protocolVersionComboBox")->setCurrentIndex(0);
        rig.simulator().clearDatagrams();
        QVERIFY(QMetaObject::invokeMethod(page(), "on_programLWProButton_pressed"));

        // The order of sending is checked too: delay 7 * 60 = 420 first, then normal mode as 255,
        // power mode item 3 as 32 and version item 0 as 1.
        QCOMPARE(variableRequests(linkwell(), SetValueType), (QStringList{"82=420", "80=255", "81=32", "83=1"}));
        // The simulated controller has taken the value over, so the request was not merely well
        // formed.
        QCOMPARE(linkwell()->config().variables.value(LinkwellPowerMode), 32u);
        // Leaving the backwards compatible mode must lift the warning and the lock without another
        // read, so nothing is polled here.
        QVERIFY(!control<QWidget>("warningMsg")->isVisible());
        QVERIFY(control<QWidget>("mapFixturesButton")->isEnabled());
    }

    void omnibridgeIsReadAndProgrammed()
    {
        rig.simulator().clearDatagrams();
        selectOnSupplyPage(bridge());
        const QStringList reads = variableRequests(bridge(), GetValueType);
        QVERIFY2(reads.size() >= 4, qPrintable(reads.join(' ')));
        QCOMPARE(reads.mid(reads.size() - 4), (QStringList{"600", "28", "17", "601"}));
        QTRY_COMPARE(control<QLabel>("currentRaylinkVersionLabel")->text(), QStringLiteral("2"));
        QTRY_COMPARE(control<QLabel>("currentDMXOffsetLabel")->text(), QStringLiteral("10"));
        QTRY_COMPARE(control<QLabel>("currentNumberOfPortsLabel")->text(), QStringLiteral("4"));
        QTRY_COMPARE(control<QLabel>("currentNumberOfLightsLabel")->text(), QStringLiteral("50"));

        control<QComboBox>("raylinkVersionComboBox")->setCurrentIndex(0);
        control<QSpinBox>("dmxOffsetSpinBox")->setValue(512);
        control<QComboBox>("numberOfPortsComboBox")->setCurrentIndex(15);
        control<QSpinBox>("numberOfLightsSpinBox")->setValue(170);
        rig.simulator().clearDatagrams();
        QVERIFY(QMetaObject::invokeMethod(page(), "on_programOmnibridgeButton_clicked"));

        // The offset goes out one lower, 512 as 511, and item 15 of the port list as 16. The port
        // count is written to variable 9, although the page reads it from 17.
        QCOMPARE(variableRequests(bridge(), SetValueType), (QStringList{"600=1", "28=511", "9=16", "601=170"}));
        // After programming, the page no longer claims to know the current value; it takes a new
        // read to show one.
        QCOMPARE(control<QLabel>("currentDMXOffsetLabel")->text(), QStringLiteral("unknown"));
    }

    // What the Omnibridge reports arrives as 32-bit unsigned values; each of
    // the four is shown as it is, the spin boxes go as far as they can and
    // the combo boxes show no item for a number they do not list.
    void omnibridgeShowsWhatItReports_data()
    {
        // One value goes into all four variables. The text columns are the labels, the int columns
        // the spin box values or combo box indices, where -1 means no item is selected.
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("raylinkVersion");
        QTest::addColumn<int>("raylinkVersionItem");
        QTest::addColumn<QString>("dmxOffset");
        QTest::addColumn<int>("dmxOffsetBox");
        QTest::addColumn<QString>("ports");
        QTest::addColumn<int>("portsItem");
        QTest::addColumn<QString>("lights");
        QTest::addColumn<int>("lightsBox");

        // Zero lights is shown as "0" in the label, while the spin box stops at its minimum of 1.
        // The offset label shows 0 + 1 = 1.
        QTest::newRow("0") << 0u << "" << -1 << "1" << 1 << "" << -1 << "0" << 1;
        QTest::newRow("1") << 1u << "1" << 0 << "2" << 2 << "1" << 0 << "1" << 1;
        QTest::newRow("2") << 2u << "2" << 1 << "3" << 3 << "2" << 1 << "2" << 2;
        QTest::newRow("16") << 16u << "" << -1 << "17" << 17 << "16" << 15 << "16" << 16;
        // Adding one for the offset label already leaves the signed 32-bit range here; the spin
        // boxes stop at 512 and 170.
        QTest::newRow("0x7FFFFFFF") << 0x7FFFFFFFu << "" << -1 << "2147483648" << 512 << "" << -1 << "2147483647"
                                    << 170;
        QTest::newRow("0x80000000") << 0x80000000u << "" << -1 << "2147483649" << 512 << "" << -1 << "2147483648"
                                    << 170;
        // The offset label must read 4294967296, so the addition has to be done in more than 32
        // bits; otherwise it would wrap to 0.
        QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << "" << -1 << "4294967296" << 512 << "" << -1 << "4294967295"
                                    << 170;
    }

    void omnibridgeShowsWhatItReports()
    {
        QFETCH(quint32, value);
        QFETCH(QString, raylinkVersion);
        QFETCH(int, raylinkVersionItem);
        QFETCH(QString, dmxOffset);
        QFETCH(int, dmxOffsetBox);
        QFETCH(QString, ports);
        QFETCH(int, portsItem);
        QFETCH(QString, lights);
        QFETCH(int, lightsBox);
        selectOnSupplyPage(bridge());
        // Changes the simulated controller directly, after the page was entered, so the new values
        // can reach the page only through the read slot below.
        for (const quint16 id : {quint16(600), quint16(28), quint16(17), quint16(601)})
            bridge()->config().variables[id] = value;

        QVERIFY(QMetaObject::invokeMethod(page(), "on_readOmnibridgeButton_clicked"));

        // The labels are polled until the replies are in; the boxes are then compared once,
        // without waiting.
        QTRY_COMPARE(control<QLabel>("currentRaylinkVersionLabel")->text(), raylinkVersion);
        QTRY_COMPARE(control<QLabel>("currentDMXOffsetLabel")->text(), dmxOffset);
        QTRY_COMPARE(control<QLabel>("currentNumberOfPortsLabel")->text(), ports);
        QTRY_COMPARE(control<QLabel>("currentNumberOfLightsLabel")->text(), lights);
        QCOMPARE(control<QComboBox>("raylinkVersionComboBox")->currentIndex(), raylinkVersionItem);
        QCOMPARE(control<QSpinBox>("dmxOffsetSpinBox")->value(), dmxOffsetBox);
        QCOMPARE(control<QComboBox>("numberOfPortsComboBox")->currentIndex(), portsItem);
        QCOMPARE(control<QSpinBox>("numberOfLightsSpinBox")->value(), lightsBox);
    }
};

VERDALO_TEST_MAIN(SupplyProgrammingEndToEndTest)
#include "tst_supplyprogrammingendtoend.moc"
