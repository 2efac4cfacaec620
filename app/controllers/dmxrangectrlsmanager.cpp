#include "controllers/dmxrangectrlsmanager.h"

#include "ui_dmxrangectrlsmanager.h"

#include <QCoreApplication>
#include <QEvent>

DMXRangeCtrlsManager::DMXRangeCtrlsManager(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DMXRangeCtrlsManagerClass)
{
    ui->setupUi(this);
    ui->dmxNumberStart->installEventFilter(this);
    ui->dmxNumberEnd->installEventFilter(this);
}

DMXRangeCtrlsManager::~DMXRangeCtrlsManager() = default;

void DMXRangeCtrlsManager::on_dmxNumberStart_valueChanged(int startDMX)
{
    reportChange(ui->dmxNumberStart, startDMX);
}

void DMXRangeCtrlsManager::on_dmxNumberEnd_valueChanged(int endDMX)
{
    reportChange(ui->dmxNumberEnd, endDMX);
}

void DMXRangeCtrlsManager::reportChange(QSpinBox* changed, int value)
{
    QCoreApplication::processEvents();
    int channel = value - 1;
    if (channel < 0) {
        changed->setValue(1);
        channel = 0;
    }
    if (changed == ui->dmxNumberStart)
        Q_EMIT dmxRangeChanged(channel, ui->dmxNumberEnd->value() - 1);
    else
        Q_EMIT dmxRangeChanged(ui->dmxNumberStart->value() - 1, channel);
}

void DMXRangeCtrlsManager::setStart(int value)
{
    setAndReport(ui->dmxNumberStart, value);
}

void DMXRangeCtrlsManager::setEnd(int value)
{
    setAndReport(ui->dmxNumberEnd, value);
}

void DMXRangeCtrlsManager::setAndReport(QSpinBox* box, int value)
{
    // Typing may have left the box silent; a value set here is reported,
    // by the box itself when it changes and once more in any case.
    box->blockSignals(false);
    box->setValue(value);
    QCoreApplication::processEvents();
    reportChange(box, box->value());
}

int DMXRangeCtrlsManager::shownNumber(const QSpinBox* box)
{
    return box->text().toInt(nullptr, 10);
}

int DMXRangeCtrlsManager::startValue() const
{
    return shownNumber(ui->dmxNumberStart);
}

int DMXRangeCtrlsManager::endValue() const
{
    return shownNumber(ui->dmxNumberEnd);
}

void DMXRangeCtrlsManager::setFrameLabel(bool reduced)
{
    ui->dmxLabel->setText(reduced ? tr("DMX Frame:") : tr("Channels:"));
}

bool DMXRangeCtrlsManager::eventFilter(QObject* watched, QEvent* event)
{
    const bool isStart = watched == ui->dmxNumberStart;
    if (!isStart && watched != ui->dmxNumberEnd)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // While a number is typed its intermediate values (3, 30, 300) are
        // not ranges anyone should drive; the range is reported when the
        // box is left.
        ui->dmxNumberStart->blockSignals(true);
        ui->dmxNumberEnd->blockSignals(true);
        break;
    case QEvent::FocusOut: {
        const int start = startValue();
        const int end = endValue();
        if (end < start) {
            // The box just left gives way to the other one.
            if (isStart)
                setStart(end);
            else
                setEnd(start);
            return true;
        }
        setStart(start);
        setEnd(end);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
