// The rigs raylink-sim builds: the option syntax with its errors, and the
// built-in rig as the real device library sees it over the simulated
// network: one supply of every Raylink device class it tells apart, outputs
// as each protocol allows, and the fixtures of every output found where the
// rig put them.

#include "rigcatalog.h"
#include "rigplan.h"
#include "simulatedrig.h"
#include "testenvironment.h"

#include "rigcore.h"

#include <QSet>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

using namespace Verdalo::Testing;

namespace {

// Builds the plan and returns its supplies. The reason is copied out only on failure, so a caller
// that checks for an empty text must pass in one that is still empty.
QList<SupplyConfig> built(RigPlan& plan, QString* error = nullptr)
{
    QList<SupplyConfig> supplies;
    QString why;
    if (!plan.build(&supplies, &why) && error)
        *error = why;
    return supplies;
}

// In serial order: the library keeps an output's fixtures by serial.
QList<quint64> sorted(QList<quint64> serials)
{
    std::sort(serials.begin(), serials.end());
    return serials;
}

// The serials are widened to 64 bits and sorted, so the list compares directly with the one
// portFixtureList() gives once that is sorted too.
QList<quint64> serialsOn(const SimulatedPort& port)
{
    QList<quint64> serials;
    for (const SimulatedFixture& fixture : port.fixtures)
        serials << fixture.serial;
    return sorted(serials);
}

} // namespace

// The slots run in the order they are declared, and all of them share one rig. Only the last one
// puts supplies on it; the others look at the configurations a RigPlan builds and leave the
// network alone.
class RigPlanTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;

private Q_SLOTS:
    // A failure here makes Qt Test skip the remaining test functions, so they can rely on a
    // started rig.
    void initTestCase() { QVERIFY2(rig.start(), qPrintable(rig.errorText())); }

    void groups_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("defaultFixtures"); // empty: none given
        QTest::addColumn<QString>("error");           // part of it; empty: no error
        QTest::addColumn<int>("supplies");
        QTest::addColumn<int>("portsOfFirst");
        QTest::addColumn<int>("fixturesPerPortOfFirst");

        QTest::newRow("a bare count: plain supplies, two plain fixtures an output")
            << QStringList{"3"} << "" << "" << 3 << 2 << 2;
        QTest::newRow("classes and counts") << QStringList{"2*pellis", "vmq"} << "" << "" << 3 << 2 << 2;
        // The terms of a fixture list add up for each output: 2 + 1 makes 3 on each of the three
        // outputs.
        QTest::newRow("settings of a group")
            << QStringList{"hxt:ports=3,fixtures=2*beamora-hxt+1*lorvan"} << "" << "" << 1 << 3 << 3;
        // The ports setting is a wish that the protocol can cut down: four are asked for and one
        // is built, without an error.
        QTest::newRow("protocol 1: one output") << QStringList{"vmq:protocol=1,ports=4"} << "" << "" << 1 << 1 << 2;
        QTest::newRow("protocol 1: two outputs where the serial allows")
            << QStringList{"plain:protocol=1,ports=8"} << "" << "" << 1 << 2 << 2;
        // The bare 2 adds two plain fixtures to the three named ones, 5 per output. The group has
        // no fixtures setting, so the default applies.
        QTest::newRow("fixtures for every group") << QStringList{"pellis"} << "3*pellis+2" << "" << 1 << 2 << 5;
        QTest::newRow("no fixtures") << QStringList{"pellis:fixtures=0"} << "" << "" << 1 << 2 << 0;
        QTest::newRow("unknown class") << QStringList{"3*lamp"} << "" << "unknown supply class \"lamp\"" << 0 << 0 << 0;
        QTest::newRow("unknown model") << QStringList{"pellis:fixtures=2*bulb"} << ""
                                       << "unknown fixture model \"bulb\"" << 0 << 0 << 0;
        QTest::newRow("unknown setting") << QStringList{"pellis:colour=red"} << "" << "unknown setting \"colour\""
                                         << 0 << 0 << 0;
        QTest::newRow("protocol 3") << QStringList{"pellis:protocol=3"} << "" << "bad value for protocol" << 0 << 0
                                    << 0;
        QTest::newRow("nine outputs") << QStringList{"pellis:ports=9"} << "" << "bad value for ports" << 0 << 0 << 0;
        QTest::newRow("negative count") << QStringList{"-2*pellis"} << "" << "expected [COUNT*]CLASS" << 0 << 0 << 0;
        // 150 + 51 is 201, one above the limit. Neither group exceeds it alone, so the check has
        // to add up the groups.
        QTest::newRow("too many supplies") << QStringList{"150*pellis", "51"} << "" << "at most 200" << 0 << 0 << 0;
        // 100 + 71 is 171, one above the limit for a single output, again reached only by the sum
        // of the terms.
        QTest::newRow("too many fixtures on an output")
            << QStringList{"pellis:fixtures=100*pellis+71*lorvan"} << "" << "more than 170" << 0 << 0 << 0;
    }

    void groups()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, defaultFixtures);
        QFETCH(QString, error);
        QFETCH(int, supplies);
        QFETCH(int, portsOfFirst);
        QFETCH(int, fixturesPerPortOfFirst);

        RigPlan plan;
        QString why;
        // Each step runs only if those before it succeeded, so the text in why is that of the
        // first failure. The default fixtures are set before any group is added.
        bool ok = defaultFixtures.isEmpty() || plan.setDefaultFixtures(defaultFixtures, &why);
        for (const QString& group : groups)
            ok = ok && plan.addSupplies(group, &why);
        const QList<SupplyConfig> configs = ok ? built(plan, &why) : QList<SupplyConfig>();
        if (!error.isEmpty()) {
            // An expected error may come from adding a group or from building the plan; both write
            // to the same text, and either way no supplies may come out.
            QVERIFY2(why.contains(error), qPrintable(why));
            QVERIFY(configs.isEmpty());
            return;
        }
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(configs.size(), supplies);
        QCOMPARE(configs.first().ports.size(), portsOfFirst);
        for (const SimulatedPort& port : configs.first().ports)
            QCOMPARE(port.fixtures.size(), fixturesPerPortOfFirst);
    }

    void rigFileErrorsNameTheLine()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The faulty group is on the fourth line. The comment and the blank line before it have to
        // be counted, or the reported number would not match what an editor shows.
        file.write("# two groups\nsupplies 2*pellis\n\nsupplies plain:ports=0\n");
        // Closing flushes the text to disk so that the plan can read it by name; the file itself
        // is kept until the object goes out of scope.
        file.close();
        RigPlan plan;
        QString why;
        QVERIFY(!plan.addRigFile(file.fileName(), &why));
        QVERIFY2(why.startsWith(file.fileName() + QStringLiteral(":4: ")), qPrintable(why));

        QVERIFY(!plan.addRigText(QStringLiteral("supply 0x64000001"), QStringLiteral("here"), &why));
        QVERIFY2(why.startsWith(QStringLiteral("here:1: unknown option \"supply\"")), qPrintable(why));
        QVERIFY(!plan.addRigFile(QStringLiteral("/nonexistent/rig"), &why));
        QVERIFY2(why.contains(QStringLiteral("cannot read")), qPrintable(why));
    }

    // Mixes a large group with the built-in rig in one plan, since numbers given out separately
    // for the two could collide. The group alone brings 100 supplies with two outputs of 30
    // fixtures, 6000 fixture serials.
    void everySerialAndAddressIsUnique()
    {
        RigPlan plan;
        QString why;
        QVERIFY(plan.addSupplies(QStringLiteral("100*pellis:fixtures=20*tk-beamora-kordane+10*pellis"), &why));
        QVERIFY(plan.addBuiltInRig(&why));
        const QList<SupplyConfig> configs = built(plan, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QSet<quint32> supplySerials;
        QSet<quint32> addresses;
        QSet<quint32> fixtureSerials;
        int fixtures = 0;
        for (const SupplyConfig& config : configs) {
            supplySerials << config.serial;
            addresses << config.address.toIPv4Address();
            for (const SimulatedPort& port : config.ports) {
                for (const SimulatedFixture& fixture : port.fixtures) {
                    fixtureSerials << fixture.serial;
                    ++fixtures;
                }
            }
        }
        // A set drops duplicates, so its size equals the number of items only if no two are alike.
        QCOMPARE(supplySerials.size(), configs.size());
        QCOMPARE(addresses.size(), configs.size());
        QCOMPARE(fixtureSerials.size(), fixtures);
    }

    // Stored addresses (0 is the first channel) one after the other by the
    // models' footprints, across all outputs of a supply.
    void fixturesFollowOneAnotherInTheUniverse_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QList<QList<int>>>("addresses"); // per output

        // The footprints here are 5, 5, 6, 2 and 3 channels, which gives 0, 5, 10, 16 and 18. The
        // next output goes on at 18 + 3 = 21 rather than starting again at 0.
        QTest::newRow("models of every footprint, two outputs")
            << "plain:ports=2,fixtures=2*beamora-hxt+1*tk-beamora-kordane+1*lorvan-rz+1*pellis"
            << QList<QList<int>>{{0, 5, 10, 16, 18}, {21, 26, 31, 37, 39}};
        QTest::newRow("protocol 1")
            << "plain:protocol=1,ports=2,fixtures=3*lorvan" << QList<QList<int>>{{0, 3, 6}, {9, 12, 15}};
        QTest::newRow("the usual fixtures") << "plain:ports=1" << QList<QList<int>>{{0, 3}};
    }

    void fixturesFollowOneAnotherInTheUniverse()
    {
        QFETCH(QString, group);
        QFETCH(QList<QList<int>>, addresses);
        RigPlan plan;
        QString why;
        QVERIFY2(plan.addSupplies(group, &why), qPrintable(why));
        const QList<SupplyConfig> configs = built(plan, &why);
        QCOMPARE(configs.size(), 1);
        // One inner list per output, in the order of the configuration, so a fixture on the wrong
        // output fails just as a wrong address does.
        QList<QList<int>> stored;
        for (const SimulatedPort& port : configs.first().ports) {
            stored << QList<int>();
            for (const SimulatedFixture& fixture : port.fixtures)
                stored.last() << fixture.storedAddress();
        }
        QCOMPARE(stored, addresses);
    }

    // More fixtures than the universe holds: the one that would run past
    // its last channel starts over at the first.
    void aFullUniverseStartsOver()
    {
        RigPlan plan;
        QString why;
        QVERIFY(plan.addSupplies(QStringLiteral("plain:ports=1,fixtures=86*tk-beamora-kordane"), &why));
        const QList<SupplyConfig> configs = built(plan, &why);
        QCOMPARE(configs.size(), 1);
        const QList<SimulatedFixture>& fixtures = configs.first().ports.first().fixtures;
        QCOMPARE(fixtures.size(), 86);
        // Each fixture takes 6 channels. Number 84 starts at 84 * 6 = 504 and ends at 509; number
        // 85 would need 510 to 515, past the last channel 511, and so gets 0.
        QCOMPARE(fixtures.at(84).storedAddress(), 504);
        QCOMPARE(fixtures.at(85).storedAddress(), 0);
    }

    // Last: the facade keeps every device it has found for the process.
    void theLibraryFindsTheBuiltInRig()
    {
        RigPlan plan;
        QString why;
        QVERIFY(plan.addBuiltInRig(&why));
        const QList<SupplyConfig> configs = built(plan, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        // The device library's types: a Raylink device of no special class
        // reports 0; the others their own.
        const QSet<quint32> everyClass = {0, 2, 3, 4, 9, 10, 11};
        // Types and protocols are collected over the whole rig and compared after the loop,
        // because no single supply can show that every class is there.
        QSet<quint32> types;
        QSet<int> protocols;
        ZRRigcore::Rigcore& facade = rig.facade();
        for (const SupplyConfig& config : configs) {
            const int uid = rig.discover(config);
            QVERIFY2(uid >= 0, config.name.constData());
            types << facade.getDeviceProperty(uid, QStringLiteral("device_type")).toUInt();
            protocols << config.protocolVersion;

            // Outputs: as the supply lists them, or as the library assumes
            // for protocol 1.
            QCOMPARE(facade.getDeviceMaxPortNumber(uid), config.ports.size());
            // The supply just discovered is the last one the simulator holds, so this lookup has
            // to follow discover() within the same pass.
            SimulatedSupply* supply = rig.simulator().supply(rig.simulator().supplyCount() - 1);
            facade.discoverLights(uid);
            // The scan's exchange has to be over before the fixture lists are read, or they could
            // still be incomplete.
            QVERIFY(rig.settle(supply));
            if (config.protocolVersion == 2) {
                for (int output = 0; output < config.ports.size(); ++output)
                    QCOMPARE(sorted(facade.portFixtureList(uid, output)), serialsOn(config.ports.at(output)));
            } else {
                // A protocol-1 scan names no output: the library puts every
                // fixture on the first.
                QList<quint64> all;
                for (const SimulatedPort& port : config.ports)
                    all << serialsOn(port);
                QCOMPARE(sorted(facade.portFixtureList(uid, 0)), sorted(all));
            }
        }
        // Equality works both ways: a class missing from the rig fails, and so does a type not
        // listed above.
        QCOMPARE(types, everyClass);
        // Both protocols have to occur, which also proves that both branches of the loop have run.
        QCOMPARE(protocols, (QSet<int>{1, 2}));
    }
};

VERDALO_TEST_MAIN(RigPlanTest)
#include "tst_rigplan.moc"
