// The current values of the fixture configuration frame when the supply
// answers at once, as a real supply (or raylink-sim in its own process)
// does: the supplies are simulated in a thread of their own, so their
// replies arrive while the program's thread still waits in the device
// library's read and are handled in the events the frame processes right
// after it. Every current-value label shows what the supply sent, for the
// fixtures of every family page and for the Pellis supply's own page.

#include "fixtureconfig/fixtureconfigurationframe.h"
#include "formcontrol.h"
#include "raylinksimulator.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QTabWidget>
#include <QThread>
#include <QtTest>

using Verdalo::Testing::RaylinkSimulator;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SupplyConfig;

namespace {

const int FixtureConfigurationIndex = 5;
const int ManualTab = 0;

// Fixture EEPROM addresses.
const int MultiChannelMode = 0x35;
const int TemperatureMode = 0x6C;
const int DimCurveType = 0x6D;
const int SixteenBitMode = 0x6E; // 0 is 16-bit
const int NumChannels = 0xC0;
const int LedMode = 0xC1;
const int LedSpeed = 0xC2;
const int UiUnlockTime = 0xCB;

const quint32 Talvo = 0x81000031u;
const quint32 BeamoraHxt = 0x80000032u;
const quint32 BeamoraG2 = 0x87000033u;
const quint32 BeamoraG3 = 0x10010034u;

// The fixture at the 1-based DMX address.
SimulatedFixture simulatedFixture(quint32 serial, quint16 dmxAddress, const QList<QPair<int, int>>& bytes)
{
    SimulatedFixture made = SimulatedFixture::withAddress(serial, quint16(dmxAddress - 1));
    for (const auto& byte : bytes)
        made.setByte(byte.first, quint8(byte.second));
    return made;
}

// A simulated supply served by a simulator in a thread of its own, made
// and destroyed there.
class SupplyInItsOwnThread : public QThread
{
public:
    explicit SupplyInItsOwnThread(const SupplyConfig& config)
        : config(config)
    {
    }

    ~SupplyInItsOwnThread() override
    {
        quit();
        wait();
    }

    // False when the simulator could not listen or bind the supply.
    bool begin()
    {
        start();
        ready.acquire();
        return listening;
    }

protected:
    void run() override
    {
        RaylinkSimulator simulator;
        listening = simulator.listen() && simulator.addSupply(config);
        ready.release();
        if (listening)
            exec();
    }

private:
    const SupplyConfig config;
    QSemaphore ready;
    bool listening = false;
};

} // namespace

class QuickRepliesEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    std::unique_ptr<SupplyInItsOwnThread> fixtures;
    std::unique_ptr<SupplyInItsOwnThread> pellis;
    SupplyConfig fixturesConfig;
    SupplyConfig pellisConfig;

    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }

    template <typename T>
    T* widget(const QString& name)
    {
        return Verdalo::Testing::control<T>(*frame(), name.toLatin1().constData());
    }

    void openFrameOn(const SupplyConfig& config)
    {
        const int uid = rig.uidOf(config.serial);
        QVERIFY(uid >= 0);
        chooseController(uid);
        if (QTest::currentTestFailed())
            return;
        control<QAbstractButton>(QStringLiteral("programming_Button"))->click();
        QCOMPARE(VerdaloProTestAccess::shownIndex(*window), FixtureConfigurationIndex);
    }

    // For each "name=text" of expected, the label's name and the text it
    // shows.
    QStringList shownLabels(const QStringList& expected)
    {
        QStringList shown;
        for (const QString& entry : expected) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            shown << name + QLatin1Char('=') + widget<QLabel>(name)->text();
        }
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));

        fixturesConfig = rig.nextSupply(0x20000077u, "Simulated supply #RVN-000000-00 R:01");
        for (auto& port : fixturesConfig.ports)
            port.fixtures.clear();
        fixturesConfig.ports[0].fixtures
            << simulatedFixture(Talvo, 4, {{MultiChannelMode, 1}, {SixteenBitMode, 0}})
            << simulatedFixture(BeamoraHxt, 10,
                       {{DimCurveType, 0}, {LedSpeed, 3}, {LedMode, 0}, {NumChannels, 1}, {UiUnlockTime, 2}})
            << simulatedFixture(BeamoraG2, 20, {{TemperatureMode, 1}, {DimCurveType, 1}, {LedSpeed, 2}})
            << simulatedFixture(BeamoraG3, 30, {{TemperatureMode, 0}, {DimCurveType, 2}, {LedSpeed, 4}});
        fixtures = std::make_unique<SupplyInItsOwnThread>(fixturesConfig);
        QVERIFY(fixtures->begin());

        pellisConfig = rig.nextSupply(0x64000078u, "Pellis supply #RVN-004480-00 R:02");
        pellisConfig.variables.insert(22, 7);  // pixel size
        pellisConfig.variables.insert(23, 11); // base light number, 0-based
        for (auto& port : pellisConfig.ports)
            port.fixtures.clear();
        pellisConfig.ports[0].fixtures << SimulatedFixture::withAddress(0x64000101u, 0);
        pellis = std::make_unique<SupplyInItsOwnThread>(pellisConfig);
        QVERIFY(pellis->begin());

        QVERIFY(openWindow());
        QTRY_VERIFY(rig.uidOf(fixturesConfig.serial) >= 0);
        QTRY_VERIFY(rig.uidOf(pellisConfig.serial) >= 0);
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
        fixtures.reset();
        pellis.reset();
    }

    // The serial typed on the Manual tab: every label of the fixture's
    // tabs and family page shows what its EEPROM holds.
    void everyLabelShowsTheQuickReply_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("Talvo: address, light number, mode, resolution")
            << Talvo
            << QStringList{"currentDMXLabel=4", "currentLightNumberLabel=2", "currentMode=Half Fixture",
                           "currentResolution=16-bit"};
        QTest::newRow("Beamora HXT page")
            << BeamoraHxt
            << QStringList{"currentDMXLabel=10",          "currentLightNumberLabel=4",
                           "currentCurveLabel=Linear",    "currentSpeedLabel=Delay-3",
                           "currentLEDmodeLabel=DMX",     "currentResolutionLabel=RGB3 (RGB in/out)",
                           "currentUnlockLabel=2 sec"};
        QTest::newRow("Beamora G2 page")
            << BeamoraG2
            << QStringList{"currentDMXLabel=20", "currentLightNumberLabel=invalid",
                           "currentTemperatureModeLabel=3-channel ( Warm/Neutral/Cool )",
                           "currentG2CurveLabel=Normal", "currentG2SpeedLabel=Delay-2"};
        QTest::newRow("tK Beamora G3 page")
            << BeamoraG3
            << QStringList{"currentDMXLabel=30", "currentBeamoraG3InputModeLabel=2-channel ( Warm/Cool )",
                           "currentBeamoraG3CurveLabel=Tungsten", "currentBeamoraG3SpeedLabel=Delay-4"};
    }

    void everyLabelShowsTheQuickReply()
    {
        QFETCH(quint32, serial);
        QFETCH(QStringList, labels);
        if (VerdaloProTestAccess::shownIndex(*window) != FixtureConfigurationIndex
            || manager().getCurrentDeviceUID() != rig.uidOf(fixturesConfig.serial)) {
            openFrameOn(fixturesConfig);
            if (QTest::currentTestFailed())
                return;
            QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 10000);
            widget<QTabWidget>(QStringLiteral("serialNumberTab"))->setCurrentIndex(ManualTab);
        }
        // The serial entered whole, as pasted; the frame reads the fixture
        // within this call.
        widget<QLineEdit>(QStringLiteral("SN_lineEdit"))->setText(QString::number(serial, 16));
        // A reply that came late would still be shown; one whose label was
        // overwritten with "unknown" never is again.
        QTRY_COMPARE(shownLabels(labels), labels);
    }

    // The Pellis supply's own page, read when the frame is shown.
    void thePellisPageShowsTheQuickReply()
    {
        openFrameOn(pellisConfig);
        if (QTest::currentTestFailed())
            return;
        const QStringList labels{"baseLightNumberLabel=12", "pixelResolutionLabel=7"};
        QTRY_COMPARE(shownLabels(labels), labels);
        QTRY_COMPARE(widget<QLabel>(QStringLiteral("nodeCountLabel"))->text(), QStringLiteral("1"));
    }
};

VERDALO_TEST_MAIN(QuickRepliesEndToEndTest)
#include "tst_quickrepliesendtoend.moc"
