/*
 * Decides from the start code whether a frame unlocks the fixtures, carries a command or is
 * ignored. apply() cuts the frame to its payload and checks the sum before
 * applyAdvancedModeFrame() acts on it. The only state is in the fixtures: their advancedMode flag,
 * set by an unlock and cleared by a reset, gates the EEPROM writes.
 */
#include "advancedmodeline.h"

#include <QtEndian>

namespace Verdalo {
namespace Testing {

namespace {

const int EntryStartCode = 0x7A;
const int AdvancedModeStartCodeBase = 0x80;
const quint8 CheckTotal = 0xAA;
const quint8 CommandReset = 0;
const quint8 CommandWrite = 3;
const int WriteHeaderLength = 10;
const int EepromSize = 256;

quint16 bigEndian16(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

quint32 bigEndian32(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

void AdvancedModeLine::apply(const QList<SimulatedFixture*>& fixtures, const QByteArray& unlockPayload, int startCode,
                             const QByteArray& frame)
{
    if (startCode == EntryStartCode) {
        // Every array starts with an empty one, so without the first test an unset payload would
        // let any entry frame unlock the fixtures.
        if (!unlockPayload.isEmpty() && frame.startsWith(unlockPayload)) {
            for (SimulatedFixture* fixture : fixtures)
                fixture->advancedMode = true;
        }
        return;
    }
    if (startCode <= AdvancedModeStartCodeBase || startCode > 0xFF)
        return;
    // The start code tells the fixture how long the payload is; anything
    // after it on the line is not part of the frame.
    const int payloadLength = startCode - AdvancedModeStartCodeBase;
    // Start code 0x8C announces 12 bytes: the 10-byte write header and 2 data bytes.
    if (payloadLength < 2 || frame.size() < payloadLength)
        return;
    const QByteArray payload = frame.left(payloadLength);
    // The sum wraps at 256 and covers the whole payload, header included.
    quint8 sum = 0;
    for (char byte : payload)
        sum = quint8(sum + quint8(byte));
    if (sum != CheckTotal)
        return;
    applyAdvancedModeFrame(fixtures, payload);
}

void AdvancedModeLine::applyAdvancedModeFrame(const QList<SimulatedFixture*>& fixtures, const QByteArray& payload)
{
    const quint8 command = quint8(payload.at(0));
    if (command == CommandReset) {
        for (SimulatedFixture* fixture : fixtures)
            fixture->advancedMode = false;
        return;
    }
    // The size test has to come before the header fields are read at offsets 2 to 9.
    if (command != CommandWrite || payload.size() < WriteHeaderLength)
        return;
    const quint16 address = bigEndian16(payload, 2);
    const quint16 length = bigEndian16(payload, 4);
    const quint32 serial = bigEndian32(payload, 6);
    if (payload.size() != WriteHeaderLength + length)
        return;
    for (SimulatedFixture* fixture : fixtures) {
        if (!fixture->advancedMode || fixture->serial != serial)
            continue;
        // A write running past the end is cut off: 4 bytes at address 254 store only the first
        // two.
        for (int i = 0; i < length && address + i < EepromSize; ++i)
            fixture->setByte(address + i, quint8(payload.at(WriteHeaderLength + i)));
    }
}

} // namespace Testing
} // namespace Verdalo
