#ifndef VERDALO_FIXTUREFOOTPRINT_H
#define VERDALO_FIXTUREFOOTPRINT_H

#include <QString>
#include <QVariant>
#include <QtGlobal>

class DeviceManager;

// What the address map knows of a fixture's name and footprint: the model
// name and base channel count from the product tables or, for an RDM
// fixture, from what it reported; and the modes that multiply the count,
// from the values the device library has read back from the fixture on the
// selected controller.
class FixtureFootprint
{
public:
    // Fixture property names, as the device library stores them and as its
    // replies name them; each has a companion with "_queried" appended.
    static const char* const DmxAddress;
    static const char* const MultiChannelMode;
    static const char* const SixteenBitMode;
    static const char* const TemperatureMode;
    static const char* const FirmwareVersion;
    static const char* const NumChannels;

    explicit FixtureFootprint(DeviceManager* deviceManager);

    // The model name and the channel count before any mode is applied.
    void fixtureNameAndChannels(quint64 sn, QString& name, int& channels) const;
    // Address and channel count from values already read. True only when
    // every value needed was known; channels comes in as the base count.
    bool readKnownFixtureValues(quint64 sn, int& address, int& channels) const;

    // The channel count from whatever has been read so far: the base count
    // (for a Beamora HXT that of its colour-control mode, once read) times
    // each factor already known. Replies may come in any order; each one
    // recounts the whole footprint, so none drops what another brought.
    int knownChannels(quint64 sn) const;

    // 2 when multi-channel mode is known and on, else 1.
    int multiChannelFactor(quint64 sn) const;
    // 2 when 16-bit mode is known, on and counts, else 1.
    int sixteenBitFactor(quint64 sn) const;
    // 2 for firmware 3 or later, else 1; asks the fixture for its version
    // when it has not been read.
    int firmwareGeneration(quint64 sn) const;
    // A type 72 fixture behind a Raylink controller: its 16-bit mode counts
    // only on the second firmware generation.
    bool sixteenBitFollowsFirmware(quint64 sn) const;

    // The base count of a Beamora HXT in a colour-control mode: RGBAW in
    // (mode 0) takes five channels, the RGB modes three.
    static int colourControlChannels(int mode);

    bool isKnown(quint64 sn, const char* name) const;
    QVariant value(quint64 sn, const char* name) const;

private:
    // The base count with the colour-control mode and the factors known.
    int modeChannels(quint64 sn, int base) const;

    DeviceManager* manager;
};

#endif
