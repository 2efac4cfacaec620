#include "raylink/portoutplan.h"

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
    entry.assembler = nullptr;
    entry.portIndex = 0;
    entries.append(entry);
    headersFramed = false;
}

void PortOutPlan::appendAssembled(quint32 destination, RaylinkDevice* device, int portIndex)
{
    Entry entry{};
    entry.destination = destination;
    entry.assembler = device;
    entry.portIndex = portIndex;
    entries.append(entry);
    ++assembled;
}

void PortOutPlan::appendFrom(const PortOutPlan& other, int first, int count)
{
    if (!endpoint)
        endpoint = other.endpoint;
    entries.reserve(entries.size() + count);
    for (int i = first; i < first + count; ++i) {
        entries.append(other.entries.at(i));
        assembled += other.entries.at(i).assembler ? 1 : 0;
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
    assembled = 0;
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
    size_t largest = size_t(RaylinkWire::PortOutHeaderSize + qMax(frameSize, fullFrameSize));
    // A DmxOut carries at most one universe of the device's channels.
    if (assembled > 0)
        largest = qMax(largest, size_t(RaylinkWire::DmxOutHeaderSize + MaxFrame));
    batchBytes.resize(largest * RSocket::MaxBatch);
    endpoint->reserveSendBuffer(qint64(count) * qint64(largest));
    RSocket::OutgoingDatagram batch[RSocket::MaxBatch];
    int sent = 0;
    const int end = first + count;
    for (int start = first; start < end; start += RSocket::MaxBatch) {
        const int size = qMin(int(RSocket::MaxBatch), end - start);
        int filled = 0;
        for (int i = 0; i < size; ++i) {
            const Entry& entry = entries.at(start + i);
            char* bytes = batchBytes.data() + size_t(filled) * largest;
            int length;
            if (entry.assembler) {
                length = entry.assembler->assembleDmxOut(entry.portIndex, quint8(frameStartCode), frame, frameSize,
                                                         reinterpret_cast<uchar*>(bytes));
                if (length < 0)
                    continue;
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
            sent += endpoint->sendDatagrams(batch, filled);
    }
    return sent;
}

} // namespace ZRRigcore
