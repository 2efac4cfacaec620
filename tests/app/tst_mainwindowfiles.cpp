// The files the window writes: the log and serial-number files of each
// session in the data folder (names, the bounded history, the empty list,
// failures), and the log and controller list the user saves.

#include "controllers/devicecodes.h"
#include "datafolderfixture.h"
#include "mainwindow/datafolder.h"
#include "mainwindow/sessionfiles.h"
#include "mainwindowtestcase.h"
#include "messagecapture.h"
#include "promptscript.h"
#include "startedwindow.h"
#include "testcontrollers.h"
#include "testenvironment.h"

#include <QAction>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::PromptScript;

namespace {

// Looks the entry up by its exact text, mnemonic "&" and trailing dots included, through the
// window's children at any depth. The first match wins and a text nobody carries gives null, so a
// reworded menu entry shows up here.
QAction* menuEntry(VerdaloPro& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Feeds the lines one by one through the window's own logAppend, so they reach the log pane in the
// order given and the last one ends its text.
void appendLog(StartedWindow& started, const QStringList& lines)
{
    for (const QString& line : lines)
        started.window.logAppend(line);
}

} // namespace

// The tests work at two levels. Names, the history limit and the list file are checked on
// SessionFiles directly with a fixed moment, so that the file name is known beforehand. The close
// and the menu entries run through a started window, with a PromptScript answering and recording
// the dialogs where a test expects them.
class MainWindowFilesTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Blanks and colons become "_"; nothing a date text holds can name
    // another folder or a placeholder.
    void sessionFileNames_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("name");

        // The plain case: "Tue Jan 3 2012" and "09:05:07" give "Tue_Jan_3_2012" and "09_05_07".
        // The leading slash belongs to the name, so a folder's path can be put straight before it.
        QTest::newRow("log") << SessionFiles::LogPattern << "Tue Jan 3 2012" << "09:05:07"
                             << "/Log_Tue_Jan_3_2012_09_05_07.txt";
        QTest::newRow("serial numbers") << SessionFiles::SerialNumbersPattern << "Sat Dec 31 2011" << "23:59:00"
                                        << "/SN_Sat_Dec_31_2011_23_59_00.csv";
        // Slash and backslash turn into "_" as blanks do, while dots stay: "3/1 ..\2012" becomes
        // "3_1_.._2012". With no separator left beside it, ".." is just part of a file name.
        QTest::newRow("a date with separators") << SessionFiles::LogPattern << "mar. 3/1 ..\\2012" << "09:05:07"
                                                << "/Log_mar._3_1_.._2012_09_05_07.txt";
        // The date's own "%2" has to survive as text. If the date were filled in first and the
        // time in a second step, the time could land in the date's marker as well.
        QTest::newRow("a marker in the date") << SessionFiles::LogPattern << "%2 Jan" << "01:02:03"
                                              << "/Log_%2_Jan_01_02_03.txt";
    }

    void sessionFileNames()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, dateText);
        QFETCH(QString, timeText);
        QFETCH(QString, name);

        QCOMPARE(SessionFiles::fileName(pattern, dateText, timeText), name);
    }

    // The date as the system locale abbreviates it, the day without a
    // leading zero, the time with two digits each.
    void sessionFileNameOfAMoment()
    {
        // The expected name is built from the same system locale the code uses, so the test holds
        // whatever language the machine is set to.
        const QLocale locale = QLocale::system();
        // QLocale counts days from Monday as 1, and 3 January 2012 was a Tuesday, hence day 2 and
        // month 1.
        QString date = QStringLiteral("%1 %2 3 2012")
                           .arg(locale.dayName(2, QLocale::ShortFormat), locale.monthName(1, QLocale::ShortFormat));
        date.replace(QLatin1Char(' '), QLatin1Char('_'));

        QCOMPARE(SessionFiles::fileName(SessionFiles::LogPattern, QDateTime(QDate(2012, 1, 3), QTime(9, 5, 7))),
                 QStringLiteral("/Log_%1_09_05_07.txt").arg(date));
    }

    // Before a file is written, more than 15 files of its kind lose the
    // oldest one; other files are neither counted nor deleted.
    void boundedHistory_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("existingName"); // %1 the file's number
        QTest::addColumn<int>("existing");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oldestDeleted");
        // Counts what is in the folder after the save: the counted files, the others and the new
        // file, less the one pruned.
        QTest::addColumn<int>("filesAfter");

        const QString log = QStringLiteral("log text\n");
        const QString csv = QStringLiteral("Serial Number,DMX Address,Supply,Fixture,IP Address/Device Serial Number\n"
                                           "7201A3F4,1,Supply A,RGB,10.1.0.5\n");
        // The limit is checked before the new file exists: 15 is not more than 15, so nothing goes
        // and the new log makes 16.
        QTest::newRow("15 logs") << DataFolder::Logs << "Log_%1.txt" << 15 << QStringList() << log << false << 16;
        // One more than the limit: 16 lose the oldest, 15 remain, and the new log brings the
        // folder back to 16.
        QTest::newRow("16 logs") << DataFolder::Logs << "Log_%1.txt" << 16 << QStringList() << log << true << 16;
        // Three near misses, with another extension, another start or a further suffix, stay out
        // of the count: 16 + 3 - 1 + 1 = 19.
        QTest::newRow("16 logs and other files")
            << DataFolder::Logs << "Log_%1.txt" << 16 << QStringList{"notes.txt", "Log_1.csv", "Logbook.txt.bak"} << log
            << true << 19;
        // The folder holds 16 files but just 15 of them are logs, so nothing is deleted: 15 + 1 +
        // 1 = 17. Counting the whole folder would cost a log here.
        QTest::newRow("15 logs and one that does not count")
            << DataFolder::Logs << "Log_%1.txt" << 15 << QStringList{"old.txt"} << log << false << 17;
        QTest::newRow("16 lists") << DataFolder::SerialNumbers << "SN_%1.csv" << 16 << QStringList() << csv << true
                                  << 16;
        // A list is recognised by "SN_" anywhere in a .csv name, so "OldSN_16.csv" is pruned too,
        // while "SN_1.txt" is left alone: 16 + 1 - 1 + 1 = 17.
        QTest::newRow("SN in the middle of the name")
            << DataFolder::SerialNumbers << "OldSN_%1.csv" << 16 << QStringList{"SN_1.txt"} << csv << true << 17;
        // With nothing to write the save must stop before pruning. Otherwise sessions without
        // serial numbers would eat up the history one file at a time.
        QTest::newRow("an empty list prunes nothing")
            << DataFolder::SerialNumbers << "SN_%1.csv" << 16 << QStringList() << "" << false << 16;
    }

    void boundedHistory()
    {
        QFETCH(QString, folder);
        QFETCH(QString, existingName);
        QFETCH(int, existing);
        QFETCH(QStringList, others);
        QFETCH(QString, text);
        QFETCH(bool, oldestDeleted);
        QFETCH(int, filesAfter);

        DataFolderFixture data;
        // Number i is i hours old: the last one is the oldest. The other
        // files are older still.
        for (int i = 1; i <= existing; ++i)
            data.addFile(folder + QLatin1Char('/') + existingName.arg(i), 60 * i);
        // At 100 hours these are older than any numbered file, the oldest of which is 16 hours
        // old. A prune that took them into account would pick one of them first.
        for (const QString& other : others)
            data.addFile(folder + QLatin1Char('/') + other, 60 * 100);
        const QDateTime when(QDate(2012, 1, 3), QTime(9, 5, 7));
        const DataFolder dataFolder;
        const SessionFiles files(dataFolder, when);

        // The save reports success for the empty list too: having nothing to write is no failure.
        QVERIFY(folder == DataFolder::Logs ? files.saveLog(text) : files.saveSerialNumbers(text));

        const QStringList after = data.files(folder);
        QCOMPARE(after.size(), filesAfter);
        // The highest number is the oldest file, so it is the one that has to be gone, or still
        // there when the row expects no pruning.
        QCOMPARE(!after.contains(existingName.arg(existing)), oldestDeleted);
        // The next oldest file must survive in every row, since one save deletes one file at most.
        QVERIFY(after.contains(existingName.arg(existing - 1)));
        for (const QString& other : others)
            QVERIFY(after.contains(other));
        const QString written = SessionFiles::fileName(
            folder == DataFolder::Logs ? SessionFiles::LogPattern : SessionFiles::SerialNumbersPattern, when);
        // For the empty list the fixture's "(missing)" is expected in place of contents, which
        // shows that no file was made, not even an empty one.
        QCOMPARE(data.read(folder + written), text.isEmpty() ? QByteArray("(missing)") : text.toLatin1());
    }

    // An empty serial-number list leaves no trace: no folder, no file.
    void emptySerialNumberListWritesNothing()
    {
        DataFolderFixture data;
        const DataFolder dataFolder;
        // The result is true although nothing is written, so a caller does not take an empty list
        // for a failed save.
        QVERIFY(SessionFiles(dataFolder, QDateTime::currentDateTime()).saveSerialNumbers(QString()));
        QVERIFY(!QFileInfo::exists(data.path(DataFolder::SerialNumbers)));
    }

    // The close writes the log pane as Latin-1 into a new file of Logs,
    // prunes the history first, and writes no serial-number file while the
    // list is empty.
    void closeWritesTheSessionLog()
    {
        DataFolderFixture data;
        for (int i = 1; i <= 16; ++i)
            data.addFile(QStringLiteral("Logs/Log_old%1.txt").arg(i), 60 * i);
        StartedWindow started;
        appendLog(started, {QStringLiteral("Fixture 7201A3F4 at DMX 1"), QStringLiteral("Caf\u00e9 wall")});
        // Read before the close, and from the pane itself, because the log may hold more than the
        // two lines appended here.
        const QString logText = started.window.findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText();

        QVERIFY(started.window.close());

        const QStringList logs = data.files(DataFolder::Logs);
        // 16 old logs less the oldest, plus the one of this session.
        QCOMPARE(logs.size(), 16);
        QVERIFY(!logs.contains(QStringLiteral("Log_old16.txt")));
        // The moment of the close is not known here, so the new file is found by the shape of its
        // name: day, month, day number, year and time. The "Log_old" names have too few parts to
        // match.
        const QStringList fresh = logs.filter(QRegularExpression(QStringLiteral("^Log_[^_]+_[^_]+_\\d+_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.txt$")));
        QCOMPARE(fresh.size(), 1);
        const QByteArray bytes = data.read(QStringLiteral("Logs/") + fresh.first());
        QCOMPARE(bytes, logText.toLatin1());
        // In Latin-1 the accented letter is the single byte E9; UTF-8 would have written two
        // bytes. The line was appended last, so it must also end the file.
        QVERIFY(bytes.endsWith("Caf\xe9 wall"));
        QVERIFY(!QFileInfo::exists(data.path(DataFolder::SerialNumbers)));
    }

    // A session file that cannot be written is said in a diagnostic line;
    // the close goes on.
    void failedSessionFileIsReported_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("closeWindow");

        QTest::newRow("log at close") << DataFolder::Logs << true;
        // This row calls SessionFiles directly with a text, because a close with an empty list
        // would not try to write the file at all.
        QTest::newRow("serial-number list") << DataFolder::SerialNumbers << false;
    }

    void failedSessionFileIsReported()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, closeWindow);

        DataFolderFixture data;
        // A file where the folder should be: neither the folder nor a file
        // in it can be made.
        data.addFile(blocked, 0);
        const QDateTime when(QDate(2012, 1, 3), QTime(9, 5, 7));
        const QString pattern = blocked == DataFolder::Logs ? SessionFiles::LogPattern : SessionFiles::SerialNumbersPattern;
        MessageCapture capture;

        if (closeWindow) {
            StartedWindow started;
            QVERIFY(started.window.close());
            // The time in the name is that of the close, so the line is compared up to "/Log_"
            // only; the count makes sure the failure is said once.
            QCOMPARE(capture.linesStartingWith(QStringLiteral("Unable to write file: ") + data.path(blocked) + "/Log_").size(), 1);
            // The window's settings must still be stored when the log could not be written.
            QVERIFY(QSettings().contains(QStringLiteral("BUTTON_INDEX")));
        } else {
            const DataFolder dataFolder;
            QVERIFY(!SessionFiles(dataFolder, when).saveSerialNumbers(QStringLiteral("Serial Number\n")));
            // Here the moment is fixed, so the whole path in the message can be checked.
            QVERIFY(capture.contains(QStringLiteral("Unable to write file: ") + data.path(blocked)
                                     + SessionFiles::fileName(pattern, when)));
        }
    }

    // A data folder that cannot be made is the one folder problem the user
    // is told about, once per close.
    void dataFolderThatCannotBeMade()
    {
        QDir(DataFolderFixture::path()).removeRecursively();
        // A plain file takes the data folder's place, which stops the folder from being made even
        // for root.
        QFile blocker(DataFolderFixture::path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StartedWindow started;
        PromptScript prompts;
        MessageCapture capture;

        QVERIFY(started.window.close());
        // Removed before the checks: a failing QCOMPARE leaves the function at once, and the
        // blocking file would then stay behind for the tests that follow.
        QFile::remove(DataFolderFixture::path());

        QCOMPARE(prompts.prompts().size(), 1);
        const PromptScript::Prompt box = prompts.prompts().first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(!box.parent);
        QCOMPARE(box.title, QStringLiteral("Directory Error"));
        QCOMPARE(box.text, QStringLiteral("Unable to create directory at:\n\n") + DataFolderFixture::path());
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(capture.linesStartingWith(QStringLiteral("Unable to write file:")).size(), 1);
    }

    // The lists the user saves: the dialog, the folder remembered, the
    // bytes written; a cancelled dialog changes nothing.
    void savedLists_data()
    {
        QTest::addColumn<QString>("entry");
        // An invalid QVariant means that no folder has been stored yet.
        QTest::addColumn<QVariant>("storedFolder");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("offeredName");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("bytes"); // "LOG": the log pane's text

        // The bytes are compared exactly, with the blank that ends the heading and the empty line
        // after it. The USB interface is listed by its type, "Portiva Pro", not by the name it was
        // given, and its serial number 0x454E00001234 by the last eight hex digits, "00001234".
        const QByteArray controllers("Controller Name,Serial Number / IP Address \n\n"
                                     "Supply A,10.1.0.5\n"
                                     "Portiva Pro,00001234\n"
                                     "Supply B,10.1.0.9\n");
        QTest::newRow("log") << "&Save Log..." << QVariant() << true << "Save Log As ..." << "/Verdalo_Log.txt"
                             << "Text File (*.txt)" << QByteArray("LOG");
        // Empty bytes stand for no file at all, as a cancelled dialog must write none.
        QTest::newRow("log, cancelled") << "&Save Log..." << QVariant("/srv/site") << false << "Save Log As ..."
                                        << "/Verdalo_Log.txt" << "Text File (*.txt)" << QByteArray();
        QTest::newRow("controllers") << "&Save List of Controllers..." << QVariant("/srv/site") << true << "Save As ..."
                                     << "/Verdalo_Controllers.csv" << "Comma-Separated Values (*.csv)" << controllers;
        QTest::newRow("controllers, cancelled")
            << "&Save List of Controllers..." << QVariant() << false << "Save As ..." << "/Verdalo_Controllers.csv"
            << "Comma-Separated Values (*.csv)" << QByteArray();
    }

    void savedLists()
    {
        QFETCH(QString, entry);
        QFETCH(QVariant, storedFolder);
        QFETCH(bool, chosen);
        QFETCH(QString, title);
        QFETCH(QString, offeredName);
        QFETCH(QString, filter);
        QFETCH(QByteArray, bytes);

        // Stored before the window is made, so the setting is already there whenever the program
        // reads it.
        if (storedFolder.isValid())
            QSettings().setValue(QStringLiteral("filepath"), storedFolder);
        StartedWindow started;
        listControllers(started);
        appendLog(started, {QStringLiteral("Saved line 1"), QStringLiteral("Saved line 2")});
        QTemporaryDir target;
        const QString chosenPath = target.filePath(QStringLiteral("site list.txt"));
        // Without an answer for the file dialog the script acts as a user who cancels it.
        PromptScript prompts;
        if (chosen)
            prompts.answerFile(chosenPath);

        QAction* action = menuEntry(started.window, entry);
        QVERIFY(action);
        action->trigger();

        QCOMPARE(prompts.prompts().size(), 1);
        const PromptScript::Prompt dialog = prompts.prompts().first();
        QCOMPARE(dialog.kind, PromptScript::SaveFile);
        QCOMPARE(dialog.parent.data(), &started.window);
        QCOMPARE(dialog.title, title);
        QCOMPARE(dialog.filter, filter);
        // The dialog opens in the stored folder, or in the home folder when there is none:
        // "/srv/site" and "/Verdalo_Controllers.csv" are simply joined.
        QCOMPARE(dialog.text, (storedFolder.isValid() ? storedFolder.toString() : QDir::homePath()) + offeredName);
        // What is remembered is the folder of the chosen file, not the file. After a cancel the
        // setting is as before, and one that was never stored is still absent.
        QCOMPARE(QSettings().value(QStringLiteral("filepath")), chosen ? QVariant(target.path()) : storedFolder);
        if (bytes == "LOG")
            bytes = started.window.findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText().toLatin1();
        // A file that cannot be opened reads as empty bytes, which is what the cancelled rows
        // expect.
        QFile written(chosenPath);
        QCOMPARE(written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray(), bytes);
    }

    // A list that cannot be written is said in the program's warning,
    // naming the file, and nothing is left where it would have gone. The
    // tests run as root, whom no permission stops: the places fail for
    // every user.
    void aSaveThatFailsIsSaid_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("place"); // in the test's folder, or absolute
        const QPair<const char*, QString> entries[] = {{"log", QStringLiteral("&Save Log...")},
                                                       {"controllers", QStringLiteral("&Save List of Controllers...")}};
        // Each of the two entries meets the same five places, which makes ten rows.
        for (const auto& entry : entries) {
            QTest::addRow("%s, a folder that does not exist", entry.first) << entry.second << "missing/list.txt";
            QTest::addRow("%s, a file where the folder should be", entry.first) << entry.second << "plain/list.txt";
            QTest::addRow("%s, the name of a folder", entry.first) << entry.second << "folder";
            // An absolute path, used as it stands: /proc lets nobody create a file, not even root.
            QTest::addRow("%s, a folder nobody can write", entry.first) << entry.second << "/proc/verdalo-list.txt";
            // Refused at once: waiting for a reader would hold the window.
            QTest::addRow("%s, a named pipe nobody reads", entry.first) << entry.second << "pipe";
        }
    }

    void aSaveThatFailsIsSaid()
    {
        QFETCH(QString, entry);
        QFETCH(QString, place);

        StartedWindow started;
        listControllers(started);
        appendLog(started, {QStringLiteral("Saved line 1")});
        QTemporaryDir target;
        QFile plain(target.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(target.path()).mkdir(QStringLiteral("folder")));
        // Opening a pipe for writing normally waits until somebody opens it for reading, and
        // nobody does here.
        QCOMPARE(::mkfifo(QFile::encodeName(target.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        // QDir lists pipes only when asked for system files, so "pipe" is not in this list. An
        // ordinary file put in its place would therefore appear as an extra entry afterwards.
        const QStringList before = QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString chosenPath = QDir::isAbsolutePath(place) ? place : target.filePath(place);
        PromptScript prompts;
        prompts.answerFile(chosenPath);

        menuEntry(started.window, entry)->trigger();

        // First the file dialog, then the warning, which is why the box is taken from index 1.
        QCOMPARE(prompts.prompts().size(), 2);
        const PromptScript::Prompt box = prompts.prompts().at(1);
        QCOMPARE(box.kind, PromptScript::Message);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent.data(), &started.window);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("Unable to write the file:\n\n") + QDir::toNativeSeparators(chosenPath));
        // Holds for a missing path and also for the folder and the pipe, which exist but are no
        // regular files.
        QVERIFY(!QFileInfo(chosenPath).isFile());
        // Also catches a temporary or half-written file left beside the target.
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // The listing above does not look inside "folder", so a file dropped into it needs a check
        // of its own.
        QVERIFY(QDir(target.filePath(QStringLiteral("folder"))).isEmpty());
    }

    // A list written over an earlier one replaces it whole; the warning is
    // only for a failure.
    void aSaveReplacesAnEarlierFile()
    {
        StartedWindow started;
        appendLog(started, {QStringLiteral("Saved line 1")});
        QTemporaryDir target;
        const QString chosenPath = target.filePath(QStringLiteral("log.txt"));
        QFile earlier(chosenPath);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // Filler that would still show at the end if a shorter log were written over the file
        // without cutting it off first.
        earlier.write(QByteArray(4096, 'x'));
        earlier.close();
        PromptScript prompts;
        prompts.answerFile(chosenPath);

        menuEntry(started.window, QStringLiteral("&Save Log..."))->trigger();

        // The file dialog alone: no warning follows a save that worked.
        QCOMPARE(prompts.prompts().size(), 1);
        QFile written(chosenPath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(),
                 started.window.findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText().toLatin1());
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"log.txt"});
    }

private:
    // Two Raylink supplies around a USB interface, in the manager's order.
    void listControllers(StartedWindow& started)
    {
        // The names, addresses and serial number set here are the ones savedLists_data expects in
        // the file, so the two have to change together.
        auto* supplyA = Verdalo::Testing::addTestController(&started.controllers, InterfaceType::Raylink, 0, 2);
        supplyA->setProperty("name", QStringLiteral("Supply A"));
        supplyA->setProperty("ip", QStringLiteral("10.1.0.5"));
        auto* box = Verdalo::Testing::addTestController(&started.controllers, InterfaceType::Usb, DeviceType::PortivaPro, 1);
        box->setProperty("name", QStringLiteral("Interface"));
        box->setSerialNumber(0x454E00001234ULL, false);
        auto* supplyB = Verdalo::Testing::addTestController(&started.controllers, InterfaceType::Raylink, 4, 8);
        supplyB->setProperty("name", QStringLiteral("Supply B"));
        supplyB->setProperty("ip", QStringLiteral("10.1.0.9"));
        // The order of this list is the order of the lines in the saved file: Supply A, the
        // interface, Supply B.
        DeviceManagerTestAccess::setKnownControllers(started.manager(),
                                                     {supplyA->getUid(), box->getUid(), supplyB->getUid()});
    }
};

VERDALO_TEST_MAIN(MainWindowFilesTest)
#include "tst_mainwindowfiles.moc"
