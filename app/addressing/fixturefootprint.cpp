/*
 * Works out how many DMX channels a fixture takes: a base count multiplied by the modes the device
 * manager already has values for. A value counts as known only when its "_queried" companion is
 * true, and an unknown mode leaves the count as it is. RDM fixtures take a separate path, where
 * the reported count stands alone and no mode applies. No result is stored here, so calling again
 * after a reply gives the newer count.
 */
#include "addressing/fixturefootprint.h"

#include "common/fixtureclassifiers.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"

#include <QCoreApplication>

const char* const FixtureFootprint::DmxAddress = "dmx_address";
const char* const FixtureFootprint::MultiChannelMode = "multi_channel_mode";
const char* const FixtureFootprint::SixteenBitMode = "sixteen_bit_mode";
const char* const FixtureFootprint::TemperatureMode = "temperature_mode";
const char* const FixtureFootprint::FirmwareVersion = "fixture_firmware_version";
const char* const FixtureFootprint::NumChannels = "num_channels";

namespace {

// Nothing reported is counted as the maker's unknown footprint is; no
// fixture can take more than the universe.
const int UnknownFootprint = 3;
const int UniverseChannels = 512;
const int RgbawChannels = 5;
const int RgbChannels = 3;
const int TwoChannelFootprint = 2;
const int FirstSecondGenerationFirmware = 3;

} // namespace

FixtureFootprint::FixtureFootprint(DeviceManager* deviceManager)
    : manager(deviceManager)
{
}

bool FixtureFootprint::isKnown(quint64 sn, const char* name) const
{
    // A missing companion reads as false, so the value then counts as unknown.
    return manager->getFixtureProperty(sn, QLatin1String(name) + QLatin1String("_queried")).toBool();
}

QVariant FixtureFootprint::value(quint64 sn, const char* name) const
{
    return manager->getFixtureProperty(sn, QLatin1String(name));
}

int FixtureFootprint::colourControlChannels(int mode)
{
    return mode == 0 ? RgbawChannels : RgbChannels;
}

void FixtureFootprint::fixtureNameAndChannels(quint64 sn, QString& name, int& channels) const
{
    if (isRdmUid(sn)) {
        name = manager->getFixtureModelDescription(sn);
        if (name.isEmpty())
            name = QCoreApplication::translate("DmxMapController", "RDM: Unknown");
        channels = manager->getFixtureChannelCount(sn);
        // A reported 0 becomes 3 and a reported 600 becomes 512.
        if (channels < 1)
            channels = UnknownFootprint;
        else if (channels > UniverseChannels)
            channels = UniverseChannels;
        return;
    }
    const ProductResourceLibrary& library = ProductResourceLibrary::instance();
    name = library.fixtureModelName(sn);
    channels = library.fixedChannelCount(sn);
    // The order decides: class 1004 takes one channel whatever the library says, a known
    // temperature mode of 0 gives two, and only a -1 that neither case replaced becomes 3.
    if (isFixtureClass1004(sn)) {
        channels = 1;
    } else if ((isFixtureType8A(sn) || isFixtureClass1001(sn)) && isKnown(sn, TemperatureMode)
               && value(sn, TemperatureMode).toInt() == 0) {
        channels = TwoChannelFootprint;
    } else if (channels == -1) {
        channels = UnknownFootprint;
    }
}

bool FixtureFootprint::sixteenBitFollowsFirmware(quint64 sn) const
{
    return DeviceManager::isFixtureType72(sn)
        && manager->getCurrentDeviceProperty(QStringLiteral("interface_type")).toUInt() == InterfaceType::Raylink;
}

int FixtureFootprint::firmwareGeneration(quint64 sn) const
{
    if (!isKnown(sn, FirmwareVersion)) {
        // The version read here does not enter this answer: the fixture counts as first generation
        // until the property is marked as queried, and a later call then compares it with 3.
        quint16 version = 0;
        manager->fixtureReadFirmwareVersion(sn, version);
        return 1;
    }
    return quint16(value(sn, FirmwareVersion).toUInt()) >= FirstSecondGenerationFirmware ? 2 : 1;
}

int FixtureFootprint::multiChannelFactor(quint64 sn) const
{
    if (!isKnown(sn, MultiChannelMode))
        return 1;
    return value(sn, MultiChannelMode).toBool() ? 2 : 1;
}

// firmwareGeneration can ask the fixture for its version, so it is tested last and reached only
// for a type 72 fixture behind a Raylink controller with the mode known and on.
int FixtureFootprint::sixteenBitFactor(quint64 sn) const
{
    if (!isKnown(sn, SixteenBitMode) || !value(sn, SixteenBitMode).toBool())
        return 1;
    // Before firmware 3 such a fixture takes 8-bit values whatever its mode
    // says; a fixture in 8-bit mode never takes the second channel.
    if (sixteenBitFollowsFirmware(sn) && firmwareGeneration(sn) != 2)
        return 1;
    return 2;
}

int FixtureFootprint::modeChannels(quint64 sn, int base) const
{
    if (isFixtureType80(sn) && isKnown(sn, NumChannels))
        base = colourControlChannels(value(sn, NumChannels).toInt());
    // A type 80 fixture in mode 0 with both factors at 2 takes 5 * 2 * 2 = 20 channels.
    return base * multiChannelFactor(sn) * sixteenBitFactor(sn);
}

int FixtureFootprint::knownChannels(quint64 sn) const
{
    QString unusedName;
    int base = 0;
    fixtureNameAndChannels(sn, unusedName, base);
    if (isRdmUid(sn))
        return base;
    return modeChannels(sn, base);
}

bool FixtureFootprint::readKnownFixtureValues(quint64 sn, int& address, int& channels) const
{
    if (isRdmUid(sn)) {
        quint16 rdmAddress = 0;
        if (!manager->fixtureReadDMXAddress(sn, rdmAddress))
            return false;
        // Only the address is filled in here; channels keeps the base count the caller passed.
        address = rdmAddress;
        return true;
    }
    if (isFixtureType80(sn) && !isKnown(sn, NumChannels))
        return false;
    if (!isKnown(sn, DmxAddress))
        return false;
    address = quint16(value(sn, DmxAddress).toUInt());
    // The address is already written by now, so a false return does not mean that the arguments
    // are untouched.
    if (!isKnown(sn, MultiChannelMode) || !isKnown(sn, SixteenBitMode))
        return false;
    channels = modeChannels(sn, channels);
    return true;
}
