#include "lighttests/washeffectframe.h"

#include "lighttests/lighttestsettings.h"
#include "lighttests/washeffect.h"
#include "ui_washeffectframe.h"

#include <QSignalBlocker>

namespace {

const LightTests::Setting ColorWash{"COLORWASH", true};
const LightTests::Setting HueChange{"COLORWASH_HUE", 1};
const LightTests::Setting Saturation{"COLORWASH_SATURATION", 100};
const LightTests::Setting Brightness{"COLORWASH_BRIGHTNESS", 100};
const LightTests::Setting CycleTime{"COLORWASH_COLORCYCLE", 4};

// Moves the slider without its signal (the caller has already told the
// effect) and answers the value it holds, an outside one held at its end.
int placeSlider(QSlider* slider, int value)
{
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
    return slider->value();
}

// "%1 seconds" reads "1 second" for a value of 1.
QString countText(const QString& plural, int value)
{
    QString text = plural.arg(value);
    if (value == 1)
        text.chop(1);
    return text;
}

} // namespace

WashEffectFrame::WashEffectFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , ui(new Ui::WashEffectFrameClass)
{
    ui->setupUi(this);
    auto* wash = new WashEffect(this);
    effect = wash;
    wash->setPreviewWidget(ui->previewSwatch);
    enableHueChange(ui->m_rainbowRadio->isChecked());

    // The effect's own values, until the settings are loaded.
    showCycleTime(4);
    showHueChange(10);
    showSaturation(100);
    showBrightness(100);
}

WashEffectFrame::~WashEffectFrame() = default;

WashEffect* WashEffectFrame::washEffect() const
{
    return static_cast<WashEffect*>(effect);
}

void WashEffectFrame::setTickInterval(int milliseconds)
{
    washEffect()->setTickInterval(milliseconds);
}

QString WashEffectFrame::startMessage()
{
    return tr("Running Color Wash Effect");
}

int WashEffectFrame::showCycleTime(int seconds)
{
    const int shown = placeSlider(ui->m_cycleTimeSlider, seconds);
    ui->m_secondsLabel->setText(countText(tr("%1 seconds"), shown));
    return shown;
}

int WashEffectFrame::showHueChange(int degrees)
{
    const int shown = placeSlider(ui->m_hueChangeSlider, degrees);
    ui->m_degreesLabel->setText(countText(tr("%1 degrees"), shown));
    return shown;
}

int WashEffectFrame::showSaturation(int percent)
{
    const int shown = placeSlider(ui->m_rainbowSaturationSlider, percent);
    ui->m_saturationLabel->setText(QString::number(shown));
    return shown;
}

int WashEffectFrame::showBrightness(int percent)
{
    const int shown = placeSlider(ui->m_rainbowBrightnessSlider, percent);
    ui->m_brightnessLabel->setText(QString::number(shown));
    return shown;
}

void WashEffectFrame::on_m_cycleTimeSlider_valueChanged(int value)
{
    washEffect()->setCycleTime(value);
    showCycleTime(value);
}

void WashEffectFrame::on_m_hueChangeSlider_valueChanged(int inValue)
{
    washEffect()->setHueChange(inValue);
    showHueChange(inValue);
}

// Saturation and brightness act in both modes.
void WashEffectFrame::on_m_rainbowSaturationSlider_valueChanged(int value)
{
    washEffect()->setSaturation(value);
    showSaturation(value);
}

void WashEffectFrame::on_m_rainbowBrightnessSlider_valueChanged(int value)
{
    washEffect()->setBrightness(value);
    showBrightness(value);
}

// Pressed rather than toggled: the button is checked here, before the
// toolkit would check it on release.
void WashEffectFrame::on_m_washRadio_pressed()
{
    ui->m_washRadio->setChecked(true);
    washEffect()->setRainbow(false);
    enableHueChange(false);
}

void WashEffectFrame::on_m_rainbowRadio_pressed()
{
    ui->m_rainbowRadio->setChecked(true);
    washEffect()->setRainbow(true);
    enableHueChange(true);
}

// The hue step means something only in rainbow mode.
void WashEffectFrame::enableHueChange(bool enable)
{
    ui->m_hueChangeLabel->setEnabled(enable);
    ui->m_hueChangeSlider->setEnabled(enable);
    ui->m_degreesLabel->setEnabled(enable);
}

// A stored value outside a slider's range is held at the slider's end, and
// the effect runs with what the slider shows.
void WashEffectFrame::loadLastSettings()
{
    if (LightTests::storedValue(ColorWash).toBool())
        on_m_washRadio_pressed();
    else
        on_m_rainbowRadio_pressed();
    WashEffect* wash = washEffect();
    wash->setHueChange(showHueChange(LightTests::storedValue(HueChange).toInt()));
    wash->setSaturation(showSaturation(LightTests::storedValue(Saturation).toInt()));
    wash->setBrightness(showBrightness(LightTests::storedValue(Brightness).toInt()));
    wash->setCycleTime(showCycleTime(LightTests::storedValue(CycleTime).toInt()));
}

void WashEffectFrame::loadDefaultSettings()
{
    LightTests::storeDefaults({ColorWash, HueChange, Saturation, Brightness, CycleTime});
    loadLastSettings();
}

void WashEffectFrame::saveLastSettings()
{
    LightTests::store(ColorWash, ui->m_washRadio->isChecked());
    LightTests::store(HueChange, ui->m_hueChangeSlider->value());
    LightTests::store(Saturation, ui->m_rainbowSaturationSlider->value());
    LightTests::store(Brightness, ui->m_rainbowBrightnessSlider->value());
    LightTests::store(CycleTime, ui->m_cycleTimeSlider->value());
}
