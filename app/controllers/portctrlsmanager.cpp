#include "controllers/portctrlsmanager.h"
#include "common/settingskeys.h"

#include "ui_portctrlsmanager.h"

#include <QEvent>
#include <QSettings>

#include <algorithm>

PortCtrlsManager::PortCtrlsManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PortCtrlsManagerClass)
{
    ui->setupUi(this);
    ui->port_comboBox->installEventFilter(this);
}

PortCtrlsManager::~PortCtrlsManager() = default;

bool PortCtrlsManager::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel must never move the output that is being driven.
    if (watched == ui->port_comboBox && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}

void PortCtrlsManager::on_allPorts_checkBox_stateChanged(int state)
{
    if (state == Qt::Checked) {
        ui->port_comboBox->setEnabled(false);
        Q_EMIT portChanged(AllPorts);
    } else {
        ui->port_comboBox->setEnabled(true);
        Q_EMIT portChanged(ui->port_comboBox->currentIndex());
    }
}

void PortCtrlsManager::on_port_comboBox_currentIndexChanged(const QString& text)
{
    Q_UNUSED(text)
    Q_EMIT portChanged(isAllPortsChecked() ? AllPorts : ui->port_comboBox->currentIndex());
}

void PortCtrlsManager::fillPorts(int count, bool restoreLast)
{
    QComboBox* combo = ui->port_comboBox;
    // The list is rebuilt with its signals connected: whoever listens
    // follows every change of the current index. A refill that lists the
    // same outputs leaves the list alone, so that a supply reporting the
    // same outputs again does not switch the driven output off and on.
    const int previous = combo->currentIndex();
    if (combo->count() != count) {
        combo->clear();
        for (int index = 0; index < count; ++index)
            combo->addItem(QString::number(index + 1), index);
    }

    combo->setEnabled(count >= 1 && !isAllPortsChecked());
    ui->allPorts_checkBox->setEnabled(count >= 1);

    if (restoreLast) {
        const int stored = QSettings().value(DeviceManagerKeys::PortIndex, DeviceManagerKeys::DefaultPortIndex).toInt();
        if (stored == AllPorts) {
            ui->allPorts_checkBox->setChecked(true);
        } else {
            const int index = std::max(stored, 0);
            if (index < combo->count())
                combo->setCurrentIndex(index);
        }
    } else if (previous >= 0 && previous < count) {
        combo->setCurrentIndex(previous);
    }
}

void PortCtrlsManager::setPortIndex(int index)
{
    if (index == AllPorts) {
        ui->allPorts_checkBox->setChecked(true);
        return;
    }
    if (index < 0 || index >= ui->port_comboBox->count())
        return;
    ui->port_comboBox->setCurrentIndex(index);
    ui->allPorts_checkBox->setChecked(false);
}

bool PortCtrlsManager::isAllPortsChecked() const
{
    return ui->allPorts_checkBox->isChecked();
}

int PortCtrlsManager::currentIndex() const
{
    return ui->port_comboBox->currentIndex();
}

int PortCtrlsManager::count() const
{
    return ui->port_comboBox->count();
}
