// The fixture configuration frame's selection of a fixture: the typed serial,
// the byte-by-byte search, the discovery with its wait dialog, and the
// fixture list file.

#include "fixtureconfig/fixtureconfigurationframe.h"

#include "common/fixtureclassifiers.h"
#include "common/fixturelistcsv.h"
#include "common/latin1file.h"
#include "common/lightbyserialframe.h"
#include "common/progressdialog.h"
#include "common/prompts.h"
#include "common/serialnumbers.h"
#include "common/settingskeys.h"
#include "common/unwrittenfilewarning.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

namespace {

// The wait ends this long after the last reply or progress report.
const int DiscoveryWaitMs = 4500;
const int WaitDialogSteps = 5;

} // namespace

// Serial tabs -------------------------------------------------------------------

void FixtureConfigurationFrame::showPreferredAddressingTab()
{
    // The choice rests on which tabs are enabled at this moment, so callers update the pages for
    // the new selection first.
    const bool pageUsable = ui.addressingTab->isTabEnabled(FixturePageTab);
    ui.addressingTab->setCurrentIndex(pageUsable ? FixturePageTab : DmxAddressTab);
}

// Each tab names a fixture in its own way, so changing the tab changes the selection: the old
// values are wiped before the new fixture is lit and read.
void FixtureConfigurationFrame::on_serialNumberTab_currentChanged(int inNewTabIndex)
{
    makeCurrentValuesUnknown();
    quint64 sn = 0;
    switch (inNewTabIndex) {
    case ManualTab: {
        setProgramAllEnabled(false);
        const bool parsed = serialFromLineEdit(sn, ui.SN_lineEdit);
        deviceManager->identifyFixture(sn);
        updatePagesForSelection(parsed, frameLeft);
        readCurrentValues(sn);
        break;
    }
    case SearchTab: {
        setProgramAllEnabled(false);
        // The third box opens the fourth and last byte, so its tick means that the whole serial is
        // given. With fewer bytes no values are read.
        const bool complete = ui.s3_checkBox->isChecked();
        updatePagesForSelection(complete, frameLeft);
        computeSearchSerialNumber();
        if (complete && getSelectedSerial(sn))
            readCurrentValues(sn);
        break;
    }
    case DiscoverTab:
        setProgramAllEnabled(true);
        if (ui.serialCombo->count() > 0) {
            getSelectedSerial(sn);
            deviceManager->identifyFixture(sn);
            updatePagesForSelection(true, frameLeft);
            if (sn != 0)
                readCurrentValues(sn);
        } else {
            updatePagesForSelection(false, frameLeft);
            deviceManager->identifyFixture(0);
            if (isUsbController()) {
                // A USB interface cannot read the LED mode back, so what
                // this run set is all the frame will ever know.
                const QList<quint64> keptFixedMode = fixedModeList;
                discoverFixtures();
                fixedModeList = keptFixedMode;
            } else {
                discoverFixtures();
            }
        }
        break;
    default:
        qDebug() << "Unknown serial addressing mode tab";
        break;
    }
    showPreferredAddressingTab();
    focusSerialEntry();
    QCoreApplication::processEvents();
}

// Runs on each change of the text, so a serial being typed counts as invalid until
// serialFromLineEdit accepts it. A Flarion HXT serial gets the valid icon, yet its pages stay
// closed as if nothing were selected.
void FixtureConfigurationFrame::on_SN_lineEdit_textChanged(QString)
{
    makeCurrentValuesUnknown();
    quint64 sn = 0;
    const bool parsed = serialFromLineEdit(sn, ui.SN_lineEdit);
    updatePagesForSelection(parsed && !isFlarionHXTFixture(sn), frameLeft);
    if (parsed) {
        if (isFlarionHXTFixture(sn))
            Q_EMIT logMessage(tr("** Note: This fixture type (Flarion HXT) cannot be configured using the currently "
                                 "selected controller."));
        else if (isPellisFixture(sn))
            Q_EMIT logMessage(
                tr("** Note: This fixture type (Pellis) cannot be configured using the currently selected controller."));
        ui.SN_valid_icon->setPixmap(snValidPixmap);
        // Lets the icon be painted before readCurrentValues, which can sleep between its requests
        // and would hold the repaint back.
        QCoreApplication::processEvents();
        readCurrentValues(sn);
        showPreferredAddressingTab();
    } else {
        ui.SN_valid_icon->setPixmap(snInvalidPixmap);
    }
    deviceManager->identifyFixture(sn);
}

// Search ------------------------------------------------------------------------

void FixtureConfigurationFrame::on_s1_checkBox_stateChanged(int state)
{
    // The three boxes form a chain: a tick opens the next byte and, where there is one, the next
    // box. An untick passes releaseSearchBytes the number of bytes that stay in use: 1 here, 2 for
    // the second box.
    if (state == Qt::Checked) {
        ui.s2_checkBox->setEnabled(true);
        ui.byte2Widget->setEnabled(true);
        focusHexBox(2);
    } else {
        releaseSearchBytes(1);
    }
    computeSearchSerialNumber();
}

void FixtureConfigurationFrame::on_s2_checkBox_stateChanged(int state)
{
    if (state == Qt::Checked) {
        // Covers a direct call with Checked while the box is still clear. The box is brought into
        // line with its signals blocked, or setChecked would enter this slot a second time.
        if (!ui.s2_checkBox->isChecked()) {
            const QSignalBlocker block(ui.s2_checkBox);
            ui.s2_checkBox->setChecked(true);
        }
        ui.s3_checkBox->setEnabled(true);
        ui.byte3Widget->setEnabled(true);
        focusHexBox(3);
    } else {
        releaseSearchBytes(2);
    }
    computeSearchSerialNumber();
}

void FixtureConfigurationFrame::on_s3_checkBox_stateChanged(int state)
{
    const bool checked = state == Qt::Checked;
    if (ui.s3_checkBox->isChecked() != checked) {
        const QSignalBlocker block(ui.s3_checkBox);
        ui.s3_checkBox->setChecked(checked);
    }
    ui.byte4Widget->setEnabled(checked);
    focusHexBox(checked ? 4 : 3);
    updatePagesForSelection(checked, frameLeft);
    computeSearchSerialNumber();
}

// A partial serial changes the light alone. A complete one, marked by the third box, also sets the
// addressing tabs, the read buttons and the warning for that fixture before the frame is sent.
void FixtureConfigurationFrame::computeSearchSerialNumber()
{
    quint64 sn = 0;
    // The serial of whichever tab is shown: the boxes also change while
    // another tab shows (a reset empties them), and the fixture named there
    // stays the one lit. Without one (a malformed typed serial, an empty
    // list) every fixture is released.
    if (!getSelectedSerial(sn)) {
        offerAddressTabsOnly();
        sendSearchLightUp(0, true, true, true, true);
        return;
    }
    if (ui.s3_checkBox->isChecked()) {
        makeCurrentValuesUnknown();
        ui.addressingTab->setEnabled(true);
        const bool raylink = currentInterfaceType() == int(InterfaceType::Raylink);
        // For this type on Raylink the resolution tab depends on the fixture's firmware, so the
        // serial alone cannot settle it and checkFirmwareForResolution decides.
        if (raylink && DeviceManager::isFixtureType72(sn)) {
            checkFirmwareForResolution(sn);
        } else if (isFlarionHXTFixture(sn)) {
            ui.addressingTab->setEnabled(false);
            Q_EMIT logMessage(tr("** Note: This fixture type (Flarion HXT) cannot be configured using the currently "
                                 "selected controller."));
        } else if (isPellisFixture(sn)) {
            ui.addressingTab->setEnabled(false);
            Q_EMIT logMessage(
                tr("** Note: This fixture type (Pellis) cannot be configured using the currently selected controller."));
        } else {
            setAddressingTabs(isResolutionProgrammable(sn), true, isRdmUid(sn));
        }
        enableReadButtons(sn, raylink && !fixedModeList.contains(sn));
        ui.hxtWarningLabel->setVisible(fixedModeList.contains(sn));
    }
    // The first byte takes part in each search and every tick adds one more. With just the first
    // box ticked the masks are true, true, false, false.
    sendSearchLightUp(sn, true, ui.s1_checkBox->isChecked(), ui.s2_checkBox->isChecked(),
                      ui.s3_checkBox->isChecked());
}

void FixtureConfigurationFrame::sendSearchLightUp(quint64 sn, bool mask1, bool mask2, bool mask3, bool mask4)
{
    const QByteArray frame = LightBySerialFrame::build(sn, mask1, mask2, mask3, mask4);
    deviceManager->sendBuffer(LightBySerialFrame::StartCode, reinterpret_cast<const unsigned char*>(frame.constData()),
                              frame.size());
}

// Discovery ---------------------------------------------------------------------

void FixtureConfigurationFrame::forgetDiscoveredFixtures()
{
    // The list, the repeat test and Export always agree: a fixture that is
    // no longer listed is neither skipped as a repeat nor exported.
    discoveredSerials.clear();
    discoveredSerialSet.clear();
    // Clearing a filled combo emits currentIndexChanged(-1), so on_serialCombo_currentIndexChanged
    // runs inside this call and releases the lit fixture. Both lists are already empty by then.
    ui.serialCombo->clear();
    ui.saveButton->setEnabled(false);
}

void FixtureConfigurationFrame::clearSerialCombo()
{
    forgetDiscoveredFixtures();
}

void FixtureConfigurationFrame::discoverFixtures()
{
    fixedModeList.clear();
    forgetDiscoveredFixtures();
    updatePagesForSelection(false, true);
    // A discovery begun while a wait is still shown joins it: the same dialog stays and the timer
    // is not started anew here.
    if (!waitDialog) {
        openWaitDialog();
        if (!discoveryTimer) {
            discoveryTimer = new QTimer(this);
            discoveryTimer->setObjectName(QStringLiteral("discoveryTimer"));
            connect(discoveryTimer, &QTimer::timeout, this, &FixtureConfigurationFrame::closeWaitDlg);
        }
        discoveryTimer->start(DiscoveryWaitMs);
    }
    // Sent after the dialog and the timer are set up, so that even an immediate reply can step the
    // one and restart the other.
    deviceManager->currentDeviceDiscoverLights();
}

void FixtureConfigurationFrame::openWaitDialog()
{
    // The guard is set before the dialog runs any event: a progress report
    // arriving while it is being shown finds it and makes no second one.
    waitDialog = makeProgressDialog(tr("Please wait. Discovering fixtures..."), WaitDialogSteps, this);
    waitDialog->setObjectName(QStringLiteral("waitDialog"));
    showProgressDialog(waitDialog);
}

// Returns true only if Cancel was pressed on the dialog that is still the current wait; the
// callers then dismiss it.
bool FixtureConfigurationFrame::stepWaitDialog()
{
    if (!waitDialog)
        return false;
    // Stepping runs the event loop, in which the time-out, Cancel, leaving
    // the frame or another report may end the wait. While any step is under
    // way an ended dialog is only hidden and kept, so the dialog being
    // stepped lives until its step returns; the pointer is read again after.
    QProgressDialog* stepped = waitDialog.data();
    // A counter and not a flag, because steps nest. If report B arrives while report A is
    // stepping, the count goes 1, 2, 1, 0, and a dialog dismissed inside B is deleted only once A
    // is back at 0.
    ++stepsUnderWay;
    const bool cancelled = stepProgressDialog(stepped);
    --stepsUnderWay;
    if (stepsUnderWay == 0) {
        for (const QPointer<QProgressDialog>& ended : qAsConst(endedWaitDialogs)) {
            if (ended)
                ended->deleteLater();
        }
        endedWaitDialogs.clear();
    }
    // The wait may have ended during the step and a new one may have begun. A Cancel pressed on
    // the old dialog must not end the new wait.
    return cancelled && stepped == waitDialog.data();
}

void FixtureConfigurationFrame::dismissWaitDialog()
{
    QProgressDialog* dialog = waitDialog.data();
    // Emptied before the dialog is hidden, so that code running meanwhile already sees no wait and
    // a new discovery can open its own dialog.
    waitDialog.clear();
    if (!dialog)
        return;
    dialog->hide();
    if (stepsUnderWay > 0)
        endedWaitDialogs.append(dialog);
    else
        dialog->deleteLater();
}

bool FixtureConfigurationFrame::isWaitDialogShown() const
{
    return !waitDialog.isNull();
}

// Takes the dialog down without the reading and the retry that closeWaitDlg does after a time-out.
void FixtureConfigurationFrame::closeWaitDialog()
{
    dismissWaitDialog();
}

void FixtureConfigurationFrame::rearmDiscoveryTimer()
{
    // Setting the interval of a running QTimer starts its count again. A reply 4000 ms into the
    // wait therefore moves the time-out to 8500 ms after the start.
    if (discoveryTimer && frameActive)
        discoveryTimer->setInterval(DiscoveryWaitMs);
}

void FixtureConfigurationFrame::handleProgressHasBeenMade()
{
    // A report that finds no wait opens one while the frame is active. Cancel is acted on below,
    // after the step has returned and the dialog is no longer in use.
    if (!waitDialog && frameActive)
        openWaitDialog();
    const bool cancelled = stepWaitDialog();
    rearmDiscoveryTimer();
    if (cancelled)
        dismissWaitDialog();
}

void FixtureConfigurationFrame::handleDiscoveredFixture(quint64 sn)
{
    if (frameActive) {
        rearmDiscoveryTimer();
        // The set answers the repeat test, while the list keeps the order of arrival that the
        // export follows. A fixture that replies twice merely prolongs the wait.
        if (!discoveredSerialSet.contains(sn)) {
            if (discoveredSerials.isEmpty())
                ui.saveButton->setEnabled(true);
            discoveredSerials.append(sn);
            discoveredSerialSet.insert(sn);
            QString text = ProductResourceLibrary::instance().fixtureModelName(sn);
            appendSerialNumber(text, sn);
            {
                // The first item added to an empty combo becomes current by itself. With the
                // signals blocked the selection slot does not run for it, so its pages are updated
                // below and its values are read in closeWaitDlg.
                const QSignalBlocker block(ui.serialCombo);
                ui.serialCombo->addItem(text, QVariant::fromValue<qulonglong>(sn));
            }
            // A supply configured on its own page keeps that page: the
            // fixtures its read finds behind it are no selection.
            quint64 selected = 0;
            if (getSelectedSerial(selected) && selected == sn && !isDevicePageType(currentDeviceType()))
                updatePagesForSelection(true, frameLeft);
        }
    }
    if (stepWaitDialog())
        dismissWaitDialog();
}

void FixtureConfigurationFrame::closeWaitDlg()
{
    // After a Cancel the repeating timer still fires; it then finds no dialog and nothing more is
    // done.
    if (!frameActive || !waitDialog)
        return;
    discoveryTimer->stop();
    relabelRdmFixtures();
    // Must come before the retry, because discoverFixtures opens a dialog and starts the stopped
    // timer only when it finds no wait.
    dismissWaitDialog();
    // On a device's own page the list holds the fixtures its read counted:
    // there is nothing to discover again, and reading "the selected one"
    // would read the device again (another discovery) and take its page
    // away.
    const bool devicePage = isDevicePageType(currentDeviceType());
    if (ui.serialCombo->count() == 0) {
        // The flag allows a single repeat: it is cleared at the end of this call, so the time-out
        // of the repeated discovery finds it false and stops there.
        if (retryDiscovery && !devicePage && !isUsbController()) {
            deviceManager->sendShortDmxFrame(deviceManager->getCurrentDeviceUID());
            discoverFixtures();
        }
    } else if (!devicePage) {
        // The selection slot skips reading while a dialog is open, so the current entry is read
        // now that the wait is over.
        const quint64 sn = ui.serialCombo->currentData(Qt::UserRole).toULongLong();
        readCurrentValues(sn);
        msleep(1);
        deviceManager->identifyFixture(sn);
    }
    ui.serialCombo->setFocus(Qt::OtherFocusReason);
    retryDiscovery = false;
}

// Replaces the texts given on arrival with the descriptions the device manager holds at the end of
// the wait. The serial stays in the item's user data, where it is looked up, so changing the text
// cannot disturb the selection.
void FixtureConfigurationFrame::relabelRdmFixtures()
{
    for (int i = 0; i < ui.serialCombo->count(); ++i) {
        const quint64 sn = ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
        if (!isRdmUid(sn))
            continue;
        QString text = tr("RDM: Unknown");
        const QString description = deviceManager->getFixtureModelDescription(sn);
        if (!description.isEmpty())
            text = description;
        appendSerialNumber(text, sn);
        ui.serialCombo->setItemText(i, text);
    }
}

void FixtureConfigurationFrame::on_refreshFixturesButton_clicked()
{
    retryDiscovery = true;
    const int uid = deviceManager->getCurrentDeviceUID();
    deviceManager->sendShortDmxFrame(uid);
    quint64 sn = 0;
    // The serial is taken before discoverFixtures empties the list it may come from.
    if (getSelectedSerial(sn))
        deviceManager->clearFixtureQueriedValues(uid, sn);
    discoverFixtures();
    Q_EMIT clearMapperList(false);
}

void FixtureConfigurationFrame::on_serialCombo_currentIndexChanged(int index)
{
    savedAddressingTab = 0;
    frameLeft = false;
    if (index < 0) {
        deviceManager->identifyFixture(0);
        updatePagesForSelection(false, false);
        return;
    }
    quint64 sn = 0;
    getSelectedSerial(sn);
    updatePagesForSelection(true, false);
    if (sn != 0 && !waitDialog)
        readCurrentValues(sn);
    deviceManager->identifyFixture(sn);
}

// The fixture list file ---------------------------------------------------------

QStringList FixtureConfigurationFrame::supplyFieldsForExport()
{
    if (!isUsbController())
        return {deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString(),
                deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString()};
    QString product;
    switch (deviceManager->getDeviceType(deviceManager->getCurrentDeviceUID())) {
    case int(DeviceType::PortivaPro):
        product = tr("Portiva Pro");
        break;
    case int(DeviceType::Cuebox3):
        product = tr("Cuebox 3");
        break;
    default:
        break;
    }
    const QString serial =
        deviceManager->getCurrentDeviceProperty(QStringLiteral("serial_number_string")).toString().toUpper();
    return {product + QStringLiteral(" SN: ") + serial};
}

void FixtureConfigurationFrame::on_saveButton_clicked()
{
    QSettings store;
    const QString proposed =
        store.value(MainWindowKeys::FilePath, QDir::homePath()).toString() + tr("/Verdalo_Fixtures.csv");
    const QString path = Verdalo::Prompts::getSaveFileName(this, tr("Save Fixtures List As ..."), proposed,
                                                           tr("Comma-Separated Values (*.csv)"));
    if (path.isEmpty())
        return;
    store.setValue(MainWindowKeys::FilePath, QFileInfo(path).absolutePath());

    QString text = FixtureListCsv::header();
    const QStringList supply = supplyFieldsForExport();
    const bool usb = isUsbController();
    for (const quint64 sn : qAsConst(discoveredSerials)) {
        QString address = tr("unknown");
        bool addressRead = false;
        // Over USB an RDM fixture's address comes back within the call, so it is asked for afresh.
        // If that fails, and for other fixtures, a value already held is used; without one the
        // column says "unknown".
        if (isRdmUid(sn) && usb) {
            quint16 read = 0;
            if (deviceManager->fixtureReadDMXAddress(sn, read)) {
                // Addresses are held from 0 and written from 1: a read of 0 is exported as 1, and
                // 511 as 512.
                address = QString::number(read + 1);
                addressRead = true;
            }
        }
        if (!addressRead && deviceManager->getFixtureProperty(sn, QStringLiteral("dmx_address_queried")).toBool())
            address = QString::number(deviceManager->getFixtureProperty(sn, QStringLiteral("dmx_address")).toInt() + 1);

        QString fixture;
        if (isRdmUid(sn)) {
            fixture = deviceManager->getFixtureModelDescription(sn);
            if (fixture.isEmpty())
                fixture = tr("RDM: Unknown");
        } else {
            fixture = ProductResourceLibrary::instance().fixtureModelName(sn);
        }
        text += FixtureListCsv::line(QStringList{QString::number(sn, 16).toUpper(), address, fixture} + supply);
    }
    if (!Latin1File::write(path, text)) {
        Q_EMIT logMessage(tr("Unable to write file: %1").arg(path));
        UnwrittenFileWarning::show(this, path);
    }
}
