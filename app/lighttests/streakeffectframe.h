#ifndef VERDALO_STREAKEFFECTFRAME_H
#define VERDALO_STREAKEFFECTFRAME_H

#include "common/baseframe.h"

#include <QColor>

#include <memory>

namespace Ui {
class StreakEffectFrameClass;
}

class QRadioButton;
class StreakEffect;

// The streak frame: a streak of whole pixels running over a background
// colour. The picker edits the streak's colour or the background's, as the
// radio buttons say; the spin boxes set the streak's length in pixels and
// its speed. The streak stays within the DMX range and starts again at its
// first channel whenever the frame becomes current.
class StreakEffectFrame : public BaseFrame
{
    Q_OBJECT

public:
    StreakEffectFrame(DeviceManager* deviceManager, QWidget* parent);
    ~StreakEffectFrame() override;

    QString startMessage() override;
    void prepareFrame(bool takeFocus, bool is_allSupplies) override;
    void handleNewDmxRange(int startDMX, int endDMX) override;
    void loadLastSettings() override;
    void loadDefaultSettings() override;
    void saveLastSettings() override;

private Q_SLOTS:
    void on_speedSpinBox_valueChanged(int value);
    void on_lengthSpinBox_valueChanged(int value);
    void on_foregroundRadioButton_pressed();
    void on_backgroundRadioButton_pressed();
    void hsbPicker_colorChanged(QColor newColor);
    void hsbPicker_colorChanged(qreal hue, qreal saturation, qreal brightness);

private:
    StreakEffect* streakEffect() const;
    // Checks the button and shows its colour in the picker, whose reports
    // then edit that colour.
    void editShade(QRadioButton* button, int hue, int saturation, int brightness);

    std::unique_ptr<Ui::StreakEffectFrameClass> ui;
};

#endif
