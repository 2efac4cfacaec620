#ifndef VERDALO_VPXEDITORTABLE_H
#define VERDALO_VPXEDITORTABLE_H

#include "ui_vmqconfigurationframe.h"

namespace SupplyConfig {

using VpxForm = Ui::VMQConfigurationFrameClass;

// One hue, saturation and intensity editor of the compact player's tab:
// its three fields, the button that opens its picker, the swatch of the
// colour to program and, for the custom colours, the read-back widgets.
struct VpxColorEditor
{
    QSpinBox* VpxForm::*hue;
    QSpinBox* VpxForm::*saturation;
    QSpinBox* VpxForm::*intensity;
    QPushButton* VpxForm::*picker;
    QLineEdit* VpxForm::*swatch;
    QLineEdit* VpxForm::*readSwatch;
    QLabel* VpxForm::*readLabel;
};

// The fixed colour first, then the custom colours 1 to 6: the order in
// which a picker's result is matched to its editor.
inline const VpxColorEditor VpxColorEditors[] = {
    {&VpxForm::fixedHueSpinBox, &VpxForm::fixedSatSpinBox, &VpxForm::fixedIntstSpinBox,
     &VpxForm::fixedColorPushButton, &VpxForm::programFixedColor, &VpxForm::currentFixedColor, nullptr},
    {&VpxForm::color1HueSpinBox, &VpxForm::color1SatSpinBox, &VpxForm::color1IntstSpinBox,
     &VpxForm::pickCustomColor1Button, &VpxForm::programColor1, &VpxForm::currentColor1, &VpxForm::currentCustomColor1},
    {&VpxForm::color2HueSpinBox, &VpxForm::color2SatSpinBox, &VpxForm::color2IntstSpinBox,
     &VpxForm::pickCustomColor2Button, &VpxForm::programColor2, &VpxForm::currentColor2, &VpxForm::currentCustomColor2},
    {&VpxForm::color3HueSpinBox, &VpxForm::color3SatSpinBox, &VpxForm::color3IntstSpinBox,
     &VpxForm::pickCustomColor3Button, &VpxForm::programColor3, &VpxForm::currentColor3, &VpxForm::currentCustomColor3},
    {&VpxForm::color4HueSpinBox, &VpxForm::color4SatSpinBox, &VpxForm::color4IntstSpinBox,
     &VpxForm::pickCustomColor4Button, &VpxForm::programColor4, &VpxForm::currentColor4, &VpxForm::currentCustomColor4},
    {&VpxForm::color5HueSpinBox, &VpxForm::color5SatSpinBox, &VpxForm::color5IntstSpinBox,
     &VpxForm::pickCustomColor5Button, &VpxForm::programColor5, &VpxForm::currentColor5, &VpxForm::currentCustomColor5},
    {&VpxForm::color6HueSpinBox, &VpxForm::color6SatSpinBox, &VpxForm::color6IntstSpinBox,
     &VpxForm::pickCustomColor6Button, &VpxForm::programColor6, &VpxForm::currentColor6, &VpxForm::currentCustomColor6},
};
const int FixedColorEditor = 0;
const int CustomColorCount = 6;

// One hours, minutes and seconds editor of an effect duration.
struct VpxDurationEditor
{
    QSpinBox* VpxForm::*hours;
    QSpinBox* VpxForm::*minutes;
    QSpinBox* VpxForm::*seconds;
    QLabel* VpxForm::*minutesLabel;
    QLabel* VpxForm::*secondsLabel;
};

enum VpxDuration { RandomColorDuration, ColorWashDuration, RainbowDuration, CustomRainbowDuration };

inline const VpxDurationEditor VpxDurationEditors[] = {
    {&VpxForm::randomHrSpinBox, &VpxForm::randomMinSpinBox, &VpxForm::randomSecSpinBox, &VpxForm::randomMinLabel,
     &VpxForm::randomSecLabel},
    {&VpxForm::washHrSpinBox, &VpxForm::washMinSpinBox, &VpxForm::washSecSpinBox, &VpxForm::washMinLabel,
     &VpxForm::washSecLabel},
    {&VpxForm::rainbowHrSpinBox, &VpxForm::rainbowMinSpinBox, &VpxForm::rainbowSecSpinBox, &VpxForm::rainbowMinLabel,
     &VpxForm::rainbowSecLabel},
    {&VpxForm::customRainbowHrSpinBox, &VpxForm::customRainbowMinSpinBox, &VpxForm::customRainbowSecSpinBox,
     &VpxForm::customRainbowMinLabel, &VpxForm::customRainbowSecLabel},
};

// The effect pages in the order of the show combo box.
enum VpxShow { FixedColorShow, FixedWhiteShow, BlackShow, RandomColorShow, ColorWashShow, RainbowWashShow,
               ChasingShow, CustomShow };

// A swatch shows its colour as the base of a fresh default palette.
inline void paintSwatch(QLineEdit* swatch, const QColor& color)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(color, Qt::SolidPattern));
    swatch->setPalette(palette);
}

} // namespace SupplyConfig

#endif
