// The update flows of the controller manager: comparing versions, the
// revision of Ethernet controllers, the firmware label and its link, the log
// lines and stored versions of each firmware family, the offer of a newer
// program and the firmware question behind the label. The updater's signals
// are emitted here as its tools would; tst_devicemanagerupdatecheck fetches
// real version files.

#include "controllerbar.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "managertestbed.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"
#include "update/updater.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::makeTestController;

// A controller of one of the firmware families, as the version checks see
// it: its firmware as the USB libraries pack it, or the version text of an
// Ethernet controller.
struct ControllerRow
{
    // Set to one of the two int constants below; registerController also picks the device's name
    // from it.
    int interfaceType;
    int deviceType;
    // One byte per part, the last part lowest: 0x010203 is 1.2.3, and the two-part 0x0203 is 2.3.
    // Ethernet rows leave it 0.
    int firmware;
    // The same version as text, which the label shows behind the product name. It isn't derived
    // from the packed number, so a row has to keep the two in step.
    QString firmwareText;
    // Free text from which an Ethernet controller's revision is read, such as "Linkwell Pro R:7".
    // USB rows leave it empty.
    QString versionString;
};
// Lets QtTest carry the struct in a QVariant, as addColumn and QFETCH need. The macro specialises
// a Qt template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ControllerRow)

namespace {

// Plain ints, so that they fit the int fields of ControllerRow in a braced initialiser, where an
// unscoped cast from the enum would otherwise be needed each time.
const int Raylink = int(InterfaceType::Raylink);
const int Usb = int(InterfaceType::Usb);

// Device type 5 makes the cx3_ settings count for this controller; the text must spell out the
// same version as the packed number.
ControllerRow cuebox(int packed, const QString& text)
{
    return {Usb, 5, packed, text, QString()};
}

// Packed like a Cuebox 3, but device type 6 ties it to the vpx_ settings, so a Cuebox 3 release
// must not affect it.
ControllerRow player(int packed, const QString& text)
{
    return {Usb, 6, packed, text, QString()};
}

// Takes the device type from the caller because several Ethernet families share this form: 9, 10
// and 11 have releases of their own in the rows below, while 1 stands for a supply without any.
ControllerRow ethernet(int deviceType, const QString& versionString)
{
    return {Raylink, deviceType, 0, QString(), versionString};
}


// Writes to the application's default QSettings, the place the manager's stored releases are
// checked in too. Tests call it before the manager is built, so that the first label already takes
// the values into account.
void store(const QVariantMap& values)
{
    QSettings settings;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
}

// Keeps only the prompts that opened a page, in the order they happened, and leaves out message
// boxes. An empty list therefore means no page was opened, even if a question was asked.
QStringList openedPages(const ObservingPrompts& prompts)
{
    QStringList opened;
    for (const auto& prompt : prompts.prompts()) {
        if (prompt.kind == ObservingPrompts::Url)
            opened << prompt.text;
    }
    return opened;
}

// What a version file tells the updater about one family: the newest
// release, then whether it is newer than the selected controller.
void announceRelease(const QString& family, const QList<quint32>& latest, bool available, const QString& url)
{
    // The updater is a single shared object, so a manager has to exist and be started before this
    // is called; a signal emitted with no one connected is simply lost.
    Updater* updater = Updater::instance();
    const quint32 major = latest.at(0), minor = latest.at(1), rev = latest.at(2), build = latest.at(3);
    // For {1, 2, 0, 4} this gives "1.2.0 build 4". The log lines expected in familyResults read
    // "1.2.4" or "V8" instead, so they show that the manager forms its text from the numbers of
    // the first signal and not from this one.
    const QString version = QStringLiteral("%1.%2.%3 build %4").arg(major).arg(minor).arg(rev).arg(build);
    if (family == QLatin1String("CX3")) {
        // The numbers go first and carry no page address; the address arrives with the verdict
        // that follows. The other families keep the same order.
        Q_EMIT updater->updateLatestCX3Version(major, minor, rev, build);
        available ? Q_EMIT updater->CX3UpdateAvailable(version, url) : Q_EMIT updater->CX3NoUpdateAvailable(version, url);
    } else if (family == QLatin1String("VPX")) {
        Q_EMIT updater->updateLatestVPXVersion(major, minor, rev, build);
        available ? Q_EMIT updater->VPXUpdateAvailable(version, url) : Q_EMIT updater->VPXNoUpdateAvailable(version, url);
    } else if (family == QLatin1String("LWPro")) {
        Q_EMIT updater->updateLatestLWProVersion(major, minor, rev, build);
        available ? Q_EMIT updater->LWProUpdateAvailable(version, url)
                  : Q_EMIT updater->LWProNoUpdateAvailable(version, url);
    } else if (family == QLatin1String("FlarionHXT")) {
        Q_EMIT updater->updateLatestFlarionHXTVersion(major, minor, rev, build);
        available ? Q_EMIT updater->FlarionHXTUpdateAvailable(version, url)
                  : Q_EMIT updater->FlarionHXTNoUpdateAvailable(version, url);
    } else if (family == QLatin1String("OBX")) {
        Q_EMIT updater->updateLatestOBXVersion(major, minor, rev, build);
        available ? Q_EMIT updater->OBXUpdateAvailable(version, url) : Q_EMIT updater->OBXNoUpdateAvailable(version, url);
    } else {
        // QFAIL marks the test as failed and returns from this helper only, so the calling test
        // function carries on behind the call.
        QFAIL("unknown family");
    }
}

} // namespace

// Each test registers a fake controller, builds a manager around it and then watches three
// outlets: the firmware label, the manager's logAppend signal and the prompts recorded by the bed.
// Slots ending in _data supply the rows for the slot of the same name. Settings, the fake device
// list and the updater are shared by the whole process, so a test sets up what it needs itself, in
// the order settings, device, manager.
class DeviceManagerUpdatesTest : public QObject
{
    Q_OBJECT

    ManagerTestBed bed;

    // Builds the device completely before handing it to FakeRigcore, so that nobody who finds it
    // there sees it without its version properties. The returned pointer is mostly used for its
    // uid.
    TestDevice* registerController(const ControllerRow& controller)
    {
        TestDevice* device =
            makeTestController(this, quint32(controller.interfaceType), quint32(controller.deviceType), 1, true);
        // The name matters to firmwareLabel: for a USB controller setFirmwareStr answers with this
        // name and the firmware behind it, for an Ethernet one with the bare name.
        device->setDeviceName(controller.interfaceType == Usb ? QStringLiteral("Controller: 0A1B2C3D")
                                                              : QStringLiteral("Controller"));
        // All three version properties are set for both kinds; those that don't apply hold 0 or an
        // empty text.
        device->setProperty("firmware_version", controller.firmware);
        device->setProperty("firmware_version_string", controller.firmwareText);
        device->setProperty("version_string", controller.versionString);
        device->setProperty("ip", "10.0.0.5");
        FakeRigcore::addDevice(device);
        return device;
    }

    // A started manager with the controller selected.
    std::unique_ptr<DeviceManager> managerWith(TestDevice* device)
    {
        auto manager = std::make_unique<DeviceManager>();
        manager->init();
        // The uid is put on the manager's list by hand between starting and connecting, so that no
        // test depends on a search for controllers. Connecting comes last because it builds the
        // firmware label the tests look at.
        DeviceManagerTestAccess::setKnownControllers(*manager, {device->getUid()});
        manager->connectToController(device->getUid());
        return manager;
    }

    // True for a label that is underlined and blue in the active, inactive and disabled colour
    // groups alike.
    static bool isLink(QLabel* label)
    {
        const bool underlined = label->font().underline();
        const QColor colour = label->palette().color(QPalette::Active, QPalette::WindowText);
        // Both together, and the same in every colour group.
        for (const QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
            // If a group differs, the answer is the opposite of the underline: an underlined label
            // counts as no link, one without underline as a link. An expectation that agrees with
            // the underline then fails, which shows that a colour group was left behind when the
            // label was restyled.
            if (label->palette().color(group, QPalette::WindowText) != colour)
                return !underlined;
        }
        // With equal colours both signs are needed: underlined black text and blue text without a
        // line are no links.
        return underlined && colour == QColor(Qt::blue);
    }

    // Stricter than the opposite of isLink: blue text without an underline is neither link nor
    // plain. Only the active colour group is looked at here.
    static bool isPlain(QLabel* label)
    {
        return !label->font().underline()
            && label->palette().color(QPalette::Active, QPalette::WindowText) == QColor(Qt::black);
    }

private Q_SLOTS:
    // QtTest calls this before every test function and again before every data row, with cleanup
    // after each, so rows don't share a bed session.
    void init()
    {
        bed.start();
    }

    void cleanup()
    {
        bed.stop();
        // Override cursors form a stack that belongs to the application. A check that fails in
        // pointerOverTheLink returns before the cursor is restored, and this loop takes off
        // whatever is left, so that the next test starts with none.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Versions ----------------------------------------------------------------

    void newerVersion_data()
    {
        // Both lists hold major, minor and build in this order; the revision number of a release
        // has no part in the comparison.
        QTest::addColumn<QList<uint>>("current");
        QTest::addColumn<QList<uint>>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("equal") << QList<uint>{1, 2, 3} << QList<uint>{1, 2, 3} << false;
        QTest::newRow("newer build") << QList<uint>{1, 2, 3} << QList<uint>{1, 2, 4} << true;
        QTest::newRow("older build") << QList<uint>{1, 2, 4} << QList<uint>{1, 2, 3} << false;
        // The first part that differs decides: minor 3 beats 2, although build 0 is below 9.
        QTest::newRow("minor decides before build") << QList<uint>{1, 2, 9} << QList<uint>{1, 3, 0} << true;
        QTest::newRow("older minor, newer build") << QList<uint>{1, 3, 0} << QList<uint>{1, 2, 9} << false;
        QTest::newRow("major decides first") << QList<uint>{1, 9, 9} << QList<uint>{2, 0, 0} << true;
        QTest::newRow("older major") << QList<uint>{2, 0, 0} << QList<uint>{1, 9, 9} << false;
        // 4294967295 is the largest 32-bit unsigned value and would be -1 as a signed int, so a
        // signed comparison would call this release older than 0.
        QTest::newRow("compared unsigned") << QList<uint>{0, 0, 0} << QList<uint>{4294967295u, 0, 0} << true;
        // The reverse case also rules out comparing by subtraction: 0 minus 4294967295 wraps round
        // to 1 and would look like a newer release.
        QTest::newRow("largest current") << QList<uint>{4294967295u, 0, 0} << QList<uint>{0, 0, 0} << false;
    }

    void newerVersion()
    {
        QFETCH(QList<uint>, current);
        QFETCH(QList<uint>, latest);
        QFETCH(bool, newer);
        // The arguments go in pairs, current before latest for each part, and not as two whole
        // versions. Swapping a pair would still compile, since all six are of the same type.
        QCOMPARE(DeviceManager::isNewerVersion(current.at(0), latest.at(0), current.at(1), latest.at(1), current.at(2),
                                               latest.at(2)),
                 newer);
    }

    void ethernetRevision_data()
    {
        QTest::addColumn<QString>("versionString");
        QTest::addColumn<qulonglong>("revision");
        // The revision lands where the packed USB firmware keeps its major number: 7 << 16 is
        // 0x070000, which reads as 7.0.0. That lets one comparison serve both kinds of controller.
        QTest::newRow("R: marker at the end") << "Linkwell Pro R:7" << (qulonglong(7) << 16);
        // The number ends at the first blank, so "V12 build 3" gives 12 and the 3 is ignored.
        QTest::newRow("V marker, text behind a blank") << "V12 build 3" << (qulonglong(12) << 16);
        // The R: marker is preferred wherever it stands: the result is 8, although V3 comes first
        // in the text.
        QTest::newRow("R: wins over V") << "Firmware V3 R:8 extra" << (qulonglong(8) << 16);
        // A small r is no marker, and the text as a whole is no number either, so the result is 0.
        QTest::newRow("marker case matters") << "r:7" << qulonglong(0);
        // The blank comes directly behind the marker, so there are no digits to read and the 7 is
        // not found.
        QTest::newRow("blank behind the marker") << "R: 7" << qulonglong(0);
        QTest::newRow("no number") << "unknown" << qulonglong(0);
        QTest::newRow("empty") << "" << qulonglong(0);
        // Without a marker the whole text is taken as the number, here 42 << 16, or 2752512.
        QTest::newRow("no marker, a number") << "42" << (qulonglong(42) << 16);
    }

    void ethernetRevision()
    {
        QFETCH(QString, versionString);
        QFETCH(qulonglong, revision);
        TestDevice* device = registerController(ethernet(9, versionString));
        // This manager is neither started nor connected. The revision has to come from the
        // registered device through its uid alone, whatever controller is selected.
        DeviceManager manager;
        QCOMPARE(DeviceManagerTestAccess::ethernetRevision(manager, device->getUid()), revision);
    }

    // Firmware label ----------------------------------------------------------

    void firmwareLabel_data()
    {
        // A link is expected only if three things hold together: the stored release belongs to the
        // controller's own family, it is newer than the controller's firmware, and a page is
        // stored for it. Most rows without a link take away just one of them.
        QTest::addColumn<ControllerRow>("controller");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("result");

        const QString url = "http://downloads.example/page";
        const QString usbName = "Controller: 0A1B2C3D";
        // Major and minor are equal, and build 4 against 3 makes the stored release the newer one.
        QTest::newRow("Cuebox 3 with newer firmware known")
            << cuebox(0x010203, "1.2.3")
            << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", url}}
            << "Cuebox 3 v1.2.3" << true << usbName + " (Firmware: v1.2.3)";
        // The same versions as in the row above, but without cx3_url there is nowhere to lead to,
        // so the label stays plain.
        QTest::newRow("newer firmware, no page stored")
            << cuebox(0x010203, "1.2.3") << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}}
            << "Cuebox 3 v1.2.3" << false << usbName + " (Firmware: v1.2.3)";
        QTest::newRow("Cuebox 3 up to date")
            << cuebox(0x010204, "1.2.4")
            << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", url}}
            << "Cuebox 3 v1.2.4" << false << usbName + " (Firmware: v1.2.4)";
        QTest::newRow("Vivra Player with newer firmware known")
            << player(0x010000, "1.0.0")
            << QVariantMap{{"vpx_major", 1}, {"vpx_minor", 0}, {"vpx_build", 1}, {"vpx_url", url}}
            << "Vivra Player v1.0.0" << true << usbName + " (Firmware: v1.0.0)";
        // Version 9 would beat 1.0.0 if the keys were mixed up; with only cx3_ values stored, the
        // player has no known release.
        QTest::newRow("the Cuebox 3 release is not the player's")
            << player(0x010000, "1.0.0")
            << QVariantMap{{"cx3_major", 9}, {"cx3_url", url}} << "Vivra Player v1.0.0" << false
            << usbName + " (Firmware: v1.0.0)";
        // This device type has no release keys of its own, so even a stored Cuebox 3 version 9
        // leaves it without a link.
        QTest::newRow("Portiva Pro") << ControllerRow{Usb, 7, 0x0203, "2.3", QString()}
                                     << QVariantMap{{"cx3_major", 9}, {"cx3_url", url}} << "Portiva Pro v2.3" << false
                                     << usbName + " (Firmware: v2.3)";
        QTest::newRow("Tetherpod") << ControllerRow{Usb, 8, 0, "1.0", QString()} << QVariantMap{} << "Tetherpod v1.0"
                                   << false << usbName + " (Firmware: v1.0)";
        // Revision 7 is compared as 7.0.0 with 8.0.0. The label shows the controller's whole
        // version text, without the product name or the v that USB controllers get.
        QTest::newRow("Linkwell Pro with newer firmware known")
            << ethernet(9, "Linkwell Pro R:7")
            << QVariantMap{{"lwPro_major", 8}, {"lwPro_minor", 0}, {"lwPro_build", 0}, {"lwPro_url", url}}
            << "Linkwell Pro R:7" << true << "Controller";
        // The minor and build keys are missing here, and that must not make the stored 7 look
        // newer than revision 7.
        QTest::newRow("Linkwell Pro up to date")
            << ethernet(9, "Linkwell Pro R:7") << QVariantMap{{"lwPro_major", 7}, {"lwPro_url", url}}
            << "Linkwell Pro R:7" << false << "Controller";
        QTest::newRow("Flarion HXT with newer firmware known")
            << ethernet(10, "V12 build") << QVariantMap{{"flarionHxt_major", 13}, {"flarionHxt_url", url}}
            << "V12 build" << true << "Controller";
        QTest::newRow("Omnibridge with newer firmware known")
            << ethernet(11, "R:8") << QVariantMap{{"obx_major", 9}, {"obx_url", url}} << "R:8" << true << "Controller";
        QTest::newRow("Omnibridge up to date") << ethernet(11, "R:9") << QVariantMap{{"obx_major", 9}, {"obx_url", url}}
                                               << "R:9" << false << "Controller";
        // Device type 1 has no firmware family, so the Linkwell Pro release is not applied to it,
        // although 8 is above 1.05.
        QTest::newRow("Raylink supply of no family")
            << ethernet(1, "1.05") << QVariantMap{{"lwPro_major", 8}, {"lwPro_url", url}} << "1.05" << false
            << "Controller";
        // The word "unknown" is recognised in any mix of cases and gives an empty label. There is
        // no link either, although such a text yields revision 0, which is below the stored 8.
        QTest::newRow("unknown version, any case")
            << ethernet(9, "UnKnOwN") << QVariantMap{{"lwPro_major", 8}, {"lwPro_url", url}} << "" << false
            << "Controller";
    }

    void firmwareLabel()
    {
        QFETCH(ControllerRow, controller);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, label);
        QFETCH(bool, link);
        QFETCH(QString, result);
        store(stored);
        TestDevice* device = registerController(controller);
        auto manager = managerWith(device);
        QLabel* shown = ControllerBar::firmwareLabel(*manager);
        // Connecting built the label already; built again it is the same.
        QCOMPARE(shown->text(), label);
        QCOMPARE(isLink(shown), link);
        // setFirmwareStr does two jobs: it returns the text for the controller and rebuilds the
        // label. The label is compared again afterwards to show that a repeated call changes
        // nothing.
        QCOMPARE(manager->setFirmwareStr(device->getUid()), result);
        QCOMPARE(shown->text(), label);
        QCOMPARE(isLink(shown), link);
        // Rows without a link must show true plain text, since isLink alone would also be false
        // for a label that is only half restyled.
        QVERIFY(link || isPlain(shown));
    }

    void placeholdersAndAllSuppliesLeaveTheLabelAlone()
    {
        TestDevice* device = registerController(cuebox(0x010203, "1.2.3"));
        // Release 2 is newer than 1.2.3, so the label starts as a link and the return to plain
        // text further down is a real change.
        store({{"cx3_major", 2}, {"cx3_url", "http://downloads.example/page"}});
        auto manager = managerWith(device);
        QLabel* label = ControllerBar::firmwareLabel(*manager);
        QVERIFY(isLink(label));

        manager->connectToController(-1);
        // Set after connecting, because connecting may write the label itself. From here on only
        // setFirmwareStr could replace the text.
        label->setText("kept");
        QCOMPARE(manager->setFirmwareStr(-1), QStringLiteral("Portiva Pro (Not Connected)"));
        QCOMPARE(label->text(), QStringLiteral("kept"));
        // Shown plain, whatever it showed before.
        QVERIFY(isPlain(label));
        manager->connectToController(DeviceManager::AllSuppliesUid);
        label->setText("kept");
        // The uid passed in is that of a real controller with a version to show. The label stays
        // as it is because all supplies are selected: the selection decides, not the argument.
        manager->setFirmwareStr(device->getUid());
        QCOMPARE(label->text(), QStringLiteral("kept"));
    }

    void defaultsForgetTheCuebox3Release()
    {
        TestDevice* device = registerController(cuebox(0x010203, "1.2.3"));
        store({{"cx3_major", 2}, {"cx3_url", "http://downloads.example/page"}});
        auto manager = managerWith(device);
        QLabel* label = ControllerBar::firmwareLabel(*manager);
        QVERIFY(isLink(label));
        // Nothing is reconnected afterwards, so loading the defaults has to drop the known release
        // and restyle the label at once. The version text stays, as it belongs to the controller
        // and not to the release.
        manager->loadDefaultSettings();
        QVERIFY(isPlain(label));
        QCOMPARE(label->text(), QStringLiteral("Cuebox 3 v1.2.3"));
    }

    // Firmware families ---------------------------------------------------------

    void familyResults_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<ControllerRow>("controller");
        // The four numbers are major, minor, revision and build, as the updater sends them. Which
        // of them count differs by family: the USB families use major, minor and build, Linkwell
        // Pro and Flarion HXT are logged by major alone, and Omnibridge by the revision.
        QTest::addColumn<QList<quint32>>("latest");
        QTest::addColumn<bool>("available");
        // Compared as a whole list, so an extra line or another order fails as well.
        QTest::addColumn<QStringList>("logged");
        // Only the keys named here are checked. A key with an invalid QVariant must be absent from
        // the settings, which is different from being stored as 0.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("link");

        const ControllerRow supply = ethernet(1, "1.05");
        const QString url = "http://downloads.example/firmware";
        QTest::newRow("Cuebox 3, newer")
            << "CX3" << cuebox(0x010203, "1.2.3") << QList<quint32>{1, 2, 0, 4} << true
            << QStringList{"** Finished checking for Cuebox 3 firmware update.",
                           "** New Cuebox3 firmware version 1.2.4 available"}
            << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", url}} << true;
        QTest::newRow("Cuebox 3, latest")
            << "CX3" << cuebox(0x010204, "1.2.4") << QList<quint32>{1, 2, 0, 4} << false
            << QStringList{"** Finished checking for Cuebox 3 firmware update.",
                           "** You have the latest Cuebox3 firmware version"}
            << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", url}} << false;
        // The release is stored for later, but no "New" line is logged and no link appears,
        // because the selected controller is not a Cuebox 3.
        QTest::newRow("Cuebox 3 release, supply selected")
            << "CX3" << supply << QList<quint32>{1, 2, 0, 4} << true
            << QStringList{"** Finished checking for Cuebox 3 firmware update."}
            << QVariantMap{{"cx3_major", 1}, {"cx3_url", url}} << false;
        // In contrast to the row above, the line about the latest version is logged whichever
        // controller is selected.
        QTest::newRow("Cuebox 3 no newer release, supply selected")
            << "CX3" << supply << QList<quint32>{0, 0, 0, 0} << false
            << QStringList{"** Finished checking for Cuebox 3 firmware update.",
                           "** You have the latest Cuebox3 firmware version"}
            << QVariantMap{{"cx3_url", url}} << false;
        // The updater announces an update, yet release 0.0.0 is not newer than firmware 0.0.0, so
        // neither the "New" line nor a link follows. The major number is still stored, as a 0.
        QTest::newRow("Cuebox 3, nothing released yet")
            << "CX3" << cuebox(0, "0.0.0") << QList<quint32>{0, 0, 0, 0} << true
            << QStringList{"** Finished checking for Cuebox 3 firmware update."} << QVariantMap{{"cx3_major", 0}}
            << false;
        // The 7 is the revision and is dropped: {1, 0, 7, 1} is logged as 1.0.1 and stored as 1, 0
        // and build 1.
        QTest::newRow("Vivra Player, newer")
            << "VPX" << player(0x010000, "1.0.0") << QList<quint32>{1, 0, 7, 1} << true
            << QStringList{"** Finished checking for Vivra Player firmware update.",
                           "** New Vivra Player firmware version 1.0.1 available"}
            << QVariantMap{{"vpx_major", 1}, {"vpx_minor", 0}, {"vpx_build", 1}, {"vpx_url", url}} << true;
        QTest::newRow("Vivra Player, latest")
            << "VPX" << player(0x010001, "1.0.1") << QList<quint32>{1, 0, 7, 1} << false
            << QStringList{"** Finished checking for Vivra Player firmware update.",
                           "** You have the latest Vivra Player firmware version"}
            << QVariantMap{{"vpx_url", url}} << false;
        // Revision 7 is set against major 8, and the log names the release V8 without minor or
        // build.
        QTest::newRow("Linkwell Pro, newer")
            << "LWPro" << ethernet(9, "Linkwell Pro R:7") << QList<quint32>{8, 0, 0, 0} << true
            << QStringList{"** Finished checking for Linkwell Pro firmware update.",
                           "** New Linkwell Pro firmware version V8 available"}
            << QVariantMap{{"lwPro_major", 8}, {"lwPro_url", url}} << true;
        QTest::newRow("Linkwell Pro, latest")
            << "LWPro" << ethernet(9, "Linkwell Pro R:7") << QList<quint32>{7, 0, 0, 0} << false
            << QStringList{"** Finished checking for Linkwell Pro firmware update.",
                           "** You have the latest Linkwell Pro firmware version"}
            << QVariantMap{{"lwPro_major", 7}} << false;
        QTest::newRow("Flarion HXT, newer")
            << "FlarionHXT" << ethernet(10, "V12 build") << QList<quint32>{13, 0, 0, 0} << true
            << QStringList{"** Finished checking for Flarion HXT firmware update.",
                           "** New Flarion HXT firmware version V13 available"}
            << QVariantMap{{"flarionHxt_major", 13}, {"flarionHxt_url", url}} << true;
        // The empty map leaves the settings unchecked; this row is about the log lines and the
        // plain label.
        QTest::newRow("Flarion HXT, latest")
            << "FlarionHXT" << ethernet(10, "V13") << QList<quint32>{13, 0, 0, 0} << false
            << QStringList{"** Finished checking for Flarion HXT firmware update.",
                           "** You have the latest Flarion HXT firmware version"}
            << QVariantMap{} << false;
        // Of {3, 1, 9, 4} only the third number, 9, is kept, and it is stored as the major number
        // so that it can be compared with R:8. The invalid QVariant demands that obx_minor is not
        // written at all.
        QTest::newRow("Omnibridge keeps the revision")
            << "OBX" << ethernet(11, "R:8") << QList<quint32>{3, 1, 9, 4} << true
            << QStringList{"** Finished checking for Omnibridge firmware update.",
                           "** New Omnibridge firmware version V9 available"}
            << QVariantMap{{"obx_major", 9}, {"obx_minor", QVariant()}, {"obx_url", url}} << true;
        QTest::newRow("Omnibridge, latest")
            << "OBX" << ethernet(11, "R:9") << QList<quint32>{3, 1, 9, 4} << false
            << QStringList{"** Finished checking for Omnibridge firmware update.",
                           "** You have the latest Omnibridge firmware version"}
            << QVariantMap{{"obx_major", 9}} << false;
    }

    void familyResults()
    {
        QFETCH(QString, family);
        QFETCH(ControllerRow, controller);
        QFETCH(QList<quint32>, latest);
        QFETCH(bool, available);
        QFETCH(QStringList, logged);
        QFETCH(QVariantMap, stored);
        QFETCH(bool, link);
        TestDevice* device = registerController(controller);
        auto manager = managerWith(device);
        // Attached after the manager has started and connected, so that only lines caused by the
        // announcement are counted.
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);

        announceRelease(family, latest, available, "http://downloads.example/firmware");
        QCOMPARE(emittedTexts(logs), logged);
        QSettings settings;
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            // An invalid expected value means the key must not exist; any other must be there,
            // even if it is 0.
            QCOMPARE(settings.contains(it.key()), it.value().isValid());
            // Compared as text, because some settings formats hand numbers back as strings. For an
            // absent key both sides are empty.
            QCOMPARE(settings.value(it.key()).toString(), it.value().toString());
        }
        QCOMPARE(isLink(ControllerBar::firmwareLabel(*manager)), link);

        // A controller connected later is judged without a new fetch.
        logs.clear();
        // Leaving the controller first makes the next call a real change of selection, so the
        // label has to be judged again from what the announcement left behind.
        manager->connectToController(-1);
        manager->connectToController(device->getUid());
        QCOMPARE(isLink(ControllerBar::firmwareLabel(*manager)), link);
    }

    void updaterLinesReachTheLog()
    {
        TestDevice* device = registerController(ethernet(1, "1.05"));
        auto manager = managerWith(device);
        QSignalSpy logs(manager.get(), &DeviceManager::logAppend);
        // The updater's own line must come out of the manager's logAppend unchanged and exactly
        // once.
        Q_EMIT Updater::instance()->logAppend("** Finished checking for Verdalo Pro update. No update available.");
        QCOMPARE(emittedTexts(logs), QStringList{"** Finished checking for Verdalo Pro update. No update available."});
        // Started twice, still one line each.
        manager->checkForUpdates();
        // One line was counted before, so the total is 2. A second connection made by
        // checkForUpdates would deliver "again" twice and give 3.
        Q_EMIT Updater::instance()->logAppend("again");
        QCOMPARE(logs.count(), 2);
    }

    // The program ---------------------------------------------------------------

    void newerProgram_data()
    {
        // A page is expected to open only if the answer is Yes and the address is http or https.
        // The other rows answer Yes too, so it is the address alone that stops them.
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http, yes") << "http://downloads.example/vdp" << int(QMessageBox::Yes) << true;
        QTest::newRow("https, yes") << "https://downloads.example/vdp" << int(QMessageBox::Yes) << true;
        // Schemes don't depend on case, so capitals must not get an address refused.
        QTest::newRow("scheme in capitals") << "HTTP://downloads.example/vdp" << int(QMessageBox::Yes) << true;
        QTest::newRow("http, cancel") << "http://downloads.example/vdp" << int(QMessageBox::Cancel) << false;
        QTest::newRow("local file") << "file:///tmp/setup.exe" << int(QMessageBox::Yes) << false;
        QTest::newRow("ftp") << "ftp://downloads.example/vdp" << int(QMessageBox::Yes) << false;
        QTest::newRow("script") << "javascript:alert(1)" << int(QMessageBox::Yes) << false;
        QTest::newRow("program path") << "C:\\setup.exe" << int(QMessageBox::Yes) << false;
        QTest::newRow("empty") << "" << int(QMessageBox::Yes) << false;
    }

    void newerProgram()
    {
        QFETCH(QString, url);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        DeviceManager manager;
        manager.init();
        QSignalSpy logs(&manager, &DeviceManager::logAppend);
        bool pausedWhileOpening = false;
        // The hook runs while the page is being opened, the only moment at which the pause can be
        // seen: by the time the signal returns, the manager must be running again.
        bed.prompts->whilePageOpens = [&](const QUrl&) { pausedWhileOpening = manager.isPaused(); };
        // The answers have to be in place before the signal is emitted, since the question is
        // asked and answered within that call.
        bed.prompts->answerButton(QMessageBox::StandardButton(answer));
        bed.prompts->answerUrl(true);

        Q_EMIT Updater::instance()->VDPUpdateAvailable("2.0.0 build 1", url);
        QCOMPARE(emittedTexts(logs), QStringList{"** Finished checking for Verdalo Pro update. New verison available."});
        const auto question = bed.prompts->prompts().at(0);
        QCOMPARE(question.title, QStringLiteral("New version available"));
        QCOMPARE(question.text, QStringLiteral("There is a newer version of Verdalo Pro available:\n\n v2.0.0 build 1\n\n"
                                               "Would you like to update?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(openedPages(*bed.prompts).size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(QUrl(openedPages(*bed.prompts).at(0)), QUrl(url));
        // The manager pauses only for an opened page. After Cancel or a refused address the hook
        // never runs and the flag stays false.
        QCOMPARE(pausedWhileOpening, opened);
        QVERIFY(!manager.isPaused());
    }

    void programBoxes_data()
    {
        QTest::addColumn<bool>("networkError");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The box names the running program's version. The signal in programBoxes carries 9.9.9 on
        // purpose, so that showing the announced version instead would be noticed.
        QTest::newRow("up to date") << false << "No updates available"
                                    << "You have the latest version:\n\nv1.4.6 build 20120103";
        QTest::newRow("network error") << true << "Network error" << "Network error retrieving update information.";
    }

    void programBoxes()
    {
        QFETCH(bool, networkError);
        QFETCH(QString, title);
        QFETCH(QString, text);
        DeviceManager manager;
        manager.init();
        if (networkError)
            Q_EMIT Updater::instance()->VDPUnableToRetrieveFile();
        else
            Q_EMIT Updater::instance()->VDPNoUpdateAvailable("9.9.9 build 9", "http://downloads.example/vdp");
        // One box and nothing else: neither outcome may add a question or open the page that came
        // with the signal.
        QCOMPARE(bed.prompts->prompts().size(), 1);
        const auto box = bed.prompts->prompts().at(0);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        // The constant is wrapped because QCOMPARE needs both sides to have the same type, and the
        // recorded buttons are a set of flags.
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(openedPages(*bed.prompts).isEmpty());
    }

    // The firmware label's question -----------------------------------------------

    void firmwareQuestion_data()
    {
        // An empty title means that a click asks nothing at all. An empty opened with a title
        // means the question is asked, but no page follows even after Yes.
        QTest::addColumn<ControllerRow>("controller");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");

        const QString url = "http://downloads.example/page";
        QTest::newRow("Cuebox 3")
            << cuebox(0x010203, "1.2.3")
            << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", url}}
            << "Newer Cuebox 3 firmware version available"
            << "Your Cuebox 3 has outdated firmware (v1.2.3)\n\nWould you like to update to the latest version (v1.2.4)?"
            << url;
        QTest::newRow("Vivra Player")
            << player(0x010000, "1.0.0")
            << QVariantMap{{"vpx_major", 1}, {"vpx_minor", 0}, {"vpx_build", 1}, {"vpx_url", url}}
            << "Newer Vivra Player firmware version available"
            << "Your Vivra Player has outdated firmware (v1.0.0)\n\nWould you like to update to the latest version "
               "(v1.0.1)?"
            << url;
        // The stored parts are put together as 8.1.2. The current version is the controller's
        // whole text behind a v, which is why it reads "vLinkwell Pro R:7".
        QTest::newRow("Linkwell Pro")
            << ethernet(9, "Linkwell Pro R:7")
            << QVariantMap{{"lwPro_major", 8}, {"lwPro_minor", 1}, {"lwPro_build", 2}, {"lwPro_url", url}}
            << "Newer Linkwell Pro firmware version available"
            << "Your Linkwell Pro has outdated firmware (vLinkwell Pro R:7)\n\nWould you like to update to the latest "
               "version (v8.1.2)?"
            << url;
        // Minor 4 and build 5 are stored but not offered: the question names 13.0.0.
        QTest::newRow("Flarion HXT offers its major number")
            << ethernet(10, "V12 build")
            << QVariantMap{{"flarionHxt_major", 13}, {"flarionHxt_minor", 4}, {"flarionHxt_build", 5},
                           {"flarionHxt_url", url}}
            << "Newer Flarion HXT firmware version available"
            << "Your Flarion HXT has outdated firmware (vV12 build)\n\nWould you like to update to the latest version "
               "(v13.0.0)?"
            << url;
        // The minor and build that were never stored appear as 0, giving 9.0.0.
        QTest::newRow("Omnibridge") << ethernet(11, "R:8") << QVariantMap{{"obx_major", 9}, {"obx_url", url}}
                                    << "Newer Omnibridge firmware version available"
                                    << "Your Omnibridge has outdated firmware (vR:8)\n\nWould you like to update to "
                                       "the latest version (v9.0.0)?"
                                    << url;
        // A stored page of any kind makes the label a link, so the question still comes; the
        // address is judged only after Yes, and a file address is not opened.
        QTest::newRow("page that is no web page")
            << cuebox(0x010203, "1.2.3")
            << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", "file:///tmp/x.exe"}}
            << "Newer Cuebox 3 firmware version available"
            << "Your Cuebox 3 has outdated firmware (v1.2.3)\n\nWould you like to update to the latest version (v1.2.4)?"
            << "";
        QTest::newRow("up to date") << cuebox(0x010204, "1.2.4")
                                    << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}, {"cx3_url", url}}
                                    << "" << "" << "";
        // The release is newer, but without a page the label is no link, and a click on it does
        // nothing.
        QTest::newRow("newer, no page stored") << cuebox(0x010203, "1.2.3")
                                               << QVariantMap{{"cx3_major", 1}, {"cx3_minor", 2}, {"cx3_build", 4}}
                                               << "" << "" << "";
        QTest::newRow("Portiva Pro") << ControllerRow{Usb, 7, 0x0203, "2.3", QString()}
                                     << QVariantMap{{"cx3_major", 9}, {"cx3_url", url}} << "" << "" << "";
    }

    void firmwareQuestion()
    {
        QFETCH(ControllerRow, controller);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, opened);
        store(stored);
        TestDevice* device = registerController(controller);
        auto manager = managerWith(device);
        QLabel* label = ControllerBar::firmwareLabel(*manager);
        // Forgets what was recorded while the manager started, so that the first prompt below is
        // the one caused by the click. The answers are given after it, in
        // firmwareQuestionCancelled as well.
        bed.prompts->clear();
        bool pausedWhileOpening = false;
        bed.prompts->whilePageOpens = [&](const QUrl&) { pausedWhileOpening = manager->isPaused(); };
        bed.prompts->answerButton(QMessageBox::Yes);
        bed.prompts->answerUrl(true);

        // The click is handled before this call returns, including the question and the opening of
        // the page.
        QTest::mouseClick(label, Qt::LeftButton);
        // Covers the rows without a link: the answers are ready, yet nothing may ask for them.
        if (title.isEmpty()) {
            QVERIFY(bed.prompts->prompts().isEmpty());
            return;
        }
        const auto question = bed.prompts->prompts().at(0);
        QCOMPARE(question.title, title);
        QCOMPARE(question.text, text);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(openedPages(*bed.prompts), opened.isEmpty() ? QStringList{} : QStringList{opened});
        QCOMPARE(pausedWhileOpening, !opened.isEmpty());
        QVERIFY(!manager->isPaused());
    }

    void firmwareQuestionCancelled()
    {
        store({{"cx3_major", 2}, {"cx3_url", "http://downloads.example/page"}});
        auto manager = managerWith(registerController(cuebox(0x010203, "1.2.3")));
        bed.prompts->clear();
        bed.prompts->answerButton(QMessageBox::Cancel);
        // Called directly instead of through a click, to check the return value: false after
        // Cancel, and true below once the page has been opened.
        QVERIFY(!manager->promptFirmwareUpdate(2, 0, 0, "1.2.3", "Cuebox 3", "http://downloads.example/page"));
        QVERIFY(openedPages(*bed.prompts).isEmpty());
        bed.prompts->answerButton(QMessageBox::Yes);
        bed.prompts->answerUrl(true);
        QVERIFY(manager->promptFirmwareUpdate(2, 0, 0, "1.2.3", "Cuebox 3", "http://downloads.example/page"));
        // A single entry, which comes from the second call; the cancelled one added none.
        QCOMPARE(openedPages(*bed.prompts), QStringList{"http://downloads.example/page"});
    }

    void pointerOverTheLink()
    {
        store({{"cx3_major", 2}, {"cx3_url", "http://downloads.example/page"}});
        TestDevice* cuebox3 = registerController(cuebox(0x010203, "1.2.3"));
        auto manager = managerWith(cuebox3);
        QLabel* label = ControllerBar::firmwareLabel(*manager);
        // The events are sent straight to the label, so the test doesn't depend on where the real
        // pointer is.
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);

        // Entering the link puts a pointing hand on the application's cursor stack, and leaving
        // takes it off again, so the stack must be empty at the end.
        QApplication::sendEvent(label, &enter);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QApplication::sendEvent(label, &leave);
        QVERIFY(!QApplication::overrideCursor());

        // Over plain text nothing changes, and leaving it restores no cursor
        // that someone else set.
        manager->connectToController(registerController(ethernet(1, "1.05"))->getUid());
        QVERIFY(!label->font().underline());
        // Stands for a cursor set elsewhere. If leaving plain text restored a cursor without
        // having set one, this one would vanish; if entering set the hand, the shape would show
        // it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::sendEvent(label, &enter);
        QApplication::sendEvent(label, &leave);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
    }
};

// The moc file included behind this line is needed because the Q_OBJECT class is defined in a
// source file and not in a header.
VERDALO_TEST_MAIN(DeviceManagerUpdatesTest)
#include "tst_devicemanagerupdates.moc"
