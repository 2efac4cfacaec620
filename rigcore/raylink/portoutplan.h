#ifndef ZRRIGCORE_PORTOUTPLAN_H
#define ZRRIGCORE_PORTOUTPLAN_H

#include "raylink/dmxoutaggregate.h"
#include "raylink/raylinkprotocol.h"

#include <QVarLengthArray>

#include <vector>

namespace ZRRigcore {

class Raylink;
class RSocket;

// The datagrams that carry one frame to the outputs of a run of supplies,
// kept from one tick to the next, all in one array in the order they go
// out: for each output its destination and its datagram's header, a
// PortOut's or, for a protocol-1 supply, a DmxOut's. A DmxOut carries the
// whole device, so it depends on what the device's other outputs hold: its
// entry keeps where the frame's channels go and where the DmxOut takes its
// channels from (DmxOutAggregate), and the tick copies only channels. A
// tick writes its frame's length and start code into the headers (only
// when they differ from the last tick's) and hands the datagrams to the
// endpoint in batches. A batch's datagrams are put together in one buffer
// that serves every batch: the system takes a datagram in one piece faster
// than a header and a shared frame as two.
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
    // One output's DmxOut: the frame becomes the output's channels, and the
    // DmxOut carries the pieces' channels as they are then. fullFrame: a
    // whole universe, whatever the frame's length. The channels must stay
    // while they are in the plan.
    void appendDmxOut(quint32 destination, uchar* channels, const DmxOutAggregate::Piece* pieces, int count,
                      bool fullFrame);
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
        // A DmxOut's header is the shorter.
        uchar header[RaylinkWire::PortOutHeaderSize];
        quint32 destination;
        bool fullFrame;
        // A DmxOut's output channels; null for a PortOut.
        uchar* channels;
        // A DmxOut's pieces in the plan's.
        int firstPiece;
        int pieceCount;
    };

    // Writes the frame's length and start code into every header.
    void frameHeaders();
    // Puts the entry's DmxOut for the frame taken into bytes; its length.
    int putDmxOut(const Entry& entry, char* bytes) const;

    // The datagrams of a few outputs (a selected supply's) are held in the
    // plan itself, beside what a tick reads with them.
    QVarLengthArray<Entry, 8> entries;
    std::vector<DmxOutAggregate::Piece> pieces;
    // Where a batch's datagrams are put together.
    std::vector<char> batchBytes;
    Raylink* endpoint = nullptr;
    // The endpoint's socket, which sends the datagrams.
    RSocket* socket = nullptr;
    // Entries of DmxOuts.
    int dmxOuts = 0;
    const uchar* frame = nullptr;
    int frameSize = 0;
    int fullFrameSize = 0;
    quint16 frameStartCode = 0;
    // The headers carry frameSize and frameStartCode.
    bool headersFramed = false;
};

} // namespace ZRRigcore

#endif
