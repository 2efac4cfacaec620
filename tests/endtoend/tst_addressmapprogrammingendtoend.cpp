// Programming from the address map in the started program, over the real
// device library and a simulated supply with four fixtures on one output:
// spread on the map and programmed, each fixture's EEPROM holds its new
// address, the serial-number list gains the four, the reopened map reads
// them back unmoved, and the export lists them.

#include "addressing/dmxmapwidget.h"
#include "addressing/serialnumberframe.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "verdaloprotestaccess.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

// Takes four fixtures through a full round: read into the map, spread, programmed, read back and
// exported. The addresses the map plans are taken from its table before programming and then serve
// as the yardstick for the EEPROMs, the reopened map and the exported file. The second test
// continues from the window and the stored addresses the first one leaves, so the two depend on
// their order. Signals of the map window are emitted directly to start its actions, and the
// answers to its prompts are queued beforehand.
const quint32 Serials[] = {0x83000011u, 0x83000012u, 0x83000013u, 0x83000014u};
// 0-based and far apart, so the spread has to move at least three of the four; the map first shows
// them as 101, 201, 301 and 401.
const quint16 Before[] = {100, 200, 300, 400};
const int MultiChannelByte = 0x35;
const int SixteenBitByte = 0x6E; // 0: on

} // namespace

class AddressMapProgrammingEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    QTemporaryDir folder;

    // Also finds the map while it is hidden; null when no such window exists.
    DmxMapWidget* mapWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* map = qobject_cast<DmxMapWidget*>(widget))
                return map;
        }
        return nullptr;
    }

    QAbstractItemModel* table() { return mapWindow()->findChild<QTableView*>(QStringLiteral("tableView"))->model(); }

    // The table's rows as "serial dmx channels", in serial order.
    QStringList rows()
    {
        QAbstractItemModel* model = table();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 1).data().toString() + QLatin1Char(' ') + model->index(row, 2).data().toString()
                    + QLatin1Char(' ') + model->index(row, 3).data().toString();
        texts.sort();
        return texts;
    }

    // Opens the map and returns once the table shows the expected rows and no progress dialog is
    // in view, so the caller can act on a finished map.
    void openMap(const QStringList& expected)
    {
        window->findChild<QPushButton*>(QStringLiteral("mapFixturesButton"))->click();
        QVERIFY(mapWindow());
        QTRY_VERIFY(mapWindow()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(rows(), expected, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(mapWindow()->findChildren<QProgressDialog*>().isEmpty()
                                     || !mapWindow()->findChild<QProgressDialog*>()->isVisible(),
                                 15000);
    }

    // Where the map puts each fixture, 0-based, by serial.
    QHash<quint32, int> mapAddresses()
    {
        QHash<quint32, int> addresses;
        QAbstractItemModel* model = table();
        for (int row = 0; row < model->rowCount(); ++row) {
            const quint32 serial = model->index(row, 1).data().toString().toUInt(nullptr, 16);
            // The text before the first space is the 1-based address, which leaves out a mark
            // behind it; "101" becomes 100.
            addresses.insert(serial, model->index(row, 2).data().toString().section(QLatin1Char(' '), 0, 0).toInt() - 1);
        }
        return addresses;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY2(start(), qPrintable(rig.errorText()));
        SupplyConfig supply = SupplyConfig::numbered(1, 2, 1, 0);
        for (int i = 0; i < 4; ++i) {
            // Three channels each: multi-channel and 16-bit modes off.
            SimulatedFixture fixture = SimulatedFixture::withAddress(Serials[i], Before[i]);
            fixture.setByte(MultiChannelByte, 0);
            fixture.setByte(SixteenBitByte, 1);
            supply.ports[0].fixtures.append(fixture);
        }
        QVERIFY2(rig.addSupply(supply), qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        QTRY_COMPARE(manager().getCurrentDeviceUID(), rig.uidOf(supply.serial));
    }

    void cleanupTestCase() { close(); }

    void spreadAndProgrammedFixturesHoldTheirNewAddresses()
    {
        openMap({"83000011 101 3", "83000012 201 3", "83000013 301 3", "83000014 401 3"});
        Q_EMIT mapWindow()->addAllFixtures();
        Q_EMIT mapWindow()->doDistributeAllFixtures();
        // Taken before programming, so the EEPROMs are compared with what the map showed at that
        // moment.
        const QHash<quint32, int> planned = mapAddresses();
        QList<int> spread = planned.values();
        std::sort(spread.begin(), spread.end());
        // Four fixtures of three channels packed from 0 start at 0, 3, 6 and 9. The values are
        // sorted because the test does not demand which fixture gets which address.
        QCOMPARE(spread, (QList<int>{0, 3, 6, 9}));

        // Queued ahead of the emit, because the confirmation is asked while programming runs.
        user->answerButton(QMessageBox::Yes);
        {
            // Lives for the programming alone, so the total checked below holds no waits from
            // elsewhere in the test.
            SleepRecorder sleeps;
            Q_EMIT mapWindow()->programAddresses();
            QVERIFY(sleeps.totalMs() > 0);
        }
        // The simulator is flushed before its fixtures' stored addresses are read.
        QVERIFY(rig.simulator().flush(rig.simulator().supply(0)->index()));
        // Comparing the whole list also proves that no second prompt came up.
        QCOMPARE(user->titles(), QStringList{"Program Addresses"});
        // Both sides are 0-based, so no offset is applied here.
        for (quint32 serial : Serials)
            QCOMPARE(storedAddress(serial), planned.value(serial));
        QVERIFY(mapWindow()->isEnabled());

        auto* list = window->findChild<SerialNumberFrame*>();
        QVERIFY(list);
        QCOMPARE(list->findChild<QTableWidget*>(QStringLiteral("snTableWidget"))->rowCount(), 4);
    }

    void theReopenedMapShowsThemUnmovedAndExportsThem()
    {
        // Read while the map from the previous test is still open, before Done and the reopening
        // load the table anew.
        const QHash<quint32, int> planned = mapAddresses();
        mapWindow()->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        QVERIFY(!mapWindow()->isVisible());

        QStringList expected;
        // Written as rows() writes a row: a fixture planned at 3 is expected at DMX address 4 with
        // 3 channels.
        for (quint32 serial : Serials)
            expected << QStringLiteral("%1 %2 3").arg(serial, 0, 16).arg(planned.value(serial) + 1);
        // rows() returns sorted text, so the expected list must be sorted the same way.
        expected.sort();
        openMap(expected);

        Q_EMIT mapWindow()->addAllFixtures();
        const QString file = folder.filePath(QStringLiteral("rig.csv"));
        // Clears the script before the file answer is queued; the other way round the answer could
        // be lost with the rest.
        user->clear();
        user->answerFile(file);
        Q_EMIT mapWindow()->exportFixtures();

        QFile exported(file);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = exported.readAll().split('\n');
        QCOMPARE(lines.size(), 6); // header, four fixtures, the empty rest after the last line feed
        for (quint32 serial : Serials) {
            // The comma after the address ends the match there: without it, address 1 would also
            // match a line holding 10, and the spread yields both.
            const QByteArray start = QStringLiteral("%1,%2,").arg(serial, 0, 16).arg(planned.value(serial) + 1).toLatin1();
            // Any line may match, so the order of fixtures in the file is left open.
            QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray& l) { return l.startsWith(start); }),
                     start.constData());
        }
        mapWindow()->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
    }
};

QTEST_MAIN(AddressMapProgrammingEndToEndTest)
#include "tst_addressmapprogrammingendtoend.moc"
