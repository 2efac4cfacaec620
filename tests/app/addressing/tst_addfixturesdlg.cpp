// The fixture entry dialog on real widgets: the list it builds, what it
// asks the opener to light while the user types or searches, the search
// levels, the serial numbers it refuses, and how it ends.

#include "addressing/addfixturesdlg.h"
#include "common/hexspinbox.h"
#include "common/prompts.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

// listedTexts_data() has a column of this type, and QtTest handles columns as meta-types.
Q_DECLARE_METATYPE(QList<quint64>)

namespace {

// Converted to QImage because images compare by content, which pixmaps do not offer.
QImage imageOf(const QString& resource)
{
    return QPixmap(resource).toImage();
}

QImage iconShown(const QLabel* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

const QString ValidIcon = QStringLiteral(":/VerdaloPro/Resources/sn_valid.png");
const QString InvalidIcon = QStringLiteral(":/VerdaloPro/Resources/sn_invalid.png");

// The dialog shown and active, with its widgets by object name.
struct ShownDialog
{
    // Must stay the first member: the initialisers below call find(), which searches this dialog.
    std::unique_ptr<AddFixturesDlg> dialog{new AddFixturesDlg};
    QLineEdit* field = find<QLineEdit>("SN_lineEdit");
    QLabel* icon = find<QLabel>("SN_valid_icon");
    QPushButton* addEntered = find<QPushButton>("addFromEnterButton");
    QPushButton* addSearched = find<QPushButton>("addFromSearchButton");
    QPushButton* remove = find<QPushButton>("removeButton");
    QPushButton* removeAll = find<QPushButton>("removeAllButton");
    QListWidget* list = find<QListWidget>("listWidget");
    // Most significant byte first: 12, 34, 56, 78 in these boxes stand for serial 0x12345678.
    HexSpinBox* hex[4] = {find<HexSpinBox>("hex1"), find<HexSpinBox>("hex2"), find<HexSpinBox>("hex3"),
                          find<HexSpinBox>("hex4")};
    // Ticking set[i] fixes byte i + 1 and enables the next one, byteWidget[i + 1].
    QCheckBox* set[3] = {find<QCheckBox>("s1_checkBox"), find<QCheckBox>("s2_checkBox"),
                         find<QCheckBox>("s3_checkBox")};
    QWidget* byteWidget[4] = {find<QWidget>("byte1Widget"), find<QWidget>("byte2Widget"),
                              find<QWidget>("byte3Widget"), find<QWidget>("byte4Widget")};

    // Aborts the run when a widget is missing, so the pointers above are never null and the tests
    // use them unchecked.
    template <typename T>
    T* find(const char* name)
    {
        T* widget = dialog->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // Focus changes drive much of the dialog's behaviour and need an active window, so tests that
    // depend on focus check this result before going on.
    bool show()
    {
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        return QTest::qWaitForWindowActive(dialog.get());
    }

    // Sends one key at a time, so the dialog reacts to every partial text. The keys go to the
    // field itself, even after a complete serial has moved the focus to the Add button.
    void type(const QString& text)
    {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
    }

    void setBytes(int b1, int b2, int b3, int b4)
    {
        // setValue() also works on a disabled box, so the bytes can be set before their levels are
        // opened.
        hex[0]->setValue(b1);
        hex[1]->setValue(b2);
        hex[2]->setValue(b3);
        hex[3]->setValue(b4);
    }

    // Ticks the first count check boxes in turn, as the user clicks them.
    void checkLevels(int count)
    {
        // A click toggles, so the boxes must start clear; going in order matters because each tick
        // opens the next level.
        for (int i = 0; i < count; ++i)
            QTest::mouseClick(set[i], Qt::LeftButton);
    }

    // Search level: 1 plus the number of enabled further byte boxes.
    int level() const
    {
        // The first byte is counted by starting at 1, so the result runs from 1 to 4.
        int enabled = 1;
        for (int i = 1; i < 4; ++i)
            enabled += byteWidget[i]->isEnabled() ? 1 : 0;
        return enabled;
    }

    QStringList listTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
};

// Holds the arguments of trySerialNumber in the signal's order; lastTry() fills it by position, so
// the fields must not be reordered. In a search, m1 to m4 are true up to the byte being searched.
struct Masks
{
    quint64 serial;
    bool on, m1, m2, m3, m4;
};

// The spy must hold at least one signal, as last() may not be called on an empty list.
Masks lastTry(const QSignalSpy& spy)
{
    const QList<QVariant> args = spy.last();
    return {args.at(0).toULongLong(), args.at(1).toBool(), args.at(2).toBool(),
            args.at(3).toBool(),      args.at(4).toBool(), args.at(5).toBool()};
}

} // namespace

class TestAddFixturesDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If the resources failed to load, both icons would be null images and equal, and the later
    // icon checks would prove nothing.
    void initTestCase()
    {
        QVERIFY(!imageOf(ValidIcon).isNull());
        QVERIFY(!imageOf(InvalidIcon).isNull());
        QVERIFY(imageOf(ValidIcon) != imageOf(InvalidIcon));
    }

    void form()
    {
        ShownDialog d;
        QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Add Fixtures"));
        // Room for the longest form: four hex digits, a colon and eight more, as in 4C4E:00001234.
        QCOMPARE(d.field->maxLength(), 13);
        QVERIFY(d.icon->text().isEmpty());
        QCOMPARE(iconShown(d.icon), imageOf(InvalidIcon));
        QVERIFY(!d.addEntered->isEnabled());
        QVERIFY(!d.addSearched->isEnabled());
        QCOMPARE(d.list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(d.byteWidget[0]->isEnabled());
        QCOMPARE(d.level(), 1);
        for (HexSpinBox* box : d.hex)
            QCOMPARE(box->maximumWidth(), 52);
    }

    void fieldRefusesOtherCharacters()
    {
        ShownDialog d;
        QVERIFY(d.show());
        // The g, the dash, the space and the x are dropped as they are typed, which leaves 1234
        // and the colon.
        d.type(QStringLiteral("1g2-3 4:x"));
        QCOMPARE(d.field->text(), QStringLiteral("1234:"));
        // Fourteen characters are typed, so the last one, the 5, falls to the length limit.
        d.type(QStringLiteral("4C4E:000012345"));
        QCOMPARE(d.field->text(), QStringLiteral("4C4E:00001234"));
    }

    void listedTexts_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<quint64>>("serials");

        // The list shows plain lower-case hex with neither colon nor leading zeros. The four
        // digits before the colon are the bits above the low 32.
        QTest::newRow("maker serial and RDM UID")
            << QStringList{"0A123456", "4C4E:00001234"} << QStringList{"a123456", "4c4e00001234"}
            << QList<quint64>{0x0A123456ULL, 0x4C4E00001234ULL};
        QTest::newRow("lower case typed, order kept")
            << QStringList{"fedcba98", "0001:00000001", "00000010"} << QStringList{"fedcba98", "100000001", "10"}
            << QList<quint64>{0xFEDCBA98ULL, 0x100000001ULL, 0x10ULL};
    }

    // Enter adds a valid new serial: typing it moves the focus to Add.
    void listedTexts()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, listed);
        QFETCH(QList<quint64>, serials);

        ShownDialog d;
        QVERIFY(d.show());
        for (const QString& text : typed) {
            d.type(text);
            QCOMPARE(QApplication::focusWidget(), d.addEntered);
            // The key goes to whatever holds the focus, not to a named button, so this follows
            // what a user pressing Enter gets.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(d.listTexts(), listed);
        QCOMPARE(d.dialog->getSerialNumbers(), serials);
    }

    void addingFromTheField()
    {
        ShownDialog d;
        QVERIFY(d.show());
        // Seven digits are one short of a serial, so the focus stays and Add remains off; the
        // eighth digit below changes both.
        d.type(QStringLiteral("1234567"));
        QCOMPARE(QApplication::focusWidget(), d.field);
        QVERIFY(!d.addEntered->isEnabled());
        QCOMPARE(iconShown(d.icon), imageOf(InvalidIcon));

        QTest::keyClicks(d.field, QStringLiteral("8"));
        QCOMPARE(QApplication::focusWidget(), d.addEntered);
        QVERIFY(d.addEntered->isEnabled());
        QCOMPARE(iconShown(d.icon), imageOf(ValidIcon));

        QTest::mouseClick(d.addEntered, Qt::LeftButton);
        QCOMPARE(d.listTexts(), QStringList{"12345678"});
        // The text stays in the field, but its serial is now in the list, so the same digits turn
        // invalid and Add goes off.
        QCOMPARE(d.field->text(), QStringLiteral("12345678"));
        QCOMPARE(iconShown(d.icon), imageOf(InvalidIcon));
        QVERIFY(!d.addEntered->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d.field);

        // Typed again, the listed serial stays invalid.
        d.type(QStringLiteral("12345678"));
        QVERIFY(!d.addEntered->isEnabled());
        QCOMPARE(iconShown(d.icon), imageOf(InvalidIcon));
    }

    void addingAListedSerialSelectsIt()
    {
        ShownDialog d;
        QVERIFY(d.show());
        for (const QString& text : {QStringLiteral("0A123456"), QStringLiteral("12345678")}) {
            d.type(text);
            QTest::mouseClick(d.addEntered, Qt::LeftButton);
        }
        // The current row is moved to the second entry, so finding row 0 current later shows that
        // the dialog itself moved it.
        d.list->clearSelection();
        d.list->setCurrentRow(1);

        d.hex[0]->setFocus();
        d.setBytes(0x0A, 0x12, 0x34, 0x56);
        d.checkLevels(3);
        // The search side keeps Add enabled for a listed serial, where the field would refuse it;
        // the click then selects the entry and adds no duplicate.
        QVERIFY(d.addSearched->isEnabled());
        QTest::mouseClick(d.addSearched, Qt::LeftButton);

        QCOMPARE(d.listTexts(), (QStringList{"a123456", "12345678"}));
        QCOMPARE(d.list->currentRow(), 0);
        QVERIFY(d.list->item(0)->isSelected());

        // One step up in the last byte makes a serial not yet listed, so the same button now
        // appends it.
        d.setBytes(0x0A, 0x12, 0x34, 0x57);
        QTest::mouseClick(d.addSearched, Qt::LeftButton);
        QCOMPARE(d.listTexts(), (QStringList{"a123456", "12345678", "a123457"}));
    }

    void searchMasks_data()
    {
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("m2");
        QTest::addColumn<bool>("m3");
        QTest::addColumn<bool>("m4");

        QTest::newRow("nothing set") << 0 << false << false << false;
        QTest::newRow("byte 1 set") << 1 << true << false << false;
        QTest::newRow("bytes 1 and 2 set") << 2 << true << true << false;
        QTest::newRow("bytes 1 to 3 set") << 3 << true << true << true;
    }

    void searchMasks()
    {
        QFETCH(int, checked);
        QFETCH(bool, m2);
        QFETCH(bool, m3);
        QFETCH(bool, m4);

        ShownDialog d;
        QVERIFY(d.show());
        d.setBytes(0x12, 0x34, 0x56, 0x78);
        d.checkLevels(checked);
        // Focus moves into a byte box after typing in the field.
        d.type(QStringLiteral("0A123456"));
        // Created after the typing, so the tries that the field set off are not recorded.
        QSignalSpy tries(d.dialog.get(), &AddFixturesDlg::trySerialNumber);
        d.hex[checked]->setFocus();
        QVERIFY(!tries.isEmpty());
        const Masks masks = lastTry(tries);
        // The serial carries all four bytes at every level; the masks tell which of them count.
        QCOMPARE(masks.serial, quint64(0x12345678));
        QVERIFY(masks.on);
        QVERIFY(masks.m1);
        QCOMPARE(masks.m2, m2);
        QCOMPARE(masks.m3, m3);
        QCOMPARE(masks.m4, m4);

        // Each step of a byte box lights the next candidate.
        QTest::keyClick(d.hex[checked], Qt::Key_Up);
        // A step in box n changes byte n of the serial. With one box ticked the shift is 16, so
        // 0x12345678 becomes 0x12355678; with three ticked it is 0 and gives 0x12345679.
        const quint64 stepped = 0x12345678ULL + (quint64(1) << (8 * (3 - checked)));
        QCOMPARE(lastTry(tries).serial, stepped);
    }

    void fieldAsksForAllBytes()
    {
        ShownDialog d;
        QVERIFY(d.show());
        d.setBytes(0x12, 0x34, 0x56, 0x78);
        // Level 2 would leave m3 and m4 false in a search, so the all-true masks below can be told
        // apart as coming from the field.
        d.checkLevels(1);
        d.hex[1]->setFocus();
        QSignalSpy tries(d.dialog.get(), &AddFixturesDlg::trySerialNumber);
        QSignalSpy blacks(d.dialog.get(), &AddFixturesDlg::sendBlack);

        // An incomplete serial asks for black and lights nothing.
        d.type(QStringLiteral("0A12345"));
        QVERIFY(!blacks.isEmpty());
        QVERIFY(tries.isEmpty());

        QTest::keyClicks(d.field, QStringLiteral("6"));
        QVERIFY(!tries.isEmpty());
        const Masks masks = lastTry(tries);
        QCOMPARE(masks.serial, quint64(0x0A123456));
        QVERIFY(masks.on && masks.m1 && masks.m2 && masks.m3 && masks.m4);

        // Focus back into the field after a search broadcasts the field.
        d.hex[1]->setFocus();
        // Entering the byte box may have set off a try of its own; clearing leaves those caused by
        // the return to the field.
        tries.clear();
        d.field->setFocus();
        QVERIFY(!tries.isEmpty());
        QCOMPARE(lastTry(tries).serial, quint64(0x0A123456));
        QVERIFY(lastTry(tries).m4);
    }

    void searchLevels()
    {
        ShownDialog d;
        QVERIFY(d.show());
        d.setBytes(0x12, 0x34, 0x56, 0x78);
        QCOMPARE(d.level(), 1);
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(d.set[i], Qt::LeftButton);
            QVERIFY(d.set[i]->isChecked());
            QCOMPARE(d.level(), i + 2);
            // Add needs all four bytes open, which happens with the third tick, at i == 2.
            QCOMPARE(d.addSearched->isEnabled(), i == 2);
        }
        QCOMPARE(QApplication::focusWidget(), d.addSearched);

        // Unticking a box closes every level after it, so the first box takes the search back to
        // level 1 and clears the other two.
        QTest::mouseClick(d.set[0], Qt::LeftButton);
        QCOMPARE(d.level(), 1);
        for (QCheckBox* box : d.set)
            QVERIFY(!box->isChecked());
        QVERIFY(!d.addSearched->isEnabled());

        // Unchecking the second box falls back to level 2.
        d.checkLevels(3);
        QCOMPARE(d.level(), 4);
        QTest::mouseClick(d.set[1], Qt::LeftButton);
        QCOMPARE(d.level(), 2);
        QVERIFY(d.set[0]->isChecked());
        QVERIFY(!d.set[2]->isChecked());
        QVERIFY(!d.addSearched->isEnabled());
    }

    // Every row is a complete, well-formed serial, so a disabled Add button comes from the rule on
    // what may be added and not from the format.
    void serialsThatCannotBeAdded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("addable");

        QTest::newRow("an ordinary maker serial") << "12345678" << true;
        QTest::newRow("an ordinary RDM UID") << "4C4E:00001234" << true;
        QTest::newRow("Flarion HXT") << "89001234" << false;
        QTest::newRow("Pellis") << "64001234" << false;
        QTest::newRow("another Pellis model") << "6F000001" << false;
        QTest::newRow("serial 0") << "00000000" << false;
        QTest::newRow("RDM broadcast to all devices") << "FFFF:FFFFFFFF" << false;
        QTest::newRow("RDM broadcast to one manufacturer") << "4C4E:FFFFFFFF" << false;
    }

    void serialsThatCannotBeAdded()
    {
        QFETCH(QString, typed);
        QFETCH(bool, addable);

        ShownDialog d;
        QVERIFY(d.show());
        d.type(typed);
        QCOMPARE(d.addEntered->isEnabled(), addable);
        // A complete serial shows as valid even where it cannot be added.
        QCOMPARE(iconShown(d.icon), imageOf(ValidIcon));

        quint64 sn = 0;
        // The colon is removed so the text parses as one hex number: 4C4E:00001234 becomes
        // 0x4C4E00001234.
        const QString digits = QString(typed).remove(QLatin1Char(':'));
        sn = digits.toULongLong(nullptr, 16);
        QCOMPARE(AddFixturesDlg::isAddable(sn), addable);
        // The search has four byte boxes, 32 bits in all, so a longer RDM UID cannot be entered
        // there and its row ends here.
        if (sn >> 32)
            return;
        d.hex[0]->setFocus();
        // Splits the serial from the top: 0x89001234 gives 0x89, 0x00, 0x12 and 0x34.
        d.setBytes(int(sn >> 24), int(sn >> 16) & 0xFF, int(sn >> 8) & 0xFF, int(sn) & 0xFF);
        d.checkLevels(3);
        QCOMPARE(d.addSearched->isEnabled(), addable);
        // Stepping the last byte re-decides.
        d.hex[3]->setValue((int(sn) & 0xFF) ^ 1);
        QCOMPARE(d.addSearched->isEnabled(), AddFixturesDlg::isAddable(sn ^ 1));
    }

    void removing()
    {
        ShownDialog d;
        QVERIFY(d.show());
        for (const QString& text : {QStringLiteral("00000001"), QStringLiteral("00000002"),
                                    QStringLiteral("00000003"), QStringLiteral("00000004")}) {
            d.type(text);
            QTest::mouseClick(d.addEntered, Qt::LeftButton);
        }
        // Clears whatever selection adding has left, so exactly the two rows picked next are
        // removed. They are not adjacent, which also covers rows shifting during removal.
        d.list->clearSelection();
        d.list->item(1)->setSelected(true);
        d.list->item(3)->setSelected(true);
        QTest::mouseClick(d.remove, Qt::LeftButton);
        QCOMPARE(d.listTexts(), (QStringList{"1", "3"}));
        QCOMPARE(d.dialog->getSerialNumbers(), (QList<quint64>{1, 3}));

        // A removed serial can be entered again.
        d.type(QStringLiteral("00000002"));
        QVERIFY(d.addEntered->isEnabled());

        QTest::mouseClick(d.removeAll, Qt::LeftButton);
        QVERIFY(d.listTexts().isEmpty());
        QVERIFY(d.dialog->getSerialNumbers().isEmpty());
    }

    // The blacks column counts sendBlack signals from the ending alone: closing the window sends
    // one, OK and Cancel send none.
    void ending_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("blacks");

        QTest::newRow("title bar") << "close" << int(QDialog::Rejected) << 1;
        QTest::newRow("OK") << "ok" << int(QDialog::Accepted) << 0;
        QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected) << 0;
    }

    // Run through the prompts seam as the map window runs it.
    void ending()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(int, blacks);

        ShownDialog d;
        QSignalSpy blackSpy(d.dialog.get(), &AddFixturesDlg::sendBlack);
        // exec() blocks until the dialog ends, so the user's actions are queued beforehand and run
        // once its event loop starts.
        QTimer::singleShot(0, d.dialog.get(), [&] {
            d.type(QStringLiteral("0A123456"));
            QTest::mouseClick(d.addEntered, Qt::LeftButton);
            // Typing the serial passes through incomplete texts that ask for black; they must not
            // count towards the ending.
            blackSpy.clear();
            if (how == QLatin1String("close")) {
                // Closes the native window, the path a title bar click takes. The handle exists
                // because exec() has already shown the dialog.
                d.dialog->windowHandle()->close();
            } else {
                auto* box = d.find<QDialogButtonBox>("buttonBox");
                const auto which = how == QLatin1String("ok") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
                QTest::mouseClick(box->button(which), Qt::LeftButton);
            }
        });
        QCOMPARE(Verdalo::Prompts::exec(d.dialog.get()), result);
        QCOMPARE(blackSpy.count(), blacks);
        QVERIFY(!d.dialog->isVisible());
        // The list survives every ending, Cancel included, so a caller has to look at the result
        // before using the serials.
        QCOMPARE(d.dialog->getSerialNumbers(), QList<quint64>{0x0A123456ULL});
    }

    // Auto-repeated Up presses keep arriving on a byte box while the dialog
    // closes and is destroyed; the opener pumps events on every lit serial,
    // as its log lines do. Under the sanitizers any use of a dead widget
    // aborts the test.
    void keyStormWhileClosing()
    {
        auto* dialog = new AddFixturesDlg;
        // Turns null when the dialog deletes its child, which is what stops the timer below from
        // posting to a dead box.
        QPointer<HexSpinBox> box = dialog->findChild<HexSpinBox*>(QStringLiteral("hex1"));
        QVERIFY(box);
        int lit = 0;
        connect(dialog, &AddFixturesDlg::trySerialNumber, this, [&] {
            ++lit;
            // Handling events inside the signal lets the next queued key arrive while the box is
            // still busy with the last one.
            QCoreApplication::processEvents();
        });

        QTimer storm;
        storm.setInterval(1);
        connect(&storm, &QTimer::timeout, this, [&] {
            // postEvent() takes ownership of the event. The final true marks the key as
            // auto-repeated.
            if (box)
                QCoreApplication::postEvent(box,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true));
        });
        QTimer::singleShot(0, dialog, [&] {
            box->setFocus();
            storm.start();
        });
        // Leaves the keys about 400 ms to pile up, so the close falls in the middle of them.
        QTimer::singleShot(400, dialog, [&] { dialog->windowHandle()->close(); });

        QCOMPARE(Verdalo::Prompts::exec(dialog), int(QDialog::Rejected));
        // A value above zero shows that the keys really reached the box; otherwise the test would
        // pass without a storm.
        QVERIFY(box->value() > 0);
        delete dialog;
        QElapsedTimer after;
        after.start();
        // The storm timer is still running here, so late timers and leftover events get 100 ms to
        // touch the deleted dialog if anything still refers to it.
        while (after.elapsed() < 100)
            QCoreApplication::processEvents();
        storm.stop();
        QVERIFY(box.isNull());
        QVERIFY(lit > 0);
    }
};

VERDALO_TEST_MAIN(TestAddFixturesDlg)
#include "tst_addfixturesdlg.moc"
