// The options dialog's update tab: the time since the last check as the
// label tells it, and "Check Now", which hands the proxy on screen to the
// tools it names (or takes theirs away) and fetches every version file from
// a real server on 127.0.0.1:80, directly or through a real authenticating
// proxy beside it.

#include "controllers/devicemanager.h"
#include "credentialstore.h"
#include "fakerigcore.h"
#include "formcontrol.h"
#include "mainwindow/preferencesdlg.h"
#include "memorycredentialstore.h"
#include "proxypassword.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "update/updater.h"
#include "updaterprobe.h"
#include "versionfiles.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Verdalo::CredentialStore;
using Verdalo::MemoryCredentialStore;
using Verdalo::ProxyPassword;
using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::control;
using Verdalo::Testing::releaseXml;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdaterProbe;
using Verdalo::Testing::versionFile;

namespace {

// Named apart from the list because the dialog's proxy settings do not touch this one product:
// checkNow_data takes it out of the list or leaves it as the sole proxied path.
const QString compactControllerPath = QStringLiteral("/software/VivraPlayerVersions.xml");
// Kept in ascending order, because checkNow compares sorted request paths with this list as it
// stands. A path added out of order would fail that comparison.
const QStringList allPaths{"/software/Cuebox3Versions.xml",   "/software/FlarionHXTVersions.xml",
                           "/software/LinkwellProVersions.xml", "/software/OmnibridgeVersions.xml",
                           "/software/VerdaloProVersions.xml",  compactControllerPath};
// The names the updater keeps proxies under. checkNow sets or clears each of them, so a product
// left out would carry its proxy over from the row before.
const QStringList productKeys{"VerdaloPro",           "Cuebox3 Firmware",     "Vivra Player Firmware",
                              "Linkwell Pro Firmware", "Flarion HXT Firmware", "Omnibridge Firmware"};
const QString proxyUser = QStringLiteral("installer");
// Goes to the proxy and into the dialog alike. It must be a text that no log line contains by
// chance, as checkNow searches the collected lines for it.
const QString typedPassword = QStringLiteral("Typed-Pr0xy-3");

// One answer serves all six paths: checkNow looks at which server was asked for a path, not at the
// versions in the file.
QByteArray anyFile()
{
    return versionFile(QStringLiteral("VerdaloPro"),
                       releaseXml(QStringLiteral("Gold"), 2, 0, 0, 1, QStringLiteral("http://downloads.example/vdp")));
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// One origin server and one credential store last for the whole run, while checkNow builds a
// proxy, a dialog and a device manager per row. The updater is a single instance too, so its
// proxies outlive a row and are set anew in each.
class PreferencesDlgUpdatesTest : public QObject
{
    Q_OBJECT

    TestHttpServer origin;
    MemoryCredentialStore store;
    // Each proxy gets a port of its own: the tools would otherwise offer a
    // proxy the credentials an earlier one accepted.
    quint16 nextProxyPort = 3130;

private Q_SLOTS:
    void initTestCase()
    {
        // A QSettings made without arguments finds its storage by these two names, so they are set
        // before the first one is made.
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
        QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
        QVERIFY(origin.listen(QHostAddress::LocalHost, 80));
        for (const QString& path : allPaths)
            origin.serve(path, 200, anyFile());
        CredentialStore::install(&store);
    }

    void cleanupTestCase()
    {
        CredentialStore::install(nullptr);
    }

    void init()
    {
        FakeRigcore::reset();
        QSettings settings;
        // Clearing comes before the host is written, or it would wipe that host and the updater
        // would not ask the server on 127.0.0.1.
        settings.clear();
        settings.setValue(QLatin1String(Updater::DownloadHostKey), QStringLiteral("127.0.0.1"));
        store.clear(QLatin1String(ProxyPassword::CredentialEntry));
    }

    void lastCheckedLabel_data()
    {
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<QString>("text");

        // Every row counts from this one moment, but the dialog counts from its own present: a run
        // that passes midnight in between is a day off.
        const QDateTime now = QDateTime::currentDateTime();
        QTest::newRow("never checked") << QVariant() << "Last checked: never";
        QTest::newRow("the epoch") << QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)) << "Last checked: never";
        QTest::newRow("now") << QVariant(now) << "Last checked: today";
        QTest::newRow("yesterday") << QVariant(now.addDays(-1)) << "Last checked: 1 day ago";
        QTest::newRow("2 days ago") << QVariant(now.addDays(-2)) << "Last checked: 2 days ago";
        QTest::newRow("365 days ago") << QVariant(now.addDays(-365)) << "Last checked: 365 days ago";
        // The limit lies here: 365 days back still gives a number, one day more reads as never.
        QTest::newRow("366 days ago") << QVariant(now.addDays(-366)) << "Last checked: never";
        QTest::newRow("400 days ago") << QVariant(now.addDays(-400)) << "Last checked: never";
        QTest::newRow("tomorrow") << QVariant(now.addDays(1)) << "Last checked: -1 days ago";
        QTest::newRow("3 days ahead") << QVariant(now.addDays(3)) << "Last checked: -3 days ago";
        QTest::newRow("not a time") << QVariant("last Tuesday") << "Last checked: never";
    }

    void lastCheckedLabel()
    {
        QFETCH(QVariant, lastCheck);
        QFETCH(QString, text);
        // An invalid value leaves the setting unwritten, which is the never checked case.
        // Otherwise it is stored before the dialog is built, because the label is compared without
        // any further step.
        if (lastCheck.isValid())
            QSettings().setValue("last_check", lastCheck);
        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        auto* label = control<QLabel>(dialog, "lastCheckedOnLabel");

        QCOMPARE(label->text(), text);

        // A check that has just written the time says so in other words.
        emit Updater::instance()->updateLabelShouldReset();
        QCOMPARE(label->text(), QStringLiteral("Last checked today"));
    }

    void checkNow_data()
    {
        QTest::addColumn<bool>("proxiedBefore");
        QTest::addColumn<bool>("boxChecked");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("viaProxy");
        QTest::addColumn<bool>("boxAfter");

        QStringList fiveProxied = allPaths;
        fiveProxied.removeOne(compactControllerPath);
        QTest::newRow("host typed: five through it, the compact controller's direct as before")
            << false << true << "127.0.0.1" << fiveProxied << true;
        QTest::newRow("host typed: the compact controller's keeps its own proxy")
            << true << true << "127.0.0.1" << allPaths << true;
        // All six start with a proxy; the box left off takes it from five, so one path is expected
        // at the proxy and five at the origin.
        QTest::newRow("no proxy: five direct, the compact controller's keeps its proxy")
            << true << false << "127.0.0.1" << QStringList{compactControllerPath} << false;
        // Box, port, user and password are given and the host alone is empty: nothing is changed
        // at the updater, so which files go through the proxy follows from proxiedBefore.
        QTest::newRow("box on without a host: box cleared, every proxy kept")
            << true << true << "" << allPaths << false;
        QTest::newRow("box on without a host: box cleared, still no proxy")
            << false << true << "" << QStringList() << false;
    }

    void checkNow()
    {
        QFETCH(bool, proxiedBefore);
        QFETCH(bool, boxChecked);
        QFETCH(QString, host);
        QFETCH(QStringList, viaProxy);
        QFETCH(bool, boxAfter);
        // Only the password typed into the dialog (and never saved) opens
        // the proxy.
        TestHttpServer proxy;
        proxy.requireProxyCredentials(proxyUser, typedPassword);
        // The proxy answers these paths itself, so a file fetched through it does not show up
        // among the origin's requests.
        for (const QString& path : allPaths)
            proxy.serve(path, 200, anyFile());
        // In a full run the five rows take the ports 3130 to 3134. The number moves on even if
        // listening then fails.
        const quint16 proxyPort = nextProxyPort++;
        QVERIFY(proxy.listen(QHostAddress::LocalHost, proxyPort));
        for (const QString& key : productKeys) {
            if (proxiedBefore)
                QVERIFY(Updater::instance()->setProxy(key, QStringLiteral("127.0.0.1"), proxyPort, proxyUser,
                                                      typedPassword)
                        > 0);
            else
                Updater::instance()->clearProxy(key);
        }
        // The origin goes on recording across rows, so this mark tells the requests of this check
        // from the earlier ones.
        const int originBefore = origin.requestCount();

        DeviceManager manager;
        PreferencesDlg dialog(&manager, nullptr);
        auto* box = control<QCheckBox>(dialog, "proxyCheckBox");
        QCOMPARE(control<QLabel>(dialog, "lastCheckedOnLabel")->text(), QStringLiteral("Last checked: never"));
        if (boxChecked)
            box->click();
        control<QLineEdit>(dialog, "proxyLineEdit")->setText(host);
        control<QSpinBox>(dialog, "proxyPortSpinBox")->setValue(proxyPort);
        control<QLineEdit>(dialog, "usernameLineEdit")->setText(proxyUser);
        control<QLineEdit>(dialog, "passwordLineEdit")->setText(typedPassword);

        QStringList lines;
        // Fresh settings switch the automatic check off: the user's check
        // fetches all six files all the same.
        QCOMPARE(UpdaterProbe::fetchesRunBy([&] { control<QPushButton>(dialog, "checkForUpdatesNowButton")->click(); },
                                            &lines),
                 6);

        // A client commonly asks without credentials, is refused with 407 and asks again. Counting
        // accepted requests alone lists each path once.
        QStringList authorized;
        for (const auto& request : proxy.requests()) {
            if (request.proxyAuthorized)
                authorized << request.path;
        }
        QCOMPARE(sorted(authorized), viaProxy);
        QStringList direct;
        for (const auto& request : origin.requests().mid(originBefore))
            direct << request.path;
        // Whatever did not go through the proxy must have gone to the origin, exactly once: with
        // five paths in viaProxy one is left, with none all six.
        QStringList expectedDirect = allPaths;
        for (const QString& path : viaProxy)
            expectedDirect.removeOne(path);
        QCOMPARE(sorted(direct), expectedDirect);

        QCOMPARE(box->isChecked(), boxAfter);
        QCOMPARE(control<QWidget>(dialog, "proxyFrame")->isEnabled(), boxAfter);
        // The check counts once two files arrived.
        QCOMPARE(control<QLabel>(dialog, "lastCheckedOnLabel")->text(), QStringLiteral("Last checked today"));
        QCOMPARE(QSettings().value("last_check").toDateTime().date(), QDate::currentDate());
        // The values on screen were used, not saved.
        for (const char* key : {"use_proxy", "proxy_host", "proxy_port", "proxy_user", "check_updates_vdp"})
            QVERIFY2(!QSettings().contains(QLatin1String(key)), key);
        QCOMPARE(store.lookup(QLatin1String(ProxyPassword::CredentialEntry)).status,
                 CredentialStore::Status::NotFound);
        for (const QString& line : lines)
            QVERIFY2(!line.contains(typedPassword), qPrintable(line));
    }
};

VERDALO_TEST_MAIN(PreferencesDlgUpdatesTest)
#include "tst_preferencesdlgupdates.moc"
