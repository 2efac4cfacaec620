// The controller manager's update check against a real HTTP server on
// 127.0.0.1:80 that publishes the version files: what an automatic check and
// a check the user started show, and how a Cuebox 3 that is selected while
// the files arrive is judged. The updater's tools keep the first file they
// read for good, so the cases run in order: first the program's file is
// missing, then it is published.

#include "controllerbar.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "managertestbed.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "update/updater.h"
#include "updaterprobe.h"
#include "versionfiles.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::releaseXml;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::TestHttpServer;
using Verdalo::Testing::UpdaterProbe;
using Verdalo::Testing::versionFile;
using Verdalo::Testing::makeTestController;

namespace {

// Served as 404 from initTestCase() on, until automaticCheckWithTheProgramUpToDate() replaces the
// reply.
const QString ProgramPath = QStringLiteral("/software/VerdaloProVersions.xml");

// Wraps a single Gold release in a version file under the given key. The four numbers keep the
// order major, minor, rev, build, which matters because the products don't all show the same ones.
QByteArray goldRelease(const QString& key, uint major, uint minor, uint rev, uint build, const QString& url)
{
    return versionFile(key, releaseXml(QStringLiteral("Gold"), major, minor, rev, build, url));
}

// The replies may arrive in a different order on each run, so both the expected and the logged
// lines are sorted before they are compared.
QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}


} // namespace

// The server and its replies last for the whole run, while the test bed, the manager and the
// Cuebox 3 are set up anew for each case. Qt Test runs the slots in the order of their
// declaration, and the cases depend on it: moving or inserting one can change which program file
// the updater has already read.
class DeviceManagerUpdateCheckTest : public QObject
{
    Q_OBJECT

    TestHttpServer server;
    ManagerTestBed bed;
    // Held by pointer so that it can be built after bed.start() and destroyed before bed.stop().
    std::unique_ptr<DeviceManager> manager;
    TestDevice* cuebox3 = nullptr;

    // Runs a check to its end; the number of files it began to fetch.
    static int runCheck(const std::function<void()>& start) { return UpdaterProbe::fetchesRunBy(start); }

private Q_SLOTS:
    void initTestCase()
    {
        // Port 80 must be free and the process allowed to bind it; otherwise the run stops here
        // with no case executed.
        QVERIFY(server.listen(QHostAddress::LocalHost, 80));
        server.serve(ProgramPath, 404);
        // This release is reported as 1.2.4: major, minor and build, without the rev of 0. The
        // device set up in init() has 1.2.3 and is therefore one build behind.
        server.serve("/software/Cuebox3Versions.xml", 200,
                     goldRelease("Cuebox3 Firmware", 1, 2, 0, 4, "http://downloads.example/cx3"));
        server.serve("/software/VivraPlayerVersions.xml", 200,
                     goldRelease("Vivra Player Firmware", 1, 0, 0, 1, "http://downloads.example/vpx"));
        server.serve("/software/LinkwellProVersions.xml", 200,
                     goldRelease("Linkwell Pro Firmware", 8, 0, 0, 0, "http://downloads.example/lwpro"));
        server.serve("/software/FlarionHXTVersions.xml", 200,
                     goldRelease("Flarion HXT Firmware", 13, 0, 0, 0, "http://downloads.example/flarion"));
        // The third number is the one expected back as obx_major, so 9 and not 3 is stored for
        // this product.
        server.serve("/software/OmnibridgeVersions.xml", 200,
                     goldRelease("Omnibridge Firmware", 3, 1, 9, 4, "http://downloads.example/obx"));
    }

    void init()
    {
        bed.start();
        // Points the downloads at the local server, and so has to be set before a case starts a
        // check.
        QSettings().setValue(QLatin1String(Updater::DownloadHostKey), QStringLiteral("127.0.0.1"));

        cuebox3 = makeTestController(this, InterfaceType::Usb, DeviceType::Cuebox3, 1);
        cuebox3->setDeviceName("Cuebox 3: 0A1B2C3D");
        // One byte per part: 0x010203 is 1.2.3, matching the string set next.
        cuebox3->setProperty("firmware_version", 0x010203);
        cuebox3->setProperty("firmware_version_string", "1.2.3");
        manager = std::make_unique<DeviceManager>();
        manager->init();
        // Added after the manager's init(), so the manager has to notice the new device and select
        // it by itself. The next line makes sure it did, as the firmware verdicts depend on the
        // selection.
        FakeRigcore::addDevice(cuebox3);
        QCOMPARE(manager->getCurrentDeviceUID(), cuebox3->getUid());
    }

    void cleanup()
    {
        // The manager goes first, while the test bed it was started in is still running.
        manager.reset();
        bed.stop();
    }

    void startUpFetchesNothingByDefault()
    {
        // The server counts requests over the whole run, so the case compares with the count
        // before the check and not with zero.
        const int before = server.requestCount();
        QCOMPARE(runCheck([&] { manager->checkForUpdates(); }), 0);
        QCOMPARE(server.requestCount(), before);
    }

    void automaticCheckWithoutTheProgramsFile()
    {
        // With false stored here the automatic check fetches 6 files, the program's and five
        // firmware files; in the case above, which stores nothing, it fetches none.
        QSettings().setValue("check_updates_vdp", false);
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);

        QCOMPARE(runCheck([&] { manager->checkForUpdates(); }), 6);
        // A failed fetch of an automatic check is silent.
        QVERIFY(bed.prompts->prompts().isEmpty());
        // Every firmware file is judged against the selected Cuebox 3: the
        // player's release 1.0.1 is not newer than its 1.2.3.
        QCOMPARE(sorted(emittedTexts(logs)), sorted({"** Finished checking for Cuebox 3 firmware update.",
                                              "** New Cuebox3 firmware version 1.2.4 available",
                                              "** Finished checking for Vivra Player firmware update.",
                                              "** You have the latest Vivra Player firmware version",
                                              "** Finished checking for Linkwell Pro firmware update.",
                                              "** Finished checking for Flarion HXT firmware update.",
                                              "** Finished checking for Omnibridge firmware update."}));
        QSettings settings;
        QCOMPARE(settings.value("cx3_major").toUInt(), 1u);
        QCOMPARE(settings.value("cx3_minor").toUInt(), 2u);
        // The build is the fourth number of the published release, 4; the rev of 0 is not among
        // the values checked.
        QCOMPARE(settings.value("cx3_build").toUInt(), 4u);
        QCOMPARE(settings.value("cx3_url").toString(), QStringLiteral("http://downloads.example/cx3"));
        QCOMPARE(settings.value("obx_major").toUInt(), 9u);
        QCOMPARE(settings.value("lwPro_url").toString(), QStringLiteral("http://downloads.example/lwpro"));
        // The label of the selected Cuebox 3 leads to the download page.
        QLabel* label = ControllerBar::firmwareLabel(*manager);
        QCOMPARE(label->text(), QStringLiteral("Cuebox 3 v1.2.3"));
        QVERIFY(label->font().underline());
    }

    // Goes straight to the updater and needs no stored setting. The failed program file still
    // counts among the 6 fetches, and the user gets one box for it, even though the firmware files
    // arrive.
    void usersCheckWithoutTheProgramsFile()
    {
        QCOMPARE(runCheck([] { Updater::instance()->checkForUpdates(true, false); }), 6);
        QCOMPARE(bed.prompts->titles(), QStringList{"Network error"});
        QCOMPARE(bed.prompts->prompts().at(0).text, QStringLiteral("Network error retrieving update information."));
    }

    void automaticCheckWithTheProgramUpToDate()
    {
        // The first successful reply for this path, and the one the updater keeps for the rest of
        // the run. The release must not be newer than the program under test, or the check would
        // report an update.
        server.serve(ProgramPath, 200,
                     goldRelease("VerdaloPro", 1, 4, 6, 20120103, "http://downloads.example/vdp"));
        QSettings().setValue("check_updates_vdp", false);
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);

        QCOMPARE(runCheck([&] { manager->checkForUpdates(); }), 6);
        QVERIFY(bed.prompts->prompts().isEmpty());
        QVERIFY(emittedTexts(logs).contains("** Finished checking for Verdalo Pro update. No update available."));
    }

    // Relies on the file published by the case before it; run alone, it would meet the 404 from
    // initTestCase().
    void usersCheckWithTheProgramUpToDate()
    {
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);
        // The same result that stays silent in an automatic check must open a box here, and the
        // log line is written in both.
        QCOMPARE(runCheck([] { Updater::instance()->checkForUpdates(true, false); }), 6);
        QCOMPARE(bed.prompts->titles(), QStringList{"No updates available"});
        QCOMPARE(bed.prompts->prompts().at(0).text, QStringLiteral("You have the latest version:\n\nv1.4.6 build 20120103"));
        QVERIFY(emittedTexts(logs).contains("** Finished checking for Verdalo Pro update. No update available."));
        // The Cuebox 3 is still behind the stored release.
        QVERIFY(emittedTexts(logs).contains("** New Cuebox3 firmware version 1.2.4 available"));
    }
};

// As the class with Q_OBJECT is defined in this source file, its moc output has to be included
// below.
VERDALO_TEST_MAIN(DeviceManagerUpdateCheckTest)
#include "tst_devicemanagerupdatecheck.moc"
