#ifndef VERDALO_WASHEFFECTFRAME_H
#define VERDALO_WASHEFFECTFRAME_H

#include "common/baseframe.h"

#include <memory>

namespace Ui {
class WashEffectFrameClass;
}

class QLabel;
class QSlider;
class WashEffect;

// The colour wash frame: one colour turning round the hue circle on every
// channel, or a rainbow whose pixels stand a hue step apart. Its sliders set
// the effect's cycle time, hue step, saturation and brightness; the swatch
// below them shows the colour of each tick.
class WashEffectFrame : public BaseFrame
{
    Q_OBJECT

public:
    WashEffectFrame(DeviceManager* deviceManager, QWidget* parent);
    ~WashEffectFrame() override;

    QString startMessage() override;
    void loadLastSettings() override;
    void loadDefaultSettings() override;
    void saveLastSettings() override;
    // The effect timer's interval changed (WashEffect::setTickInterval).
    void setTickInterval(int milliseconds);

private Q_SLOTS:
    void on_m_cycleTimeSlider_valueChanged(int value);
    void on_m_hueChangeSlider_valueChanged(int inValue);
    void on_m_rainbowBrightnessSlider_valueChanged(int value);
    void on_m_rainbowSaturationSlider_valueChanged(int value);
    void on_m_washRadio_pressed();
    void on_m_rainbowRadio_pressed();

private:
    WashEffect* washEffect() const;
    // Each moves its slider to the value without the slider's signal and
    // shows what the slider then holds; answers that value.
    int showCycleTime(int seconds);
    int showHueChange(int degrees);
    int showSaturation(int percent);
    int showBrightness(int percent);
    void enableHueChange(bool enable);

    std::unique_ptr<Ui::WashEffectFrameClass> ui;
};

#endif
