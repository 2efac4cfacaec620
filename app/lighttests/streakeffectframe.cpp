/*
 * Lets one colour picker edit both colours of a StreakEffect, and its spin boxes set length and
 * speed. The checked radio button decides which shade a picker report reaches; pressing a button
 * goes the other way and loads that shade from the effect into the picker. Length and speed pass
 * through their spin boxes, so the effect gets the value after the box has limited it. A new DMX
 * range moves the streak to its start and limits the length.
 */
#include "lighttests/streakeffectframe.h"

#include "controllers/devicemanager.h"
#include "lighttests/lighttestsettings.h"
#include "lighttests/streakeffect.h"
#include "ui_streakeffectframe.h"

#include <QCoreApplication>

namespace {

const LightTests::Setting ForegroundHue{"FOREGROUND_HUE", 6};
const LightTests::Setting ForegroundSaturation{"FOREGROUND_SAT", 90};
const LightTests::Setting ForegroundBrightness{"FOREGROUND_BRIGHTNESS", 100};
const LightTests::Setting BackgroundHue{"BACKGROUND_HUE", 120};
const LightTests::Setting BackgroundSaturation{"BACKGROUND_SAT", 75};
const LightTests::Setting BackgroundBrightness{"BACKGROUND_BRIGHTNESS", 100};
const LightTests::Setting EditForeground{"STREAK_FOREGROUND", true};
// Counted in pixels, not channels: 4 pixels are the 12 channels a new StreakEffect starts with.
const LightTests::Setting Length{"STREAK_LENGTH", 4};
const LightTests::Setting Speed{"STREAK_SPEED", 6};

// One pixel is three channels: red, green, blue.
const int ChannelsPerPixel = 3;
const int MaximumPixels = 100;

int storedInt(const LightTests::Setting& setting)
{
    // A stored value that is not a number gives 0 here, not the default.
    return LightTests::storedValue(setting).toInt();
}

} // namespace

StreakEffectFrame::StreakEffectFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , ui(new Ui::StreakEffectFrameClass)
{
    ui->setupUi(this);
    auto* streak = new StreakEffect(this);
    effect = streak;
    // setupUi connects the on_ slots by name only after it has filled in the form's values, so the
    // effect has to fetch its starting speed and length here.
    streak->changeSpeed(ui->speedSpinBox->value());
    streak->setLength(ChannelsPerPixel * ui->lengthSpinBox->value());

    connect(ui->HSBWidget, QOverload<qreal, qreal, qreal>::of(&HSBPickerWidget::hsbColorChanged), this,
            QOverload<qreal, qreal, qreal>::of(&StreakEffectFrame::hsbPicker_colorChanged));
    connect(ui->HSBWidget, QOverload<QColor>::of(&HSBPickerWidget::hsbColorChanged), this,
            QOverload<QColor>::of(&StreakEffectFrame::hsbPicker_colorChanged));
}

StreakEffectFrame::~StreakEffectFrame() = default;

StreakEffect* StreakEffectFrame::streakEffect() const
{
    // The cast is unchecked and rests on the constructor having stored a StreakEffect in effect.
    return static_cast<StreakEffect*>(effect);
}

QString StreakEffectFrame::startMessage()
{
    return tr("Running Streak Effect");
}

void StreakEffectFrame::hsbPicker_colorChanged(qreal hue, qreal saturation, qreal brightness)
{
    if (ui->foregroundRadioButton->isChecked())
        streakEffect()->setForegroundColor(hue, saturation, brightness);
    else
        streakEffect()->setBackgroundColor(hue, saturation, brightness);
}

void StreakEffectFrame::hsbPicker_colorChanged(QColor newColor)
{
    if (ui->foregroundRadioButton->isChecked())
        streakEffect()->setForegroundColor(newColor);
    else
        streakEffect()->setBackgroundColor(newColor);
}

// Pressed rather than toggled: the button is checked here, before the
// toolkit would check it on release, so that the picker's reports below
// already edit the chosen colour.
void StreakEffectFrame::on_foregroundRadioButton_pressed()
{
    const StreakEffect* streak = streakEffect();
    editShade(ui->foregroundRadioButton, streak->foregroundHue(), streak->foregroundSaturation(),
              streak->foregroundBrightness());
}

void StreakEffectFrame::on_backgroundRadioButton_pressed()
{
    const StreakEffect* streak = streakEffect();
    editShade(ui->backgroundRadioButton, streak->backgroundHue(), streak->backgroundSaturation(),
              streak->backgroundBrightness());
}

// The shade arrives as integers copied before the picker moves, so reports sent meanwhile cannot
// alter the colour being loaded.
void StreakEffectFrame::editShade(QRadioButton* button, int hue, int saturation, int brightness)
{
    button->setChecked(true);
    const qreal h = hue / 360.0;
    const qreal s = saturation / 100.0;
    const qreal b = brightness / 100.0;
    // The sliders take the colour; applying them moves the field there too.
    ui->HSBWidget->updateSliders(h, s, b);
    ui->HSBWidget->applyHsbControls();
    // Sets the shade from these fractions directly, whatever the picker reported before; 6 degrees
    // goes in as 6 / 360 and is rounded back to 6.
    hsbPicker_colorChanged(h, s, b);
}

// The effect runs with what the spin box shows: a value beyond its range is
// held at its end. Pending events run first, so a tick may come in between.
void StreakEffectFrame::on_lengthSpinBox_valueChanged(int value)
{
    QCoreApplication::processEvents();
    // When loadLastSettings calls this slot with a new value, setValue emits valueChanged and the
    // slot runs again inside itself; that inner call finds the box already set, so no further
    // signal follows. With a maximum of 20, a value of 40 ends as 20 pixels, or 60 channels.
    ui->lengthSpinBox->setValue(value);
    streakEffect()->setLength(ChannelsPerPixel * ui->lengthSpinBox->value());
}

void StreakEffectFrame::on_speedSpinBox_valueChanged(int value)
{
    QCoreApplication::processEvents();
    // Events handled in the line above may have changed the box; setting it again lets this call's
    // value win.
    ui->speedSpinBox->setValue(value);
    streakEffect()->changeSpeed(ui->speedSpinBox->value());
}

void StreakEffectFrame::prepareFrame(bool, bool)
{
    // Both arguments are ignored: the streak starts at the first channel of the device manager's
    // range, wherever it stood before.
    streakEffect()->setPosition(deviceManager->getStartDmx());
}

// The longest streak is one pixel less than the range holds, so that some
// background always shows. A reversed range, met while the user edits it,
// changes nothing.
void StreakEffectFrame::handleNewDmxRange(int startDMX, int endDMX)
{
    if (startDMX > endDMX)
        return;
    // Both are needed: a position left below the new start would be drawn outside the range, and
    // an old start position would send the streak back there after its next pass.
    streakEffect()->setPosition(startDMX);
    streakEffect()->setStartPosition(startDMX);

    // Range 0–29 holds 10 pixels and gives 27 / 3 = 9; range 0–511 gives 169, cut to 100. Range
    // 0–4 gives 0, which is raised to 1 below.
    int maximum = qMin((endDMX - startDMX - 2) / ChannelsPerPixel, MaximumPixels);
    if (maximum < 1 || endDMX + 1 < ChannelsPerPixel)
        maximum = 1;
    // A shorter range shortens the streak through the spin box's signal.
    ui->lengthSpinBox->setMaximum(maximum);
}

void StreakEffectFrame::loadLastSettings()
{
    StreakEffect* streak = streakEffect();
    // Both shades go into the effect first, because the pressed handlers called below read from
    // there the shade they show.
    streak->setForegroundColor(storedInt(ForegroundHue) / 360.0, storedInt(ForegroundSaturation) / 100.0,
                               storedInt(ForegroundBrightness) / 100.0);
    streak->setBackgroundColor(storedInt(BackgroundHue) / 360.0, storedInt(BackgroundSaturation) / 100.0,
                               storedInt(BackgroundBrightness) / 100.0);
    if (LightTests::storedValue(EditForeground).toBool())
        on_foregroundRadioButton_pressed();
    else
        on_backgroundRadioButton_pressed();
    // The box limits the length to its present maximum, so a stored length too long for the
    // current range comes back shorter.
    on_lengthSpinBox_valueChanged(storedInt(Length));
    on_speedSpinBox_valueChanged(storedInt(Speed));
}

void StreakEffectFrame::loadDefaultSettings()
{
    // A setting that loadLastSettings reads has to be in this list, or restoring the defaults
    // would leave its old stored value in place.
    LightTests::storeDefaults({ForegroundHue, ForegroundSaturation, ForegroundBrightness, BackgroundHue,
                               BackgroundSaturation, BackgroundBrightness, EditForeground, Length, Speed});
    loadLastSettings();
}

void StreakEffectFrame::saveLastSettings()
{
    const StreakEffect* streak = streakEffect();
    // The colours come from the effect because the picker shows only the shade being edited.
    LightTests::store(ForegroundHue, streak->foregroundHue());
    LightTests::store(ForegroundSaturation, streak->foregroundSaturation());
    LightTests::store(ForegroundBrightness, streak->foregroundBrightness());
    LightTests::store(BackgroundHue, streak->backgroundHue());
    LightTests::store(BackgroundSaturation, streak->backgroundSaturation());
    LightTests::store(BackgroundBrightness, streak->backgroundBrightness());
    LightTests::store(EditForeground, ui->foregroundRadioButton->isChecked());
    LightTests::store(Length, ui->lengthSpinBox->value());
    LightTests::store(Speed, ui->speedSpinBox->value());
}
