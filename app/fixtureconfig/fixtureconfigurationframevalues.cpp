/*
 * Asks a fixture for its settings and shows them as texts beside the editors. After the devices
 * with values of their own, readCurrentValues splits three ways: RDM over USB is read within the
 * calls, other USB and Omnibridge selections show "unknown", and the rest go through a series of
 * askFixture calls that ends in readFamilyValues. Each request in the series processes events, so
 * a stamp of controller, serial and frame state is taken first and compared after each one. Later
 * replies enter by handleUpdatedFixture, which drops those of unselected fixtures. The remaining
 * methods light supply outputs and query firmware versions.
 */
#include "common/applogging.h"
#include "common/fixtureclassifiers.h"
#include "common/waits.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"

#include <QByteArray>
#include <QCoreApplication>

// The current values beside each editor: shown at once when the device
// library already holds them, otherwise asked for. A Raylink fixture
// answers later through handleUpdatedFixture; the waits pace the requests
// so that the supply is not flooded.

namespace {

const int GenericReadWaitMs = 15;
// Slept after each of the eight requests reserved for this family, so a fixture with none of those
// values held keeps the caller busy for at least 1.6 seconds.
const int BeamoraHxtReadWaitMs = 200;
const int ReplyWaitMs = 50;

// Modes other than these two, such as 1, give full white in lightUpFrame.
const int DarkMode = 0;
const int GreenMode = 2;
const int LightUpFrameSize = 512;

// Dark, green on every RGB triple, or full white.
QByteArray lightUpFrame(int mode)
{
    QByteArray frame(LightUpFrameSize, char(mode == DarkMode ? 0 : 255));
    if (mode == GreenMode) {
        // Sets indexes 1, 4, 7 and so on up to 511. As 512 is not a multiple of 3, the last triple
        // has just its first two channels.
        for (int i = 0; i < LightUpFrameSize; ++i)
            frame[i] = char(i % 3 == 1 ? 255 : 0);
    }
    return frame;
}

// Turns "dmx_address" into "dmx_address_queried", the property that tells whether a value is held
// at all.
QString queriedFlag(const QString& property)
{
    return property + QStringLiteral("_queried");
}

} // namespace

// A held value is shown without any request, and serial 0 shows "unknown" and asks nothing. Both
// callbacks run before this returns, if they run at all, which is why callers may capture their
// locals by reference.
void FixtureConfigurationFrame::askFixture(quint64 sn, const QString& property,
                                           const std::function<void(bool, const QVariant&)>& show,
                                           const std::function<void()>& read, int waitMs)
{
    if (deviceManager->getFixtureProperty(sn, queriedFlag(property)).toBool()) {
        show(true, deviceManager->getFixtureProperty(sn, property));
        return;
    }
    // "unknown" goes up before the question: a supply that answers while
    // the read waits has its reply shown in the events processed below,
    // and nothing may overwrite it afterwards.
    show(false, QVariant(0));
    if (sn != 0) {
        read();
        QCoreApplication::processEvents();
        msleep(waitMs);
    }
}

// The events processed after each read may run another selection and its
// own refresh; the outer one must then not overwrite the newer labels that
// "program only what differs" compares with.
FixtureConfigurationFrame::RefreshStamp FixtureConfigurationFrame::refreshStamp()
{
    quint64 selected = 0;
    // Without a selection the stamp holds 0, so two moments with nothing selected compare as
    // equal.
    if (!getSelectedSerial(selected))
        selected = 0;
    return {deviceManager->getCurrentDeviceUID(), selected, frameActive};
}

void FixtureConfigurationFrame::readCurrentValues(quint64 sn)
{
    // Taken before anything below can process events; a later stamp would already describe the
    // newer selection and hide the change.
    const RefreshStamp stamp = refreshStamp();
    const int uid = stamp.uid;
    const int deviceType = currentDeviceType();
    if (readDeviceValues(deviceType, uid))
        return;

    if (isFlarionHXTFixture(sn) || isPellisFixture(sn)) {
        ui.addressingTab->setEnabled(false);
        return;
    }

    const bool usb = currentInterfaceType() == int(InterfaceType::Usb);
    const bool omni = deviceType == int(DeviceType::Omnibridge);
    // Has to be tested before the general USB case below, which would show "unknown" for a fixture
    // that can in fact be read.
    if (isRdmUid(sn) && usb) {
        readRdmValuesWithinCalls(sn);
        return;
    }
    if (usb || omni) {
        showCurrentDmxAddress(false, 0);
        showCurrentMultiChMode(false, false);
        showCurrentResolution(false, false);
        setProgramAllEnabled(false);
        showCurrentTemperatureMode(false, 0);
        if (controllerChanged)
            clearHXTValues();
        return;
    }

    askFixture(
        sn, QStringLiteral("dmx_address"),
        [this](bool known, const QVariant& value) { showCurrentDmxAddress(known, quint16(value.toUInt())); },
        [&] {
            quint16 address = 0;
            // The local result is dropped. The reply is shown when it comes back as an updated
            // property, and the same holds for the other reads in this series.
            deviceManager->fixtureReadDMXAddress(sn, address);
        },
        GenericReadWaitMs);
    if (!(refreshStamp() == stamp))
        return;

    askFixture(
        sn, QStringLiteral("multi_channel_mode"),
        [this](bool known, const QVariant& value) { showCurrentMultiChMode(known, value.toBool()); },
        [&] {
            bool mode = false;
            deviceManager->fixtureReadMultiChMode(sn, mode);
        },
        GenericReadWaitMs);
    if (!(refreshStamp() == stamp))
        return;

    askFixture(
        sn, QStringLiteral("temperature_mode"),
        [this](bool known, const QVariant& value) {
            showCurrentTemperatureMode(known, value.toInt());
            showCurrentBeamoraG3InputMode(known, value.toInt());
        },
        [&] {
            int mode = 0;
            deviceManager->fixtureReadTemperatureMode(sn, mode);
        },
        GenericReadWaitMs);
    if (!(refreshStamp() == stamp))
        return;

    askFixture(
        sn, QStringLiteral("sixteen_bit_mode"),
        [this](bool known, const QVariant& value) { showCurrentResolution(known, value.toBool()); },
        [&] {
            bool mode = false;
            deviceManager->fixtureRead16BitMode(sn, mode);
        },
        GenericReadWaitMs);
    if (!(refreshStamp() == stamp))
        return;

    // RDM fixtures stop here: the firmware check and the family values that follow are for the
    // other fixtures.
    if (isRdmUid(sn))
        return;
    checkFirmwareForResolution(sn);
    readFamilyValues(sn, stamp);
}

// Here the results are in the out parameters as soon as each call returns true, so they are shown
// directly. A read that fails is logged and leaves its label as it was, and the next one is still
// tried.
void FixtureConfigurationFrame::readRdmValuesWithinCalls(quint64 sn)
{
    quint16 address = 0;
    if (deviceManager->fixtureReadDMXAddress(sn, address))
        showCurrentDmxAddress(true, address);
    else
        qCDebug(lcApp).noquote() << "fixtureReadDMXAddress failed for RDM fixture" << QString::number(sn, 16);
    bool halfFixture = false;
    if (deviceManager->fixtureReadMultiChMode(sn, halfFixture))
        showCurrentMultiChMode(true, halfFixture);
    else
        qCDebug(lcApp).noquote() << "fixtureReadMultiChMode failed for RDM fixture" << QString::number(sn, 16);
    bool sixteenBit = false;
    if (deviceManager->fixtureRead16BitMode(sn, sixteenBit))
        showCurrentResolution(true, sixteenBit);
    else
        qCDebug(lcApp).noquote() << "fixtureRead16BitMode failed for RDM fixture" << QString::number(sn, 16);
    showRdmInfo(sn);
}

void FixtureConfigurationFrame::readFamilyValues(quint64 sn, const RefreshStamp& stamp)
{
    const bool pivellaOrOrvelle = returnFalse(sn);
    const bool beamoraHxt = isFixtureType80(sn);
    const bool familyRead = beamoraHxt || isFixtureClass1001(sn) || isFixtureClass1003(sn)
                            || isFixtureType87OrClass1003(sn) || pivellaOrOrvelle;
    // Fixtures outside these families, and those this run has put in fixed mode, are not asked;
    // their family displays are cleared instead.
    if (!familyRead || fixedModeList.contains(sn)) {
        clearHXTValues();
        showCurrentHXTLedMode(false, 0, sn);
        return;
    }

    using ByteRead = bool (DeviceManager::*)(quint64, quint8&);
    // One request: the property that holds the value, the manager's method that asks for it, and
    // the family it is limited to. With both flags false it is made for each fixture that gets
    // this far.
    struct FamilyRead
    {
        const char* property;
        ByteRead read;
        bool pivellaOrvelleOnly;
        bool beamoraHxtOnly;
    };
    // The family pages' own displays take these values as they arrive.
    static const FamilyRead reads[] = {
        {"curve_type", &DeviceManager::fixtureReadDimCurveType, false, false},
        {"led_speed", &DeviceManager::fixtureReadLEDspeed, false, false},
        {"led_mode", &DeviceManager::fixtureReadLEDmode, true, false},
        {"num_channels", &DeviceManager::fixtureReadNumChannels, true, false},
        {"fixture_startup_red", &DeviceManager::fixtureReadStartupRed, true, false},
        {"fixture_startup_green", &DeviceManager::fixtureReadStartupGreen, true, false},
        {"fixture_startup_blue", &DeviceManager::fixtureReadStartupBlue, true, false},
        {"fixture_startup_warm_white", &DeviceManager::fixtureReadStartupWarmWhite, true, false},
        {"fixture_startup_cool_white", &DeviceManager::fixtureReadStartupCoolWhite, true, false},
        {"num_channels", &DeviceManager::fixtureReadNumChannels, false, true},
        {"fixed_red", &DeviceManager::fixtureReadFixedRed, false, true},
        {"fixed_green", &DeviceManager::fixtureReadFixedGreen, false, true},
        {"fixed_blue", &DeviceManager::fixtureReadFixedBlue, false, true},
        {"fixed_amber", &DeviceManager::fixtureReadFixedAmber, false, true},
        {"fixed_white", &DeviceManager::fixtureReadFixedWhite, false, true},
        {"led_mode", &DeviceManager::fixtureReadLEDmode, false, true},
        {"ui_unlock_time", &DeviceManager::fixtureReadUiUnlockTime, false, true},
    };
    DeviceManager* const manager = deviceManager;
    for (const FamilyRead& entry : reads) {
        if ((entry.pivellaOrvelleOnly && !pivellaOrOrvelle) || (entry.beamoraHxtOnly && !beamoraHxt))
            continue;
        const QString property = QString::fromLatin1(entry.property);
        const FamilyDisplays displays = entry.pivellaOrvelleOnly ? FamilyDisplays::PivellaOrvelle
                                        : entry.beamoraHxtOnly   ? FamilyDisplays::BeamoraHxt
                                                                 : FamilyDisplays::All;
        // The fixed colours wait for the fixed-colour button.
        const bool shown = !property.startsWith(QLatin1String("fixed_"));
        askFixture(
            sn, property,
            [this, shown, displays, property, sn](bool known, const QVariant& value) {
                if (shown)
                    showFamilyValue(displays, property, known, value.toInt(), sn);
            },
            [manager, sn, read = entry.read] {
                quint8 value = 0;
                (manager->*read)(sn, value);
            },
            entry.beamoraHxtOnly ? BeamoraHxtReadWaitMs : GenericReadWaitMs);
        // The selection changed while events were processed, so the remaining requests would be
        // for a fixture no longer shown.
        if (!(refreshStamp() == stamp))
            return;
    }
}

void FixtureConfigurationFrame::showCurrentResolution(bool known, bool sixteenBit)
{
    ui.currentResolution->setText(!known ? tr("unknown") : sixteenBit ? tr("16-bit") : tr("8-bit"));
}

void FixtureConfigurationFrame::showCurrentMultiChMode(bool known, bool halfFixture)
{
    ui.currentMode->setText(!known ? tr("unknown") : halfFixture ? tr("Half Fixture") : tr("Full Fixture"));
}

void FixtureConfigurationFrame::showCurrentTemperatureMode(bool known, int mode)
{
    // A known mode that the combo has no item for gives an empty label, since itemText returns an
    // empty string for an invalid index.
    ui.currentTemperatureModeLabel->setText(known ? ui.temperatureModeComboBox->itemText(mode) : tr("unknown"));
}

void FixtureConfigurationFrame::handleUpdatedFixture(qint32, quint8, quint64 sn, QString propertyName,
                                                     QVariant propertyValue)
{
    // Replies of other fixtures, or late ones for an earlier selection, must not overwrite the
    // labels of the fixture now selected.
    quint64 selected = 0;
    if (!frameActive || !getSelectedSerial(selected) || selected != sn)
        return;
    if (propertyName == QLatin1String("dmx_address")) {
        showCurrentDmxAddress(true, quint16(propertyValue.toUInt()));
    } else if (propertyName == QLatin1String("multi_channel_mode")) {
        showCurrentMultiChMode(true, propertyValue.toBool());
    } else if (propertyName == QLatin1String("temperature_mode")) {
        showCurrentTemperatureMode(true, propertyValue.toInt());
        showCurrentBeamoraG3InputMode(true, propertyValue.toInt());
    } else if (propertyName == QLatin1String("sixteen_bit_mode")) {
        showCurrentResolution(true, propertyValue.toBool());
    } else if (propertyName == QLatin1String("fixture_firmware_version")) {
        fixtureFirmwareVersion = quint16(propertyValue.toUInt());
        // The first argument opens the resolution tab: version 3 passes true, version 2 false.
        setAddressingTabs(fixtureFirmwareVersion >= 3, true, false);
    } else {
        showFamilyValue(FamilyDisplays::All, propertyName, true, propertyValue.toInt(), sn);
    }
    msleep(ReplyWaitMs);
    deviceManager->identifyFixture(sn);
    // May deliver the next reply from inside this one, so nothing that relies on the selection
    // should follow.
    QCoreApplication::processEvents();
}

void FixtureConfigurationFrame::handleUpdatedNodeCount(int uID, int, int count)
{
    const int deviceType = deviceManager->getDeviceProperty(uID, QStringLiteral("device_type")).toInt();
    if (deviceType == int(DeviceType::PellisSupply))
        ui.nodeCountLabel->setText(QString::number(count));
    else if (deviceType == int(DeviceType::PellisSupplyB))
        ui.nodeNQPellisCountLabel->setText(QString::number(count));
    else
        return;
    // Each new count lights all the outputs green; the port number 0 has no effect when allPorts
    // is set.
    lightUpVMQPort(uID, GreenMode, 0, true);
}

void FixtureConfigurationFrame::lightUpVMQPort(int uid, int mode, int port, bool allPorts)
{
    if (!frameActive)
        return;
    const int deviceType = currentDeviceType();
    // For any other device type the selected fixture is identified instead, and mode, port and
    // allPorts go unused.
    if (deviceType != int(DeviceType::PellisSupply) && deviceType != int(DeviceType::PellisSupplyB)
        && deviceType != int(DeviceType::FlarionHXT)) {
        quint64 sn = 0;
        getSelectedSerial(sn);
        deviceManager->identifyFixture(sn);
        return;
    }
    const QByteArray frame = lightUpFrame(mode);
    const auto* data = reinterpret_cast<const unsigned char*>(frame.constData());
    // A device without this property gives 0, and then nothing is sent. Ports count from 0, so
    // with 4 outputs the highest one accepted is 3.
    const int outputs = deviceManager->getDeviceProperty(uid, QStringLiteral("number_outputs")).toInt();
    if (outputs < 0)
        return;
    if (allPorts) {
        for (int output = 0; output < outputs; ++output)
            deviceManager->sendBuffer(uid, output, 0, data, LightUpFrameSize);
    } else if (port < outputs) {
        deviceManager->sendBuffer(uid, port, 0, data, LightUpFrameSize);
    }
}

void FixtureConfigurationFrame::lightUpVMQPort(int uid, int mode)
{
    lightUpVMQPort(uid, mode, 0, true);
}

// Asks every listed fixture in turn and drops the local results. A version reported for the
// selected fixture is taken up in handleUpdatedFixture, where it sets the resolution tab.
void FixtureConfigurationFrame::queryFirmwareVersion()
{
    for (int i = 0; i < ui.serialCombo->count(); ++i) {
        const quint64 sn = ui.serialCombo->itemData(i, Qt::UserRole).toULongLong();
        quint16 version = 0;
        deviceManager->fixtureReadFirmwareVersion(sn, version);
    }
}
