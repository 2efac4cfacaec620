#ifndef ZRRIGCORE_FIXEDANSWERSUPPLY_H
#define ZRRIGCORE_FIXEDANSWERSUPPLY_H

#include "rigcoreexport.h"

#include "raylink/raylinkdevice.h"

namespace ZRRigcore {

// The base of the pixel supplies whose fixtures are not programmed through
// the supply: programming, resets and identification are accepted without
// sending anything, and reads answer at once with fixed values and false.
// The answers here are those of the Pellis supplies; a model that answers
// differently overrides the operations concerned.
//
// It declares no meta-object of its own, so that to scripts and property
// lists each model still derives from RaylinkDevice directly.
class RIGCORE_EXPORT FixedAnswerSupply : public RaylinkDevice
{
public:
    explicit FixedAnswerSupply(QObject* parent = nullptr);

    // Nothing to open: the programming operations below send nothing, and
    // those kept from RaylinkDevice (measured gamut, input mode, start-up
    // colours, sector save) fail for want of a fixture programmer.
    bool fixtureEnterAdvancedMode(int idx) override;
    bool fixtureProgramDMXAddress(int idx, quint64 sn, int address) override;
    bool fixtureProgramMultiChMode(int idx, quint64 sn, bool on) override;
    bool fixtureProgramTemperatureMode(int idx, quint64 sn, int mode) override;
    bool fixtureProgram16BitMode(int idx, quint64 sn, bool on) override;
    bool fixtureProgramNumChannels(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramLEDmode(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedRed(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedGreen(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedBlue(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedAmber(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramFixedWhite(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramDimCurveType(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramUiUnlockTime(int idx, quint64 sn, uchar value) override;
    bool fixtureProgramLpFIREnable(int idx, quint64 sn, bool value) override;
    bool fixtureProgramLEDspeed(int idx, quint64 sn, uchar value) override;
    bool fixtureReset(int idx, quint64 sn) override;
    bool identifyFixture(int idx, quint64 sn, int red, int green, int blue, int x, int y) override;
    bool identifyFixture(int idx, quint64 sn) override;
    bool fixtureResetToFactorySettings(int idx, quint64 sn) override;

    bool fixtureReadDMXAddress(int idx, quint64 sn, quint16& address) override;
    bool fixtureReadMultiChMode(int idx, quint64 sn, bool& on) override;
    bool fixtureRead16BitMode(int idx, quint64 sn, bool& on) override;
    bool fixtureReadLpFIREnable(int idx, quint64 sn, bool& value) override;
    bool fixtureReadTemperatureMode(int idx, quint64 sn, int& mode) override;
    bool fixtureReadNumChannels(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadLEDmode(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedRed(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedGreen(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedBlue(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedAmber(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadFixedWhite(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadDimCurveType(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadUiUnlockTime(int idx, quint64 sn, uchar& value) override;
    bool fixtureReadLEDspeed(int idx, quint64 sn, uchar& value) override;

protected:
    // What the reads report in place of a fixture's byte.
    static const uchar UnknownByte = 0xFF;

    // A read that cannot be carried out: the fixed answer, and false.
    template <typename T, typename U>
    static bool fixedAnswer(T& output, U value)
    {
        output = T(value);
        return false;
    }
};

} // namespace ZRRigcore

#endif
