// The console window driven through its keys and buttons: prompts, results
// and errors, multi-line entry, the keys that guard the prompt, the history,
// the script list and running a script, and resetting the environment.

#include "consolewindow.h"
#include "evalon.h"
#include "evalonedit.h"
#include "messagecapture.h"
#include "scriptfolder.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Verdalo::Testing::MessageCapture;

namespace {

// The holder comes first so that it is built before the window and goes
// after it.
struct Holder
{
    // The start-up scripts have to be added before initialize, which runs them. The folder is set
    // here as well, so the window, built after this, finds it in place when its script list is
    // filled.
    Holder(const QDir& scripts, const QStringList& startupScripts)
    {
        evalon.setScriptsFolder(scripts);
        for (const QString& path : startupScripts)
            evalon.addStartupScript(path);
        evalon.initialize();
    }

    Evalon evalon;
};

// A holder with a scripts folder and one console window on it.
struct Console : Holder, ConsoleWindow
{
    explicit Console(const QDir& scripts, const QStringList& startupScripts = {})
        : Holder(scripts, startupScripts)
        , ConsoleWindow(evalon)
    {
    }
};

} // namespace

// Each test builds its own console, so prompts start at 1 and the history is empty. Many checks
// compare the whole text, in which a fresh prompt ends in a blank: "1> ".
class EvalonConsoleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enteringInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");

        QTest::newRow("expression") << "1+1" << "1> 1+1\n2\n2> ";
        // A declaration has no value, and the console prints that as "undefined" instead of
        // leaving the result line out.
        QTest::newRow("statement") << "var a = 3" << "1> var a = 3\nundefined\n2> ";
        QTest::newRow("string") << "'a' + 'b'" << "1> 'a' + 'b'\nab\n2> ";
        QTest::newRow("markup is shown as text") << "'<b>x</b>'" << "1> '<b>x</b>'\n<b>x</b>\n2> ";
        // The input itself contains "1>", which must not be mistaken for the prompt when the
        // console works out where the input begins.
        QTest::newRow("prompt text inside input") << "'x 1> y'" << "1> 'x 1> y'\nx 1> y\n2> ";
        // Blanks alone only move to a new line: no result, no new prompt, and the entry stays
        // open, just as after an unclosed brace.
        QTest::newRow("blanks only") << "   " << "1>    \n";
        QTest::newRow("open brace") << "function f() {" << "1> function f() {\n";
    }

    void enteringInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        ScriptFolder folder;
        Console console(folder.dir());
        QCOMPARE(console.text(), QStringLiteral("1> "));

        console.enter(input);
        QCOMPARE(console.text(), shown);
        // A position equal to the length is behind the last character. For "1+1" the text "1>
        // 1+1\n2\n2> " has 12 characters, so the cursor is at 12, ready for the next entry.
        QCOMPARE(console.edit->textCursor().position(), shown.size());
    }

    void multiLineEntry()
    {
        ScriptFolder folder;
        Console console(folder.dir());
        console.enter("function twice(n) {");
        console.enter("return 2 * n;");
        // The open brace makes the entry incomplete, so the second line is taken without a prompt
        // or a result. Only the closing brace below lets the three lines be evaluated together.
        QCOMPARE(console.text(), QStringLiteral("1> function twice(n) {\nreturn 2 * n;\n"));
        console.enter("}");
        QCOMPARE(console.text(), QStringLiteral("1> function twice(n) {\nreturn 2 * n;\n}\nundefined\n2> "));
        console.enter("twice(21)");
        QVERIFY(console.text().endsWith("2> twice(21)\n42\n3> "));

        // The whole entry comes back from the history as one.
        console.key(Qt::Key_P, Qt::ControlModifier);
        // The first Ctrl+P recalls "twice(21)", the second replaces it with the function, line
        // breaks included.
        console.key(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(console.text().endsWith("3> function twice(n) {\nreturn 2 * n;\n}"));
    }

    void errorsAreShownInRed()
    {
        ScriptFolder folder;
        Console console(folder.dir());
        console.enter("1+1");
        console.enter("throw new Error('bad')");

        // Blocks count from 0: "1> 1+1", "2", the second prompt with the throw, then the error as
        // block 3.
        const QTextBlock error = console.edit->document()->findBlockByNumber(3);
        QVERIFY2(error.text().startsWith("Uncaught exception at line 1 : Error: bad\t"), qPrintable(error.text()));
        // The block's own format and that of the text in it are separate in a QTextDocument, so
        // both are checked for red.
        QCOMPARE(error.charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(error.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));

        // Everything after the error is back in the normal colour: results,
        // the prompt, and what the user types.
        const QColor normal = console.edit->document()->findBlockByNumber(1).begin().fragment().charFormat().foreground().color();
        // Without this check the comparisons below could pass with everything in red.
        QVERIFY(normal != QColor(Qt::red));
        console.enter("'after'");
        const QTextDocument* document = console.edit->document();
        // The last three blocks are the prompt with its input, the result and the next prompt.
        // Counting from the end keeps this independent of how many lines the error takes.
        for (int block = document->blockCount() - 3; block < document->blockCount(); ++block) {
            const QTextBlock line = document->findBlockByNumber(block);
            QVERIFY(line.text().startsWith("3>") || line.text() == "after" || line.text().startsWith("4>"));
            QCOMPARE(line.begin().fragment().charFormat().foreground().color(), normal);
        }
        QVERIFY(console.text().endsWith("3> 'after'\nafter\n4> "));
    }

    void keysThatGuardThePrompt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");

        // The console reads "1> ab": the prompt ends at 2, the blank sits at 2.
        QTest::newRow("Backspace after the blank") << int(Qt::Key_Backspace) << 3 << "1>ab" << 2;
        // At 2 the cursor is right behind the ">", so Backspace would eat into the prompt and must
        // do nothing. At 3 it removes only the blank, which is allowed.
        QTest::newRow("Backspace on the blank") << int(Qt::Key_Backspace) << 2 << "1> ab" << 2;
        QTest::newRow("Backspace inside the prompt") << int(Qt::Key_Backspace) << 1 << "1> ab" << 1;
        QTest::newRow("Backspace at the end") << int(Qt::Key_Backspace) << 5 << "1> a" << 4;
        QTest::newRow("Left after the blank") << int(Qt::Key_Left) << 3 << "1> ab" << 2;
        QTest::newRow("Left on the blank") << int(Qt::Key_Left) << 2 << "1> ab" << 2;
        // Delete takes the character after the cursor, so at 2 it removes the blank, while at 1 it
        // would remove the ">" and is refused.
        QTest::newRow("Delete on the blank") << int(Qt::Key_Delete) << 2 << "1>ab" << 2;
        QTest::newRow("Delete inside the prompt") << int(Qt::Key_Delete) << 1 << "1> ab" << 1;
    }

    void keysThatGuardThePrompt()
    {
        QFETCH(int, key);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, cursorAfter);
        ScriptFolder folder;
        Console console(folder.dir());
        console.type("ab");
        console.placeCursor(cursor);
        console.key(Qt::Key(key));
        QCOMPARE(console.text(), text);
        QCOMPARE(console.edit->textCursor().position(), cursorAfter);
    }

    void earlierLinesCannotBeErased()
    {
        ScriptFolder folder;
        Console console(folder.dir());
        console.enter("1+1");
        const QString before = console.text();
        // Right at the start of the second prompt's paragraph and inside the
        // first line: neither key reaches the text edit.
        for (int position : {before.indexOf("2>"), 1}) {
            // In "1> 1+1\n2\n2> " the second prompt starts at 9. Backspace there would join it to
            // the result line and Delete would remove its number.
            console.placeCursor(position);
            console.key(Qt::Key_Backspace);
            console.key(Qt::Key_Delete);
            QCOMPARE(console.text(), before);
        }
    }

    void ctrlASelectsTheInput()
    {
        ScriptFolder folder;
        Console console(folder.dir());
        console.enter("1");
        console.type("x + 2");
        console.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(console.edit->textCursor().selectedText(), QStringLiteral("x + 2"));

        // Once the blank after the prompt is gone, the input starts right at
        // the prompt and recalling from the history keeps nothing of it.
        console.key(Qt::Key_End);
        // Five presses remove "x + 2" and the sixth the blank after the prompt.
        for (int i = 0; i < 6; ++i)
            console.key(Qt::Key_Backspace);
        QVERIFY(console.text().endsWith("2>"));
        console.type("y");
        console.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(console.edit->textCursor().selectedText(), QStringLiteral("y"));
        console.key(Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(console.text().endsWith("\n2>1"), qPrintable(console.text()));
        // The entry is still evaluated without the blank in front of it, and the next prompt has
        // its blank again.
        console.key(Qt::Key_Return);
        QVERIFY(console.text().endsWith("\n2>1\n1\n3> "));
    }

    void history_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("input");

        // After "one", "two" and "three" were entered; P is Ctrl+P, N Ctrl+N.
        QTest::newRow("latest first") << false << "P" << "three";
        QTest::newRow("back two") << false << "PP" << "two";
        QTest::newRow("stops at the oldest") << false << "PPPP" << "one";
        QTest::newRow("back and forth") << false << "PPN" << "three";
        QTest::newRow("nothing after the latest") << false << "PN" << "three";
        QTest::newRow("Ctrl+N alone") << false << "N" << "";
        // After a reset the walk starts on the latest entry instead of behind it, so the first
        // Ctrl+P already gives "two" and Ctrl+N from there leads to "three".
        QTest::newRow("after reset: second latest") << true << "P" << "two";
        QTest::newRow("after reset: oldest") << true << "PPP" << "one";
        QTest::newRow("after reset: forward to the latest") << true << "PN" << "three";
        QTest::newRow("after reset: Ctrl+N alone") << true << "N" << "";
    }

    void history()
    {
        QFETCH(bool, reset);
        QFETCH(QString, keys);
        QFETCH(QString, input);
        ScriptFolder folder;
        Console console(folder.dir());
        console.enter("var one = 1; 'one'");
        // The blanks around the entry are not kept in the history: it is expected back as 'two'
        // with only its quotes.
        console.enter("  'two'  ");
        console.enter("'three'");
        QString prompt = QStringLiteral("4> ");
        if (reset) {
            console.click("resetButton");
            QCOMPARE(console.text(), QStringLiteral("1> "));
            // The numbering starts over with the reset, while the entries typed before it can
            // still be recalled.
            prompt = QStringLiteral("1> ");
        }

        for (const QChar key : keys)
            console.key(key == 'P' ? Qt::Key_P : Qt::Key_N, Qt::ControlModifier);
        // Turns the short name from the table into the recalled entry: "one" stands for the longer
        // line, the others get their quotes back, and an empty name means a bare prompt.
        const QString expected = input == "one" ? "var one = 1; 'one'" : input.isEmpty() ? QString() : "'" + input + "'";
        QString shown = console.text();
        // Takes the last line only. When the text has no line break, as after a reset, lastIndexOf
        // gives -1 and the line starts at 0.
        QCOMPARE(shown.mid(shown.lastIndexOf('\n') + 1), prompt + expected);
    }

    void ctrlPOnAFreshConsole()
    {
        ScriptFolder folder;
        Console console(folder.dir());
        // With no entries to recall, neither key may change the prompt.
        console.key(Qt::Key_P, Qt::ControlModifier);
        console.key(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(console.text(), QStringLiteral("1> "));
    }

    void scriptList_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("missing folder") << false << QStringList() << QStringList() << QStringList{"No scripts directory"} << false;
        QTest::newRow("empty folder") << true << QStringList() << QStringList() << QStringList{"No scripts found"} << false;
        // None of these counts as a script: "js" has no suffix, "script.jsx" only begins like one,
        // and "folder.js" is a directory.
        QTest::newRow("no scripts among the files") << true << QStringList{"notes.txt", "js", "script.jsx"}
                                                    << QStringList{"folder.js"} << QStringList{"No scripts found"} << false;
        // The suffix is matched without regard to case, so "upper.JS" is listed, while the
        // directory "d.js" is left out.
        QTest::newRow("js and qs") << true << QStringList{"b.qs", "a.js", "c.txt", "upper.JS"} << QStringList{"d.js"}
                                   << QStringList{"a.js", "b.qs", "upper.JS"} << true;
    }

    void scriptList()
    {
        QFETCH(bool, exists);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, items);
        QFETCH(bool, enabled);

        ScriptFolder folder;
        for (const QString& name : files)
            folder.write(name, "1");
        for (const QString& name : folders)
            folder.dir().mkdir(name);
        // The path "absent" is never created, which gives the window a folder that does not exist.
        const QDir scripts(exists ? folder.dir() : QDir(folder.path("absent")));
        Console console(scripts);

        QStringList shown;
        for (int i = 0; i < console.scripts->count(); ++i)
            shown << console.scripts->itemText(i);
        // The list keeps the folder's own order; only its contents count here.
        shown.sort();
        // The expected names have to be written in sorted order in the table, since the shown ones
        // were just sorted.
        QCOMPARE(shown, items);
        QCOMPARE(console.scripts->isEnabled(), enabled);
        QCOMPARE(console.button("evaluateButton")->isEnabled(), enabled);
        // The label names the folder even when it is missing, so the user can see where scripts
        // are looked for.
        QCOMPARE(console.widget->findChild<QLabel*>("scriptsPathLabel")->text(),
                 QDir::toNativeSeparators(scripts.absolutePath()));
    }

    void runningAScriptFile()
    {
        ScriptFolder folder;
        // Two ways out of a script: what it appends to "output" goes to the output pane, and the
        // value of its last expression, 42, is printed in the console.
        folder.write("answer.js", "output.append('from the file');\n6 * 7");
        Console console(folder.dir());
        console.enter("'typed'");
        QCOMPARE(console.scripts->currentText(), QStringLiteral("answer.js"));

        console.click("evaluateButton");
        // Running a file uses up a prompt number like a typed entry: the notice stands at prompt 2
        // and the next prompt is 3.
        QCOMPARE(console.text(), QStringLiteral("1> 'typed'\ntyped\n2> Evaluating script answer.js...\n42\n3> "));
        QCOMPARE(console.output->toPlainText(), QStringLiteral("from the file"));

        // The file's text did not enter the history.
        console.key(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(console.text().endsWith("3> 'typed'"));
    }

    void aScriptFileThatCannotBeOpened()
    {
        ScriptFolder folder;
        const QString path = folder.write("gone.qs", "1");
        Console console(folder.dir());
        console.output->setPlainText("earlier output");
        // Removed only after the window has filled its list, so the combo box still offers the
        // file and opening it fails.
        QFile::remove(path);

        console.click("evaluateButton");
        // The message replaces the earlier output instead of being added to it, and the console
        // keeps its prompt and number.
        QCOMPARE(console.output->toPlainText(), "Failed to open script file: " + path);
        QCOMPARE(console.text(), QStringLiteral("1> "));
    }

    void resetEnvironment()
    {
        ScriptFolder folder;
        // Records what the script finds on starting. If the reset kept the old globals, it would
        // see the number typed below and store "number" instead of "undefined".
        const QString startup = folder.write("startup.qs", "var fromStartup = typeof kept;");
        Console console(folder.dir(), {startup});
        console.enter("var kept = 1");
        console.enter("output.append('before')");
        QCOMPARE(console.output->toPlainText(), QStringLiteral("before"));

        console.click("resetButton");
        QCOMPARE(console.text(), QStringLiteral("1> "));
        QCOMPARE(console.output->toPlainText(), QString());

        // The first "undefined" shows that the typed variable is gone. The second is the string
        // stored by the start-up script; had that not run again, the name would be unknown and the
        // entry would end in an error.
        console.enter("typeof kept + ',' + fromStartup");
        QCOMPARE(console.text(), QStringLiteral("1> typeof kept + ',' + fromStartup\nundefined,undefined\n2> "));
        // "output" was published again with the other objects.
        console.enter("output.append('after')");
        QCOMPARE(console.output->toPlainText(), QStringLiteral("after"));
    }
};

VERDALO_TEST_MAIN(EvalonConsoleTest)
#include "tst_evalonconsole.moc"
