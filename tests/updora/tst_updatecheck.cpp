// Deciding whether a newer release exists, from version files served over
// HTTP on 127.0.0.1:80.

#include "autoupdatetool.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "updatesignalrecorder.h"
#include "versionfiles.h"

#include <QtTest>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::releaseXml;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdateSignalRecorder;
using Verdalo::Testing::versionFile;
using ZRCommonUtils::AutoUpdateTool;

namespace {

// The server serves this path and the tool requests it, so both must use the one constant.
const QString filePath = QStringLiteral("/software/VerdaloProVersions.xml");
const QString app = QStringLiteral("VerdaloPro");
// Logged when the application is known but holds no release the caller may use. An unknown
// application gets a different line, so the two cases can be told apart.
const QString noReleaseLine =
    QStringLiteral("AUT::checkForUpdate() No version information for this release and/or OS type.");

QString rel(const QString& type, uint major, uint minor, uint rev, uint build, const QString& url)
{
    return releaseXml(type, major, minor, rev, build, url);
}

// A Release element written out by hand, for the files a builder cannot write.
QString rawRelease(const QString& type, const QString& children)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in children is left
    // as it is. The children go in unescaped and may be misspelt, repeated or out of range.
    return QStringLiteral("<Release type=\"%1\">%2</Release>").arg(type, children);
}

// Field order matters, because the rows use brace initialisation: Version{3, 1, 4, 9, 10} is a
// gold caller at 1.4.9 build 10. Types run from 0 for alpha to 3 for gold.
struct Version
{
    uint type, major, minor, rev, build;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry a Version inside a QVariant. It has to stand at global
// scope and before the first use of the type.
Q_DECLARE_METATYPE(Version)

class UpdateCheckTest : public QObject
{
    Q_OBJECT

    TestHttpServer server;

private Q_SLOTS:
    // The tool is given a host but no port, so the server must hold port 80. If it cannot be
    // bound, this check fails and Qt Test runs none of the rows.
    void initTestCase() { QVERIFY(server.listen(QHostAddress::LocalHost, 80)); }

    // A row expects either signals or a log line. "available" carries the release's own version
    // and suffix, while "none" repeats the caller's version and suffix; both end with the URL of
    // the release found.
    void newestRelease_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("application");
        QTest::addColumn<Version>("caller");
        QTest::addColumn<QStringList>("expected");

        const QString beta153 = rel("Beta", 1, 5, 0, 3, "http://d/beta");
        const QString gold149 = rel("Gold", 1, 4, 9, 10, "http://d/gold");
        const Version gold1_4_9_10{3, 1, 4, 9, 10};

        QTest::newRow("newer beta for a beta caller")
            << versionFile(app, beta153 + gold149) << app << Version{1, 1, 4, 9, 10}
            << QStringList{"latest 1.5.0.3", "available 1.5.0 build 3b | http://d/beta"};
        QTest::newRow("gold caller does not see the beta")
            << versionFile(app, beta153 + gold149) << app << gold1_4_9_10
            << QStringList{"latest 1.4.9.10", "none 1.4.9 build 10 | http://d/gold"};
        // Gold stands first in the file, so the expected beta URL shows that type, not position,
        // settles a tie.
        QTest::newRow("equal beta and gold: the less final one is reported")
            << versionFile(app, rel("Gold", 2, 0, 0, 1, "http://d/gold") + rel("Beta", 2, 0, 0, 1, "http://d/beta"))
            << app << Version{0, 1, 0, 0, 0}
            << QStringList{"latest 2.0.0.1", "available 2.0.0 build 1b | http://d/beta"};
        QTest::newRow("gold newer than rc is reported for an rc caller")
            << versionFile(app, rel("RC", 1, 0, 0, 1, "http://d/rc") + rel("Gold", 1, 1, 0, 0, "http://d/gold"))
            << app << Version{2, 1, 0, 0, 1}
            << QStringList{"latest 1.1.0.0", "available 1.1.0 build 0 | http://d/gold"};
        QTest::newRow("less final types than the caller's are not visited")
            << versionFile(app, rel("Alpha", 9, 0, 0, 0, "http://d/alpha") + rel("RC", 1, 0, 0, 0, "http://d/rc"))
            << app << Version{2, 1, 0, 0, 0} << QStringList{"latest 1.0.0.0", "none 1.0.0 build 0rc | http://d/rc"};
        QTest::newRow("more final rc with the beta caller's numbers counts as equal")
            << versionFile(app, rel("RC", 2, 0, 0, 5, "http://d/rc")) << app << Version{1, 2, 0, 0, 5}
            << QStringList{"latest 2.0.0.5", "none 2.0.0 build 5b | http://d/rc"};
        QTest::newRow("same version as the caller")
            << versionFile(app, rel("Gold", 1, 4, 6, 20120103, "http://d/gold")) << app << Version{3, 1, 4, 6, 20120103}
            << QStringList{"latest 1.4.6.20120103", "none 1.4.6 build 20120103 | http://d/gold"};
        // "latest" still names the file's release, even though the caller is ahead of it: rev 0 is
        // below rev 1, whatever the builds.
        QTest::newRow("older than the caller")
            << versionFile(app, rel("Gold", 1, 4, 0, 99, "http://d/gold")) << app << Version{3, 1, 4, 1, 0}
            << QStringList{"latest 1.4.0.99", "none 1.4.1 build 0 | http://d/gold"};
        // Compared as text, "10" would sort before "9" and the update would be missed.
        QTest::newRow("minor 10 is newer than minor 9")
            << versionFile(app, rel("Gold", 1, 10, 0, 0, "http://d/gold")) << app << Version{3, 1, 9, 0, 0}
            << QStringList{"latest 1.10.0.0", "available 1.10.0 build 0 | http://d/gold"};
        QTest::newRow("rev decides before build")
            << versionFile(app, rel("Gold", 1, 0, 2, 0, "http://d/gold")) << app << Version{3, 1, 0, 1, 500}
            << QStringList{"latest 1.0.2.0", "available 1.0.2 build 0 | http://d/gold"};
        // 4294967295 is the largest value a 32-bit uint holds, so it must survive parsing as well
        // as the comparison.
        QTest::newRow("builds compare unsigned")
            << versionFile(app, rel("Gold", 1, 0, 0, 4294967295u, "http://d/gold")) << app
            << Version{3, 1, 0, 0, 2147483648u}
            << QStringList{"latest 1.0.0.4294967295", "available 1.0.0 build 4294967295 | http://d/gold"};
        QTest::newRow("first of two gold releases counts")
            << versionFile(app, rel("Gold", 1, 0, 0, 1, "http://d/first") + rel("Gold", 9, 0, 0, 1, "http://d/second"))
            << app << Version{3, 1, 0, 0, 0} << QStringList{"latest 1.0.0.1", "available 1.0.0 build 1 | http://d/first"};
        QTest::newRow("first of two Windows OS elements counts")
            << QByteArray("<Application name=\"VerdaloPro\"><OS name=\"Windows\">"
                          + rel("Gold", 1, 0, 0, 0, "http://d/first").toUtf8() + "</OS><OS name=\"Windows\">"
                          + rel("Gold", 5, 0, 0, 0, "http://d/second").toUtf8() + "</OS></Application>")
            << app << Version{3, 0, 0, 0, 0} << QStringList{"latest 1.0.0.0", "available 1.0.0 build 0 | http://d/first"};
        QTest::newRow("major 1a counts as 0")
            << versionFile(app, rawRelease("Gold", "<Major>1a</Major><Minor>2</Minor><URL>http://d/gold</URL>")) << app
            << Version{3, 0, 1, 0, 0} << QStringList{"latest 0.2.0.0", "available 0.2.0 build 0 | http://d/gold"};
        QTest::newRow("build past 32 bits counts as 0")
            << versionFile(app, rawRelease("Gold", "<Major>1</Major><Build>4294967296</Build><URL>u</URL>")) << app
            << Version{3, 1, 0, 0, 0} << QStringList{"latest 1.0.0.0", "none 1.0.0 build 0 | u"};
        // Converting -1 straight to uint would give major 4294967295, newer than any real caller.
        QTest::newRow("negative number counts as 0")
            << versionFile(app, rawRelease("Gold", "<Major>-1</Major><Minor>3</Minor><URL>u</URL>")) << app
            << Version{3, 0, 2, 0, 0} << QStringList{"latest 0.3.0.0", "available 0.3.0 build 0 | u"};
        QTest::newRow("repeated element: the last one counts")
            << versionFile(app, rawRelease("Gold", "<Major>1</Major><URL>a</URL><Major>3</Major><URL>b</URL>")) << app
            << Version{3, 2, 0, 0, 0} << QStringList{"latest 3.0.0.0", "available 3.0.0 build 0 | b"};
        // The misspelt major and url are ignored, which leaves 0 and an empty URL. The expected
        // text therefore ends in a space after the bar.
        QTest::newRow("element names are matched with their letter case")
            << versionFile(app, rawRelease("Gold", "<major>7</major><Minor>1</Minor><url>x</url>")) << app
            << Version{3, 0, 0, 0, 0} << QStringList{"latest 0.1.0.0", "available 0.1.0 build 0 | "};
        QTest::newRow("missing elements leave 0 and no URL")
            << versionFile(app, rawRelease("Gold", "<Notes>soon</Notes>")) << app << Version{3, 0, 0, 0, 0}
            << QStringList{"latest 0.0.0.0", "none 0.0.0 build 0 | "};
        QTest::newRow("only a lower-case windows OS")
            << versionFile(app, rel("Gold", 2, 0, 0, 0, "u"), "windows") << app << Version{3, 1, 0, 0, 0}
            << QStringList{noReleaseLine};
        QTest::newRow("no release of the caller's or a more final type")
            << versionFile(app, rel("Beta", 2, 0, 0, 0, "u")) << app << Version{2, 1, 0, 0, 0}
            << QStringList{noReleaseLine};
        // The alpha caller accepts every known type, so nothing but the names "Stable" and "gold"
        // can keep these two out.
        QTest::newRow("unknown release type is never consulted")
            << versionFile(app, rel("Stable", 2, 0, 0, 0, "u") + rel("gold", 2, 0, 0, 0, "u")) << app
            << Version{0, 1, 0, 0, 0} << QStringList{noReleaseLine};
        QTest::newRow("release type above gold")
            << versionFile(app, rel("Gold", 2, 0, 0, 0, "u")) << app << Version{7, 1, 0, 0, 0}
            << QStringList{noReleaseLine};
        QTest::newRow("application named otherwise")
            << versionFile(app, rel("Gold", 2, 0, 0, 0, "u")) << QStringLiteral("verdalopro") << Version{3, 1, 0, 0, 0}
            << QStringList{"AUT::checkForUpdate() No version information for application named verdalopro"};
    }

    // Each row gets a new tool, so no earlier row's file can answer for it. Signals and log lines
    // are joined into one list, which makes an unexpected one of either kind fail the comparison.
    void newestRelease()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, application);
        QFETCH(Version, caller);
        QFETCH(QStringList, expected);
        server.serve(filePath, 200, file);
        AutoUpdateTool tool;
        tool.setHost(QStringLiteral("127.0.0.1"));
        tool.setUpdateFile(filePath);
        UpdateSignalRecorder recorder(&tool);
        tool.getVersionInfo();
        // getVersionInfo() returns before the file has arrived. The wait is longer than the tool's
        // own ten seconds, so a timed-out fetch still ends and shows up in the next comparison.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.fetchesEnded(), 1, 20000);
        QCOMPARE(recorder.events(), QStringList{"fileDownloadSuccess"});
        // Drops the download signal, leaving just what the check itself emits.
        recorder.clear();

        MessageCapture capture;
        tool.checkForUpdate(application, caller.type, caller.major, caller.minor, caller.rev, caller.build);

        QCOMPARE(recorder.events() + capture.linesStartingWith(QStringLiteral("AUT::checkForUpdate()")), expected);
    }

    // A tool that has read nothing answers as it does for an unknown application. The whole log is
    // compared, so no other line may appear.
    void checkBeforeAnyFetch()
    {
        AutoUpdateTool tool;
        UpdateSignalRecorder recorder(&tool);
        MessageCapture capture;
        tool.checkForUpdate(app, AutoUpdateTool::Gold, 1, 0, 0, 0);
        QVERIFY(recorder.events().isEmpty());
        QCOMPARE(capture.lines(),
                 QStringList{"AUT::checkForUpdate() No version information for application named VerdaloPro"});
    }

    void releaseSuffixes_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("alpha") << 0u << "a";
        QTest::newRow("beta") << 1u << "b";
        QTest::newRow("rc") << 2u << "rc";
        QTest::newRow("gold") << 3u << "";
        QTest::newRow("7") << 7u << "Unknown";
    }

    // Gold has an empty suffix, so its builds print as a bare number, while a value outside the
    // known types gives "Unknown".
    void releaseSuffixes()
    {
        QFETCH(uint, type);
        QFETCH(QString, suffix);
        QCOMPARE(AutoUpdateTool::releaseTypeToString(type), suffix);
    }
};

VERDALO_TEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
