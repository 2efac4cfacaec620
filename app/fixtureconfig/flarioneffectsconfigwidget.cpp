/*
 * Shows and programs a device's colour effect settings, leaving the actual reading and writing to
 * whoever receives its signals. One table, settingsInProgramOrder, ties each property to its
 * editor, label and kind, and clearing, showing and programming all walk it. Read wipes the labels
 * and emits one request per property; the answers enter by handleUpdatedDevice and fill both label
 * and editor. Program sends the editors whose text differs from the label, so the label serves as
 * the record of what the device last reported.
 */
#include "fixtureconfig/flarioneffectsconfigwidget.h"

#include "common/waits.h"

#include <QCoreApplication>

#include <limits>

namespace {

// Slept after each of the 14 requests, so a full read holds the dialog for at least 210 ms.
const int ReadWaitMs = 15;
// Device levels of the percent settings run from 0 to 255.
const double LevelsPerPercent = 2.55;

// The device asks for the brightness values right after the fixed colours.
const char* const ReadOrder[] = {
    "fixed_color_red",       "fixed_color_green",        "fixed_color_blue",       "fixed_color_amber",
    "fixed_color_white",     "color_wash_brightness",    "color_rainbow_brightness", "color_wash_speed",
    "color_wash_direction",  "color_wash_saturation",    "color_rainbow_speed",    "color_rainbow_direction",
    "color_rainbow_saturation", "color_rainbow_width",
};

} // namespace

// Until setDeviceUid is called, answers from any device are accepted. The position of a speed in
// cycleSpeeds is its index in the speed combos, so 15 seconds must be item 10 there.
FlarionEffectsConfigWidget::FlarionEffectsConfigWidget(QWidget* parent)
    : QDialog(parent)
    , deviceUid(-1)
    , anyDevice(true)
{
    ui.setupUi(this);
    cycleSpeeds << 1 << 2 << 3 << 4 << 5 << 6 << 7 << 8 << 9 << 10 << 15 << 20 << 25 << 30 << 45 << 60 << 120 << 300
                << 600 << 900 << 1800 << 2700 << 3600;
}

FlarionEffectsConfigWidget::~FlarionEffectsConfigWidget() = default;

void FlarionEffectsConfigWidget::setDeviceUid(int uid)
{
    deviceUid = uid;
    anyDevice = false;
}

// Rounds to the nearest percent. 25 percent is sent as level 64 and comes back as 25, and so does
// every whole percent; level 65 also shows as 25, so a level is not always kept.
int FlarionEffectsConfigWidget::percentOfLevel(quint32 level)
{
    return int(qint64(level / LevelsPerPercent + 0.5));
}

int FlarionEffectsConfigWidget::levelOfPercent(int percent)
{
    return int(percent * LevelsPerPercent + 0.5);
}

// The kind also fixes the editor's class, on which the casts elsewhere rely: CycleSpeed and
// Direction need a combo box, the others a spin box. The order is that of the message text, and
// captions are translated where they are used.
QList<FlarionEffectsConfigWidget::Setting> FlarionEffectsConfigWidget::settingsInProgramOrder() const
{
    return {
        {"fixed_color_red", Level, ui.redSpinBox, ui.redLabel, QT_TR_NOOP("Fixed Color red: ")},
        {"fixed_color_green", Level, ui.greenSpinBox, ui.greenLabel, QT_TR_NOOP("Fixed Color green: ")},
        {"fixed_color_blue", Level, ui.blueSpinBox, ui.blueLabel, QT_TR_NOOP("Fixed Color blue: ")},
        {"fixed_color_amber", Level, ui.amberSpinBox, ui.amberLabel, QT_TR_NOOP("Fixed Color amber: ")},
        {"fixed_color_white", Level, ui.whiteSpinBox, ui.whiteLabel, QT_TR_NOOP("Fixed Color white: ")},
        {"color_wash_speed", CycleSpeed, ui.washSpeedComboBox, ui.currentWashSpeedlabel,
         QT_TR_NOOP("Color Wash cycle speed: ")},
        {"color_wash_direction", Direction, ui.washDirectionComboBox, ui.currentWashDirectionLabel,
         QT_TR_NOOP("Color Wash direction: ")},
        {"color_wash_saturation", Percent, ui.washSatSpinBox, ui.currentWashSatLabel,
         QT_TR_NOOP("Color Wash saturation: ")},
        {"color_wash_brightness", Percent, ui.washBrightnessSpinBox, ui.currentWashBrightnessLabel,
         QT_TR_NOOP("Color Wash Brightness: ")},
        {"color_rainbow_brightness", Percent, ui.rainbowBrightnessSpinBox, ui.currentRainbowBrightnessLabel,
         QT_TR_NOOP("Chasing Rainbow Brightness: ")},
        {"color_rainbow_speed", CycleSpeed, ui.rainbowSpeedComboBox, ui.currentRainbowSpeedLabel,
         QT_TR_NOOP("Chasing Rainbow cycle speed: ")},
        {"color_rainbow_direction", Direction, ui.rainbowDirectionComboBox, ui.currentRainbowDirectionLabel,
         QT_TR_NOOP("Chasing Rainbow direction: ")},
        {"color_rainbow_saturation", Percent, ui.rainbowSatSpinBox, ui.currentRainbowSatLabel,
         QT_TR_NOOP("Chasing Rainbow saturation: ")},
        {"color_rainbow_width", Width, ui.rainbowNodesSpinBox, ui.currentRainbowNodesLabel,
         QT_TR_NOOP("Chasing Rainbow width: ")},
    };
}

void FlarionEffectsConfigWidget::on_mirelEffectReadButton_clicked()
{
    // Wiped first, so a setting that gets no answer stays "unknown" and is not taken for a current
    // value.
    handleClearFlarionHXTFixedColorValues();
    for (const char* property : ReadOrder) {
        Q_EMIT readCurrentDeviceProperty(QString::fromLatin1(property));
        msleep(ReadWaitMs);
    }
}

void FlarionEffectsConfigWidget::handleClearFlarionHXTFixedColorValues()
{
    for (const Setting& setting : settingsInProgramOrder())
        setting.label->setText(tr("unknown"));
}

void FlarionEffectsConfigWidget::handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue)
{
    // While the dialog is open every controller's answers pass by; a Program
    // All echoes each write of every device.
    if (!anyDevice && uid != deviceUid)
        return;
    const QList<Setting> settings = settingsInProgramOrder();
    for (const Setting& setting : settings) {
        if (propertyName == QLatin1String(setting.property)) {
            showValue(setting, propertyValue);
            QCoreApplication::processEvents();
            return;
        }
    }
}

void FlarionEffectsConfigWidget::showValue(const Setting& setting, const QVariant& value)
{
    switch (setting.kind) {
    case Level:
        setting.label->setText(value.toString());
        static_cast<QSpinBox*>(setting.editor)->setValue(value.toInt());
        break;
    case Width: {
        const qint64 width = value.toLongLong();
        setting.label->setText(QString::number(width));
        auto* spin = static_cast<QSpinBox*>(setting.editor);
        // Bounded while still 64 bits wide, as the cast could otherwise wrap. The label keeps the
        // reported width, so one outside the editor's range counts as a difference.
        spin->setValue(int(qBound<qint64>(spin->minimum(), width, spin->maximum())));
        break;
    }
    case Percent: {
        const int percent = percentOfLevel(value.toUInt());
        setting.label->setText(QString::number(percent));
        static_cast<QSpinBox*>(setting.editor)->setValue(percent);
        break;
    }
    case CycleSpeed: {
        const qint64 seconds = value.toLongLong();
        // The range is tested before the cast, or 4294967297 could wrap to 1 and pass for a listed
        // speed. An unlisted speed leaves label and editor as they were.
        const int index = seconds >= 0 && seconds <= std::numeric_limits<int>::max() ? cycleSpeeds.indexOf(int(seconds))
                                                                                     : -1;
        if (index < 0)
            return;
        auto* combo = static_cast<QComboBox*>(setting.editor);
        setting.label->setText(combo->itemText(index));
        combo->setCurrentIndex(index);
        break;
    }
    case Direction: {
        // A direction the list does not hold leaves no current item.
        auto* combo = static_cast<QComboBox*>(setting.editor);
        const qint64 direction = value.toLongLong();
        const int index = direction >= 0 && direction < combo->count() ? int(direction) : -1;
        setting.label->setText(index >= 0 ? combo->itemText(index) : QString());
        combo->setCurrentIndex(index);
        break;
    }
    }
}

// Gives the text in the form showValue puts in the label, since the two are compared, and apart
// from it the device's number: 25 percent gives "25" and 64. Returns false when there is no usable
// item.
bool FlarionEffectsConfigWidget::editorValue(const Setting& setting, QString& text, int& deviceValue) const
{
    switch (setting.kind) {
    case Level:
    case Width:
    case Percent: {
        const int value = static_cast<QSpinBox*>(setting.editor)->value();
        text = QString::number(value);
        deviceValue = setting.kind == Percent ? levelOfPercent(value) : value;
        return true;
    }
    case CycleSpeed:
    case Direction: {
        const auto* combo = static_cast<QComboBox*>(setting.editor);
        const int index = combo->currentIndex();
        text = combo->currentText();
        if (index < 0 || (setting.kind == CycleSpeed && index >= cycleSpeeds.size()))
            return false;
        deviceValue = setting.kind == CycleSpeed ? cycleSpeeds.at(index) : index;
        return true;
    }
    }
    return false;
}

void FlarionEffectsConfigWidget::on_mirelEffectProgramButton_clicked()
{
    const bool all = ui.programAllCheckBox->isChecked();
    // Both buttons stay off until the signal has been handled, so a click during that time cannot
    // start a second run.
    ui.mirelEffectReadButton->setEnabled(false);
    ui.mirelEffectProgramButton->setEnabled(false);
    QCoreApplication::processEvents();

    QString programmedValues;
    QMap<QString, int> changeValues;
    for (const Setting& setting : settingsInProgramOrder()) {
        QString text;
        int deviceValue = 0;
        // An editor without a current item has nothing to program.
        if (!editorValue(setting, text, deviceValue))
            continue;
        // The labels describe one device, so they cannot tell what to skip when all are
        // programmed; then every usable setting is sent.
        if (!all && text == setting.label->text())
            continue;
        if (!programmedValues.isEmpty())
            programmedValues += QStringLiteral(", ");
        programmedValues += tr(setting.caption) + text;
        // Stays until the device reports the new value; without an answer the setting counts as
        // different and is sent again next time.
        if (!all)
            setting.label->setText(tr("unknown"));
        changeValues.insert(QString::fromLatin1(setting.property), deviceValue);
    }
    // Also emitted when nothing differs, with an empty map and an empty text, which receivers have
    // to accept.
    Q_EMIT setCurrentDeviceProperty(all, changeValues, programmedValues);

    ui.mirelEffectReadButton->setEnabled(true);
    ui.mirelEffectProgramButton->setEnabled(true);
    QCoreApplication::processEvents();
}
