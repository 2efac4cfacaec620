// The address map in the started program over the real device library and
// a simulated supply with four fixtures on one output: opening the map
// discovers them and reads the addresses and footprints their EEPROMs hold,
// a row selected in the table lights its fixture, and Done hands the output
// back to the effects.

#include "addressing/dmxmapwidget.h"
#include "simulatedrig.h"
#include "startedprogram.h"
#include "verdaloprotestaccess.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SupplyConfig;

namespace {

// Plans four fixtures, starts the program beside a supply that carries them, and checks both what
// the map window displays and which frames reach the simulator. One window serves the whole run,
// and Qt Test calls the slots in the order they are declared. That order matters: the first test
// opens the map, the second selects a row in it, and the third closes it. The helpers look the map
// and its table up afresh on each call and turn rows and datagrams into plain lists to compare.
const int LightStartCode = 222;
const int MultiChannelByte = 0x35;
const int SixteenBitByte = 0x6E; // 0: on

// The address is 0-based while the table shows it 1-based, so 10 here is expected as 11 there.
struct Planned {
    quint32 serial;
    quint16 address;
    bool multiChannel;
    bool sixteenBit;
};

// The modes set the footprint the table must show: 3 channels with both off, 6 with multi-channel,
// 12 with 16-bit as well. The last fixture would take DMX channels 511 to 513, past the 512 of a
// universe, and its row is expected at 1 with a delta mark.
const Planned Fixtures[] = {
    {0x83000001u, 0, false, false},
    {0x83000002u, 10, true, false},
    {0x83000003u, 30, true, true},
    {0x83000004u, 510, false, false},
};

} // namespace

// QObject comes first because moc requires it of the bases; the StartedProgram base keeps one rig,
// user and window for the whole run.
class AddressMapEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    DmxMapWidget* mapWindow()
    {
        // Hidden windows are among the top-level widgets too, so the map is still found after Done
        // has hidden it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* map = qobject_cast<DmxMapWidget*>(widget))
                return map;
        }
        return nullptr;
    }

    QTableView* table() { return mapWindow()->findChild<QTableView*>(QStringLiteral("tableView")); }

    // The table's rows as "serial dmx channels", in serial order.
    QStringList rows()
    {
        QAbstractItemModel* model = table()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, 1).data().toString() + QLatin1Char(' ') + model->index(row, 2).data().toString()
                    + QLatin1Char(' ') + model->index(row, 3).data().toString();
        }
        // Sorting frees the comparison from the table's own row order; the serials all have eight
        // digits, so text order is serial order.
        texts.sort();
        return texts;
    }

    // The channel data of the frames with this start code the supply took.
    QList<QByteArray> framesWithStartCode(int startCode)
    {
        QList<QByteArray> frames;
        for (const ReceivedDatagram& datagram : rig.simulator().datagrams()) {
            PortOutFrame frame;
            // Datagrams that do not parse as output frames are skipped, and the channel data is
            // cut to the frame's stated length before it is compared.
            if (PortOutFrame::parse(datagram, &frame) && frame.startCode == startCode)
                frames << frame.channels.left(frame.length);
        }
        return frames;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        SupplyConfig supply = SupplyConfig::numbered(1, 2, 1, 0);
        for (const Planned& planned : Fixtures) {
            SimulatedFixture fixture = SimulatedFixture::withAddress(planned.serial, planned.address);
            fixture.setByte(MultiChannelByte, planned.multiChannel ? 1 : 0);
            // This byte is inverted: 0 turns 16-bit mode on, 1 turns it off.
            fixture.setByte(SixteenBitByte, planned.sixteenBit ? 0 : 1);
            supply.ports[0].fixtures.append(fixture);
        }
        QVERIFY2(rig.addSupply(supply), qPrintable(rig.errorText()));
        // The supply has to be on the rig by now, since opening the window waits for its first
        // discovery to be answered.
        QVERIFY(openWindow());
        QTRY_COMPARE(manager().getCurrentDeviceUID(), rig.uidOf(supply.serial));
    }

    void cleanupTestCase() { close(); }

    void theMapListsWhatTheFixturesHold()
    {
        window->findChild<QPushButton*>(QStringLiteral("mapFixturesButton"))->click();
        QVERIFY(mapWindow());
        QTRY_VERIFY(mapWindow()->isVisible());
        // The rows are read again on each retry, so the table may fill while discovery and the
        // EEPROM reads go on.
        QTRY_COMPARE_WITH_TIMEOUT(rows(),
                                  (QStringList{"83000001 1 3", "83000002 11 6", "83000003 31 12",
                                               "83000004 1 \u0394 3"}),
                                  30000);
        // The progress dialog may be gone or merely hidden; testing for an empty list first keeps
        // the second lookup from dereferencing null.
        QTRY_VERIFY_WITH_TIMEOUT(mapWindow()->findChildren<QProgressDialog*>().isEmpty()
                                     || !mapWindow()->findChild<QProgressDialog*>()->isVisible(),
                                 15000);
    }

    void aSelectedRowLightsItsFixture()
    {
        // Drops the frames from opening the map, so that what is found below came after this
        // point.
        rig.simulator().clearDatagrams();
        QAbstractItemModel* model = table()->model();
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 1).data().toString() == QLatin1String("83000002"))
                row = r;
        }
        QVERIFY(row >= 0);
        table()->selectionModel()->select(model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(rig.simulator().flush(rig.simulator().supply(0)->index()));
        // Exactly one light frame is expected, and it begins with the selected fixture's serial,
        // 83 00 00 02.
        QCOMPARE(framesWithStartCode(LightStartCode),
                 QList<QByteArray>{QByteArray::fromHex("83000002FFFFFFFF00FF00")});
    }

    void doneHandsTheOutputBackToTheEffects()
    {
        QTimer* effects = VerdaloProTestAccess::effectTimer(*window);
        // The effects must be stopped while the map is open, or finding them active after Done
        // would prove nothing.
        QVERIFY(!effects->isActive());
        mapWindow()->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        QVERIFY(!mapWindow()->isVisible());
        QTRY_VERIFY(effects->isActive());
        // Cleared once the timer runs, so a frame with start code 0, DMX's code for ordinary
        // channel data, must have arrived after the handover.
        rig.simulator().clearDatagrams();
        QTRY_VERIFY_WITH_TIMEOUT(!framesWithStartCode(0).isEmpty(), 5000);
    }
};

QTEST_MAIN(AddressMapEndToEndTest)
#include "tst_addressmapendtoend.moc"
