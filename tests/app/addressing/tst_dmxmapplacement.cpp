// A fixture the user has put on the address map while its values are still
// arriving, over the fake device library with the real map window: a reply
// that changes its channel count or reports the address it holds leaves it
// where the user put it, on the grid, and programming and the export take
// it from there. A discovered fixture's cells draw their label only once
// the map paints them.

#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapview.h"
#include "controllers/productresourcelibrary.h"
#include "mapcontrollerbed.h"
#include "maptestbed.h"

#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Setting = ZRRigcore::FixtureEeprom::Setting;

namespace {

// A maker's fixture of three base channels, and one placed beside it.
const quint64 Placed = Q_UINT64_C(0x83000042);
const quint64 Neighbour = Q_UINT64_C(0x83000043);
const int HeldAddress = 10;

} // namespace

class TestDmxMapPlacement : public QObject
{
    Q_OBJECT

private:
    MapControllerBed bed;

    DmxMapScene* scene() { return bed.window()->findChild<DmxMapScene*>(); }

    // Listed at the address it holds, then dropped on the map at another.
    DmxMapFixture* listAndPlace(quint64 sn, int stored, int placedAt)
    {
        auto* fixture = new DmxMapFixture(bed.model(), QStringLiteral("F"), sn, 3, stored);
        if (!bed.model()->addFixture(fixture)) {
            delete fixture;
            return nullptr;
        }
        Q_EMIT bed.window()->fixtureDropped(sn, placedAt);
        return fixture;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_dmxmapplacement"));
    }

    void init()
    {
        bed.start();
        bed.device->setDeviceName(QStringLiteral("Hall"));
        bed.device->setProperty("ip", QStringLiteral("10.0.0.5"));
        bed.show();
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), true);
        FakeRigcore::setResult(QStringLiteral("fixtureProgramDMXAddress"), true);
        FakeRigcore::setResult(QStringLiteral("fixtureReset"), true);
    }

    void cleanup() { bed.stop(); }

    void aReplyLeavesAPlacedFixtureWhereItStands_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("placedAt");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("stored");

        const int multiChannel = int(Setting::MultiChannelMode);
        const int sixteenBit = int(Setting::SixteenBitMode);
        const int dmxAddress = int(Setting::DmxAddress);
        QTest::newRow("multi-channel mode on") << multiChannel << 1 << 40 << 6 << 40 << HeldAddress;
        QTest::newRow("16-bit mode on") << sixteenBit << 1 << 40 << 6 << 40 << HeldAddress;
        // Only as far back as the new cells need to stay in the universe.
        QTest::newRow("multi-channel mode on at the end") << multiChannel << 1 << 509 << 6 << 506 << HeldAddress;
        QTest::newRow("multi-channel mode off") << multiChannel << 0 << 40 << 3 << 40 << HeldAddress;
        QTest::newRow("dmx_address") << dmxAddress << 12 << 40 << 3 << 40 << 12;
        QTest::newRow("dmx_address where the fixture would not fit") << dmxAddress << 510 << 40 << 3 << 40 << 510;
    }

    void aReplyLeavesAPlacedFixtureWhereItStands()
    {
        QFETCH(int, setting);
        QFETCH(int, value);
        QFETCH(int, placedAt);
        QFETCH(int, channels);
        QFETCH(int, address);
        QFETCH(int, stored);
        DmxMapFixture* neighbour = listAndPlace(Neighbour, 200, 200);
        DmxMapFixture* fixture = listAndPlace(Placed, HeldAddress, placedAt);
        QVERIFY(fixture && neighbour);
        QVERIFY(fixture->isOnMap());

        bed.replyKnown(Placed, Setting(setting), value);

        QVERIFY(fixture->isOnMap());
        QCOMPARE(fixture->numChannels(), channels);
        QCOMPARE(fixture->dmxAddress(), address);
        QCOMPARE(fixture->storedDmxAddress(), stored);
        QCOMPARE(channelsOf(fixture), consecutive(address, channels));
        // On the grid where the map shows that channel, drawn as every
        // other fixture's cells are.
        const DmxMapChannel* model = neighbour->channels().first();
        for (const DmxMapChannel* cell : fixture->channels()) {
            QCOMPARE(cell->scene(), scene());
            QVERIFY(cell->isVisible());
            QCOMPARE(cell->pos(), scene()->channelPosition(cell->channel()));
            QCOMPARE(cell->cellScale(), scene()->scale());
            QCOMPARE(cell->color(), model->color());
            QCOMPARE(cell->zValue(), static_cast<double>(Placed));
            QCOMPARE(scene()->fixtureCellsOn(cell->channel()), 1);
        }
        int cells = 0;
        int selected = 0;
        scene()->countFixtureCells(cells, selected);
        QCOMPARE(cells, channels + 3);

        // Programming and the export take the fixture from where it stands.
        FakeRigcore::clearCalls();
        bed.prompts->clear();
        bed.prompts->answerButton(QMessageBox::Yes);
        Q_EMIT bed.window()->programAddresses();
        QCOMPARE(programCalls(), QStringList{QStringLiteral("83000042>%1").arg(address)});
        QCOMPARE(fixture->storedDmxAddress(), address);

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("map.csv"));
        bed.prompts->clear();
        bed.prompts->answerFile(file);
        Q_EMIT bed.window()->exportFixtures();
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        const QByteArray name = ProductResourceLibrary::instance().fixtureModelName(Placed).toLatin1();
        QVERIFY(lines.contains("83000042," + QByteArray::number(address + 1) + "," + name + ",Hall,10.0.0.5"));
    }

    // A discovered fixture is listed in the table and its cells draw nothing
    // while the window paints; put on the map, they draw their label when
    // the map first paints them.
    void aDiscoveredFixtureIsDrawnWhenFirstPainted()
    {
        Q_EMIT bed.manager->discoveredFixture(Placed);
        DmxMapFixture* fixture = bed.listed(Placed);
        QVERIFY(fixture);
        auto* view = bed.window()->findChild<DmxMapView*>();
        QVERIFY(view && view->isVisible());
        bed.window()->grab();
        for (const DmxMapChannel* cell : fixture->channels()) {
            QVERIFY(!cell->scene());
            QVERIFY(!cell->isLabelDrawn());
        }

        Q_EMIT bed.window()->fixtureDropped(Placed, 0);
        QVERIFY(fixture->isOnMap());
        for (const DmxMapChannel* cell : fixture->channels()) {
            QCOMPARE(cell->scene(), scene());
            QVERIFY(!cell->isLabelDrawn());
        }
        view->viewport()->grab();
        for (const DmxMapChannel* cell : fixture->channels())
            QVERIFY(cell->isLabelDrawn());
    }
};

QTEST_MAIN(TestDmxMapPlacement)
#include "tst_dmxmapplacement.moc"
