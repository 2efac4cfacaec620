// Fetching a version file from a real HTTP server on 127.0.0.1:80 (and
// through a local authenticating proxy), and what each outcome leaves in the
// tool.

#include "autoupdatetool.h"
#include "autoupdatetooltestaccess.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "updatesignalrecorder.h"
#include "versionfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::releaseXml;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdateSignalRecorder;
using Verdalo::Testing::versionFile;
using ZRCommonUtils::AutoUpdateTool;
using ZRCommonUtils::AutoUpdateToolTestAccess;

namespace {

const QString filePath = QStringLiteral("/software/VerdaloProVersions.xml");
const QString app = QStringLiteral("VerdaloPro");
// Stands for "nothing was read": tests of failed fetches expect this line to show that the tool
// holds no data for the application.
const QString noInformationLine =
    QStringLiteral("AUT::checkForUpdate() No version information for application named VerdaloPro");
// proxyPassword is also searched for in the captured log, so it must be text that no log line
// would contain by chance.
const QString proxyUser = QStringLiteral("installer");
const QString proxyPassword = QStringLiteral("Pr0xy-s3cret");
const quint16 proxyPort = 3128;

// Rev is fixed at 0 and build at 1, so goldFile(1, 5, ...) is reported as 1.5.0.1. Tests give each
// file its own URL to see which one was read.
QByteArray goldFile(uint major, uint minor, const QString& url, const QString& application = app)
{
    return versionFile(application, releaseXml(QStringLiteral("Gold"), major, minor, 0, 1, url));
}

// Lists the whole folder, hidden files included, so it is meaningful only while TMPDIR points at
// the private directory set in initTestCase(). The path is looked up again on each call.
QStringList temporaryDownloads()
{
    return QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Runs each test against a new tool and a new origin server, with a proxy added where a test asks
// for one. fetch() drives a download to its end and checkResult() then shows what the tool has
// kept. Tests compare the recorded signals, the captured log and the servers' request counts,
// because one of these alone would not show how a result came about.
class VersionFetchTest : public QObject
{
    Q_OBJECT

    // The downloads land here, apart from anything else in the temporary
    // folder, so a file left behind is seen.
    QTemporaryDir downloads;
    // Held by pointer so that a test can take the server away and bring it back on the same port,
    // as unreachableServer() does.
    std::unique_ptr<TestHttpServer> origin;
    std::unique_ptr<TestHttpServer> proxy;
    std::unique_ptr<AutoUpdateTool> tool;
    // Made with a raw pointer to the tool, so it is released first wherever the tool is replaced
    // or destroyed. Declaring it last gives the same order at destruction.
    std::unique_ptr<UpdateSignalRecorder> recorder;

    // A new tool starts with no file read, no proxy and the default time limit, so tests that call
    // this again must set those afterwards.
    void makeTool(const QString& host = QStringLiteral("127.0.0.1"))
    {
        recorder.reset();
        tool = std::make_unique<AutoUpdateTool>();
        tool->setHost(host);
        tool->setUpdateFile(filePath);
        recorder = std::make_unique<UpdateSignalRecorder>(tool.get());
    }

    // An authenticating proxy on 127.0.0.1 that answers for the version file.
    bool startProxy()
    {
        // The proxy serves version 2.1 under its own URL, which lets a result show the route it
        // took. This does not configure the tool: the test still has to call setProxy(). Returns
        // false if the port cannot be bound.
        proxy = std::make_unique<TestHttpServer>();
        proxy->requireProxyCredentials(proxyUser, proxyPassword);
        proxy->serve(filePath, 200, goldFile(2, 1, QStringLiteral("http://via-proxy")));
        return proxy->listen(QHostAddress::LocalHost, proxyPort);
    }

    // Starts a fetch and waits for it to end; true when it ended at all.
    bool fetch()
    {
        // Counting from the present total lets a test call this several times. A failed fetch also
        // gives true, so callers must look at the signals to learn the outcome.
        const int before = recorder->fetchesEnded();
        tool->getVersionInfo();
        return QTest::qWaitFor([&] { return recorder->fetchesEnded() > before; }, 20000);
    }

    // On an empty list the index is -1, for which value() returns an empty string instead of
    // asserting.
    QString lastEvent() const { return recorder->events().value(recorder->events().size() - 1); }

    // Whether the model holds the given application, asked the only way a
    // caller can: through a check.
    QStringList checkResult(const QString& application = app)
    {
        recorder->clear();
        MessageCapture capture;
        tool->checkForUpdate(application, AutoUpdateTool::Gold, 0, 0, 0, 0);
        return recorder->events() + capture.linesStartingWith(QStringLiteral("AUT::checkForUpdate()"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(downloads.isValid());
        // Qt takes its temporary folder from TMPDIR on Unix. It is set before the first tool
        // exists, so every download lands in the private directory.
        qputenv("TMPDIR", QFile::encodeName(downloads.path()));
    }

    void init()
    {
        // A new server starts its request counts at zero, which the exact counts in the tests rely
        // on.
        origin = std::make_unique<TestHttpServer>();
        QVERIFY(origin->listen(QHostAddress::LocalHost, 80));
        makeTool();
    }

    void cleanup()
    {
        // The tool goes before the servers, so no request is still running when they close.
        // Closing them frees the ports for the next init().
        recorder.reset();
        tool.reset();
        origin.reset();
        proxy.reset();
    }

    // Follows one good fetch all the way: the request sent, the log, the removed temporary file
    // and the answer to a check. Later tests look at departures from this path.
    void versionFileIsFetchedAndRead()
    {
        origin->serve(filePath, 200, goldFile(1, 5, QStringLiteral("http://downloads.example/vdp")));
        MessageCapture capture;

        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});
        QCOMPARE(origin->requestCount(filePath), 1);
        const auto request = origin->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, filePath.toUtf8());
        QCOMPARE(request.host, QStringLiteral("127.0.0.1"));

        const QStringList idLines = capture.linesStartingWith(QStringLiteral("AUT: Get version info, ids:"));
        QCOMPARE(idLines.size(), 1);
        // The ids differ between runs, so the line's form and their order are checked. They are
        // compared as numbers because as text "10" would sort before "9".
        const auto ids = QRegularExpression(QStringLiteral("^AUT: Get version info, ids: (\\d+) (\\d+)$")).match(idLines.first());
        QVERIFY2(ids.hasMatch(), qPrintable(idLines.first()));
        QVERIFY(ids.captured(1).toInt() < ids.captured(2).toInt());
        QVERIFY(capture.contains(QStringLiteral("AUT:handleDone - no errors, emitting fileDownloadSuccess")));
        // The download's temporary file must be gone once the signal has been seen.
        QVERIFY2(temporaryDownloads().isEmpty(), qPrintable(temporaryDownloads().join(' ')));

        QCOMPARE(checkResult(),
                 (QStringList{"latest 1.5.0.1", "available 1.5.0 build 1 | http://downloads.example/vdp"}));

        // Idle again: a second fetch goes out.
        QVERIFY(fetch());
        QCOMPARE(origin->requestCount(filePath), 2);
    }

    // Apart from the status the answers are good: an error body or redirect target would read as
    // version 9.9 if the tool accepted it.
    void refusedResponses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("redirect");
        QTest::newRow("404 with a version file as its body") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("204 no content") << 204 << false;
        QTest::newRow("301 to a good file") << 301 << true;
        QTest::newRow("302 to a good file") << 302 << true;
    }

    void refusedResponses()
    {
        QFETCH(int, status);
        QFETCH(bool, redirect);
        const QString elsewhere = QStringLiteral("/elsewhere.xml");
        origin->serve(elsewhere, 200, goldFile(9, 9, QStringLiteral("http://elsewhere")));
        // The redirect points at this same server, so following it would succeed and would be
        // counted under the other path.
        if (redirect)
            origin->serveRedirect(filePath, status, "http://127.0.0.1" + elsewhere.toUtf8());
        else
            origin->serve(filePath, status, goldFile(9, 9, QStringLiteral("http://error-page")));
        MessageCapture capture;

        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"unableToRetrieveFile"});
        QVERIFY(capture.contains(QStringLiteral("AUT:handleReadResponseHeader - error got status code: %1").arg(status)));
        // Matched by its beginning, since the error text after it depends on the cause. It must
        // appear exactly once per failed fetch.
        QCOMPARE(capture.linesStartingWith(QStringLiteral("AUT:handleHttpRequestFinished - error: ")).size(), 1);
        QVERIFY(capture.contains(
            QStringLiteral("AUT:handleDone - had error code, emitting unable to retrieve file signal")));
        // No request for the target means that the redirect was refused, not followed and then
        // dropped.
        QCOMPARE(origin->requestCount(elsewhere), 0);
        // Had the error page been read, this would show 9.9.0.1.
        QCOMPARE(checkResult(), QStringList{noInformationLine});
        QVERIFY(temporaryDownloads().isEmpty());

        // The tool is idle again and takes a good file next time.
        origin->serve(filePath, 200, goldFile(1, 0, QStringLiteral("http://good")));
        QVERIFY(fetch());
        QCOMPARE(lastEvent(), QStringLiteral("fileDownloadSuccess"));
        QCOMPARE(checkResult(), (QStringList{"latest 1.0.0.1", "available 1.0.0 build 1 | http://good"}));
    }

    void unreachableServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("nothing listening") << QStringLiteral("127.0.0.1");
        QTest::newRow("no host set") << QString();
    }

    void unreachableServer()
    {
        QFETCH(QString, host);
        // init() has already started a server, so it is removed to leave port 80 without a
        // listener.
        origin.reset();
        makeTool(host);
        MessageCapture capture;

        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"unableToRetrieveFile"});
        QCOMPARE(capture.linesStartingWith(QStringLiteral("AUT:handleHttpRequestFinished - error: ")).size(), 1);

        // Idle again: the next fetch goes out.
        origin = std::make_unique<TestHttpServer>();
        QVERIFY(origin->listen(QHostAddress::LocalHost, 80));
        // The same tool is used again, which shows that it recovers by itself. The host is set
        // anew because one row left it empty.
        tool->setHost(QStringLiteral("127.0.0.1"));
        origin->serve(filePath, 200, goldFile(1, 0, QStringLiteral("http://good")));
        QVERIFY(fetch());
        // The list still holds the earlier failure, so just its last entry is compared.
        QCOMPARE(lastEvent(), QStringLiteral("fileDownloadSuccess"));
    }

    // All of these arrive with status 200, so the transfer works and any trouble comes from
    // reading the content.
    void unusableBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("plain text") << QByteArray("Major 2 Minor 0\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << goldFile(2, 0, QStringLiteral("http://x")).left(60);
        // The length is given because the bytes include zeros. As a plain C string this would stop
        // at the first byte and become the "empty" row.
        QTest::newRow("binary") << QByteArray("\x00\xff\x3c\x41\x00\x01\xfe<Application", 19);
        // Well-formed, with a usable Application one level down, but an Application counts only as
        // the root element.
        QTest::newRow("root is not Application")
            << QByteArray("<Versions><Application name=\"VerdaloPro\"><OS name=\"Windows\">"
                          "<Release type=\"Gold\"><Major>2</Major></Release></OS></Application></Versions>");
        QTest::newRow("HTML page") << QByteArray("<html><body><h1>Welcome</h1><p>Moved<br></body></html>");
        // Each level repeats the one below 16 times, so &e; stands for 16 to the fifth power, or
        // 1,048,576 characters, from a file of a few hundred bytes.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                          "<lolz>&e;</lolz>");
        // The Major has been read by the time the mismatched end tag turns up, so this shows that
        // a half-read release is not kept.
        QTest::newRow("unclosed Release inside Application")
            << QByteArray("<Application name=\"VerdaloPro\"><OS name=\"Windows\"><Release type=\"Gold\">"
                          "<Major>2</Major></OS></Application>");
    }

    // fileDownloadSuccess reports the transfer alone. An unreadable file still emits it, and only
    // the check afterwards shows that nothing was learned.
    void unusableBodies()
    {
        QFETCH(QByteArray, body);
        origin->serve(filePath, 200, body);
        MessageCapture capture;

        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});
        QCOMPARE(checkResult(), QStringList{noInformationLine});
        QVERIFY(temporaryDownloads().isEmpty());
    }

    void silentServerTimesOut()
    {
        origin->setSilent(filePath);
        // Must come before the fetch starts, because the limit in force then is the one that
        // applies.
        AutoUpdateToolTestAccess::setBusyTimeout(*tool, 300);
        MessageCapture capture;

        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"unableToRetrieveFile"});
        // The request did reach the server, so the failure comes from waiting for an answer, not
        // from connecting.
        QCOMPARE(origin->requestCount(filePath), 1);
        QVERIFY(capture.contains(QStringLiteral("AUT: Busy Timer fired - emitting unable to retrieve file signal.")));
        // Both log lines speak of emitting the signal, yet the list above holds it once: a timeout
        // must not be reported twice.
        QVERIFY(capture.contains(
            QStringLiteral("AUT:handleDone - had error code, emitting unable to retrieve file signal")));
        QVERIFY(temporaryDownloads().isEmpty());

        origin->serve(filePath, 200, goldFile(1, 0, QStringLiteral("http://good")));
        origin->setSilent(filePath, false);
        QVERIFY(fetch());
        QCOMPARE(lastEvent(), QStringLiteral("fileDownloadSuccess"));
    }

    // A silent server keeps the first fetch open, so the second call is certain to meet a busy
    // tool.
    void secondCallWhileBusyIsIgnored()
    {
        origin->serve(filePath, 200, goldFile(1, 0, QStringLiteral("http://good")));
        origin->setSilent(filePath);
        tool->getVersionInfo();
        // Waits until the request has reached the server; the release below would otherwise race
        // with it.
        QTRY_COMPARE(origin->requestCount(filePath), 1);

        MessageCapture capture;
        tool->getVersionInfo();
        QCOMPARE(capture.lines(), QStringList{"AUT: getVersionInfo - already busy, returning"});
        // The ignored call gives no signal, so a caller cannot count on one signal per call.
        QVERIFY(recorder->events().isEmpty());

        // Lets the held request be answered, which ends the first fetch.
        origin->setSilent(filePath, false);
        QTRY_COMPARE(recorder->fetchesEnded(), 1);
        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});

        // Had the second call sent a request, it would be counted before the
        // third call's.
        QVERIFY(fetch());
        QCOMPARE(origin->requestCount(filePath), 2);
        QCOMPARE(recorder->events(), (QStringList{"fileDownloadSuccess", "fileDownloadSuccess"}));
    }

    // The first fetch ends well within its 200 ms. The second is then held open beyond that limit,
    // so a timer that outlived its fetch would cut it short.
    void earlierFetchTimerLeavesLaterFetchAlone()
    {
        origin->serve(filePath, 200, goldFile(1, 0, QStringLiteral("http://good")));
        AutoUpdateToolTestAccess::setBusyTimeout(*tool, 200);
        QVERIFY(fetch());

        // Far longer than the test lasts, so a timer that fires here can only belong to the first
        // fetch.
        AutoUpdateToolTestAccess::setBusyTimeout(*tool, 60000);
        origin->setSilent(filePath);
        MessageCapture capture;
        tool->getVersionInfo();
        QTRY_COMPARE(origin->requestCount(filePath), 2);
        // Let the event loop run well past the first fetch's 200 ms limit,
        // armed before this: a timer left over from it would fire now.
        QTest::qWait(1000);
        origin->setSilent(filePath, false);

        QTRY_COMPARE(recorder->fetchesEnded(), 2);
        QCOMPARE(recorder->events(), (QStringList{"fileDownloadSuccess", "fileDownloadSuccess"}));
        QVERIFY(capture.linesStartingWith(QStringLiteral("AUT: Busy Timer fired")).isEmpty());
    }

    // Shows what a later fetch does to data already held: the same application is replaced,
    // another is added, and a failure changes nothing.
    void changedFileOnSecondFetch()
    {
        origin->serve(filePath, 200, goldFile(1, 5, QStringLiteral("http://first")));
        QVERIFY(fetch());
        origin->serve(filePath, 200, goldFile(2, 0, QStringLiteral("http://second")));
        QVERIFY(fetch());
        QCOMPARE(recorder->events(), (QStringList{"fileDownloadSuccess", "fileDownloadSuccess"}));
        QCOMPARE(origin->requestCount(filePath), 2);

        // The newer check's file replaces what the first one said.
        QCOMPARE(checkResult(), (QStringList{"latest 2.0.0.1", "available 2.0.0 build 1 | http://second"}));

        // Another application's file is still added.
        const QString cuebox = QStringLiteral("Cuebox3 Firmware");
        // Same tool and same path; the application named inside the file is what keeps the two
        // sets of data apart.
        origin->serve(filePath, 200, goldFile(3, 1, QStringLiteral("http://cuebox"), cuebox));
        QVERIFY(fetch());
        QCOMPARE(checkResult(cuebox), (QStringList{"latest 3.1.0.1", "available 3.1.0 build 1 | http://cuebox"}));
        QCOMPARE(checkResult(), (QStringList{"latest 2.0.0.1", "available 2.0.0 build 1 | http://second"}));

        // A check that fails leaves the last file read in force.
        origin->serve(filePath, 500);
        // True here means that the fetch ended, not that it succeeded: the server answers 500.
        QVERIFY(fetch());
        QCOMPARE(checkResult(), (QStringList{"latest 2.0.0.1", "available 2.0.0 build 1 | http://second"}));
    }

    void temporaryFileCannotBeCreated()
    {
        origin->serve(filePath, 200, goldFile(1, 0, QStringLiteral("http://good")));
        const QByteArray previous = qgetenv("TMPDIR");
        // A folder in which nobody can create a file.
        qputenv("TMPDIR", "/proc");
        MessageCapture capture;
        tool->getVersionInfo();
        // Restored before any comparison, because a failing QCOMPARE returns at once and would
        // leave later tests with the unusable folder.
        qputenv("TMPDIR", previous);

        // getVersionInfo() was called directly because this failure gives no signal; fetch() would
        // wait its full 20 seconds and return false.
        QCOMPARE(capture.lines(), QStringList{"AUT: getVersionInfo - failed to open tempfile"});
        // Not left busy, and nothing was sent: the next fetch is the first
        // request the server sees.
        QVERIFY(fetch());
        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});
        QCOMPARE(origin->requestCount(filePath), 1);
    }

    // The slot calls back into the tool while the signal is being emitted. The tool must therefore
    // be idle before it emits, or the retry would be turned away as already busy.
    void fetchStartedFromTheFailureSignalRuns()
    {
        origin->serve(filePath, 404);
        connect(tool.get(), &AutoUpdateTool::unableToRetrieveFile, this, [this] {
            origin->serve(filePath, 200, goldFile(1, 2, QStringLiteral("http://retry")));
            tool->getVersionInfo();
        });

        // Not fetch(), which returns after one fetch has ended: two are expected here, the failed
        // one and the retry started by the slot.
        tool->getVersionInfo();

        QTRY_COMPARE(recorder->fetchesEnded(), 2);
        QCOMPARE(recorder->events(), (QStringList{"unableToRetrieveFile", "fileDownloadSuccess"}));
        QCOMPARE(checkResult(), (QStringList{"latest 1.2.0.1", "available 1.2.0 build 1 | http://retry"}));
    }

    // Two tools must share neither requests nor data, even when their downloads overlap.
    void toolsFetchSideBySide()
    {
        const QString otherPath = QStringLiteral("/software/Cuebox3Versions.xml");
        const QString cuebox = QStringLiteral("Cuebox3 Firmware");
        origin->serve(filePath, 200, goldFile(1, 5, QStringLiteral("http://vdp")));
        origin->serve(otherPath, 200, goldFile(4, 2, QStringLiteral("http://cuebox"), cuebox));
        origin->setSilent(filePath);
        origin->setSilent(otherPath);
        AutoUpdateTool other;
        other.setHost(QStringLiteral("127.0.0.1"));
        other.setUpdateFile(otherPath);
        UpdateSignalRecorder otherRecorder(&other);

        tool->getVersionInfo();
        other.getVersionInfo();
        // Both requests are now open at once, since the server answers neither until released.
        QTRY_COMPARE(origin->requestCount(), 2);
        // Released in the opposite order to the calls, so a mix-up between the two downloads would
        // show.
        origin->setSilent(otherPath, false);
        origin->setSilent(filePath, false);
        QTRY_COMPARE(recorder->fetchesEnded() + otherRecorder.fetchesEnded(), 2);

        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});
        QCOMPARE(otherRecorder.events(), QStringList{"fileDownloadSuccess"});
        QCOMPARE(checkResult(), (QStringList{"latest 1.5.0.1", "available 1.5.0 build 1 | http://vdp"}));
        // The first tool knows nothing of the application that the other one fetched.
        QCOMPARE(checkResult(cuebox),
                 QStringList{"AUT::checkForUpdate() No version information for application named Cuebox3 Firmware"});
        otherRecorder.clear();
        other.checkForUpdate(cuebox, AutoUpdateTool::Gold, 4, 2, 0, 1);
        QCOMPARE(otherRecorder.events(), (QStringList{"latest 4.2.0.1", "none 4.2.0 build 1 | http://cuebox"}));
    }

    void proxyWithCredentials()
    {
        QVERIFY(startProxy());
        // A name that cannot resolve: only the proxy can answer for it.
        makeTool(QStringLiteral("updates.verdalo.invalid"));
        MessageCapture capture;

        // Set after makeTool(), since a proxy given to the earlier tool would have gone with it.
        const int id = tool->setProxy(QStringLiteral("127.0.0.1"), proxyPort, proxyUser, proxyPassword);
        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"fileDownloadSuccess"});
        QCOMPARE(origin->requestCount(), 0);
        const auto requests = proxy->requests();
        // The first request goes out without credentials and is challenged; the second repeats it
        // with them.
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests.at(0).proxyAuthorized);
        QVERIFY(requests.at(1).proxyAuthorized);
        for (const auto& request : requests) {
            // A request sent through an HTTP proxy names the full URL in its first line, which is
            // how the proxy learns the host.
            QVERIFY(request.absoluteTarget);
            QCOMPARE(request.host, QStringLiteral("updates.verdalo.invalid"));
            QCOMPARE(request.path, filePath);
        }
        QVERIFY(capture.contains(QStringLiteral("AUT:setProxy - returned %1").arg(id)));
        // The whole log is searched, so the password may not appear in any message, whatever its
        // wording.
        for (const QString& line : capture.lines())
            QVERIFY2(!line.contains(proxyPassword), qPrintable(line));
        QCOMPARE(checkResult(), (QStringList{"latest 2.1.0.1", "available 2.1.0 build 1 | http://via-proxy"}));
    }

    // Wrong password and wrong user are separate rows, so a match on one half of the pair is not
    // enough.
    void proxyRefusesOtherCredentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << proxyUser << QStringLiteral("guess");
        QTest::newRow("wrong user") << QStringLiteral("admin") << proxyPassword;
        QTest::newRow("none") << QString() << QString();
    }

    void proxyRefusesOtherCredentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QVERIFY(startProxy());
        makeTool(QStringLiteral("updates.verdalo.invalid"));
        MessageCapture capture;

        tool->setProxy(QStringLiteral("127.0.0.1"), proxyPort, user, password);
        QVERIFY(fetch());

        QCOMPARE(recorder->events(), QStringList{"unableToRetrieveFile"});
        // How often the tool tries may differ between wrong and absent credentials, so just a
        // minimum is asked for.
        QVERIFY(proxy->requestCount() >= 1);
        for (const auto& request : proxy->requests())
            QVERIFY(!request.proxyAuthorized);
        // Every string contains the empty string, so the row without a password has to skip the
        // search.
        for (const QString& line : capture.lines())
            QVERIFY2(password.isEmpty() || !line.contains(password), qPrintable(line));
        QCOMPARE(checkResult(), QStringList{noInformationLine});
    }

    // The host here is reachable both ways, so the request counts of the two servers tell which
    // route a fetch took.
    void clearedProxyFetchesDirectly()
    {
        QVERIFY(startProxy());
        origin->serve(filePath, 200, goldFile(2, 1, QStringLiteral("http://direct")));

        tool->setProxy(QStringLiteral("127.0.0.1"), proxyPort, proxyUser, proxyPassword);
        QVERIFY(fetch());
        QCOMPARE(origin->requestCount(), 0);
        // Kept as a baseline instead of a fixed number, because the login exchange takes more than
        // one request.
        const int viaProxy = proxy->requestCount();
        QVERIFY(viaProxy > 0);

        MessageCapture capture;
        const int id = tool->clearProxy();
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("AUT:clearProxy - returned %1").arg(id)});
        QVERIFY(fetch());
        QCOMPARE(recorder->events(), (QStringList{"fileDownloadSuccess", "fileDownloadSuccess"}));
        QCOMPARE(origin->requestCount(filePath), 1);
        // An unchanged count shows that the direct fetch did not touch the proxy.
        QCOMPARE(proxy->requestCount(), viaProxy);

        // Proxy calls made before a fetch apply to it in the order made.
        tool->clearProxy();
        tool->setProxy(QStringLiteral("127.0.0.1"), proxyPort, proxyUser, proxyPassword);
        QVERIFY(fetch());
        // Still 1, so the later setProxy() won over the clearProxy() before it. In the opposite
        // order this fetch would go direct and make it 2.
        QCOMPARE(origin->requestCount(filePath), 1);
        QVERIFY(proxy->requestCount() > viaProxy);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it for the test to link.
VERDALO_TEST_MAIN(VersionFetchTest)
#include "tst_versionfetch.moc"
