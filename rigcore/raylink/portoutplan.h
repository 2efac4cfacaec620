#ifndef ZRRIGCORE_PORTOUTPLAN_H
#define ZRRIGCORE_PORTOUTPLAN_H

#include "raylink/raylinkprotocol.h"

#include <QVector>

#include <vector>

namespace ZRRigcore {

class Raylink;
class RaylinkDevice;

// The datagrams that carry one frame to the outputs of a run of supplies,
// kept from one tick to the next, all in one array in the order they go
// out: for each output its destination and its PortOut's header, or, for
// a protocol-1 supply, the device that assembles its DmxOut when the frame
// comes (a DmxOut carries the whole device, so it depends on what the
// device's other outputs hold). A tick writes its frame's length and start
// code into the headers (only when they differ from the last tick's) and
// hands the datagrams to the endpoint in batches. A batch's datagrams are
// put together in one buffer that serves every batch: the system takes a
// datagram in one piece faster than a header and a shared frame as two.
//
// The supplies append their outputs themselves
// (RaylinkDevice::planOutputs); all of them go through one endpoint.
class PortOutPlan
{
public:
    // A longer frame goes output by output, where each device applies its
    // own limits; a tick's frame is never longer.
    static constexpr int MaxFrame = 512;

    // Whether datagrams through this endpoint belong in the plan: the first
    // endpoint asked about is the plan's from then on.
    bool sendsThrough(Raylink* endpoint);
    // The plan's endpoint; null while nothing has been planned.
    Raylink* through() const { return endpoint; }
    // One output's datagram, its header's fields as the device sends them.
    // fullFrame: the frame is stretched by a third and padded with 0xFF.
    void append(quint32 destination, quint32 universe, quint8 portNumber, quint16 flags, bool fullFrame);
    // One output's DmxOut, which the device assembles when the frame comes
    // (RaylinkDevice::assembleDmxOut). The device must stay while it is in
    // the plan.
    void appendAssembled(quint32 destination, RaylinkDevice* device, int portIndex);
    // count datagrams of another plan, from first on, as they are there,
    // together with its endpoint when this plan has none yet.
    void appendFrom(const PortOutPlan& other, int first, int count);
    int size() const;
    bool isEmpty() const { return entries.isEmpty(); }
    void clear();

    // Takes the frame of this tick; false when the plan cannot carry it (too
    // long, or missing) and the tick is to go output by output. The frame
    // must stay as it is until its datagrams are sent.
    bool takeFrame(quint16 startCode, const uchar* frame, int size);
    // Sends the datagrams from first to first + count - 1 with the frame
    // taken; returns how many went.
    int send(int first, int count);

private:
    struct Entry {
        uchar header[RaylinkWire::PortOutHeaderSize];
        quint32 destination;
        bool fullFrame;
        // Null for a PortOut.
        RaylinkDevice* assembler;
        int portIndex;
    };

    // Writes the frame's length and start code into every header.
    void frameHeaders();

    QVector<Entry> entries;
    // Where a batch's datagrams are put together.
    std::vector<char> batchBytes;
    Raylink* endpoint = nullptr;
    // Entries with an assembler.
    int assembled = 0;
    const uchar* frame = nullptr;
    int frameSize = 0;
    int fullFrameSize = 0;
    quint16 frameStartCode = 0;
    // The headers carry frameSize and frameStartCode.
    bool headersFramed = false;
};

} // namespace ZRRigcore

#endif
