// The firmware update of the Portiva Pro, whose image travels with the
// program: the offer when an interface with older firmware is connected,
// and the upload through the device library with its progress dialog.

#include "controllers/devicemanager.h"

#include "common/prompts.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/rigcoreinterface.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The upload buffer of the interface: a usable image is exactly this long
// (the interface sends the first 6144 bytes of what it is given).
const int PVProImageBufferSize = 6144;
const int SecondsAfterUpload = 3;

} // namespace

void DeviceManager::checkForPVProUpdates(int uid)
{
    const uint firmware = getDeviceProperty(uid, QStringLiteral("firmware_version")).toUInt();
    const uint major = (firmware >> 8) & 0xFF;
    const uint minor = firmware & 0xFF;
    if (major > pvProFirmwareMajor || (major == pvProFirmwareMajor && minor >= pvProFirmwareMinor))
        return;

    // While the offer and the upload run, the interface stays connected.
    pvProUpdateUid = uid;
    Q_EMIT pushSplashDlgBack();
    if (uid == currentUid)
        updatePortsMenu(uid);

    const QMessageBox::StandardButton answer = Verdalo::Prompts::question(
        this, tr("Newer Portiva Pro firmware version available"),
        tr("Your Portiva Pro has firmware version %1.%2.\n\nThe latest version is %3.%4.\n\nWould you like to update?")
            .arg(major)
            .arg(minor)
            .arg(pvProFirmwareMajor)
            .arg(pvProFirmwareMinor),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        QCoreApplication::processEvents();
        if (uploadPVProFirmware(uid)) {
            Verdalo::Prompts::information(this, tr("Update Successful"),
                                          tr("Your Portiva Pro has been successfully updated to version %1.%2.")
                                              .arg(pvProFirmwareMajor)
                                              .arg(pvProFirmwareMinor),
                                          QMessageBox::Ok);
        } else {
            Verdalo::Prompts::information(this, tr("Update Failed"),
                                          tr("There was a problem updating your Portiva Pro."), QMessageBox::Ok);
        }
    } else if (pvProUpdateUid != currentUid) {
        // Offered for an interface that is no longer selected.
        pvProUpdateUid = NoControllerUid;
        disconnectFromUSBDevice(uid, true);
    }
    if (getCurrentDeviceProperty(QStringLiteral("device_type")).toUInt() == DeviceType::PortivaPro && uid == currentUid)
        setFirmwareStr(uid);
    pvProUpdateUid = NoControllerUid;
}

bool DeviceManager::readPVProFirmwareImage(QByteArray& image)
{
    QFile file(tr("./PVProFirmware/rdm_203.bin"));
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(tr("../PVProFirmware/rdm_203.bin"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
    }
    const qint64 size = file.size();
    // A file larger than the upload buffer is not this interface's image:
    // refused rather than cut or written past the buffer.
    if (size > PVProImageBufferSize)
        return false;
    image = file.read(PVProImageBufferSize);
    return image.size() == size;
}

void DeviceManager::finishPVProUpload(int uid)
{
    paused = false;
    if (uid == pvProUpdateUid && uid != currentUid) {
        pvProUpdateUid = NoControllerUid;
        disconnectFromUSBDevice(uid, true);
    }
}

bool DeviceManager::uploadPVProFirmware(int uid)
{
    paused = true;
    QByteArray image;
    if (!readPVProFirmwareImage(image)) {
        finishPVProUpload(uid);
        return false;
    }

    auto* dialog = new QDialog(this, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setModal(true);
    dialog->setWindowTitle(tr("Verdalo Pro"));
    auto* layout = new QVBoxLayout(dialog);
    firmwareProgressBar = new QProgressBar(dialog);
    firmwareProgressBar->setRange(0, 100);
    layout->addWidget(firmwareProgressBar);
    auto* label = new QLabel(tr("Updating Portiva Pro firmware, please wait..."), dialog);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    firmwareProgressDialog = dialog;
    connect(rigcoreInterface, &RigcoreInterface::updateFirmwareProgress, this, &DeviceManager::updateFirmwareProgress,
            Qt::UniqueConnection);
    dialog->raise();
    dialog->activateWindow();
    dialog->show();

    // The whole upload runs inside this call; its progress signals move the
    // bar meanwhile.
    const int result = rigcoreInterface->updatePVProFirmware(uid, image.data(), image.size());
    if (result != 0) {
        // The interface restarts with its new firmware.
        sleepSeconds(SecondsAfterUpload);
        dialog->hide();
    }
    firmwareProgressBar = nullptr;
    firmwareProgressDialog = nullptr;
    delete dialog;
    finishPVProUpload(uid);
    return result != 0;
}

void DeviceManager::updateFirmwareProgress(int progress)
{
    if (!firmwareProgressDialog || !firmwareProgressBar)
        return;
    firmwareProgressBar->setValue(progress);
    QCoreApplication::processEvents();
}
