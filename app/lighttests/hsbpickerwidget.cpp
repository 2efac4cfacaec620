/*
 * Keeps one colour in step across six sliders, six line edits, a two-dimensional field, a preview
 * and a painted brightness bar. A change in a slider or line edit first settles its own channel,
 * then recomputes the other colour model from the sliders; a change in the field or a colour set
 * by a caller goes through updateSliders. Each path blocks the controls' signals while it writes
 * to them, emits hsbColorChanged, and drops the cached bar so that the next paint rebuilds it from
 * the preview.
 */
#include "lighttests/hsbpickerwidget.h"

#include "lighttests/hsbunits.h"
#include "lighttests/lighttestsettings.h"
#include "lighttests/strictintvalidator.h"
#include "ui_hsbpickerwidget.h"

#include <QPainter>

// The members start at the same green that the preview gets, so hue() answers 120 before any
// control has moved.
HSBPickerWidget::HSBPickerWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::HSBPickerWidgetClass)
    , redValue(62)
    , greenValue(255)
    , blueValue(62)
    , hueValue(120)
    , saturationValue(75)
    , brightnessValue(100)
{
    ui->setupUi(this);
    showPreview(QColor(62, 255, 62));

    // The field starts where the solid colour was left; the sliders keep the
    // form's values until the embedding frame loads its own settings.
    const int storedSaturation = LightTests::storedValue(LightTests::SolidSaturation).toInt();
    const int storedHue = LightTests::storedValue(LightTests::SolidHue).toInt();
    ui->HSBwidget->blockSignals(true);
    // The field works in fractions: a stored hue of 240 becomes 240 / 360 = 0.667. Brightness is
    // not restored but starts full.
    ui->HSBwidget->setHsb(storedHue / 360.0, storedSaturation / 100.0, 1.0);
    ui->HSBwidget->blockSignals(false);

    connect(ui->HSBwidget, &HsbWidget::valueChanged, this,
            QOverload<qreal, qreal, qreal>::of(&HSBPickerWidget::updateSliders));

    // The limits are copied from the sliders once, after setupUi has created them; a slider range
    // changed later would not reach its validator.
    for (Channel channel : {Red, Green, Blue, Hue, Saturation, Brightness}) {
        const QSlider* slider = sliderOf(channel);
        lineEditOf(channel)->setValidator(new StrictIntValidator(slider->minimum(), slider->maximum(), this));
    }
}

HSBPickerWidget::~HSBPickerWidget() = default;

int HSBPickerWidget::hue() const
{
    return hueValue;
}

int HSBPickerWidget::saturation() const
{
    return saturationValue;
}

int HSBPickerWidget::brightness() const
{
    return brightnessValue;
}

// Brightness leaves the switch and is served by the last return, so every path returns a slider
// without a default case.
QSlider* HSBPickerWidget::sliderOf(Channel channel) const
{
    switch (channel) {
    case Red:
        return ui->redSlider;
    case Green:
        return ui->greenSlider;
    case Blue:
        return ui->blueSlider;
    case Hue:
        return ui->hueSlider;
    case Saturation:
        return ui->saturationSlider;
    case Brightness:
        break;
    }
    return ui->brightnessSlider;
}

QLineEdit* HSBPickerWidget::lineEditOf(Channel channel) const
{
    switch (channel) {
    case Red:
        return ui->redLineEdit;
    case Green:
        return ui->greenLineEdit;
    case Blue:
        return ui->blueLineEdit;
    case Hue:
        return ui->hueLineEdit;
    case Saturation:
        return ui->saturationLineEdit;
    case Brightness:
        break;
    }
    return ui->brightnessLineEdit;
}

int& HSBPickerWidget::memberOf(Channel channel)
{
    switch (channel) {
    case Red:
        return redValue;
    case Green:
        return greenValue;
    case Blue:
        return blueValue;
    case Hue:
        return hueValue;
    case Saturation:
        return saturationValue;
    case Brightness:
        break;
    }
    return brightnessValue;
}

// Blocking does not nest: the first call with false unblocks everything. A blocked section
// therefore has to end before another method that blocks is called, as sliderChanged does before
// applyChannel.
void HSBPickerWidget::blockControlSignals(bool block)
{
    ui->HSBwidget->blockSignals(block);
    for (Channel channel : {Red, Green, Blue, Hue, Saturation, Brightness}) {
        sliderOf(channel)->blockSignals(block);
        lineEditOf(channel)->blockSignals(block);
    }
}

// Callers block the signals first; otherwise setValue would re-enter sliderChanged.
void HSBPickerWidget::showValue(Channel channel, int value)
{
    QSlider* slider = sliderOf(channel);
    slider->setValue(value);
    // The slider holds an outside value at its end; the other two follow it,
    // so what is saved is always what is shown.
    const int shown = slider->value();
    lineEditOf(channel)->setText(QString::number(shown));
    memberOf(channel) = shown;
}

void HSBPickerWidget::applyChannel(Channel channel)
{
    if (channel == Red || channel == Green || channel == Blue)
        applyRgbControls();
    else
        applyHsbControls();
}

// The value is written to the slider too, because the slots can be called directly, as the colour
// picker dialog does with its starting values.
void HSBPickerWidget::sliderChanged(Channel channel, int value)
{
    blockControlSignals(true);
    showValue(channel, value);
    blockControlSignals(false);
    applyChannel(channel);
}

void HSBPickerWidget::lineEditChanged(Channel channel, const QString& text)
{
    blockControlSignals(true);
    QLineEdit* edit = lineEditOf(channel);
    // Clearing the field shows 0, and the empty text also converts to 0 below, so the two agree.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    // The typed text stays as it is; only slider and member take the number.
    QSlider* slider = sliderOf(channel);
    slider->setValue(text.toInt());
    memberOf(channel) = slider->value();
    blockControlSignals(false);
    applyChannel(channel);
}

void HSBPickerWidget::showRgb(const QColor& color)
{
    showValue(Red, color.red());
    showValue(Green, color.green());
    showValue(Blue, color.blue());
}

void HSBPickerWidget::showHsb(int hue, int saturation, int brightness)
{
    showValue(Hue, hue);
    showValue(Saturation, saturation);
    showValue(Brightness, brightness);
}

void HSBPickerWidget::showPreview(const QColor& color)
{
    ui->previewWidget->color = color;
    ui->previewWidget->update();
}

// update() only schedules the painting, so a caller may set the preview before or after this call,
// as long as it does so before returning to the event loop.
void HSBPickerWidget::colorChangedRepaint()
{
    brightnessBar = QImage();
    update();
}

// Reads the hue, saturation and brightness sliders but never writes them, so RGB rounding cannot
// shift them. At brightness 0 all three RGB values are 0, yet the chosen hue stays. Hue 240 with
// the other two at 100 shows 0, 0, 255 and emits 0.667, 1, 1.
void HSBPickerWidget::applyHsbControls()
{
    const int hueDegrees = ui->hueSlider->value();
    const int saturationPercent = ui->saturationSlider->value();
    const int brightnessPercent = ui->brightnessSlider->value();
    const QColor color = QColor::fromHsvF(hueDegrees / 360.0f, saturationPercent / 100.0f,
                                          brightnessPercent / 100.0f);
    const qreal hue = hueDegrees / 360.0;
    const qreal saturation = saturationPercent / 100.0;
    const qreal brightness = brightnessPercent / 100.0;

    blockControlSignals(true);
    showRgb(color);
    showPreview(color);
    ui->HSBwidget->setHsb(hue, saturation, brightness);
    blockControlSignals(false);
    emit hsbColorChanged(hue, saturation, brightness);
    colorChangedRepaint();
}

// The mirror of applyHsbControls: the RGB sliders are the source and stay untouched. Pure red,
// 255, 0, 0, emits 0, 1, 1.
void HSBPickerWidget::applyRgbControls()
{
    QColor color = QColor::fromRgb(ui->redSlider->value(), ui->greenSlider->value(), ui->blueSlider->value()).toHsv();

    blockControlSignals(true);
    // A grey has no hue; the controls show it at hue 0.
    if (color.hsvHue() == -1)
        color.setHsvF(0, color.hsvSaturationF(), color.valueF());
    showHsb(LightTests::hueDegrees(color.hsvHueF()), LightTests::percent(color.hsvSaturationF()),
            LightTests::percent(color.valueF()));
    ui->HSBwidget->setHsb(color.hsvHueF(), color.hsvSaturationF(), color.valueF());
    blockControlSignals(false);
    emit hsbColorChanged(color.hsvHueF(), color.hsvSaturationF(), color.valueF());
    showPreview(color);
    colorChangedRepaint();
}

void HSBPickerWidget::updateSliders(qreal hue, qreal saturation, qreal brightness)
{
    // Set ahead of the signal, so a receiver that asks hue() gets the new value; the RGB controls
    // still show the old colour at that moment.
    hueValue = LightTests::hueDegrees(hue);
    saturationValue = LightTests::percent(saturation);
    brightnessValue = LightTests::percent(brightness);
    emit hsbColorChanged(hue, saturation, brightness);

    // The field is left alone: it is where the change came from, or its
    // caller sets it.
    blockControlSignals(true);
    const QColor color = QColor::fromHsvF(hue, saturation, brightness);
    showRgb(color);
    showHsb(hueValue, saturationValue, brightnessValue);
    blockControlSignals(false);
    showPreview(color);
    colorChangedRepaint();
}

// The RGB controls take the given colour directly, without a round trip through HSV that could
// change it by rounding. Here the controls are up to date before the signal goes out.
void HSBPickerWidget::updateSliders(QColor color)
{
    const QColor hsv = color.toHsv();
    blockControlSignals(true);
    showRgb(color);
    showHsb(LightTests::hueDegrees(hsv.hsvHueF()), LightTests::percent(hsv.hsvSaturationF()),
            LightTests::percent(hsv.valueF()));
    blockControlSignals(false);
    emit hsbColorChanged(hsv.hsvHueF(), hsv.hsvSaturationF(), hsv.valueF());
    showPreview(color);
    colorChangedRepaint();
}

// setupUi connects slots by the pattern on_object_signal, so renaming this slot or its control in
// the form breaks the link without a compile error. The same holds for the slots below.
void HSBPickerWidget::on_brightnessLineEdit_textChanged(const QString& text)
{
    lineEditChanged(Brightness, text);
}

void HSBPickerWidget::on_saturationLineEdit_textChanged(const QString& text)
{
    lineEditChanged(Saturation, text);
}

void HSBPickerWidget::on_hueLineEdit_textChanged(const QString& text)
{
    lineEditChanged(Hue, text);
}

void HSBPickerWidget::on_brightnessSlider_valueChanged(int value)
{
    sliderChanged(Brightness, value);
}

void HSBPickerWidget::on_saturationSlider_valueChanged(int value)
{
    sliderChanged(Saturation, value);
}

void HSBPickerWidget::on_hueSlider_valueChanged(int value)
{
    sliderChanged(Hue, value);
}

void HSBPickerWidget::on_greenLineEdit_textChanged(const QString& text)
{
    lineEditChanged(Green, text);
}

void HSBPickerWidget::on_blueLineEdit_textChanged(const QString& text)
{
    lineEditChanged(Blue, text);
}

void HSBPickerWidget::on_redLineEdit_textChanged(const QString& text)
{
    lineEditChanged(Red, text);
}

void HSBPickerWidget::on_blueSlider_valueChanged(int value)
{
    sliderChanged(Blue, value);
}

void HSBPickerWidget::on_greenSlider_valueChanged(int value)
{
    sliderChanged(Green, value);
}

void HSBPickerWidget::on_redSlider_valueChanged(int value)
{
    sliderChanged(Red, value);
}

void HSBPickerWidget::buildBrightnessBar()
{
    // Two fifths of the line edit's width, multiplied first to lose less in the integer division:
    // 52 gives 20.
    const int width = 4 * ui->brightnessLineEdit->width() / 10;
    const int height = ui->brightnessSlider->height();
    // Before the controls have a size the image stays null, and paintEvent tries again next time.
    if (width <= 0 || height <= 0) {
        brightnessBar = QImage();
        return;
    }
    const QColor preview = ui->previewWidget->color.toHsv();
    // The row colours are opaque, so their values are the same premultiplied or not and can be
    // copied in as they are.
    brightnessBar = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < height; ++i) {
        // Fades downwards from full brightness: with height 100, row 0 has 255, row 50 has 128 and
        // row 99 has 3. A grey preview passes hue -1, which fromHsv accepts as no hue.
        const QRgb row = QColor::fromHsv(preview.hsvHue(), preview.hsvSaturation(), 255 - i * 255 / height).rgba();
        auto* line = reinterpret_cast<QRgb*>(brightnessBar.scanLine(i));
        std::fill(line, line + width, row);
    }
}

void HSBPickerWidget::paintEvent(QPaintEvent*)
{
    if (brightnessBar.isNull())
        buildBrightnessBar();
    if (brightnessBar.isNull())
        return;
    // Left edge from the line edit, top from the slider, so the bar's rows run level with the
    // slider. mapTo also works when the controls sit inside nested containers.
    const QPoint at(ui->brightnessLineEdit->mapTo(this, QPoint()).x(), ui->brightnessSlider->mapTo(this, QPoint()).y());
    QPainter painter(this);
    painter.drawImage(at, brightnessBar);
}

void HSBPickerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar is measured from the controls, and a resize alone does not drop the cached image.
    buildBrightnessBar();
}
