// The updater against a real HTTP server on 127.0.0.1:80 that publishes the
// six version files: when an automatic check fetches, when the time of the
// last check is written, how the tools' results reach the program, and the
// version-file paths and packed firmware versions.

#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "update/updater.h"
#include "updaterprobe.h"
#include "versionfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QtTest>

#include <memory>

using Verdalo::Testing::releaseXml;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdaterProbe;
using Verdalo::Testing::versionFile;

namespace {

// Runs the shared Updater against a local web server and checks what it fetches, stores and
// signals. check() starts a check and returns the number of fetches; UpdaterProbe records the
// resulting signals and log lines as text. checkForUpdate() then compares a version with what was
// read earlier, so initTestCase() performs one full check first. init() restores settings, files
// and events before each row, but the Updater keeps the versions it read and the kind of its last
// check. Each entry here ties a product's key and server path to the prefix of its signals.
struct Published
{
    QString key;
    QString path;
    QString prefix;
};

// The order is relied on: the program comes first, so mid(1) leaves just the firmware, and the
// tests of the last check time publish the first n entries. Each prefix must match the start of
// that product's signal names.
const QList<Published> publishedFiles{
    {"VerdaloPro", "/software/VerdaloProVersions.xml", "VDP"},
    {"Cuebox3 Firmware", "/software/Cuebox3Versions.xml", "CX3"},
    {"Vivra Player Firmware", "/software/VivraPlayerVersions.xml", "VPX"},
    {"Linkwell Pro Firmware", "/software/LinkwellProVersions.xml", "LWPro"},
    {"Flarion HXT Firmware", "/software/FlarionHXTVersions.xml", "FlarionHXT"},
    {"Omnibridge Firmware", "/software/OmnibridgeVersions.xml", "OBX"},
};

// The page differs for each product, so a result that carries another product's link is noticed.
QString downloadPage(const QString& prefix)
{
    return QStringLiteral("http://downloads.example/") + prefix;
}

// Every product's newest Gold release is 2.3.0 build 4 but the Cuebox 3's,
// which is 1.2.0 build 3; a newer Beta beside it must never count.
QByteArray fileOf(const Published& product)
{
    const bool cuebox = product.prefix == QLatin1String("CX3");
    return versionFile(product.key,
                       releaseXml(QStringLiteral("Beta"), 9, 0, 0, 0, QStringLiteral("http://downloads.example/beta"))
                           + releaseXml(QStringLiteral("Gold"), cuebox ? 1 : 2, cuebox ? 2 : 3, 0, cuebox ? 3 : 4,
                                        downloadPage(product.prefix)));
}

const QString noUpdateLine = QStringLiteral("logAppend ** Finished checking for Verdalo Pro update. No update available.");

// Sorted because replies may arrive in any order; the probe's sortedEndingWith() list is compared
// against it.
QStringList allSix(const QString& signalSuffix)
{
    QStringList names;
    for (const Published& product : publishedFiles)
        names << product.prefix + signalSuffix;
    names.sort();
    return names;
}

// A check as the program starts one: the user's or the automatic one at
// start-up. Returns the number of version files it began to fetch.
int check(bool userInitiated)
{
    return UpdaterProbe::fetchesRunBy([=] { Updater::instance()->checkForUpdates(userInitiated, false); });
}

} // namespace

class UpdaterTest : public QObject
{
    Q_OBJECT

    TestHttpServer server;
    // Created in initTestCase() and not with the test object, so that the application names and
    // the download host are in place first.
    std::unique_ptr<UpdaterProbe> probe;

    // Serving a path again replaces its answer, which undoes the 404 replies and refused files of
    // earlier rows.
    void publishAll()
    {
        for (const Published& product : publishedFiles)
            server.serve(product.path, 200, fileOf(product));
    }

private Q_SLOTS:
    // The order counts: the application names select the settings store, the server must listen
    // before a check runs, and the host has to be stored before the first fetch. If port 80 cannot
    // be bound, QtTest runs none of the tests.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
        QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
        QSettings().clear();
        QVERIFY(server.listen(QHostAddress::LocalHost, 80));
        publishAll();
        QSettings().setValue(QLatin1String(Updater::DownloadHostKey), QStringLiteral("127.0.0.1"));
        probe = std::make_unique<UpdaterProbe>();

        // Every tool reads its file once here.
        QCOMPARE(check(true), 6);
        QCOMPARE(probe->sortedEndingWith(QStringLiteral("FileDownloadSuccess")), allSix("FileDownloadSuccess"));
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        // clear() has just removed the host, so it must be written again or the next check would
        // not go to the local server.
        settings.setValue(QLatin1String(Updater::DownloadHostKey), QStringLiteral("127.0.0.1"));
        publishAll();
        probe->clear();
    }

    // An automatic check needs a stored "false" for the switch, and a last check that is missing,
    // unreadable or at least the interval ago in calendar days. Without a stored interval 14 days
    // apply, as the rows at 13 and 14 days show. A check by the user ignores all of this.
    void automaticCheckRule_data()
    {
        QTest::addColumn<QVariant>("noAutomaticCheck");
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<int>("fetched");

        // An invalid QVariant means that the key is not written at all, which is a different case
        // from a stored false or 0.
        const QVariant unset;
        const QDateTime now = QDateTime::currentDateTime();
        const QVariant daysAgo13 = now.addDays(-13);
        const QVariant daysAgo14 = now.addDays(-14);
        const QVariant future = now.addDays(3);
        // Late yesterday is a calendar day ago however few hours have passed.
        const QVariant lateYesterday = QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59));

        QTest::newRow("fresh settings at start-up") << unset << unset << unset << false << 0;
        QTest::newRow("fresh settings, Check Now") << unset << unset << unset << true << 6;
        QTest::newRow("automatic, never checked") << QVariant(false) << unset << unset << false << 6;
        QTest::newRow("automatic, 13 days ago") << QVariant(false) << QVariant(14) << daysAgo13 << false << 0;
        QTest::newRow("automatic, 13 days ago, default interval") << QVariant(false) << unset << daysAgo13 << false << 0;
        QTest::newRow("automatic, 14 days ago") << QVariant(false) << QVariant(14) << daysAgo14 << false << 6;
        QTest::newRow("automatic, 14 days ago, default interval") << QVariant(false) << unset << daysAgo14 << false << 6;
        // A last check three days ahead counts as not yet due, so the automatic check waits.
        QTest::newRow("automatic, last check in the future") << QVariant(false) << QVariant(14) << future << false << 0;
        QTest::newRow("automatic, interval 1, late yesterday") << QVariant(false) << QVariant(1) << lateYesterday << false << 6;
        // With an interval of 0 a check is due at every start, even right after the last one.
        QTest::newRow("automatic, interval 0, checked just now") << QVariant(false) << QVariant(0) << QVariant(now) << false << 6;
        QTest::newRow("automatic, interval 1, checked just now") << QVariant(false) << QVariant(1) << QVariant(now) << false << 0;
        QTest::newRow("automatic, last check unreadable") << QVariant(false) << QVariant(14) << QVariant("not a date")
                                                          << false << 6;
        QTest::newRow("switched off, 400 days ago") << QVariant(true) << QVariant(14) << QVariant(now.addDays(-400)) << false << 0;
        QTest::newRow("Check Now, 13 days ago") << QVariant(false) << QVariant(14) << daysAgo13 << true << 6;
        QTest::newRow("Check Now, in the future") << QVariant(false) << QVariant(14) << future << true << 6;
        QTest::newRow("Check Now, switched off") << QVariant(true) << QVariant(14) << daysAgo13 << true << 6;
    }

    void automaticCheckRule()
    {
        QFETCH(QVariant, noAutomaticCheck);
        QFETCH(QVariant, interval);
        QFETCH(QVariant, lastCheck);
        QFETCH(bool, userInitiated);
        QFETCH(int, fetched);
        {
            QSettings settings;
            // The setting works in reverse: true under check_updates_vdp switches the automatic
            // check off. With no value stored it is off as well.
            if (noAutomaticCheck.isValid())
                settings.setValue(QStringLiteral("check_updates_vdp"), noAutomaticCheck);
            if (interval.isValid())
                settings.setValue(QStringLiteral("update_interval"), interval);
            if (lastCheck.isValid())
                settings.setValue(QStringLiteral("last_check"), lastCheck);
        }
        // The server keeps counting through the whole run, so only the difference to these numbers
        // belongs to this row.
        QList<int> requestsBefore;
        for (const Published& product : publishedFiles)
            requestsBefore << server.requestCount(product.path);

        QCOMPARE(check(userInitiated), fetched);

        // Each file once, or none at all.
        for (int i = 0; i < publishedFiles.size(); ++i)
            QCOMPARE(server.requestCount(publishedFiles.at(i).path) - requestsBefore.at(i), fetched / 6);
        if (fetched == 0) {
            QVERIFY(probe->events().isEmpty());
            // A check that is not due must leave the stored time alone; if none was stored, both
            // sides are invalid variants.
            QCOMPARE(QSettings().value(QStringLiteral("last_check")), lastCheck);
            return;
        }
        QCOMPARE(probe->sortedEndingWith(QStringLiteral("FileDownloadSuccess")), allSix("FileDownloadSuccess"));
    }

    void downloadHostIsASetting()
    {
        TestHttpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2")), 80));
        for (const Published& product : publishedFiles)
            elsewhere.serve(product.path, 200, fileOf(product));
        const int requestsBefore = server.requestCount();

        // Changed while the program runs: the next check goes there.
        QSettings().setValue(QLatin1String(Updater::DownloadHostKey), QStringLiteral("127.0.0.2"));
        QCOMPARE(check(true), 6);

        QCOMPARE(server.requestCount(), requestsBefore);
        QCOMPARE(elsewhere.requestCount(), 6);
        // The Host header has to follow the setting too, not just the connection.
        for (const auto& request : elsewhere.requests())
            QCOMPARE(request.host, QStringLiteral("127.0.0.2"));
        QCOMPARE(probe->sortedEndingWith(QStringLiteral("FileDownloadSuccess")), allSix("FileDownloadSuccess"));
    }

    // The time is written once two files have arrived, so a check that gets only one does not
    // count as done. The "reset" stands before the second "file" because the time is stored, and
    // the label told to reset, before that file's own success signal goes out.
    void lastCheckIsWrittenWhenTheSecondFileArrives_data()
    {
        QTest::addColumn<int>("published");
        QTest::addColumn<QStringList>("arrivals");
        QTest::newRow("none of six") << 0 << QStringList{};
        QTest::newRow("one of six") << 1 << QStringList{"file"};
        QTest::newRow("two of six") << 2 << QStringList{"file", "reset", "file"};
        QTest::newRow("all six") << 6 << QStringList{"file", "reset", "file", "file", "file", "file", "file"};
    }

    void lastCheckIsWrittenWhenTheSecondFileArrives()
    {
        QFETCH(int, published);
        QFETCH(QStringList, arrivals);
        // The files from this index on answer 404, which leaves exactly the first "published" ones
        // to arrive.
        for (int i = published; i < publishedFiles.size(); ++i)
            server.serve(publishedFiles.at(i).path, 404);
        // A fixed time far in the past cannot be mistaken for one written during the check.
        const QDateTime before(QDate(2001, 2, 3), QTime(4, 5, 6));
        // Put in place of the written time as soon as it is written: a later
        // write in the same check would overwrite it.
        const QDateTime marker(QDate(2002, 3, 4), QTime(5, 6, 7));
        QSettings().setValue(QStringLiteral("last_check"), before);

        QStringList seen;
        QList<QDateTime> written;
        // The Updater outlives this test, and the lambdas refer to its locals. Using this object
        // as their context cuts the connections when the function ends.
        QObject context;
        connect(Updater::instance(), &Updater::updateLabelShouldReset, &context, [&] {
            seen << QStringLiteral("reset");
            // Read inside the slot, so the value is the one stored when the signal went out,
            // before the marker takes its place.
            written << QSettings().value(QStringLiteral("last_check")).toDateTime();
            QSettings().setValue(QStringLiteral("last_check"), marker);
        });
        for (auto signal : {&Updater::VDPFileDownloadSuccess, &Updater::CX3FileDownloadSuccess,
                            &Updater::VPXFileDownloadSuccess, &Updater::LWProFileDownloadSuccess,
                            &Updater::FlarionHXTFileDownloadSuccess, &Updater::OBXFileDownloadSuccess})
            connect(Updater::instance(), signal, &context, [&] { seen << QStringLiteral("file"); });

        // A new check counts its own files, so each check behaves alike.
        for (int round = 0; round < 2; ++round) {
            seen.clear();
            written.clear();
            const QDateTime start = QDateTime::currentDateTime();
            // Six fetches begin in every row, including those where some or all of the files are
            // missing.
            QCOMPARE(check(true), 6);
            const QDateTime end = QDateTime::currentDateTime();

            QCOMPARE(seen, arrivals);
            if (arrivals.contains(QStringLiteral("reset"))) {
                QCOMPARE(written.size(), 1);
                // A second of slack on either side allows for a time stored without its fraction.
                QVERIFY2(written.first() >= start.addSecs(-1) && written.first() <= end.addSecs(1),
                         qPrintable(written.first().toString(Qt::ISODate)));
                // The marker still being there shows that files three to six did not write the
                // time again.
                QCOMPARE(QSettings().value(QStringLiteral("last_check")).toDateTime(), marker);
                // Put back so that the second round starts from the same state as the first.
                QSettings().setValue(QStringLiteral("last_check"), before);
            } else {
                QCOMPARE(QSettings().value(QStringLiteral("last_check")).toDateTime(), before);
            }
        }
    }

    // For the program, an automatic check with nothing new leaves only a log line, while Check Now
    // also reports the result. Firmware results are signalled either way.
    void resultsReachTheProgram_data()
    {
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QList<uint>>("version");
        QTest::addColumn<QStringList>("events");

        const QString vdp = downloadPage("VDP");
        QTest::newRow("newer program, automatic")
            << false << "VerdaloPro" << QList<uint>{1, 4, 6, 20120103}
            << QStringList{"VDPUpdateAvailable 2.3.0 build 4, " + vdp};
        QTest::newRow("newer program, Check Now")
            << true << "VerdaloPro" << QList<uint>{2, 3, 0, 3} << QStringList{"VDPUpdateAvailable 2.3.0 build 4, " + vdp};
        QTest::newRow("latest program, automatic: only the log line")
            << false << "VerdaloPro" << QList<uint>{2, 3, 0, 4} << QStringList{noUpdateLine};
        QTest::newRow("latest program, Check Now: the result and the log line")
            << true << "VerdaloPro" << QList<uint>{2, 3, 0, 4}
            << QStringList{"VDPNoUpdateAvailable 2.3.0 build 4, " + vdp, noUpdateLine};
        // 2.10.0 is newer than 2.3.0, so the parts must be compared as numbers and not as text.
        // The event carries the installed version here, because it is the higher one.
        QTest::newRow("program newer than published, Check Now")
            << true << "VerdaloPro" << QList<uint>{2, 10, 0, 0}
            << QStringList{"VDPNoUpdateAvailable 2.10.0 build 0, " + vdp, noUpdateLine};

        // Each firmware tool first announces the latest published version, whatever the outcome,
        // and then the result. When the device is ahead, the result names the device's version,
        // such as 3.0.0 build 1.
        for (const Published& product : publishedFiles.mid(1)) {
            const QString latest = product.prefix == QLatin1String("CX3") ? QStringLiteral("1, 2, 0, 3")
                                                                           : QStringLiteral("2, 3, 0, 4");
            const QString text = product.prefix == QLatin1String("CX3") ? QStringLiteral("1.2.0 build 3")
                                                                         : QStringLiteral("2.3.0 build 4");
            const QString page = downloadPage(product.prefix);
            QTest::newRow(qPrintable(product.key + ", older firmware"))
                << false << product.key << QList<uint>{1, 0, 0, 0}
                << QStringList{"updateLatest" + product.prefix + "Version " + latest,
                               product.prefix + "UpdateAvailable " + text + ", " + page};
            QTest::newRow(qPrintable(product.key + ", newer firmware"))
                << false << product.key << QList<uint>{3, 0, 0, 1}
                << QStringList{"updateLatest" + product.prefix + "Version " + latest,
                               product.prefix + "NoUpdateAvailable 3.0.0 build 1, " + page};
        }
        // Keys must match exactly in checkForUpdate(), letter case included, and an unmatched key
        // gives no event. versionFilePath() is more lenient and ignores case.
        QTest::newRow("key in other letter case")
            << true << "cuebox3 firmware" << QList<uint>{1, 0, 0, 0} << QStringList{};
        QTest::newRow("unknown key") << true << "Cuebox4 Firmware" << QList<uint>{1, 0, 0, 0} << QStringList{};
    }

    void resultsReachTheProgram()
    {
        QFETCH(bool, userInitiated);
        QFETCH(QString, product);
        QFETCH(QList<uint>, version);
        QFETCH(QStringList, events);
        // The flag comes from the check that ran last; an automatic one with
        // fresh settings fetches nothing.
        QCOMPARE(check(userInitiated), userInitiated ? 6 : 0);
        // The check itself leaves events too, which must not mix with those of the call below.
        probe->clear();

        Updater::instance()->checkForUpdate(product, version.at(0), version.at(1), version.at(2), version.at(3));

        QCOMPARE(probe->events(), events);
    }

    // Five firmware failures are reported on an automatic check, and the program's as a sixth only
    // if the user asked.
    void failedFetchesReachTheProgram_data()
    {
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QStringList>("failures");
        QStringList firmware = allSix("UnableToRetrieveFile");
        firmware.removeOne(QStringLiteral("VDPUnableToRetrieveFile"));
        QTest::newRow("automatic: the program's failure stays silent") << false << firmware;
        QTest::newRow("Check Now: every failure") << true << allSix("UnableToRetrieveFile");
    }

    void failedFetchesReachTheProgram()
    {
        QFETCH(bool, userInitiated);
        QFETCH(QStringList, failures);
        // init() has cleared the settings, and without this stored false the automatic row would
        // fetch nothing.
        QSettings().setValue(QStringLiteral("check_updates_vdp"), false);
        for (const Published& product : publishedFiles)
            server.serve(product.path, 404);

        QCOMPARE(check(userInitiated), 6);

        QCOMPARE(probe->sortedEndingWith(QStringLiteral("UnableToRetrieveFile")), failures);
        // Rules out other events beside the failures, such as a success signal or a log line.
        QCOMPARE(probe->events().size(), failures.size());
        // No file arrived, so the key must not even exist, and the next automatic check is due
        // again.
        QVERIFY(!QSettings().contains(QStringLiteral("last_check")));
    }

    // Version files nested tens of thousands of levels deep, or with ten
    // thousand attributes on their root, at an automatic check as the
    // program starts: the check ends as it does for files that are not
    // well-formed, the time of the check is written, and the next start does
    // not fetch them again. Nothing of them was read: the files read before
    // stay in force.
    void refusedFilesEndTheCheck_data()
    {
        QTest::addColumn<QString>("rootAttributes");
        QTest::addColumn<QString>("afterRelease");

        QString attributes;
        // Both places take the same number, giving a0="0", a1="1" and so on. The names have to
        // differ, since a repeated attribute would already make the file not well-formed.
        for (int i = 0; i < 10000; ++i)
            attributes += QStringLiteral(" a%1=\"%1\"").arg(i);
        QTest::newRow("nested 40,000 levels") << QString() << Verdalo::Testing::nestedElements(40000);
        QTest::newRow("10,000 attributes on the root") << attributes << QString();
    }

    void refusedFilesEndTheCheck()
    {
        QFETCH(QString, rootAttributes);
        QFETCH(QString, afterRelease);
        QSettings().setValue(QStringLiteral("check_updates_vdp"), false);
        // Each names a newer release, which would be offered were it read.
        for (const Published& product : publishedFiles) {
            const QString release = releaseXml(QStringLiteral("Gold"), 9, 0, 0, 0, QStringLiteral("http://refused"));
            QString file = QString::fromUtf8(versionFile(product.key, release + afterRelease));
            // Puts the extra attributes right after the name in the root tag. In the nesting row
            // they are empty and the text is replaced by itself.
            file.replace(QStringLiteral("<Application name=\"%1\"").arg(product.key),
                         QStringLiteral("<Application name=\"%1\"").arg(product.key) + rootAttributes);
            server.serve(product.path, 200, file.toUtf8());
        }

        const QDateTime start = QDateTime::currentDateTime();
        QCOMPARE(check(false), 6);
        const QDateTime end = QDateTime::currentDateTime();

        // A refused file still counts as downloaded, and that is what gets the time of the check
        // written.
        QCOMPARE(probe->sortedEndingWith(QStringLiteral("FileDownloadSuccess")), allSix("FileDownloadSuccess"));
        const QDateTime written = QSettings().value(QStringLiteral("last_check")).toDateTime();
        QVERIFY2(written >= start.addSecs(-1) && written <= end.addSecs(1), qPrintable(written.toString(Qt::ISODate)));
        // The time has just been written and the default interval is 14 days, so a second
        // automatic check is not due.
        QCOMPARE(check(false), 0);

        probe->clear();
        // The offer is still 2.3.0 from the files read earlier. 9.0.0 here would mean that a
        // refused file had been read.
        Updater::instance()->checkForUpdate(QStringLiteral("VerdaloPro"), 1, 0, 0, 0);
        QCOMPARE(probe->events(), QStringList{"VDPUpdateAvailable 2.3.0 build 4, " + downloadPage("VDP")});
    }

    // A file above the limit counts as one that could not be fetched. A limit of zero or one that
    // is no number gives the default, not a ban on every file.
    void versionFileSizeLimitIsASetting_data()
    {
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("not set: a mebibyte") << QVariant() << QStringLiteral("FileDownloadSuccess");
        QTest::newRow("smaller than the files") << QVariant(10) << QStringLiteral("UnableToRetrieveFile");
        QTest::newRow("unreadable: the default") << QVariant(QStringLiteral("abc")) << QStringLiteral("FileDownloadSuccess");
        QTest::newRow("zero: the default") << QVariant(0) << QStringLiteral("FileDownloadSuccess");
    }

    void versionFileSizeLimitIsASetting()
    {
        QFETCH(QVariant, limit);
        QFETCH(QString, outcome);
        if (limit.isValid())
            QSettings().setValue(QStringLiteral("version_file_size_limit"), limit);

        QCOMPARE(check(true), 6);

        QCOMPARE(probe->sortedEndingWith(outcome), allSix(outcome));
    }

    // The packed form holds one byte each for major, minor and build, from bit 16 down, and the
    // third part of the version is 0: 0x010203 is 1.2.0 build 3. The published version is that
    // same 1.2.0 build 3, so 0x010202 is one build behind it.
    void packedFirmwareVersion_data()
    {
        QTest::addColumn<quint64>("packed");
        QTest::addColumn<QString>("result");
        const QString page = downloadPage("CX3");
        QTest::newRow("1.2 build 3: the latest") << quint64(0x010203) << "CX3NoUpdateAvailable 1.2.0 build 3, " + page;
        QTest::newRow("1.2 build 2: older") << quint64(0x010202) << "CX3UpdateAvailable 1.2.0 build 3, " + page;
        QTest::newRow("1.2 build 255") << quint64(0x0102FF) << "CX3NoUpdateAvailable 1.2.0 build 255, " + page;
        QTest::newRow("1.3 build 0") << quint64(0x010300) << "CX3NoUpdateAvailable 1.3.0 build 0, " + page;
        // The major number decides first: 0.255 build 255 is older than 1.2 despite its larger
        // lower bytes.
        QTest::newRow("0.255 build 255") << quint64(0x00FFFF) << "CX3UpdateAvailable 1.2.0 build 3, " + page;
        QTest::newRow("nothing") << quint64(0) << "CX3UpdateAvailable 1.2.0 build 3, " + page;
        QTest::newRow("bits above 23 play no part")
            << quint64(0xFFFFFFFFFF010203) << "CX3NoUpdateAvailable 1.2.0 build 3, " + page;
        // Were the top byte 0x7F counted, this would pass as a far newer version; masked, it is
        // 1.2 build 2 and gets the update.
        QTest::newRow("bits above 23 do not make it newer")
            << quint64(0x7F010202) << "CX3UpdateAvailable 1.2.0 build 3, " + page;
    }

    void packedFirmwareVersion()
    {
        QFETCH(quint64, packed);
        QFETCH(QString, result);
        Updater::instance()->checkForUpdate(QStringLiteral("Cuebox3 Firmware"), packed);
        // The unpacked version takes the same route as one given in four parts: first the latest
        // version is announced, then the result.
        QCOMPARE(probe->events(), (QStringList{"updateLatestCX3Version 1, 2, 0, 3", result}));
    }

    // Letter case is ignored, but the name must otherwise match in full: a shortened name or a
    // trailing blank gives an empty path.
    void versionFilePath_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("path");
        for (const Published& product : publishedFiles)
            QTest::newRow(qPrintable(product.key)) << product.key << product.path;
        QTest::newRow("all lower case") << "omnibridge firmware" << "/software/OmnibridgeVersions.xml";
        QTest::newRow("all upper case") << "VIVRA PLAYER FIRMWARE" << "/software/VivraPlayerVersions.xml";
        QTest::newRow("mixed case") << "verdaloPRO" << "/software/VerdaloProVersions.xml";
        QTest::newRow("family name alone") << "Omnibridge" << QString();
        QTest::newRow("trailing blank") << "VerdaloPro " << QString();
        QTest::newRow("unknown") << "Portiva Pro Firmware" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void versionFilePath()
    {
        QFETCH(QString, product);
        QFETCH(QString, path);
        QCOMPARE(Updater::versionFilePath(product), path);
    }
};

VERDALO_TEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
