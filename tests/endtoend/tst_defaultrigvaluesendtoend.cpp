// What the fixtures of the rig a newcomer starts with (raylink-sim's
// built-in rig) hold, as the program shows it: every fixture the fixture
// configuration frame can reach, and every supply page it shows instead,
// read with no current value left "unknown"; and the address map of every
// supply it discovers on, listing the shown output's fixtures where they
// are stored, each with the channels its settings give, none overlapping.
//
// The rig puts some models only behind supplies whose fixtures the frame
// does not reach (the VMQ supply, the converter, the Pellis supplies): a
// plain supply beside the rig carries them, as another rig would.

#include "builtinrig.h"
#include "controllers/devicecodes.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "formcontrol.h"
#include "rigcatalog.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <memory>

using Verdalo::Testing::FixtureModel;
using Verdalo::Testing::RigCatalog;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

const int FixtureConfigurationIndex = 5;
// The device type the library gives the VMQ supply.
const int VmqSupply = 4;
const int FixturePageTab = 3;

// The models the built-in rig keeps behind the supplies whose fixtures the
// frame does not reach, on a plain supply of their own.
const char* const ReachableElsewhere = "plain:ports=1,fixtures=2*beamora-kordane+1*tk-beamora-kordane+1*lorvan-rz";

// The Pellis fixtures are read through their supply's page only.
const char* const ReadThroughTheirSupply = "pellis";

const FixtureModel* modelOf(quint32 serial)
{
    for (const FixtureModel& model : RigCatalog::fixtureModels()) {
        if (serial >> model.countBits == model.serialTag)
            return &model;
    }
    return nullptr;
}

QString serialText(quint32 serial)
{
    return QString::number(serial, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// A row of the address map as "serial address channels".
QString rowText(const QString& serial, const QString& address, const QString& channels)
{
    return serial + QLatin1Char(' ') + address + QLatin1Char(' ') + channels;
}

} // namespace

class DefaultRigValuesEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    QList<SupplyConfig> supplies; // the built-in rig, in its order, and the plain supply beside it
    QList<SimulatedSupply*> simulated;
    // The fixture pages do not wait: the simulator answers in this thread.
    std::unique_ptr<SleepRecorder> sleeps;
    QSet<QString> modelsRead;

    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }

    template <typename T>
    T* widget(const char* name)
    {
        return Verdalo::Testing::control<T>(*frame(), name);
    }

    int deviceType(int index)
    {
        return manager().getDeviceProperty(rig.uidOf(supplies.at(index).serial), QStringLiteral("device_type")).toInt();
    }

    static QList<SimulatedFixture> allFixtures(const SupplyConfig& config)
    {
        QList<SimulatedFixture> all;
        for (const SimulatedPort& port : config.ports)
            all << port.fixtures;
        return all;
    }

    // From another frame, the supply chosen in the controller list, then
    // the frame's button, as a user reaches it.
    bool openFrameOn(int index)
    {
        control<QAbstractButton>(QStringLiteral("fixedColor_Button"))->click();
        chooseController(rig.uidOf(supplies.at(index).serial));
        if (QTest::currentTestFailed())
            return false;
        auto* button = control<QAbstractButton>(QStringLiteral("programming_Button"));
        if (!button->isEnabled())
            return false;
        button->click();
        return VerdaloProTestAccess::shownIndex(*window) == FixtureConfigurationIndex;
    }

    // The labels of the shown addressing tab that still say "unknown",
    // by name.
    QString unknownOnShownTab()
    {
        QStringList names;
        QWidget* tab = widget<QTabWidget>("addressingTab")->currentWidget();
        for (QLabel* label : tab->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == FixtureConfigurationFrame::tr("unknown"))
                names << label->objectName();
        }
        names.sort();
        return names.join(QLatin1String(", "));
    }

    // Every tab the frame offers, shown in turn, its read buttons pressed:
    // no value stays unknown.
    void readEveryTab(SimulatedSupply* supply, const QString& what)
    {
        auto* tabs = widget<QTabWidget>("addressingTab");
        QVERIFY2(tabs->isEnabled(), qPrintable(what));
        int offered = 0;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab))
                continue;
            ++offered;
            tabs->setCurrentIndex(tab);
            for (QPushButton* button : tabs->currentWidget()->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->isEnabled()
                    && button->objectName().contains(QLatin1String("read"), Qt::CaseInsensitive))
                    button->click();
            }
            QVERIFY(rig.settle(supply));
            QTRY_COMPARE_WITH_TIMEOUT(unknownOnShownTab(), QString(), 10000);
            if (QTest::currentTestFailed()) {
                qWarning("%s, tab %s", qPrintable(what), qPrintable(tabs->tabText(tab)));
                return;
            }
        }
        QVERIFY2(offered > 0, qPrintable(what));
    }

    QWidget* mapWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("DmxMapWidget"))
                return top;
        }
        return nullptr;
    }

    // The map's rows, in serial order, joined for a readable difference.
    // The map reads a fixture's settings on the shown output only: a fixture
    // behind another output is listed at its address, its footprint counted
    // from nothing read, so only its serial and address are compared.
    QString mapRows(const QSet<QString>& elsewhere)
    {
        QStringList rows;
        auto* table = mapWindow()->findChild<QTableView*>(QStringLiteral("tableView"));
        QAbstractItemModel* model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString serial = model->index(row, 1).data().toString();
            rows << rowText(serial, model->index(row, 2).data().toString(),
                            elsewhere.contains(serial) ? QStringLiteral("*") : model->index(row, 3).data().toString());
        }
        rows.sort();
        return rows.join(QLatin1String("; "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        sleeps = std::make_unique<SleepRecorder>();
        QString why;
        QVERIFY2(addBuiltInRig(rig, {QLatin1String(ReachableElsewhere)}, &supplies, &simulated, &why),
                 qPrintable(why));
        QVERIFY(openWindow());
        for (const SupplyConfig& config : qAsConst(supplies))
            QTRY_VERIFY(rig.uidOf(config.serial) >= 0);
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
        sleeps.reset();
    }

    void everySupplyReadShowsNoUnknownValue_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < supplies.size(); ++i)
            QTest::newRow(supplies.at(i).name.constData()) << i;
    }

    void everySupplyReadShowsNoUnknownValue()
    {
        QFETCH(int, index);
        const SupplyConfig& config = supplies.at(index);
        SimulatedSupply* supply = simulated.at(index);
        const int type = deviceType(index);
        if (!openFrameOn(index)) {
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(type, VmqSupply);
            QSKIP("the frame is not offered for the VMQ supply");
        }
        if (type == int(DeviceType::PellisSupply) || type == int(DeviceType::PellisSupplyB)
            || type == int(DeviceType::FlarionHXT)) {
            // The supply's own page stands for its fixtures.
            QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 10000);
            readEveryTab(supply, QString::fromLatin1(config.name));
            for (const SimulatedFixture& fixture : allFixtures(config)) {
                if (QLatin1String(modelOf(fixture.serial)->name) == QLatin1String(ReadThroughTheirSupply))
                    modelsRead << QLatin1String(ReadThroughTheirSupply);
            }
            return;
        }
        auto* serialTabs = widget<QTabWidget>("serialNumberTab");
        if (!serialTabs->isTabEnabled(FixtureConfigurationFrame::DiscoverTab)) {
            QCOMPARE(type, int(DeviceType::Omnibridge));
            QSKIP("the frame discovers no fixtures on the converter");
        }

        const QList<SimulatedFixture> fixtures = allFixtures(config);
        auto* list = widget<QComboBox>("serialCombo");
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), fixtures.size(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 15000);
        for (const SimulatedFixture& fixture : fixtures) {
            const int item = list->findData(QVariant(quint64(fixture.serial)));
            QVERIFY(item >= 0);
            list->setCurrentIndex(item);
            QVERIFY(rig.settle(supply));
            const FixtureModel* model = modelOf(fixture.serial);
            QVERIFY(model);
            readEveryTab(supply, QStringLiteral("%1, fixture %2").arg(QString::fromLatin1(config.name),
                                                                      serialText(fixture.serial)));
            if (QTest::currentTestFailed())
                return;
            modelsRead << QLatin1String(model->name);
        }
    }

    // The rows above reached every model of the rig.
    void everyModelWasRead()
    {
        QSet<QString> inRig;
        for (const SupplyConfig& config : qAsConst(supplies)) {
            for (const SimulatedFixture& fixture : allFixtures(config))
                inRig << QLatin1String(modelOf(fixture.serial)->name);
        }
        QCOMPARE(modelsRead, inRig);
    }

    void theMapListsTheSupplysFixturesWithoutOverlap_data() { everySupplyReadShowsNoUnknownValue_data(); }

    void theMapListsTheSupplysFixturesWithoutOverlap()
    {
        QFETCH(int, index);
        const SupplyConfig& config = supplies.at(index);
        control<QAbstractButton>(QStringLiteral("fixedColor_Button"))->click();
        chooseController(rig.uidOf(config.serial));
        if (QTest::currentTestFailed())
            return;
        auto* open = control<QPushButton>(QStringLiteral("mapFixturesButton"));
        const int type = deviceType(index);
        if (!open->isEnabled()) {
            QVERIFY(type == int(DeviceType::PellisSupply) || type == int(DeviceType::PellisSupplyB)
                    || type == VmqSupply || type == int(DeviceType::FlarionHXT));
            QSKIP("the map is not offered for this supply");
        }
        if (type == int(DeviceType::Omnibridge))
            QSKIP("the map discovers no fixtures behind the converter");
        // The map lists every fixture the supply's discovery reports,
        // whatever its output.
        const int shownOutput = window->getCurrentPortIndex();
        QStringList expected;
        QStringList expectedShown;
        QSet<QString> elsewhere;
        for (int output = 0; output < config.ports.size(); ++output) {
            for (const SimulatedFixture& fixture : config.ports.at(output).fixtures) {
                const FixtureModel* model = modelOf(fixture.serial);
                QVERIFY(model);
                const QString serial = serialText(fixture.serial);
                const QString address = QString::number(storedAddress(fixture) + 1);
                const QString footprint = QString::number(model->footprint);
                expected << rowText(serial, address, footprint);
                if (output != shownOutput)
                    elsewhere << serial;
                expectedShown << rowText(serial, address, output == shownOutput ? footprint : QStringLiteral("*"));
            }
        }
        expected.sort();
        expectedShown.sort();
        const QString expectedRows = expectedShown.join(QLatin1String("; "));

        open->click();
        QTRY_VERIFY(mapWindow() && mapWindow()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(mapRows(elsewhere), expectedRows, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(mapWindow()->findChildren<QProgressDialog*>().isEmpty()
                                     || !mapWindow()->findChild<QProgressDialog*>()->isVisible(),
                                 15000);
        QCOMPARE(mapRows(elsewhere), expectedRows);

        // No channel of the universe is claimed twice.
        QList<QPair<int, int>> spans;
        for (const QString& row : qAsConst(expected))
            spans << qMakePair(row.section(QLatin1Char(' '), 1, 1).toInt(), row.section(QLatin1Char(' '), 2, 2).toInt());
        std::sort(spans.begin(), spans.end());
        for (int i = 1; i < spans.size(); ++i)
            QVERIFY2(spans.at(i - 1).first + spans.at(i - 1).second <= spans.at(i).first,
                     qPrintable(QStringLiteral("channels %1 and %2 overlap").arg(spans.at(i - 1).first)
                                    .arg(spans.at(i).first)));
        mapWindow()->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        QTRY_VERIFY(!mapWindow()->isVisible());
    }
};

VERDALO_TEST_MAIN(DefaultRigValuesEndToEndTest)
#include "tst_defaultrigvaluesendtoend.moc"
