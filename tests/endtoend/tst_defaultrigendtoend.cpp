// What a newcomer meets on the rig they start with (raylink-sim's built-in
// rig, its supplies in the test's private network), each supply chosen in
// the controller list and its page opened with the page's button, as a
// user does.
//
// The Pellis Kordane supply pages of the fixture configuration frame: the
// supply's own page is shown with its Read and Program buttons usable,
// whatever fixtures the supply's read finds behind it; its reads and
// writes reach the simulated supply; and all of it again after another
// supply was chosen in between.
//
// The converter's settings page: usable at the firmware the rig gives its
// converter, greyed at the older firmware of the rig option kept for it.

#include "builtinrig.h"
#include "controllers/devicecodes.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "formcontrol.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

const int SupplyConfigurationIndex = 4;
const int FixtureConfigurationIndex = 5;
const int FixturePageTab = 3;
const int OmnibridgeTab = 3;

// The supplies' variables (read, write).
const quint16 PixelSizeRead = 22;
const quint16 PixelSizeWrite = 16;
const quint16 BaseLightNumberRead = 23;
const quint16 BaseLightNumberWrite = 17;
const quint16 ConverterDmxOffset = 28;

// What each supply page is made of.
struct SupplyPage
{
    const char* title;
    int page;
    const char* baseLabel;
    const char* baseSpin;
    const char* sizeLabel;
    const char* sizeSpin;
    const char* countLabel;
    const char* readButton;
    const char* programButton;
};

const SupplyPage PellisPage{"Pellis Kordane",       3, "baseLightNumberLabel", "baseLightNumberSpinBox",
                            "pixelResolutionLabel", "resolutionSpinBox",   "nodeCountLabel",
                            "readPellisButton",     "programPellisButton"};
const SupplyPage NQPellisPage{"nQ Pellis Kordane",
                              6,
                              "baseNQPellisLightNumberLabel",
                              "nQPellisLightNumberSpinBox",
                              "pixelNQPellisResolutionLabel",
                              "nQPellisResolutionSpinBox",
                              "nodeNQPellisCountLabel",
                              "readNQPellisButton",
                              "programNQPellisButton"};

} // namespace

Q_DECLARE_METATYPE(const SupplyPage*)

class DefaultRigEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    QList<SupplyConfig> supplies; // the built-in rig, in its order, and one more
    QList<SimulatedSupply*> simulated;
    int olderConverter = -1;

    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }

    template <typename T>
    T* widget(const char* name)
    {
        return Verdalo::Testing::control<T>(*frame(), name);
    }

    // The first plain supply of the built-in rig: one with fixtures to
    // select.
    int indexOfPlainSupply()
    {
        for (int i = 0; i < supplies.size(); ++i) {
            if (supplies.at(i).name.startsWith("Sim Supply"))
                return i;
        }
        return -1;
    }

    // The first supply of the built-in rig of that device type.
    int indexOfType(int deviceType)
    {
        for (int i = 0; i < supplies.size(); ++i) {
            if (manager().getDeviceProperty(rig.uidOf(supplies.at(i).serial), QStringLiteral("device_type")).toInt()
                == deviceType)
                return i;
        }
        return -1;
    }

    // From another frame, the supply chosen in the controller list, then
    // the frame's button pressed, as a user reaches the page.
    void openFrameOn(int index)
    {
        control<QAbstractButton>(QStringLiteral("fixedColor_Button"))->click();
        chooseController(rig.uidOf(supplies.at(index).serial));
        if (QTest::currentTestFailed())
            return;
        auto* button = control<QAbstractButton>(QStringLiteral("programming_Button"));
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(VerdaloProTestAccess::shownIndex(*window), FixtureConfigurationIndex);
    }

    // The supply's page is the one shown, and the user can work on it.
    void checkPageUsable(const SupplyPage& page)
    {
        auto* addressing = widget<QTabWidget>("addressingTab");
        QVERIFY(frame()->isEnabled());
        QVERIFY(!widget<QTabWidget>("serialNumberTab")->isEnabled());
        QVERIFY(addressing->isEnabled());
        QCOMPARE(addressing->currentIndex(), FixturePageTab);
        QCOMPARE(addressing->tabText(FixturePageTab), QString::fromLatin1(page.title));
        QVERIFY(addressing->isTabEnabled(FixturePageTab));
        auto* pages = widget<QStackedWidget>("customStackedWidget");
        QCOMPARE(pages->currentIndex(), page.page);
        QVERIFY(pages->currentWidget()->isEnabled());
        QVERIFY(widget<QAbstractButton>(page.readButton)->isEnabled());
        QVERIFY(widget<QAbstractButton>(page.programButton)->isEnabled());
        QVERIFY(widget<QSpinBox>(page.baseSpin)->isEnabled());
    }

    // The page shows what the supply holds, and what Program writes
    // reaches it and is read back.
    void readAndWrite(const SupplyPage& page, SimulatedSupply* supply, int base, int size)
    {
        auto* baseLabel = widget<QLabel>(page.baseLabel);
        auto* sizeLabel = widget<QLabel>(page.sizeLabel);
        QTRY_COMPARE(baseLabel->text(), QString::number(supply->config().variables.value(BaseLightNumberRead) + 1));
        QTRY_COMPARE(sizeLabel->text(), QString::number(supply->config().variables.value(PixelSizeRead)));
        // The read's discovery counts the supply's pixels.
        QTRY_VERIFY(widget<QLabel>(page.countLabel)->text().toInt() > 0);
        checkPageUsable(page);
        if (QTest::currentTestFailed())
            return;

        widget<QSpinBox>(page.baseSpin)->setValue(base);
        widget<QSpinBox>(page.sizeSpin)->setValue(size);
        {
            SleepRecorder sleeps;
            widget<QAbstractButton>(page.programButton)->click();
        }
        QTRY_COMPARE(supply->config().variables.value(BaseLightNumberWrite), quint32(base - 1));
        QTRY_COMPARE(supply->config().variables.value(PixelSizeWrite), quint32(size));
        QVERIFY(widget<QAbstractButton>(page.readButton)->isEnabled());
        widget<QAbstractButton>(page.readButton)->click();
        QTRY_COMPARE(baseLabel->text(), QString::number(base));
        QTRY_COMPARE(sizeLabel->text(), QString::number(size));
        checkPageUsable(page);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        QString why;
        // Behind the built-in rig: the converter on its older firmware.
        QVERIFY2(addBuiltInRig(rig, {QStringLiteral("converter-v4")}, &supplies, &simulated, &why), qPrintable(why));
        olderConverter = supplies.size() - 1;
        QVERIFY(openWindow());
        for (const SupplyConfig& config : qAsConst(supplies))
            QTRY_VERIFY(rig.uidOf(config.serial) >= 0);
    }

    void cleanupTestCase() { QCOMPARE(close(), 0); }

    // The rig holds what the page is tried on: Pellis supplies with
    // fixtures behind them.
    void theRigHasPellisSuppliesWithFixtures_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::newRow("Pellis Kordane") << int(DeviceType::PellisSupply);
        QTest::newRow("nQ Pellis Kordane") << int(DeviceType::PellisSupplyB);
    }

    void theRigHasPellisSuppliesWithFixtures()
    {
        QFETCH(int, deviceType);
        const int index = indexOfType(deviceType);
        QVERIFY(index >= 0);
        QVERIFY(!supplies.at(index).ports.isEmpty());
        QVERIFY(!supplies.at(index).ports.first().fixtures.isEmpty());
    }

    void theSupplyPageIsUsable_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<const SupplyPage*>("page");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("size");
        QTest::newRow("Pellis Kordane") << int(DeviceType::PellisSupply) << &PellisPage << 12 << 3;
        QTest::newRow("nQ Pellis Kordane") << int(DeviceType::PellisSupplyB) << &NQPellisPage << 21 << 5;
        // Once more after the other supply was shown: the page comes back.
        QTest::newRow("Pellis Kordane again") << int(DeviceType::PellisSupply) << &PellisPage << 31 << 7;
    }

    void theSupplyPageIsUsable()
    {
        QFETCH(int, deviceType);
        QFETCH(const SupplyPage*, page);
        QFETCH(int, base);
        QFETCH(int, size);
        const int index = indexOfType(deviceType);
        QVERIFY(index >= 0);
        openFrameOn(index);
        if (QTest::currentTestFailed())
            return;
        checkPageUsable(*page);
        if (QTest::currentTestFailed())
            return;
        readAndWrite(*page, simulated.at(index), base, size);
    }

    // Another supply chosen while the frame is shown, then the Pellis
    // supply again: its page, usable, with reads and writes.
    void theSupplyPageComesBackAfterAnotherSupply_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<const SupplyPage*>("page");
        QTest::newRow("Pellis Kordane") << int(DeviceType::PellisSupply) << &PellisPage;
        QTest::newRow("nQ Pellis Kordane") << int(DeviceType::PellisSupplyB) << &NQPellisPage;
    }

    void theSupplyPageComesBackAfterAnotherSupply()
    {
        QFETCH(int, deviceType);
        QFETCH(const SupplyPage*, page);
        const int index = indexOfType(deviceType);
        QVERIFY(index >= 0);
        openFrameOn(index);
        if (QTest::currentTestFailed())
            return;
        const int other = indexOfPlainSupply();
        QVERIFY(other >= 0);
        chooseController(rig.uidOf(supplies.at(other).serial));
        QCOMPARE(VerdaloProTestAccess::shownIndex(*window), FixtureConfigurationIndex);
        QTRY_VERIFY(widget<QTabWidget>("serialNumberTab")->isEnabled());

        chooseController(rig.uidOf(supplies.at(index).serial));
        QTRY_COMPARE(widget<QStackedWidget>("customStackedWidget")->currentIndex(), page->page);
        checkPageUsable(*page);
        if (QTest::currentTestFailed())
            return;
        readAndWrite(*page, simulated.at(index), 40, 9);
    }

    // The Pellis supply chosen while the frame still waits for the fixtures
    // of another supply: the end of that wait leaves the supply's page as
    // it is.
    void theSupplyPageOutlastsAnotherSupplysDiscovery_data()
    {
        theSupplyPageComesBackAfterAnotherSupply_data();
    }

    void theSupplyPageOutlastsAnotherSupplysDiscovery()
    {
        QFETCH(int, deviceType);
        QFETCH(const SupplyPage*, page);
        const int index = indexOfType(deviceType);
        QVERIFY(index >= 0);
        openFrameOn(indexOfPlainSupply());
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(frame()->isWaitDialogShown());

        chooseController(rig.uidOf(supplies.at(index).serial));
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 10000);
        QCOMPARE(widget<QStackedWidget>("customStackedWidget")->currentIndex(), page->page);
        checkPageUsable(*page);
        if (QTest::currentTestFailed())
            return;
        readAndWrite(*page, simulated.at(index), 44, 2);
    }

    // The rig's converter opens on its settings page, which reads it and
    // programs it; the older firmware's converter gets the page greyed.
    void theConverterPageIsUsable_data()
    {
        QTest::addColumn<bool>("olderFirmware");
        QTest::newRow("the rig's converter") << false;
        QTest::newRow("firmware 4") << true;
    }

    void theConverterPageIsUsable()
    {
        QFETCH(bool, olderFirmware);
        const int index = olderFirmware ? olderConverter : indexOfType(int(DeviceType::Omnibridge));
        QVERIFY(index >= 0);
        const int uid = rig.uidOf(supplies.at(index).serial);
        QCOMPARE(manager().getDeviceProperty(uid, QStringLiteral("device_type")).toInt(), int(DeviceType::Omnibridge));
        control<QAbstractButton>(QStringLiteral("fixedColor_Button"))->click();
        selectOnSupplyPage(simulated.at(index));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(VerdaloProTestAccess::shownIndex(*window), SupplyConfigurationIndex);
        auto* tabs = control<QTabWidget>(QStringLiteral("deviceTab"));
        if (olderFirmware) {
            QVERIFY(!tabs->isTabEnabled(OmnibridgeTab) || !tabs->isEnabled());
            return;
        }
        QVERIFY(tabs->isEnabled());
        QVERIFY(tabs->isTabEnabled(OmnibridgeTab));
        QCOMPARE(tabs->currentIndex(), OmnibridgeTab);
        QTRY_COMPARE(control<QLabel>(QStringLiteral("currentRaylinkVersionLabel"))->text(), QStringLiteral("2"));
        QTRY_COMPARE(control<QLabel>(QStringLiteral("currentDMXOffsetLabel"))->text(), QStringLiteral("1"));
        QTRY_COMPARE(control<QLabel>(QStringLiteral("currentNumberOfPortsLabel"))->text(), QStringLiteral("2"));
        QTRY_COMPARE(control<QLabel>(QStringLiteral("currentNumberOfLightsLabel"))->text(), QStringLiteral("170"));

        control<QSpinBox>(QStringLiteral("dmxOffsetSpinBox"))->setValue(25);
        auto* program = control<QAbstractButton>(QStringLiteral("programOmnibridgeButton"));
        QVERIFY(program->isEnabled());
        program->click();
        QTRY_COMPARE(simulated.at(index)->config().variables.value(ConverterDmxOffset), 24u);
    }
};

VERDALO_TEST_MAIN(DefaultRigEndToEndTest)
#include "tst_defaultrigendtoend.moc"
