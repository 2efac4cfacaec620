// Importing fixtures to the address map's list from CSV files, through the
// window's action and the prompts seam: the serial numbers and addresses
// handed to the controller, the counters in the result message, and the
// boxes the user answers.

#include "common/lastfilefolder.h"
#include "common/settingskeys.h"
#include "maptestwindow.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Both list types have to be known to QVariant, since the test tables carry them as columns and
// the signal spy's arguments are read back with value<>().
Q_DECLARE_METATYPE(QList<quint64>)
Q_DECLARE_METATYPE(QList<quint16>)

namespace {

// Two of these five columns matter to the import. The rows below that leave the others out, or put
// them in another order, are read just the same.
const QByteArray Header = "Serial Number,DMX Address,Fixture,Supply,IP Address/Device Serial Number\n";
// Expected boxes are written as title, a bar and text, the form shownBoxes() builds. This one also
// stands for a quote that is never closed, not just for absent columns.
const QString MissingHeaders = QStringLiteral(
    "Error|Unable to read file. Please check that your file is a CSV file, and that it contains column headers "
    "for 'DMX Address' and 'Serial Number'.");
// files() looks for this exact string among the expected boxes to decide whether the scripted user
// needs an answer to the question.
const QString EmptyFields = QStringLiteral(
    "Empty fields|The file you are using to import serial numbers appears to be missing some serial numbers or "
    "DMX addresses. Do you want to continue?");

QString results(const QString& text)
{
    return QStringLiteral("Import Results|") + text;
}

// Keeps message boxes and drops the open-file prompt, which the import through the action also
// records. The order is kept, so comparing the list checks the sequence of boxes too.
QStringList shownBoxes(const Verdalo::Testing::PromptScript& user)
{
    QStringList boxes;
    for (const auto& prompt : user.prompts()) {
        if (prompt.kind == Verdalo::Testing::PromptScript::Message)
            boxes << prompt.title + QLatin1Char('|') + prompt.text;
    }
    return boxes;
}

} // namespace

class TestAddressMapImport : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    // Gives the path of the written file, or an empty string if opening or writing failed.
    // Truncating lets every data row reuse one file name without remains of a longer file before
    // it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<QList<quint64>>();
        qRegisterMetaType<QList<quint16>>();
        QVERIFY(folder.isValid());
    }

    // Runs before each data row as well as each test. An import stores its folder in the settings,
    // and fileDialog() counts on starting with none stored.
    void init() { QSettings().clear(); }

    // Addresses count from 1 in the file and from 0 in the expected list, so 1 becomes 0 and 512
    // becomes 511. 999 marks a fixture without a known address. An empty box list means the import
    // finishes without a message.
    void files_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("emptyFieldsAnswer");
        QTest::addColumn<QList<quint64>>("serials");
        QTest::addColumn<QList<quint16>>("addresses");
        QTest::addColumn<QStringList>("boxes");

        // An int rather than the enum, because QTest checks that each value has exactly the type
        // of its column.
        const int ok = QMessageBox::Ok;
        using S = QList<quint64>;
        using A = QList<quint16>;

        // The part before the colon becomes the upper digits of one number: 1234:ABCDEF01 is read
        // as 0x1234ABCDEF01.
        QTest::newRow("the map's export")
            << Header + "8A001234,1,Spot,Hall,10.0.0.5\n1234:ABCDEF01,4,Spot,Hall,10.0.0.5\n" << ok
            << S{0x8A001234, 0x1234ABCDEF01} << A{0, 3} << QStringList{};
        QTest::newRow("exported serials without leading zeros")
            << Header + "12AB34,5,,,\nA123456,6,,,\n123456789AB,512,,,\n" << ok
            << S{0x12AB34, 0xA123456, 0x123456789AB} << A{4, 5, 511} << QStringList{};
        QTest::newRow("RDM UID with colon")
            << QByteArray("Serial Number,DMX Address\n0123:456789AB,12\n") << ok << S{0x123456789AB} << A{11}
            << QStringList{};
        // Both spellings give 0x123456789AB, so the second line is a duplicate. The first line
        // wins and its address 12, handed on as 11, stays.
        QTest::newRow("the same UID in both forms")
            << QByteArray("Serial Number,DMX Address\n0123:456789AB,12\n123456789AB,13\n") << ok
            << S{0x123456789AB} << A{11}
            << QStringList{results("Added 1 serial numbers.\nIgnored 1 duplicate serial numbers.")};
        // Zero in either spelling and the broadcast UID are counted as unreadable lines, three in
        // all, although their digits are valid hex.
        QTest::newRow("serial 0 and a broadcast UID")
            << QByteArray("Serial Number,DMX Address\n00000000,1\nFFFF:FFFFFFFF,2\n0,3\n12345678,4\n") << ok
            << S{0x12345678} << A{3}
            << QStringList{results("Added 1 serial numbers.\nIgnored 3 line(s) with unreadable data.")};
        // Continuing keeps the line without an address and hands it on as 999. With no duplicate
        // or unreadable line to report, no result message follows the question.
        QTest::newRow("empty address, continue")
            << QByteArray("Serial Number,DMX Address\n12345678,\n87654321,9\n") << ok << S{0x12345678, 0x87654321}
            << A{999, 8} << QStringList{EmptyFields};
        // Cancel drops the complete line for 87654321 as well, and no result message appears even
        // though the broadcast UID would have been counted.
        QTest::newRow("empty address, cancel")
            << QByteArray("Serial Number,DMX Address\n12345678,\n87654321,9\nFFFF:FFFFFFFF,2\n")
            << int(QMessageBox::Cancel) << S{} << A{} << QStringList{EmptyFields};
        // Numbers just outside 1 to 512 are kept as unknown, 999, without the question. The
        // leading blank in " 12" and the four digits of 1234 make their lines unreadable instead,
        // which gives the count of 2.
        QTest::newRow("address with a blank, 0 and 513")
            << QByteArray("Serial Number,DMX Address\n11111111, 12\n22222222,0\n33333333,513\n44444444,1234\n")
            << ok << S{0x22222222, 0x33333333} << A{999, 999}
            << QStringList{results("Added 2 serial numbers.\nIgnored 2 line(s) with unreadable data.")};
        // The word asks the same question as an empty field. Unlike a number, it may have blanks
        // around it.
        QTest::newRow("unknown address in any case")
            << QByteArray("Serial Number,DMX Address\n11111111,unknown\n22222222, UNKNOWN \n") << ok
            << S{0x11111111, 0x22222222} << A{999, 999} << QStringList{EmptyFields};
        // Thirteen digits, a letter that is not hex, a short part after the colon and an empty
        // field: all four lines are left out, but through the empty-fields question and not
        // through a count of unreadable lines.
        QTest::newRow("serials that cannot be read")
            << QByteArray("Serial Number,DMX Address\n1234567890ABC,1\n12G45678,2\n1234:5678,3\n,4\n9ABCDEF0,5\n")
            << ok << S{0x9ABCDEF0} << A{4} << QStringList{EmptyFields};
        // With duplicates in the same message the expected wording is "lines", where the rows
        // without duplicates have "line(s)". The whole text is compared, so both forms matter.
        QTest::newRow("duplicates and unreadable lines")
            << QByteArray("Serial Number,DMX Address\n11111111,1\n11111111,2\n22222222,x\n33333333,3\n") << ok
            << S{0x11111111, 0x33333333} << A{0, 2}
            << QStringList{results("Added 2 serial numbers.\nIgnored 1 duplicate serial numbers.\nIgnored 1 lines "
                                   "with unreadable data.")};
        // The first two serials are left out without being counted anywhere: the box list stays
        // empty.
        QTest::newRow("families never addressed from the map")
            << QByteArray("Serial Number,DMX Address\n89001234,1\n64000001,2\n12345678,3\n") << ok << S{0x12345678}
            << A{2} << QStringList{};
        // Header names match whatever their case and the number of blanks in or around them.
        QTest::newRow("columns in any order among others")
            << QByteArray("Note,  dmx   address ,Fixture,serial  number\nfirst,7,Spot,0000ABCD\n") << ok << S{0xABCD}
            << A{6} << QStringList{};
        // A comma inside quotes does not split the field and a doubled quote does not close it.
        // The header names are matched without their quotes.
        QTest::newRow("quoted fields")
            << QByteArray("\"Serial Number\",\"DMX Address\",\"Fixture\"\n\"8A001234\",\"7\",\"Spot, left\"\n"
                          "12345678,8,\"The \"\"big\"\" one, right\"\n")
            << ok << S{0x8A001234, 0x12345678} << A{6, 7} << QStringList{};
        // If the mark were kept it would be part of the first header name, and the serial column
        // would not be found.
        QTest::newRow("UTF-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBFSerial Number,DMX Address\n12345678,1\n") << ok << S{0x12345678} << A{0}
            << QStringList{};
        // The carriage return must not stick to the last field, or "unknown" would no longer be
        // recognised in the second row.
        QTest::newRow("CRLF line ends")
            << QByteArray("Serial Number,DMX Address\r\n12345678,1\r\n87654321,unknown\r\n") << ok
            << S{0x12345678, 0x87654321} << A{0, 999} << QStringList{EmptyFields};
        // A line that ends before the address column counts as having an empty address. The line
        // with neither field adds no fixture.
        QTest::newRow("short lines")
            << QByteArray("Fixture,Serial Number,DMX Address\nSpot,12345678\nSpot\n") << ok << S{0x12345678}
            << A{999} << QStringList{EmptyFields};
        QTest::newRow("single field")
            << QByteArray("Serial Number,DMX Address\n12345678\n") << ok << S{0x12345678} << A{999}
            << QStringList{EmptyFields};
        // Lines with nothing in any field are passed over and do not raise the empty-fields
        // question.
        QTest::newRow("blank and comma-only lines")
            << QByteArray("Serial Number,DMX Address\n\n,,,\n   \n12345678,2\n,,\n") << ok << S{0x12345678} << A{1}
            << QStringList{};
        // The rest of the file went into the open field: no row after it can
        // be told apart, so none before it is handed on either.
        QTest::newRow("a quote never closed")
            << Header + "8A001234,1,\"Spot, left,Hall,10.0.0.5\n12345678,2,Spot,Hall,10.0.0.5\n"
                        "87654321,3,Spot,Hall,10.0.0.5\n"
            << ok << S{} << A{} << QStringList{MissingHeaders};
        // The second row lacks an address, yet the question is not asked: the file is refused
        // before the user is troubled with its rows.
        QTest::newRow("a quote never closed after rows read")
            << QByteArray("Serial Number,DMX Address,Fixture\n11111111,1,Spot\n22222222,,Spot\n"
                          "33333333,3,\"Spot\n44444444,4,Spot\n")
            << ok << S{} << A{} << QStringList{MissingHeaders};
        QTest::newRow("a quote never closed in the header")
            << QByteArray("Serial Number,DMX Address,\"Fixture\n12345678,1,Spot\n") << ok << S{} << A{}
            << QStringList{MissingHeaders};
        QTest::newRow("empty file") << QByteArray() << ok << S{} << A{} << QStringList{MissingHeaders};
        // The whole header text has to match, so a suffix is enough to make the column unknown.
        QTest::newRow("header with other text")
            << QByteArray("Serial Number (hex),DMX Address\n12345678,1\n") << ok << S{} << A{}
            << QStringList{MissingHeaders};
        // The two serial columns differ in case but still count as the same one, and the file is
        // refused rather than one of them picked.
        QTest::newRow("repeated column")
            << QByteArray("Serial Number,DMX Address,serial number\n12345678,1,1\n") << ok << S{} << A{}
            << QStringList{"Duplicate Columns|The file you are using to import serial numbers appears to have "
                           "multiple columns with serial numbers or DMX addresses"};
    }

    // Answers are scripted before the action is triggered, because its prompts are answered while
    // trigger() runs.
    void files()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, emptyFieldsAnswer);
        QFETCH(QList<quint64>, serials);
        QFETCH(QList<quint16>, addresses);
        QFETCH(QStringList, boxes);

        const QString path = write(QStringLiteral("fixtures.csv"), content);
        QVERIFY(!path.isEmpty());
        MapWindow map;
        QSignalSpy handed(map.window.get(), &DmxMapWidget::fixturesManuallyDiscovered);
        map.user.answerFile(path);
        // The answer to the question goes in ahead of the plain Ok answers, since the question
        // comes before any result message. The loop then adds one Ok per expected box, so a spare
        // answer can remain.
        if (boxes.contains(EmptyFields))
            map.user.answerButton(QMessageBox::StandardButton(emptyFieldsAnswer));
        for (int i = 0; i < boxes.size(); ++i)
            map.user.answerButton(QMessageBox::Ok);
        map.action("importFixturesAction")->trigger();

        QCOMPARE(shownBoxes(map.user), boxes);
        // Covers the file dialog too, which shownBoxes() leaves out.
        for (const auto& prompt : map.user.prompts())
            QCOMPARE(prompt.parent.data(), map.window.get());
        // A refused or cancelled import must not emit the signal at all, not even with empty
        // lists.
        if (serials.isEmpty()) {
            QCOMPARE(handed.count(), 0);
            return;
        }
        QCOMPARE(handed.count(), 1);
        // The two lists run in parallel: the address at an index belongs to the serial at the same
        // index.
        QCOMPARE(handed.first().at(0).value<QList<quint64>>(), serials);
        QCOMPARE(handed.first().at(1).value<QList<quint16>>(), addresses);
        // The file is only read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // Triggers the action three times: unanswered, which counts as cancelling, then with a file,
    // then unanswered again to see where the dialog opens.
    void fileDialog()
    {
        const QString path = write(QStringLiteral("chosen.csv"), QByteArray("Serial Number,DMX Address\n12345678,1\n"));
        MapWindow map;
        QSignalSpy handed(map.window.get(), &DmxMapWidget::fixturesManuallyDiscovered);

        // Cancelled: nothing is read or kept.
        map.action("importFixturesAction")->trigger();
        QCOMPARE(map.user.prompts().size(), 1);
        const auto asked = map.user.prompts().first();
        QCOMPARE(asked.kind, Verdalo::Testing::PromptScript::OpenFile);
        QCOMPARE(asked.title, QStringLiteral("Open File"));
        // The prompt's text holds the folder the dialog starts in, which is the home folder while
        // none is stored.
        QCOMPARE(asked.text, QDir::homePath());
        QCOMPARE(asked.filter, QStringLiteral("Comma-Separated Values (*.csv)"));
        QCOMPARE(asked.parent.data(), map.window.get());
        QVERIFY(!QSettings().contains(MainWindowKeys::FilePath));
        QCOMPARE(handed.count(), 0);

        map.user.answerFile(path);
        map.action("importFixturesAction")->trigger();
        QCOMPARE(handed.count(), 1);
        // What is stored is the folder without the file name: for /tmp/x/chosen.csv it would be
        // /tmp/x.
        QCOMPARE(QSettings().value(MainWindowKeys::FilePath).toString(), QFileInfo(path).absolutePath());

        map.action("importFixturesAction")->trigger();
        QCOMPARE(map.user.prompts().last().text, QFileInfo(path).absolutePath());
    }

    // Calls the import directly, past the file dialog, so the first prompt recorded is already the
    // error box.
    void fileThatCannotBeOpened()
    {
        MapWindow map;
        QSignalSpy handed(map.window.get(), &DmxMapWidget::fixturesManuallyDiscovered);
        map.user.answerButton(QMessageBox::Ok);
        map.window->importFixturesFromFile(folder.filePath(QStringLiteral("missing.csv")));
        QCOMPARE(shownBoxes(map.user), QStringList{"Error|Unable to open the file."});
        QCOMPARE(map.user.prompts().first().icon, QMessageBox::Warning);
        QCOMPARE(handed.count(), 0);
    }
};

VERDALO_TEST_MAIN(TestAddressMapImport)
#include "tst_addressmapimport.moc"
