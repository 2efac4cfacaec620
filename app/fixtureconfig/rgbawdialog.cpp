/*
 * Shows five stored colours of one fixture and writes back those that were edited. Read requests
 * go out through the device manager, and the replies arrive separately through its updatedFixture
 * signal, which fills label and spin box. Program compares each spin box with its label to decide
 * what to send, so the labels act as the record of what the fixture is known to hold.
 */
#include "fixtureconfig/rgbawdialog.h"

#include "common/waits.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/familyprogramming.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "ui_rgbawdialog.h"

#include <QPointer>

namespace {

const int ReadWaitMs = 200;
// Labels, spin boxes, property names, reads and programmed values are matched by index alone, so
// every array keeps the order red, green, blue, amber, white.
const int ColorCount = 5;
// A colour left as it is in the fixture.
const int Unchanged = -1;

} // namespace

// The reference ui binds to *form, so form must stay declared before ui in the class.
RGBAWDialog::RGBAWDialog(DeviceManager* deviceManager, FixtureConfigurationFrame* frame, const QString& red,
                         const QString& green, const QString& blue, const QString& amber, const QString& white,
                         quint64 sn, bool limited)
    : QDialog(nullptr)
    , form(std::make_unique<Ui::RGBAWDialog>())
    , ui(*form)
    , deviceManager(deviceManager)
    , frame(frame)
    , serialNumber(sn)
{
    ui.setupUi(this);
    setModal(true);
    // Closing deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    ui.programAllRgbawCheckBox->setEnabled(!limited);

    QLabel* labels[] = {ui.redLabel, ui.greenLabel, ui.blueLabel, ui.amberLabel, ui.whiteLabel};
    QSpinBox* spins[] = {ui.redSpinBox, ui.greenSpinBox, ui.blueSpinBox, ui.amberSpinBox, ui.whiteSpinBox};
    const QString texts[] = {red, green, blue, amber, white};
    for (int i = 0; i < ColorCount; ++i) {
        labels[i]->setText(texts[i]);
        // "unknown" and anything that is not a number start at 0.
        spins[i]->setValue(texts[i].toInt());
    }
    ui.readButton->setEnabled(!limited && !frame->isFixedModeSerial(sn));
    connect(deviceManager, &DeviceManager::updatedFixture, this, &RGBAWDialog::handleUpdatedFixture);
}

RGBAWDialog::~RGBAWDialog() = default;

void RGBAWDialog::handleUpdatedFixture(qint32, quint8, quint64 sn, QString propertyName, QVariant propertyValue)
{
    if (sn != serialNumber)
        return;
    static const char* const properties[] = {"fixed_red", "fixed_green", "fixed_blue", "fixed_amber", "fixed_white"};
    QLabel* labels[] = {ui.redLabel, ui.greenLabel, ui.blueLabel, ui.amberLabel, ui.whiteLabel};
    QSpinBox* spins[] = {ui.redSpinBox, ui.greenSpinBox, ui.blueSpinBox, ui.amberSpinBox, ui.whiteSpinBox};
    for (int i = 0; i < ColorCount; ++i) {
        if (propertyName == QLatin1String(properties[i])) {
            // Label and spin box now agree, so Program skips this colour until the user edits it.
            labels[i]->setText(propertyValue.toString());
            spins[i]->setValue(propertyValue.toInt());
            return;
        }
    }
}

void RGBAWDialog::on_readButton_clicked()
{
    // Clearing first means a colour whose reply never comes stays "unknown" instead of showing an
    // old value.
    for (QLabel* label : {ui.redLabel, ui.greenLabel, ui.blueLabel, ui.amberLabel, ui.whiteLabel})
        label->setText(tr("unknown"));
    using FamilyProgramming::ByteRead;
    using FamilyProgramming::readByte;
    const ByteRead reads[]
        = {&readByte<&DeviceManager::fixtureReadFixedRed>, &readByte<&DeviceManager::fixtureReadFixedGreen>,
           &readByte<&DeviceManager::fixtureReadFixedBlue>, &readByte<&DeviceManager::fixtureReadFixedAmber>,
           &readByte<&DeviceManager::fixtureReadFixedWhite>};
    for (ByteRead read : reads) {
        read(*deviceManager, serialNumber);
        msleep(ReadWaitMs);
    }
}

void RGBAWDialog::on_programButton_clicked()
{
    const bool all = ui.programAllRgbawCheckBox->isChecked();
    QLabel* labels[] = {ui.redLabel, ui.greenLabel, ui.blueLabel, ui.amberLabel, ui.whiteLabel};
    QSpinBox* spins[] = {ui.redSpinBox, ui.greenSpinBox, ui.blueSpinBox, ui.amberSpinBox, ui.whiteSpinBox};
    int values[ColorCount];
    bool any = false;
    for (int i = 0; i < ColorCount; ++i) {
        values[i] = spins[i]->value();
        // With label 120, a spin box at 120 becomes -1 and one at 121 is sent. "unknown" never
        // equals a number, so an unread colour is always sent.
        if (!all && labels[i]->text() == QString::number(values[i]))
            values[i] = Unchanged;
        any = any || values[i] != Unchanged;
    }
    if (!any)
        return;

    // Events are processed during programming, so an enabled button could start a second run
    // inside this one.
    ui.readButton->setEnabled(false);
    ui.programButton->setEnabled(false);
    // The frame's programming processes events: the dialog may be closed,
    // and so deleted, meanwhile.
    const QPointer<RGBAWDialog> self(this);
    // Copies of the members, because the calls below still need them after the dialog is gone.
    const quint64 sn = serialNumber;
    DeviceManager* const manager = deviceManager;
    FixtureConfigurationFrame* const owner = frame;
    {
        const FamilyProgramming::BusyCursor busy;
        manager->enterAdvancedMode();
        if (self && ui.programAllRgbawCheckBox->isChecked())
            owner->programAllBeamoraHXTColors(values[0], values[1], values[2], values[3], values[4]);
        else
            owner->programFixedColors(sn, values[0], values[1], values[2], values[3], values[4]);
        sleepProgramming();
        FamilyProgramming::resetFixture(*manager, sn, 3);
        manager->identifyFixture(sn);
    }
    // The labels and buttons were deleted together with the dialog.
    if (!self)
        return;
    // The old readings no longer count; until a reply fills a label again, the next Program sends
    // that colour even if unchanged.
    for (QLabel* label : labels)
        label->setText(tr("unknown"));
    ui.readButton->setEnabled(false);
    ui.programButton->setEnabled(true);
}
