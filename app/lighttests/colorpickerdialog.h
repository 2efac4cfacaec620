#ifndef VERDALO_COLORPICKERDIALOG_H
#define VERDALO_COLORPICKERDIALOG_H

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class colorPickerDialog;
}

// A modal picker with OK and Cancel. On OK it reports the chosen hue
// (degrees), saturation and brightness (percent) together with the object
// name of the control that opened it, so one receiver can serve several
// colour buttons. It has no parent widget: its creator shows it (through
// Verdalo::Prompts::exec) and owns it.
class ColorPickerDialog : public QDialog
{
    Q_OBJECT

public:
    ColorPickerDialog(QObject* target, int hue, int saturation, int brightness);
    ~ColorPickerDialog() override;

Q_SIGNALS:
    void valuesChanged(QString targetName, int hue, int saturation, int brightness);

public Q_SLOTS:
    void handleFinished(int inResult);

private:
    std::unique_ptr<Ui::colorPickerDialog> ui;
    QPointer<QObject> target;
};

#endif
