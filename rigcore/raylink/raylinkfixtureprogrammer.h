#ifndef ZRRIGCORE_RAYLINKFIXTUREPROGRAMMER_H
#define ZRRIGCORE_RAYLINKFIXTUREPROGRAMMER_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace ZRRigcore {

class Raylink;

// Writes fixture settings into the EEPROM of fixtures behind one Raylink
// supply. Each programming frame travels as the channel data of a DmxOut to
// the supply, which puts it on its outputs; the fixture in advanced mode
// whose serial number the frame names takes it. Fixtures never acknowledge,
// so a result only says whether every datagram was handed to the socket.
//
// Every operation blocks for the time the fixtures need between frames
// (a write 200 ms, a save 100 ms, the unlock 250 ms in all), without running
// the event loop.
class RIGCORE_EXPORT RaylinkFixtureProgrammer
{
public:
    // The lower 32 bits of a fixture's serial number, most significant first:
    // how every write names its fixture.
    using SerialBytes = std::array<uchar, 4>;
    static SerialBytes serialBytes(quint64 sn);

    // address: the supply's dotted address, copied; the endpoint is not owned.
    RaylinkFixtureProgrammer(const char* address, Raylink* endpoint);

    // Puts the fixtures behind the supply into advanced mode.
    bool unlock();
    // One checksummed advanced-mode frame: command, check byte, data.
    bool sendPacket(uchar command, const uchar* data, int length);
    bool writeByte(const SerialBytes& sn, quint16 address, uchar value);
    bool saveSector(uchar sector);
    bool reset();

    bool programMultiChMode(const SerialBytes& sn, bool on);
    bool programDMXAddress(const SerialBytes& sn, quint16 address);
    bool programInputMode(const SerialBytes& sn, uchar mode);
    bool program16BitMode(const SerialBytes& sn, bool on);
    bool programLpFIREnable(const SerialBytes& sn, bool on);
    bool programTemperatureMode(const SerialBytes& sn, int mode);
    bool programDimCurveType(const SerialBytes& sn, uchar value);
    bool programUiUnlockTime(const SerialBytes& sn, uchar value);
    bool programNumChannels(const SerialBytes& sn, uchar value);
    bool programLEDmode(const SerialBytes& sn, uchar value);
    bool programLEDspeed(const SerialBytes& sn, uchar value);
    bool programFixedRed(const SerialBytes& sn, uchar value);
    bool programFixedGreen(const SerialBytes& sn, uchar value);
    bool programFixedBlue(const SerialBytes& sn, uchar value);
    bool programFixedAmber(const SerialBytes& sn, uchar value);
    bool programFixedWhite(const SerialBytes& sn, uchar value);
    bool programStartupRed(const SerialBytes& sn, uchar value);
    bool programStartupGreen(const SerialBytes& sn, uchar value);
    bool programStartupBlue(const SerialBytes& sn, uchar value);
    bool programStartupWarmWhite(const SerialBytes& sn, uchar value);
    bool programStartupCoolWhite(const SerialBytes& sn, uchar value);
    bool programFactoryReset(const SerialBytes& sn);
    bool programMeasuredGamut(const SerialBytes& sn, uchar channel, quint16 X, quint16 Y, quint16 Z);

private:
    struct ByteWrite
    {
        quint16 address;
        uchar value;
    };

    // Writes in order, stopping at the first that was not sent.
    bool writeChain(const SerialBytes& sn, const ByteWrite* writes, int count);
    bool sendFrame(quint8 startCode, const uchar* payload, int length);

    QByteArray addressText;
    Raylink* endpoint;
};

} // namespace ZRRigcore

#endif
