// The three widgets of the controller bar on the offscreen platform: the
// controller list with its placeholders and refill order, the output
// selector with its All box and stored output, and the DMX range that
// reports typed numbers only when a box is left.

#include "controllers/customcombobox.h"
#include "controllers/devicectrlsmanager.h"
#include "controllers/displaydevice.h"
#include "controllers/dmxrangectrlsmanager.h"
#include "controllers/portctrlsmanager.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// Drives the widgets through their public methods and through child widgets looked up by object
// name, and watches what they report with QSignalSpy. A spy is usually attached after the setup,
// so the counts cover just the step under test. Slots ending in _data supply the rows for the slot
// of the same name, and entries turns a whole combo box into text so that order, separators and
// uids can be compared in one go. Settings are emptied before each row, and the descriptors made
// by describe live until cleanup, after the widgets that were given them are gone.
const int Usb = 2;
// Used as the interface type of a descriptor. The expected lists put Usb entries first and Raylink
// entries behind a separator.
const int Raylink = 1;

// A descriptor as the controller manager hands it to the list: name, uid,
// interface type and device type.
struct Described
{
    QString name;
    // Becomes the data of the list entry and the argument of deviceChanged. The placeholders use
    // -2 and -1, so the controllers in the rows take positive numbers.
    int uid;
    int interfaceType;
    // Decides which placeholder a USB controller retires: type 7 takes the place of the
    // placeholder that was added with 7, while type 8 matches neither 5 nor 7.
    int deviceType;
};

// The entries of a combo box as text: "name=uid", "--" for a separator.
QStringList entries(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i) {
        // Qt marks a row made by insertSeparator with this accessible description, which is how it
        // is told from an ordinary entry. Supply A with data 5 becomes "Supply A=5".
        if (combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            list << QStringLiteral("--");
        else
            list << QStringLiteral("%1=%2").arg(combo->itemText(i)).arg(combo->itemData(i).toInt());
    }
    return list;
}

// Sends the event straight to the widget and returns when it has been handled, so a result can be
// checked on the next line. The widget need not be shown or have the focus.
void turnWheel(QWidget* widget)
{
    // A vertical angle of -120 is one notch towards the user, on which a plain combo box moves on
    // to its next entry.
    const QPoint centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Delivers the focus-out alone, without moving the real focus. The widget's event filters see it
// first, and no other box receives a focus-in.
void leave(QWidget* widget)
{
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &focusOut);
}

// Selecting the old number first makes the digits replace it; otherwise they would be added to
// what the box already shows. The keys arrive one at a time, so "300" passes through 3 and 30.
void typeInto(QSpinBox* box, const QString& digits)
{
    box->selectAll();
    QTest::keyClicks(box, digits);
}

} // namespace

// Lets a test data column carry the list inside a QVariant. The macro specialises a Qt template
// and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Described>)

class ControllerBarWidgetsTest : public QObject
{
    Q_OBJECT

    QList<DisplayDevice*> owned;

    // Makes one descriptor for each entry, in the same order, and remembers it in owned. The
    // caller must not delete them: a test may call this several times, and cleanup frees the lot.
    QList<DisplayDevice*> describe(const QList<Described>& list)
    {
        QList<DisplayDevice*> devices;
        for (const Described& d : list) {
            devices << new DisplayDevice(d.name, d.uid, false, 0xFFFF, quint32(d.interfaceType), d.deviceType, true,
                                         nullptr);
        }
        owned << devices;
        return devices;
    }

    // The order of the calls is the order in the list: the entry of type 5 gets index 0, the one
    // of type 7 index 1. Index numbers in the tests below count on these two.
    static void addStartupPlaceholders(DeviceCtrlsManager& list)
    {
        list.addPlaceholder(-2, QStringLiteral("Cuebox 3 (Not Connected)"), 5);
        list.addPlaceholder(-1, QStringLiteral("Portiva Pro (Not Connected)"), 7);
    }

    // The lookup goes by object name, so renaming the child inside the widget makes this return
    // null and breaks the tests that use it.
    static CustomComboBox* comboOf(DeviceCtrlsManager& list)
    {
        return list.findChild<CustomComboBox*>(QStringLiteral("controllers_comboBox"));
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every row. A PORT_INDEX written by one row would otherwise reach the next,
        // and the row that expects the default output would see a stored one.
        QSettings().clear();
    }

    void cleanup()
    {
        // Also runs when a check has failed and ended the test early. qDeleteAll leaves the
        // pointers in the list, so without the clear the next cleanup would delete them a second
        // time.
        qDeleteAll(owned);
        owned.clear();
    }

    // CustomComboBox --------------------------------------------------------

    void popupRefillsAndReselectsByExactText_data()
    {
        // The refill puts Supply B first, so the entry selected at index 1 has to be found at 0.
        // Text that differs in case or is absent must give -1, not the entry that happens to be
        // first.
        QTest::addColumn<QString>("selectedText");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("moved entry found again") << "Supply B" << 0;
        QTest::newRow("letter case counts") << "supply b" << -1;
        QTest::newRow("no such entry") << "Supply Z" << -1;
    }

    void popupRefillsAndReselectsByExactText()
    {
        QFETCH(QString, selectedText);
        QFETCH(int, expectedIndex);
        CustomComboBox combo;
        combo.addItems({"Supply A", "Supply B"});
        combo.setCurrentIndex(1);
        combo.setSelectedText(selectedText);
        // The owner refills in another order when asked.
        connect(&combo, &CustomComboBox::prepareList, &combo, [&combo] {
            // Clearing and filling a combo box changes its current index and would emit
            // currentIndexChanged. The blocker keeps the refill silent and restores the earlier
            // state when the lambda ends.
            const QSignalBlocker refilling(&combo);
            combo.clear();
            combo.addItems({"Supply B", "Supply A", "All Supplies"});
        });
        QSignalSpy asked(&combo, &CustomComboBox::prepareList);
        QSignalSpy changed(&combo, qOverload<int>(&QComboBox::currentIndexChanged));

        // The connection is direct, so prepareList has been answered and the new list is in place
        // before showPopup returns.
        combo.showPopup();
        QCOMPARE(asked.count(), 1);
        QVERIFY(combo.isPopupShown());
        QCOMPARE(combo.currentIndex(), expectedIndex);
        // Neither the refill nor the reselection is the user's choice.
        QCOMPARE(changed.count(), 0);
        // A combo left with blocked signals would swallow the user's next choice, so the block
        // must have been lifted again.
        QVERIFY(!combo.signalsBlocked());

        combo.hidePopup();
        QVERIFY(!combo.isPopupShown());
    }

    void disabledPopupStaysShut()
    {
        CustomComboBox combo;
        combo.addItem("Supply A");
        QSignalSpy asked(&combo, &CustomComboBox::prepareList);
        // With the popup disabled the owner is not even asked for a list. The second half repeats
        // the call with the flag off, which shows that the flag alone held it back.
        combo.setPopupDisabled(true);
        combo.showPopup();
        QCOMPARE(asked.count(), 0);
        QVERIFY(!combo.isPopupShown());

        combo.setPopupDisabled(false);
        combo.showPopup();
        QCOMPARE(asked.count(), 1);
        combo.hidePopup();
    }

    // DeviceCtrlsManager ----------------------------------------------------

    void placeholdersAtStartUp()
    {
        DeviceCtrlsManager list;
        QSignalSpy chosen(&list, &DeviceCtrlsManager::deviceChanged);
        addStartupPlaceholders(list);
        QCOMPARE(entries(comboOf(list)),
                 (QStringList{"Cuebox 3 (Not Connected)=-2", "Portiva Pro (Not Connected)=-1"}));
        // The first placeholder added becomes the current entry, yet deviceChanged stays silent,
        // because nobody has chosen anything.
        QCOMPARE(list.currentText(), QStringLiteral("Cuebox 3 (Not Connected)"));
        QCOMPARE(chosen.count(), 0);

        // A placeholder is announced once per uid.
        list.addPlaceholder(-2, QStringLiteral("Cuebox 3 again"), 5);
        QCOMPARE(comboOf(list)->count(), 2);
        QCOMPARE(list.currentText(), QStringLiteral("Cuebox 3 (Not Connected)"));
    }

    void refillOrder_data()
    {
        QTest::addColumn<bool>("placeholders");
        QTest::addColumn<QList<Described>>("controllers");
        QTest::addColumn<QStringList>("expected");
        // A USB controller takes its placeholder's place only in the refill
        // that retires the placeholder; afterwards it stands with the other
        // USB controllers behind the placeholders left.
        QTest::addColumn<QStringList>("expectedAgain");

        // The uids are deliberately not in list order, so sorting by uid would show up. Cuebox has
        // type 5 and Portiva type 7, the types of the two placeholders.
        const Described portiva{"Portiva Pro: 0A0B0C0D", 3, Usb, 7};
        const Described cuebox{"Cuebox 3: 00000042", 7, Usb, 5};
        const Described tetherpod{"Tetherpod: 1234", 4, Usb, 8};
        const Described supplyA{"Supply A   IP: 10.0.0.5", 5, Raylink, 1};
        const Described supplyB{"Supply B   IP: 10.0.0.6", 6, Raylink, 1};
        const QString cueboxPlaceholder = "Cuebox 3 (Not Connected)=-2";
        const QString portivaPlaceholder = "Portiva Pro (Not Connected)=-1";

        // Both refills give the same list here: the retired placeholder was the last one, so its
        // place is also the first place behind the placeholders that are left.
        const QStringList portivaFirst{cueboxPlaceholder, "Portiva Pro: 0A0B0C0D=3", "--", "All Supplies=29999"};
        QTest::newRow("a Portiva Pro takes its placeholder's place")
            << true << QList<Described>{portiva} << portivaFirst << portivaFirst;
        // The separator and All Supplies are present even when there is nothing above them.
        const QStringList nothing{"--", "All Supplies=29999"};
        QTest::newRow("nothing at all") << false << QList<Described>{} << nothing << nothing;
        const QStringList placeholdersOnly{cueboxPlaceholder, portivaPlaceholder, "--", "All Supplies=29999"};
        QTest::newRow("only placeholders") << true << QList<Described>{} << placeholdersOnly << placeholdersOnly;
        const QStringList usbThenRaylink{cueboxPlaceholder,
                                         portivaPlaceholder,
                                         "Tetherpod: 1234=4",
                                         "--",
                                         "Supply A   IP: 10.0.0.5=5",
                                         "Supply B   IP: 10.0.0.6=6",
                                         "--",
                                         "All Supplies=29999"};
        QTest::newRow("USB without placeholder of its type, then Raylink")
            << true << QList<Described>{tetherpod, supplyA, supplyB} << usbThenRaylink << usbThenRaylink;
        // Type 5 retires the placeholder with uid -2, so Cuebox first stands at index 0. In the
        // second refill only placeholder -1 is left and goes first, which moves Cuebox to index 1.
        QTest::newRow("first placeholder replaced, second kept")
            << true << QList<Described>{cuebox, tetherpod, supplyA}
            << QStringList{"Cuebox 3: 00000042=7", portivaPlaceholder, "Tetherpod: 1234=4", "--",
                           "Supply A   IP: 10.0.0.5=5", "--", "All Supplies=29999"}
            << QStringList{portivaPlaceholder, "Cuebox 3: 00000042=7", "Tetherpod: 1234=4", "--",
                           "Supply A   IP: 10.0.0.5=5", "--", "All Supplies=29999"};
        // Raylink entries keep the order in which they were handed in, here B before A. The
        // leading separator stays although no USB entry precedes it.
        const QStringList raylinkOnly{"--", "Supply B   IP: 10.0.0.6=6", "Supply A   IP: 10.0.0.5=5", "--",
                                      "All Supplies=29999"};
        QTest::newRow("only Raylink controllers") << false << QList<Described>{supplyB, supplyA} << raylinkOnly
                                                  << raylinkOnly;
    }

    void refillOrder()
    {
        QFETCH(bool, placeholders);
        QFETCH(QList<Described>, controllers);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedAgain);
        DeviceCtrlsManager list;
        if (placeholders)
            addStartupPlaceholders(list);
        QSignalSpy chosen(&list, &DeviceCtrlsManager::deviceChanged);
        const QList<DisplayDevice*> devices = describe(controllers);

        // The same descriptors are handed over twice, so a difference between the two lists can
        // come only from what the widget remembers about its placeholders.
        list.setDisplayDevices(devices);
        QCOMPARE(entries(comboOf(list)), expected);
        // A replaced placeholder does not come back in later refills.
        list.setDisplayDevices(devices);
        QCOMPARE(entries(comboOf(list)), expectedAgain);
        QCOMPARE(chosen.count(), 0);
    }

    void refillKeepsTheShownControllerWherever_it_moved()
    {
        DeviceCtrlsManager list;
        const QList<DisplayDevice*> first = describe({{"Supply A", 5, Raylink, 1}, {"Supply B", 6, Raylink, 1}});
        list.setDisplayDevices(first);
        // A list with Raylink controllers alone starts with a separator at index 0, so Supply A is
        // at 1 and Supply B at 2.
        comboOf(list)->setCurrentIndex(2); // Supply B
        QSignalSpy chosen(&list, &DeviceCtrlsManager::deviceChanged);

        // Tetherpod and the separator now take indexes 0 and 1, and the two supplies swap their
        // order, which sends Supply A from 1 to 3. The selection has to follow uid 6 and must not
        // be reported as a choice.
        const QList<DisplayDevice*> second = describe(
            {{"Tetherpod: 1234", 4, Usb, 8}, {"Supply B", 6, Raylink, 1}, {"Supply A", 5, Raylink, 1}});
        list.setDisplayDevices(second);
        QCOMPARE(comboOf(list)->currentData().toInt(), 6);
        QCOMPARE(list.currentText(), QStringLiteral("Supply B"));
        QCOMPARE(chosen.count(), 0);
    }

    void choicesAreReportedByUid_data()
    {
        // With both placeholders and one Raylink controller the indexes are 0 and 1 for the
        // placeholders, 2 for a separator, 3 for Supply A, 4 for a separator and 5 for All
        // Supplies.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("uid");
        QTest::newRow("placeholder") << 0 << -2;
        QTest::newRow("Raylink controller") << 3 << 5;
        QTest::newRow("All Supplies") << 5 << 29999;
    }

    void choicesAreReportedByUid()
    {
        QFETCH(int, index);
        QFETCH(int, uid);
        DeviceCtrlsManager list;
        addStartupPlaceholders(list);
        list.setDisplayDevices(describe({{"Supply A", 5, Raylink, 1}}));
        // Checks the row itself before the signal: the part behind the equals sign, "-2" in
        // "Cuebox 3 (Not Connected)=-2", must be the expected uid.
        QCOMPARE(entries(comboOf(list)).at(index).section('=', 1).toInt(), uid);
        // No row uses index 1, so starting there makes the selection below a real change in each
        // row. Selecting the current index again would emit nothing.
        comboOf(list)->setCurrentIndex(1);
        QSignalSpy chosen(&list, &DeviceCtrlsManager::deviceChanged);

        comboOf(list)->setCurrentIndex(index);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), uid);
    }

    void openingThePopupAsksForTheListWithItsSize()
    {
        DeviceCtrlsManager list;
        QSignalSpy asked(&list, &DeviceCtrlsManager::requestDevicesInfo);
        comboOf(list)->showPopup();
        comboOf(list)->hidePopup();
        // The request carries the number of controllers, 2 here, and not the number of combo
        // entries, which is 5 with two separators and All Supplies. Filling the list sends no
        // request of its own.
        list.setDisplayDevices(describe({{"Supply A", 5, Raylink, 1}, {"Tetherpod", 4, Usb, 8}}));
        comboOf(list)->showPopup();
        comboOf(list)->hidePopup();
        QCOMPARE(asked.count(), 2);
        QCOMPARE(asked.at(0).at(0).toInt(), 0);
        QCOMPARE(asked.at(1).at(0).toInt(), 2);

        list.setPopupDisabled(true);
        comboOf(list)->showPopup();
        QCOMPARE(asked.count(), 2);
    }

    void currentControllerText()
    {
        DeviceCtrlsManager list;
        list.setDisplayDevices(describe({{"Supply A", 5, Raylink, 1}, {"Supply B", 6, Raylink, 1}}));
        CustomComboBox* combo = comboOf(list);
        combo->setCurrentIndex(2);

        // With the popup shut the text goes to entry 0 as well as to the selected entry 2. The
        // next test shows that entry 0 is left alone while the popup is open.
        list.setCurrentControllerText(QStringLiteral("Supply B (Not Connected)"), false);
        QCOMPARE(combo->itemText(0), QStringLiteral("Supply B (Not Connected)"));
        QCOMPARE(combo->itemText(2), QStringLiteral("Supply B (Not Connected)"));
        QCOMPARE(list.currentText(), QStringLiteral("Supply B (Not Connected)"));

        // Under All Supplies the text is fixed; the popup reselects it.
        combo->setCurrentIndex(combo->count() - 1);
        // With the second argument true the text passed in is not used, and the entry keeps its
        // fixed name.
        list.setCurrentControllerText(QString(), true);
        QCOMPARE(list.currentText(), QStringLiteral("All Supplies"));

        QCOMPARE(combo->itemText(combo->count() - 1), QStringLiteral("All Supplies"));
    }

    void currentControllerTextWhilePopupIsOpen()
    {
        DeviceCtrlsManager list;
        addStartupPlaceholders(list);
        const QList<DisplayDevice*> devices = describe({{"Supply A", 5, Raylink, 1}});
        // As the controller manager does: the list is refilled whenever the
        // popup is about to open.
        connect(&list, &DeviceCtrlsManager::requestDevicesInfo, &list,
                [&list, devices] { list.setDisplayDevices(devices); });
        list.setDisplayDevices(devices);
        CustomComboBox* combo = comboOf(list);
        // Behind two placeholders and a separator, Supply A stands at index 3.
        combo->setCurrentIndex(3);
        list.setCurrentControllerText(QStringLiteral("Supply A"), false);

        // Opening refills the list through the connection above. That brings back the
        // placeholder's own text in entry 0, which the call before had overwritten, and the
        // selection returns to index 3.
        combo->showPopup();
        QCOMPARE(combo->itemText(0), QStringLiteral("Cuebox 3 (Not Connected)"));
        QCOMPARE(combo->currentIndex(), 3);
        // While the popup is open the user can read every entry, so the new text may appear only
        // at the selected index 3.
        list.setCurrentControllerText(QStringLiteral("Supply A renamed"), false);
        QCOMPARE(combo->itemText(0), QStringLiteral("Cuebox 3 (Not Connected)"));
        QCOMPARE(combo->itemText(3), QStringLiteral("Supply A renamed"));
        combo->hidePopup();
    }

    void wheelChangesNoSelection()
    {
        DeviceCtrlsManager list;
        list.setDisplayDevices(describe({{"Supply A", 5, Raylink, 1}, {"Supply B", 6, Raylink, 1}}));
        // Supply B lies below the selected entry, so a combo box that obeyed the wheel would have
        // somewhere to go. The same holds for the output selector, which stands at 0 of 4.
        comboOf(list)->setCurrentIndex(1);
        QSignalSpy chosen(&list, &DeviceCtrlsManager::deviceChanged);

        PortCtrlsManager ports;
        ports.fillPorts(4, false);
        // The first fill reports an output by itself, so the spy has to be attached after it for
        // the count of 0 to hold.
        QSignalSpy portChosen(&ports, &PortCtrlsManager::portChanged);

        turnWheel(comboOf(list));
        turnWheel(ports.findChild<QComboBox*>(QStringLiteral("port_comboBox")));
        QCOMPARE(comboOf(list)->currentIndex(), 1);
        QCOMPARE(ports.currentIndex(), 0);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(portChosen.count(), 0);
    }

    // PortCtrlsManager ------------------------------------------------------

    void outputsAreListedOneBased()
    {
        PortCtrlsManager ports;
        QSignalSpy chosen(&ports, &PortCtrlsManager::portChanged);
        ports.fillPorts(4, false);
        QComboBox* combo = ports.findChild<QComboBox*>(QStringLiteral("port_comboBox"));
        // The user sees outputs from 1, while the entry data and portChanged count from 0: the
        // entry labelled 1 carries 0.
        QCOMPARE(entries(combo), (QStringList{"1=0", "2=1", "3=2", "4=3"}));
        QVERIFY(combo->isEnabled());
        QVERIFY(ports.findChild<QCheckBox*>()->isEnabled());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 0);
        QCOMPARE(ports.count(), 4);
    }

    // A supply that reports the same outputs again refills the list with
    // what it holds: the driven output is not switched.
    void refillWithTheSameOutputsChangesNothing_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("selected");
        // Counts portChanged signals, not outputs. Going from 4 to 5 outputs with index 2 selected
        // expects 3 signals, and the selector still ends at index 2.
        QTest::addColumn<int>("changes");
        QTest::newRow("same count, first output") << 4 << 4 << 0 << 0;
        QTest::newRow("same count, third output kept") << 4 << 4 << 2 << 0;
        QTest::newRow("one output more: the list changes") << 4 << 5 << 2 << 3;
    }

    void refillWithTheSameOutputsChangesNothing()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, selected);
        QFETCH(int, changes);
        PortCtrlsManager ports;
        ports.fillPorts(first, false);
        ports.setPortIndex(selected);
        QSignalSpy chosen(&ports, &PortCtrlsManager::portChanged);

        // False means that the stored output is not consulted, so the selection can be kept only
        // from what the widget itself shows.
        ports.fillPorts(second, false);

        QCOMPARE(chosen.count(), changes);
        QCOMPARE(ports.currentIndex(), selected);
        QCOMPARE(ports.count(), second);
    }

    void allTickedReportsAllForEveryChange()
    {
        PortCtrlsManager ports;
        QCheckBox* all = ports.findChild<QCheckBox*>(QStringLiteral("allPorts_checkBox"));
        QComboBox* combo = ports.findChild<QComboBox*>(QStringLiteral("port_comboBox"));
        ports.fillPorts(2, false);
        QSignalSpy chosen(&ports, &PortCtrlsManager::portChanged);

        all->setChecked(true);
        QVERIFY(ports.isAllPortsChecked());
        ports.fillPorts(4, false);
        QVERIFY(!combo->isEnabled());
        // Ticking the box and refilling must each report at least once. The exact number is left
        // open; what matters is that each report says 29999 and none names a single output.
        QVERIFY(chosen.count() >= 2);
        for (const QList<QVariant>& change : qAsConst(chosen))
            QCOMPARE(change.at(0).toInt(), 29999);

        // Dropping the earlier reports leaves just the one for unticking, which must name the
        // output the combo box shows, index 0.
        chosen.clear();
        all->setChecked(false);
        QVERIFY(combo->isEnabled());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 0);
    }

    void storedOutputIsRestored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<bool>("expectedAll");
        // Nothing stored and an unusable value are different cases: the first gives index 1, while
        // 7 or -3 with four outputs falls back to index 0.
        QTest::newRow("nothing stored: the second output") << QVariant() << 4 << 1 << false;
        QTest::newRow("stored index") << QVariant(2) << 4 << 2 << false;
        QTest::newRow("beyond the controller's outputs") << QVariant(7) << 4 << 0 << false;
        QTest::newRow("negative") << QVariant(-3) << 4 << 0 << false;
        // 29999 is also beyond the list, yet it is not treated as out of range: it ticks the All
        // box and leaves index 0 selected underneath.
        QTest::newRow("all outputs") << QVariant(29999) << 4 << 0 << true;
        QTest::newRow("one output, second stored") << QVariant(1) << 1 << 0 << false;
    }

    void storedOutputIsRestored()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, count);
        QFETCH(int, expectedIndex);
        QFETCH(bool, expectedAll);
        // An invalid variant leaves the key absent altogether, which is the case the first row
        // needs. The value is written before the widget exists, so it is there whenever the widget
        // reads it.
        if (stored.isValid())
            QSettings().setValue("PORT_INDEX", stored);
        PortCtrlsManager ports;
        QSignalSpy chosen(&ports, &PortCtrlsManager::portChanged);
        ports.fillPorts(count, true);
        QCOMPARE(ports.currentIndex(), expectedIndex);
        QCOMPARE(ports.isAllPortsChecked(), expectedAll);
        // A fill may report more than once on its way, so only the last report has to match the
        // final state.
        QCOMPARE(chosen.last().at(0).toInt(), expectedAll ? 29999 : expectedIndex);
    }

    void refillWithoutRestoreKeepsTheIndexWhereItExists_data()
    {
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("still there") << 8 << 3;
        QTest::newRow("gone") << 2 << 0;
        QTest::newRow("no outputs") << 0 << -1;
    }

    void refillWithoutRestoreKeepsTheIndexWhereItExists()
    {
        QFETCH(int, newCount);
        QFETCH(int, expectedIndex);
        // The stored 1 differs from every expected index (3, 0 and -1), so it would show up if a
        // fill without restore read it.
        QSettings().setValue("PORT_INDEX", 1);
        PortCtrlsManager ports;
        ports.fillPorts(4, false);
        ports.setPortIndex(3);
        QSignalSpy chosen(&ports, &PortCtrlsManager::portChanged);
        ports.fillPorts(newCount, false);
        QCOMPARE(ports.currentIndex(), expectedIndex);
        // With no outputs the combo box has no current entry, -1 is what gets reported, and the
        // All box is disabled.
        QCOMPARE(chosen.last().at(0).toInt(), expectedIndex);
        QCOMPARE(ports.findChild<QCheckBox*>()->isEnabled(), newCount > 0);
    }

    void setPortIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<bool>("expectedAll");
        // Each row starts at index 2 of four outputs with All ticked. An index from 0 to 3 selects
        // that output and unticks All; 29999, 4 and -1 leave both as they were.
        QTest::newRow("all outputs") << 29999 << 2 << true;
        QTest::newRow("an output unticks All") << 1 << 1 << false;
        QTest::newRow("last output") << 3 << 3 << false;
        QTest::newRow("beyond the list") << 4 << 2 << true;
        QTest::newRow("negative") << -1 << 2 << true;
    }

    void setPortIndex()
    {
        QFETCH(int, index);
        QFETCH(int, expectedIndex);
        QFETCH(bool, expectedAll);
        PortCtrlsManager ports;
        ports.fillPorts(4, false);
        ports.setPortIndex(2);
        ports.findChild<QCheckBox*>()->setChecked(true);
        ports.setPortIndex(index);
        QCOMPARE(ports.currentIndex(), expectedIndex);
        QCOMPARE(ports.isAllPortsChecked(), expectedAll);
    }

    // DMXRangeCtrlsManager --------------------------------------------------

    void arrowChangesAreReportedAtOnce()
    {
        DMXRangeCtrlsManager range;
        QSignalSpy reported(&range, &DMXRangeCtrlsManager::dmxRangeChanged);
        // The boxes show 1 to 512 while the signal counts from 0. Stepping the start from 1 to 2
        // therefore reports 1, with 511 for the untouched end.
        range.findChild<QSpinBox*>(QStringLiteral("dmxNumberStart"))->stepUp();
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.last(), (QList<QVariant>{1, 511}));
        range.findChild<QSpinBox*>(QStringLiteral("dmxNumberEnd"))->stepDown();
        QCOMPARE(reported.last(), (QList<QVariant>{1, 510}));
    }

    void settersReportEvenWithoutAChange()
    {
        DMXRangeCtrlsManager range;
        QSignalSpy reported(&range, &DMXRangeCtrlsManager::dmxRangeChanged);
        // The start is 1 already, and a spin box emits nothing when its value stays the same, so
        // this report has to come from the setter itself.
        range.setStart(1);
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.last(), (QList<QVariant>{0, 511}));
        range.setEnd(100);
        QCOMPARE(reported.last(), (QList<QVariant>{0, 99}));
        QCOMPARE(range.startValue(), 1);
        QCOMPARE(range.endValue(), 100);
    }

    void typedNumbersAreReportedWhenTheBoxIsLeft_data()
    {
        QTest::addColumn<QString>("typedStart");
        QTest::addColumn<bool>("leaveStart");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedEnd");
        QTest::addColumn<bool>("consumed");
        // The box that is left gives way. With the end at 10 and 300 typed as start, leaving the
        // start pulls it back to 10, while leaving the end raises the end to 300.
        QTest::newRow("start past the end, start left") << "300" << true << 10 << 10 << true;
        QTest::newRow("start past the end, end left") << "300" << false << 300 << 300 << true;
        QTest::newRow("valid range") << "5" << true << 5 << 10 << false;
    }

    void typedNumbersAreReportedWhenTheBoxIsLeft()
    {
        QFETCH(QString, typedStart);
        QFETCH(bool, leaveStart);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedEnd);
        QFETCH(bool, consumed);
        DMXRangeCtrlsManager range;
        range.show();
        QVERIFY(QTest::qWaitForWindowExposed(&range));
        auto* start = range.findChild<QSpinBox*>(QStringLiteral("dmxNumberStart"));
        auto* end = range.findChild<QSpinBox*>(QStringLiteral("dmxNumberEnd"));
        // Done before the spy is attached, because setEnd reports at once and would spoil the
        // count of 0 expected after typing.
        range.setEnd(10);
        QSignalSpy reported(&range, &DMXRangeCtrlsManager::dmxRangeChanged);

        typeInto(start, typedStart);
        QCOMPARE(start->text(), typedStart);
        QCOMPARE(reported.count(), 0);

        // Whether the box got to see its focus-out tells whether the filter
        // consumed it: a spin box commits its text when it sees one.
        QSignalSpy editingFinished(leaveStart ? start : end, &QAbstractSpinBox::editingFinished);
        leave(leaveStart ? start : end);
        QCOMPARE(range.startValue(), expectedStart);
        QCOMPARE(range.endValue(), expectedEnd);
        QVERIFY(!reported.isEmpty());
        // The signal counts from 0: a range of 5 to 10 is reported as 4 and 9, and 300 to 300 as
        // 299 and 299.
        QCOMPARE(reported.last(), (QList<QVariant>{expectedStart - 1, expectedEnd - 1}));
        QCOMPARE(editingFinished.isEmpty(), consumed);

        // Both boxes report arrow changes again.
        reported.clear();
        // Reached by the valid row alone, where the range is 5 to 10. Each step up, to 6 and to
        // 11, must give exactly one report.
        if (!consumed) {
            start->stepUp();
            end->stepUp();
            QCOMPARE(reported.count(), 2);
        }
    }

    void frameLabel()
    {
        DMXRangeCtrlsManager range;
        auto* label = range.findChild<QLabel*>(QStringLiteral("dmxLabel"));
        // The text before any call is the same as after setFrameLabel(false), so the plain channel
        // wording is the default.
        QCOMPARE(label->text(), QStringLiteral("Channels:"));
        range.setFrameLabel(true);
        QCOMPARE(label->text(), QStringLiteral("DMX Frame:"));
        range.setFrameLabel(false);
        QCOMPARE(label->text(), QStringLiteral("Channels:"));
    }
};

VERDALO_TEST_MAIN(ControllerBarWidgetsTest)
#include "tst_controllerbarwidgets.moc"
