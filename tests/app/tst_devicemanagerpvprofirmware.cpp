// The firmware update of the Portiva Pro: when it is offered, where the image
// is read from, what reaches the device library, the progress dialog, and
// how the offer and the upload end. Runs in a folder of its own so that the
// image's place relative to the working folder can be chosen per case.

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "managertestbed.h"
#include "testcontrollers.h"
#include "testdevice.h"
#include "testenvironment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;
using Verdalo::Testing::makeTestController;

namespace {

// The three titles also serve as row data: upload() compares its outcome column with Success to
// choose the expected text of the last box and to know whether the wait after the upload is due.
const QString Offer = QStringLiteral("Newer Portiva Pro firmware version available");
const QString Success = QStringLiteral("Update Successful");
const QString Failure = QStringLiteral("Update Failed");

// Fills the image with the low byte of i * 7 + 3, so it starts 3, 10, 17. As 7 is odd, the pattern
// repeats after 256 bytes, and a copy that is shifted by less than that, or cut short, fails the
// byte comparison in upload().
QByteArray imageOfSize(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 + 3);
    return image;
}

// Returns false when the folder or the file can't be made or the write comes up short, so callers
// wrap it in QVERIFY. The file is flushed and closed when the local QFile goes out of scope, which
// is before the manager looks for it.
bool writeImage(const QString& folder, const QByteArray& image)
{
    if (!QDir(folder).mkpath(QStringLiteral("PVProFirmware")))
        return false;
    QFile file(folder + QStringLiteral("/PVProFirmware/rdm_203.bin"));
    return file.open(QIODevice::WriteOnly) && file.write(image) == image.size();
}

} // namespace

// Each case registers a fake device, queues the answers to the prompts and then makes one call on
// a local DeviceManager. The prompts open inside that call, so answers, results and hooks have to
// be in place beforehand; the recorded prompts and library calls are compared afterwards.
class DeviceManagerPVProFirmwareTest : public QObject
{
    Q_OBJECT

    ManagerTestBed bed;
    // Held by pointer so that init() can make a fresh folder for each row and cleanup() can delete
    // it at a chosen moment.
    std::unique_ptr<QTemporaryDir> place;
    QString previousFolder;

    // Takes the version as one number with the major part above the low byte: 0x0202 is 2.2. The
    // device is known to FakeRigcore on return, so its uid can be passed straight to the manager.
    TestDevice* portivaPro(int firmware)
    {
        TestDevice* device = makeTestController(this, InterfaceType::Usb, DeviceType::PortivaPro, 1);
        device->setDeviceName("Portiva Pro: 0A1B2C3D");
        device->setProperty("firmware_version", firmware);
        // For 0x0109 the shift gives 1 and the mask gives 9, so the string is "1.9" and agrees
        // with the numeric property.
        device->setProperty("firmware_version_string", QStringLiteral("%1.%2").arg(firmware >> 8).arg(firmware & 0xFF));
        FakeRigcore::addDevice(device);
        return device;
    }

    // Lies one level below the temporary folder, so that "one folder up" from the working folder
    // is still inside it and is removed with it.
    QString workFolder() const { return place->path() + QStringLiteral("/work"); }

private Q_SLOTS:
    void init()
    {
        bed.start();
        place = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(place->path()).mkpath("work"));
        // Has to be read before the working folder changes, as cleanup() returns to it.
        previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workFolder()));
    }

    void cleanup()
    {
        // Leave the temporary folder before deleting it: Windows refuses to remove a folder that
        // is a process's current one, and elsewhere the process would be left in a folder that is
        // gone.
        QDir::setCurrent(previousFolder);
        place.reset();
        bed.stop();
    }

    // The rows surround the image's version, 2.3 or 0x0203. 1.9 has the higher minor part and 3.0
    // the lower one, so a comparison of the minor parts alone would get both wrong.
    void offer_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("offered");
        QTest::newRow("2.2") << 0x0202 << true;
        QTest::newRow("1.9") << 0x0109 << true;
        QTest::newRow("2.3, the image's own") << 0x0203 << false;
        QTest::newRow("2.4") << 0x0204 << false;
        QTest::newRow("3.0") << 0x0300 << false;
    }

    void offer()
    {
        QFETCH(int, firmware);
        QFETCH(bool, offered);
        TestDevice* device = portivaPro(firmware);
        DeviceManager manager;
        manager.init();
        QSignalSpy splash(&manager, &DeviceManager::pushSplashDlgBack);
        // Queued for all rows; where nothing is offered no box opens and the answer stays unused.
        bed.prompts->answerButton(QMessageBox::No);

        manager.connectToController(device->getUid());
        QCOMPARE(splash.count(), offered ? 1 : 0);
        QCOMPARE(bed.prompts->titles(), offered ? QStringList{Offer} : QStringList{});
        // The title comparison above has already ended the case if no prompt was recorded, so
        // at(0) is valid here.
        if (offered) {
            const auto question = bed.prompts->prompts().at(0);
            QCOMPARE(question.text, QStringLiteral("Your Portiva Pro has firmware version %1.%2.\n\nThe latest version "
                                                   "is 2.3.\n\nWould you like to update?")
                                        .arg(firmware >> 8)
                                        .arg(firmware & 0xFF));
            QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        }
        // Declined for the selected interface: it stays connected.
        QCOMPARE(FakeRigcore::callCount("updateEnttecFirmware"), 0);
        QVERIFY(device->property("connected").toBool());
        QCOMPARE(DeviceManagerTestAccess::firmwareUpdateUid(manager), int(DeviceManager::NoControllerUid));
        QVERIFY(DeviceManagerTestAccess::isConnected(manager));
    }

    // An empty imageFolder means the parent of the working folder, and "nowhere" writes no image.
    // A handedOver of -1 means the library must not be called at all, so accepted has no effect in
    // those rows. 6144 bytes is the largest size that gets through; 6145 ends in failure before
    // the call.
    void upload_data()
    {
        QTest::addColumn<QString>("imageFolder");
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("handedOver");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("image beside the program") << "work" << 6144 << 1 << 6144 << Success;
        QTest::newRow("image one folder up") << "" << 6144 << 1 << 6144 << Success;
        QTest::newRow("the interface refuses it") << "work" << 6144 << 0 << 6144 << Failure;
        QTest::newRow("no image") << "nowhere" << 6144 << 1 << -1 << Failure;
        QTest::newRow("image larger than the upload buffer") << "work" << 6145 << 1 << -1 << Failure;
        QTest::newRow("a smaller image is the interface's to judge") << "work" << 100 << 0 << 100 << Failure;
    }

    void upload()
    {
        QFETCH(QString, imageFolder);
        QFETCH(int, imageSize);
        QFETCH(int, accepted);
        QFETCH(int, handedOver);
        QFETCH(QString, outcome);
        const QByteArray image = imageOfSize(imageSize);
        if (imageFolder != QLatin1String("nowhere"))
            QVERIFY(writeImage(imageFolder.isEmpty() ? place->path() : workFolder(), image));
        TestDevice* device = portivaPro(0x0202);
        DeviceManager manager;
        manager.init();
        FakeRigcore::setResult("updateEnttecFirmware", accepted);

        // What the upload looks like from inside the library's call.
        bool pausedDuringUpload = false;
        // Starts at -1, a value the later comparison with 40 can't accept, so a bar that was
        // missing during the call is noticed.
        int barAfterProgress = -1;
        QString dialogTitle;
        QString dialogText;
        bool dialogShown = false;
        // The action runs while the manager is inside the library call, the one moment when the
        // dialog and the pause can be seen. It just records values in locals, because a failing
        // QCOMPARE in a lambda would return from the lambda and not from the case.
        FakeRigcore::setAction("updateEnttecFirmware", [&] {
            pausedDuringUpload = manager.isPaused();
            Q_EMIT FakeRigcore::facade().updateFirmwareProgress(40);
            auto* bar = manager.findChild<QProgressBar*>();
            if (!bar)
                return;
            barAfterProgress = bar->value();
            auto* dialog = qobject_cast<QDialog*>(bar->parentWidget());
            dialogTitle = dialog->windowTitle();
            dialogShown = dialog->isVisible() && dialog->isModal()
                && dialog->windowFlags().testFlag(Qt::FramelessWindowHint)
                && dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            dialogText = dialog->findChild<QLabel*>()->text();
        });
        // Answers are used in the order the boxes open: Yes accepts the offer, Ok closes the box
        // with the outcome.
        bed.prompts->answerButton(QMessageBox::Yes);
        bed.prompts->answerButton(QMessageBox::Ok);

        manager.connectToController(device->getUid());
        QCOMPARE(bed.prompts->titles(), (QStringList{Offer, outcome}));
        const auto box = bed.prompts->prompts().at(1);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, outcome == Success ? QStringLiteral("Your Portiva Pro has been successfully updated to version 2.3.")
                                              : QStringLiteral("There was a problem updating your Portiva Pro."));

        const QList<FakeRigcore::Call> uploads = FakeRigcore::calls("updateEnttecFirmware");
        QCOMPARE(uploads.size(), handedOver < 0 ? 0 : 1);
        if (handedOver >= 0) {
            QCOMPARE(uploads.at(0).arguments.at(0).toInt(), device->getUid());
            // The call must carry the image unchanged and unpadded: the 100 byte row expects
            // exactly 100 bytes, not a buffer filled up to 6144.
            QCOMPARE(uploads.at(0).arguments.at(1).toByteArray(), image.left(handedOver));
            QVERIFY(pausedDuringUpload);
            QCOMPARE(barAfterProgress, 40);
            QCOMPARE(dialogTitle, QStringLiteral("Verdalo Pro"));
            QCOMPARE(dialogText, QStringLiteral("Updating Portiva Pro firmware, please wait..."));
            QVERIFY(dialogShown);
        }
        // The interface restarts after a successful upload.
        QCOMPARE(bed.sleeps->waits().contains(3000), outcome == Success);
        // These hold for all rows, so dialog, pause and update uid must be cleared on the early
        // failures as well as after a finished upload.
        QVERIFY(!manager.findChild<QProgressBar*>());
        QVERIFY(!manager.findChild<QDialog*>());
        QVERIFY(!manager.isPaused());
        QCOMPARE(DeviceManagerTestAccess::firmwareUpdateUid(manager), int(DeviceManager::NoControllerUid));
        // Progress that comes late moves nothing.
        Q_EMIT FakeRigcore::facade().updateFirmwareProgress(80);
    }

    void offerForAnInterfaceThatIsNotSelected_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("declined") << int(QMessageBox::No) << QStringList{Offer};
        QTest::newRow("accepted") << int(QMessageBox::Yes) << QStringList{Offer, Success};
    }

    // Here the Portiva Pro is open but another device is the selected one. The offer has to keep
    // it connected while the box waits, and close it afterwards without changing the selection,
    // whichever answer is given.
    void offerForAnInterfaceThatIsNotSelected()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, titles);
        QVERIFY(writeImage(workFolder(), imageOfSize(6144)));
        TestDevice* supply = makeTestController(this, InterfaceType::Raylink, 1, 1);
        FakeRigcore::addDevice(supply);
        TestDevice* device = portivaPro(0x0202);
        DeviceManager manager;
        manager.init();
        DeviceManagerTestAccess::setKnownControllers(manager, {supply->getUid(), device->getUid()});
        manager.connectToController(supply->getUid());
        // Opened directly through the facade, since the manager has just been connected to the
        // other device.
        QVERIFY(FakeRigcore::facade().usbConnect(device->getUid()));
        FakeRigcore::setResult("updateEnttecFirmware", 1);
        // While the offer waits, the interface stays connected whatever
        // else closes connections.
        bool keptOpen = false;
        // Called while a box is open. Other titles are skipped, because the box with the outcome
        // would otherwise overwrite keptOpen with a later state.
        bed.prompts->whileBoxIsOpen = [&](const QString& title) {
            if (title != Offer)
                return;
            // Asks for the disconnection in the middle of the offer; the request must leave the
            // device connected.
            manager.disconnectFromUSBDevice(device->getUid(), true);
            keptOpen = device->property("connected").toBool();
        };
        bed.prompts->answerButton(QMessageBox::StandardButton(answer));
        // Needed when the update is accepted; after No there is no second box and this answer is
        // left over.
        bed.prompts->answerButton(QMessageBox::Ok);

        manager.checkForPVProUpdates(device->getUid());
        QCOMPARE(bed.prompts->titles(), titles);
        QVERIFY(keptOpen);
        // Then it is closed: nothing else uses it.
        QVERIFY(!device->property("connected").toBool());
        QCOMPARE(DeviceManagerTestAccess::firmwareUpdateUid(manager), int(DeviceManager::NoControllerUid));
        QCOMPARE(manager.getCurrentDeviceUID(), supply->getUid());
    }
};

// The moc include below is required because the Q_OBJECT class is defined in this source file and
// not in a header.
VERDALO_TEST_MAIN(DeviceManagerPVProFirmwareTest)
#include "tst_devicemanagerpvprofirmware.moc"
