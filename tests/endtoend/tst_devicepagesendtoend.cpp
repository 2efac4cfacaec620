// The fixture configuration frame's device pages in the program's main
// window over the real device library, with a simulated Flarion HXT and a
// simulated Pellis supply on the private network (built as raylink-sim's
// --supply builds them): the page reads the device's variables, and
// Program writes the chosen settings into them.

#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "supplydescription.h"
#include "verdaloprotestaccess.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;
using Verdalo::Testing::SupplyDescription;

namespace {

// The first number is the place chooseFrame() takes to reach the fixture configuration frame; the
// two pages are the indexes customStackedWidget must show for each kind of supply.
const int FixtureConfigurationIndex = 5;
const int FlarionPage = 4;
const int PellisPage = 3;

// Variable ids of the Flarion HXT (read, write where they differ) and of
// the Pellis supply.
const quint16 FanSpeed = 332;
const quint16 CurrentShow = 327;
const quint16 DmxOffset = 28;
const quint16 MasterModeRead = 355;
// The base light number is written under one id and read under another. The test expects a write
// to 17 to appear in 23 as well.
const quint16 PellisBaseLightNumberWrite = 17;
const quint16 PellisBaseLightNumberRead = 23;

} // namespace

// The slots run in the order they are declared and share one window and one pair of supplies, so
// each starts from what the earlier ones left. programmingWritesTheFlarionVariables() selects no
// controller and relies on the slot before it for that. addressTabWritesTheFlarionOffset() needs
// variable 28 still at 99 and changes it, so it stays last.
class DevicePagesEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    SimulatedSupply* flarion() { return rig.simulator().supply(0); }
    // The indexes follow the order of the addSupply() calls in initTestCase(): Flarion first,
    // Pellis second.
    SimulatedSupply* pellis() { return rig.simulator().supply(1); }
    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }

    template <typename T>
    T* widget(const char* name)
    {
        // The name is the widget's objectName, and T its class or a base of it, as with QWidget
        // for flarionHXTWidget. findChild() gives null when either does not match.
        return frame()->findChild<T*>(QString::fromLatin1(name));
    }

    // The supply as --supply names it, at the rig's next number.
    SupplyConfig named(const QString& option)
    {
        SupplyDescription description;
        QString error;
        if (!description.parse(option, &error))
            qWarning("%s", qPrintable(error));
        const SupplyConfig numbered = rig.nextSupply(0, QByteArray());
        // Only the address of the rig's next supply is used: its last byte becomes the number, so
        // an address ending in .7 gives 7.
        return description.config(int(numbered.address.toIPv4Address() & 0xFF));
    }

    void chooseOnFixturePage(SimulatedSupply* target)
    {
        chooseController(rig.uidOf(target->config().serial));
        // A failed check inside a helper returns from that helper alone, so the failure has to be
        // asked for here before going on to the page.
        if (QTest::currentTestFailed())
            return;
        VerdaloProTestAccess::chooseFrame(*window, FixtureConfigurationIndex);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        // Its fan at the slowest level (1,100 revolutions), which the
        // test then changes.
        QVERIFY(rig.addSupply(named(QStringLiteral("0x89000001,Stage HXT,Flarion HXT #:FHX V16.02:"
                                                   "28=99,355=1,301=18,352=2,357=0,356=0,358=0,332=1100"))));
        QVERIFY(rig.addSupply(named(QStringLiteral("64000002,Pellis Run"))));
        // Both supplies are on the network before the window opens; the wait below then lets the
        // manager select one on its own.
        QVERIFY(openWindow());
        QTRY_VERIFY(manager().getCurrentDeviceUID() >= 0);
    }

    void cleanupTestCase() { QCOMPARE(close(), 0); }

    void flarionPageShowsTheDevicesVariables()
    {
        chooseOnFixturePage(flarion());
        QCOMPARE(widget<QStackedWidget>("customStackedWidget")->currentIndex(), FlarionPage);
        // The page is switched at once, but the values come back over the network, so the labels
        // are polled.
        QTRY_COMPARE(widget<QLabel>("mirelCurrentFanSpeedLabel")->text(), QStringLiteral("1"));
        QTRY_COMPARE(widget<QLabel>("mirelCurrentEffectLabel")->text(), QStringLiteral("Fixed Color"));
        QTRY_COMPARE(widget<QLabel>("currentFlarionHXTMasterMode")->text(), QStringLiteral("Master Mode"));
        QTRY_COMPARE(widget<QLabel>("mirelCurrentNumSegmentsLabel")->text(), QStringLiteral("18"));
        // Variable 28 holds the 0-based address.
        QTRY_COMPARE(widget<QLabel>("currentDMXLabel")->text(), QStringLiteral("100"));
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents.
        QVERIFY(!widget<QWidget>("flarionHXTWidget")->isHidden());
    }

    void programmingWritesTheFlarionVariables()
    {
        auto* fan = widget<QComboBox>("mirelFanSpeedComboBox");
        auto* effect = widget<QComboBox>("mirelEffectsComboBox");
        // Programming starts from the slowest fan level, so the 1731 found later can only come
        // from this write.
        QTRY_COMPARE(fan->currentIndex(), 0);
        fan->setCurrentIndex(fan->findText(QStringLiteral("5")));
        effect->setCurrentIndex(effect->findText(QStringLiteral("Chasing Rainbow")));
        {
            // The recorder covers just the click, and its waits must be read before the block
            // ends.
            SleepRecorder sleeps;
            widget<QPushButton>("programMirelPushButton")->click();
            QCOMPARE(sleeps.waits(), (QList<int>{1000, 1000, 1000}));
        }
        QTRY_COMPARE(flarion()->config().variables.value(FanSpeed), 1731u);
        QTRY_COMPARE(flarion()->config().variables.value(CurrentShow), 3u);
        // Neither setting was changed on the page, so programming must leave both values as they
        // were.
        QCOMPARE(flarion()->config().variables.value(DmxOffset), 99u);
        QCOMPARE(flarion()->config().variables.value(MasterModeRead), 1u);

        // Read back: the device now answers with what was written.
        widget<QPushButton>("readMirelPushButton")->click();
        QTRY_COMPARE(widget<QLabel>("mirelCurrentFanSpeedLabel")->text(), QStringLiteral("5"));
        QTRY_COMPARE(widget<QLabel>("mirelCurrentEffectLabel")->text(), QStringLiteral("Chasing Rainbow"));
    }

    void pellisBaseLightNumberIsWritten()
    {
        chooseOnFixturePage(pellis());
        QCOMPARE(widget<QStackedWidget>("customStackedWidget")->currentIndex(), PellisPage);
        QTRY_COMPARE(widget<QLabel>("baseLightNumberLabel")->text(), QStringLiteral("2"));
        widget<QSpinBox>("baseLightNumberSpinBox")->setValue(12);
        {
            SleepRecorder sleeps;
            widget<QPushButton>("programPellisButton")->click();
        }
        // The page counts from 1 and the variable from 0: 12 in the spin box is stored as 11.
        QTRY_COMPARE(pellis()->config().variables.value(PellisBaseLightNumberWrite), 11u);
        QCOMPARE(pellis()->config().variables.value(PellisBaseLightNumberRead), 11u);
        widget<QPushButton>("readPellisButton")->click();
        QTRY_COMPARE(widget<QLabel>("baseLightNumberLabel")->text(), QStringLiteral("12"));
    }

    // The address tab programs a Flarion HXT's own offset, not a fixture.
    void addressTabWritesTheFlarionOffset()
    {
        chooseOnFixturePage(flarion());
        QTRY_COMPARE(widget<QLabel>("currentDMXLabel")->text(), QStringLiteral("100"));
        widget<QSpinBox>("dmxSpin")->setValue(201);
        {
            SleepRecorder sleeps;
            widget<QPushButton>("programDmxAddressButton")->click();
        }
        // Address 201 is stored as offset 200, and reading it back adds the 1 again.
        QTRY_COMPARE(flarion()->config().variables.value(DmxOffset), 200u);
        widget<QPushButton>("readDmxAddressButton")->click();
        QTRY_COMPARE(widget<QLabel>("currentDMXLabel")->text(), QStringLiteral("201"));
    }
};

QTEST_MAIN(DevicePagesEndToEndTest)
#include "tst_devicepagesendtoend.moc"
