#ifndef VERDALO_HSBPICKERWIDGET_H
#define VERDALO_HSBPICKERWIDGET_H

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

class QLineEdit;
class QSlider;

namespace Ui {
class HSBPickerWidgetClass;
}

// The complete colour picker: the hue/saturation field, a preview, a
// vertical brightness slider with a painted brightness bar, and a slider and
// line edit for each of red, green, blue, hue and saturation. All controls
// move together; every change ends in one hsbColorChanged with hue,
// saturation and brightness as fractions 0–1.
class HSBPickerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HSBPickerWidget(QWidget* parent = nullptr);
    ~HSBPickerWidget() override;

    // Degrees 0–359 and percent 0–100: what the frames save and the dialog
    // reports. Giving them back to the hue, saturation and brightness slots
    // restores the same values.
    int hue() const;
    int saturation() const;
    int brightness() const;

    // Blocks or unblocks the signals of the field, the six sliders and the
    // six line edits, so that setting one control does not call back.
    void blockControlSignals(bool block);
    // Brings RGB controls, preview and field in line with the HSB sliders.
    void applyHsbControls();
    // Brings HSB controls, preview and field in line with the RGB sliders.
    void applyRgbControls();
    void buildBrightnessBar();

Q_SIGNALS:
    void hsbColorChanged(qreal hue, qreal saturation, qreal brightness);
    // For receivers that take a colour; the picker itself never emits it.
    void hsbColorChanged(QColor color);

public Q_SLOTS:
    void updateSliders(QColor color);
    void updateSliders(qreal hue, qreal saturation, qreal brightness);
    void on_brightnessLineEdit_textChanged(const QString& text);
    void on_saturationLineEdit_textChanged(const QString& text);
    void on_hueLineEdit_textChanged(const QString& text);
    void on_brightnessSlider_valueChanged(int value);
    void on_saturationSlider_valueChanged(int value);
    void on_hueSlider_valueChanged(int value);
    void on_greenLineEdit_textChanged(const QString& text);
    void on_blueLineEdit_textChanged(const QString& text);
    void on_redLineEdit_textChanged(const QString& text);
    void on_blueSlider_valueChanged(int value);
    void on_greenSlider_valueChanged(int value);
    void on_redSlider_valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Channel { Red, Green, Blue, Hue, Saturation, Brightness };

    QSlider* sliderOf(Channel channel) const;
    QLineEdit* lineEditOf(Channel channel) const;
    int& memberOf(Channel channel);
    void sliderChanged(Channel channel, int value);
    void lineEditChanged(Channel channel, const QString& text);
    // Sets slider, line edit and member of one channel; a value outside the
    // slider's range is held at its end, in all three.
    void showValue(Channel channel, int value);
    void applyChannel(Channel channel);
    void showRgb(const QColor& color);
    void showHsb(int hue, int saturation, int brightness);
    void showPreview(const QColor& color);
    void colorChangedRepaint();

    std::unique_ptr<Ui::HSBPickerWidgetClass> ui;
    int redValue;
    int greenValue;
    int blueValue;
    int hueValue;
    int saturationValue;
    int brightnessValue;
    QImage brightnessBar;
};

#endif
