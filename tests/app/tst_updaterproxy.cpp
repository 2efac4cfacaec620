// The updater's fetches through the proxy the settings name, with the proxy
// password taken from the credential store (an in-memory one here) or from
// where earlier versions kept it, against a real server on 127.0.0.1:80 and
// a real authenticating proxy beside it.

#include "credentialstore.h"
#include "memorycredentialstore.h"
#include "messagecapture.h"
#include "proxypassword.h"
#include "secretprobe.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "update/updater.h"
#include "updaterprobe.h"
#include "versionfiles.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtTest>

#include <memory>

using Verdalo::CredentialStore;
using Verdalo::MemoryCredentialStore;
using Verdalo::ProxyPassword;
using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::proxyPasswordKept;
using Verdalo::Testing::releaseXml;
using Verdalo::Testing::settingsFileContains;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdaterProbe;
using Verdalo::Testing::versionFile;

namespace {

// The fetch of VerdaloPro asks for this path. Both servers are told to serve it with the same
// content, so a test tells the route taken from the request counts, never from the file itself.
const QString programPath = QStringLiteral("/software/VerdaloProVersions.xml");
// Defined after programPath because it copies it: objects of one source file are initialised in
// order of definition. Its six entries are the six fetches the start-up check must make.
const QStringList allPaths{programPath,
                           "/software/Cuebox3Versions.xml",
                           "/software/VivraPlayerVersions.xml",
                           "/software/LinkwellProVersions.xml",
                           "/software/FlarionHXTVersions.xml",
                           "/software/OmnibridgeVersions.xml"};
const QString proxyUser = QStringLiteral("installer");
const QString password = QStringLiteral("Pr0xy-Right-1");
// Neither password contains the other, so a search for one cannot be satisfied by the other.
const QString stalePassword = QStringLiteral("Pr0xy-Old-0");
const QString legacyKey = QStringLiteral("proxy_password");
const QString entry = QLatin1String(ProxyPassword::CredentialEntry);

// Served under every path, the other products' too. The tests look at who was asked and whether
// the download succeeded, not at the versions read.
QByteArray anyFile()
{
    return versionFile(QStringLiteral("VerdaloPro"),
                       releaseXml(QStringLiteral("Gold"), 2, 0, 0, 1, QStringLiteral("http://downloads.example/vdp")));
}

// Lines written through the message handler of any kind but debug (the
// debug lines of a fetch are collected by the fetch itself).
QStringList otherLines;
// A plain function, as qInstallMessageHandler takes no capturing lambda; hence the list at file
// level. Nothing is passed on to the previous handler, so these lines are not printed while it is
// installed.
void collectOtherLines(QtMsgType, const QMessageLogContext&, const QString& message)
{
    otherLines << message;
}

} // namespace

// The origin server, the store and the probe last for the whole run; init resets the settings, the
// store entry and the recorded events before every row. A fetch counts as proxied when the proxy
// saw the requests and the origin's count did not move.
class UpdaterProxyTest : public QObject
{
    Q_OBJECT

    TestHttpServer origin;
    // Null until a test starts a proxy, and replaced by the next start. authorizedRequests
    // dereferences it unchecked, so it may be called only after that.
    std::unique_ptr<TestHttpServer> proxy;
    // Installed by address, so cleanupTestCase has to uninstall it before this object is
    // destroyed.
    MemoryCredentialStore store;
    std::unique_ptr<UpdaterProbe> probe;
    // Each proxy gets a port of its own: the tools would otherwise offer a
    // proxy the credentials another test's proxy accepted.
    quint16 nextProxyPort = 3128;
    QtMessageHandler previousHandler = nullptr;
    QStringList fetchLines;

    // Returns the port, or 0 when listening fails. The caller checks it with QVERIFY, since a
    // QVERIFY in here would only leave this helper and let the test run on.
    quint16 startProxy(const QString& required = password)
    {
        proxy = std::make_unique<TestHttpServer>();
        proxy->requireProxyCredentials(proxyUser, required);
        for (const QString& path : allPaths)
            proxy->serve(path, 200, anyFile());
        // The number is used up even if listening fails: the first call tries 3128, the next 3129.
        const quint16 port = nextProxyPort++;
        return proxy->listen(QHostAddress::LocalHost, port) ? port : 0;
    }

    // Leaves the password out on purpose: each test puts it into the store or the legacy key
    // itself. An empty host still writes the key, which gives the rows that use a proxy without a
    // host.
    void storeProxySettings(bool use, const QString& host, quint16 port)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("use_proxy"), use);
        settings.setValue(QStringLiteral("proxy_host"), host);
        settings.setValue(QStringLiteral("proxy_port"), port);
        settings.setValue(QStringLiteral("proxy_user"), proxyUser);
    }

    // Fetches the program's version file; the number of files fetched.
    int fetchProgramFile(bool applyStoredProxy)
    {
        return UpdaterProbe::fetchesRunBy(
            [=] { Updater::instance()->getVersionInfo(QStringLiteral("VerdaloPro"), applyStoredProxy); },
            &fetchLines);
    }

    // The first diagnostic line of the last fetch that gives a password
    // away, empty when none does.
    QString lineWithPassword() const
    {
        // Both sources are searched, for the stale password as well, so a legacy value that is
        // read and then discarded must not show up either.
        for (const QString& line : fetchLines + otherLines) {
            if (line.contains(password) || line.contains(stalePassword))
                return line;
        }
        return QString();
    }

    // A fetch through the proxy takes two requests, a refused one and one with credentials. Only
    // the second adds to the sum, so the result equals the number of files let through.
    int authorizedRequests() const
    {
        int authorized = 0;
        for (const auto& request : proxy->requests())
            authorized += request.proxyAuthorized ? 1 : 0;
        return authorized;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Default-constructed QSettings objects find their storage by these two names, so they are
        // set before any settings are touched.
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
        QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
        // The download host is stored without a port, so the origin has to listen on HTTP's
        // default one. If that port cannot be bound, initTestCase fails and none of the tests run.
        QVERIFY(origin.listen(QHostAddress::LocalHost, 80));
        for (const QString& path : allPaths)
            origin.serve(path, 200, anyFile());
        CredentialStore::install(&store);
        probe = std::make_unique<UpdaterProbe>();
        previousHandler = qInstallMessageHandler(collectOtherLines);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        CredentialStore::install(nullptr);
    }

    void init()
    {
        QSettings settings;
        // Also removes the download host, which is why it is written again right after.
        settings.clear();
        settings.setValue(QLatin1String(Updater::DownloadHostKey), QStringLiteral("127.0.0.1"));
        // A row that failed halfway may have left the store unreachable, so this comes before
        // clearing the entry.
        store.setReachable(true);
        store.clear(entry);
        // As at start-up with fresh settings: nothing is fetched, and the
        // files counted towards the time of the last check start from none.
        Updater::instance()->checkForUpdates(false, false);
        // Cleared last, so that nothing the call above reports is counted towards the test.
        probe->clear();
        otherLines.clear();
    }

    void storedProxyIsApplied_data()
    {
        // An invalid QVariant means that no proxy settings are written at all, which differs from
        // a stored false; hostStored then has no effect.
        QTest::addColumn<QVariant>("useProxy");
        QTest::addColumn<bool>("hostStored");
        QTest::addColumn<bool>("proxyBefore");
        QTest::addColumn<bool>("applyStoredProxy");
        QTest::addColumn<bool>("viaProxy");

        const QVariant unset;
        QTest::newRow("no proxy settings: direct, an earlier proxy dropped") << unset << false << true << true << false;
        QTest::newRow("proxy switched off: direct") << QVariant(false) << true << true << true << false;
        QTest::newRow("proxy in use") << QVariant(true) << true << false << true << true;
        QTest::newRow("in use without a host: earlier proxy kept") << QVariant(true) << false << true << true << true;
        QTest::newRow("in use without a host: no proxy stays none") << QVariant(true) << false << false << true << false;
        QTest::newRow("stored proxy not applied: none stays none") << QVariant(true) << true << false << false << false;
        // The settings say no proxy, but they are not applied, so the one set beforehand must
        // still serve the fetch: two requests at the proxy, none at the origin.
        QTest::newRow("stored proxy not applied: earlier proxy kept") << QVariant(false) << true << true << false << true;
    }

    void storedProxyIsApplied()
    {
        QFETCH(QVariant, useProxy);
        QFETCH(bool, hostStored);
        QFETCH(bool, proxyBefore);
        QFETCH(bool, applyStoredProxy);
        QFETCH(bool, viaProxy);
        const quint16 port = startProxy();
        QVERIFY(port);
        // The password is available in every row, so the outcome depends only on the settings, the
        // earlier proxy and applyStoredProxy.
        QVERIFY(store.store(entry, password));
        if (useProxy.isValid())
            storeProxySettings(useProxy.toBool(), hostStored ? QStringLiteral("127.0.0.1") : QString(), port);
        // The updater is a single instance shared by all rows, so its starting state is set
        // explicitly either way.
        if (proxyBefore)
            QVERIFY(Updater::instance()->setProxy(QStringLiteral("VerdaloPro"), QStringLiteral("127.0.0.1"), port,
                                                  proxyUser, password)
                    > 0);
        else
            Updater::instance()->clearProxy(QStringLiteral("VerdaloPro"));
        // The origin counts over the whole run, so only the difference is meaningful.
        const int originBefore = origin.requestCount(programPath);

        QCOMPARE(fetchProgramFile(applyStoredProxy), 1);
        QVERIFY2(lineWithPassword().isEmpty(), qPrintable(lineWithPassword()));

        QCOMPARE(probe->events(), QStringList{"VDPFileDownloadSuccess"});
        QCOMPARE(origin.requestCount(programPath) - originBefore, viaProxy ? 0 : 1);
        const auto proxied = proxy->requests();
        // Also guards the at() calls below: a mismatch leaves the test before they are reached.
        QCOMPARE(proxied.size(), viaProxy ? 2 : 0);
        if (viaProxy) {
            // Challenged first, then let through with the stored credentials.
            QVERIFY(!proxied.at(0).proxyAuthorized);
            QVERIFY(proxied.at(1).proxyAuthorized);
            // A client sends a proxy the whole URL, where a server asked directly gets just the
            // path.
            QVERIFY(proxied.at(1).absoluteTarget);
            QCOMPARE(proxied.at(1).path, programPath);
        }
    }

    void startupCheckGoesThroughTheStoredProxy()
    {
        // Port 8080 is what an unset proxy_port means.
        proxy = std::make_unique<TestHttpServer>();
        // Set up by hand instead of with startProxy, which would choose a port of its own.
        proxy->requireProxyCredentials(proxyUser, password);
        for (const QString& path : allPaths)
            proxy->serve(path, 200, anyFile());
        QVERIFY(proxy->listen(QHostAddress::LocalHost, 8080));
        QSettings settings;
        // Switched off, yet all six files, the program's own included, are still expected.
        settings.setValue(QStringLiteral("check_updates_vdp"), false);
        settings.setValue(QStringLiteral("use_proxy"), true);
        settings.setValue(QStringLiteral("proxy_host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("proxy_user"), proxyUser);
        QVERIFY(store.store(entry, password));
        const int originBefore = origin.requestCount();

        QCOMPARE(UpdaterProbe::fetchesRunBy([] { Updater::instance()->checkForUpdates(false, true); }, &fetchLines), 6);

        QCOMPARE(probe->sortedEndingWith(QStringLiteral("FileDownloadSuccess")).size(), 6);
        QCOMPARE(origin.requestCount(), originBefore);
        // Each file is challenged separately: 12 requests in all, 6 of them authorised.
        for (const QString& path : allPaths)
            QCOMPARE(proxy->requestCount(path), 2);
        QCOMPARE(authorizedRequests(), 6);
        QVERIFY2(lineWithPassword().isEmpty(), qPrintable(lineWithPassword()));
    }

    void proxyPasswordFromStoreOrLegacySetting_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<QVariant>("legacy");
        QTest::addColumn<bool>("fetched");
        // Holds the text proxyPasswordKept gives: "found " and the password, or "not found".
        QTest::addColumn<QString>("keptAfter");
        QTest::addColumn<QVariant>("legacyAfter");

        const QVariant none;
        const QString inStore = QStringLiteral("found ") + password;
        QTest::newRow("store holds it") << true << QVariant(password) << none << true << inStore << none;
        QTest::newRow("store holds it, stale legacy value removed")
            << true << QVariant(password) << QVariant(stalePassword) << true << inStore << none;
        QTest::newRow("store empty, legacy value moved into it")
            << true << none << QVariant(password) << true << inStore << none;
        // The store is made reachable again before it is read, so "not found" here shows that the
        // password was never moved, and the legacy value has to survive.
        QTest::newRow("store unavailable, legacy value used and left")
            << false << none << QVariant(password) << true << "not found" << QVariant(password);
        QTest::newRow("store empty, nothing legacy") << true << none << none << false << "not found" << none;
        QTest::newRow("store unavailable, nothing legacy") << false << none << none << false << "not found" << none;
    }

    void proxyPasswordFromStoreOrLegacySetting()
    {
        QFETCH(bool, reachable);
        QFETCH(QVariant, kept);
        QFETCH(QVariant, legacy);
        QFETCH(bool, fetched);
        QFETCH(QString, keptAfter);
        QFETCH(QVariant, legacyAfter);
        const quint16 port = startProxy();
        QVERIFY(port);
        storeProxySettings(true, QStringLiteral("127.0.0.1"), port);
        if (kept.isValid())
            QVERIFY(store.store(entry, kept.toString()));
        if (legacy.isValid())
            QSettings().setValue(legacyKey, legacy);
        // Only now, after the password has been stored, as the row may make the store unreachable
        // for the fetch.
        store.setReachable(reachable);

        // The count is 1 even in rows where the proxy refuses the file; success shows only in the
        // events below.
        QCOMPARE(fetchProgramFile(true), 1);
        QVERIFY2(lineWithPassword().isEmpty(), qPrintable(lineWithPassword()));

        // A failure of an automatic check reaches nobody.
        QCOMPARE(probe->events(), fetched ? QStringList{"VDPFileDownloadSuccess"} : QStringList());
        QCOMPARE(authorizedRequests(), fetched ? 1 : 0);
        QCOMPARE(QSettings().value(legacyKey), legacyAfter);
        // The password is in the settings file only where it already was.
        QCOMPARE(settingsFileContains(password), legacyAfter.isValid());
        QVERIFY(!settingsFileContains(stalePassword));
        store.setReachable(true);
        QCOMPARE(proxyPasswordKept(store), keptAfter);
    }

    void proxyOfOneProduct()
    {
        MessageCapture capture;
        // Keys are matched exactly: no tool is touched.
        QCOMPARE(Updater::instance()->setProxy(QStringLiteral("Cuebox4 Firmware"), QStringLiteral("127.0.0.1"), 3128,
                                               proxyUser, password),
                 -1);
        // Differs from the real key only in case.
        Updater::instance()->clearProxy(QStringLiteral("verdalopro"));
        QCOMPARE(capture.lines(), QStringList());

        // No server is needed on this port, since nothing is fetched. The returned number must
        // reappear in the logged line.
        const int id = Updater::instance()->setProxy(QStringLiteral("Omnibridge Firmware"), QStringLiteral("127.0.0.1"),
                                                     3128, proxyUser, password);
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("AUT:setProxy - returned %1").arg(id)});
        Updater::instance()->clearProxy(QStringLiteral("Omnibridge Firmware"));
        QCOMPARE(capture.linesStartingWith(QStringLiteral("AUT:clearProxy - returned ")).size(), 1);
    }
};

VERDALO_TEST_MAIN(UpdaterProxyTest)
#include "tst_updaterproxy.moc"
