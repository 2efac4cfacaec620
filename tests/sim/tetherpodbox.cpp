/*
 * Plays the device end of a framed command protocol on plain byte arrays. Bytes given to take()
 * collect in a buffer until a whole frame is there; a frame whose checksum holds goes to answer(),
 * which chooses the reply data by command code and uses up the fault in force, and reply() puts a
 * little-endian length before that data or distorts it as the fault asks. Recorded commands and
 * DMX payloads grow until clear(), which leaves buffered bytes and a pending fault alone.
 */
#include "tetherpodbox.h"

#include <QtEndian>

namespace Verdalo {
namespace Testing {

namespace {

// The wire layout, written out here on its own so that a change on the
// device's side shows up as a failing exchange.
const quint8 Mark = 0xAA;
const int HeaderSize = 5;   // mark, length, command
const int ChecksumSize = 2;
const int MaxPayload = 513; // start code and 512 channels
const quint8 ReadSerial = 0xC1;
const quint8 ReadVersion = 0xC2;
const quint8 SendDmx = 0xA0;

void appendLe16(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

} // namespace

TetherpodBox::TetherpodBox(quint64 serial)
{
    // The body runs at least once, so serial 0 still gives one byte; 0x201 gives 01 02.
    do {
        serialReply.append(char(serial & 0xFF));
        serial >>= 8;
    } while (serial != 0);
}

void TetherpodBox::setFault(Fault newFault, int count)
{
    fault = newFault;
    faultCount = count;
}

void TetherpodBox::clear()
{
    received.clear();
    dmxFrames.clear();
    broken = 0;
}

QByteArray TetherpodBox::take(const QByteArray& bytes)
{
    incoming.append(bytes);
    QByteArray out;
    while (incoming.size() >= HeaderSize) {
        if (quint8(incoming.at(0)) != Mark || quint8(incoming.at(1)) != Mark) {
            ++broken;
            incoming.clear();
            break;
        }
        const int length = qFromLittleEndian<quint16>(incoming.constData() + 2);
        // The length counts the command byte: 1 means no payload, and 514 is the largest accepted.
        if (length < 1 || length - 1 > MaxPayload) {
            ++broken;
            incoming.clear();
            break;
        }
        const int total = HeaderSize + (length - 1) + ChecksumSize;
        // An incomplete frame stays buffered for the next call to finish.
        if (incoming.size() < total)
            break;
        // The sum skips the two marks, and the check value is its two's complement. A bare 0xC1
        // command sums 01 + 00 + C1 = 0xC2, so its check is 0xFF3E and the total wraps to 0.
        quint16 sum = 0;
        for (int i = 2; i < total - ChecksumSize; ++i)
            sum = quint16(sum + quint8(incoming.at(i)));
        const quint16 check = qFromLittleEndian<quint16>(incoming.constData() + total - ChecksumSize);
        Command command;
        command.command = quint8(incoming.at(4));
        command.payload = incoming.mid(HeaderSize, length - 1);
        // Removed before the checksum is judged, so a bad sum costs this frame only and the loop
        // goes on with the next.
        incoming.remove(0, total);
        if (quint16(sum + check) != 0) {
            ++broken;
            continue;
        }
        if (keeping)
            received.append(command);
        out.append(answer(command));
    }
    return out;
}

QByteArray TetherpodBox::answer(const Command& command)
{
    Fault current = NoFault;
    if (fault != NoFault && faultCount != 0) {
        current = fault;
        // A negative count is not decremented, so that fault stays until setFault() is called
        // again.
        if (faultCount > 0 && --faultCount == 0)
            fault = NoFault;
    }
    switch (command.command) {
    case ReadSerial:
        return reply(serialReply, current);
    case ReadVersion:
        return reply(versionReply, current);
    case SendDmx:
        if (keeping)
            dmxFrames.append(command.payload);
        return reply(QByteArray(2, '\0'), current);
    default:
        return reply(QByteArray(2, '\x02'), current);
    }
}

QByteArray TetherpodBox::reply(const QByteArray& data, Fault current) const
{
    QByteArray bytes;
    switch (current) {
    case Silent:
        return bytes;
    case Refused: {
        QByteArray refused = data;
        if (refused.isEmpty())
            refused.append('\0');
        refused[0] = '\x01';
        appendLe16(bytes, quint16(refused.size()));
        return bytes + refused;
    }
    case ShortLength:
        appendLe16(bytes, 1);
        return bytes + data.left(1) + QByteArray(1, '\0');
    case TooFewBytes:
        appendLe16(bytes, 1);
        return bytes + data.left(1);
    case NegativeLength:
        appendLe16(bytes, quint16(-1));
        return bytes + QByteArray(2, '\0');
    case OverlongLength:
        appendLe16(bytes, quint16(data.size() + 100));
        return bytes + data;
    case NoFault:
        break;
    }
    appendLe16(bytes, quint16(data.size()));
    return bytes + data;
}

} // namespace Testing
} // namespace Verdalo
