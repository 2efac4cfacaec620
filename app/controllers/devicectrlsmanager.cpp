/*
 * Shows the controllers in a combo box and turns the user's choice into a uid, which each
 * controller entry carries as its item data. Opening the popup emits prepareList, passed on as
 * requestDevicesInfo; the receiver answers by calling setDisplayDevices before the popup appears.
 * The combo box then finds the shown entry again by the text last stored through
 * setCurrentControllerText. Refills and new placeholders run with the combo box's signals blocked,
 * so deviceChanged does not go out for them.
 */
#include "controllers/devicectrlsmanager.h"

#include "ui_devicectrlsmanager.h"

#include "controllers/devicecodes.h"
#include "controllers/displaydevice.h"
#include "controllers/productresourcelibrary.h"

#include <QEvent>
#include <QSignalBlocker>

DeviceCtrlsManager::DeviceCtrlsManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DeviceCtrlsManagerClass)
{
    ui->setupUi(this);
    ui->controllers_comboBox->installEventFilter(this);
    connect(ui->controllers_comboBox, &CustomComboBox::prepareList, this, &DeviceCtrlsManager::handlePrepareList);
}

DeviceCtrlsManager::~DeviceCtrlsManager()
{
    qDeleteAll(placeholders);
}

bool DeviceCtrlsManager::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel turned while the pointer merely passes over the bar must not
    // switch the controller that the lights are driven from.
    if (watched == ui->controllers_comboBox && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}

void DeviceCtrlsManager::handlePrepareList()
{
    Q_EMIT requestDevicesInfo(controllerList.size());
}

// setupUi() connects this slot by its name, so renaming the slot or the combo box breaks the link
// without a compile error.
void DeviceCtrlsManager::on_controllers_comboBox_currentIndexChanged(int index)
{
    Q_EMIT deviceChanged(ui->controllers_comboBox->itemData(index).toInt());
}

void DeviceCtrlsManager::setCurrentControllerText(const QString& text, bool allSupplies)
{
    const QString shown = allSupplies ? tr("All Supplies") : text;
    CustomComboBox* combo = ui->controllers_comboBox;
    if (!combo->isPopupShown())
        combo->setItemText(0, shown);
    const int current = combo->currentIndex();
    if (current >= 0) {
        combo->setItemText(current, shown);
        combo->setSelectedText(shown);
    }
}

// A uid that already has a placeholder is ignored. Signals are blocked because the first entry
// added to an empty combo box becomes current at once, which would otherwise go out as a choice of
// the user's.
void DeviceCtrlsManager::addPlaceholder(int uid, const QString& name, int deviceType)
{
    const QSignalBlocker blocker(ui->controllers_comboBox);
    for (const DisplayDevice* placeholder : qAsConst(placeholders)) {
        if (placeholder->uid() == uid)
            return;
    }
    const bool first = placeholders.isEmpty();
    placeholders.append(new DisplayDevice(name, uid, true, ProductResourceLibrary::NoProductCode, InterfaceType::Usb,
                                          deviceType, true, nullptr));
    ui->controllers_comboBox->addItem(name, uid);
    if (first)
        setCurrentControllerText(name, false);
}

DisplayDevice* DeviceCtrlsManager::placeholderOfType(int deviceType) const
{
    for (DisplayDevice* placeholder : placeholders) {
        if (placeholder->deviceType() == deviceType)
            return placeholder;
    }
    return nullptr;
}

void DeviceCtrlsManager::setDisplayDevices(const QList<DisplayDevice*>& devices)
{
    controllerList = devices;
    CustomComboBox* combo = ui->controllers_comboBox;
    const QSignalBlocker blocker(combo);

    // The uid is remembered, not the index, since the refill may move the entry. clear() sets the
    // index to -1, which without the blocker would go out as deviceChanged(0).
    const QVariant shownUid = combo->currentData();
    combo->clear();
    for (const DisplayDevice* placeholder : qAsConst(placeholders))
        combo->addItem(placeholder->name(), placeholder->uid());

    int usbCount = 0;
    int otherCount = 0;
    for (const DisplayDevice* device : qAsConst(controllerList)) {
        if (device->interfaceType() != InterfaceType::Usb) {
            ++otherCount;
            combo->addItem(device->name(), device->uid());
            continue;
        }
        ++usbCount;
        if (DisplayDevice* placeholder = placeholderOfType(device->deviceType())) {
            // The real controller takes the place of its placeholder for
            // good.
            const int position = combo->findData(placeholder->uid());
            combo->removeItem(position);
            // Taken out of the list before the delete, so that neither a later refill nor the
            // destructor reaches a freed descriptor.
            placeholders.removeOne(placeholder);
            delete placeholder;
            combo->insertItem(position, device->name(), device->uid());
        } else {
            combo->insertItem(placeholders.size() + usbCount, device->name(), device->uid());
        }
    }
    // usbCount includes the controllers that replaced a placeholder, and placeholders holds just
    // those still waiting. With two placeholders, one of them replaced, and one further USB
    // controller, the separator goes in at 2 + 1 = 3.
    combo->insertSeparator(usbCount + placeholders.size());
    // Without other controllers the separator above already stands before "All Supplies"; a second
    // one would double it.
    if (otherCount > 0)
        combo->insertSeparator(combo->count());
    combo->addItem(tr("All Supplies"), AllSuppliesUid);

    // Separators carry no data: only a real remembered uid is looked for.
    if (shownUid.isValid()) {
        // The uid of a placeholder replaced in this refill is no longer found, and the index then
        // stays where the refill left it.
        const int index = combo->findData(shownUid);
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

QString DeviceCtrlsManager::currentText() const
{
    return ui->controllers_comboBox->currentText();
}

void DeviceCtrlsManager::setPopupDisabled(bool disabled)
{
    ui->controllers_comboBox->setPopupDisabled(disabled);
}
