/*
 * Wraps the picker widget in a dialog: the starting values go in through its slider slots, and its
 * final values are emitted when the dialog is accepted.
 */
#include "lighttests/colorpickerdialog.h"

#include "ui_colorpickerdialog.h"

ColorPickerDialog::ColorPickerDialog(QObject* target, int hue, int saturation, int brightness)
    : QDialog(nullptr)
    , ui(new Ui::colorPickerDialog)
    , target(target)
{
    ui->setupUi(this);
    setModal(true);
    ui->hsbWidget->on_hueSlider_valueChanged(hue);
    ui->hsbWidget->on_saturationSlider_valueChanged(saturation);
    ui->hsbWidget->on_brightnessSlider_valueChanged(brightness);
    connect(this, &QDialog::finished, this, &ColorPickerDialog::handleFinished);
}

ColorPickerDialog::~ColorPickerDialog() = default;

void ColorPickerDialog::handleFinished(int inResult)
{
    if (inResult != QDialog::Accepted)
        return;
    // The opener may be destroyed while the dialog is open; the guarded pointer is then null and
    // the name empty.
    emit valuesChanged(target ? target->objectName() : QString(), ui->hsbWidget->hue(), ui->hsbWidget->saturation(),
                       ui->hsbWidget->brightness());
}
