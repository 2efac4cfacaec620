// The serial-number frame's import and programming from a list, over the
// fake facade: which files are refused with which box, which doubts are
// asked, which fixtures are programmed to which address on every output,
// the rows the list gains, the log lines, the waits left to the fixtures,
// and that a run is never entered again from inside itself.

#include "addressing/serialnumberframe.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "managertestbed.h"
#include "promptscript.h"
#include "serialnumberframetesting.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::TestDevice;
using namespace SerialNumberFrameView;

namespace {

const QByteArray Header = "Serial Number,DMX Address,Supply,Fixture,IP Address/Device Serial Number\n";

// One text covers the empty file, a missing required column and a quote that is not closed.
const QString ErrorText = QStringLiteral("Unable to read file. Please check that your file is a CSV file, and that "
                                         "it contains column headers for 'DMX Address' and 'Serial Number'.");
const QString DmxText =
    QStringLiteral("The file you are using to import the serial numbers is using illegal DMX values.");
// Expected for a serial with more than 12 digits and for one with none left once its colon is
// taken away.
const QString LengthText =
    QStringLiteral("The file you are using to import the serial numbers is using values with illegal length.");
const QString ValueText =
    QStringLiteral("The file you are using to import the serial numbers is using illegal values.");

// What the supplies were told: "serial>0-based address" per programming
// command, once per command whichever output it went to.
QStringList programmed()
{
    // Argument 2 of a call is the serial, written in upper-case hexadecimal, and argument 3 the
    // address counted from 0. A fixture 1A2B3C4D set to DMX 17 gives "1A2B3C4D>16".
    QStringList list;
    for (const FakeRigcore::Call& call : FakeRigcore::calls("fixtureProgramDMXAddress")) {
        const QString entry = QStringLiteral("%1>%2")
                                  .arg(call.arguments.at(2).toULongLong(), 0, 16)
                                  .arg(call.arguments.at(3).toInt())
                                  .toUpper();
        // Compares with the last entry alone, so neighbouring repeats merge into one, while the
        // same command after a different one is listed again.
        if (list.isEmpty() || list.last() != entry)
            list << entry;
    }
    return list;
}

// The waits of an import that programs n rows: the short frame before the
// file dialog, advanced mode, the short frame after each row's command on
// the one output, the programming wait and the reset wait.
QList<int> programmingWaits(int rows)
{
    // For two rows the list is 100, 100, 1000, 100, 100, 2500, 2500. The first 100 belongs to the
    // file dialog, so programSingle, which opens none, expects the list without it.
    QList<int> waits{100, 100, 1000};
    for (int i = 0; i < rows; ++i)
        waits << 100;
    return waits << 2500 << 2500;
}

} // namespace

// A test queues its answers and clicks Import, and the whole run takes place inside that click.
// Everything is then read back from the recorders: prompts from the script, commands from the fake
// facade, waits from the sleep recorder and rows from the table.
class SerialNumberImportTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;
    // Holds a raw pointer to the manager, so cleanup destroys it before the manager.
    std::unique_ptr<SerialNumberFrame> frame;
    std::unique_ptr<PromptScript> user;
    std::unique_ptr<SleepRecorder> sleeps;
    std::unique_ptr<QTemporaryDir> folder;
    // Handed to addTestController when the supply is made. It is reset after the manager, which
    // has that supply selected.
    std::unique_ptr<QObject> devices;
    // Set anew in init from the added supply. The tests use it to check which supply the reset
    // went to.
    int supplyUid = -1;

    // Reuses one file name, since each test has its own folder. It ends the program on failure
    // because QVERIFY contains a plain return and cannot be used in a function that returns a
    // value.
    QString writeFile(const QByteArray& content)
    {
        const QString file = folder->filePath(QStringLiteral("import.csv"));
        if (!writeAll(file, content))
            qFatal("cannot write the import file");
        return file;
    }

    // Clicks Import, picks the file and answers the boxes that follow; the
    // prompts, calls and waits start empty.
    void importFile(const QString& file, const QList<int>& answers = {})
    {
        // Clears what init or earlier steps of the same test recorded, so that counts and waits
        // belong to this import alone. The answers are queued after the script is cleared and
        // before the click that uses them.
        FakeRigcore::clearCalls();
        sleeps->clear();
        user->clear();
        user->answerFile(file);
        for (int answer : answers)
            user->answerButton(QMessageBox::StandardButton(answer));
        click(button(*frame, "importButton"));
    }

    // The open dialog is the first prompt of an import, so its title is cut off; an import without
    // boxes gives an empty list.
    QStringList promptTitles() const { return user->titles().mid(1); } // after the open dialog

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_serialnumberimport"));
    }

    void init()
    {
        FakeRigcore::reset();
        // An import stores its folder under "filepath". nothingToProgram expects the home folder
        // in the dialog, which needs an empty store.
        QSettings().clear();
        devices = std::make_unique<QObject>();
        manager = std::make_unique<DeviceManager>();
        // One supply with one output: each programming command is one call.
        TestDevice* supply = Verdalo::Testing::addTestController(devices.get(), InterfaceType::Raylink, 1, 1);
        supplyUid = supply->getUid();
        // The supply has to be known before it is selected here, and selected before a test
        // imports, since the commands go to the selected supply and its output.
        DeviceManagerTestAccess::setKnownControllers(*manager, {supplyUid});
        DeviceManagerTestAccess::select(*manager, supplyUid, true);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, false);
        frame = std::make_unique<SerialNumberFrame>(manager.get(), nullptr);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        user = std::make_unique<PromptScript>();
        sleeps = std::make_unique<SleepRecorder>();
        folder = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        // Read before the script is destroyed and compared after all resets, because a failing
        // QCOMPARE leaves the function at once. An answer left over means that a box the test
        // expected was not shown.
        const int unanswered = user->unanswered();
        sleeps.reset();
        user.reset();
        frame.reset();
        manager.reset();
        devices.reset();
        folder.reset();
        QCOMPARE(unanswered, 0);
    }

    void importTable_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("answers");     // to the boxes after the open dialog
        QTest::addColumn<QStringList>("boxes");      // their titles
        QTest::addColumn<QString>("boxText");        // the first box's text, when it matters
        QTest::addColumn<QStringList>("programmed"); // serial>0-based address
        QTest::addColumn<QStringList>("rows");       // serial|dmx|supply|ip|fixture

        const QList<int> none;
        const QList<int> ok{QMessageBox::Ok};
        // The refusals' boxes have OK only.
        const QList<int> refused = ok;
        const QList<int> cancel{QMessageBox::Cancel};
        const QStringList noBoxes;
        const QStringList nothing;

        // Address 17 is sent as 16 and address 1 as 0. The cells left empty in the second line
        // stay empty in the row.
        QTest::newRow("all columns")
            << Header + "1A2B3C4D,17,Supply 2,Fixture 5,192.168.1.20\n4C4E:00001234,1,,,0ABC1234\n" << none << noBoxes
            << "" << QStringList{"1A2B3C4D>16", "4C4E00001234>0"}
            << QStringList{"1A2B3C4D|17|Supply 2|192.168.1.20|Fixture 5", "4C4E:00001234|1||0ABC1234|"};
        // Letters become upper case. Twelve digits are listed with a colon, whereas eleven digits
        // lose the colon they had in the file: 123:00000001 is listed as 12300000001.
        QTest::newRow("short serials, lower case, 12 digits")
            << Header + "a123456,5\n4c4e00001234,6\n123:00000001,7\n" << none << noBoxes << ""
            << QStringList{"A123456>4", "4C4E00001234>5", "12300000001>6"}
            << QStringList{"A123456|5|||", "4C4E:00001234|6|||", "12300000001|7|||"};
        // The columns are found by their headings, not by position, so "Fix" still ends up in the
        // fixture cell although it comes third in the line.
        QTest::newRow("address-map export: fixture before supply")
            << QByteArray("Serial Number,DMX Address,Fixture,Supply,IP Address/Device Serial Number\n"
                          "1A2B3C4D,10,Fix,Sup,10.0.0.9\n")
            << none << noBoxes << "" << QStringList{"1A2B3C4D>9"} << QStringList{"1A2B3C4D|10|Sup|10.0.0.9|Fix"};
        // Runs of blanks and letter case do not matter in a heading. "Fixture Name" is not the
        // file's "Fixture" heading, so its value X is ignored and the fixture cell stays empty.
        QTest::newRow("headers with blanks and capitals, any order, unknown columns ignored")
            << QByteArray("Fixture Name, DMX   ADDRESS ,notes,  serial number\nX,12,whatever,1A2B3C4D\n") << none
            << noBoxes << "" << QStringList{"1A2B3C4D>11"} << QStringList{"1A2B3C4D|12|||"};
        QTest::newRow("quoted fields keep their commas")
            << Header + "1A2B3C4D,3,\"Hall, left\",\"The \"\"big\"\" one\",10.0.0.1\n" << none << noBoxes << ""
            << QStringList{"1A2B3C4D>2"} << QStringList{"1A2B3C4D|3|Hall, left|10.0.0.1|The \"big\" one"};
        // A quote opens a quoted field only at the start of the field, so the one after the 5 is
        // ordinary text. The line has no fifth field, and the IP cell stays empty.
        QTest::newRow("a quoted line break, and quotes inside an unquoted field")
            << Header + "11111111,1,\"Hall\nleft\",5\" spot\n" << none << noBoxes << "" << QStringList{"11111111>0"}
            << QStringList{"11111111|1|Hall\nleft||5\" spot"};
        // The byte-order mark must not become part of the first heading, or the serial column
        // would not be found. Lines of commas alone are skipped and do not count as missing
        // serials.
        QTest::newRow("CR LF line ends, byte-order mark, comma-only lines")
            << QByteArray("\xEF\xBB\xBF") + "Serial Number,DMX Address\r\n,,\r\n1A2B3C4D,4\r\n\r\n" << none << noBoxes
            << "" << QStringList{"1A2B3C4D>3"} << QStringList{"1A2B3C4D|4|||"};
        QTest::newRow("first and last address")
            << Header + "11111111,1\n22222222,512\n" << none << noBoxes << ""
            << QStringList{"11111111>0", "22222222>511"} << QStringList{"11111111|1|||", "22222222|512|||"};
        // Repeated addresses are compared as text, so "007" and "7" raise no question, though both
        // are sent as 6 and listed as 7.
        QTest::newRow("007 is address 7 but no repetition of 7")
            << Header + "11111111,007\n22222222,7\n" << none << noBoxes << ""
            << QStringList{"11111111>6", "22222222>6"} << QStringList{"11111111|7|||", "22222222|7|||"};

        // Refusals: one box, nothing programmed.
        QTest::newRow("empty file") << QByteArray() << refused << QStringList{"Error"} << ErrorText << nothing << nothing;
        QTest::newRow("no DMX address column")
            << QByteArray("Serial Number,Address\n1A2B3C4D,1\n") << refused << QStringList{"Error"} << ErrorText << nothing
            << nothing;
        // The open quote takes in everything up to the end of the file. The whole file is refused
        // instead of importing the first row and losing the other two unnoticed.
        QTest::newRow("a quote never closed swallows the rows after it")
            << Header + "11111111,1,\"Hall,x,y\n22222222,2\n33333333,3\n" << refused << QStringList{"Error"}
            << ErrorText << nothing << nothing;
        // The third heading equals the first once blanks and letter case are evened out. The box
        // text is left empty here, which means that it is not checked.
        QTest::newRow("two serial-number columns")
            << QByteArray("Serial Number,DMX Address,serial  number\n1A2B3C4D,1,1\n") << refused
            << QStringList{"Duplicate Columns"} << "" << nothing << nothing;
        // A legal row stands before the illegal one and is still not programmed, so the whole file
        // has to be checked before the first command goes out. 0 and 513 lie just outside the
        // range 1 to 512.
        for (const char* dmx : {"0", "513", "-1", "1000", "12a", "1 2"}) {
            QTest::newRow(qPrintable(QStringLiteral("DMX %1").arg(dmx)))
                << Header + "11111111,5\n22222222," + dmx + "\n" << refused
                << QStringList{"Error Importing DMX Addresses"} << DmxText << nothing << nothing;
        }
        QTest::newRow("13 digits") << Header + "1234567890ABC,5\n" << refused
                                   << QStringList{"Error Importing Serial Numbers"} << LengthText << nothing << nothing;
        // Without the colon no digit is left, which counts as a wrong length and not as a wrong
        // value.
        QTest::newRow("colons only") << Header + ":,5\n" << refused << QStringList{"Error Importing Serial Numbers"}
                                     << LengthText << nothing << nothing;
        QTest::newRow("not hexadecimal") << Header + "12G45678,5\n" << refused
                                         << QStringList{"Error Importing Serial Numbers"} << ValueText << nothing
                                         << nothing;
        // There are twelve digits, but the colon follows the fifth. It belongs before the last
        // eight, as in 4C4E:00001234.
        QTest::newRow("colon out of place") << Header + "4C4E0:0001234,5\n" << refused
                                            << QStringList{"Error Importing Serial Numbers"} << ValueText << nothing
                                            << nothing;
        // The comma splits the supply into "Hall" and " left", so the serial column receives "
        // left" and the real serial lands in a fourth field without a heading.
        QTest::newRow("an unquoted comma shifts the address into the serial")
            << QByteArray("DMX Address,Supply,Serial Number\n5,Hall, left,1A2B3C4D\n") << refused
            << QStringList{"Error Importing Serial Numbers"} << ValueText << nothing << nothing;
        // These values address more than one fixture: zero, the RDM broadcast, and the RDM
        // broadcast to all devices of one manufacturer, which ends in FFFFFFFF. Programming one of
        // them would give many fixtures the same address.
        for (const char* serial : {"00000000", "0", "FFFF:FFFFFFFF", "0123FFFFFFFF"}) {
            QTest::newRow(qPrintable(QStringLiteral("every fixture: %1").arg(serial)))
                << Header + "11111111,5\n" + serial + ",6\n" << refused << QStringList{"Error Importing Serial Numbers"}
                << ValueText << nothing << nothing;
        }
        // Both lines have the same value although one has a colon and the other lower-case
        // letters. Their addresses differ, so the file contradicts itself and is refused without a
        // choice.
        QTest::newRow("the same UID twice")
            << Header + "4C4E:00001234,1\n4c4e00001234,2\n" << refused << QStringList{"Corrupted File"} << "" << nothing
            << nothing;
        QTest::newRow("the same serial with a leading zero")
            << Header + "A123456,1\n0a123456,2\n" << refused << QStringList{"Corrupted File"} << "" << nothing << nothing;

        // Rows never addressed from a list, dropped without a word.
        QTest::newRow("Flarion HXT and Pellis rows, even with illegal addresses")
            << Header + "89000001,999\n64000001,\n1A2B3C4D,2\n" << none << noBoxes << ""
            << QStringList{"1A2B3C4D>1"} << QStringList{"1A2B3C4D|2|||"};

        // Doubts: only the first is asked.
        const QByteArray doubtful = Header + "11111111,\n,5\n22222222,unknown\n33333333,9\n44444444,9\nshort\n";
        // The lines hold an empty address, a missing serial, the address "unknown", address 9
        // twice and a lone "short". OK drops the incomplete lines and programs the two at 9, sent
        // as 8. "short" is not hexadecimal, but without an address it brings no refusal.
        QTest::newRow("all three doubts, OK")
            << doubtful << ok << QStringList{"Empty DMX Addresses"}
            << "Some DMX address are empty or unknown. Do you want to continue?"
            << QStringList{"33333333>8", "44444444>8"} << QStringList{"33333333|9|||", "44444444|9|||"};
        // Cancel stops the whole import, including the two rows that are complete.
        QTest::newRow("all three doubts, Cancel")
            << doubtful << cancel << QStringList{"Empty DMX Addresses"} << "" << nothing << nothing;
        QTest::newRow("missing serial numbers")
            << Header + ",5\n33333333,9\n" << ok << QStringList{"Missing Serial Numbers"}
            << "Some of the serial numbers are missing! Do you want to continue?" << QStringList{"33333333>8"}
            << QStringList{"33333333|9|||"};
        // Sharing an address is allowed after a question, unlike a repeated serial, which is
        // refused.
        QTest::newRow("repeated addresses")
            << Header + "33333333,9\n44444444,9\n" << ok << QStringList{"Duplicate DMX Addresses"}
            << "Two or more serial numbers will be programmed to the same DMX address. Do you want to continue?"
            << QStringList{"33333333>8", "44444444>8"} << QStringList{"33333333|9|||", "44444444|9|||"};
    }

    void importTable()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QString, boxText);
        QFETCH(QStringList, programmed);
        QFETCH(QStringList, rows);

        const QString name = writeFile(file);
        // Both spies have to exist before the import, because its signals are sent during the
        // click.
        QSignalSpy log(frame.get(), &SerialNumberFrame::logMessage);
        QSignalSpy timer(frame.get(), &SerialNumberFrame::useTimer);
        importFile(name, answers);

        // Comes before the closer look at the box: once the titles match, a non-empty list
        // guarantees that prompt 1 exists.
        QCOMPARE(promptTitles(), boxes);
        if (!boxes.isEmpty()) {
            // Refusals warn with OK, a duplicate informs with OK, doubts ask
            // OK or Cancel; all on the frame.
            const QHash<QString, QMessageBox::Icon> icons{{"Corrupted File", QMessageBox::Information},
                                                          {"Empty DMX Addresses", QMessageBox::Question},
                                                          {"Missing Serial Numbers", QMessageBox::Question},
                                                          {"Duplicate DMX Addresses", QMessageBox::Question}};
            const PromptScript::Prompt box = user->prompts().at(1);
            // A title that is not in the table above is a refusal, so the warning icon is the
            // default.
            const QMessageBox::Icon icon = icons.value(box.title, QMessageBox::Warning);
            QCOMPARE(box.icon, icon);
            QCOMPARE(box.buttons, icon == QMessageBox::Question ? QMessageBox::Ok | QMessageBox::Cancel
                                                                : QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box.parent.data(), frame.get());
        }
        if (!boxText.isEmpty())
            QCOMPARE(user->prompts().at(1).text, boxText);
        // The leading colons reach the helper function, which the fetched variable of the same
        // name hides.
        QCOMPARE(::programmed(), programmed);
        QCOMPARE(SerialNumberFrameView::rows(*frame), rows);

        QStringList expectedLog;
        // Only a doubt the user agreed to lets the rows be programmed.
        const bool ran = boxes.isEmpty() || !programmed.isEmpty();
        // Without boxes the rows are programmed at once. With a box, expected commands mean that a
        // doubt was answered with OK; a refusal and a Cancel expect none.
        if (ran) {
            for (const QString& row : rows) {
                // A row's text starts with serial and address. The log writes the serial without
                // its colon, so the row 4C4E:00001234 is logged as 4C4E00001234.
                const QStringList cells = row.split('|');
                expectedLog << QStringLiteral("Programming serial number %1 to DMX address %2.")
                                   .arg(QString(cells.at(0)).remove(':'), cells.at(1));
            }
            expectedLog << QStringLiteral("Done importing serial numbers");
            QCOMPARE(sleeps->waits(), programmingWaits(rows.size()));
            // Advanced mode is entered once and the reset sent once, however many rows there are.
            // The reset names the supply and has 0 as argument 2, so it is not repeated for each
            // programmed serial.
            QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 1);
            QCOMPARE(FakeRigcore::callCount("fixtureReset"), 1);
            const QVariantList reset = FakeRigcore::calls("fixtureReset").first().arguments;
            QCOMPARE(reset.at(0).toInt(), supplyUid);
            QCOMPARE(reset.at(2).toULongLong(), quint64(0));
            // A run stops and restarts the timer inside the stop and restart around the file
            // dialog, which makes four signals. An import that ends before programming sends just
            // the outer two.
            QCOMPARE(timer.count(), 4);
        } else {
            QCOMPARE(sleeps->waits(), QList<int>{100});
            QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 0);
            QCOMPARE(FakeRigcore::callCount("fixtureReset"), 0);
            QCOMPARE(timer.count(), 2);
        }
        QCOMPARE(emittedTexts(log), expectedLog);
        // The buttons are disabled during a run, so import has to be available again on each way
        // out, refusals included.
        QVERIFY(button(*frame, "importButton")->isEnabled());
    }

    // The open dialog, and a header alone (or at the very end) programs
    // nothing and asks nothing.
    void nothingToProgram_data()
    {
        QTest::addColumn<QByteArray>("file");
        // A header with no rows is a valid file: it brings neither the error box of an empty file
        // nor advanced mode and a reset.
        QTest::newRow("header line") << Header;
        QTest::newRow("header without line end") << Header.left(Header.size() - 1);
        QTest::newRow("header and empty lines") << Header + "\n,,,,\n";
    }

    void nothingToProgram()
    {
        QFETCH(QByteArray, file);
        QSignalSpy log(frame.get(), &SerialNumberFrame::logMessage);
        importFile(writeFile(file));

        QCOMPARE(user->titles(), QStringList{"Open File"});
        const PromptScript::Prompt dialog = user->prompts().first();
        QCOMPARE(dialog.text, QDir::homePath());
        QCOMPARE(dialog.filter, QStringLiteral("Comma-Separated Values (*.csv)"));
        // The folder is remembered although nothing was programmed, so the choice of a readable
        // file is enough.
        QCOMPARE(QSettings().value("filepath").toString(), folder->path());
        QCOMPARE(log.count(), 0);
        QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 0);
        // Only the short frame before the dialog.
        QCOMPARE(sleeps->waits(), QList<int>{100});
        // One buffer goes out, together with the single wait of 100; there is no later traffic
        // because no run starts.
        QCOMPARE(FakeRigcore::callCount("sendBuffer"), 1);
    }

    void unreadableFileIsReported()
    {
        // The file is not created, so opening it fails. This has a text of its own, different from
        // the one for a file that opens but has unusable content.
        importFile(folder->filePath("missing.csv"), {QMessageBox::Ok});
        QCOMPARE(promptTitles(), QStringList{"Error"});
        QCOMPARE(user->prompts().at(1).text, QStringLiteral("Unable to open the file."));
        QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 0);
    }

    void cancelledDialogImportsNothing()
    {
        QSignalSpy timer(frame.get(), &SerialNumberFrame::useTimer);
        // An empty file name stands for a cancelled dialog.
        importFile(QString());
        QCOMPARE(user->titles(), QStringList{"Open File"});
        // The timer is stopped for the dialog and has to be started again even though nothing was
        // imported; otherwise it would stay off after a cancel.
        QCOMPARE(emittedValues(timer), (QVariantList{false, true}));
        QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 0);
    }

    // The list the frame writes, short serials and quoted names included,
    // is read back and programs every row again.
    void ownListIsReadBack()
    {
        frame->handleNewSerialNumberMapping("A123456", "17", "Hall, left", "Fixture 5", "192.168.1.20");
        frame->handleNewSerialNumberMapping("4C4E00001234", "512", "Supply", "", "0ABC1234");
        // Eleven digits are listed without a colon, so the import also has to accept this form
        // from the list's own file.
        frame->handleNewSerialNumberMapping("12300000001", "3", "", "", "");
        const QStringList listed = rows(*frame);
        const QString file = writeFile(frame->toCsv().toLatin1());
        // The list is emptied first, so the rows compared at the end can only come from the file.
        click(button(*frame, "clearButton"));

        importFile(file);

        QCOMPARE(promptTitles(), QStringList());
        QCOMPARE(programmed(), (QStringList{"A123456>16", "4C4E00001234>511", "12300000001>2"}));
        QCOMPARE(rows(*frame), listed);
    }

    // One row, as a script programs it: the same steps as an import.
    void programSingle_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("dmx");
        QTest::addColumn<QStringList>("programmed");
        QTest::addColumn<QStringList>("log");

        const QString done = QStringLiteral("Done importing serial numbers");
        QTest::newRow("programmed") << "1A2B3C4D" << "17" << QStringList{"1A2B3C4D>16"}
                                    << QStringList{"Programming serial number 1A2B3C4D to DMX address 17.", done};
        QTest::newRow("an RDM UID as digits") << "4C4E00001234" << "1" << QStringList{"4C4E00001234>0"}
                                              << QStringList{"Programming serial number 4C4E00001234 to DMX address 1.", done};
        // The file import accepts this form, while the single call takes digits alone and skips
        // the colon form with a log line.
        QTest::newRow("a colon") << "4C4E:00001234" << "5" << QStringList()
                                 << QStringList{"Invalid serial number: 4C4E:00001234, skipping", done};
        QTest::newRow("serial 0") << "0" << "5" << QStringList()
                                  << QStringList{"Invalid serial number: 0, skipping", done};
        QTest::newRow("RDM broadcast") << "FFFFFFFFFFFF" << "5" << QStringList()
                                       << QStringList{"Invalid serial number: FFFFFFFFFFFF, skipping", done};
        QTest::newRow("no number") << "xyz" << "5" << QStringList()
                                   << QStringList{"Invalid serial number: xyz, skipping", done};
        QTest::newRow("DMX 0") << "1A2B3C4D" << "0" << QStringList()
                               << QStringList{"Invalid DMX address: 0, skipping", done};
        QTest::newRow("DMX 600") << "1A2B3C4D" << "600" << QStringList()
                                 << QStringList{"Invalid DMX address: 600, skipping", done};
        // The log shows the address as it was given. A number cut to 16 bits would read 4464
        // instead.
        QTest::newRow("DMX 70000") << "1A2B3C4D" << "70000" << QStringList()
                                   << QStringList{"Invalid DMX address: 70000, skipping", done};
        // Skipped without an "Invalid" line, as in a file import, so the closing line is the only
        // one logged.
        QTest::newRow("Flarion HXT") << "89000001" << "5" << QStringList() << QStringList{done};
    }

    void programSingle()
    {
        QFETCH(QString, serial);
        QFETCH(QString, dmx);
        QFETCH(QStringList, programmed);
        QFETCH(QStringList, log);

        QSignalSpy lines(frame.get(), &SerialNumberFrame::logMessage);
        FakeRigcore::clearCalls();
        sleeps->clear();
        // Called by name, as a script does it. invokeMethod returns false when no method fits the
        // name and argument types, and within one thread the call is finished when it returns.
        QVERIFY(QMetaObject::invokeMethod(frame.get(), "programSingleSerialNumbers", Q_ARG(QString, serial),
                                          Q_ARG(QString, dmx), Q_ARG(QString, "S"), Q_ARG(QString, "F"),
                                          Q_ARG(QString, "ip")));

        QCOMPARE(::programmed(), programmed);
        QCOMPARE(emittedTexts(lines), log);
        // A skipped row must not appear in the list either, so the rows gained equal the commands
        // sent.
        QCOMPARE(rows(*frame).size(), programmed.size());
        // Advanced mode, the programming wait and the resets, whatever the row.
        QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 1);
        QCOMPARE(FakeRigcore::callCount("fixtureReset"), 1);
        // The steps around the row run even when it is skipped: a skipped row gives 100, 1000,
        // 2500, 2500, and a programmed one has another 100 in the middle.
        QList<int> waits{100, 1000};
        for (int i = 0; i < programmed.size(); ++i)
            waits << 100;
        QCOMPARE(sleeps->waits(), waits << 2500 << 2500);
    }

    // While a run programs, the user's clicks and a script's call start
    // nothing: the timer is not restarted in the middle, no second file is
    // asked for, and the buttons are disabled.
    void runIsNotReentered()
    {
        const QString file = writeFile(Header + "11111111,1\n22222222,2\n");
        QStringList buttonStates;
        // The action runs inside each programming call, which is in the middle of the run. It
        // captures locals by reference, which is fine because the import ends before this function
        // does.
        FakeRigcore::setAction("fixtureProgramDMXAddress", [&] {
            for (const char* name : {"importButton", "exportButton", "clearButton"})
                buttonStates << QStringLiteral("%1 %2").arg(name).arg(button(*frame, name)->isEnabled());
            click(button(*frame, "importButton"));
            click(button(*frame, "clearButton"));
            // A click on a disabled button does nothing by itself. Calling the slots by name goes
            // past the button, so here the frame has to turn the call away on its own.
            QMetaObject::invokeMethod(frame.get(), "on_importButton_clicked");
            QMetaObject::invokeMethod(frame.get(), "on_clearButton_clicked");
            QMetaObject::invokeMethod(frame.get(), "programSingleSerialNumbers", Q_ARG(QString, "33333333"),
                                      Q_ARG(QString, "3"), Q_ARG(QString, ""), Q_ARG(QString, ""),
                                      Q_ARG(QString, ""));
        });
        QSignalSpy timer(frame.get(), &SerialNumberFrame::useTimer);

        importFile(file);

        QCOMPARE(user->titles(), QStringList{"Open File"});
        // The outer pair belongs to the import and the inner pair to the programming. A nested
        // attempt that got through would add signals of its own or put a true between the two
        // false.
        QCOMPARE(emittedValues(timer), (QVariantList{false, false, true, true}));
        // The script's serial 33333333 is missing, so its call was dropped and not put off until
        // after the run.
        QCOMPARE(programmed(), (QStringList{"11111111>0", "22222222>1"}));
        QCOMPARE(FakeRigcore::callCount("fixtureEnterAdvancedMode"), 1);
        QCOMPARE(rows(*frame), (QStringList{"11111111|1|||", "22222222|2|||"}));
        // Three buttons in each of the two programming calls give six entries; the 0 at the end is
        // the disabled state.
        QCOMPARE(buttonStates, (QStringList{"importButton 0", "exportButton 0", "clearButton 0", "importButton 0",
                                            "exportButton 0", "clearButton 0"}));
        // With two rows in the list, all three buttons have to come back after the run.
        QVERIFY(button(*frame, "importButton")->isEnabled());
        QVERIFY(button(*frame, "exportButton")->isEnabled());
        QVERIFY(button(*frame, "clearButton")->isEnabled());
    }
};

// As the class is defined in this source file, its moc output is included right after this line.
VERDALO_TEST_MAIN(SerialNumberImportTest)
#include "tst_serialnumberimport.moc"
