/*
 * Runs the page where a fixture is picked by serial number and its settings are read. The current
 * tab of serialNumberTab decides where the serial comes from, and getSelectedSerial() hands it on.
 * updatePagesForSelection() then opens or shuts the lower tabs by the kind of serial, and
 * enableReadButtons() sets the read buttons. prepareFrame() does this on entry, or shows a device
 * page for controllers that need no serial. leaveFrame() sets frameLeft, which lets the next entry
 * return to the tab left open. Several steps call processEvents(), so other slots can run in the
 * middle of them.
 */
#include "fixtureconfig/fixtureconfigurationframe.h"

#include "common/fixtureclassifiers.h"
#include "common/serialnumbers.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QRegExp>
#include <QRegExpValidator>
#include <QTabBar>
#include <QTimer>

namespace {

// All 48 bits set is the RDM broadcast UID, which addresses every responder at once; leaveFrame()
// resets fixtures with it.
const quint64 RdmBroadcastUid = Q_UINT64_C(0x0000FFFFFFFFFFFF);

// What the lower tabs offer for one of the maker's model codes, by the
// code's place from 0x72 on.
enum ModelEntry { Firmware, NoTabs, Resolution, ResolutionAndPage };
const quint32 FirstTableCode = 0x72;
// A row's position is its model code minus 0x72, so a row added or removed in the middle shifts
// the codes after it. New codes go at the end, and TableSize follows by itself.
const ModelEntry ModelTable[] = {
    Firmware,                                                   // 0x72
    NoTabs,            NoTabs,            NoTabs,               // 0x73 - 0x75
    Resolution,                                                 // 0x76
    NoTabs,                                                     // 0x77
    Resolution,                                                 // 0x78
    NoTabs,            NoTabs,            NoTabs,   NoTabs,     // 0x79 - 0x7C
    Resolution,        Resolution,                              // 0x7D, 0x7E
    NoTabs,                                                     // 0x7F
    ResolutionAndPage, ResolutionAndPage, ResolutionAndPage,    // 0x80 - 0x82
    ResolutionAndPage, ResolutionAndPage,                       // 0x83, 0x84
    Resolution,        Resolution,                              // 0x85, 0x86
    ResolutionAndPage,                                          // 0x87
    NoTabs,            NoTabs,                                  // 0x88, 0x89
    ResolutionAndPage,                                          // 0x8A
};
const quint32 TableSize = sizeof ModelTable / sizeof ModelTable[0];

ModelEntry modelEntry(quint64 sn)
{
    const quint32 code = fixtureTypeByte(sn);
    // Code 0x76 gives place 4, which is Resolution. Code 0x8B gives 25, equal to TableSize, and so
    // gets NoTabs like any code below 0x72.
    if (code < FirstTableCode || code - FirstTableCode >= TableSize)
        return NoTabs;
    return ModelTable[code - FirstTableCode];
}

} // namespace

FixtureConfigurationFrame::FixtureConfigurationFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , frameActive(false)
    , discoveryTimer(nullptr)
    , stepsUnderWay(0)
    , snValidPixmap(QStringLiteral(":/VerdaloPro/Resources/sn_valid.png"))
    , snInvalidPixmap(QStringLiteral(":/VerdaloPro/Resources/sn_invalid.png"))
    , fixtureFirmwareVersion(0)
    , retryDiscovery(true)
    , rgbawPickerRequested(false)
    , controllerChanged(false)
    , rgbawReadPending(false)
    , savedAddressingTab(0)
    , frameLeft(false)
    , readStartupRed(-1.0f)
    , readStartupGreen(-1.0f)
    , readStartupBlue(-1.0f)
    , showLightDataWarning(false)
    , flarionHXTReadTimer(nullptr)
{
    ui.setupUi(this);
    // The settings object keeps pointers to the form's widgets, so it can be built only after
    // setupUi has created them.
    settings = std::make_unique<FixtureConfigSettings>(ui);

    flarionHXTReadTimer = new QTimer(this);
    connect(flarionHXTReadTimer, &QTimer::timeout, this, &FixtureConfigurationFrame::flarionHXTreadTimerTimeOut);

    // The wheel must never switch these tabs: a turn meant for a page would
    // otherwise change the fixture or the tab under the pointer.
    serialTabChildren = ui.serialNumberTab->children();
    // Both child lists are taken here once, and eventFilter() looks for the tab bar as their
    // second element. Giving the tab widgets other children ahead of it would let the wheel
    // through again.
    addressingTabChildren = ui.addressingTab->children();
    ui.serialNumberTab->tabBar()->installEventFilter(this);
    ui.addressingTab->tabBar()->installEventFilter(this);

    ui.SN_valid_icon->setText(QString());
    ui.SN_valid_icon->setPixmap(snInvalidPixmap);
    ui.rgbawColorsPushButton->setIcon(QIcon(QStringLiteral(":/VerdaloPro/Resources/rgb.png")));
    ui.rgbawColorsPushButton->setToolTip(tr("Select Fixed Color"));
    if (QLayout* layout = ui.customStackedWidget->widget(BeamoraHxtPage)->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    // The validator limits the characters, not their arrangement: "::1A" can be typed as well.
    // Whether the text is a serial number is decided by serialFromLineEdit().
    ui.SN_lineEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[0-9A-Fa-f:]+"), Qt::CaseSensitive, QRegExp::RegExp), this));

    // The boxes are zeroed before their signals are connected, so computeSearchSerialNumber() does
    // not run while the form is still being set up.
    for (QSpinBox* hex : {ui.hex1, ui.hex2, ui.hex3, ui.hex4})
        hex->setValue(0);
    ui.byte2Widget->setEnabled(false);
    ui.byte3Widget->setEnabled(false);
    ui.byte4Widget->setEnabled(false);
    for (QSpinBox* hex : {ui.hex1, ui.hex2, ui.hex3, ui.hex4})
        connect(hex, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &FixtureConfigurationFrame::computeSearchSerialNumber);

    // The frame starts without a selection: the lower tabs are shut as a whole and the current
    // address, resolution and mode read "unknown".
    updatePagesForSelection(false, frameLeft);

    connect(deviceManager, &DeviceManager::discoveredFixture, this,
            &FixtureConfigurationFrame::handleDiscoveredFixture);
    connect(deviceManager, &DeviceManager::updatedFixture, this, &FixtureConfigurationFrame::handleUpdatedFixture);
    connect(deviceManager, &DeviceManager::progressHasBeenMade, this,
            &FixtureConfigurationFrame::handleProgressHasBeenMade);
    connect(deviceManager, &DeviceManager::updatedNodeCount, this,
            &FixtureConfigurationFrame::handleUpdatedNodeCount);
    connect(deviceManager, &DeviceManager::updatedDevice, this, &FixtureConfigurationFrame::handleUpdatedDevice);

    ui.rgbawColorsPushButton->hide();
    QPalette warning = ui.hxtWarningLabel->palette();
    warning.setColor(QPalette::Active, QPalette::WindowText, QColor(255, 0, 0));
    ui.hxtWarningLabel->setPalette(warning);
    ui.flarionHXTWarningLabel->hide();

    segmentSizeItems << tr("4 inches") << tr("8 inches") << tr("12 inches") << tr("24 inches") << tr("36 inches")
                     << tr("72 inches");
    flarionHXTPropertyKeys << QStringLiteral("master_mode_output") << QStringLiteral("send_raylink_version")
                           << QStringLiteral("raylink_num_ports") << QStringLiteral("dmx_trigger")
                           << QStringLiteral("dmx_trigger_slot") << QStringLiteral("intensity_channel");
    // There are seven captions for six keys, since "Master/Slave Mode:" has no key in the list
    // above. A key's caption therefore sits one place further on: dmx_trigger is key 3 and "DMX
    // Trigger:" caption 4.
    flarionHXTPropertyCaptions << tr("Master/Slave Mode:") << tr("Master Mode Output:") << tr("Raylink Output Mode:")
                               << tr("Raylink Output Num Ports:") << tr("DMX Trigger:") << tr("DMX Trigger Address:")
                               << tr("Intensity Channel:");
}

// The wait dialog and the timers are children of the frame.
FixtureConfigurationFrame::~FixtureConfigurationFrame() = default;

// Controller codes ------------------------------------------------------------

int FixtureConfigurationFrame::currentDeviceType()
{
    return deviceManager->getCurrentDeviceProperty(QStringLiteral("device_type")).toInt();
}

int FixtureConfigurationFrame::currentInterfaceType()
{
    return deviceManager->getCurrentDeviceProperty(QStringLiteral("interface_type")).toInt();
}

bool FixtureConfigurationFrame::isUsbController()
{
    return currentInterfaceType() == int(InterfaceType::Usb);
}

// These controllers are set up through a page of their own and not through a fixture's serial
// number. prepareFrame() tests the same types one by one to choose the page, so a type added here
// needs a branch there too.
bool FixtureConfigurationFrame::isDevicePageType(int deviceType)
{
    return deviceType == int(DeviceType::PellisSupply) || deviceType == int(DeviceType::PellisSupplyB)
           || deviceType == int(DeviceType::FlarionHXT);
}

// The manager's list is walked backwards, so the device listed last comes first in the result. The
// result is empty when no device has the type.
QList<int> FixtureConfigurationFrame::devicesLastFirst(quint32 deviceType)
{
    QList<int> devices;
    const QList<int> uids = deviceManager->listDevicesIDs();
    for (auto uid = uids.crbegin(); uid != uids.crend(); ++uid) {
        if (deviceManager->getDeviceProperty(*uid, QStringLiteral("device_type")).toInt() == int(deviceType))
            devices << *uid;
    }
    return devices;
}

// Base-class operations -------------------------------------------------------

QString FixtureConfigurationFrame::startMessage()
{
    return tr("Starting Fixture Configuration");
}

void FixtureConfigurationFrame::prepareFrame(bool, bool is_allSupplies)
{
    frameActive = true;
    // WA_ForceDisabled is set by the setEnabled(false) in handleNewControllerSelected(), so a
    // controller refused there gets no pages here either. This way out leaves controllerChanged as
    // it is, and the next full entry still sees the change.
    if (deviceManager->isCurrentDeviceFake() || is_allSupplies || testAttribute(Qt::WA_ForceDisabled))
        return;

    const int deviceType = currentDeviceType();
    if (deviceType == int(DeviceType::PellisSupply)) {
        showPellisKordanePage();
    } else if (deviceType == int(DeviceType::PellisSupplyB)) {
        showNQPellisKordanePage();
    } else if (deviceType == int(DeviceType::FlarionHXT)) {
        showFlarionHXTPage();
    } else {
        // The lower tabs start from the two address tabs alone; the switch on the serial tab
        // further down opens more once a serial is known.
        offerAddressTabsOnly();
        ui.addressingTab->setTabEnabled(DmxAddressTab, true);
        ui.addressingTab->setTabEnabled(LightNumberTab, true);
        ui.addressingTab->setCurrentIndex(DmxAddressTab);

        const int interfaceType = currentInterfaceType();
        const int capabilities = deviceManager->getCurrentDeviceProperty(QStringLiteral("capabilities")).toInt();
        const bool usb = interfaceType == int(InterfaceType::Usb);
        const bool raylink = interfaceType == int(InterfaceType::Raylink);
        if (usb && controllerChanged)
            ui.serialNumberTab->setCurrentIndex(ManualTab);

        bool discoverNow = false;
        // Raylink gets the Discover tab whatever the capabilities say, while other interfaces need
        // bit 0. A search is marked to start at once only off USB and with the Discover tab
        // already in front.
        if (raylink || (capabilities & 1)) {
            setDiscoverEnabled(true);
            if (usb) {
                setProgramAllEnabled(false);
            } else if (ui.serialNumberTab->currentIndex() == DiscoverTab) {
                discoverNow = true;
            } else if (raylink) {
                // Clearing frameLeft stops updatePagesForSelection() from going back to the tab
                // saved on leaving. discoverNow stays false on this way, so bringing the Discover
                // tab to the front does not make the switch below start a search.
                frameLeft = false;
                if (deviceType == int(DeviceType::Omnibridge))
                    setDiscoverEnabled(false);
                else
                    ui.serialNumberTab->setCurrentIndex(DiscoverTab);
            }
        } else {
            setDiscoverEnabled(false);
        }

        quint64 sn = 0;
        // The index is read only now because the steps above may have changed the tab, by choosing
        // one or by shutting the one in front.
        switch (ui.serialNumberTab->currentIndex()) {
        case ManualTab: {
            const bool parsed = serialFromLineEdit(sn, ui.SN_lineEdit);
            deviceManager->identifyFixture(sn);
            updatePagesForSelection(parsed, frameLeft);
            // Pending events are handled first so that the new pages can be painted before the
            // reading starts. A serial that parses to 0 opens the tabs but is not read.
            QCoreApplication::processEvents();
            if (parsed && sn != 0)
                readCurrentValues(sn);
            break;
        }
        case SearchTab:
            updatePagesForSelection(ui.s3_checkBox->isChecked(), frameLeft);
            QCoreApplication::processEvents();
            computeSearchSerialNumber();
            break;
        case DiscoverTab:
            if (ui.serialCombo->count() == 0) {
                // An empty list leads to a search only when discoverNow was set above; otherwise
                // nothing is selected and the pages stay as they are.
                if (discoverNow) {
                    retryDiscovery = true;
                    deviceManager->sendShortDmxFrame(deviceManager->getCurrentDeviceUID());
                    discoverFixtures();
                }
            } else {
                const bool found = getSelectedSerial(sn);
                // Over USB the second argument is false, which leaves the read buttons to RDM
                // UIDs, since enableReadButtons() accepts those by themselves.
                enableReadButtons(sn, found && !usb);
                deviceManager->identifyFixture(sn);
                if (found) {
                    updatePagesForSelection(true, frameLeft);
                    readCurrentValues(sn);
                }
            }
            break;
        default:
            break;
        }
    }
    controllerChanged = false;
}

void FixtureConfigurationFrame::leaveFrame()
{
    const int uid = deviceManager->getCurrentDeviceUID();
    const int capabilities = deviceManager->getCurrentDeviceProperty(QStringLiteral("capabilities")).toInt();
    // The broadcast reset needs one real controller with capability bit 0 set; with all supplies
    // selected there is no single device to send it through.
    if (uid != DeviceManager::AllSuppliesUid && (capabilities & 1))
        deviceManager->fixtureReset(RdmBroadcastUid);
    dismissWaitDialog();
    frameActive = false;
    // From here on rememberAddressingTab() no longer writes savedAddressingTab, so the value
    // stored below outlasts the tab changes that the next prepareFrame() makes before it restores
    // the tab.
    frameLeft = true;
    savedAddressingTab = ui.addressingTab->currentIndex();
}

void FixtureConfigurationFrame::handleNewControllerSelected(bool is_allSupplies)
{
    controllerChanged = true;
    // The list is emptied before the read buttons are set because enableReadButtons() refuses
    // serials found in it, and the old entries belong to the previous controller.
    fixedModeList.clear();
    enableReadButtons(0, true);
    ui.hxtWarningLabel->hide();
    ui.flarionHXTWarningLabel->hide();
    savedAddressingTab = 0;
    frameLeft = false;

    const int deviceType = currentDeviceType();
    const bool pellisSupply =
        deviceType == int(DeviceType::PellisSupply) || deviceType == int(DeviceType::PellisSupplyB);
    // A Lumavet controller is refused unless it is one of the two Pellis supplies. Disabling the
    // frame here is also what makes prepareFrame() return early.
    if (is_allSupplies || (deviceManager->isLumavet() && !pellisSupply)) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    forgetDiscoveredFixtures();
    ui.SN_lineEdit->clear();
    for (QSpinBox* hex : {ui.hex1, ui.hex2, ui.hex3, ui.hex4})
        hex->setValue(0);
    ui.s1_checkBox->setChecked(false);
    if (!isDevicePageType(deviceType))
        ui.serialNumberTab->setEnabled(true);
    if (deviceType == int(DeviceType::Omnibridge))
        setDiscoverEnabled(false);
    focusSerialEntry();
}

void FixtureConfigurationFrame::loadLastSettings()
{
    settings->load();
}

void FixtureConfigurationFrame::saveLastSettings()
{
    settings->save();
}

void FixtureConfigurationFrame::loadDefaultSettings()
{
    // The LED mode label counts only while the fixture page is enabled, because
    // applyNoPageSettings() disables the page without clearing the label's text.
    const bool fixed = ui.addressingTab->widget(FixturePageTab)->isEnabled()
                       && ui.currentLEDmodeLabel->text().contains(QStringLiteral("Fixed"), Qt::CaseSensitive);
    if (fixed) {
        // For a fixture in fixed mode the entry of the tab in front is kept and the other two are
        // cleared. On the Manual tab the call becomes (false, true, true).
        const int tab = ui.serialNumberTab->currentIndex();
        resetSerialEntries(tab != ManualTab, tab != SearchTab, tab != DiscoverTab);
    } else {
        resetSerialEntries(true, true, true);
    }
    // writeDefaults() changes the store alone, so loading right after it is what brings the
    // defaults onto the widgets.
    FixtureConfigSettings::writeDefaults();
    loadLastSettings();
}

// What may be kept is noted first, then the unwanted entries are cleared, and the handlers of the
// kept ones run last. The clearing steps update the pages as well, so in any other order the pages
// could end up without the kept selection.
void FixtureConfigurationFrame::resetSerialEntries(bool clearManual, bool clearSearch, bool clearDiscover)
{
    const QString keptText = ui.SN_lineEdit->text();
    const bool searchWasComplete = ui.s3_checkBox->isChecked();
    const int keptIndex = ui.serialCombo->currentIndex();
    if (clearDiscover)
        forgetDiscoveredFixtures();

    if (clearManual) {
        ui.SN_lineEdit->setText(QString());
        // setText emits no textChanged when the field was already empty, so the handler is called
        // directly to bring the pages up to date in that case too.
        on_SN_lineEdit_textChanged(QString());
    }
    if (clearSearch) {
        for (QSpinBox* hex : {ui.hex1, ui.hex2, ui.hex3, ui.hex4})
            hex->setValue(0);
        releaseSearchBytes(1);
        computeSearchSerialNumber();
    }
    if (!clearManual)
        on_SN_lineEdit_textChanged(keptText);
    if (!clearSearch) {
        // With the third box ticked the search had all its bytes open, and the second box's
        // handler is run again to renew the pages. Otherwise the search falls back to its second
        // byte.
        if (searchWasComplete) {
            on_s2_checkBox_stateChanged(Qt::Checked);
        } else {
            releaseSearchBytes(2);
            computeSearchSerialNumber();
        }
    }
    if (!clearDiscover)
        on_serialCombo_currentIndexChanged(keptIndex);
}

void FixtureConfigurationFrame::releaseSearchBytes(int first)
{
    QCheckBox* fixedBoxes[] = {ui.s1_checkBox, ui.s2_checkBox, ui.s3_checkBox};
    QWidget* byteWidgets[] = {ui.byte2Widget, ui.byte3Widget, ui.byte4Widget};
    // Box i guards byte i + 1. With first = 2 the loop starts at index 1: the second and third
    // boxes are cleared and bytes 3 and 4 shut, while the first box and byte 2 stay as they are.
    // With first = 1 all three pairs are released.
    for (int i = qBound(1, first, 3) - 1; i < 3; ++i) {
        // The boxes' own handlers would release the same bytes again.
        const QSignalBlocker block(fixedBoxes[i]);
        fixedBoxes[i]->setChecked(false);
        byteWidgets[i]->setEnabled(false);
    }
    focusHexBox(first);
    updatePagesForSelection(false, frameLeft);
}

bool FixtureConfigurationFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true drops the wheel event before the tab bar sees it. The size tests come first
    // because at(1) must not be called on a shorter list.
    if (event->type() == QEvent::Wheel
        && ((serialTabChildren.size() > 1 && watched == serialTabChildren.at(1))
            || (addressingTabChildren.size() > 1 && watched == addressingTabChildren.at(1))))
        return true;
    return BaseFrame::eventFilter(watched, event);
}

// Selection -------------------------------------------------------------------

bool FixtureConfigurationFrame::getSelectedSerial(quint64& sn)
{
    // The serial is zeroed before anything else because callers such as setButtonsEnabled() ignore
    // the result and go on with sn. Only the tab in front is asked; entries left on the other two
    // have no say.
    sn = 0;
    switch (ui.serialNumberTab->currentIndex()) {
    case SearchTab:
        return serialFromHexSpinBoxes(sn, ui.hex1, ui.hex2, ui.hex3, ui.hex4);
    case ManualTab:
        return serialFromLineEdit(sn, ui.SN_lineEdit);
    case DiscoverTab:
        // An empty list, or one with nothing chosen, has index -1 and counts as no selection. The
        // serial is taken from the item's user data, not from its text.
        if (ui.serialCombo->currentIndex() < 0)
            return false;
        sn = ui.serialCombo->currentData(Qt::UserRole).toULongLong();
        return true;
    default:
        return false;
    }
}

void FixtureConfigurationFrame::focusHexBox(int byteIndex)
{
    QSpinBox* boxes[] = {ui.hex1, ui.hex2, ui.hex3, ui.hex4};
    // Bytes are counted from 1, and numbers outside 1 to 4 go to the nearest box. Selecting the
    // content lets the next digits typed replace the old value.
    QSpinBox* box = boxes[qBound(1, byteIndex, 4) - 1];
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void FixtureConfigurationFrame::focusSerialEntry()
{
    if (!ui.serialNumberTab->isEnabled())
        return;
    switch (ui.serialNumberTab->currentIndex()) {
    case ManualTab:
        ui.SN_lineEdit->setFocus(Qt::OtherFocusReason);
        break;
    case DiscoverTab:
        ui.serialCombo->setFocus(Qt::OtherFocusReason);
        break;
    case SearchTab:
        // The focus goes to the first byte not yet ticked as fixed: with the first box ticked and
        // the second not, that is byte 2. With three ticks it is byte 4, which has no box of its
        // own.
        if (!ui.s1_checkBox->isChecked())
            focusHexBox(1);
        else if (!ui.s2_checkBox->isChecked())
            focusHexBox(2);
        else if (!ui.s3_checkBox->isChecked())
            focusHexBox(3);
        else
            focusHexBox(4);
        break;
    default:
        break;
    }
}

bool FixtureConfigurationFrame::enterAdvancedModeIfNeeded()
{
    switch (ui.serialNumberTab->currentIndex()) {
    case SearchTab:
        return deviceManager->enterAdvancedMode();
    case ManualTab: {
        quint64 sn = 0;
        if (!serialFromLineEdit(sn, ui.SN_lineEdit))
            return false;
        // An RDM UID is accepted without advanced mode. Other serials need it, and the result then
        // says whether the manager could enter it.
        if (isRdmUid(sn))
            return true;
        return deviceManager->enterAdvancedMode();
    }
    case DiscoverTab:
        // A single entry that is not an RDM UID is enough to need advanced mode for the list. An
        // empty list needs nothing and gives true.
        for (int i = 0; i < ui.serialCombo->count(); ++i) {
            if (!isRdmUid(ui.serialCombo->itemData(i, Qt::UserRole).toULongLong()))
                return deviceManager->enterAdvancedMode();
        }
        return true;
    default:
        return false;
    }
}

QList<quint64> FixtureConfigurationFrame::fixedModeSerials() const
{
    return fixedModeList;
}

bool FixtureConfigurationFrame::isFixedModeSerial(quint64 sn) const
{
    return fixedModeList.contains(sn);
}

// Reads the two digits after the first "V": "1V12" gives 12 and "1V04" gives 4. The result is 0
// when the V is missing or comes first, when fewer than two characters follow it, or when either
// of them is not a digit, as in "1V4.2".
int FixtureConfigurationFrame::firmwareMajorVersion(const QVariant& versionText)
{
    const QString text = versionText.toString();
    const int v = text.indexOf(QLatin1Char('V'));
    if (v <= 0 || v + 2 >= text.size())
        return 0;
    const QChar high = text.at(v + 1);
    const QChar low = text.at(v + 2);
    // Only the digits 0 to 9 pass. QChar::isDigit would also accept digits of other scripts, for
    // which subtracting '0' gives a wrong number.
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (!isDigit(high) || !isDigit(low))
        return 0;
    return (high.unicode() - '0') * 10 + (low.unicode() - '0');
}

void FixtureConfigurationFrame::appendSerialNumber(QString& text, quint64 sn)
{
    text += tr(": ") + serialNumberToString(sn);
}

// Enabling rules --------------------------------------------------------------

void FixtureConfigurationFrame::enableReadButtons(quint64 sn, bool canRead)
{
    const int deviceType = currentDeviceType();
    // A serial can be read if it is an RDM UID or the caller vouches for it with canRead. Neither
    // helps a serial in fixedModeList, or any serial while a Cuebox 3 or an Omnibridge is the
    // controller.
    const bool enabled = (isRdmUid(sn) || canRead) && !fixedModeList.contains(sn)
                         && deviceType != int(DeviceType::Cuebox3) && deviceType != int(DeviceType::Omnibridge);
    for (QWidget* button : {static_cast<QWidget*>(ui.readDmxAddressButton), static_cast<QWidget*>(ui.readLightNumberButton),
                            static_cast<QWidget*>(ui.readResolutionButton), static_cast<QWidget*>(ui.readTalvoModeButton),
                            static_cast<QWidget*>(ui.readHXTButton), static_cast<QWidget*>(ui.readG2Button),
                            static_cast<QWidget*>(ui.readMirelPushButton),
                            static_cast<QWidget*>(ui.readTemperatureModeButton),
                            static_cast<QWidget*>(ui.readTKBeamoraG3Button)})
        button->setEnabled(enabled);
}

void FixtureConfigurationFrame::setButtonsEnabled(bool program, bool read)
{
    for (QWidget* button : {static_cast<QWidget*>(ui.readDmxAddressButton), static_cast<QWidget*>(ui.readLightNumberButton),
                            static_cast<QWidget*>(ui.readResolutionButton), static_cast<QWidget*>(ui.readTalvoModeButton),
                            static_cast<QWidget*>(ui.readG2Button), static_cast<QWidget*>(ui.readTemperatureModeButton),
                            static_cast<QWidget*>(ui.readTKBeamoraG3Button), static_cast<QWidget*>(ui.pivellaReadButton),
                            static_cast<QWidget*>(ui.orvelleReadButton)})
        button->setEnabled(read);
    // The HXT read button is set apart from the others because a fixture in fixedModeList must not
    // be read from that page. Without a selection sn stays 0.
    quint64 sn = 0;
    getSelectedSerial(sn);
    ui.readHXTButton->setEnabled(read && !fixedModeList.contains(sn));
    for (QWidget* button :
         {static_cast<QWidget*>(ui.programDmxAddressButton), static_cast<QWidget*>(ui.programLightNumberButton),
          static_cast<QWidget*>(ui.programResolutionButton), static_cast<QWidget*>(ui.programTalvoModeButton),
          static_cast<QWidget*>(ui.RDM_PersonalitySet_Button), static_cast<QWidget*>(ui.programHXTButton),
          static_cast<QWidget*>(ui.resetBeamoraHXTButton), static_cast<QWidget*>(ui.rgbawColorsPushButton),
          static_cast<QWidget*>(ui.programG2Button), static_cast<QWidget*>(ui.programTemperatureModeButton),
          static_cast<QWidget*>(ui.programTKBeamoraG3Button), static_cast<QWidget*>(ui.pivellaProgramButton),
          static_cast<QWidget*>(ui.orvelleProgramButton)})
        button->setEnabled(program);
    // Programming and the manager's pause go together: while the program buttons are off the
    // manager is paused, so each call that turns them off needs a later one with program true.
    deviceManager->setPaused(!program);
    // The buttons are repainted here, before the caller goes on with its work. Other pending
    // events run as well, so the selection may have changed on return.
    QCoreApplication::processEvents();
}

void FixtureConfigurationFrame::setDiscoverEnabled(bool enabled)
{
    ui.serialNumberTab->setTabEnabled(DiscoverTab, enabled);
    ui.readDmxAddressButton->setEnabled(enabled);
    ui.readTalvoModeButton->setEnabled(enabled);
    ui.readResolutionButton->setEnabled(enabled);
    quint64 sn = 0;
    // The selection is read after the tab has been switched: shutting the tab in front makes Qt
    // move to another, and the serial then comes from that one.
    getSelectedSerial(sn);
    ui.readHXTButton->setEnabled(enabled && !fixedModeList.contains(sn));
}

void FixtureConfigurationFrame::setProgramAllEnabled(bool enabled)
{
    for (QWidget* box : {static_cast<QWidget*>(ui.programAllDMXcheckBox),
                         static_cast<QWidget*>(ui.programAllResolutionCheckBox),
                         static_cast<QWidget*>(ui.programAllTalvoModesCheckBox),
                         static_cast<QWidget*>(ui.programAllHXTCheckBox), static_cast<QWidget*>(ui.programAllG2CheckBox),
                         static_cast<QWidget*>(ui.programAllTKLorvanCheckBox),
                         static_cast<QWidget*>(ui.programAllBeamoraG3CheckBox),
                         static_cast<QWidget*>(ui.orvelleProgramAllCheckBox),
                         static_cast<QWidget*>(ui.pivellaProgramAllCheckBox)})
        box->setEnabled(enabled);
}

// Choice of tabs and page -----------------------------------------------------

void FixtureConfigurationFrame::applyNoPageSettings()
{
    ui.addressingTab->setTabText(FixturePageTab, tr("Other"));
    // Disabling the page itself and not just its tab matters to loadDefaultSettings(), which takes
    // an enabled page as the sign that the LED mode label is valid.
    ui.addressingTab->widget(FixturePageTab)->setEnabled(false);
    ui.programAllResolutionCheckBox->setText(tr("Program All Discovered Fixtures"));
}

void FixtureConfigurationFrame::offerAddressTabsOnly()
{
    for (int tab : {ResolutionTab, FixturePageTab, RdmTab})
        ui.addressingTab->setTabEnabled(tab, false);
    applyNoPageSettings();
    // The comparison relies on the tab order: the DMX address and light number tabs must come
    // before ResolutionTab, or an open address tab would be left for no reason.
    if (ui.addressingTab->currentIndex() >= ResolutionTab)
        ui.addressingTab->setCurrentIndex(DmxAddressTab);
    rememberAddressingTab();
}

void FixtureConfigurationFrame::rememberAddressingTab()
{
    // After leaveFrame() the saved tab is frozen until frameLeft is cleared, for example by the
    // choice of a new controller.
    if (!frameLeft)
        savedAddressingTab = ui.addressingTab->currentIndex();
}

void FixtureConfigurationFrame::showFixturePageIfFound(bool found)
{
    if (found) {
        ui.addressingTab->widget(FixturePageTab)->setEnabled(true);
        ui.addressingTab->setCurrentIndex(FixturePageTab);
    } else {
        applyNoPageSettings();
    }
}

// Sorts the selection into three kinds: none, an RDM UID, or a serial of the maker's own
// numbering. The last kind is split again by class tests and then by the model table. restoreTab
// brings back the saved tab at the very end, after the branches have moved the tabs about.
void FixtureConfigurationFrame::updatePagesForSelection(bool haveSelection, bool restoreTab)
{
    // The walk starts from the DMX tab, and showFixturePageIfFound() moves on to the fixture page
    // where there is one. Values shown for the previous fixture are wiped before the new one is
    // looked at.
    ui.addressingTab->setCurrentIndex(DmxAddressTab);
    ui.addressingTab->setEnabled(haveSelection);
    ui.RDM_PersonalitySet_Button->setEnabled(false);
    showCurrentDmxAddress(false, 0);
    ui.currentResolution->setText(tr("unknown"));
    ui.currentMode->setText(tr("unknown"));

    quint64 sn = 0;
    if (!haveSelection || !getSelectedSerial(sn)) {
        for (int tab : {ResolutionTab, FixturePageTab, RdmTab})
            ui.addressingTab->setTabEnabled(tab, false);
        applyNoPageSettings();
        rememberAddressingTab();
    } else if (isRdmUid(sn)) {
        // RDM fixtures get the RDM tab in place of the resolution and fixture pages; with a Cuebox
        // 3 as controller they keep just the address tabs.
        setAddressingTabs(false, false, currentDeviceType() != int(DeviceType::Cuebox3));
        enableReadButtons(sn, false);
        if (!isWaitDialogShown())
            showRdmInfo(sn);
    } else {
        // Off USB such a serial can be read as it is; over USB the read buttons go dark for it.
        enableReadButtons(sn, !isUsbController());
        ui.hxtWarningLabel->setVisible(fixedModeList.contains(sn));
        if (isFixtureClass1001(sn) || isFixtureClass1003(sn) || returnFalse(sn)) {
            for (QLabel* label : {ui.currentPivellaControlModeLabel, ui.currentPivellaDimmingCurveLabel,
                                  ui.currentPivellaSpeedLabel, ui.currentPivellaRedLabel, ui.currentPivellaGreenLabel,
                                  ui.currentPivellaBlueLabel, ui.orvelleCurrentControlModeLabel,
                                  ui.orvelleCurrentDimmingCurveLabel, ui.orvelleCurrentSpeedLabel,
                                  ui.orvelleCurrentRedLabel, ui.orvelleCurrentGreenLabel, ui.orvelleCurrentBlueLabel,
                                  ui.orvelleCurrentCoolWhiteLabel, ui.orvelleCurrentWarmWhiteLabel})
                label->setText(tr("unknown"));
            ui.addressingTab->setTabEnabled(ResolutionTab, true);
            ui.addressingTab->setTabEnabled(FixturePageTab, true);
            ui.addressingTab->setTabEnabled(RdmTab, false);
            // selectFixturePage() writes found only when it fails, so it has to be true on the way
            // in.
            bool found = true;
            selectFixturePage(found);
            showFixturePageIfFound(found);
            rememberAddressingTab();
        } else if (isFixtureClass1004(sn)) {
            ui.addressingTab->setTabEnabled(ResolutionTab, true);
            ui.addressingTab->setTabEnabled(FixturePageTab, false);
            ui.addressingTab->setTabEnabled(RdmTab, false);
            applyNoPageSettings();
            rememberAddressingTab();
        } else {
            // The type byte decides for serials that no class test claimed: 0x76 opens Resolution
            // alone, 0x80 opens Resolution and the fixture page, and 0x72 goes by its firmware
            // version.
            switch (modelEntry(sn)) {
            case Firmware:
                checkFirmwareForResolution(sn);
                break;
            case Resolution:
                ui.addressingTab->setTabEnabled(ResolutionTab, true);
                ui.addressingTab->setTabEnabled(FixturePageTab, false);
                ui.addressingTab->setTabEnabled(RdmTab, false);
                applyNoPageSettings();
                rememberAddressingTab();
                break;
            case ResolutionAndPage:
                setAddressingTabs(true, true, false);
                break;
            case NoTabs:
                for (int tab : {ResolutionTab, FixturePageTab, RdmTab})
                    ui.addressingTab->setTabEnabled(tab, false);
                applyNoPageSettings();
                rememberAddressingTab();
                break;
            }
        }
    }
    // This has to stay last. Done earlier, the branches above would move away from the restored
    // tab again.
    if (restoreTab)
        ui.addressingTab->setCurrentIndex(savedAddressingTab);
}

void FixtureConfigurationFrame::setAddressingTabs(bool resolution, bool fixturePage, bool rdm)
{
    ui.addressingTab->setTabEnabled(ResolutionTab, resolution);
    ui.addressingTab->setTabEnabled(FixturePageTab, fixturePage);
    ui.addressingTab->setTabEnabled(RdmTab, rdm);
    if (fixturePage) {
        bool found = true;
        selectFixturePage(found);
        // A page that was asked for but not found counts as not offered from here on, so the check
        // below also leaves a fixture tab that selectFixturePage() has shut.
        fixturePage = found;
    }
    showFixturePageIfFound(fixturePage);
    const int current = ui.addressingTab->currentIndex();
    if ((current == ResolutionTab && !resolution) || (current == FixturePageTab && !fixturePage)
        || (current == RdmTab && !rdm))
        ui.addressingTab->setCurrentIndex(DmxAddressTab);
    rememberAddressingTab();
}

// The controller type is tried first, then the serial's family. A Pellis supply or a Flarion HXT
// therefore gets its own page whatever serial is entered, and the family table serves the other
// controllers.
void FixtureConfigurationFrame::selectFixturePage(bool& found)
{
    const int deviceType = currentDeviceType();
    if (deviceType == int(DeviceType::PellisSupply) || deviceType == int(DeviceType::PellisSupplyB)) {
        const bool nq = deviceType == int(DeviceType::PellisSupplyB);
        // A Pellis supply has no use for the address tabs here, so both are shut; prepareFrame()
        // opens them again for controllers without a page of their own.
        ui.addressingTab->setTabEnabled(DmxAddressTab, false);
        ui.addressingTab->setTabEnabled(LightNumberTab, false);
        ui.addressingTab->setTabText(FixturePageTab, nq ? tr("nQ Pellis Kordane") : tr("Pellis Kordane"));
        ui.addressingTab->setCurrentIndex(FixturePageTab);
        ui.customStackedWidget->setCurrentIndex(nq ? NqPellisKordanePage : PellisKordanePage);
        return;
    }
    if (deviceType == int(DeviceType::FlarionHXT)) {
        ui.addressingTab->setTabEnabled(DmxAddressTab, true);
        ui.addressingTab->setTabEnabled(LightNumberTab, true);
        ui.addressingTab->setTabText(FixturePageTab, tr("Flarion HXT"));
        ui.addressingTab->setCurrentIndex(FixturePageTab);
        ui.programAllResolutionCheckBox->setText(tr("Program All Discovered Flarion HXT"));
        ui.customStackedWidget->setCurrentIndex(FlarionHxtPage);
        return;
    }

    struct FamilyPage
    {
        bool (*test)(quint64);
        int page;
        QCheckBox* programAll;
        const char* programAllText;
    };
    // The first test that accepts the serial wins, so overlapping tests need the narrower one
    // first. The texts are only marked for translation here; tr() looks them up at the point of
    // use and the model name replaces %1.
    const FamilyPage families[] = {
        {isFixtureType80, BeamoraHxtPage, nullptr, nullptr},
        {isFixtureType87OrClass1003, BeamoraG2Page, ui.programAllG2CheckBox,
         QT_TR_NOOP("Program All Discovered %1 Fixtures")},
        {isFixtureType81to84, TalvoPage, ui.programAllTalvoModesCheckBox,
         QT_TR_NOOP("Program All Discovered %1 Fixtures")},
        {isFixtureType8A, LorvanRzPage, ui.programAllTKLorvanCheckBox, QT_TR_NOOP("Program All Discovered %1")},
        {isFixtureClass1001, BeamoraG3Page, ui.programAllBeamoraG3CheckBox, QT_TR_NOOP("Program All Discovered %1")},
        {returnFalse, PivellaPage, nullptr, nullptr},
        {returnFalse, OrvellePage, nullptr, nullptr},
    };
    quint64 sn = 0;
    if (getSelectedSerial(sn)) {
        const QString name = ProductResourceLibrary::instance().fixtureModelName(sn);
        for (const FamilyPage& family : families) {
            if (!family.test(sn))
                continue;
            // This is written without asking frameLeft, unlike rememberAddressingTab(). When
            // updatePagesForSelection() later restores the saved tab, a fixture with a family page
            // therefore ends on that page.
            savedAddressingTab = FixturePageTab;
            ui.customStackedWidget->setCurrentIndex(family.page);
            ui.addressingTab->setTabText(FixturePageTab, name);
            if (family.programAll)
                family.programAll->setText(tr(family.programAllText).arg(name));
            return;
        }
    }
    ui.addressingTab->setTabText(FixturePageTab, tr("Other"));
    found = false;
    ui.addressingTab->setTabEnabled(FixturePageTab, false);
}

void FixtureConfigurationFrame::checkFirmwareForResolution(quint64 sn)
{
    if (!DeviceManager::isFixtureType72(sn))
        return;
    // Once the version has been queried the stored one decides, and no new request is sent:
    // version 3 opens the Resolution tab, version 2 leaves it shut.
    if (deviceManager->getFixtureProperty(sn, QStringLiteral("fixture_firmware_version_queried")).toBool()) {
        fixtureFirmwareVersion =
            quint16(deviceManager->getFixtureProperty(sn, QStringLiteral("fixture_firmware_version")).toUInt());
        setAddressingTabs(fixtureFirmwareVersion >= 3, false, false);
        return;
    }
    quint16 version = 0;
    // The version passed back is not looked at here. The tabs get a provisional state by
    // interface, with Resolution shut over Raylink and open elsewhere, and a later call finds the
    // stored version.
    deviceManager->fixtureReadFirmwareVersion(sn, version);
    msleep(200);
    const int current = ui.addressingTab->currentIndex();
    if (currentInterfaceType() == int(InterfaceType::Raylink)) {
        for (int tab : {ResolutionTab, FixturePageTab, RdmTab})
            ui.addressingTab->setTabEnabled(tab, false);
        if (current >= ResolutionTab)
            ui.addressingTab->setCurrentIndex(DmxAddressTab);
    } else {
        ui.addressingTab->setTabEnabled(ResolutionTab, true);
        ui.addressingTab->setTabEnabled(FixturePageTab, false);
        ui.addressingTab->setTabEnabled(RdmTab, false);
        if (current == FixturePageTab || current == RdmTab)
            ui.addressingTab->setCurrentIndex(DmxAddressTab);
    }
    applyNoPageSettings();
    rememberAddressingTab();
}

// Shared by the three device pages. Here the controller itself is what gets set up, so the serial
// tabs are shut and the values are read with serial 0. Flarion HXT keeps the Resolution tab, the
// Pellis supplies do not.
void FixtureConfigurationFrame::showDevicePage(int page)
{
    const bool flarion = page == FlarionHxtPage;
    ui.serialNumberTab->setEnabled(false);
    ui.addressingTab->setEnabled(true);
    ui.addressingTab->setTabEnabled(ResolutionTab, flarion);
    ui.addressingTab->setTabEnabled(FixturePageTab, true);
    ui.addressingTab->setTabEnabled(RdmTab, false);
    bool found = true;
    selectFixturePage(found);
    showFixturePageIfFound(found);
    const int current = ui.addressingTab->currentIndex();
    // When the tab in front is no longer on offer the DMX address tab takes over. This comes
    // before rememberAddressingTab(), so a shut tab is not saved as the one to return to.
    if (current == RdmTab || (current == FixturePageTab && !found) || (current == ResolutionTab && !flarion))
        ui.addressingTab->setCurrentIndex(DmxAddressTab);
    rememberAddressingTab();
    ui.customStackedWidget->setCurrentIndex(page);
    readCurrentValues(0);
    // The program-all boxes may still be off from an earlier USB controller, for which
    // prepareFrame() disables them.
    if (flarion)
        setProgramAllEnabled(true);
}

void FixtureConfigurationFrame::showPellisKordanePage()
{
    showDevicePage(PellisKordanePage);
}

void FixtureConfigurationFrame::showNQPellisKordanePage()
{
    showDevicePage(NqPellisKordanePage);
}

void FixtureConfigurationFrame::showFlarionHXTPage()
{
    showDevicePage(FlarionHxtPage);
}

// Current values ----------------------------------------------------------------

void FixtureConfigurationFrame::makeCurrentValuesUnknown()
{
    // The Pellis pages' values belong to the fixture as much as the
    // generic ones do: a newly typed serial must not show the last one's.
    for (QLabel* label : {ui.currentDMXLabel, ui.currentLightNumberLabel, ui.currentResolution, ui.currentMode,
                          ui.currentCurveLabel, ui.currentSpeedLabel, ui.currentLEDmodeLabel,
                          ui.currentResolutionLabel, ui.currentUnlockLabel, ui.currentG2CurveLabel,
                          ui.currentG2SpeedLabel})
        label->setText(tr("unknown"));
    ui.hxtWarningLabel->hide();
    ui.flarionHXTWarningLabel->hide();
    for (QLabel* label : {ui.baseLightNumberLabel, ui.pixelResolutionLabel, ui.nodeCountLabel,
                          ui.baseNQPellisLightNumberLabel, ui.pixelNQPellisResolutionLabel,
                          ui.nodeNQPellisCountLabel, ui.brightnessNQPellisLabel, ui.currentBeamoraG3CurveLabel,
                          ui.currentBeamoraG3SpeedLabel, ui.currentBeamoraG3InputModeLabel,
                          ui.currentTemperatureModeLabel})
        label->setText(tr("unknown"));
    // The Flarion HXT and Mirel labels are wiped by a function of their own, so a new label on one
    // of those pages belongs in that list and not in the ones above.
    clearMirelFlarionValues();
}

void FixtureConfigurationFrame::clearMirelFlarionValues()
{
    for (QLabel* label : {ui.currentFlarionHXTMasterMode, ui.currentFlarionHXTMasterOutput,
                          ui.currentFlarionHXTSendRaylink, ui.currentFlarionHXTRaylinkPorts,
                          ui.currentFlarionHXTDMXTrigger, ui.currentFlarionHXTTriggerSlot,
                          ui.currentFlarionHXTIntensityChannel, ui.currentMirelInputModeLabel,
                          ui.mirelCurrentEffectLabel, ui.mirelCurrentChanelNumLabel, ui.mirelCurrentCurveLabel,
                          ui.mirelCurrentSpeedLabel, ui.mirelCurrentNumSegmentsLabel,
                          ui.mirelCurrentPixelPerSegmentLabel, ui.mirelCurrentSegmentOrder, ui.mirelCurrentUiFlip,
                          ui.mirelCurrentDisplayTimeoutLabel, ui.mirelCurrentFanModeLabel,
                          ui.mirelCurrentFanSpeedLabel})
        label->setText(tr("unknown"));
}

// The address counts from 0 and is shown from 1. Until one has been read, both labels say
// "unknown", so no number from another fixture stays behind.
void FixtureConfigurationFrame::showCurrentDmxAddress(bool known, quint16 address)
{
    if (!known) {
        ui.currentDMXLabel->setText(tr("unknown"));
        ui.currentLightNumberLabel->setText(tr("unknown"));
        return;
    }
    ui.currentDMXLabel->setText(QString::number(address + 1));
    // A light takes three channels, so only addresses divisible by three begin one: address 6 is
    // shown as DMX 7 and light 3, while address 7 is DMX 8 and has no light number.
    ui.currentLightNumberLabel->setText(address % 3 == 0 ? QString::number(address / 3 + 1) : tr("invalid"));
}

