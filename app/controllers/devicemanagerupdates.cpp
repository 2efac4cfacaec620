// What the controller manager makes of the updater's results: the log lines
// of every finished check, the offer of a newer program, the firmware label
// that turns into a link when newer firmware for the selected controller is
// known, and the question behind that link. The newest firmware of each
// family is kept in the settings, so a controller connected later is judged
// without a new fetch.

#include "controllers/devicemanager.h"

#include "ui_devicemanager.h"

#include "common/prompts.h"
#include "controllers/devicecodes.h"
#include "controllers/firmwarefamily.h"
#include "controllers/rigcoreinterface.h"
#include "update/updater.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QSettings>

namespace {

// The program's own version, as the version file's Gold releases are
// compared with it.
const uint ProgramMajor = 1;
const uint ProgramMinor = 4;
const uint ProgramRev = 6;
const uint ProgramBuild = 20120103;
// Handed to the updater together with the four numbers above in handleVDPFileDownloadSuccess; the
// firmware families pass their own updaterKey() and a packed version instead.
const char* const ProgramKey = "VerdaloPro";

// Sets the text colour for all three colour groups, so the label keeps it when its window loses
// focus or the label is disabled. With the active group alone, a link would change colour as soon
// as another window came to the front.
void setLabelColour(QWidget* label, const QColor& colour)
{
    QPalette palette = label->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The underline is more than decoration: eventFilter reads it back from the label's font to decide
// whether the label is a link and gets the hand cursor.
void setLabelUnderlined(QWidget* label, bool underlined)
{
    QFont font = label->font();
    font.setUnderline(underlined);
    label->setFont(font);
}

// A packed version holds one byte for each part: major in bits 16 to 23, minor in bits 8 to 15,
// build in bits 0 to 7. 0x010203 is therefore 1.2.3. Higher bits are masked away.
uint majorOf(quint64 packed)
{
    return uint((packed >> 16) & 0xFF);
}

uint minorOf(quint64 packed)
{
    return uint((packed >> 8) & 0xFF);
}

uint buildOf(quint64 packed)
{
    return uint(packed & 0xFF);
}

} // namespace

// Versions ------------------------------------------------------------------

bool DeviceManager::isNewerVersion(uint currentMajor, uint latestMajor, uint currentMinor, uint latestMinor,
                                   uint currentBuild, uint latestBuild)
{
    // The first part that differs decides, and later parts count only when all earlier ones are
    // equal. From 1.4.6 to 1.5.0 the minor decides and the result is true; from 2.0.0 to 1.9.9 the
    // major decides and it is false. Equal versions are not newer. The arguments come in pairs of
    // current and latest, all of the same type, so a swapped pair still compiles and reverses the
    // answer.
    if (currentMajor != latestMajor)
        return latestMajor > currentMajor;
    if (currentMinor != latestMinor)
        return latestMinor > currentMinor;
    return latestBuild > currentBuild;
}

// Reads a single revision number out of the version text and shifts it to the place of the major
// byte, so that it can be compared like a packed USB version. "V3 R:7" gives 7, packed as
// 0x070000, which majorOf, minorOf and buildOf read as 7.0.0.
qulonglong DeviceManager::getEthernetFWRevision(int uid)
{
    QString text = getDeviceProperty(uid, QStringLiteral("version_string")).toString();
    // "R:" wins over "V" when the text has both. The search is case sensitive and takes the first
    // occurrence; without either marker the text is parsed from its start.
    const QString marker = text.contains(QLatin1String("R:")) ? QStringLiteral("R:") : QStringLiteral("V");
    const int at = text.indexOf(marker);
    if (at >= 0)
        text = text.mid(at + marker.size());
    // Cuts at the first blank, since toUInt accepts only a complete number: "7 beta" would fail as
    // a whole, while "7" is read.
    text = text.section(QLatin1Char(' '), 0, 0);
    bool isNumber = false;
    const uint revision = text.toUInt(&isNumber);
    // Text that is no number counts as revision 0, which makes any stored release above 0.0.0 look
    // newer.
    return qulonglong(isNumber ? revision : 0) << 16;
}

// Brings both kinds of version into the same packed layout, so callers need not know how the
// family reports its firmware. The device type is not checked here; a property that does not
// convert to a number gives 0.
quint64 DeviceManager::firmwareVersionOf(const FirmwareFamily& family, int uid)
{
    if (family.usesEthernetRevision())
        return getEthernetFWRevision(uid);
    return getDeviceProperty(uid, QStringLiteral("firmware_version")).toULongLong();
}

// Compares the controller's version with the newest one kept in the settings, without asking the
// updater. It checks neither that the controller belongs to the family nor that a latest version
// was ever stored: checkForFirmwareUpdates adds both tests, and setFirmwareStr picks the family by
// the device type beforehand.
bool DeviceManager::newFirmwareAvailable(const FirmwareFamily& family, int uid)
{
    // A fake entry has no firmware of its own to judge.
    if (isFakeDevice(uid))
        return false;
    const quint64 version = firmwareVersionOf(family, uid);
    const FirmwareFamily::Version latest = family.storedLatest();
    return isNewerVersion(majorOf(version), latest.major, minorOf(version), latest.minor, buildOf(version),
                          latest.build);
}

// Logs the family's line about newer firmware and returns true only if it did so.
// handleNoFirmwareUpdateAvailable relies on that result to choose between this line and the one
// saying the firmware is the latest.
bool DeviceManager::checkForFirmwareUpdates(const FirmwareFamily& family, int uid)
{
    if (getDeviceType(uid) != family.deviceType() || !newFirmwareAvailable(family, uid) || !family.hasStoredLatest())
        return false;
    Q_EMIT logAppend(family.newerLine());
    return true;
}

// This and the next four bind the shared comparison to one family each. They return the bare
// answer and log nothing, unlike the checkFor... methods after them.
bool DeviceManager::newCX3FirmwareAvailable(int uid)
{
    return newFirmwareAvailable(FirmwareFamily::get(FirmwareFamily::Cuebox3), uid);
}

bool DeviceManager::newVPXFirmwareAvailable(int uid)
{
    return newFirmwareAvailable(FirmwareFamily::get(FirmwareFamily::VivraPlayer), uid);
}

bool DeviceManager::newLWProFirmwareAvailable(int uid)
{
    return newFirmwareAvailable(FirmwareFamily::get(FirmwareFamily::LinkwellPro), uid);
}

bool DeviceManager::newFlarionHXTFirmwareAvailable(int uid)
{
    return newFirmwareAvailable(FirmwareFamily::get(FirmwareFamily::FlarionHXT), uid);
}

bool DeviceManager::newOBXFirmwareAvailable(int uid)
{
    return newFirmwareAvailable(FirmwareFamily::get(FirmwareFamily::Omnibridge), uid);
}

// The logging counterparts: each returns false without a log line when the controller is of
// another family.
bool DeviceManager::checkForCX3Updates(int uid)
{
    return checkForFirmwareUpdates(FirmwareFamily::get(FirmwareFamily::Cuebox3), uid);
}

bool DeviceManager::checkForVPXUpdates(int uid)
{
    return checkForFirmwareUpdates(FirmwareFamily::get(FirmwareFamily::VivraPlayer), uid);
}

bool DeviceManager::checkForLWProUpdates(int uid)
{
    return checkForFirmwareUpdates(FirmwareFamily::get(FirmwareFamily::LinkwellPro), uid);
}

bool DeviceManager::checkForFlarionHXTUpdates(int uid)
{
    return checkForFirmwareUpdates(FirmwareFamily::get(FirmwareFamily::FlarionHXT), uid);
}

bool DeviceManager::checkForOBXUpdates(int uid)
{
    return checkForFirmwareUpdates(FirmwareFamily::get(FirmwareFamily::Omnibridge), uid);
}

// Firmware label --------------------------------------------------------------

void DeviceManager::showFirmwareLabelPlain()
{
    setLabelUnderlined(ui->firmwareVersionLabel, false);
    setLabelColour(ui->firmwareVersionLabel, Qt::black);
}

// Turns the label into a link only when a page address is stored under the given key; otherwise it
// stays as it is. It never takes a link away, so showFirmwareLabelPlain has to run first, as in
// setFirmwareStr.
void DeviceManager::convertToLink(QString settingsKey)
{
    if (QSettings().value(settingsKey, QString()).toString().isEmpty())
        return;
    setLabelUnderlined(ui->firmwareVersionLabel, true);
    setLabelColour(ui->firmwareVersionLabel, Qt::blue);
}

// Returns the controller's name, with the firmware version appended for USB, and brings the
// firmware label up to date on the way. handleFirmwareUpdateAvailable calls it for the label alone
// and drops the text.
QString DeviceManager::setFirmwareStr(int uID)
{
    QLabel* label = ui->firmwareVersionLabel;
    // Any link left from the controller shown before is removed first, also on the early return
    // below, which leaves the label's text alone.
    showFirmwareLabelPlain();
    QString result = getDeviceName(uID);
    if (isFakeDevice(uID) || allSupplies)
        return result;

    const int deviceType = getDeviceType(uID);
    // Null for a device type without a family. labelShown becomes true only in branches that have
    // tested family, and the dereference at the end depends on that.
    const FirmwareFamily* family = FirmwareFamily::forDeviceType(deviceType);
    bool labelShown = false;
    if (getInterfaceType(uID) == InterfaceType::Usb) {
        const QString firmware = getDeviceProperty(uID, QStringLiteral("firmware_version_string")).toString();
        result += tr(" (Firmware: v%1)").arg(firmware);
        if (deviceType == int(DeviceType::PortivaPro)) {
            label->setText(tr("Portiva Pro v%1").arg(firmware));
        } else if (deviceType == int(DeviceType::Tetherpod)) {
            label->setText(tr("Tetherpod v%1").arg(firmware));
        } else if (family && !family->usesEthernetRevision()) {
            // offerFirmwareDownload strips this same prefix to get the bare version back, so the
            // text has to remain the prefix followed by the version.
            label->setText(family->labelPrefix() + firmware);
            labelShown = true;
        }
    } else {
        const QString version = getDeviceProperty(uID, QStringLiteral("version_string")).toString();
        // The comparison uses the translated word and ignores case. A version that is not known
        // leaves the label empty and without a link.
        if (version.compare(tr("unknown"), Qt::CaseInsensitive) == 0) {
            label->clear();
        } else {
            label->setText(version);
            labelShown = family && family->usesEthernetRevision();
        }
    }
    // The label links to the family's download page once a version file
    // announced a newer release than the controller has.
    if (labelShown && newFirmwareAvailable(*family, uID))
        convertToLink(family->urlKey());
    return result;
}

// Gives the firmware label the behaviour of a link. Events are watched but not consumed: all of
// them go on to the base class at the end.
bool DeviceManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->firmwareVersionLabel) {
        switch (event->type()) {
        case QEvent::Enter:
            // Override cursors are stacked in Qt, so each one set needs exactly one restore.
            // linkCursorShown keeps a second Enter from stacking another.
            if (ui->firmwareVersionLabel->font().underline() && !linkCursorShown) {
                QApplication::setOverrideCursor(Qt::PointingHandCursor);
                linkCursorShown = true;
            }
            break;
        case QEvent::Leave:
            // Only the cursor set here: a busy cursor of someone else stays.
            if (linkCursorShown) {
                QApplication::restoreOverrideCursor();
                linkCursorShown = false;
            }
            break;
        // A click is passed on whether or not the label looks like a link; offerFirmwareDownload
        // decides again by itself. A selected controller without a family does nothing.
        case QEvent::MouseButtonPress:
            if (const FirmwareFamily* family = FirmwareFamily::forDeviceType(getDeviceType(currentUid)))
                offerFirmwareDownload(*family);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeviceManager::offerFirmwareDownload(const FirmwareFamily& family)
{
    const QString url = family.storedUrl();
    // Judged afresh on each click, because the stored version, the address or the selected
    // controller may have changed since the label was drawn.
    if (!newFirmwareAvailable(family, currentUid) || url.isEmpty())
        return;
    // The installed version is taken from the label's text rather than from the device, so the
    // question names exactly what the user sees.
    QString current = ui->firmwareVersionLabel->text();
    if (!family.labelPrefix().isEmpty())
        current.remove(family.labelPrefix());
    // The numbers shown come from offeredLatest(), whereas the decision above was made with
    // storedLatest().
    const FirmwareFamily::Version latest = family.offeredLatest();
    promptFirmwareUpdate(latest.major, latest.minor, latest.build, current, family.productName(), url);
}

// Returns true when the user agreed and the page was opened, which says nothing about the firmware
// having been installed.
bool DeviceManager::promptFirmwareUpdate(uint latestMajor, uint latestMinor, uint latestBuild,
                                         const QString& currentVersion, const QString& productName, const QString& url)
{
    // The first arg call fills %1 and %2 together, and each later one fills the lowest marker
    // left. The order major, minor, build must therefore stay: 2, 1 and 5 give "v2.1.5".
    const QMessageBox::StandardButton answer = Verdalo::Prompts::question(
        this, tr("Newer %1 firmware version available").arg(productName),
        tr("Your %1 has outdated firmware (v%2)\n\nWould you like to update to the latest version (v%3.%4.%5)?")
            .arg(productName, currentVersion)
            .arg(latestMajor)
            .arg(latestMinor)
            .arg(latestBuild),
        QMessageBox::Yes | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return false;
    // The program installs nothing itself: the user gets the download page.
    openWebPage(url);
    return true;
}

// Checks ----------------------------------------------------------------------

void DeviceManager::checkForUpdates()
{
    Updater* updater = Updater::instance();
    // The method may run repeatedly on the same updater. Without unique connections, every further
    // check would add another round of log lines and questions.
    const auto unique = Qt::UniqueConnection;
    connect(updater, &Updater::logAppend, this, &DeviceManager::logAppend, unique);

    connect(updater, &Updater::CX3FileDownloadSuccess, this, &DeviceManager::handleCX3FileDownloadSuccess, unique);
    connect(updater, &Updater::CX3UpdateAvailable, this, &DeviceManager::handleCX3UpdateAvailable, unique);
    connect(updater, &Updater::CX3NoUpdateAvailable, this, &DeviceManager::handleNoCX3UpdateAvailable, unique);
    connect(updater, &Updater::updateLatestCX3Version, this, &DeviceManager::handleCX3UpdateLatestVersion, unique);

    connect(updater, &Updater::VPXFileDownloadSuccess, this, &DeviceManager::handleVPXFileDownloadSuccess, unique);
    connect(updater, &Updater::VPXUpdateAvailable, this, &DeviceManager::handleVPXUpdateAvailable, unique);
    connect(updater, &Updater::VPXNoUpdateAvailable, this, &DeviceManager::handleNoVPXUpdateAvailable, unique);
    connect(updater, &Updater::updateLatestVPXVersion, this, &DeviceManager::handleVPXUpdateLatestVersion, unique);

    connect(updater, &Updater::LWProFileDownloadSuccess, this, &DeviceManager::handleLWProFileDownloadSuccess, unique);
    connect(updater, &Updater::LWProUpdateAvailable, this, &DeviceManager::handleLWProUpdateAvailable, unique);
    connect(updater, &Updater::LWProNoUpdateAvailable, this, &DeviceManager::handleNoLWProUpdateAvailable, unique);
    connect(updater, &Updater::updateLatestLWProVersion, this, &DeviceManager::handleLWProUpdateLatestVersion,
            unique);

    connect(updater, &Updater::FlarionHXTFileDownloadSuccess, this,
            &DeviceManager::handleFlarionHXTFileDownloadSuccess, unique);
    connect(updater, &Updater::FlarionHXTUpdateAvailable, this, &DeviceManager::handleFlarionHXTUpdateAvailable,
            unique);
    connect(updater, &Updater::FlarionHXTNoUpdateAvailable, this, &DeviceManager::handleNoFlarionHXTUpdateAvailable,
            unique);
    connect(updater, &Updater::updateLatestFlarionHXTVersion, this,
            &DeviceManager::handleFlarionHXTUpdateLatestVersion, unique);

    connect(updater, &Updater::OBXFileDownloadSuccess, this, &DeviceManager::handleOBXFileDownloadSuccess, unique);
    connect(updater, &Updater::OBXUpdateAvailable, this, &DeviceManager::handleOBXUpdateAvailable, unique);
    connect(updater, &Updater::OBXNoUpdateAvailable, this, &DeviceManager::handleNoOBXUpdateAvailable, unique);
    connect(updater, &Updater::updateLatestOBXVersion, this, &DeviceManager::handleOBXUpdateLatestVersion, unique);

    // The program itself has no signal for the latest version, since nothing about it is stored,
    // but it has one for a failed fetch.
    connect(updater, &Updater::VDPFileDownloadSuccess, this, &DeviceManager::handleVDPFileDownloadSuccess, unique);
    connect(updater, &Updater::VDPUpdateAvailable, this, &DeviceManager::handleVDPUpdateAvailable, unique);
    connect(updater, &Updater::VDPUnableToRetrieveFile, this, &DeviceManager::handleVDPUnableToRetrieveFile, unique);
    connect(updater, &Updater::VDPNoUpdateAvailable, this, &DeviceManager::handleNoVDPUpdateAvailable, unique);

    // Comes last, so that no signal emitted during the call is missed.
    updater->checkForUpdates(false, true);
}

// The program ---------------------------------------------------------------

void DeviceManager::handleVDPFileDownloadSuccess()
{
    Updater::instance()->checkForUpdate(QLatin1String(ProgramKey), ProgramMajor, ProgramMinor, ProgramRev,
                                        ProgramBuild);
}

void DeviceManager::handleVDPUpdateAvailable(QString version, QString url)
{
    // Logged before the question, which holds this method until the user answers.
    Q_EMIT logAppend(tr("** Finished checking for Verdalo Pro update. New verison available."));
    const QMessageBox::StandardButton answer = Verdalo::Prompts::question(
        this, tr("New version available"),
        tr("There is a newer version of Verdalo Pro available:\n\n v%1\n\nWould you like to update?").arg(version),
        QMessageBox::Yes | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        openWebPage(url);
}

void DeviceManager::handleNoVDPUpdateAvailable(QString version, QString url)
{
    // The message is built from the program's own constants, not from the arguments: the inner
    // tr() gives "1.4.6 build 20120103", which the outer one puts after the "v".
    Q_UNUSED(version)
    Q_UNUSED(url)
    Verdalo::Prompts::information(this, tr("No updates available"),
                                  tr("You have the latest version:\n\nv%1")
                                      .arg(tr("%1.%2.%3 build %4")
                                               .arg(ProgramMajor)
                                               .arg(ProgramMinor)
                                               .arg(ProgramRev)
                                               .arg(ProgramBuild)),
                                  QMessageBox::Ok);
}

void DeviceManager::handleVDPUnableToRetrieveFile()
{
    Verdalo::Prompts::information(this, tr("Network error"), tr("Network error retrieving update information."),
                                  QMessageBox::Ok);
}

// The firmware families -------------------------------------------------------

void DeviceManager::handleFirmwareFileDownloaded(const FirmwareFamily& family)
{
    // Whatever controller is selected when the file arrives is judged; a
    // controller of another family counts as version 0.
    Updater::instance()->checkForUpdate(family.updaterKey(), firmwareVersionOf(family, currentUid));
}

// Runs when the updater finds newer firmware. The log line and the label are judged against the
// stored version for the controller selected now, so another selection gets neither by mistake.
void DeviceManager::handleFirmwareUpdateAvailable(const FirmwareFamily& family, const QString& url)
{
    Q_EMIT logAppend(family.finishedLine());
    checkForFirmwareUpdates(family, currentUid);
    // Stored before the label is rebuilt: convertToLink leaves the label plain while the address
    // setting is empty.
    family.storeUrl(url);
    setFirmwareStr(currentUid);
}

// The updater's answer is checked again against the stored version, and exactly one of the two
// closing lines is logged: newer firmware or latest firmware. The address is kept here too, but
// the label is not redrawn until the next setFirmwareStr.
void DeviceManager::handleNoFirmwareUpdateAvailable(const FirmwareFamily& family, const QString& url)
{
    Q_EMIT logAppend(family.finishedLine());
    family.storeUrl(url);
    if (!checkForFirmwareUpdates(family, currentUid))
        Q_EMIT logAppend(family.latestLine());
}

// The slots from here on carry no logic of their own; each one names its family and forwards to
// the shared handler, so a change of behaviour belongs there.
void DeviceManager::handleCX3FileDownloadSuccess()
{
    handleFirmwareFileDownloaded(FirmwareFamily::get(FirmwareFamily::Cuebox3));
}

void DeviceManager::handleVPXFileDownloadSuccess()
{
    handleFirmwareFileDownloaded(FirmwareFamily::get(FirmwareFamily::VivraPlayer));
}

void DeviceManager::handleLWProFileDownloadSuccess()
{
    handleFirmwareFileDownloaded(FirmwareFamily::get(FirmwareFamily::LinkwellPro));
}

void DeviceManager::handleFlarionHXTFileDownloadSuccess()
{
    handleFirmwareFileDownloaded(FirmwareFamily::get(FirmwareFamily::FlarionHXT));
}

void DeviceManager::handleOBXFileDownloadSuccess()
{
    handleFirmwareFileDownloaded(FirmwareFamily::get(FirmwareFamily::Omnibridge));
}

// Writes the version that newFirmwareAvailable later reads. All four numbers are handed over, but
// isNewerVersion compares only major, minor and build, so a release differing in rev alone does
// not count as newer.
void DeviceManager::handleCX3UpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build)
{
    FirmwareFamily::get(FirmwareFamily::Cuebox3).storeLatest(major, minor, rev, build);
}

void DeviceManager::handleVPXUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build)
{
    FirmwareFamily::get(FirmwareFamily::VivraPlayer).storeLatest(major, minor, rev, build);
}

void DeviceManager::handleLWProUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build)
{
    FirmwareFamily::get(FirmwareFamily::LinkwellPro).storeLatest(major, minor, rev, build);
}

void DeviceManager::handleFlarionHXTUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build)
{
    FirmwareFamily::get(FirmwareFamily::FlarionHXT).storeLatest(major, minor, rev, build);
}

void DeviceManager::handleOBXUpdateLatestVersion(quint32 major, quint32 minor, quint32 rev, quint32 build)
{
    FirmwareFamily::get(FirmwareFamily::Omnibridge).storeLatest(major, minor, rev, build);
}

// The version text is ignored in these slots, as the comparison and the question use the stored
// numbers; only the address is passed on.
void DeviceManager::handleCX3UpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::Cuebox3), url);
}

void DeviceManager::handleVPXUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::VivraPlayer), url);
}

void DeviceManager::handleLWProUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::LinkwellPro), url);
}

void DeviceManager::handleFlarionHXTUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::FlarionHXT), url);
}

void DeviceManager::handleOBXUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::Omnibridge), url);
}

// Same signature as the slots above, but leads to the handler that may log the latest-firmware
// line.
void DeviceManager::handleNoCX3UpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleNoFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::Cuebox3), url);
}

void DeviceManager::handleNoVPXUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleNoFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::VivraPlayer), url);
}

void DeviceManager::handleNoLWProUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleNoFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::LinkwellPro), url);
}

void DeviceManager::handleNoFlarionHXTUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleNoFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::FlarionHXT), url);
}

void DeviceManager::handleNoOBXUpdateAvailable(QString version, QString url)
{
    Q_UNUSED(version)
    handleNoFirmwareUpdateAvailable(FirmwareFamily::get(FirmwareFamily::Omnibridge), url);
}
