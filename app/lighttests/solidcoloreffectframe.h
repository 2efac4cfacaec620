#ifndef VERDALO_SOLIDCOLOREFFECTFRAME_H
#define VERDALO_SOLIDCOLOREFFECTFRAME_H

#include "common/baseframe.h"

#include <QColor>

#include <memory>

namespace Ui {
class SolidColorEffectFrameClass;
}

class SolidColorEffect;

// The fixed colour frame: one colour, chosen in the picker, on every
// channel of the DMX range while the frame is current. The effect holds the
// colour; the picker shows it and is what the frame saves.
class SolidColorEffectFrame : public BaseFrame
{
    Q_OBJECT

public:
    SolidColorEffectFrame(DeviceManager* deviceManager, QWidget* parent);
    ~SolidColorEffectFrame() override;

    QString startMessage() override;
    void loadLastSettings() override;
    void loadDefaultSettings() override;
    void saveLastSettings() override;

Q_SIGNALS:
    void logMessage(QString msg);

private Q_SLOTS:
    void on_logColorButton_clicked();
    void doHsbControlChanged(qreal hue, qreal saturation, qreal brightness);
    void handleColorPickerColorChanged(QColor color);

private:
    SolidColorEffect* solidEffect() const;

    std::unique_ptr<Ui::SolidColorEffectFrameClass> ui;
};

#endif
