// The main window as scripts see it ("VDP"), driven from scripts evaluated
// in the engine of a console the program opened: the log and the wait, the
// selection, the file dialogs, and the file helpers with their errors.

#include "common/settingskeys.h"
#include "controllers/devicecodes.h"
#include "controllers/portctrlsmanager.h"
#include "filecontents.h"
#include "mainwindowtestcase.h"
#include "messagecapture.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Verdalo::Testing::fileContents;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SleepRecorder;

namespace {

// A script in the engine of a console opened on the window; its value as
// text (an uncaught error as "Name: message").
QString run(VerdaloPro& window, const QString& script)
{
    // A console is opened only when there is no engine yet, so a test that has already opened one
    // and set global properties on it has its script run in that same engine.
    if (!VerdaloProTestAccess::latestEngine(window))
        VerdaloProTestAccess::openConsole(window);
    // The text is the value of the script's last statement. A call that returns nothing gives
    // "undefined", so a test can tell a quiet finish from an error by this string alone.
    return VerdaloProTestAccess::latestEngine(window)->evaluate(script).toString();
}

// A script's result in the console of a started window whose global PATH
// is path, and the lines it logged when it refused a file.
struct BoundedRead {
    // Holds the error text instead when the script catches what the call threw.
    QString result;
    QStringList refusals;
};

// Shared by the size and device tests. The path travels as a global property rather than inside
// the script text, so it needs no quoting or escaping there. Settings that the window should see
// have to be stored before the call, because the window is started in here.
BoundedRead runOnPath(const QString& path, const QString& script)
{
    StartedWindow started;
    // The engine comes with the console, so the console has to be open before PATH can be set on
    // its global object.
    VerdaloProTestAccess::openConsole(started.window);
    VerdaloProTestAccess::latestEngine(started.window)->globalObject().setProperty(QStringLiteral("PATH"), path);
    // Created after the window has started and right before the script, so it covers the script's
    // run.
    MessageCapture capture;
    BoundedRead read;
    read.result = run(started.window, script);
    // Grouped by kind, not in order of output: the refusals for non-regular files come first, then
    // those for size. The callers expect one line at most, so the grouping does not show there.
    read.refusals = capture.linesStartingWith(QStringLiteral("Not a regular file"))
        + capture.linesStartingWith(QStringLiteral("File larger"));
    return read;
}

// Returns nothing because QVERIFY leaves the function it stands in with a plain return. A failure
// here marks the test as failed but does not stop the calling test function.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    // The destructor closes the file on return, so the bytes are flushed before a script opens it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Goes through the data table as an int, which spares the enum a metatype declaration.
enum Selection { NoSelection, OneOutput, AllOutputs, AllSupplies, Placeholder };

} // namespace

// Qt Test calls each test function once per row of its _data partner. Each call builds its own
// StartedWindow, so console, log and selection start afresh for a row.
class MainWindowVdpTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Only the window's public slots are there; what it inherits and its
    // private slots are not.
    void interfaceIsThePublicSlots_data()
    {
        QTest::addColumn<QString>("name");
        // What typeof gives for the property. For a name that is not there it gives "undefined"
        // and throws nothing, so both kinds of row can use the same script.
        QTest::addColumn<QString>("type");

        // The slot's name serves as row tag and as the property looked up, so a new public slot
        // needs just one more entry here.
        for (const char* slot : {"logAppend", "platformIndependentMSleep", "getCurrentDeviceUID", "getCurrentPortIndex",
                                 "getOpenFilePath", "getSaveFilePath", "readFile", "parseFile", "parseTabFile",
                                 "parseCsvFile", "writeFile"})
            QTest::newRow(slot) << slot << "function";
        for (const char* hidden : {"doClose", "doScriptingAction", "loadDefaultSettings", "updateEffect", "init",
                                   "close", "show", "deleteLater", "objectName", "windowTitle", "deviceWidget", "logger"})
            QTest::newRow(hidden) << hidden << "undefined";
        // The window's own named children: the console's holder still
        // publishes them, see the expected failure below.
        for (const char* child : {"centralwidget", "menubar"})
            QTest::newRow(child) << child << "undefined";
    }

    void interfaceIsThePublicSlots()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);

        StartedWindow started;
        QCOMPARE(run(started.window, QStringLiteral("typeof VDP.%1").arg(name)), type);
    }

    void logAndWait()
    {
        StartedWindow started;
        SleepRecorder sleeps;

        // One script with four statements. If one of them threw, the rest would not run and the
        // error text would be the result in place of "undefined".
        const QString result = run(started.window, QStringLiteral("VDP.logAppend('from a script');"
                                                                  "VDP.platformIndependentMSleep(40);"
                                                                  "VDP.platformIndependentMSleep(0);"
                                                                  "VDP.platformIndependentMSleep(-5);"));

        QCOMPARE(result, QStringLiteral("undefined"));
        // Looks at the last line only, so whatever the window logged earlier does not matter.
        QCOMPARE(started.logLines().last(), QStringLiteral("from a script"));
        // Three waits are asked for, 40, 0 and -5, and just the 40 reaches the sleep: zero and
        // negative times return without one.
        QCOMPARE(sleeps.waits(), QList<int>{40});
    }

    // The selected controller's uid and the index the output selector
    // shows, also while the All check box is on.
    void selection_data()
    {
        QTest::addColumn<int>("selection");
        // Uid and output index joined by a comma. With a uid of 7 and the third output, "%1,2"
        // becomes "7,2".
        QTest::addColumn<QString>("expected"); // %1 the selected controller's uid

        QTest::newRow("before any selection") << int(NoSelection) << "-1,-1";
        QTest::newRow("a controller, its third output") << int(OneOutput) << "%1,2";
        QTest::newRow("all outputs of a controller") << int(AllOutputs) << "%1,2";
        QTest::newRow("All Supplies") << int(AllSupplies) << "29999,-1";
        QTest::newRow("a placeholder") << int(Placeholder) << "-2,-1";
    }

    void selection()
    {
        QFETCH(int, selection);
        QFETCH(QString, expected);

        StartedWindow started;
        // Stays -1 in the rows whose expected text has no %1, where it is not used.
        int uid = -1;
        auto* selector = started.window.findChild<PortCtrlsManager*>();
        if (selection == OneOutput || selection == AllOutputs) {
            uid = started.selectController(InterfaceType::Raylink, 0, 3);
            selector->fillPorts(3, false);
            // The index counts from zero, so 2 is the last of the three outputs filled in above.
            selector->setPortIndex(2);
            // Both rows pick the same output first and differ in this check box alone, so an equal
            // result shows that ticking it leaves the reported index as it was.
            selector->findChild<QCheckBox*>()->setChecked(selection == AllOutputs);
        } else if (selection == AllSupplies) {
            started.selectAllSupplies();
        } else if (selection == Placeholder) {
            DeviceManagerTestAccess::select(started.manager(), -2, false);
        }

        // Both values are read in one script and so describe the same moment. Expected texts
        // without %1 pass through arg unchanged.
        QCOMPARE(run(started.window, QStringLiteral("VDP.getCurrentDeviceUID() + ',' + VDP.getCurrentPortIndex()")),
                 expected.arg(uid));
    }

    void fileDialogs_data()
    {
        QTest::addColumn<bool>("saving");
        // An invalid QVariant means that the key is not written at all, which is a different case
        // from a stored empty string.
        QTest::addColumn<QVariant>("storedFolder");
        QTest::addColumn<QString>("answer"); // empty: cancelled
        QTest::addColumn<QString>("startFolder"); // "~": the home folder
        // A chosen file leaves its folder here, "/data/site/fixtures.csv" giving "/data/site". A
        // cancelled dialog leaves the setting as it was, and an absent key stays absent.
        QTest::addColumn<QVariant>("folderAfter");

        QTest::newRow("open, chosen") << false << QVariant("/srv/lists") << "/data/site/fixtures.csv" << "/srv/lists"
                                      << QVariant("/data/site");
        QTest::newRow("open, cancelled") << false << QVariant("/srv/lists") << "" << "/srv/lists"
                                         << QVariant("/srv/lists");
        QTest::newRow("open, no folder yet") << false << QVariant() << "" << "~" << QVariant();
        // An empty stored folder counts as none, so the dialog starts in the home folder; the
        // choice of "/data/a.txt" then stores "/data".
        QTest::newRow("open, empty folder") << false << QVariant("") << "/data/a.txt" << "~" << QVariant("/data");
        QTest::newRow("save, chosen") << true << QVariant("/srv/lists") << "/data/out/new.txt" << "/srv/lists"
                                      << QVariant("/data/out");
        QTest::newRow("save, cancelled") << true << QVariant() << "" << "~" << QVariant();
    }

    void fileDialogs()
    {
        QFETCH(bool, saving);
        QFETCH(QVariant, storedFolder);
        QFETCH(QString, answer);
        QFETCH(QString, startFolder);
        QFETCH(QVariant, folderAfter);

        // Stored before the window starts, so the value is in place whenever the window reads it.
        if (storedFolder.isValid())
            QSettings().setValue(QStringLiteral("filepath"), storedFolder);
        StartedWindow started;
        PromptScript prompts;
        // With no answer queued the prompt counts as cancelled.
        if (!answer.isEmpty())
            prompts.answerFile(answer);

        // String() turns the undefined of a cancelled dialog into text, which keeps it apart from
        // an empty path.
        const QString result = run(started.window, saving ? QStringLiteral("String(VDP.getSaveFilePath())")
                                                          : QStringLiteral("String(VDP.getOpenFilePath())"));

        QCOMPARE(result, answer.isEmpty() ? QStringLiteral("undefined") : answer);
        // Also guards the first() below, which must not be called on an empty list.
        QCOMPARE(prompts.prompts().size(), 1);
        const PromptScript::Prompt prompt = prompts.prompts().first();
        QCOMPARE(prompt.kind, saving ? PromptScript::SaveFile : PromptScript::OpenFile);
        QVERIFY(!prompt.parent);
        QCOMPARE(prompt.title, QString());
        QCOMPARE(prompt.filter, QString());
        // For a file prompt, text holds the folder the dialog started in.
        QCOMPARE(prompt.text, startFolder == QLatin1String("~") ? QDir::homePath() : startFolder);
        QCOMPARE(QSettings().value(QStringLiteral("filepath")), folderAfter);
    }

    void fileHelpers_data()
    {
        // In the script DIR is a global variable of the engine; in the result column it is plain
        // text that the test replaces with the folder's path.
        QTest::addColumn<QString>("script"); // DIR: a folder of sample files
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("writtenFile");
        QTest::addColumn<QByteArray>("writtenBytes");

        const QString failed = QStringLiteral("URIError: Failed to open file: DIR/");
        // The value of a try statement is that of the last expression it ran: 'no error' if the
        // call returns, otherwise the error's name and message. A call that wrongly succeeds
        // therefore fails the comparison instead of passing unnoticed.
        auto caught = [](const QString& call) {
            return QStringLiteral("try { %1; 'no error' } catch (e) { e.name + ': ' + e.message }").arg(call);
        };

        QTest::newRow("readFile") << "VDP.readFile(DIR + '/commas.txt')" << "a,b,,c\nd\n" << "" << QByteArray();
        QTest::newRow("readFile, no such file")
            << caught("VDP.readFile(DIR + '/missing.txt')") << failed + "missing.txt" << "" << QByteArray();
        // The two commas in a row keep an empty field between them, and the line end after "d"
        // does not add a further row.
        QTest::newRow("parseTabFile splits at commas")
            << "JSON.stringify(VDP.parseTabFile(DIR + '/commas.txt'))" << R"([["a","b","","c"],["d"]])" << ""
            << QByteArray();
        QTest::newRow("parseCsvFile splits at tabs")
            << "JSON.stringify(VDP.parseCsvFile(DIR + '/commas.txt'))" << R"([["a,b,,c"],["d"]])" << ""
            << QByteArray();
        // The second line starts with its separator, so "\tz" gives an empty first field and then
        // "z".
        QTest::newRow("last line without a line end")
            << "JSON.stringify(VDP.parseCsvFile(DIR + '/tabs.txt'))" << R"([["x","y"],["","z"]])" << ""
            << QByteArray();
        // The text is "1 and 2 AND 3 and  4". The upper-case AND does not split, and of the two
        // blanks before the 4 one belongs to the separator while the other stays in the field "
        // 4".
        QTest::newRow("own separator, case-sensitive")
            << "JSON.stringify(VDP.parseFile(DIR + '/words.txt', ' and '))" << R"([["1","2 AND 3"," 4"]])" << ""
            << QByteArray();
        // A lone line end is one line with one empty field, [[""]], whereas the file without a
        // byte in the next row has no lines and gives [].
        QTest::newRow("an empty line") << "JSON.stringify(VDP.parseFile(DIR + '/blank.txt', ','))" << R"([[""]])"
                                       << "" << QByteArray();
        QTest::newRow("an empty file") << "JSON.stringify(VDP.parseFile(DIR + '/empty.txt', ','))" << "[]" << ""
                                       << QByteArray();
        QTest::newRow("parseFile, no such file")
            << caught("VDP.parseFile(DIR + '/missing.txt', ',')") << failed + "missing.txt" << "" << QByteArray();
        QTest::newRow("parseCsvFile, no such file")
            << caught("VDP.parseCsvFile(DIR + '/missing.csv')") << failed + "missing.csv" << "" << QByteArray();
        // A line end is added after the text, so 'new' is stored as "new\n" and nothing of the
        // longer old content remains.
        QTest::newRow("writeFile replaces the content")
            << "VDP.writeFile(DIR + '/commas.txt', 'new')" << "true" << "commas.txt" << QByteArray("new\n");
        // The doubled backslash leaves \n for the script to read as a line end, so the file gets
        // two lines.
        QTest::newRow("writeFile makes the file")
            << "VDP.writeFile(DIR + '/made.txt', 'one\\ntwo')" << "true" << "made.txt" << QByteArray("one\ntwo\n");
        // Missing folders are not created. "(missing)" is the text fileContents is expected to
        // give for a file that does not exist.
        QTest::newRow("writeFile, no such folder")
            << caught("VDP.writeFile(DIR + '/none/made.txt', 'x')") << failed + "none/made.txt" << "none/made.txt"
            << QByteArray("(missing)");
        // Opened, but nothing reaches it: a failure, not true.
        QTest::newRow("writeFile, a full device")
            << caught("VDP.writeFile('/dev/full', 'x')") << "URIError: Failed to open file: /dev/full" << ""
            << QByteArray();
    }

    void fileHelpers()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(QString, writtenFile);
        QFETCH(QByteArray, writtenBytes);

        QTemporaryDir dir;
        // Written anew for each row, because some rows overwrite commas.txt or add files.
        writeBytes(dir.filePath(QStringLiteral("commas.txt")), "a,b,,c\nd\n");
        writeBytes(dir.filePath(QStringLiteral("tabs.txt")), "x\ty\n\tz");
        writeBytes(dir.filePath(QStringLiteral("words.txt")), "1 and 2 AND 3 and  4\n");
        writeBytes(dir.filePath(QStringLiteral("blank.txt")), "\n");
        writeBytes(dir.filePath(QStringLiteral("empty.txt")), "");
        StartedWindow started;
        VerdaloProTestAccess::openConsole(started.window);
        VerdaloProTestAccess::latestEngine(started.window)->globalObject().setProperty(QStringLiteral("DIR"), dir.path());
        // Taken after the console is open, so a difference later can come only from the script.
        const QStringList logBefore = started.logLines();

        // replace changes the fetched copy of the result in place. The script is left alone, since
        // its DIR is resolved by the engine.
        QCOMPARE(run(started.window, script), result.replace(QLatin1String("DIR"), dir.path()));

        if (!writtenFile.isEmpty())
            QCOMPARE(fileContents(dir.filePath(writtenFile)), writtenBytes);
        // Errors go to the script only.
        QCOMPARE(started.logLines(), logBefore);
    }

    // A script names any path: only regular files up to the configured
    // size are read, anything else fails as a missing file does and says
    // why on the diagnostic output.
    void readFileBounds_data()
    {
        QTest::addColumn<QString>("path"); // DIR: a folder holding ten.txt (10 bytes)
        // Invalid leaves the setting unwritten, so the default limit applies.
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("diagnostic");

        const QString failed = QStringLiteral("URIError: Failed to open file: ");
        QTest::newRow("a device without end") << "/dev/zero" << QVariant() << failed + "/dev/zero"
                                              << "Not a regular file, not read: /dev/zero";
        QTest::newRow("a folder") << "DIR" << QVariant() << failed + "DIR" << "Not a regular file, not read: DIR";
        QTest::newRow("a file within the default") << "DIR/ten.txt" << QVariant() << "0123456789" << "";
        // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9, as the
        // next row shows.
        QTest::newRow("a file of the limit") << "DIR/ten.txt" << QVariant(10) << "0123456789" << "";
        QTest::newRow("a file past the limit") << "DIR/ten.txt" << QVariant(9) << failed + "DIR/ten.txt"
                                               << "File larger than 9 bytes, not read: DIR/ten.txt";
    }

    void readFileBounds()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, limit);
        QFETCH(QString, result);
        QFETCH(QString, diagnostic);

        QTemporaryDir dir;
        writeBytes(dir.filePath(QStringLiteral("ten.txt")), "0123456789");
        if (limit.isValid())
            QSettings().setValue(QStringLiteral("script_file_size_limit"), limit);
        // Has to happen before the path is handed over, since the script sees it as a finished
        // string in PATH.
        path.replace(QLatin1String("DIR"), dir.path());
        const BoundedRead read =
            runOnPath(path, QStringLiteral("try { VDP.readFile(PATH) } catch (e) { e.name + ': ' + e.message }"));
        QCOMPARE(read.result, result.replace(QLatin1String("DIR"), dir.path()));
        // An empty diagnostic stands for no refusal at all, not for an empty line, so a file that
        // is read must leave the list empty.
        QCOMPARE(read.refusals,
                 diagnostic.isEmpty() ? QStringList() : QStringList{diagnostic.replace(QLatin1String("DIR"), dir.path())});
    }

    // The parsers read what readFile reads and refuse what it refuses: a
    // device without end, a file one byte past the size limit. (The limit
    // as a setting is readFile's, shown above.)
    void parserBounds_data()
    {
        QTest::addColumn<QString>("call"); // PATH: the path handed to the parser
        QTest::addColumn<QString>("path"); // DIR: a folder holding huge.txt
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("diagnostic");

        const QString failed = QStringLiteral("URIError: Failed to open file: ");
        // Taken from the constant, so the expected message follows a change of the default.
        const QString limit = QString::number(MainWindowKeys::DefaultScriptFileSizeLimit);
        const QStringList calls{"VDP.parseFile(PATH, ',')", "VDP.parseTabFile(PATH)", "VDP.parseCsvFile(PATH)"};
        // Two rows for each of the three parsers, six in all. The tag starts with the part of the
        // call before the bracket, such as "VDP.parseFile", which keeps the tags distinct.
        for (const QString& call : calls) {
            const QString name = call.section(QLatin1Char('('), 0, 0);
            QTest::newRow(qPrintable(name + ", /dev/zero"))
                << call << "/dev/zero" << failed + "/dev/zero" << "Not a regular file, not read: /dev/zero";
            QTest::newRow(qPrintable(name + ", one byte past the size limit"))
                << call << "DIR/huge.txt" << failed + "DIR/huge.txt"
                << QStringLiteral("File larger than %1 bytes, not read: DIR/huge.txt").arg(limit);
        }
    }

    void parserBounds()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QString, result);
        QFETCH(QString, diagnostic);

        QTemporaryDir dir;
        // Sparse: one byte more than the default limit without writing it.
        QFile huge(dir.filePath(QStringLiteral("huge.txt")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The first size that is refused, since a file of exactly the limit is still read.
        QVERIFY(huge.resize(MainWindowKeys::DefaultScriptFileSizeLimit + 1));
        huge.close();
        path.replace(QLatin1String("DIR"), dir.path());
        // JSON.stringify shows the rows as text should a parser return instead of throwing, so a
        // failing comparison reveals what was read.
        const BoundedRead read = runOnPath(
            path, QStringLiteral("try { JSON.stringify(%1) } catch (e) { e.name + ': ' + e.message }").arg(call));
        QCOMPARE(read.result, result.replace(QLatin1String("DIR"), dir.path()));
        // Exactly one line per refused call; a second message for the same file would fail here.
        QCOMPARE(read.refusals, QStringList{diagnostic.replace(QLatin1String("DIR"), dir.path())});
    }
};

// The include after this is needed because the Q_OBJECT class is defined in a .cpp file: its
// meta-object code has to be compiled together with the class.
VERDALO_TEST_MAIN(MainWindowVdpTest)
#include "tst_mainwindowvdp.moc"
