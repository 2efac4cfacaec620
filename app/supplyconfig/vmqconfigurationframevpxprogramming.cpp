// Programming the compact players from the Vivra Player tab: one player,
// every player in turn, and the factory reset.

#include "supplyconfig/vmqconfigurationframe.h"

#include "common/overridecursorguard.h"
#include "common/questionbox.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "supplyconfig/devicevalue.h"
#include "supplyconfig/vpxeditortable.h"
#include "supplyconfig/vpxunits.h"

#include <QCoreApplication>

using SupplyConfig::VpxColorEditors;
using SupplyConfig::VpxDurationEditors;
using SupplyConfig::VpxUnits;

namespace {

// What one effect page writes: its property, the list and the summary
// text; empty when a field the player needs was cleared.
struct EffectWrite
{
    // Stays empty when the visible page is none of the known ones; programOneVPX then writes no
    // list and goes straight to the playback.
    QString property;
    // The position of an element gives its meaning, so the order must not change.
    QStringList list;
    // Starts with a comma because it is appended to the text naming the active effect.
    QString summary;
};

// Looks at the displayed text because value() still returns a number when the box has been
// blanked.
bool isCleared(const QSpinBox* box)
{
    return box->text().isEmpty();
}

// A box without a selection has an empty current text, so an entry that selectByWord could not
// find also counts as cleared.
bool isCleared(const QComboBox* box)
{
    return box->currentText().isEmpty();
}

// Words are sent in lower case; selectByWord ignores case when it matches them to the entries
// again.
QString lowered(const QComboBox* box)
{
    return box->currentText().toLower();
}

// Gives plain digits without group separators, so 3600 becomes "3600" in any locale.
QString number(int value)
{
    return QString::number(value);
}

} // namespace

// Turns the visible effect page into a property list, writes it to the player and then makes that
// effect the active one. The outcome goes only to the log, so a loop over several players carries
// on after a failure. Connecting the player and pausing the device manager are left to the
// callers.
void VMQConfigurationFrame::programOneVPX(int uid)
{
    using namespace SupplyConfig;
    const QString name = deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString();
    const QString missing = tr("*** %1 has missing values and it was not programmed").arg(name);
    // Without a chosen effect there is no key to write as the active effect.
    if (isCleared(ui->vivraPlayerShow)) {
        Q_EMIT logMessage(missing);
        return;
    }
    QString summary = tr("Active effect: ") + ui->vivraPlayerShow->currentText();

    // The duration as the player stores it and as the summary shows it.
    auto duration = [this](int editor, QString* shown) {
        const VpxDurationEditor& fields = VpxDurationEditors[editor];
        const int hours = ((*ui).*fields.hours)->value();
        const int minutes = ((*ui).*fields.minutes)->value();
        // The parts leave in two forms: the result is one number of seconds as text, while shown
        // receives something like ", Duration: 1hr 2min 3sec".
        const int seconds = ((*ui).*fields.seconds)->value();
        *shown = tr(", Duration: ") + number(hours) + QStringLiteral("hr ") + number(minutes)
                 + QStringLiteral("min ") + number(seconds) + QStringLiteral("sec");
        return number(VpxUnits::durationSeconds(hours, minutes, seconds));
    };

    // The random colour, the colour wash and the rainbow wash: a duration,
    // a word, a saturation and an intensity.
    auto timedEffect = [this, &duration](const QString& property, int editor, QComboBox* word, const QString& caption,
                                   QSpinBox* saturation, QSpinBox* intensity, bool* complete) {
        *complete = !isCleared((*ui).*VpxDurationEditors[editor].hours) && !isCleared(word) && !isCleared(saturation)
                    && !isCleared(intensity);
        EffectWrite timed;
        QString shown;
        timed.property = property;
        // duration() fills shown as a side effect, so the list has to be built before the summary
        // uses it.
        timed.list = QStringList{duration(editor, &shown), lowered(word),
                                 number(VpxUnits::nearestByte(saturation->value())),
                                 number(VpxUnits::nearestByte(intensity->value()))};
        // The summary repeats the numbers the user sees in the boxes, not the converted ones that
        // go into the list.
        timed.summary = shown + caption + word->currentText() + tr(", Saturation: ") + number(saturation->value())
                        + tr(", Intensity: ") + number(intensity->value());
        return timed;
    };

    EffectWrite write;
    // Stays true for a page that matches no branch; the playback is then still written, without a
    // list.
    bool complete = true;
    // The visible page, not the selected entry, decides which list is written.
    // on_vivraPlayerShow_currentIndexChanged keeps the two in step by giving both the same index.
    QWidget* page = ui->vpxEffectsStackedWidget->currentWidget();
    if (page == ui->fixedColorPage) {
        complete = !isCleared(ui->fixedHueSpinBox) && !isCleared(ui->fixedSatSpinBox)
                   && !isCleared(ui->fixedIntstSpinBox);
        write.property = QStringLiteral("vpx_fixed_color_properties");
        // Hue, saturation and intensity are converted to the player's scale here;
        // readVPXFixedColor expects them in the same order.
        write.list = QStringList{number(VpxUnits::hueToPlayer(ui->fixedHueSpinBox->value())),
                                 number(VpxUnits::nearestByte(ui->fixedSatSpinBox->value())),
                                 number(VpxUnits::nearestByte(ui->fixedIntstSpinBox->value()))};
        write.summary = tr(", Hue: ") + number(ui->fixedHueSpinBox->value()) + tr(", Saturation: ")
                        + number(ui->fixedSatSpinBox->value()) + tr(", Intensity: ")
                        + number(ui->fixedIntstSpinBox->value());
    } else if (page == ui->whiteColorPage) {
        complete = !isCleared(ui->whiteModeComboBox) && !isCleared(ui->whiteTemperatureSpinBox)
                   && !isCleared(ui->whiteInensitySpinBox);
        write.property = QStringLiteral("vpx_fixed_white_properties");
        // The mode travels as the key at the selected index, not as the visible text, and
        // readVPXFixedWhite turns it back with indexOf. The temperature is sent unconverted,
        // unlike the intensity.
        write.list = QStringList{whiteModeKeys.value(ui->whiteModeComboBox->currentIndex()),
                                 number(ui->whiteTemperatureSpinBox->value()),
                                 number(VpxUnits::nearestByte(ui->whiteInensitySpinBox->value()))};
        write.summary = tr(", Mode: ") + ui->whiteModeComboBox->currentText() + tr(", Intensity: ")
                        + number(ui->whiteInensitySpinBox->value()) + tr(", Temperature: ")
                        + number(ui->whiteTemperatureSpinBox->value());
    } else if (page == ui->randomColorPage) {
        // timedEffect replaces the whole write and reports through the pointer whether the fields
        // were filled in.
        write = timedEffect(QStringLiteral("vpx_random_color_properties"), RandomColorDuration,
                            ui->randColFadeComboBox, tr(", Fade: "), ui->randColSaturationSpinBox,
                            ui->randColIntensitySpinBox, &complete);
    } else if (page == ui->colorWashPage) {
        write = timedEffect(QStringLiteral("vpx_color_wash_properties"), ColorWashDuration, ui->washDirectionComboBox,
                            tr(", Direction: "), ui->washSaturationSpinBox, ui->washIntenstiySpinBox, &complete);
    } else if (page == ui->chasingRainbowPage) {
        write = timedEffect(QStringLiteral("vpx_chasing_rainbow_properties"), RainbowDuration,
                            ui->chasingDirectionComboBox, tr(", Direction: "), ui->chasingWashSaturationSpinBox,
                            ui->chasingIntensitySpinBox, &complete);
        // timedEffect has just overwritten complete, so the width check must be combined with it
        // after the call.
        complete = complete && !isCleared(ui->chasingWidthSpinBox);
        // The width becomes the fifth element, which readVPXChasingRainbow reads at index 4.
        write.list << number(ui->chasingWidthSpinBox->value());
        write.summary += tr(", Width: ") + number(ui->chasingWidthSpinBox->value());
    } else if (page == ui->customRainbowPage) {
        complete = !isCleared(ui->customColorCountComboBox) && !isCleared(ui->customFadeComboBox)
                   && !isCleared(ui->customDirectionComboBox);
        QString shown;
        write.property = QStringLiteral("vpx_custom_rainbow_properties");
        // The colours are appended after these five elements, whereas readVPXCustomRainbow finds
        // them directly after the count. The written and the reported order differ, so an index
        // from one cannot be used in the other. duration() also fills shown here for the summary
        // below.
        write.list = QStringList{ui->customColorCountComboBox->currentText(), lowered(ui->customFadeComboBox),
                                 duration(CustomRainbowDuration, &shown), lowered(ui->customDirectionComboBox),
                                 number(ui->customWidthSpinBox->value())};
        write.summary = shown + tr(", Direction: ") + ui->customDirectionComboBox->currentText() + tr(", Fade: ")
                        + ui->customFadeComboBox->currentText() + tr(", Width ")
                        + number(ui->customWidthSpinBox->value()) + tr(", Color Count: ")
                        + ui->customColorCountComboBox->currentText();
        // All custom colours are sent, not just as many as the chosen colour count.
        for (int colour = 1; colour <= CustomColorCount; ++colour) {
            const VpxColorEditor& fields = VpxColorEditors[colour];
            const int hue = ((*ui).*fields.hue)->value();
            const int saturation = ((*ui).*fields.saturation)->value();
            const int intensity = ((*ui).*fields.intensity)->value();
            // Each colour is a single list element in brackets. Saturation and intensity use
            // truncatedByte here, while the other pages use nearestByte.
            write.list << QStringLiteral("[%1,%2,%3]")
                              .arg(VpxUnits::hueToPlayer(hue))
                              .arg(VpxUnits::truncatedByte(saturation))
                              .arg(VpxUnits::truncatedByte(intensity));
            // The log shows the colour as it stands in the boxes, so 120, 50 and 50 appear as
            // [120,50,50] whatever was sent.
            write.summary += tr(", Color %1: %2")
                                 .arg(colour)
                                 .arg(QStringLiteral("[%1,%2,%3]").arg(hue).arg(saturation).arg(intensity));
        }
    }
    // The check comes after the list is built, so numbers taken from blank boxes may be in it;
    // returning here discards them before anything is written.
    if (!complete) {
        Q_EMIT logMessage(missing);
        return;
    }

    // A list the player refused leaves its old playback alone: the new
    // playback would start an effect that was never stored.
    bool written = write.property.isEmpty() || deviceManager->setDeviceProperty(uid, write.property, write.list);
    // The && skips the playback after a refused list. effectKeys is indexed like the entries of
    // the show box, and the check at the top has ruled out an empty selection.
    written = written
              && deviceManager->setDeviceProperty(
                  uid, QStringLiteral("vpx_playback"),
                  QStringList{QStringLiteral("active_effect"), effectKeys.value(ui->vivraPlayerShow->currentIndex())});
    if (!written) {
        Q_EMIT logMessage(tr("ERROR: %1 was not programmed").arg(name));
        return;
    }
    // Both texts are filled in by one arg() call, so a device name containing something like %2 is
    // not taken for a placeholder.
    Q_EMIT logMessage(tr("%1 was programmed to %2").arg(name, summary + write.summary));
}

// The two directions are not mirror images: true only disables the buttons, while false also ends
// the pause. Callers start the pause themselves, after any question has been answered.
void VMQConfigurationFrame::setVPXBusy(bool busy)
{
    disableReadProgramButtonsForVPX(busy);
    if (!busy)
        deviceManager->setPaused(false);
    // Lets the changed buttons appear before the caller goes on with work that holds up the event
    // loop.
    QCoreApplication::processEvents();
}

void VMQConfigurationFrame::on_programVivraPlayerButton_clicked()
{
    setVPXBusy(true);
    // Programming all players asks for confirmation and does its own pausing; a single player is
    // programmed at once.
    if (ui->programAllVPXcheckBox->isChecked()) {
        programAllVPXs();
    } else {
        deviceManager->setPaused(true);
        clearCurrentValues();
        // The pages are locked before events are processed, so that no input can alter the boxes
        // programOneVPX is about to read.
        ui->vpxEffectsStackedWidget->setEnabled(false);
        QCoreApplication::processEvents();
        programOneVPX(deviceManager->getCurrentDeviceUID());
        ui->vpxEffectsStackedWidget->setEnabled(true);
    }
    // Also reached when the question was cancelled, so the buttons always come back.
    setVPXBusy(false);
    flashSelectedDevice();
}

// Walks the device list backwards and keeps only the compact players: IDs 3, 5 and 8, where 5 is
// another type, give 8 and 3. The result is a separate list, so connecting and disconnecting
// cannot disturb a loop over it.
QList<int> VMQConfigurationFrame::vivraPlayersLastFirst()
{
    QList<int> players;
    const QList<int> uids = deviceManager->listDevicesIDs();
    for (auto uid = uids.crbegin(); uid != uids.crend(); ++uid) {
        if (SupplyConfig::deviceNumber(deviceManager->getDeviceProperty(*uid, QStringLiteral("device_type")))
            == int(DeviceType::VivraPlayer))
            players << *uid;
    }
    return players;
}

// The current player is not connected again. The answer is read from the connected property
// afterwards, so it covers both cases. The caller has to disconnect any player other than the
// current one.
bool VMQConfigurationFrame::connectOtherPlayer(int uid)
{
    if (uid != deviceManager->getCurrentDeviceUID())
        deviceManager->connectToUSBDevice(uid);
    return deviceManager->getDeviceProperty(uid, QStringLiteral("connected")).toBool();
}

// Writes the same visible page to each player in turn. Cancelling returns before anything is
// locked or paused, so there is nothing to undo here.
void VMQConfigurationFrame::programAllVPXs()
{
    if (!askYesCancel(this, tr("Program All"),
                      tr("Proceeding with this action will program ALL of the discovered Vivra Players.\n\n"
                         "Are you sure you want to continue?")))
        return;
    ui->vpxEffectsStackedWidget->setEnabled(false);
    deviceManager->setPaused(true);
    clearCurrentValues();
    QCoreApplication::processEvents();

    // Taken before any connecting starts, so the loop compares with the player that was current at
    // the beginning and leaves that one connected.
    const int current = deviceManager->getCurrentDeviceUID();
    // A player that cannot be connected gets a log line and the loop goes on with the next one.
    for (const int uid : vivraPlayersLastFirst()) {
        if (connectOtherPlayer(uid))
            programOneVPX(uid);
        else
            Q_EMIT logMessage(tr("ERROR: %1 could not be connected and was not programmed")
                                  .arg(deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString()));
        // Runs after a failed connection too, not only after programming.
        if (uid != current)
            deviceManager->disconnectFromUSBDevice(uid, true);
    }

    ui->vpxEffectsStackedWidget->setEnabled(true);
    deviceManager->setPaused(false);
    // Marks the end of the run, not its success; the lines logged before it tell how each player
    // fared.
    Q_EMIT logMessage(tr("Done programming all Vivra Players"));
}

// Resets either all players or the current one, in both cases after a question, and then reads the
// playback again because the tab's values were cleared.
void VMQConfigurationFrame::on_resetVPXButton_clicked()
{
    setVPXBusy(true);
    auto resetLine = [](bool reset, const QString& name) {
        return reset ? tr("%1 was reset to its factory settings").arg(name)
                     : tr("ERROR: %1 could not be reset to its factory settings").arg(name);
    };
    if (ui->programAllVPXcheckBox->isChecked()) {
        if (askYesCancel(this, tr("Reset to Factory Settings"),
                         tr("Proceeding with this action will reset ALL of the discovered Vivra Players to their "
                            "factory settings.\n\nAre you sure you want to continue?"))) {
            // Created only after the answer, so the wait cursor does not appear over the question,
            // and limited to this block.
            OverrideCursorGuard busy(Qt::WaitCursor);
            ui->vpxEffectsStackedWidget->setEnabled(false);
            deviceManager->setPaused(true);
            clearCurrentValues();
            QCoreApplication::processEvents();
            const int current = deviceManager->getCurrentDeviceUID();
            for (const int uid : vivraPlayersLastFirst()) {
                // The returned connection state is not used here; the log line depends only on
                // what the reset call returns.
                connectOtherPlayer(uid);
                const bool reset = deviceManager->resetDeviceToFactorySettings(uid);
                if (uid != current)
                    deviceManager->disconnectFromUSBDevice(uid, true);
                Q_EMIT logMessage(
                    resetLine(reset, deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString()));
            }
            ui->vpxEffectsStackedWidget->setEnabled(true);
            deviceManager->setPaused(false);
            // Fills the tab from the current player once the loop has finished with the others.
            readVPXPlayback();
            Q_EMIT logMessage(tr("Done resetting all Vivra Players"));
        }
    } else if (askYesCancel(this, tr("Reset to Factory Settings"),
                            tr("Proceeding with this action will reset %1 to its factory settings.\n\n"
                               "Are you sure you want to continue?")
                                .arg(deviceManager->currentControllerText()))) {
        OverrideCursorGuard busy(Qt::WaitCursor);
        deviceManager->setPaused(true);
        clearCurrentValues();
        ui->vpxEffectsStackedWidget->setEnabled(false);
        QCoreApplication::processEvents();
        // The current player needs no connecting or disconnecting, so the reset is called
        // directly.
        const bool reset = deviceManager->resetDeviceToFactorySettings(deviceManager->getCurrentDeviceUID());
        ui->vpxEffectsStackedWidget->setEnabled(true);
        Q_EMIT logMessage(
            resetLine(reset, deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString()));
        readVPXPlayback();
    }
    // Gives the buttons back after both kinds of reset and also after a cancelled question.
    setVPXBusy(false);
}
