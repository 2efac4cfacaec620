// The address map window on real widgets over the fake device library: its
// form, the action menu, zoom, the signals it gives its controller, the
// cells it keeps on the map, the frames of the map selection, and the
// dialogs it runs through the prompts seam.

#include "addressing/addfixturesdlg.h"
#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapview.h"
#include "addressing/fixturetable.h"
#include "addressing/moveallfixturesdlg.h"
#include "common/settingskeys.h"
#include "maptestwindow.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

// entryDialog keeps serial lists in a data column and reads a quint16 list back out of a spied
// signal, so QVariant must know both types.
Q_DECLARE_METATYPE(QList<quint64>)
Q_DECLARE_METATYPE(QList<quint16>)

namespace {

// Object names in menu order. form() looks each one up and compares the texts by position, so a
// new entry needs its text at the same place there.
const char* const MenuActions[] = {"addAllAction",  "removeAllAction",  "addFixturesAction", "importFixturesAction",
                                   "moveAllAction", "distributeAction", "sortAction",        "exportAction"};

// The action menu as it opens after a press on its button: the names of
// the enabled actions, in menu order.
QStringList enabledActionsOnPress(MapWindow& map)
{
    // The result lists enabled actions only. When no menu came up, the marker "(menu not opened)"
    // is returned instead, so an absent menu never looks like a menu with every action disabled.
    QStringList enabled;
    bool opened = false;
    // Queued before the press on purpose: a menu that opens inside the press may run its own event
    // loop, and mousePress then returns only after the menu has closed. The timer fires in that
    // loop, while the menu can still be read.
    QTimer::singleShot(0, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Set only when the active popup really is a QMenu; any other case leaves it false and
        // leads to the marker.
        opened = true;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->objectName();
        }
        // Closing ends the menu's loop, if it runs one, and so lets the mouse press return.
        menu->close();
    });
    auto* button = map.widget<QPushButton>("actionButton");
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    if (!opened)
        return {QStringLiteral("(menu not opened)")};
    return enabled;
}

// The spy recorded only the pointer, not the bytes behind it, so this copies what the buffer holds
// at the time of the call. Read a frame before a later tick can fill the buffer again.
QByteArray bufferOf(const QSignalSpy& spy, int emission)
{
    const auto* bytes = spy.at(emission).at(0).value<const unsigned char*>();
    return QByteArray(reinterpret_cast<const char*>(bytes), DmxMapScene::Channels);
}

// Runs the timer's work by hand. The slot is found by name at run time, so renaming it breaks this
// call without a compile error and QVERIFY reports it. Window and test share a thread, so the call
// is direct and a frame it sends is already in the spies on return. A failed QVERIFY leaves only
// this helper; the calling test goes on.
void tick(DmxMapWidget& window)
{
    QVERIFY(QMetaObject::invokeMethod(&window, "updateBuffer"));
}

} // namespace

Q_DECLARE_METATYPE(const unsigned char*)

class TestDmxMapWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy looks argument types up by name at run time, so the pointer type has to be
        // registered before the first spy on bufferUpdated is made, or the spy could not record
        // the argument.
        qRegisterMetaType<const unsigned char*>("const unsigned char*");
        qRegisterMetaType<QList<quint64>>();
        qRegisterMetaType<QList<quint16>>();
    }

    // Runs before each test and each data row. Without it the interval that bufferTimerInterval
    // stores would reach the windows of later tests, which count on the default of 50 ms.
    void init() { QSettings().clear(); }

    // Checks the window as it is built, before it is shown and with an empty fixture list.
    void form()
    {
        MapWindow map;
        DmxMapWidget& w = *map.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Address Fixtures"));
        QCOMPARE(w.windowModality(), Qt::ApplicationModal);
        QVERIFY(w.isWindow());
        QCOMPARE(w.startMessage(), QStringLiteral("Starting Address Fixtures"));
        auto* button = map.widget<QPushButton>("actionButton");
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->iconSize(), QSize(23, 18));
        // Both images are converted to ARGB32 first, because QImage treats two images of different
        // formats as unequal even when their pixels look the same.
        const QImage icon = button->icon().pixmap(QSize(23, 18)).toImage();
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(":/VerdaloPro/Resources/action.png")).convertToFormat(QImage::Format_ARGB32));
        auto* zoom = map.widget<QComboBox>("zoomComboBox");
        QStringList items;
        for (int i = 0; i < zoom->count(); ++i)
            items << zoom->itemText(i);
        QCOMPARE(items, (QStringList{"50%", "75%", "100%", "150%", "200%"}));
        QCOMPARE(zoom->currentText(), QStringLiteral("100%"));
        // The scale is the percentage divided by 100, so the initial "100%" has to go with exactly
        // 1.0.
        QCOMPARE(w.mapScene()->scale(), 1.0);
        QCOMPARE(map.widget<QPushButton>("programAddressesButton")->text(), QStringLiteral("Program Addresses..."));
        QCOMPARE(map.widget<QPushButton>("doneButton")->text(), QStringLiteral("Done"));
        QCOMPARE(map.widget<DmxMapView>("mapView")->scene(), w.mapScene());
        // An empty map already holds one background cell for each DMX channel; fixture cells come
        // on top of these.
        QCOMPARE(w.mapScene()->backgroundChannels().size(), DmxMapScene::Channels);

        auto* table = map.widget<FixtureTable>("tableView");
        // The table shows the proxy itself, not the model behind it, so the row numbers used on
        // the table are positions in the sorted order.
        QCOMPARE(table->model(), &map.list.proxy);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(table->isSortingEnabled());
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 2);
        QVERIFY(table->dragEnabled());
        QVERIFY(!table->verticalHeader()->isVisible());

        // The timer already runs although the window was never shown. The interval is the default,
        // because init() has emptied the settings.
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 50);

        QStringList texts;
        // Collected in the order of MenuActions, so the comparison ties each object name to its
        // text.
        for (const char* name : MenuActions)
            texts << map.action(name)->text();
        QCOMPARE(texts, (QStringList{"&Add all fixtures to the map", "&Remove all fixtures from the map",
                                     "Add fi&xtures to the list...", "&Import fixtures to the list...",
                                     "&Move all fixtures on the map to one DMX address...",
                                     "&Distribute all fixtures on the map to unique DMX addresses",
                                     "&Sort all fixtures in the list from first to last...",
                                     "&Export list of fixtures and DMX addresses..."}));
    }

    void bufferTimerInterval_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("interval");
        // An invalid QVariant stands for a setting that was never written. A stored text that is
        // no number has to give the same default of 50, not an interval of 0.
        QTest::newRow("none stored") << QVariant() << 50;
        QTest::newRow("stored 100") << QVariant(100) << 100;
        QTest::newRow("not a number") << QVariant(QStringLiteral("fast")) << 50;
    }

    void bufferTimerInterval()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, interval);
        // The setting has to be in place before the window is built, since the interval is checked
        // right after construction with nothing in between that could load it again.
        if (stored.isValid())
            QSettings().setValue(MainWindowKeys::TimerInterval, stored);
        MapWindow map;
        QCOMPARE(map.window->timer()->interval(), interval);
    }

    void actionMenu_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("onMap");
        QTest::addColumn<QStringList>("enabled");
        // The two actions that fill the list are enabled in every row. Adding all and sorting need
        // at least one listed fixture; removing, moving, distributing and exporting need at least
        // one on the map. In the last row one of two fixtures is on the map, and adding all is
        // still offered for the other.
        QTest::newRow("empty") << 0 << 0 << QStringList{"addFixturesAction", "importFixturesAction"};
        QTest::newRow("rows, none on the map")
            << 2 << 0 << QStringList{"addAllAction", "addFixturesAction", "importFixturesAction", "sortAction"};
        QTest::newRow("one on the map")
            << 2 << 1
            << QStringList{"addAllAction",     "removeAllAction", "addFixturesAction", "importFixturesAction",
                           "moveAllAction",    "distributeAction", "sortAction",       "exportAction"};
    }

    void actionMenu()
    {
        QFETCH(int, rows);
        QFETCH(int, onMap);
        QFETCH(QStringList, enabled);
        MapWindow map;
        for (int i = 0; i < rows; ++i) {
            // Three channels each, three addresses apart: F0 takes 0 to 2 and F1 takes 3 to 5, so
            // the fixtures don't overlap.
            DmxMapFixture* fixture = map.list.add(QStringLiteral("F%1").arg(i), quint64(0x10 + i), 3, i * 3);
            // The first onMap fixtures are placed; the others stay in the list only.
            if (i < onMap)
                map.window->addFixtureToScene(fixture);
        }
        QVERIFY(map.show());
        QCOMPARE(enabledActionsOnPress(map), enabled);
    }

    void disabledButtonOpensNoMenu()
    {
        MapWindow map;
        QVERIFY(map.show());
        auto* button = map.widget<QPushButton>("actionButton");
        // Disabled after the window is shown, so the press reaches a visible button that must
        // ignore it, and the helper answers with its marker.
        button->setEnabled(false);
        QCOMPARE(enabledActionsOnPress(map), QStringList{"(menu not opened)"});
    }

    void actionsGiveSignals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("signal");
        // The signals are kept as SIGNAL() strings, because a data column can hold a string but
        // not member pointers of differing types. A misspelt name is therefore found only when the
        // spy is made.
        QTest::newRow("add all") << "addAllAction" << QByteArray(SIGNAL(addAllFixtures()));
        QTest::newRow("remove all") << "removeAllAction" << QByteArray(SIGNAL(removeAllFixtures()));
        QTest::newRow("distribute") << "distributeAction" << QByteArray(SIGNAL(doDistributeAllFixtures()));
        QTest::newRow("sort") << "sortAction" << QByteArray(SIGNAL(sortFixtures()));
        QTest::newRow("export") << "exportAction" << QByteArray(SIGNAL(exportFixtures()));
    }

    void actionsGiveSignals()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, signal);
        MapWindow map;
        QSignalSpy spy(map.window.get(), signal.constData());
        // trigger() goes straight to the action, past the button and the menu. The list is empty
        // here and the signal is expected all the same: the window passes the request on and
        // leaves it to the receiver to find that there is nothing to do.
        map.action(action.toLatin1().constData())->trigger();
        QCOMPARE(spy.count(), 1);
    }

    void buttonsGiveSignals()
    {
        MapWindow map;
        QVERIFY(map.show());
        QSignalSpy program(map.window.get(), &DmxMapWidget::programAddresses);
        QSignalSpy finished(map.window.get(), &DmxMapWidget::dmxMapFinished);
        QTest::mouseClick(map.widget<QPushButton>("programAddressesButton"), Qt::LeftButton);
        QCOMPARE(program.count(), 1);
        // Programming the addresses must not end the window, so this is checked before Done is
        // clicked.
        QCOMPARE(finished.count(), 0);
        QTest::mouseClick(map.widget<QPushButton>("doneButton"), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
    }

    void zoomKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        // Each key moves to the neighbouring entry of the zoom list, not by a fixed amount: from
        // 100% plus leads to 150%, minus to 75%. At both ends the zoom stays instead of wrapping
        // round. The = and _ keys count as plus and minus, so zooming works whether or not Shift
        // goes with the key.
        QTest::newRow("in at 100%") << "100%" << int(Qt::Key_Plus) << "150%";
        QTest::newRow("in with = at 150%") << "150%" << int(Qt::Key_Equal) << "200%";
        QTest::newRow("in at 200% stays") << "200%" << int(Qt::Key_Plus) << "200%";
        QTest::newRow("out at 100%") << "100%" << int(Qt::Key_Minus) << "75%";
        QTest::newRow("out with _ at 75%") << "75%" << int(Qt::Key_Underscore) << "50%";
        QTest::newRow("out at 50% stays") << "50%" << int(Qt::Key_Minus) << "50%";
        QTest::newRow("Ctrl+0 at 150%") << "150%" << int(Qt::Key_0) << "100%";
        QTest::newRow("Ctrl+0 at 50%") << "50%" << int(Qt::Key_0) << "100%";
    }

    void zoomKeys()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, result);
        MapWindow map;
        QVERIFY(map.show());
        auto* zoom = map.widget<QComboBox>("zoomComboBox");
        zoom->setCurrentText(start);
        // Makes sure the start value was taken; otherwise the row would test the step from some
        // other zoom.
        QCOMPARE(zoom->currentText(), start);
        // The key goes to the window and not to the combo box, so it is the window's own shortcut
        // handling that is tested.
        QTest::keyClick(map.window.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(zoom->currentText(), result);
        QString percent = result;
        // Drops the percent sign: "150%" becomes "150" and the expected scale 1.5.
        percent.chop(1);
        QCOMPARE(map.window->mapScene()->scale(), percent.toDouble() / 100.0);
        // The map view is expected to hold the focus after the key, also in the rows where the
        // zoom was already at its end.
        QCOMPARE(QApplication::focusWidget(), map.widget<DmxMapView>("mapView"));
    }

    void wheelChangesNothing()
    {
        MapWindow map;
        QVERIFY(map.show());
        auto* zoom = map.widget<QComboBox>("zoomComboBox");
        // One notch up and two down. Where the style lets the wheel step a combo box, this would
        // go from 100% to 75%, back to 100% and on to 150%. The steps do not cancel out, so an
        // unblocked wheel shows in the final text.
        for (int delta : {120, -120, -120}) {
            QWheelEvent wheel(QPointF(5, 5), QPointF(zoom->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(zoom, &wheel);
        }
        QCOMPARE(zoom->currentText(), QStringLiteral("100%"));
        QCOMPARE(map.window->mapScene()->scale(), 1.0);
    }

    void closingLeavesItToTheController_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }

    void closingLeavesItToTheController()
    {
        QFETCH(bool, byEscape);
        MapWindow map;
        QVERIFY(map.show());
        QSignalSpy finished(map.window.get(), &DmxMapWidget::dmxMapFinished);
        // Escape is sent with Shift held, so the key has to work with that modifier too. In the
        // other row close() returns false, because the window turns the close event down.
        if (byEscape)
            QTest::keyClick(map.window.get(), Qt::Key_Escape, Qt::ShiftModifier);
        else
            QVERIFY(!map.window->close());
        QCOMPARE(finished.count(), 1);
        // The window only announces that it wants to finish. It stays visible until the receiver
        // of dmxMapFinished hides it, so a controller that ignores the signal leaves the window
        // open.
        QVERIFY(map.window->isVisible());
    }

    void moveDialog_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("emitted");
        // The dialog counts DMX addresses from 1 and the signal from 0, so 1 is sent as 0 and the
        // last address 512 as 511. Cancelling sends nothing, whatever the spin box holds.
        QTest::newRow("accepted with 1") << int(QDialog::Accepted) << 1 << QList<int>{0};
        QTest::newRow("accepted with 512") << int(QDialog::Accepted) << 512 << QList<int>{511};
        QTest::newRow("cancelled") << int(QDialog::Rejected) << 40 << QList<int>{};
    }

    void moveDialog()
    {
        QFETCH(int, result);
        QFETCH(int, value);
        QFETCH(QList<int>, emitted);
        MapWindow map;
        QSignalSpy spy(map.window.get(), SIGNAL(moveAllFixturesTo(int)));
        bool formSeen = false;
        // The answer has to be set up before the action is triggered, because the dialog is run
        // and answered within the trigger.
        map.user.answerDialog(result, [&](QDialog* dialog) {
            auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("spinBox"));
            // The form is checked before the value is changed, as the initial 1 is part of the
            // check. The outcome goes into a flag because a failing QVERIFY inside the lambda
            // would leave only the lambda, not the test.
            formSeen = dialog->windowTitle() == QStringLiteral("Move Fixtures") && spin->minimum() == 1
                       && spin->maximum() == 512 && spin->value() == 1;
            spin->setValue(value);
        });
        map.action("moveAllAction")->trigger();
        QVERIFY(formSeen);
        QCOMPARE(map.user.prompts().size(), 1);
        QCOMPARE(map.user.prompts().first().dialogClass, QStringLiteral("MoveAllFixturesDlg"));
        QCOMPARE(map.user.prompts().first().parent.data(), map.window.get());
        // Comparing the whole list of emissions covers a wrong value, a signal sent twice and a
        // signal sent after Cancel in one go.
        QList<int> got;
        for (const QList<QVariant>& args : spy)
            got << args.at(0).toInt();
        QCOMPARE(got, emitted);
    }

    void placingAndRemovingFixtures()
    {
        MapWindow map;
        QVERIFY(map.show());
        // The serial number has its top 32-bit set. As the z value it must come out as 2147488308;
        // going through a signed 32-bit number would make it negative and put the cells below the
        // others.
        DmxMapFixture* fixture = map.list.add(QStringLiteral("A"), 0x80001234, 3, 7);
        map.window->addFixtureToScene(fixture);
        QVERIFY(fixture->isOnMap());
        QVERIFY(fixture->isPlacedOnMap());
        for (DmxMapChannel* cell : fixture->channels()) {
            QCOMPARE(cell->scene(), map.window->mapScene());
            QCOMPARE(cell->zValue(), double(0x80001234));
            QCOMPARE(cell->color(), QColor(48, 48, 48));
            QCOMPARE(cell->cellScale(), map.window->mapScene()->scale());
        }
        int cells = 0;
        int selected = 0;
        // Counts fixture cells only. The scene also holds the background cells, and they must not
        // add to the 3.
        map.window->mapScene()->countFixtureCells(cells, selected);
        QCOMPARE(cells, 3);

        // Changes the current address without storing it, so the removal has something to take
        // back: from 100 to the 7 given when the fixture was added.
        fixture->setDmxAddress(100);
        auto* table = map.widget<FixtureTable>("tableView");
        table->selectRow(0);
        // Returns true because the fixture was on the map; the second removal below finds it gone
        // and returns false.
        QVERIFY(map.window->removeFixtureFromScene(fixture));
        QVERIFY(!fixture->isOnMap());
        // The two flags part here: isOnMap follows the cells in the scene, while isPlacedOnMap
        // stays set after the removal.
        QVERIFY(fixture->isPlacedOnMap());
        QCOMPARE(fixture->dmxAddress(), 7);
        QCOMPARE(fixture->channels().first()->scene(), nullptr);
        QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());

        // Selected once more so that the last check means something: the table selection is
        // cleared even when the removal finds nothing to remove.
        table->selectRow(0);
        QVERIFY(!map.window->removeFixtureFromScene(fixture));
        QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());
    }

    // The batch form ends where placing and removing one by one ends.
    void batchPlacementEndsAsSingle()
    {
        MapWindow single;
        MapWindow batch;
        QList<DmxMapFixture*> one;
        QList<DmxMapFixture*> many;
        for (int i = 0; i < 6; ++i) {
            // Channel counts run 2, 3, 4, 2, 3, 4 and addresses are 4 apart, so even the widest
            // fixtures only touch. Both windows get the same fixtures in the same order.
            one << single.list.add(QStringLiteral("F%1").arg(i), quint64(0x100 + i), 2 + i % 3, i * 4);
            many << batch.list.add(QStringLiteral("F%1").arg(i), quint64(0x100 + i), 2 + i % 3, i * 4);
        }
        for (DmxMapFixture* fixture : one)
            single.window->addFixtureToScene(fixture);
        batch.window->addFixturesToScene(many);
        // Describes each cell by background flag, channel, position and whether it can be
        // selected, which makes two scenes comparable as text. The cast relies on the scene
        // holding nothing but DmxMapChannel items; another item type would have to be filtered out
        // here first.
        auto placement = [](DmxMapWidget& w) {
            QStringList cells;
            for (QGraphicsItem* item : w.mapScene()->items(Qt::AscendingOrder)) {
                const auto* cell = static_cast<DmxMapChannel*>(item);
                cells << QStringLiteral("%1:%2:%3:%4:%5")
                             .arg(cell->isBackground())
                             .arg(cell->channel())
                             .arg(cell->pos().x())
                             .arg(cell->pos().y())
                             .arg(cell->flags() & QGraphicsItem::ItemIsSelectable ? 1 : 0);
            }
            // Sorted because the two ways of placing may add the cells in a different order, which
            // is not part of what is compared.
            cells.sort();
            return cells;
        };
        QCOMPARE(placement(*batch.window), placement(*single.window));
        for (DmxMapFixture* fixture : many)
            QVERIFY(fixture->isOnMap() && fixture->isPlacedOnMap());

        // Both windows get the same unsaved address, so the removal has to undo it on both sides.
        many[1]->setDmxAddress(300);
        one[1]->setDmxAddress(300);
        // many[3] is given twice but may count only once, hence 2 and not 3.
        QCOMPARE(batch.window->removeFixturesFromScene({many[1], many[3], many[3]}), 2);
        QVERIFY(single.window->removeFixtureFromScene(one[1]));
        QVERIFY(single.window->removeFixtureFromScene(one[3]));
        QCOMPARE(placement(*batch.window), placement(*single.window));
        // Back to the address from the list, 1 * 4, not the 300 set above.
        QCOMPARE(many[1]->dmxAddress(), 4);
    }

    void deleteTakesFixturesOff()
    {
        MapWindow map;
        QVERIFY(map.show());
        DmxMapFixture* first = map.list.add(QStringLiteral("A"), 0x11, 3, 5);
        DmxMapFixture* second = map.list.add(QStringLiteral("B"), 0x22, 4, 40);
        DmxMapFixture* untouched = map.list.add(QStringLiteral("C"), 0x33, 2, 80);
        map.window->addFixturesToScene({first, second, untouched});
        // The first fixture gets a new address and has its cells moved to it; the second gets only
        // the new address. Delete must bring both back to their stored addresses.
        first->setDmxAddress(20);
        first->moveChannels(0);
        second->setDmxAddress(60);
        QCOMPARE(first->channels().first()->channel(), 20);

        // Two cells of one fixture and one of another are selected, so Delete has to work by
        // fixture: each comes off once and whole, whichever of its cells were picked.
        first->channels().at(0)->setSelected(true);
        first->channels().at(1)->setSelected(true);
        second->channels().at(2)->setSelected(true);
        auto* view = map.widget<DmxMapView>("mapView");
        // Delete is sent to the map view, so the view gets the focus first.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);

        QVERIFY(!first->isOnMap());
        QVERIFY(!second->isOnMap());
        QVERIFY(untouched->isOnMap());
        QCOMPARE(first->storedDmxAddress(), 5);
        QCOMPARE(first->dmxAddress(), 5);
        QCOMPARE(second->storedDmxAddress(), 40);
        QCOMPARE(second->dmxAddress(), 40);
        for (DmxMapChannel* cell : first->channels() + second->channels())
            QCOMPARE(cell->scene(), nullptr);
        int cells = 0;
        int selected = 0;
        map.window->mapScene()->countFixtureCells(cells, selected);
        // The two cells left are those of the fixture that was not selected.
        QCOMPARE(cells, 2);
    }

    // A frame goes out on the tick after the selection changed, and only
    // then; never while the window is hidden.
    void oneBufferPerSelectionChange()
    {
        MapWindow map;
        QVERIFY(map.show());
        // From here on only tick() produces frames. A timeout of the running timer between two
        // checks would make the counts unreliable.
        map.window->timer()->stop();
        DmxMapFixture* fixture = map.list.add(QStringLiteral("A"), 0x11, 3, 10);
        map.window->addFixtureToScene(fixture);
        QSignalSpy buffers(map.window.get(), &DmxMapWidget::bufferUpdated);
        QSignalSpy selection(map.window.get(), &DmxMapWidget::mapSelectionChanged);
        tick(*map.window);
        tick(*map.window);
        // The two ticks before use up any frame that placing the fixture caused. Later counts are
        // compared with this base, so the test does not depend on whether there was one.
        const int idle = buffers.count();

        fixture->channels().at(1)->setSelected(true);
        QVERIFY(selection.count() >= 1);
        tick(*map.window);
        QCOMPARE(buffers.count(), idle + 1);
        // The frame is a full set of channels, counted from 0. The fixture starts at address 10
        // with three channels, so bytes 10 to 12 are at full and the rest stay 0, although only
        // the middle cell, channel 11, was clicked on.
        QByteArray expected(DmxMapScene::Channels, '\0');
        // A cell selects its whole fixture.
        expected[10] = expected[11] = expected[12] = char(255);
        QCOMPARE(bufferOf(buffers, buffers.count() - 1), expected);
        // Two more ticks with the same selection must add nothing.
        tick(*map.window);
        tick(*map.window);
        QCOMPARE(buffers.count(), idle + 1);

        // Hidden: the selection changes as the map closes; nothing goes out.
        map.window->hide();
        fixture->channels().at(1)->setSelected(false);
        map.window->removeFixtureFromScene(fixture);
        tick(*map.window);
        tick(*map.window);
        QCOMPARE(buffers.count(), idle + 1);
    }

    void timerSendsTheFrame()
    {
        MapWindow map;
        QVERIFY(map.show());
        DmxMapFixture* fixture = map.list.add(QStringLiteral("A"), 0x11, 3, 0);
        map.window->addFixtureToScene(fixture);
        QSignalSpy buffers(map.window.get(), &DmxMapWidget::bufferUpdated);
        // Two intervals of 50 ms fit into this wait, so a frame caused by placing the fixture has
        // gone out and is dropped before the selection is made.
        QTest::qWait(120);
        buffers.clear();
        fixture->channels().at(0)->setSelected(true);
        // Returns as soon as a frame arrives; the 5 seconds are only the limit for a slow machine.
        QVERIFY(buffers.wait(5000));
        QCOMPARE(buffers.count(), 1);
        QCOMPARE(bufferOf(buffers, 0).at(0), char(255));
        // Gives the timer about three more turns, in which the unchanged selection must not be
        // sent again.
        QTest::qWait(160);
        QCOMPARE(buffers.count(), 1);
    }

    // The map's selection is not reported back as a table selection.
    void mapSelectionIsNotRelayedAsTableSelection()
    {
        MapWindow map;
        QVERIFY(map.show());
        DmxMapFixture* fixture = map.list.add(QStringLiteral("A"), 0x11, 3, 0);
        map.window->addFixtureToScene(fixture);
        auto* table = map.widget<FixtureTable>("tableView");
        QSignalSpy tableSelection(map.window.get(), &DmxMapWidget::tableSelectionChanged);
        // Plays the controller's part: when the map selection changes, it selects a row in the
        // table. If the window reported that as tableSelectionChanged, map and table would keep
        // answering each other.
        connect(map.window.get(), &DmxMapWidget::mapSelectionChanged, table, [table]() { table->selectRow(0); });
        fixture->channels().at(0)->setSelected(true);
        QCOMPARE(tableSelection.count(), 0);
        // Shows that the row really was selected, so the missing signal is due to the window
        // holding it back and not to an unchanged table.
        QVERIFY(!table->selectionModel()->selectedIndexes().isEmpty());

        // A change that does not come from the map is reported as usual, so the silence lasts only
        // while the map's own change is handled.
        table->clearSelection();
        QCOMPARE(tableSelection.count(), 1);
    }

    void entryDialog_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<quint64>>("serials");
        // Serial numbers are typed in hexadecimal. The colon only separates the upper part, so
        // "4C4E:00001234" gives 0x4C4E00001234. An accepted but empty dialog is expected to behave
        // like Cancel: no signal at all.
        QTest::newRow("OK with two serials")
            << int(QDialog::Accepted) << QStringList{"12345678", "4C4E:00001234"}
            << QList<quint64>{0x12345678ULL, 0x4C4E00001234ULL};
        QTest::newRow("OK with nothing listed") << int(QDialog::Accepted) << QStringList{} << QList<quint64>{};
        QTest::newRow("Cancel") << int(QDialog::Rejected) << QStringList{"12345678"} << QList<quint64>{};
    }

    // The user types each serial number and adds it, as in the dialog.
    void entryDialog()
    {
        QFETCH(int, result);
        QFETCH(QStringList, typed);
        QFETCH(QList<quint64>, serials);
        MapWindow map;
        QVERIFY(map.show());
        QSignalSpy discovered(map.window.get(), &DmxMapWidget::fixturesManuallyDiscovered);
        QSignalSpy tries(map.window.get(), &DmxMapWidget::trySerialNumber);
        QSignalSpy blacks(map.window.get(), &DmxMapWidget::sendBlack);
        QStringList listed;
        map.user.answerDialog(result, [&](QDialog* dialog) {
            // Typing and clicking need a visible, active window, so the callback shows the dialog
            // itself.
            dialog->show();
            QApplication::setActiveWindow(dialog);
            // If the dialog does not become active, the callback gives up with an empty list, and
            // the size check after the trigger fails in the rows that type something.
            if (!QTest::qWaitForWindowActive(dialog))
                return;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("SN_lineEdit"));
            auto* add = dialog->findChild<QPushButton*>(QStringLiteral("addFromEnterButton"));
            for (const QString& text : typed) {
                // The click on the add button may have taken the focus, so each round gives it
                // back to the field and empties it.
                field->setFocus();
                field->clear();
                QTest::keyClicks(field, text);
                QTest::mouseClick(add, Qt::LeftButton);
            }
            // Read while the dialog is sure to exist; after the trigger has returned, only this
            // copy is used.
            listed.clear();
            for (quint64 sn : static_cast<AddFixturesDlg*>(dialog)->getSerialNumbers())
                listed << QString::number(sn, 16);
            dialog->hide();
        });
        map.action("addFixturesAction")->trigger();

        QCOMPARE(map.user.prompts().size(), 1);
        QCOMPARE(map.user.prompts().first().dialogClass, QStringLiteral("AddFixturesDlg"));
        QCOMPARE(map.user.prompts().first().parent.data(), map.window.get());
        // Holds for Cancel too: the numbers do get into the dialog's list, and it is the window
        // that drops them when the dialog is rejected.
        QCOMPARE(listed.size(), typed.size());
        if (!typed.isEmpty())
            QVERIFY(tries.count() > 0);
        QVERIFY(tries.count() + blacks.count() > 0 || typed.isEmpty());
        // Leaves early because the checks below read the first emission, which does not exist when
        // nothing was sent.
        if (serials.isEmpty()) {
            QCOMPARE(discovered.count(), 0);
            return;
        }
        QCOMPARE(discovered.count(), 1);
        QCOMPARE(discovered.first().at(0).value<QList<quint64>>(), serials);
        // The second argument runs parallel to the serial numbers, one 999 for each, so two
        // serials go with {999, 999}.
        QCOMPARE(discovered.first().at(1).value<QList<quint16>>(), QVector<quint16>(serials.size(), 999).toList());
    }

    void resizeToData()
    {
        MapWindow map;
        QVERIFY(map.show());
        // Wide enough for the splitter to give the table the width that the long name asks for.
        map.window->resize(1200, 600);
        map.list.add(QStringLiteral("A fixture with a long model name"), 0x1234ABCDEF01ULL, 3, 0);
        map.window->resizeToData();
        auto* table = map.widget<FixtureTable>("tableView");
        int width = 0;
        for (int column = 0; column < 4; ++column)
            width += table->columnWidth(column);
        auto* splitter = map.widget<QSplitter>("splitter");
        // The vertical scroll bar takes width only while it is visible, which depends on the
        // height of the table.
        const int scrollBar = table->verticalScrollBar()->isVisible() ? table->verticalScrollBar()->width() : 0;
        // The left pane is as wide as the four columns, the scroll bar if shown, and 2 pixels
        // more: columns of 400 in total without a scroll bar give 402.
        QCOMPARE(splitter->sizes().first(), width + scrollBar + 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it; without that the test would not link.
VERDALO_TEST_MAIN(TestDmxMapWidget)
#include "tst_dmxmapwidget.moc"
