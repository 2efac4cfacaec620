#include "rigcatalog.h"

#include "supplyconfig.h"

namespace Verdalo {
namespace Testing {

namespace {

// Fixture EEPROM addresses the device library reads.
enum EepromAddress : quint8 {
    FirmwareVersion = 0x05,
    LpFirEnable = 0x33,
    TkEnable = 0x34,
    MultiChannelMode = 0x35,
    TemperatureMode = 0x6C,
    DimCurveType = 0x6D,
    SixteenBitMode = 0x6E,
    NumChannels = 0xC0,
    LedMode = 0xC1,
    LedSpeed = 0xC2,
    FixedRed = 0xC4,
    FixedGreen = 0xC5,
    FixedBlue = 0xC6,
    FixedAmber = 0xC7,
    FixedWhite = 0xC8,
    UiUnlockTime = 0xCB,
};

const int NoVariable = -1;

QList<SupplyClass> makeSupplyClasses()
{
    return {
        // The serial types are the ones the program's product table gives
        // each kind, so that each shows its own picture: a plain supply that
        // of the VMQ 210 and 720 (a two-output protocol-1 supply must be in
        // the library's VMQ 24 range), the small zVMQ supply that of the
        // zVMQ 24.
        {"plain", "a supply the library knows by no special class", 0x20000000u,
         "Simulated supply #RVN-000000-00 R:01", 2, 2, 2, 0x30000000u, {}, NoVariable, NoVariable},
        {"pellis", "a supply of Pellis Kordane fixtures", 0x64000000u, "Pellis supply #RVN-004480-00 R:02", 2, 2, 1,
         0x64000000u, {{22, 16}, {23, 1}, {9, 10}, {10, 70}}, NoVariable, NoVariable},
        // The newer supply also keeps its fixtures' start-up levels (red,
        // green, blue: 205 of 255 is 80 % brightness).
        {"pellis-nq", "the newer supply of Pellis Kordane fixtures", 0x65000000u,
         "Pellis supply #RVN-004493-00 R:01", 2, 2, 1, 0x65000000u,
         {{22, 12}, {23, 1}, {9, 15}, {10, 65}, {500, 205}, {501, 205}, {502, 205}}, NoVariable, NoVariable},
        {"vmq", "a VMQ supply", 0x4E000000u, "VMQ supply #RVN-004425-00 R:03", 2, 4, 1, 0x4E000000u,
         {{1, 1850}, {2, 41}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 1}, {9, 10}, {10, 70}, {11, 5}, {12, 170},
          {13, 0}, {14, 0}, {15, 8}, {16, 48}, {17, 4}},
         NoVariable, 17},
        {"hxt", "a Flarion HXT fixture on Raylink", 0x89000000u, "Flarion HXT #RVN-004502-00 R:04", 2, 1, 1,
         0x89000000u,
         // 6 segments of 3 pixels; the fan at 1,730 revolutions (it runs
         // from 1,100 to 2,520).
         {{349, 0}, {301, 6}, {302, 3}, {310, 0}, {325, 30}, {326, 2}, {328, 1}, {330, 0}, {329, 0}, {28, 0},
          {348, 1}, {332, 1730}, {308, 1}, {327, 0}, {312, 255}, {313, 128}, {314, 0}, {315, 0}, {316, 0},
          {354, 1}, {353, 2}},
         353, 354},
        {"linkwell", "a Linkwell G2 controller", 0x7F000000u, "Linkwell G2 #RVN-004390-00 R:02", 2, 2, 1,
         // Normal DMX mode, power enabled: the program drives the
         // controller's outputs and reaches the fixtures behind them.
         0x7F000000u, {{80, 255}, {81, 255}, {82, 3600}, {83, 2}}, 83, NoVariable},
        // The program offers the converter's settings page from firmware 5
        // on: the number after the first "V" of the text behind "#:". The
        // older firmware keeps a class of its own.
        {"converter", "a Raylink to DMX converter", 0xFD5A0000u,
         "Raylink DMX converter #:OBX V05.01 RVN-004310-00 R:01", 2, 2, 1, 0xFD5A0000u,
         {{601, 170}, {17, 2}, {28, 0}, {600, 2}}, 600, 17},
        {"converter-v4", "a Raylink to DMX converter on firmware 4, too old for its settings page", 0xFD5A0000u,
         "Raylink DMX converter #:OBX V04.02 RVN-004310-00 R:01", 2, 2, 1, 0xFD5A0000u,
         {{601, 170}, {17, 2}, {28, 0}, {600, 2}}, 600, 17},
    };
}

QList<FixtureModel> makeFixtureModels()
{
    // 16-bit mode is stored inverted (0 is on). The HXT's colour-control
    // byte takes one of the modes its page offers: 0 is RGBAW in, five
    // channels.
    return {
        {"lorvan", "Vivra Lorvan, RGB", 0x12u, 24, SimulatedFixture::PlainFootprint, {{LedSpeed, 1}, {UiUnlockTime, 1}}},
        {"pellis", "Vivra Pellis Kordane, RGB", 0x64u, 24, 3, {{LedSpeed, 1}, {DimCurveType, 1}, {UiUnlockTime, 1}}},
        {"talvo", "Talvo Kordane, RGB", 0x81u, 24, 3,
         {{MultiChannelMode, 0}, {SixteenBitMode, 1}, {LpFirEnable, 1}, {UiUnlockTime, 2}}},
        {"beamora-hxt", "Beamora HXT, RGBAW flood", 0x80u, 24, 5,
         {{NumChannels, 0}, {LedMode, 1}, {DimCurveType, 2}, {LedSpeed, 3}, {UiUnlockTime, 5}, {FixedRed, 255},
          {FixedGreen, 140}, {FixedBlue, 0}, {FixedAmber, 60}, {FixedWhite, 20}}},
        {"beamora-kordane", "Beamora Kordane, tunable white", 0x87u, 24, 3,
         {{TemperatureMode, 1}, {TkEnable, 1}, {DimCurveType, 1}}},
        {"tk-beamora-kordane", "tK Beamora Kordane, tunable white, 16 bit", 0x1001u, 16, 6,
         {{TemperatureMode, 1}, {MultiChannelMode, 0}, {SixteenBitMode, 0}, {TkEnable, 1}}},
        {"lorvan-rz", "tK Lorvan RZ Kordane, tunable white, 8 bit", 0x8Au, 24, 2,
         {{TemperatureMode, 0}, {MultiChannelMode, 0}, {SixteenBitMode, 1}}},
    };
}

template<typename Entry>
const Entry* findByName(const QList<Entry>& entries, const QString& name)
{
    for (const Entry& entry : entries) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

template<typename Entry>
QStringList namesOf(const QList<Entry>& entries)
{
    QStringList names;
    for (const Entry& entry : entries)
        names << QString::fromLatin1(entry.name);
    return names;
}

} // namespace

const QList<SupplyClass>& RigCatalog::supplyClasses()
{
    static const QList<SupplyClass> classes = makeSupplyClasses();
    return classes;
}

const QList<FixtureModel>& RigCatalog::fixtureModels()
{
    static const QList<FixtureModel> models = makeFixtureModels();
    return models;
}

const SupplyClass* RigCatalog::supplyClass(const QString& name)
{
    return findByName(supplyClasses(), name);
}

const FixtureModel* RigCatalog::fixtureModel(const QString& name)
{
    return findByName(fixtureModels(), name);
}

QStringList RigCatalog::supplyClassNames()
{
    return namesOf(supplyClasses());
}

QStringList RigCatalog::fixtureModelNames()
{
    return namesOf(fixtureModels());
}

const SupplyClass& RigCatalog::plainSupply()
{
    return supplyClasses().first();
}

const FixtureModel& RigCatalog::plainFixture()
{
    return fixtureModels().first();
}

} // namespace Testing
} // namespace Verdalo
