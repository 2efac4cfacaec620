// The hexadecimal byte spin box on a real widget: typing shifts digits in
// from the right, the texts it shows, and the Up/Down throttle under
// auto-repeated presses.

#include "common/hexspinbox.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The window a box sits in; counts the Up/Down presses that reach it.
class KeyCountingParent : public QWidget
{
public:
    // Qt hands a key press that a widget ignores to its parent, so these count the presses the box
    // refused.
    int upPresses = 0;
    int downPresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Up)
            ++upPresses;
        else if (event->key() == Qt::Key_Down)
            ++downPresses;
        event->accept();
    }
};

// Counts the events posted to it.
class EventCounter : public QObject
{
public:
    int received = 0;

protected:
    // QObject::event() passes events of type QEvent::User and above here, so the count rises only
    // once the event is delivered.
    void customEvent(QEvent*) override { ++received; }
};

// Allocated on the heap because postEvent() takes ownership and deletes the event after delivery.
// Use it only for posting.
QKeyEvent* autoRepeatPress(Qt::Key key)
{
    return new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
}

// Delivers the press before returning, with the auto-repeat flag set. sendEvent() does not take
// ownership, so the event can live on the stack.
void pressAutoRepeat(QWidget* target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &press);
}

} // namespace

// Tests the box at two levels. Text conversion and range are checked on a bare HexSpinBox, while
// typing and the key throttle use Shown, which puts the box in an active window whose parent
// collects refused presses. The throttle tests rely on a press either stepping the value or
// reaching that parent.
class TestHexSpinBox : public QObject
{
    Q_OBJECT

private:
    // The parent owns the box and deletes it, so the plain pointers need no cleanup. The member
    // order matters: the box needs the parent, and the line edit is looked up inside the box.
    struct Shown
    {
        KeyCountingParent parent;
        HexSpinBox* box;
        QLineEdit* edit;

        // Only requests activation and focus. Tests still wait for the window to become active
        // before they send keys.
        Shown()
            : box(new HexSpinBox(&parent))
            , edit(box->findChild<QLineEdit*>())
        {
            parent.resize(120, 40);
            parent.show();
            QApplication::setActiveWindow(&parent);
            box->setFocus();
        }
    };

private Q_SLOTS:
    void typing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");

        // steps: "*" selects all, ">" puts the cursor at the end, "<" is a
        // backspace, anything else is typed.
        QTest::newRow("A into an emptied box") << 0 << "*A" << "0A" << 0x0A;
        // After the A the cursor stands before that digit, and B gives AB. The next row moves the
        // cursor to the end first, and the same B gives BA.
        QTest::newRow("then B") << 0 << "*AB" << "AB" << 0xAB;
        QTest::newRow("B after 0A with the cursor at its end") << 0 << "*A>B" << "BA" << 0xBA;
        QTest::newRow("lower case digits") << 0 << "*fe" << "fe" << 0xFE;
        // The box pads the 0 it shows for an empty text like any single digit.
        QTest::newRow("all text deleted") << 0xAB << "*<" << "00" << 0;
        // C at the end would make ABC, which has no leading 0 to drop, so the key is refused and
        // AB stays.
        QTest::newRow("three digits not starting with 0") << 0xAB << ">C" << "AB" << 0xAB;
        QTest::newRow("not a hexadecimal digit") << 0x12 << "*G" << "12" << 0x12;
    }

    void typing()
    {
        QFETCH(int, start);
        QFETCH(QString, steps);
        QFETCH(QString, text);
        QFETCH(int, value);

        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.parent));
        QVERIFY(shown.edit);
        // Set before the steps run, so that rows such as the refused digits have a known text to
        // fall back on.
        shown.box->setValue(start);
        for (const QChar step : steps) {
            if (step == QLatin1Char('*'))
                shown.box->selectAll();
            else if (step == QLatin1Char('>'))
                shown.edit->setCursorPosition(shown.edit->text().size());
            else if (step == QLatin1Char('<'))
                QTest::keyClick(shown.box, Qt::Key_Backspace);
            else
                QTest::keyClicks(shown.box, QString(step));
        }
        QCOMPARE(shown.edit->text(), text);
        QCOMPARE(shown.box->value(), value);
    }

    void emptiedBoxKeepsCursorBeforeLastDigit()
    {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.parent));
        shown.box->selectAll();
        QTest::keyClicks(shown.box, QStringLiteral("A"));
        // The text is 0A here, so position 1 lies between the 0 and the A. The "then B" typing row
        // starts from this state.
        QCOMPARE(shown.edit->cursorPosition(), 1);
    }

    void texts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("0") << 0 << "0" << "00";
        // textFromValue() gives the bare A, while the box itself shows 0A.
        QTest::newRow("10") << 10 << "A" << "0A";
        QTest::newRow("255") << 255 << "FF" << "FF";
    }

    void texts()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QString, shown);

        HexSpinBox box;
        QCOMPARE(box.textFromValue(value), text);
        QCOMPARE(box.valueFromText(text), value);
        // The box shows every byte with two digits: its own validation
        // pads the text it is given.
        box.setValue(value);
        QCOMPARE(box.text(), shown);
        // The padded form must read back as well: 0A gives 10, just as A does.
        QCOMPARE(box.valueFromText(shown), value);
    }

    void rangeAndUnreadableText()
    {
        HexSpinBox box;
        QCOMPARE(box.minimum(), 0);
        QCOMPARE(box.maximum(), 255);
        // Text that cannot be read, empty text included, gives 0 and not an error.
        QCOMPARE(box.valueFromText(QStringLiteral("xyz")), 0);
        QCOMPARE(box.valueFromText(QString()), 0);
    }

    void textFromValueRunsNoEvents()
    {
        HexSpinBox box;
        EventCounter counter;
        // Posted first so that it is pending during textFromValue(). Had that call run the event
        // loop, the counter would already be 1 at the first check; the later processEvents() shows
        // the event really was waiting.
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        QCOMPARE(box.textFromValue(0x5C), QStringLiteral("5C"));
        QCOMPARE(counter.received, 0);
        QCoreApplication::processEvents();
        QCOMPARE(counter.received, 1);
    }

    void heldKeyStepsAtMostOncePerInterval_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("direction");

        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 1;
        // Down starts at 255 and Up at 0, so each has the whole range ahead of it and is not
        // stopped by the near limit.
        QTest::newRow("Down") << int(Qt::Key_Down) << 255 << -1;
    }

    void heldKeyStepsAtMostOncePerInterval()
    {
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, direction);

        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.parent));
        // Set before the connection is made, otherwise the jump to 255 would be recorded as a
        // step.
        shown.box->setValue(start);

        QElapsedTimer clock;
        QList<qint64> stepTimes;
        connect(shown.box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [&](int) { stepTimes.append(clock.nsecsElapsed()); });

        int presses = 0;
        clock.start();
        // Presses come roughly every 10 ms, and qWait() keeps the event loop running between them
        // as it would under a held key.
        while (clock.elapsed() < 700) {
            pressAutoRepeat(shown.box, Qt::Key(key));
            ++presses;
            QTest::qWait(10);
        }

        // With fewer than two steps the gap loop below would have nothing to compare.
        QVERIFY2(stepTimes.size() >= 2, qPrintable(QString::number(stepTimes.size())));
        // The extra 1 is for the first press, which steps at once. With an interval of 100 ms, for
        // instance, the limit would be 700 / 100 + 1 = 8.
        QVERIFY(stepTimes.size() <= 700 / HexSpinBox::StepIntervalMs + 1);
        // In nanoseconds, with 1 ms of tolerance: an interval of 100 ms would require gaps of at
        // least 99,000,000 ns.
        const qint64 minimumGap = qint64(HexSpinBox::StepIntervalMs - 1) * 1000 * 1000;
        for (int i = 1; i < stepTimes.size(); ++i)
            QVERIFY2(stepTimes.at(i) - stepTimes.at(i - 1) >= minimumGap,
                     qPrintable(QStringLiteral("steps %1 and %2 %3 ns apart").arg(i - 1).arg(i).arg(
                         stepTimes.at(i) - stepTimes.at(i - 1))));
        // Each recorded change must have moved the value by exactly one: five steps down from 255
        // end at 250.
        QCOMPARE(shown.box->value(), start + direction * stepTimes.size());

        // Every refused press went on to the parent.
        const int reachedParent = key == Qt::Key_Up ? shown.parent.upPresses : shown.parent.downPresses;
        QCOMPARE(reachedParent, presses - stepTimes.size());
    }

    void pressQueuedDuringStepDoesNotStepAgain()
    {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.parent));
        // Something connected to the value (the search lighting fixtures,
        // a log line) runs the event loop inside the step.
        int steps = 0;
        // Counts before it runs the event loop, so a nested step would raise the count to 2.
        connect(shown.box, QOverload<int>::of(&QSpinBox::valueChanged), this, [&](int) {
            ++steps;
            QCoreApplication::processEvents();
        });

        // This press stays in the queue while the next line's press is delivered directly. It is
        // then handled inside the valueChanged slot, in the middle of that step.
        QCoreApplication::postEvent(shown.box, autoRepeatPress(Qt::Key_Up));
        pressAutoRepeat(shown.box, Qt::Key_Up);
        // Delivers the posted press if the step did not, so the counts below are final.
        QCoreApplication::processEvents();

        QCOMPARE(steps, 1);
        QCOMPARE(shown.box->value(), 1);
        // Of the two presses one stepped and the other went to the parent, so none was lost.
        QCOMPARE(shown.parent.upPresses, 1);
    }

    void stepsAgainAfterTheInterval()
    {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.parent));
        pressAutoRepeat(shown.box, Qt::Key_Up);
        QCOMPARE(shown.box->value(), 1);
        // The 30 ms beyond the interval keep the second press clear of the limit.
        QTest::qWait(HexSpinBox::StepIntervalMs + 30);
        pressAutoRepeat(shown.box, Qt::Key_Up);
        QCOMPARE(shown.box->value(), 2);
        // Both presses stepped, so neither was passed on.
        QCOMPARE(shown.parent.upPresses, 0);
    }
};

VERDALO_TEST_MAIN(TestHexSpinBox)
#include "tst_hexspinbox.moc"
