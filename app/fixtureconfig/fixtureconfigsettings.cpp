/*
 * Moves the values of the fixture configuration editors between QSettings and the form. The
 * constructor builds one table, bindings, that ties a key and its default to a widget and its
 * kind; load() and save() both walk it, and apply() turns a stored value into what the widget
 * takes. The readers leave their output alone on failure, so a default put there beforehand
 * stands. writeDefaults() has a table of its own and touches the store alone, so load() must
 * follow before the form shows the defaults.
 */
#include "fixtureconfig/fixtureconfigsettings.h"

#include "common/settingskeys.h"
#include "ui_fixtureconfigurationframe.h"

#include <QSettings>

#include <utility>

namespace K = FixtureConfigKeys;

namespace {

// The ok flag tells a stored 0 from text such as "abc", which toInt also turns into 0. Numbers
// kept as text, as an INI store returns them, are accepted.
bool readInt(const QVariant& value, int& out)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        out = number;
    return ok;
}

// A stored flag: written as a boolean, or as 0 by the reset to defaults.
// Any other text is unreadable.
bool readBool(const QVariant& value, bool& out)
{
    // Some stores return a flag as a real boolean and an INI file as the text "true" or "false",
    // so both forms are taken.
    if (value.type() == QVariant::Bool) {
        out = value.toBool();
        return true;
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) {
        out = true;
        return true;
    }
    if (text == QLatin1String("false")) {
        out = false;
        return true;
    }
    // Here "0" reads as false and "2" as true, while "yes" is no number: the result is false and
    // out keeps the caller's value.
    int number = 0;
    if (!readInt(value, number))
        return false;
    out = number != 0;
    return true;
}

} // namespace

FixtureConfigSettings::FixtureConfigSettings(Ui::FixtureConfigurationFrameClass& form)
    : ui(form)
{
    // In the order the keys are read and written.
    bindings = {
        {K::DmxNumber, K::DefaultDmxNumber, Spin, ui.dmxSpin},
        {K::AutoIncrement, K::DefaultAutoIncrement, Check, ui.incrementDmxCheckBox},
        {K::IncrementNumber, K::DefaultIncrementNumber, Spin, ui.incrementDmxSpin},
        {K::LightNumber, K::DefaultLightNumber, Spin, ui.lightNumberSpin},
        {K::AutoIncrementLightNumber, K::DefaultAutoIncrementLightNumber, Check, ui.incrementLightNumberCheckBox},
        {K::BitDepthIndex, K::DefaultBitDepthIndex, Combo, ui.resolutionCombo},
        {K::NumberChannelsIndex, K::DefaultNumberChannelsIndex, Combo, ui.modeCombo},
        {K::HxtLedMode, K::DefaultHxtLedMode, Combo, ui.ledModeComboBox},
        {K::HxtCurve, K::DefaultHxtCurve, Combo, ui.dimmingCurveComboBox},
        {K::HxtSpeed, K::DefaultHxtSpeed, Combo, ui.hxtTransitionComboBox},
        {K::HxtResolution, K::DefaultHxtResolution, Combo, ui.hxtResolutionCombo},
        {K::HxtUnlockTime, K::DefaultHxtUnlockTime, Combo, ui.unlockComboBox},
        {K::G2LedSpeed, K::DefaultG2LedSpeed, Combo, ui.g2TransitionComboBox},
        {K::G2Curve, K::DefaultG2Curve, Combo, ui.dimmingG2CurveComboBox},
        {K::PellisBaseLight, K::DefaultPellisBaseLight, Spin, ui.baseLightNumberSpinBox},
        {K::PellisResolution, K::DefaultPellisResolution, Spin, ui.resolutionSpinBox},
        {K::NqPellisBaseLight, K::DefaultNqPellisBaseLight, Spin, ui.nQPellisLightNumberSpinBox},
        {K::NqPellisResolution, K::DefaultNqPellisResolution, Spin, ui.nQPellisResolutionSpinBox},
        {K::NqPellisBrightness, K::DefaultNqPellisBrightness, Spin, ui.nQPellisBrightnessSpinBox},
    };
}

// The kind alone picks the static_cast, so a binding whose kind does not match the class of its
// widget is undefined behaviour.
void FixtureConfigSettings::apply(const Binding& binding, const QVariant& stored)
{
    switch (binding.kind) {
    case Spin: {
        int value = binding.defaultValue.toInt();
        readInt(stored, value);
        static_cast<QSpinBox*>(binding.widget)->setValue(value);
        break;
    }
    case Check: {
        bool ticked = binding.defaultValue.toBool();
        readBool(stored, ticked);
        static_cast<QCheckBox*>(binding.widget)->setChecked(ticked);
        break;
    }
    case Combo: {
        auto* combo = static_cast<QComboBox*>(binding.widget);
        int index = binding.defaultValue.toInt();
        int storedIndex = 0;
        // In a list of three items a stored 2 is used, but 3 or -1 gives way to the default.
        // Passed on unchecked, such an index would leave the combo box without a current item.
        if (readInt(stored, storedIndex) && storedIndex >= 0 && storedIndex < combo->count())
            index = storedIndex;
        combo->setCurrentIndex(index);
        break;
    }
    }
}

void FixtureConfigSettings::load()
{
    QSettings settings;
    for (const Binding& binding : std::as_const(bindings)) {
        apply(binding, settings.value(binding.key, binding.defaultValue));
        // The auto-increment box was loaded earlier in the table, so its state is final by now. It
        // is copied by hand because setChecked emits nothing when the state stays the same.
        if (binding.widget == ui.modeCombo)
            ui.incrementDmxSpin->setEnabled(ui.incrementDmxCheckBox->isChecked());
    }
    for (QCheckBox* programAll : {ui.allQPellisCheckBox, ui.allKDPellisCheckBox, ui.programAllResolutionCheckBox,
                                  ui.programAllTalvoModesCheckBox, ui.programAllHXTCheckBox, ui.programAllG2CheckBox})
        programAll->setChecked(false);
}

void FixtureConfigSettings::save() const
{
    QSettings settings;
    for (const Binding& binding : bindings) {
        switch (binding.kind) {
        case Spin:
            settings.setValue(binding.key, static_cast<QSpinBox*>(binding.widget)->value());
            break;
        case Check:
            settings.setValue(binding.key, static_cast<QCheckBox*>(binding.widget)->isChecked());
            break;
        case Combo:
            // A combo box without a current item is stored as -1, which apply() replaces with the
            // default at the next load.
            settings.setValue(binding.key, static_cast<QComboBox*>(binding.widget)->currentIndex());
            break;
        }
    }
}

// This list is separate from bindings: a new key has to be entered in both, or a reset leaves its
// old value in the store.
void FixtureConfigSettings::writeDefaults()
{
    // The flags are written as 0, the form earlier versions wrote.
    const std::pair<QString, int> defaults[] = {
        {K::DmxNumber, K::DefaultDmxNumber},
        {K::AutoIncrement, int(K::DefaultAutoIncrement)},
        {K::IncrementNumber, K::DefaultIncrementNumber},
        {K::LightNumber, K::DefaultLightNumber},
        {K::AutoIncrementLightNumber, int(K::DefaultAutoIncrementLightNumber)},
        {K::BitDepthIndex, K::DefaultBitDepthIndex},
        {K::NumberChannelsIndex, K::DefaultNumberChannelsIndex},
        {K::HxtLedMode, K::DefaultHxtLedMode},
        {K::HxtCurve, K::DefaultHxtCurve},
        {K::HxtSpeed, K::DefaultHxtSpeed},
        {K::HxtResolution, K::DefaultHxtResolution},
        {K::G2LedSpeed, K::DefaultG2LedSpeed},
        {K::G2Curve, K::DefaultG2Curve},
        {K::BeamoraLedSpeed, K::DefaultBeamoraLedSpeed},
        {K::BeamoraCurve, K::DefaultBeamoraCurve},
        {K::BeamoraFanSpeed, K::DefaultBeamoraFanSpeed},
        {K::BeamoraPixelSize, K::DefaultBeamoraPixelSize},
        {K::PellisBaseLight, K::DefaultPellisBaseLight},
        {K::PellisResolution, K::DefaultPellisResolution},
        {K::NqPellisBaseLight, K::DefaultNqPellisBaseLight},
        {K::NqPellisResolution, K::DefaultNqPellisResolution},
        {K::NqPellisBrightness, K::DefaultNqPellisBrightness},
    };
    QSettings settings;
    for (const auto& entry : defaults)
        settings.setValue(entry.first, entry.second);
}
