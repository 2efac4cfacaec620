/*
 * Answers fixture operations on the spot, without looking at the fixture index or serial number
 * and without keeping any state. Programming calls return a constant, and the reads go through
 * fixedAnswer(), which fills the output and returns false. Nothing programmed can therefore be
 * read back.
 */
#include "raylink/fixedanswersupply.h"

namespace ZRRigcore {

// Sets no device type; that is left to the constructor of the model derived from it, as
// KDPellisDevice does.
FixedAnswerSupply::FixedAnswerSupply(QObject* parent)
    : RaylinkDevice(parent)
{
}

// True means only that the call was accepted: an index of no existing output gets the same answer.
bool FixedAnswerSupply::fixtureEnterAdvancedMode(int) { return true; }
bool FixedAnswerSupply::fixtureProgramDMXAddress(int, quint64, int) { return true; }
bool FixedAnswerSupply::fixtureProgramMultiChMode(int, quint64, bool) { return true; }
bool FixedAnswerSupply::fixtureProgramTemperatureMode(int, quint64, int) { return true; }
bool FixedAnswerSupply::fixtureProgram16BitMode(int, quint64, bool) { return true; }
bool FixedAnswerSupply::fixtureProgramNumChannels(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramLEDmode(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramFixedRed(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramFixedGreen(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramFixedBlue(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramFixedAmber(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramFixedWhite(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramDimCurveType(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramUiUnlockTime(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureProgramLpFIREnable(int, quint64, bool) { return true; }
bool FixedAnswerSupply::fixtureProgramLEDspeed(int, quint64, uchar) { return true; }
bool FixedAnswerSupply::fixtureReset(int, quint64) { return true; }
bool FixedAnswerSupply::identifyFixture(int, quint64, int, int, int, int, int) { return true; }
bool FixedAnswerSupply::identifyFixture(int, quint64) { return true; }
// The one operation in this group that reports failure, unlike the plain reset above.
bool FixedAnswerSupply::fixtureResetToFactorySettings(int, quint64) { return false; }

// The output is overwritten even though the read fails, so callers must go by the result: an
// address of 0 here is not a reading.
bool FixedAnswerSupply::fixtureReadDMXAddress(int, quint64, quint16& address) { return fixedAnswer(address, 0); }
bool FixedAnswerSupply::fixtureReadMultiChMode(int, quint64, bool& on) { return fixedAnswer(on, false); }
bool FixedAnswerSupply::fixtureRead16BitMode(int, quint64, bool& on) { return fixedAnswer(on, false); }
bool FixedAnswerSupply::fixtureReadLpFIREnable(int, quint64, bool& value) { return fixedAnswer(value, false); }
bool FixedAnswerSupply::fixtureReadTemperatureMode(int, quint64, int& mode) { return fixedAnswer(mode, 0); }
// UnknownByte is passed by value. A reference parameter in fixedAnswer() would need a definition
// of the constant outside the class, and it has only its initialiser there.
bool FixedAnswerSupply::fixtureReadNumChannels(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadLEDmode(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
// After fixtureProgramFixedRed() with 200 this still gives 255 and false.
bool FixedAnswerSupply::fixtureReadFixedRed(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadFixedGreen(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadFixedBlue(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadFixedAmber(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadFixedWhite(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadDimCurveType(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadUiUnlockTime(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }
bool FixedAnswerSupply::fixtureReadLEDspeed(int, quint64, uchar& value) { return fixedAnswer(value, UnknownByte); }

} // namespace ZRRigcore
