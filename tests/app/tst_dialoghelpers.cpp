// The "Please Wait" progress dialog on a real widget with the repaints of
// its steps spaced out, the Yes/Cancel box, and the prompt seam through
// which every question reaches the user.

#include "common/progressdialog.h"
#include "common/progressrepaintthrottle.h"
#include "common/prompts.h"
#include "common/questionbox.h"
#include "manualprogressclock.h"
#include "progresspaints.h"
#include "promptscript.h"
#include "testenvironment.h"

#include <QDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedPointer>
#include <QUrl>
#include <QtTest>

using Verdalo::Prompts;
using Verdalo::Testing::ManualProgressClock;
using Verdalo::Testing::ProgressPaints;
using Verdalo::Testing::PromptScript;

namespace {

// Taken from the throttle itself, so the steps and bounds below follow the interval when it
// changes.
const int Interval = ProgressRepaintThrottle::IntervalMs;

// Searches all the dialog's descendants by object name and gives null when none matches. The name
// "bar" is therefore part of what createProgressDialog has to provide.
QProgressBar* barOf(QProgressDialog* dialog)
{
    return dialog->findChild<QProgressBar*>(QStringLiteral("bar"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table for the slot named without that ending, which then runs once per row.
class DialogHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressDialogIsShownAtOnceAndModal()
    {
        // Declared before the dialog so that it is destroyed after it. The other way round, the
        // window would delete its child first and the scoped pointer would delete it a second
        // time.
        QWidget window;
        window.show();
        QScopedPointer<QProgressDialog> dialog(createProgressDialog(QStringLiteral("Discovering fixtures..."), 5, &window));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Please Wait"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Discovering fixtures..."));
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->minimum(), 0);
        QCOMPARE(dialog->maximum(), 5);
        // With auto reset on, QProgressDialog resets itself at the maximum, and the last value
        // would be lost before the next step wraps to 0.
        QVERIFY(!dialog->autoReset());
        // The dialog is already visible here, so this duration does not hold back its first
        // appearance.
        QCOMPARE(dialog->minimumDuration(), 1000);
        // Progress tests look the bar up by this name, see barOf().
        auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("bar"));
        QVERIFY(bar);
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(bar->maximum(), 5);
        auto* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    }

    void stepsWrapAroundAfterTheMaximum_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QList<int>>("values");
        // The list holds value() after each step. A new dialog stands at -1, so four steps give 0,
        // 1, 2, 3, the fifth goes back to 0 and the sixth gives 1.
        QTest::newRow("maximum 3") << 3 << QList<int>{0, 1, 2, 3, 0, 1};
        QTest::newRow("maximum 1") << 1 << QList<int>{0, 1, 0, 1};
        // Here 0 is both the first value and the maximum, so every later step wraps from 0 to 0.
        QTest::newRow("maximum 0") << 0 << QList<int>{0, 0, 0};
    }

    void stepsWrapAroundAfterTheMaximum()
    {
        QFETCH(int, maximum);
        QFETCH(QList<int>, values);
        QScopedPointer<QProgressDialog> dialog(createProgressDialog(QStringLiteral("Working"), maximum, nullptr));
        QList<int> seen;
        for (int i = 0; i < values.size(); ++i) {
            // The answer tells only whether the user cancelled, so a step that wraps must still
            // give false.
            QVERIFY(!stepProgressDialog(dialog.data()));
            seen.append(dialog->value());
        }
        QCOMPARE(seen, values);
        // Reaching the maximum neither resets nor closes the dialog.
        QVERIFY(dialog->isVisible());
    }

    void aClickOnCancelIsSeenByTheNextStepThatShows()
    {
        // Time moves only through advance(), which lets the test decide which steps fall within
        // one interval.
        ManualProgressClock clock;
        QScopedPointer<QProgressDialog> dialog(createProgressDialog(QStringLiteral("Working"), 5, nullptr));
        QVERIFY(!stepProgressDialog(dialog.data()));
        auto* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        // The click waits in the event queue, as a user's click would while
        // the caller works; the step that shows next must let it through.
        QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
        // Within the interval a step may leave it waiting.
        stepProgressDialog(dialog.data());
        // A full interval makes the next step one that shows, and it has to deliver the queued
        // click before it answers.
        clock.advance(Interval);
        QVERIFY(stepProgressDialog(dialog.data()));
        QVERIFY(dialog->wasCanceled());
        // Cancelling lasts: this step comes at the same clock time as the one before and still
        // answers true.
        QVERIFY(stepProgressDialog(dialog.data()));
    }

    // A caller that steps faster than anyone can watch: the dialog takes
    // every value at once but paints at most once per interval, and paints
    // the last value when the interval is over. A caller slower than the
    // interval has every step painted.
    void stepsRepaintAtMostOncePerInterval_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("msPerStep");
        QTest::addColumn<int>("mostPaints");
        QTest::newRow("a burst while the clock stands") << 1000 << 0 << 1;
        // The steps span 1000 ms. The division gives the whole intervals in that time, and the 1
        // added is for the first paint, which waits for nothing.
        QTest::newRow("a step every millisecond") << 1000 << 1 << 1000 / Interval + 1;
        QTest::newRow("a step every 20 ms") << 100 << 20 << 100 * 20 / Interval + 1;
        // Each step comes 10 ms after the interval has run out, so none may be skipped: 20 steps,
        // 20 paints.
        QTest::newRow("steps slower than the interval") << 20 << Interval + 10 << 20;
    }

    void stepsRepaintAtMostOncePerInterval()
    {
        QFETCH(int, steps);
        QFETCH(int, msPerStep);
        QFETCH(int, mostPaints);
        ManualProgressClock clock;
        const int maximum = 5;
        QScopedPointer<QProgressDialog> dialog(
            createProgressDialog(QStringLiteral("Discovering fixtures..."), maximum, nullptr));
        // Attached before the first step, so that the paint of value 0 is counted too.
        ProgressPaints paints(barOf(dialog.data()));
        // A new dialog stands before its minimum: the first step shows 0.
        int expected = -1;
        for (int i = 0; i < steps; ++i) {
            clock.advance(msPerStep);
            QVERIFY(!stepProgressDialog(dialog.data()));
            // Mirrors the wrap: from -1 up to 5, then 0 again, a cycle of six values. After 1000
            // steps this is 999 mod 6 = 3.
            expected = expected == maximum ? 0 : expected + 1;
            QCOMPARE(dialog->value(), expected);
        }
        QVERIFY2(paints.count() <= mostPaints, qPrintable(QString::number(paints.count())));
        // The bound above would also pass if paints went missing, so slow steps are held to the
        // exact number.
        if (msPerStep > Interval)
            QCOMPARE(paints.count(), steps);

        // The last value may still be waiting for its repaint. Advancing the clock makes it due,
        // and QTRY_COMPARE keeps the event loop running until the paint has come.
        clock.advance(Interval);
        QTRY_COMPARE(paints.last(), expected);
    }

    void noDialogNoCancel()
    {
        // Callers may step without having a dialog; null counts as not cancelled.
        QVERIFY(!stepProgressDialog(nullptr));
    }

    void askYesCancelAsksWithYesAndCancel_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
        // A QMessageBox with a Cancel button returns Cancel when it is closed, so this row scripts
        // the same button as the row above.
        QTest::newRow("box closed") << int(QMessageBox::Cancel) << false;
    }

    void askYesCancelAsksWithYesAndCancel()
    {
        QFETCH(int, button);
        QFETCH(bool, yes);
        QWidget parent;
        PromptScript script;
        // The answer must be queued before the question is asked, because the call below returns
        // at once with whatever the script holds.
        script.answerButton(QMessageBox::StandardButton(button));
        QCOMPARE(askYesCancel(&parent, QStringLiteral("Program Addresses"),
                              QStringLiteral("Are you sure you want to program these fixtures?")),
                 yes);
        QCOMPARE(script.prompts().size(), 1);
        const PromptScript::Prompt prompt = script.prompts().first();
        QCOMPARE(prompt.kind, PromptScript::Message);
        QCOMPARE(prompt.icon, QMessageBox::Question);
        QCOMPARE(prompt.parent.data(), &parent);
        QCOMPARE(prompt.title, QStringLiteral("Program Addresses"));
        QCOMPARE(prompt.text, QStringLiteral("Are you sure you want to program these fixtures?"));
        QCOMPARE(prompt.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        // No default is passed on, which leaves the choice to QMessageBox.
        QCOMPARE(prompt.defaultButton, QMessageBox::NoButton);
        QCOMPARE(script.unanswered(), 0);
    }

    void anUnscriptedQuestionIsDismissedAndCounted()
    {
        PromptScript script;
        QVERIFY(!askYesCancel(nullptr, QStringLiteral("Clear Map"), QStringLiteral("Remove all?")));
        QCOMPARE(Prompts::warning(nullptr, QStringLiteral("Overflow"), QStringLiteral("Too many")), QMessageBox::Ok);
        // A question without a scripted answer does not block the test. It returns its dismissing
        // answer, false for Yes/Cancel and Ok for the warning, and adds one to this count.
        QCOMPARE(script.unanswered(), 2);
        QCOMPARE(script.titles(), (QStringList{"Clear Map", "Overflow"}));
    }

    void messageKindsAndAnswersInOrder()
    {
        PromptScript script;
        // Answers are used in the order they were queued: Ok goes to the critical message, No to
        // the question.
        script.answerButton(QMessageBox::Ok);
        script.answerButton(QMessageBox::No);
        QCOMPARE(Prompts::critical(nullptr, QStringLiteral("Rigcore Update"), QStringLiteral("gone")), QMessageBox::Ok);
        QCOMPARE(Prompts::question(nullptr, QStringLiteral("Reset"), QStringLiteral("Sure?")), QMessageBox::No);
        QCOMPARE(script.prompts().at(0).icon, QMessageBox::Critical);
        // Neither call names its buttons, so these are the defaults: Ok alone here, Yes and No for
        // a question.
        QCOMPARE(script.prompts().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(script.prompts().at(1).icon, QMessageBox::Question);
        QCOMPARE(script.prompts().at(1).buttons, QMessageBox::Yes | QMessageBox::No);
    }

    void fileDialogsAreScripted()
    {
        PromptScript script;
        script.answerFile(QStringLiteral("/tmp/fixtures.csv"));
        QCOMPARE(Prompts::getSaveFileName(nullptr, QStringLiteral("Export Fixtures"), QStringLiteral("/home/x"),
                                          QStringLiteral("Comma-Separated Values (*.csv)")),
                 QStringLiteral("/tmp/fixtures.csv"));
        // Cancelling is an empty answer.
        QCOMPARE(Prompts::getOpenFileName(nullptr, QStringLiteral("Open File")), QString());
        QCOMPARE(script.prompts().at(0).kind, PromptScript::SaveFile);
        // For a file dialog the script records the starting directory as the text.
        QCOMPARE(script.prompts().at(0).text, QStringLiteral("/home/x"));
        QCOMPARE(script.prompts().at(0).filter, QStringLiteral("Comma-Separated Values (*.csv)"));
        QCOMPARE(script.prompts().at(1).kind, PromptScript::OpenFile);
        // Only the save dialog had an answer; the open dialog gave the empty name and was counted.
        QCOMPARE(script.unanswered(), 1);
    }

    void dialogsAreRunThroughTheSeam()
    {
        PromptScript script;
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Add Fixtures"));
        // The function gets the dialog that is being run and can fill it in as a user would,
        // before the result is returned.
        script.answerDialog(QDialog::Accepted, [](QDialog* shown) { shown->setProperty("filled", true); });
        QCOMPARE(Prompts::exec(&dialog), int(QDialog::Accepted));
        QVERIFY(dialog.property("filled").toBool());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // A message box built by hand shows its text to the script.
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Is fixture #3 red?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry | QMessageBox::Cancel);
        script.answerDialog(QMessageBox::Retry);
        QCOMPARE(Prompts::exec(&box), int(QMessageBox::Retry));
        QCOMPARE(script.prompts().at(0).title, QStringLiteral("Add Fixtures"));
        QCOMPARE(script.prompts().at(1).text, QStringLiteral("Is fixture #3 red?"));
        QCOMPARE(script.prompts().at(1).dialogClass, QStringLiteral("QMessageBox"));

        // Without a dialog there is nothing to ask: the result is Rejected and no prompt is
        // recorded, so the count below stays at 2.
        QCOMPARE(Prompts::exec(nullptr), int(QDialog::Rejected));
        QCOMPARE(script.prompts().size(), 2);
    }

    void urlsAreScripted()
    {
        PromptScript script;
        script.answerUrl(true);
        QVERIFY(Prompts::openUrl(QUrl(QStringLiteral("http://www.lumivex.example/ls"))));
        // The single answer was used up by the first address, so this one is refused and counted
        // as unanswered.
        QVERIFY(!Prompts::openUrl(QUrl(QStringLiteral("file:///guide.pdf"))));
        QCOMPARE(script.prompts().at(0).kind, PromptScript::Url);
        QCOMPARE(script.prompts().at(0).text, QStringLiteral("http://www.lumivex.example/ls"));
        QCOMPARE(script.unanswered(), 1);
    }

    void scriptsNestAndRestoreTheToolkit()
    {
        // Also shows that the scripts of earlier tests have removed themselves.
        QVERIFY(!Prompts::installed());
        {
            PromptScript outer;
            {
                PromptScript inner;
                // The newest script takes the prompts, and the outer one sees none of them while
                // it is covered.
                QCOMPARE(Prompts::installed(), &inner);
                Prompts::information(nullptr, QStringLiteral("Import Results"), QStringLiteral("3 imported"));
                QCOMPARE(inner.prompts().size(), 1);
                QVERIFY(outer.prompts().isEmpty());
            }
            // A script puts back the one it replaced when it is destroyed, so scripts must end in
            // the reverse order of their creation, as scopes make them do.
            QCOMPARE(Prompts::installed(), &outer);
        }
        QVERIFY(!Prompts::installed());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
VERDALO_TEST_MAIN(DialogHelpersTest)
#include "tst_dialoghelpers.moc"
