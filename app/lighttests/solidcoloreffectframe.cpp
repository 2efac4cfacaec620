/*
 * Connects the colour picker to the effect and saves the picker's colour. A change arrives as HSB
 * fractions, becomes a QColor in doHsbControlChanged and reaches the effect as red, green and
 * blue. Loading puts the stored degrees and percent into the picker, whose signal then updates the
 * effect, so it relies on the connections made in the constructor.
 */
#include "lighttests/solidcoloreffectframe.h"

#include "lighttests/lighttestsettings.h"
#include "lighttests/solidcoloreffect.h"
#include "ui_solidcoloreffectframe.h"

#include <QFont>

using LightTests::SolidBrightness;
using LightTests::SolidHue;
using LightTests::SolidSaturation;

SolidColorEffectFrame::SolidColorEffectFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , ui(new Ui::SolidColorEffectFrameClass)
{
    ui->setupUi(this);
    effect = new SolidColorEffect(this);

    // The signal has two overloads, so each connection has to name the one it means; a bare member
    // pointer would be ambiguous.
    connect(ui->HSBWidget, QOverload<qreal, qreal, qreal>::of(&HSBPickerWidget::hsbColorChanged), this,
            &SolidColorEffectFrame::doHsbControlChanged);
    connect(ui->HSBWidget, QOverload<QColor>::of(&HSBPickerWidget::hsbColorChanged), this,
            &SolidColorEffectFrame::handleColorPickerColorChanged);

    QFont font = ui->logColorButton->font();
    font.setPointSize(8);
    ui->logColorButton->setFont(font);
}

SolidColorEffectFrame::~SolidColorEffectFrame() = default;

SolidColorEffect* SolidColorEffectFrame::solidEffect() const
{
    // The cast is unchecked and rests on the constructor having stored a SolidColorEffect in
    // effect.
    return static_cast<SolidColorEffect*>(effect);
}

QString SolidColorEffectFrame::startMessage()
{
    return tr("Running Fixed Color Effect");
}

void SolidColorEffectFrame::doHsbControlChanged(qreal hue, qreal saturation, qreal brightness)
{
    handleColorPickerColorChanged(QColor::fromHsvF(hue, saturation, brightness, 1.0));
}

// From the next tick on, the outputs show the colour.
void SolidColorEffectFrame::handleColorPickerColorChanged(QColor color)
{
    solidEffect()->setRed(color.red());
    solidEffect()->setGreen(color.green());
    solidEffect()->setBlue(color.blue());
}

void SolidColorEffectFrame::on_logColorButton_clicked()
{
    // Read from the effect, so the log shows the components that fillBuffer writes, not the slider
    // positions.
    const QColor color = solidEffect()->getColor();
    emit logMessage(tr("Color: %1, %2, %3").arg(color.red()).arg(color.green()).arg(color.blue()));
}

// Each of the picker's slots makes it report the colour, so the effect
// follows without being told.
void SolidColorEffectFrame::loadLastSettings()
{
    const int hue = LightTests::storedValue(SolidHue).toInt();
    const int saturation = LightTests::storedValue(SolidSaturation).toInt();
    const int brightness = LightTests::storedValue(SolidBrightness).toInt();
    // Each call sets one channel, so the effect passes through mixed colours until the third call.
    ui->HSBWidget->on_hueSlider_valueChanged(hue);
    ui->HSBWidget->on_saturationSlider_valueChanged(saturation);
    ui->HSBWidget->on_brightnessSlider_valueChanged(brightness);
}

void SolidColorEffectFrame::loadDefaultSettings()
{
    LightTests::storeDefaults({SolidHue, SolidSaturation, SolidBrightness});
    loadLastSettings();
}

void SolidColorEffectFrame::saveLastSettings()
{
    // Taken from the picker because the effect keeps only whole RGB components, from which the
    // exact degrees and percent may not come back.
    LightTests::store(SolidHue, ui->HSBWidget->hue());
    LightTests::store(SolidSaturation, ui->HSBWidget->saturation());
    LightTests::store(SolidBrightness, ui->HSBWidget->brightness());
}
