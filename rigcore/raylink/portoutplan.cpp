#include "raylink/portoutplan.h"

#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"
#include "raylink/raylinkwire.h"

#include <QtGlobal>

#include <cstring>

namespace ZRRigcore {

namespace {

namespace R = RaylinkRequestLayout;

// What a full frame of at most MaxFrame channels is padded with.
const int MaxPadding = 256;

const char* padding()
{
    static const struct Padding {
        char bytes[MaxPadding];
        Padding() { std::memset(bytes, 0xFF, sizeof bytes); }
    } filled;
    return filled.bytes;
}

} // namespace

bool PortOutPlan::sendsThrough(Raylink* through)
{
    if (!endpoint)
        endpoint = through;
    return through && through == endpoint;
}

void PortOutPlan::append(quint32 destination, quint32 universe, quint8 portNumber, quint16 flags, bool fullFrame)
{
    Entry entry;
    Raylink::putPortOutHeader(entry.header, universe, portNumber, flags, 0, 0);
    entry.destination = destination;
    entry.fullFrame = fullFrame;
    entries.append(entry);
    headersFramed = false;
}

void PortOutPlan::appendFrom(const PortOutPlan& other, int first, int count)
{
    if (!endpoint)
        endpoint = other.endpoint;
    entries.reserve(entries.size() + count);
    for (int i = first; i < first + count; ++i)
        entries.append(other.entries.at(i));
    headersFramed = false;
}

int PortOutPlan::size() const
{
    return entries.size();
}

void PortOutPlan::clear()
{
    entries.clear();
    endpoint = nullptr;
    headersFramed = false;
}

bool PortOutPlan::takeFrame(quint16 startCode, const uchar* data, int size)
{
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
        RaylinkWire::putU16(entry.header + R::PortOut::Length, quint16(entry.fullFrame ? fullFrameSize : frameSize));
        RaylinkWire::putU16(entry.header + R::PortOut::StartCode, frameStartCode);
    }
    headersFramed = true;
}

int PortOutPlan::send(int first, int count)
{
    if (!endpoint || !headersFramed || first < 0 || count <= 0 || first + count > entries.size())
        return 0;
    Q_ASSERT(fullFrameSize - frameSize <= MaxPadding);
    RSocket::OutgoingDatagram batch[RSocket::MaxBatch];
    int sent = 0;
    const int end = first + count;
    for (int start = first; start < end; start += RSocket::MaxBatch) {
        const int size = qMin(int(RSocket::MaxBatch), end - start);
        for (int i = 0; i < size; ++i) {
            const Entry& entry = entries.at(start + i);
            RSocket::OutgoingDatagram& datagram = batch[i];
            datagram.destination = entry.destination;
            datagram.pieces[0] = {reinterpret_cast<const char*>(entry.header), RaylinkWire::PortOutHeaderSize};
            int pieces = 1;
            if (frameSize > 0)
                datagram.pieces[pieces++] = {reinterpret_cast<const char*>(frame), frameSize};
            if (entry.fullFrame && fullFrameSize > frameSize)
                datagram.pieces[pieces++] = {padding(), fullFrameSize - frameSize};
            datagram.pieceCount = pieces;
        }
        sent += endpoint->sendDatagrams(batch, size);
    }
    return sent;
}

} // namespace ZRRigcore
