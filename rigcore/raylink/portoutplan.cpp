/*
 * Holds prepared datagram headers and, on each tick, joins them with the tick's frame and sends
 * them in batches through one socket. Planning comes first: sendsThrough fixes the endpoint, and
 * the append methods add entries. Each tick then calls takeFrame, which keeps a pointer to the
 * frame and updates the headers, and after it send for a range of entries. Appending clears
 * headersFramed, so send returns 0 until takeFrame has run again.
 */
#include "raylink/portoutplan.h"

#include "port.h"
#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylink/raylinkwire.h"

#include <QtGlobal>

#include <cstring>

namespace ZRRigcore {

namespace {

namespace R = RaylinkRequestLayout;

} // namespace

bool PortOutPlan::sendsThrough(Raylink* through)
{
    // A null endpoint leaves the plan open, and a later call can still fix it.
    if (!endpoint) {
        endpoint = through;
        socket = through ? through->datagramSocket() : nullptr;
    }
    return through && through == endpoint;
}

void PortOutPlan::append(quint32 destination, quint32 universe, quint8 portNumber, quint16 flags, bool fullFrame)
{
    Entry entry{};
    // Length and start code stay 0 here; frameHeaders fills them in.
    Raylink::putPortOutHeader(entry.header, universe, portNumber, flags, 0, 0);
    entry.destination = destination;
    entry.fullFrame = fullFrame;
    entries.append(entry);
    headersFramed = false;
}

void PortOutPlan::appendDmxOut(quint32 destination, uchar* channels, const DmxOutAggregate::Piece* from, int count,
                               bool fullFrame)
{
    Entry entry{};
    Raylink::buildDmxOut(entry.header, 0, 0, nullptr, 0);
    entry.destination = destination;
    entry.fullFrame = fullFrame;
    entry.channels = channels;
    // An index and not a pointer, since pieces may move as it grows. With 3 pieces held, a new
    // entry starts at 3.
    entry.firstPiece = int(pieces.size());
    entry.pieceCount = count;
    pieces.insert(pieces.end(), from, from + count);
    entries.append(entry);
    ++dmxOuts;
    headersFramed = false;
}

void PortOutPlan::appendFrom(const PortOutPlan& other, int first, int count)
{
    if (!endpoint) {
        endpoint = other.endpoint;
        socket = other.socket;
    }
    entries.reserve(entries.size() + count);
    for (int i = first; i < first + count; ++i) {
        Entry entry = other.entries.at(i);
        if (entry.channels) {
            const auto from = other.pieces.cbegin() + entry.firstPiece;
            // The index counted in the other plan's pieces and must be moved to this one's: 5
            // there becomes 2 here when two pieces are already held.
            entry.firstPiece = int(pieces.size());
            pieces.insert(pieces.end(), from, from + entry.pieceCount);
            ++dmxOuts;
        }
        entries.append(entry);
    }
    headersFramed = false;
}

int PortOutPlan::size() const
{
    return entries.size();
}

void PortOutPlan::clear()
{
    entries.clear();
    // Gives back heap memory left from a plan of more than 8 entries.
    entries.squeeze();
    pieces.clear();
    dmxOuts = 0;
    endpoint = nullptr;
    socket = nullptr;
    headersFramed = false;
}

RIGCORE_TICK_PATH bool PortOutPlan::takeFrame(quint16 startCode, const uchar* data, int size)
{
    // An empty frame may come with a null pointer. A refused frame leaves the previous one and its
    // headers in place.
    if (size < 0 || size > MaxFrame || (size > 0 && !data))
        return false;
    frame = data;
    if (!headersFramed || size != frameSize || startCode != frameStartCode) {
        frameSize = size;
        fullFrameSize = RaylinkDevice::fullFrameLength(size);
        frameStartCode = startCode;
        frameHeaders();
    }
    return true;
}

void PortOutPlan::frameHeaders()
{
    for (Entry& entry : entries) {
        // A DmxOut's length is its datagram's, and its start code one byte.
        if (entry.channels) {
            entry.header[R::DmxOut::StartCode] = quint8(frameStartCode);
            continue;
        }
        RaylinkWire::putU16(entry.header + R::PortOut::Length, quint16(entry.fullFrame ? fullFrameSize : frameSize));
        RaylinkWire::putU16(entry.header + R::PortOut::StartCode, frameStartCode);
    }
    headersFramed = true;
}

RIGCORE_TICK_PATH int PortOutPlan::send(int first, int count)
{
    if (!socket || !headersFramed || first < 0 || count <= 0 || first + count > entries.size())
        return 0;
    // Every datagram gets a slot of this size, so it must fit the longest kind in the plan.
    size_t largest = size_t(RaylinkWire::PortOutHeaderSize + qMax(frameSize, fullFrameSize));
    // A DmxOut carries at most one universe of the device's channels.
    if (dmxOuts > 0)
        largest = qMax(largest, size_t(RaylinkWire::DmxOutHeaderSize + MaxFrame));
    // Sized before the loop, so the pointers kept in batch stay valid until they are sent.
    batchBytes.resize(largest * RSocket::MaxBatch);
    socket->reserveSendBuffer(qint64(count) * qint64(largest));
    RSocket::OutgoingDatagram batch[RSocket::MaxBatch];
    int sent = 0;
    const int end = first + count;
    // The last batch may be short: if MaxBatch were 32, 70 datagrams would go as 32, 32 and 6.
    for (int start = first; start < end; start += RSocket::MaxBatch) {
        const int size = qMin(int(RSocket::MaxBatch), end - start);
        int filled = 0;
        for (int i = 0; i < size; ++i) {
            const Entry& entry = entries.at(start + i);
            char* bytes = batchBytes.data() + size_t(filled) * largest;
            int length;
            if (entry.channels) {
                length = putDmxOut(entry, bytes);
            } else {
                std::memcpy(bytes, entry.header, RaylinkWire::PortOutHeaderSize);
                if (frameSize > 0)
                    std::memcpy(bytes + RaylinkWire::PortOutHeaderSize, frame, size_t(frameSize));
                length = RaylinkWire::PortOutHeaderSize + frameSize;
                if (entry.fullFrame && fullFrameSize > frameSize) {
                    std::memset(bytes + length, 0xFF, size_t(fullFrameSize - frameSize));
                    length = RaylinkWire::PortOutHeaderSize + fullFrameSize;
                }
            }
            batch[filled++] = {entry.destination, bytes, length};
        }
        if (filled > 0)
            sent += socket->sendEach(batch, filled);
    }
    return sent;
}

// What the device does for a frame sent to the output by itself.
RIGCORE_TICK_PATH int PortOutPlan::putDmxOut(const Entry& entry, char* bytes) const
{
    // The output's channels are updated before fill reads the pieces, so the datagram carries the
    // new values. The copy is skipped when the frame already is those channels, as memcpy must not
    // overlap.
    if (frameSize > 0 && entry.channels != frame)
        std::memcpy(entry.channels, frame, size_t(frameSize));
    std::memcpy(bytes, entry.header, RaylinkWire::DmxOutHeaderSize);
    const int channels = entry.fullFrame ? int(Port::ChannelCount) : frameSize;
    DmxOutAggregate::fill(reinterpret_cast<uchar*>(bytes) + RaylinkWire::DmxOutHeaderSize,
                          pieces.data() + entry.firstPiece, entry.pieceCount, frameSize, channels);
    return RaylinkWire::DmxOutHeaderSize + channels;
}

} // namespace ZRRigcore
