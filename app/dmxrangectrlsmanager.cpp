/*
 * Lets the user enter a DMX range in two spin boxes and reports it through dmxRangeChanged. The
 * boxes count from 1 and the signal from 0, so the handlers subtract one on the way out.
 * Keystrokes silence both boxes through the event filter; when a box loses focus, setStart and
 * setEnd unblock it and report the range, after a reversed range has been put right.
 */
#include "dmxrangectrlsmanager.h"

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
    QCoreApplication::processEvents();
    // Channel 1 in the box is 0 in the signal: a range shown as 1 to 512 goes out as 0 and 511.
    int start = startDMX - 1;
    if (start < 0) {
        ui->dmxNumberStart->setValue(1);
        start = 0;
    }
    Q_EMIT dmxRangeChanged(start, ui->dmxNumberEnd->value() - 1);
}

void DMXRangeCtrlsManager::on_dmxNumberEnd_valueChanged(int endDMX)
{
    QCoreApplication::processEvents();
    int end = endDMX - 1;
    if (end < 0) {
        ui->dmxNumberEnd->setValue(1);
        end = 0;
    }
    Q_EMIT dmxRangeChanged(ui->dmxNumberStart->value() - 1, end);
}

void DMXRangeCtrlsManager::setStart(int value)
{
    // Typing may have left the box blocked, so it is opened first. setValue emits nothing when the
    // number is unchanged, which is why the handler is also called directly below.
    ui->dmxNumberStart->blockSignals(false);
    ui->dmxNumberStart->setValue(value);
    QCoreApplication::processEvents();
    on_dmxNumberStart_valueChanged(ui->dmxNumberStart->value());
}

void DMXRangeCtrlsManager::setEnd(int value)
{
    ui->dmxNumberEnd->blockSignals(false);
    ui->dmxNumberEnd->setValue(value);
    QCoreApplication::processEvents();
    on_dmxNumberEnd_valueChanged(ui->dmxNumberEnd->value());
}

int DMXRangeCtrlsManager::shownNumber(const QSpinBox* box)
{
    // Text that is not a plain number gives 0, which the handlers raise to 1.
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
        // With start 20 and end 10, leaving the start box sets start to 10, while leaving the end
        // box sets end to 20.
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
