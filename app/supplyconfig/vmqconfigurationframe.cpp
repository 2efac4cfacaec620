/*
 * Sets up the supply configuration form and ties it to the selected controller, the stored
 * settings and a solid colour effect. handleNewControllerSelected parks or restores that effect,
 * while prepareFrame asks ControllerKind which tabs to open, fills the device box and starts the
 * read-back for the kind found. Loading, resetting and saving all walk the one StoredControls
 * table. The node count window and its wait cursor are taken down together when the frame is left,
 * the controller changes or the frame is destroyed.
 */
#include "supplyconfig/vmqconfigurationframe.h"

#include "common/overridecursorguard.h"
#include "common/settingskeys.h"
#include "controllers/devicemanager.h"
#include "lighttests/colorpickerdialog.h"
#include "lighttests/solidcoloreffectnorange.h"
#include "supplyconfig/controllerkind.h"
#include "supplyconfig/firmwarenumber.h"
#include "ui_vmqconfigurationframe.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

namespace {

const int AllSuppliesUid = DeviceManager::AllSuppliesUid;
const int RestingLevel = 60;
const int FlashLevel = 255;
const int FlashMs = 3000;
const int WarningPointSize = 8;

// One stored value of the frame: a spin box or a check box of the form.
struct StoredControl
{
    const QString& key;
    QVariant defaultValue;
    // Exactly one of the two member pointers is set in each row. The loops test spinBox and
    // otherwise use checkBox unchecked, so a row with neither would dereference a null member
    // pointer.
    QSpinBox* Ui::VMQConfigurationFrameClass::*spinBox;
    QCheckBox* Ui::VMQConfigurationFrameClass::*checkBox;
};

using Form = Ui::VMQConfigurationFrameClass;
namespace Keys = SupplyConfigKeys;

// A new row is enough to have a control loaded, reset and saved. Member pointers let the table
// exist before any form does.
const StoredControl StoredControls[] = {
    {Keys::VmqOutput1, Keys::DefaultNodeCount, &Form::output1SpinBox, nullptr},
    {Keys::VmqOutput2, Keys::DefaultNodeCount, &Form::output2SpinBox, nullptr},
    {Keys::VmqBaseAddress, Keys::DefaultBaseAddress, &Form::baseAddressSpinBox, nullptr},
    {Keys::VmqRed, Keys::DefaultStartColor, &Form::redSpinBox, nullptr},
    {Keys::VmqGreen, Keys::DefaultStartColor, &Form::greenSpinBox, nullptr},
    {Keys::VmqBlue, Keys::DefaultStartColor, &Form::blueSpinBox, nullptr},
    {Keys::VmqSameAddress, Keys::DefaultSameAddress, nullptr, &Form::sameAddressCheckBox},
    {Keys::ComboOutput1, Keys::DefaultNodeCount, &Form::comboOutput1SpinBox, nullptr},
    {Keys::ComboOutput2, Keys::DefaultNodeCount, &Form::comboOutput2SpinBox, nullptr},
    {Keys::ComboBaseAddress, Keys::DefaultBaseAddress, &Form::comboBaseAddressSpinBox, nullptr},
    {Keys::ComboRed, Keys::DefaultStartColor, &Form::comboRedSpinBox, nullptr},
    {Keys::ComboGreen, Keys::DefaultStartColor, &Form::comboGreenSpinBox, nullptr},
    {Keys::ComboBlue, Keys::DefaultStartColor, &Form::comboBlueSpinBox, nullptr},
    {Keys::ComboSameAddress, Keys::DefaultSameAddress, nullptr, &Form::comboSameAddressCheckBox},
};

} // namespace

VMQConfigurationFrame::VMQConfigurationFrame(DeviceManager* manager, QWidget* parent)
    : BaseFrame(manager, parent)
    , ui(std::make_unique<Ui::VMQConfigurationFrameClass>())
    , colorEffect(nullptr)
{
    // setupUi also connects the on_object_signal slots by name, so renaming a control in the form
    // or its slot here silently drops that connection at compile time.
    ui->setupUi(this);

    // The search stops at direct children so that a tab bar inside one of the pages is not taken
    // for the widget's own.
    deviceTabBar = ui->deviceTab->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (deviceTabBar)
        deviceTabBar->installEventFilter(this);

    ui->address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}")), this));

    connect(ui->address, &QLineEdit::textChanged, this, &VMQConfigurationFrame::ipTextChanged);
    connect(deviceManager, &DeviceManager::updatedNodeCount, this, &VMQConfigurationFrame::handleUpdatedNodeCount);
    connect(deviceManager, &DeviceManager::updatedDevice, this, &VMQConfigurationFrame::handleUpdatedDevice);
    connect(deviceManager, &DeviceManager::deviceIsReachable, this, &VMQConfigurationFrame::hasReachableDevice);
    connect(deviceManager, &DeviceManager::discoveredFixture, this, &VMQConfigurationFrame::handleDiscoveredFixture);

    colorEffect = new SolidColorEffectNoRange(this);
    effect = colorEffect;
    parkedEffect = nullptr;

    QFont warningFont = ui->warningMsg->font();
    warningFont.setPointSize(WarningPointSize);
    ui->warningMsg->setFont(warningFont);

    setColorLevel(RestingLevel);

    effectKeys << QStringLiteral("fixed_color") << QStringLiteral("fixed_white") << QStringLiteral("fixed_black")
               << QStringLiteral("random_color") << QStringLiteral("color_wash") << QStringLiteral("chasing_rainbow")
               << QStringLiteral("custom_rainbow") << QStringLiteral("custom_show");
    whiteModeKeys << QStringLiteral("rgb") << QStringLiteral("wc");
}

VMQConfigurationFrame::~VMQConfigurationFrame()
{
    // Pickers that have already deleted themselves read as null here, and deleting null does
    // nothing. The rest go while the frame is still whole, before its members are destroyed.
    for (const QPointer<ColorPickerDialog>& picker : qAsConst(colorPickers))
        delete picker.data();
    deleteNodeCountTable();
    Q_EMIT useTimer(true);
}

QString VMQConfigurationFrame::startMessage()
{
    return tr("Starting VMQ Configuration");
}

void VMQConfigurationFrame::prepareFrame(bool takeFocus, bool is_allSupplies)
{
    Q_UNUSED(takeFocus)
    ui->warningMsg->hide();
    // With All Supplies there is no single controller to read, so the tabs and the device box keep
    // what they last showed.
    if (deviceManager->getCurrentDeviceUID() == AllSuppliesUid)
        return;

    const SupplyConfig::ControllerKind kind = SupplyConfig::ControllerKind::ofCurrentController(*deviceManager);
    if (!kind.hasUsableTab()) {
        ui->deviceTab->setEnabled(false);
    } else {
        ui->deviceTab->setEnabled(true);
        // Disabling the current tab makes the tab widget move to another one by itself, so the tab
        // to show is chosen only after this loop.
        for (int tab = 0; tab < SupplyConfig::TabCount; ++tab)
            ui->deviceTab->setTabEnabled(tab, kind.isTabEnabled(tab));
        ui->deviceTab->setCurrentIndex(kind.firstTab());
    }

    ui->nameWidget->setEnabled(!is_allSupplies);
    const bool editable = kind.isDeviceBoxEditable();
    for (QWidget* control : {static_cast<QWidget*>(ui->name), static_cast<QWidget*>(ui->setNameButton),
                             static_cast<QWidget*>(ui->address), static_cast<QWidget*>(ui->setAddressButton),
                             static_cast<QWidget*>(ui->universeSpinBox),
                             static_cast<QWidget*>(ui->setUniverseButton)})
        control->setEnabled(editable);
    ui->lumavetNodeCountButton->setEnabled(kind.canCountNodes());

    // Comes after the enabling above because new address text triggers ipTextChanged, which has
    // the last word on the set address button. For a USB controller "not applicable" is no usable
    // address, so the button stays disabled.
    fillDeviceInfo();

    if (kind.isLinkwellPro()) {
        on_readLWProButton_pressed();
    } else if (kind.isOmnibridge()) {
        on_readOmnibridgeButton_clicked();
    } else if (kind.isVivraPlayer()) {
        clearCurrentValues();
        // The player plays its own show while the frame configures it.
        OverrideCursorGuard busy(Qt::WaitCursor);
        // The guard lives to the end of this branch, so the wait cursor covers both this write and
        // the read-back below.
        deviceManager->setCurrentDeviceProperty(QStringLiteral("vpx_playback"),
                                                QStringList{QStringLiteral("active_effect")});
        ui->vpxEffectsStackedWidget->setEnabled(false);
        readVPXPlayback();
    }
}

void VMQConfigurationFrame::leaveFrame()
{
    closeNodeCountTable();
}

void VMQConfigurationFrame::handleNewControllerSelected(bool is_allSupplies)
{
    // Under All Supplies the frame sends nothing: its effect is parked.
    setEnabled(!is_allSupplies);
    if (is_allSupplies) {
        // When All Supplies is reported twice in a row, effect is already null; without this test
        // the second call would overwrite parkedEffect with null and the effect could not be
        // restored.
        if (effect) {
            parkedEffect = effect;
            effect = nullptr;
        }
    } else if (!effect && parkedEffect) {
        effect = parkedEffect;
        parkedEffect = nullptr;
    }
    deleteNodeCountTable();
    Q_EMIT useTimer(true);
}

void VMQConfigurationFrame::loadLastSettings()
{
    QSettings settings;
    for (const StoredControl& control : StoredControls) {
        const QVariant value = settings.value(control.key, control.defaultValue);
        // unique_ptr has no member pointer operator, hence the dereference first. A stored value
        // outside the spin box's range is clamped by setValue, and one that is not a number is
        // read as 0.
        if (control.spinBox)
            ((*ui).*control.spinBox)->setValue(value.toInt());
        else
            ((*ui).*control.checkBox)->setChecked(value.toBool());
    }
    // Programming every Linkwell Pro is never carried over to the next run.
    ui->programAllLWProCheckBox->setChecked(false);
}

// Overwrites the saved values with the defaults and then loads them the usual way, so the form and
// the store agree afterwards.
void VMQConfigurationFrame::loadDefaultSettings()
{
    {
        QSettings settings;
        for (const StoredControl& control : StoredControls)
            settings.setValue(control.key, control.defaultValue);
    }
    loadLastSettings();
}

void VMQConfigurationFrame::saveLastSettings()
{
    QSettings settings;
    for (const StoredControl& control : StoredControls) {
        if (control.spinBox)
            settings.setValue(control.key, ((*ui).*control.spinBox)->value());
        else
            settings.setValue(control.key, ((*ui).*control.checkBox)->isChecked());
    }
}

// May be called with no window open: the deletion then does nothing, but useTimer(true) is still
// emitted.
void VMQConfigurationFrame::closeNodeCountTable()
{
    deleteNodeCountTable();
    Q_EMIT useTimer(true);
}

// Returns at once and needs the event loop to end the flash. The timers are independent: with a
// second call one second after the first, the first timer dims the output two seconds into the
// second flash.
void VMQConfigurationFrame::flashSelectedDevice()
{
    setColorLevel(FlashLevel);
    // The frame is the timer's context: a frame destroyed meanwhile is
    // never called.
    QTimer::singleShot(FlashMs, this, &VMQConfigurationFrame::setBufferGreen);
}

void VMQConfigurationFrame::setBufferGreen()
{
    // The same level goes to red, green and blue, so the result is a dim white.
    setColorLevel(RestingLevel);
}

int VMQConfigurationFrame::parseFirmwareVersion(QVariant version)
{
    return SupplyConfig::firmwareMajorNumber(version.toString());
}

bool VMQConfigurationFrame::eventFilter(QObject* obj, QEvent* event)
{
    // The pointer is tested first because there is often no window. reset() clears it before the
    // window is destroyed, so events sent during the destruction no longer match this branch.
    if (nodeCountTable && obj == nodeCountTable.get()) {
        // Closing the window ends the wait for counts; moving away from it
        // only gives the output back.
        if (event->type() == QEvent::Close)
            discoveryCursor.reset();
        // These events are only observed: they still go on to the base class, so the window closes
        // or deactivates as usual.
        if (event->type() == QEvent::Close || event->type() == QEvent::WindowDeactivate) {
            Q_EMIT useTimer(true);
            deviceManager->setPaused(false);
        }
    } else if (event->type() == QEvent::Wheel && deviceTabBar && obj == deviceTabBar) {
        // The wheel never switches tabs.
        return true;
    }
    return BaseFrame::eventFilter(obj, event);
}

void VMQConfigurationFrame::setColorLevel(int level)
{
    colorEffect->setRed(level);
    colorEffect->setGreen(level);
    colorEffect->setBlue(level);
}

// Works with either member empty. It does not emit useTimer, which is left to the caller.
void VMQConfigurationFrame::deleteNodeCountTable()
{
    discoveryCursor.reset();
    nodeCountTable.reset();
}
