// What the window keeps between runs: the frame restored at start-up, the
// frames' own settings in stack order, what the close saves, and the
// start-up scripts brought into the data folder once per program version.

#include "controllers/devicecodes.h"
#include "datafolderfixture.h"
#include "mainwindowtestcase.h"
#include "messagecapture.h"
#include "startedwindow.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Verdalo::Testing::MessageCapture;

namespace {

// A folder beside the program with the scripts it ships, made the working
// folder while it lives.
class ProgramFolder
{
public:
    // Writes each entry under its key into StartupScripts and then makes the folder the working
    // folder. With an empty map no StartupScripts folder is made at all. Build the object before
    // the StartedWindow, because the scripts are looked for at start-up.
    explicit ProgramFolder(const QMap<QString, QByteArray>& scripts)
        : previous(QDir::currentPath())
    {
        if (!scripts.isEmpty())
            QDir(folder.path()).mkdir(QStringLiteral("StartupScripts"));
        for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
            QFile file(folder.filePath(QStringLiteral("StartupScripts/") + it.key()));
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
        QDir::setCurrent(folder.path());
    }
    // The body runs before the members are destroyed, so the working folder is restored before
    // QTemporaryDir removes its directory. Some systems refuse to remove a folder that is still in
    // use as working folder.
    ~ProgramFolder() { QDir::setCurrent(previous); }

private:
    QTemporaryDir folder;
    QString previous;
};

// Joins the three stored numbers, so 1, 4 and 20120103 give "1.4.20120103". An invalid QVariant
// means that no version was stored, which is different from a stored 0.0.0.
QVariant scriptsVersion()
{
    QSettings settings;
    if (!settings.contains(QStringLiteral("ScriptsMajor")))
        return QVariant();
    return QStringLiteral("%1.%2.%3")
        .arg(settings.value(QStringLiteral("ScriptsMajor")).toInt())
        .arg(settings.value(QStringLiteral("ScriptsMinor")).toInt())
        .arg(settings.value(QStringLiteral("ScriptsBuild")).toInt());
}

} // namespace

// Test and window share the same settings through QSettings. What a start should find must be
// stored before the StartedWindow is built, and what a close saves is read after close().
class MainWindowSettingsTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void frameRestoredAtStartUp_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");

        // An invalid value means that the key is not written at all, as on a first run.
        QTest::newRow("nothing stored") << QVariant() << 0;
        QTest::newRow("streak") << QVariant(2) << 2;
        // 6 is the highest index that is restored; 7 and -1 on either side of the valid range give
        // frame 0.
        QTest::newRow("serial numbers") << QVariant(6) << 6;
        // Values no frame has fall back to the first frame.
        QTest::newRow("past the last frame") << QVariant(7) << 0;
        QTest::newRow("negative") << QVariant(-1) << 0;
    }

    void frameRestoredAtStartUp()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);

        if (stored.isValid())
            QSettings().setValue(QStringLiteral("BUTTON_INDEX"), stored);
        StartedWindow started;

        // Index, checked button and current frame are compared separately, since each could go out
        // of step with the others.
        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), shown);
        QVERIFY(started.button(shown)->isChecked());
        QCOMPARE(VerdaloProTestAccess::currentFrame(started.window), VerdaloProTestAccess::frame(started.window, shown));
        QVERIFY(VerdaloProTestAccess::restoreLastPortPending(started.window));
    }

    // Every frame loads its settings before the restored frame is prepared,
    // and saves them at the close, in stack order.
    void frameSettingsInStackOrder()
    {
        StartedWindow started;
        // The recorders go in after the window has started, so that start is not in the journal.
        // This is why the loading is called once more below.
        started.recordEffectFrames();
        // The window already shows frame 0 at this point. Storing 2 now makes the second loading
        // change frames, which gives the "leave:0" entry.
        QSettings().setValue(QStringLiteral("BUTTON_INDEX"), 2);

        VerdaloProTestAccess::loadLastSettings(started.window);
        // All loads come before frame 2 is started and prepared, so that frame already has its
        // settings by then.
        QCOMPARE(started.journal,
                 (QStringList{"load:0", "load:1", "load:2", "load:3", "leave:0", "start:2", "prepare:2 focus=1 all=0"}));

        // Drops the loading entries so that the next comparison covers the close alone.
        started.journal.clear();
        QVERIFY(started.window.close());
        QCOMPARE(started.journal, (QStringList{"save:0", "save:1", "save:2", "save:3"}));
    }

    // The close keeps the window's place, the chosen frame and the
    // controller manager's selection and range for the next run.
    void closeKeepsWhatTheNextRunRestores()
    {
        DataFolderFixture data;
        // Declared outside the block because the second window is compared with it after the first
        // one has been destroyed.
        QRect placed;
        {
            StartedWindow started;
            started.selectController(InterfaceType::Raylink, 0);
            QTest::mouseClick(started.button(3), Qt::LeftButton);
            // Inside the test's screen, frame and all: a window larger than
            // the screen is fitted to it when it opens.
            started.window.setGeometry(140, 120, 520, 400);
            // Read back instead of reusing the requested numbers, since the window may be given a
            // different geometry from the one asked for.
            placed = started.window.geometry();
            QVERIFY(started.window.close());
        }

        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("BUTTON_INDEX")), QVariant(3));
        QCOMPARE(settings.value(QStringLiteral("BEFORE_APP_CLOSE")), QVariant(false));
        // Checks only that the keys exist, not their values. The second QVERIFY2 argument names
        // the missing key in the failure message.
        for (const char* managerKey : {"START_DMX", "END_DMX", "PORT_INDEX", "last_supply_interface"})
            QVERIFY2(settings.contains(QLatin1String(managerKey)), managerKey);

        // The first window is gone by now, so place and frame can only come from what was stored.
        StartedWindow next;
        QCOMPARE(next.window.geometry(), placed);
        QCOMPARE(VerdaloProTestAccess::shownIndex(next.window), 3);
    }

    // Copied when the stored version is older than the program's
    // (1.4.20120103), compared major, minor, build; a script already in the
    // data folder is never replaced.
    void startupScriptsCopied_data()
    {
        QTest::addColumn<QVariant>("stored"); // "major.minor.build"
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<bool>("userScript");
        QTest::addColumn<QStringList>("scriptsAfter");
        QTest::addColumn<QVariant>("versionAfter");

        // The list is in alphabetical order and leaves out notes.txt: only the .qs files are
        // expected to be copied.
        const QStringList copied{"Blackout.qs", "Tool.qs"};
        const QVariant current(QStringLiteral("1.4.20120103"));
        QTest::newRow("first run") << QVariant() << true << false << copied << current;
        QTest::newRow("one build older") << QVariant("1.4.20120102") << true << false << copied << current;
        // Minor 3 is below 4, which decides before the larger build number is looked at. In the
        // same way 1.5.0 counts as newer in spite of its build 0.
        QTest::newRow("older minor, larger build") << QVariant("1.3.99999999") << true << false << copied << current;
        QTest::newRow("older major") << QVariant("0.9.99999999") << true << false << copied << current;
        // The data folder starts empty, so an empty list afterwards shows that nothing was copied.
        QTest::newRow("the same version") << QVariant("1.4.20120103") << true << false << QStringList() << current;
        QTest::newRow("newer minor") << QVariant("1.5.0") << true << false << QStringList() << QVariant("1.5.0");
        QTest::newRow("newer major") << QVariant("2.0.0") << true << false << QStringList() << QVariant("2.0.0");
        // Tool.qs exists already and keeps the user's text, while Blackout.qs is still added and
        // the version still moves on.
        QTest::newRow("a script the user changed") << QVariant() << true << true << copied << current;
        // With nothing to copy, no version may be stored either.
        QTest::newRow("no scripts beside the program") << QVariant() << false << false << QStringList() << QVariant();
    }

    void startupScriptsCopied()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shipped);
        QFETCH(bool, userScript);
        QFETCH(QStringList, scriptsAfter);
        QFETCH(QVariant, versionAfter);

        DataFolderFixture data;
        // Has to be in place before the window starts, since the copying happens during start-up.
        if (userScript)
            data.addFile(QStringLiteral("StartupScripts/Tool.qs"), 0, "changed by the user");
        if (stored.isValid()) {
            // Each stored row needs exactly this form: "1.4.20120102" is split into 1, 4 and
            // 20120102, one for each key.
            const QStringList parts = stored.toString().split(QLatin1Char('.'));
            QSettings settings;
            settings.setValue(QStringLiteral("ScriptsMajor"), parts.at(0).toInt());
            settings.setValue(QStringLiteral("ScriptsMinor"), parts.at(1).toInt());
            settings.setValue(QStringLiteral("ScriptsBuild"), parts.at(2).toInt());
        }
        // Stays empty when nothing is shipped, and ProgramFolder then makes no StartupScripts
        // folder.
        QMap<QString, QByteArray> scripts;
        if (shipped)
            scripts = {{"Tool.qs", "shipped tool"}, {"Blackout.qs", "shipped blackout"}, {"notes.txt", "not a script"}};
        ProgramFolder program(scripts);

        StartedWindow started;

        QCOMPARE(data.files(QStringLiteral("StartupScripts")), scriptsAfter);
        if (!scriptsAfter.isEmpty()) {
            QCOMPARE(data.read(QStringLiteral("StartupScripts/Tool.qs")),
                     userScript ? QByteArray("changed by the user") : QByteArray("shipped tool"));
            QCOMPARE(data.read(QStringLiteral("StartupScripts/Blackout.qs")), QByteArray("shipped blackout"));
        }
        QCOMPARE(scriptsVersion(), versionAfter);
    }

    // A scripts folder that cannot be made is a diagnostic line; the
    // version stays, so the next start tries again.
    // Where the settings cannot be written at close, the log says so, as it
    // does for a log file that cannot be written.
    void unsavedSettingsAreReported_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a file where the settings folder should be") << QStringLiteral("file");
        QTest::newRow("a read-only settings folder") << QStringLiteral("read-only");
    }

    void unsavedSettingsAreReported()
    {
        QFETCH(QString, obstacle);
        DataFolderFixture data;
        const QString path = QSettings().fileName();
        const QString folder = QFileInfo(path).absolutePath();
        // Storing a value and calling sync() puts the settings file and its folder on the disk, so
        // that there is something to obstruct.
        QSettings().setValue(QStringLiteral("BUTTON_INDEX"), 0);
        QSettings().sync();
        MessageCapture capture;
        {
            StartedWindow started;
            // Choosing another frame than the stored 0 gives the close a changed value to write.
            QTest::mouseClick(started.button(2), Qt::LeftButton);
            if (obstacle == QLatin1String("file")) {
                QVERIFY(QDir(folder).removeRecursively());
                // An ordinary file now has the folder's name, so the folder cannot be created
                // again and the settings file has no place to go.
                QFile blocker(folder);
                QVERIFY(blocker.open(QIODevice::WriteOnly));
            } else {
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                // A user such as root can write in spite of the permissions, and the close would
                // then succeed. The probe finds this out by trying to create a file.
                QFile probe(folder + QStringLiteral("/probe"));
                if (probe.open(QIODevice::WriteOnly)) {
                    probe.remove();
                    // QSKIP leaves the function at once and never reaches the clean-up at the end,
                    // so the permissions must be restored first.
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                    QSKIP("permissions do not hold for this user (root)");
                }
            }
            QVERIFY(started.window.close());
        }
        // Compares the whole list, so the message must appear exactly once, even though the window
        // has been closed and also destroyed.
        QCOMPARE(capture.linesStartingWith(QStringLiteral("Unable to write file:")),
                 QStringList{QStringLiteral("Unable to write file: ") + path});

        // Undoes the obstacle so that later tests find a usable settings folder. In the read-only
        // case the folder still exists, and mkpath() below then simply succeeds.
        if (obstacle == QLatin1String("file"))
            QVERIFY(QFile::remove(folder));
        else
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(QDir().mkpath(folder));
    }

    // The counterpart of the test above: a close that can write must not log the message.
    void settingsWrittenAtCloseAreNotReported()
    {
        DataFolderFixture data;
        MessageCapture capture;
        {
            StartedWindow started;
            QVERIFY(started.window.close());
        }
        QCOMPARE(capture.linesStartingWith(QStringLiteral("Unable to write file:")), QStringList());
    }

    // A settings file that cannot be read is kept aside before the program
    // writes its defaults over it.
    void unreadableSettingsFileKeptAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("a section header cut short") << QByteArray("[General\nBUTTON_INDEX=2\n") << true;
        // The length is given explicitly: the contents are seven bytes, line breaks included.
        QTest::newRow("binary junk with a cut header") << QByteArray("\xff\xfe\n[\x01\x02\n", 7) << true;
        QTest::newRow("a readable file") << QByteArray("[General]\nBUTTON_INDEX=2\n") << false;
    }

    void unreadableSettingsFileKeptAside()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, keptAside);
        DataFolderFixture data;
        const QString path = QSettings().fileName();
        const QString kept = path + QStringLiteral(".unreadable");
        // Removes a copy left by an earlier run, which would otherwise be taken for the result of
        // this one.
        QFile::remove(kept);
        {
            // The block closes the file, so its contents are on the disk before the window reads
            // them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(contents), qint64(contents.size()));
        }
        MessageCapture capture;
        {
            StartedWindow started;
            // The readable file selects frame 2. The cut header row also contains BUTTON_INDEX=2,
            // but must give the default frame 0.
            QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), keptAside ? 0 : 2);
            QVERIFY(started.window.close());
        }

        const QStringList reported = capture.linesStartingWith(QStringLiteral("Settings file could not be read:"));
        if (keptAside) {
            QCOMPARE(reported, QStringList{QStringLiteral("Settings file could not be read: %1; kept as %2, defaults are used")
                                               .arg(path, kept)});
            QFile keptFile(kept);
            QVERIFY(keptFile.open(QIODevice::ReadOnly));
            // The copy must match the original byte for byte, including what could not be read.
            QCOMPARE(keptFile.readAll(), contents);
            QVERIFY(QFile::remove(kept));
        } else {
            QCOMPARE(reported, QStringList());
            QVERIFY(!QFile::exists(kept));
        }
        // The program's own settings file is readable again.
        QSettings settings;
        QCOMPARE(settings.status(), QSettings::NoError);
        QVERIFY(settings.contains(QStringLiteral("BUTTON_INDEX")));
    }

    void scriptsFolderThatCannotBeMade()
    {
        DataFolderFixture data;
        // An ordinary file takes the name StartupScripts in the data folder, so a folder of that
        // name cannot be created.
        data.addFile(QStringLiteral("StartupScripts"), 0);
        ProgramFolder program({{"Tool.qs", "shipped tool"}});
        MessageCapture capture;

        StartedWindow started;

        QVERIFY(capture.contains(QStringLiteral("Unable to create: ") + data.path(QStringLiteral("StartupScripts"))));
        // No version is stored, so the next start is in the same position as the "first run" row,
        // which copies the scripts.
        QCOMPARE(scriptsVersion(), QVariant());
    }
};

VERDALO_TEST_MAIN(MainWindowSettingsTest)
#include "tst_mainwindowsettings.moc"
