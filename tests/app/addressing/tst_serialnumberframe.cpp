// The serial-number frame's list on real widgets: rows added and updated
// per fixture, the CSV text, its export through the save dialog, clearing,
// and the frame's state under "All Supplies".

#include "addressing/serialnumberframe.h"
#include "controllers/devicemanager.h"
#include "fakerigcore.h"
#include "filecontents.h"
#include "promptscript.h"
#include "serialnumberframetestaccess.h"
#include "serialnumberframetesting.h"
#include "testenvironment.h"

#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::fileContents;
using Verdalo::Testing::PromptScript;
using namespace SerialNumberFrameView;

namespace {

// One newSerialNumberMapping: serial, DMX, supply, fixture, IP.
using Mapping = QStringList;

// Ends in a line feed so that expected rows can simply be appended. The file puts the fixture
// before the IP, while the table shows the IP before the fixture, so cell strings and CSV lines in
// the data below differ in their order.
const QByteArray Header = "Serial Number,DMX Address,Supply,Fixture,IP Address/Device Serial Number\n";

} // namespace

// Qt Test runs init before and cleanup after each test function, and for each data row too, so no
// list, setting or queued answer carries over from one row to the next.
class SerialNumberFrameTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;
    // Built with a raw pointer to the manager, so it has to go first: cleanup resets it before the
    // manager, and the declaration order gives the same order on destruction.
    std::unique_ptr<SerialNumberFrame> frame;
    // Answers the dialogs and boxes the frame opens. Answers have to be queued before the action
    // that opens the prompt, because the prompt runs inside that action.
    std::unique_ptr<PromptScript> user;
    std::unique_ptr<QTemporaryDir> folder;

    // QStringList::value yields an empty string past the end, so a mapping with fewer than five
    // texts leaves the remaining cells empty. The order is serial, DMX, supply, fixture, IP.
    void map(const Mapping& m)
    {
        frame->handleNewSerialNumberMapping(m.value(0), m.value(1), m.value(2), m.value(3), m.value(4));
    }

    QString path(const QString& name) const { return folder->filePath(name); }

private Q_SLOTS:
    // These names decide which store a plain QSettings() opens. They have to be set before the
    // first init, which clears that store, so that the clearing hits the tests' own settings.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_serialnumberframe"));
    }

    void init()
    {
        FakeRigcore::reset();
        // An export saves its folder under "filepath". Without this, exportFileName would find the
        // folder of an earlier row instead of the home folder in its dialog.
        QSettings().clear();
        manager = std::make_unique<DeviceManager>();
        frame = std::make_unique<SerialNumberFrame>(manager.get(), nullptr);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        user = std::make_unique<PromptScript>();
        folder = std::make_unique<QTemporaryDir>();
    }

    // The count is read while the script still exists and compared last: a failing QCOMPARE
    // returns at once, and the objects would then be left for the next init to replace. An answer
    // left over means that an expected prompt did not appear.
    void cleanup()
    {
        const int unanswered = user->unanswered();
        user.reset();
        frame.reset();
        manager.reset();
        folder.reset();
        QCOMPARE(unanswered, 0);
    }

    void form()
    {
        QTableWidget* t = table(*frame);
        QStringList headers;
        for (int column = 0; column < t->columnCount(); ++column)
            headers << t->horizontalHeaderItem(column)->text();
        QCOMPARE(headers, (QStringList{"Serial Number", "DMX Address", "Supply Name", "IP Address/Device SN",
                                       "Fixture Name"}));
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(t->alternatingRowColors());
        QCOMPARE(t->verticalHeader()->defaultSectionSize(), 25);
        QVERIFY(button(*frame, "importButton")->isEnabled());
        // An empty list has nothing to export or clear, so both buttons start disabled while
        // import is available.
        QVERIFY(!button(*frame, "exportButton")->isEnabled());
        QVERIFY(!button(*frame, "clearButton")->isEnabled());
        QCOMPARE(frame->startMessage(), QStringLiteral("Starting Serial Number Import/Export"));
        // An empty list gives an empty text, not a header line on its own.
        QCOMPARE(frame->toCsv(), QString());
    }

    // A row per fixture: the serial's value is the key, the latest mapping
    // wins for every cell, and the row keeps its place.
    void rowsPerFixture_data()
    {
        QTest::addColumn<QList<Mapping>>("mappings");
        QTest::addColumn<QStringList>("rows"); // serial|dmx|supply|ip|fixture

        // Both texts have the value 4C4E00001234. The second mapping finds the row of the first
        // and replaces all its other cells, so one row with address 9 is left.
        QTest::newRow("12 digits get the colon, the colon form updates them")
            << QList<Mapping>{{"4C4E00001234", "1", "S1", "F1", "10.0.0.2"}, {"4C4E:00001234", "9", "S2", "F2", "10.0.0.3"}}
            << QStringList{"4C4E:00001234|9|S2|10.0.0.3|F2"};
        QTest::newRow("letter case is one fixture, the latest text shows")
            << QList<Mapping>{{"1A2B3C4D", "17", "S", "F", "ip"}, {"1a2b3c4d", "18", "S", "F", "ip"}}
            << QStringList{"1a2b3c4d|18|S|ip|F"};
        QTest::newRow("leading zeros are one fixture")
            << QList<Mapping>{{"A123456", "5", "", "", ""}, {"0A123456", "6", "", "", ""}}
            << QStringList{"0A123456|6|||"};
        // Eleven digits and the padded colon form are the same number, 12300000001. The row takes
        // over the text of the later mapping, including its zero and colon.
        QTest::newRow("an RDM UID without leading zeros and with them")
            << QList<Mapping>{{"12300000001", "5", "", "", ""}, {"0123:00000001", "7", "", "", ""}}
            << QStringList{"0123:00000001|7|||"};
        QTest::newRow("an update keeps the row's place")
            << QList<Mapping>{{"11111111", "1", "A", "FA", "ipA"},
                              {"22222222", "2", "B", "FB", "ipB"},
                              {"33333333", "3", "C", "FC", "ipC"},
                              {"22222222", "20", "B2", "FB2", "ipB2"}}
            << QStringList{"11111111|1|A|ipA|FA", "22222222|20|B2|ipB2|FB2", "33333333|3|C|ipC|FC"};
        // The values are 11111111, 111111110 and 111111111, so a comparison by prefix, or one that
        // ignored digits before the colon, would wrongly merge them.
        QTest::newRow("other fixtures get rows of their own")
            << QList<Mapping>{{"11111111", "1", "", "", ""}, {"111111110", "2", "", "", ""}, {"1:11111111", "3", "", "", ""}}
            << QStringList{"11111111|1|||", "111111110|2|||", "1:11111111|3|||"};
        // Without a hexadecimal value to compare, letter case counts: the third mapping updates
        // the first row to address 3 and "lamp-1" keeps its own row.
        QTest::newRow("a text that is no serial is compared as it stands")
            << QList<Mapping>{{"Lamp-1", "1", "", "", ""}, {"lamp-1", "2", "", "", ""}, {"Lamp-1", "3", "", "", ""}}
            << QStringList{"Lamp-1|3|||", "lamp-1|2|||"};
    }

    void rowsPerFixture()
    {
        QFETCH(QList<Mapping>, mappings);
        QFETCH(QStringList, rows);

        for (const Mapping& m : mappings)
            map(m);
        // The qualified name is needed because the fetched variable "rows" hides the helper
        // function of the same name.
        QCOMPARE(SerialNumberFrameView::rows(*frame), rows);
        // One line feed per row and one for the header. This holds because none of these mappings
        // has a line break inside a field.
        QCOMPARE(frame->toCsv().count(QLatin1Char('\n')), rows.size() + 1);
    }

    void csvText_data()
    {
        QTest::addColumn<QList<Mapping>>("mappings");
        QTest::addColumn<QByteArray>("csv");

        QTest::newRow("empty list") << QList<Mapping>{} << QByteArray();
        QTest::newRow("one row") << QList<Mapping>{{"1A2B3C4D", "17", "Supply 2", "Fixture 5", "192.168.1.20"}}
                                 << Header + "1A2B3C4D,17,Supply 2,Fixture 5,192.168.1.20\n";
        QTest::newRow("file columns: supply before fixture, IP last, empty fields kept")
            << QList<Mapping>{{"A123456", "1", "", "F", ""}, {"4C4E00001234", "512", "S", "", "0ABC1234"}}
            << Header + "A123456,1,,F,\n4C4E:00001234,512,S,,0ABC1234\n";
        // A comma, a quote or a line break puts the field in quotes, and a quote inside is
        // doubled. The CR LF within the field is kept as it is.
        QTest::newRow("fields that hold separators are quoted")
            << QList<Mapping>{{"1A2B3C4D", "3", "Hall, left", "The \"big\" one", "line\r\nbreak"}}
            << Header + "1A2B3C4D,3,\"Hall, left\",\"The \"\"big\"\" one\",\"line\r\nbreak\"\n";
        // The accented letter becomes the single byte E9, while the euro sign has no Latin-1 code
        // and comes out as a question mark.
        QTest::newRow("characters Latin-1 lacks") << QList<Mapping>{{"1A2B3C4D", "3", QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"), "", ""}}
                                                  << Header + "1A2B3C4D,3,Caf\xe9 ?,,\n";
    }

    // The export writes toCsv as Latin-1, byte for byte.
    void csvText()
    {
        QFETCH(QList<Mapping>, mappings);
        QFETCH(QByteArray, csv);

        for (const Mapping& m : mappings)
            map(m);
        QCOMPARE(frame->toCsv().toLatin1(), csv);
        // With no rows the export button is disabled, so a click would open no dialog and the
        // queued file name would be left unanswered.
        if (mappings.isEmpty())
            return;
        QSignalSpy log(frame.get(), &SerialNumberFrame::logMessage);
        user->answerFile(path("list.csv"));
        click(button(*frame, "exportButton"));
        QCOMPARE(fileContents(path("list.csv")), csv);
        QCOMPARE(log.count(), 1);
        // The number of mappings can stand for the number of rows because each mapping in this
        // table is a different fixture.
        QCOMPARE(log.at(0).at(0).toString(),
                 QStringLiteral("Exported %1 serial number(s) to %2").arg(mappings.size()).arg(path("list.csv")));
    }

    // The text follows every change, whether it was asked for before or not.
    void csvTextFollowsChangesBetweenExports()
    {
        map({"11111111", "1", "A", "FA", "ipA"});
        map({"22222222", "2", "B", "FB", "ipB"});
        QCOMPARE(frame->toCsv().toLatin1(), Header + "11111111,1,A,FA,ipA\n22222222,2,B,FB,ipB\n");

        // The text has been asked for once by now, so an update of the first row and an added row
        // both have to show in a text that was already built.
        map({"11111111", "9", "A2", "FA2", "ipA2"});
        map({"33333333", "3", "C", "FC", "ipC"});
        QCOMPARE(frame->toCsv().toLatin1(),
                 Header + "11111111,9,A2,FA2,ipA2\n22222222,2,B,FB,ipB\n33333333,3,C,FC,ipC\n");

        // The opposite order: a row is appended first and an earlier one changed after it, so the
        // change must reach the third line and not the end of the text.
        map({"44444444", "4", "D", "FD", "ipD"});
        map({"33333333", "5", "C", "FC", "ipC"});
        QCOMPARE(frame->toCsv().toLatin1(), Header + "11111111,9,A2,FA2,ipA2\n22222222,2,B,FB,ipB\n"
                                                     "33333333,5,C,FC,ipC\n44444444,4,D,FD,ipD\n");

        // Nothing of the four earlier rows may remain in the text after clearing, and the header
        // has to come back with the first new row.
        click(button(*frame, "clearButton"));
        map({"55555555", "6", "E", "FE", "ipE"});
        QCOMPARE(frame->toCsv().toLatin1(), Header + "55555555,6,E,FE,ipE\n");
    }

    // The row numbers' header is as wide as the toolkit's own would be for
    // the same rows, also when the numbers gain a digit, and a click on it
    // selects the row.
    void rowNumbersFitAsTheListGrows()
    {
        QTableWidget* t = table(*frame);
        // A plain header on the same model serves as the measure. It counts the same rows, so its
        // size hint is what the toolkit would use without any handling by the frame.
        QHeaderView plain(Qt::Vertical);
        plain.setModel(t->model());
        int added = 0;
        // 9 to 10 and 99 to 100 are the steps at which the largest row number gains a digit, and
        // so where a width that was not renewed would show.
        for (int rows : {9, 10, 99, 100}) {
            // "added" lives outside the outer loop, so each round adds just the missing rows.
            // Serials count up from 10000000 in hexadecimal, which keeps them eight digits long
            // and different from each other.
            for (; added < rows; ++added)
                map({QString::number(0x10000000 + added, 16), "1", "", "", ""});
            QCOMPARE(t->verticalHeader()->sizeHint(), plain.sizeHint());
            QCOMPARE(t->verticalHeader()->width(), plain.sizeHint().width());
        }
        QVERIFY(t->verticalHeader()->sectionsClickable());
        QVERIFY(t->verticalHeader()->highlightSections());
    }

    // The extension is added to a name without ".csv" (letter case
    // counts); only then is the user asked about an existing file.
    void exportFileName_data()
    {
        // An empty "chosen" stands for a cancelled dialog, and an empty "written" means that no
        // file may be created or changed.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("asked");

        const QStringList save{"Save File"};
        const QStringList saveAndAsk{"Save File", "File Exists"};
        QTest::newRow("list") << "list" << "" << QList<int>{} << "list.csv" << save;
        // "list.CSV" does not end in the lower-case extension, so the file becomes "list.CSV.csv",
        // a name the save dialog has not seen.
        QTest::newRow("list.CSV") << "list.CSV" << "" << QList<int>{} << "list.CSV.csv" << save;
        QTest::newRow("list.CSV, list.CSV.csv exists, replaced")
            << "list.CSV" << "list.CSV.csv" << QList<int>{QMessageBox::Yes} << "list.CSV.csv" << saveAndAsk;
        QTest::newRow("list.CSV, list.CSV.csv exists, kept")
            << "list.CSV" << "list.CSV.csv" << QList<int>{QMessageBox::No} << "" << saveAndAsk;
        // The name is used unchanged, so a second question about the same file would be a
        // repetition; the old content is replaced.
        QTest::newRow("list.csv exists: the save dialog has asked")
            << "list.csv" << "list.csv" << QList<int>{} << "list.csv" << save;
        QTest::newRow("cancelled") << "" << "" << QList<int>{} << "" << save;
    }

    void exportFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, existing);
        QFETCH(QList<int>, answers);
        QFETCH(QString, written);
        QFETCH(QStringList, asked);

        // One row is enough to enable the export button, without which the click below would do
        // nothing.
        map({"1A2B3C4D", "17", "S", "F", "ip"});
        if (!existing.isEmpty())
            QVERIFY(writeAll(path(existing), "old"));
        user->answerFile(chosen.isEmpty() ? QString() : path(chosen));
        for (int answer : answers)
            user->answerButton(QMessageBox::StandardButton(answer));
        QSignalSpy log(frame.get(), &SerialNumberFrame::logMessage);

        click(button(*frame, "exportButton"));

        QCOMPARE(user->titles(), asked);
        const PromptScript::Prompt dialog = user->prompts().first();
        QCOMPARE(dialog.text, QDir::homePath());
        QCOMPARE(dialog.filter, QStringLiteral("Comma-Separated Values (*.csv)"));
        QCOMPARE(dialog.parent.data(), frame.get());
        // The titles were compared above, so a second expected title guarantees that prompt 1
        // exists.
        if (asked.size() > 1) {
            const PromptScript::Prompt box = user->prompts().at(1);
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.text, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.defaultButton, QMessageBox::No);
        }
        QStringList files = QDir(folder->path()).entryList(QDir::Files);
        if (written.isEmpty()) {
            QCOMPARE(log.count(), 0);
            // After a cancel the folder is empty, and after "No" it holds just the old file. The
            // listing also shows a file created under some other name.
            QCOMPARE(files, existing.isEmpty() ? QStringList() : QStringList{existing});
            if (!existing.isEmpty())
                QCOMPARE(fileContents(path(existing)), QByteArray("old"));
            return;
        }
        QCOMPARE(fileContents(path(written)), Header + "1A2B3C4D,17,S,F,ip\n");
        QCOMPARE(log.count(), 1);
        QCOMPARE(QSettings().value("filepath").toString(), folder->path());
    }

    // A file that cannot be opened or written is said, and no export is
    // logged.
    void exportFailureIsReported_data()
    {
        QTest::addColumn<QString>("target");

        // Nothing creates the folder "missing", so opening the file already fails.
        QTest::newRow("no such folder") << "missing/list.csv";
        QTest::newRow("a folder") << "folder.csv";
        // On Linux this device can be opened but refuses the data with "no space left", which may
        // show only when buffered data is flushed. It covers a failure after a successful open.
        QTest::newRow("full device") << "/dev/full";
    }

    void exportFailureIsReported()
    {
        QFETCH(QString, target);

        QVERIFY(QDir(folder->path()).mkdir("folder.csv"));
        // The device path is absolute and used as it stands; the other targets lie in the
        // temporary folder.
        const QString file = target.startsWith('/') ? target : path(target);
        map({"1A2B3C4D", "17", "S", "F", "ip"});
        QSignalSpy log(frame.get(), &SerialNumberFrame::logMessage);
        user->answerButton(QMessageBox::Ok);

        // Calls the writing step directly, without the save dialog, so the error box is the single
        // prompt expected.
        SerialNumberFrameTestAccess::exportToFile(*frame, file);

        QCOMPARE(user->titles(), QStringList{"Error"});
        QCOMPARE(user->prompts().first().text, QStringLiteral("Unable to write the file."));
        QCOMPARE(user->prompts().first().icon, QMessageBox::Warning);
        QCOMPARE(log.count(), 0);
    }

    void clearAndButtons()
    {
        QAbstractButton* exportButton = button(*frame, "exportButton");
        QAbstractButton* clearButton = button(*frame, "clearButton");
        map({"1A2B3C4D", "17", "S", "F", "ip"});
        map({"A123456", "18", "S", "F", "ip"});
        QVERIFY(exportButton->isEnabled());
        QVERIFY(clearButton->isEnabled());

        click(clearButton);
        QCOMPARE(rows(*frame), QStringList());
        QCOMPARE(frame->toCsv(), QString());
        QVERIFY(!exportButton->isEnabled());
        QVERIFY(!clearButton->isEnabled());

        // The cleared fixtures are new again.
        map({"0A123456", "5", "", "", ""});
        // 0A123456 has the value of the cleared A123456. If the old key survived clearing, this
        // mapping would be taken as an update of a row that is gone.
        QCOMPARE(rows(*frame), QStringList{"0A123456|5|||"});
        QVERIFY(exportButton->isEnabled());
        QVERIFY(clearButton->isEnabled());
    }

    // The argument true stands for "All Supplies"; going back to false has to make the whole frame
    // usable again.
    void allSuppliesDisablesTheFrame()
    {
        frame->handleNewControllerSelected(true);
        QVERIFY(!frame->isEnabled());
        frame->handleNewControllerSelected(false);
        QVERIFY(frame->isEnabled());
    }

    // The columns fit their contents as the toolkit would fit them, also
    // after a cell became narrower and after clearing.
    void columnsFitTheirContents()
    {
        QTableWidget* t = table(*frame);
        auto fitted = [t] {
            QList<int> widths;
            for (int column = 0; column < t->columnCount(); ++column)
                widths << t->columnWidth(column);
            return widths;
        };
        // Measures the toolkit's widths and then puts the previous ones back. The table is
        // unchanged afterwards, so it does not matter which argument of the comparisons below is
        // evaluated first.
        auto toolkitFit = [t, &fitted] {
            const QList<int> kept = fitted();
            t->resizeColumnsToContents();
            const QList<int> fit = fitted();
            for (int column = 0; column < kept.size(); ++column)
                t->setColumnWidth(column, kept.at(column));
            return fit;
        };

        map({"1A2B3C4D", "17", "A rather long supply name for the column", "F", "192.168.100.200"});
        map({"A123456", "18", "S", "A fixture with a long name as well", "ip"});
        // Gives posted events a chance to run before the widths are read, so a fitting that is put
        // off to the event loop is included.
        QCoreApplication::processEvents();
        QCOMPARE(fitted(), toolkitFit());
        // Shows that the long supply name and not the heading sets the width. Otherwise the
        // comparison above could pass without contents being fitted at all.
        QVERIFY(t->columnWidth(2) > t->horizontalHeader()->sectionSizeHint(2));

        // The same fixture again with short texts: the supply column has to shrink, which a
        // fitting that only ever widens would miss.
        map({"1A2B3C4D", "17", "S", "F", "ip"});
        QCoreApplication::processEvents();
        QCOMPARE(fitted(), toolkitFit());

        click(button(*frame, "clearButton"));
        QCoreApplication::processEvents();
        QCOMPARE(fitted(), toolkitFit());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
VERDALO_TEST_MAIN(SerialNumberFrameTest)
#include "tst_serialnumberframe.moc"
