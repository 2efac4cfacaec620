/*
 * Sends the supply settings of the two pages to the selected device or, when the page's box is
 * ticked, to a whole device type, and requests them back from the selected one. The labels double
 * as the record of the last reading: a single Program run compares their text with the spin boxes,
 * and a setting that is written goes back to "unknown" until it is read again. Settings are
 * written one after another, and a setting that fails ends the work on the rest. Runs over a whole
 * type that are not cut short finish in finishAllPellis, which both pages share.
 */
#include "common/overridecursorguard.h"
#include "common/questionbox.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "fixtureconfig/pellisbrightness.h"

#include <QCoreApplication>

// The two Pellis Kordane supply pages: the supply's base light number,
// pixel resolution and (nQ only) start-up brightness are properties of the
// supply itself. Program writes only what differs from the value read.

namespace {

const int ReadWaitMs = 15;
// Pause after each property in the run over all supplies. The nQ page uses its own shorter pause
// in both its single and its all run.
const int AllPellisWriteWaitMs = 200;
const int NQPellisWriteWaitMs = 100;
// The single runs settle for 10 seconds, while finishAllPellis waits the longer 15.
const int SettleSeconds = 10;
const int AllSettleSeconds = 15;
const int OutputSyncs = 4;

const char* const BaseLightNumber = "base_light_number";
const char* const PixelSize = "pixel_size";
// The page has one brightness for all three colours, so these properties are always written with
// the same level.
const char* const StartupLevels[] = {"startup_red", "startup_green", "startup_blue"};

// The three error texts share their markers: %1 is the name, %2 the ip and %3 the refused value as
// the page shows it, so a base light number appears as typed and not reduced by one. Being
// functions, they call tr() when the message is needed, after a translator can have been
// installed.
QString baseLightNumberError()
{
    return FixtureConfigurationFrame::tr("ERROR: attempting to give %1 (%2) the base light number %3");
}

QString pixelResolutionError()
{
    return FixtureConfigurationFrame::tr("ERROR: attempting to give %1 (%2) the pixel resolution %3");
}

QString brightnessError()
{
    return FixtureConfigurationFrame::tr("ERROR: attempting to give %1 (%2) brightness of %3");
}

} // namespace

// Each label goes to "unknown" before its request is sent, so a reading that never arrives leaves
// "unknown" behind and not a stale number. The node count is no property; it comes from the light
// discovery started last.
void FixtureConfigurationFrame::on_readPellisButton_clicked()
{
    ui.baseLightNumberLabel->setText(tr("unknown"));
    deviceManager->readCurrentDeviceProperty(QString::fromLatin1(BaseLightNumber));
    msleep(ReadWaitMs);
    ui.pixelResolutionLabel->setText(tr("unknown"));
    deviceManager->readCurrentDeviceProperty(QString::fromLatin1(PixelSize));
    msleep(ReadWaitMs);
    ui.nodeCountLabel->setText(tr("unknown"));
    deviceManager->currentDeviceDiscoverLights();
    QCoreApplication::processEvents();
}

void FixtureConfigurationFrame::on_readNQPellisButton_clicked()
{
    ui.baseNQPellisLightNumberLabel->setText(tr("unknown"));
    deviceManager->readCurrentDeviceProperty(QString::fromLatin1(BaseLightNumber));
    msleep(ReadWaitMs);
    ui.pixelNQPellisResolutionLabel->setText(tr("unknown"));
    deviceManager->readCurrentDeviceProperty(QString::fromLatin1(PixelSize));
    msleep(ReadWaitMs);
    ui.brightnessNQPellisLabel->setText(tr("unknown"));
    // The three levels are requested back to back with a single wait after the last, unlike the
    // two properties above, which each get their own.
    for (const char* level : StartupLevels)
        deviceManager->readCurrentDeviceProperty(QString::fromLatin1(level));
    msleep(ReadWaitMs);
    ui.nodeNQPellisCountLabel->setText(tr("unknown"));
    deviceManager->currentDeviceDiscoverLights();
}

// on_programNQPellisButton_clicked enables both buttons in its last line, so programAllNQPellis
// can disable them and return without restoring them.
void FixtureConfigurationFrame::setNQPellisButtonsEnabled(bool enabled)
{
    ui.readNQPellisButton->setEnabled(enabled);
    ui.programNQPellisButton->setEnabled(enabled);
}

// Takes the list the run walked over. With an empty list the wait, the syncs and the green light
// still happen.
void FixtureConfigurationFrame::finishAllPellis(const QList<int>& supplies)
{
    sleepSeconds(AllSettleSeconds);
    for (int i = 0; i < OutputSyncs; ++i)
        deviceManager->sendPortOutSync();
    for (int uid : supplies)
        lightUpVMQPort(uid, LightUpDark, 0, true);
    // The selected supply may be in the list and has then just been switched dark, so its green
    // light has to come last.
    lightUpVMQPort(deviceManager->getCurrentDeviceUID(), LightUpGreen, 0, true);
}

void FixtureConfigurationFrame::on_programPellisButton_clicked()
{
    // programAllPellis can return early on cancel or failure without touching the buttons, because
    // both are enabled again at the bottom of this slot.
    ui.readPellisButton->setEnabled(false);
    ui.programPellisButton->setEnabled(false);
    if (ui.allKDPellisCheckBox->isChecked()) {
        programAllPellis();
    } else {
        const QString name = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
        const QString ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
        QString summary;
        const OverrideCursorGuard busy(Qt::WaitCursor);
        QCoreApplication::processEvents();
        bool failed = false;

        const int base = ui.baseLightNumberSpinBox->value();
        // "unknown" equals no number, so a setting that was not read is written too. If the label
        // and the spin box both say 5, nothing is sent.
        if (ui.baseLightNumberLabel->text() != QString::number(base)) {
            // Dropped before the write, so that even a failed attempt leaves no old number that
            // the next press would take for the current value.
            ui.baseLightNumberLabel->setText(tr("unknown"));
            QCoreApplication::processEvents();
            // The page counts light numbers from 1 and the property from 0: 1 in the spin box is
            // sent as 0, 513 as 512.
            if (deviceManager->setCurrentDeviceProperty(QString::fromLatin1(BaseLightNumber), base - 1)) {
                summary += tr(" the base light number %3").arg(base);
            } else {
                Q_EMIT logMessage(baseLightNumberError().arg(name, ip).arg(base));
                failed = true;
            }
        }
        const int size = ui.resolutionSpinBox->value();
        if (!failed && ui.pixelResolutionLabel->text() != QString::number(size)) {
            ui.pixelResolutionLabel->setText(tr("unknown"));
            // The node count was found under the old resolution, so it is dropped together with
            // it.
            ui.nodeCountLabel->setText(tr("unknown"));
            QCoreApplication::processEvents();
            if (deviceManager->setCurrentDeviceProperty(QString::fromLatin1(PixelSize), size)) {
                if (!summary.isEmpty())
                    summary += QStringLiteral(", ");
                summary += tr(" the pixel resolution %3").arg(size);
            } else {
                Q_EMIT logMessage(pixelResolutionError().arg(name, ip).arg(size));
                failed = true;
            }
        }
        // An empty summary means that neither value differed, and then there is no wait, no
        // message and no light. A failed resolution skips them as well, even when the base light
        // number went through.
        if (!failed && !summary.isEmpty()) {
            sleepSeconds(SettleSeconds);
            Q_EMIT logMessage(tr("%1 (%2) was given").arg(name, ip) + summary);
            lightUpVMQPort(deviceManager->getCurrentDeviceUID(), LightUpGreen, 0, true);
        }
    }
    ui.readPellisButton->setEnabled(true);
    ui.programPellisButton->setEnabled(true);
}

void FixtureConfigurationFrame::programAllPellis()
{
    if (!askYesCancel(this, tr("Program All"),
                      tr("Proceeding with this action will program ALL of the discovered Pellis Kordane "
                         "fixtures.\n\nAre you sure you want to continue?")))
        return;
    QCoreApplication::processEvents();
    // The labels describe the selected supply, which may be among those about to be written, so
    // they lose their readings before the first write.
    ui.baseLightNumberLabel->setText(tr("unknown"));
    ui.pixelResolutionLabel->setText(tr("unknown"));
    ui.nodeCountLabel->setText(tr("unknown"));
    const OverrideCursorGuard busy(Qt::WaitCursor);
    // Taken once before the loop, so the whole run uses the same pair of values. The labels are
    // not compared here; both properties are written to each supply reached.
    const int size = ui.resolutionSpinBox->value();
    const int base = ui.baseLightNumberSpinBox->value();

    const QList<int> supplies = devicesLastFirst(DeviceType::PellisSupply);
    // A failure ends the whole run at once: the supplies programmed so far
    // stay lit.
    for (int uid : qAsConst(supplies)) {
        const QString ip = deviceManager->getDeviceProperty(uid, QStringLiteral("ip")).toString();
        const QString name = deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString();
        if (!deviceManager->setDeviceProperty(uid, QString::fromLatin1(BaseLightNumber), base - 1)) {
            Q_EMIT logMessage(baseLightNumberError().arg(name, ip).arg(base));
            return;
        }
        msleep(AllPellisWriteWaitMs);
        if (!deviceManager->setDeviceProperty(uid, QString::fromLatin1(PixelSize), size)) {
            Q_EMIT logMessage(pixelResolutionError().arg(name, ip).arg(size));
            return;
        }
        msleep(AllPellisWriteWaitMs);
        Q_EMIT logMessage(tr("%1 (%2) was given the base light number %3 and the pixel resolution %4")
                              .arg(name, ip)
                              .arg(base)
                              .arg(size));
        // Lit only after both writes succeeded, so during the run the light marks the finished
        // supplies until finishAllPellis darkens them.
        lightUpVMQPort(uid, LightUpFull, 0, true);
    }
    finishAllPellis(supplies);
}

void FixtureConfigurationFrame::on_programNQPellisButton_clicked()
{
    if (ui.allQPellisCheckBox->isChecked()) {
        programAllNQPellis();
    } else {
        const QString name = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
        const QString ip = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
        QString summary;
        bool failed = false;
        {
            // The inner block ends the guard's life before the events are processed further down.
            const OverrideCursorGuard busy(Qt::WaitCursor);
            const int base = ui.nQPellisLightNumberSpinBox->value();
            if (ui.baseNQPellisLightNumberLabel->text() != QString::number(base)) {
                ui.baseNQPellisLightNumberLabel->setText(tr("unknown"));
                if (deviceManager->setCurrentDeviceProperty(QString::fromLatin1(BaseLightNumber), base - 1)) {
                    summary += tr(" base light number %1").arg(base);
                    msleep(NQPellisWriteWaitMs);
                } else {
                    Q_EMIT logMessage(baseLightNumberError().arg(name, ip).arg(base));
                    failed = true;
                }
            }
            const int size = ui.nQPellisResolutionSpinBox->value();
            if (!failed && ui.pixelNQPellisResolutionLabel->text() != QString::number(size)) {
                ui.pixelNQPellisResolutionLabel->setText(tr("unknown"));
                ui.nodeNQPellisCountLabel->setText(tr("unknown"));
                if (deviceManager->setCurrentDeviceProperty(QString::fromLatin1(PixelSize), size)) {
                    // Each part starts with its own space, so a bare comma separates them: " base
                    // light number 5, pixel resolution 2".
                    if (!summary.isEmpty())
                        summary += QStringLiteral(",");
                    summary += tr(" pixel resolution %1").arg(size);
                    msleep(NQPellisWriteWaitMs);
                } else {
                    Q_EMIT logMessage(pixelResolutionError().arg(name, ip).arg(size));
                    failed = true;
                }
            }
            const int brightness = ui.nQPellisBrightnessSpinBox->value();
            // Label and spin box are compared in the page's own brightness figure; the conversion
            // to a device level happens only for the write.
            if (!failed && ui.brightnessNQPellisLabel->text() != QString::number(brightness)) {
                // The remembered start-up colours are reset along with the label, since the
                // earlier reading no longer holds once the levels are written.
                readStartupRed = readStartupGreen = readStartupBlue = -1.0f;
                ui.brightnessNQPellisLabel->setText(tr("unknown"));
                const int level = pellisBrightnessLevel(brightness);
                bool written = true;
                for (const char* startup : StartupLevels) {
                    // The call stands before "&& written", so the remaining colours are still sent
                    // after one has failed, while a single failure keeps the result false.
                    written = deviceManager->setCurrentDeviceProperty(QString::fromLatin1(startup), level) && written;
                    msleep(NQPellisWriteWaitMs);
                }
                if (written) {
                    if (!summary.isEmpty())
                        summary += QStringLiteral(",");
                    summary += tr(" startup brightness %1").arg(brightness);
                    msleep(NQPellisWriteWaitMs);
                } else {
                    Q_EMIT logMessage(brightnessError().arg(name, ip).arg(brightness));
                    failed = true;
                }
            }
            if (!failed && !summary.isEmpty()) {
                setNQPellisButtonsEnabled(false);
                Q_EMIT logMessage(tr("%1 (%2) was programmed to").arg(name, ip) + summary);
                lightUpVMQPort(deviceManager->getCurrentDeviceUID(), LightUpGreen, 0, true);
                sleepSeconds(SettleSeconds);
                for (int i = 0; i < OutputSyncs; ++i)
                    deviceManager->sendPortOutSync();
            }
        }
        if (!failed)
            QCoreApplication::processEvents();
    }
    setNQPellisButtonsEnabled(true);
}

void FixtureConfigurationFrame::programAllNQPellis()
{
    if (!askYesCancel(this, tr("Program All"),
                      tr("Proceeding with this action will program ALL of the discovered nQ Pellis Kordane "
                         "fixtures.\n\nAre you sure you want to continue?")))
        return;
    // Comes after the question, so a cancelled run keeps the readings on the page.
    readStartupRed = readStartupGreen = readStartupBlue = -1.0f;
    ui.baseNQPellisLightNumberLabel->setText(tr("unknown"));
    ui.pixelNQPellisResolutionLabel->setText(tr("unknown"));
    ui.nodeNQPellisCountLabel->setText(tr("unknown"));
    ui.brightnessNQPellisLabel->setText(tr("unknown"));
    const OverrideCursorGuard busy(Qt::WaitCursor);
    setNQPellisButtonsEnabled(false);
    QCoreApplication::processEvents();

    const QList<int> supplies = devicesLastFirst(DeviceType::PellisSupplyB);
    // A failure ends the walk; the supplies are still switched off and the
    // selected one lit afterwards.
    for (int uid : qAsConst(supplies)) {
        const QString ip = deviceManager->getDeviceProperty(uid, QStringLiteral("ip")).toString();
        const QString name = deviceManager->getDeviceProperty(uid, QStringLiteral("name")).toString();
        // Grows with each successful write and is logged only after the last, so a supply that
        // fails part-way leaves just the error message.
        QString summary = tr("%1 (%2) was programmed to").arg(name, ip);

        const int base = ui.nQPellisLightNumberSpinBox->value();
        ui.baseNQPellisLightNumberLabel->setText(tr("unknown"));
        if (!deviceManager->setDeviceProperty(uid, QString::fromLatin1(BaseLightNumber), base - 1)) {
            Q_EMIT logMessage(baseLightNumberError().arg(name, ip).arg(base));
            break;
        }
        summary += tr(" base light number %1").arg(base);
        msleep(NQPellisWriteWaitMs);

        const int size = ui.nQPellisResolutionSpinBox->value();
        ui.pixelNQPellisResolutionLabel->setText(tr("unknown"));
        ui.nodeNQPellisCountLabel->setText(tr("unknown"));
        if (!deviceManager->setDeviceProperty(uid, QString::fromLatin1(PixelSize), size)) {
            Q_EMIT logMessage(pixelResolutionError().arg(name, ip).arg(size));
            break;
        }
        summary += tr(", pixel resolution %1").arg(size);
        msleep(NQPellisWriteWaitMs);

        const int brightness = ui.nQPellisBrightnessSpinBox->value();
        const int level = pellisBrightnessLevel(brightness);
        bool written = true;
        for (const char* startup : StartupLevels) {
            // Stops at the first refused colour and does not pause between colours, unlike the
            // single run, which tries all three.
            written = deviceManager->setDeviceProperty(uid, QString::fromLatin1(startup), level);
            if (!written)
                break;
        }
        if (!written) {
            Q_EMIT logMessage(brightnessError().arg(name, ip).arg(brightness));
            break;
        }
        summary += tr(", brightness %1").arg(brightness);
        msleep(NQPellisWriteWaitMs);

        lightUpVMQPort(uid, LightUpFull, 0, true);
        Q_EMIT logMessage(summary);
    }
    // Also reached after a break, so supplies the loop never got to are sent the dark command too.
    finishAllPellis(supplies);
}
