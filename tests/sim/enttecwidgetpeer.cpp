/*
 * Rebuilds messages from the host's byte stream, acts on them and queues replies on the chip.
 * received() buffers partial input and passes complete messages to handle(); replies leave through
 * reply(), which applies silence, shortening and chatter. The DMX output runs beside this:
 * handle() only stores the latest frame, and outputFrame() sends it on each timer tick. A host
 * frame replaced before the next tick therefore never goes out.
 */
#include "enttecwidgetpeer.h"

#include "enttec/enttecprotocol.h"
#include "enttec/rdmprotocol.h"
#include "fakeftdichip.h"

namespace Verdalo {
namespace Testing {

using namespace ZRRigcore::EnttecProtocol;

namespace {

// The label of the messages that bury a reply; the host never asks for it.
const quint8 ChatterLabel = 9;
// Output frames kept for inspection; the counts go on beyond.
const int MaxKeptOutput = 4096;

// The length goes low byte first: 300 data bytes give 2C 01.
QByteArray frameOf(quint8 label, const QByteArray& data)
{
    QByteArray bytes;
    bytes.append(char(StartOfMessage));
    bytes.append(char(label));
    bytes.append(char(data.size() & 0xFF));
    bytes.append(char((data.size() >> 8) & 0xFF));
    bytes.append(data);
    bytes.append(char(EndOfMessage));
    return bytes;
}

} // namespace

EnttecWidgetPeer::EnttecWidgetPeer()
{
    outputTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&outputTimer, &QTimer::timeout, [this] { outputFrame(); });
}

void EnttecWidgetPeer::setOutputRate(quint8 packetsPerSecond)
{
    rate = packetsPerSecond;
    // Restarting the timer applies the new rate at once; a stopped output stays stopped.
    if (outputTimer.isActive())
        outputTimer.start(periodMs());
}

int EnttecWidgetPeer::periodMs() const
{
    // Rate 0 is handled apart as it would divide by zero. Whole milliseconds are used: 40 gives 25
    // ms, 255 gives 3 ms.
    return rate == 0 ? FastestPeriodMs : 1000 / rate;
}

void EnttecWidgetPeer::startOutput()
{
    outputTimer.start(periodMs());
}

void EnttecWidgetPeer::stopOutput()
{
    outputTimer.stop();
}

void EnttecWidgetPeer::outputFrame()
{
    ++outputs;
    if (output.size() < MaxKeptOutput)
        output.append(currentFrame);
    // A repeated host frame counts as out only once. The flag starts true, so ticks before the
    // first host frame raise only the output count.
    if (!currentFrameOut) {
        currentFrameOut = true;
        ++hostFramesOut;
    }
}

void EnttecWidgetPeer::resetCounts()
{
    output.clear();
    outputs = 0;
    hostFrameCount = 0;
    hostFramesOut = 0;
}

QList<quint8> EnttecWidgetPeer::labels() const
{
    QList<quint8> list;
    for (const Message& message : log)
        list.append(message.label);
    return list;
}

void EnttecWidgetPeer::received(FakeFtdiChip& chip, const QByteArray& bytes)
{
    incoming.append(bytes);
    for (;;) {
        const int start = incoming.indexOf(char(StartOfMessage));
        if (start < 0) {
            incoming.clear();
            return;
        }
        // Bytes ahead of the start byte are noise and are dropped; a partial message stays
        // buffered for the next call.
        incoming.remove(0, start);
        if (incoming.size() < HeaderSize)
            return;
        const int length = quint8(incoming[2]) | (quint8(incoming[3]) << 8);
        if (length > MaxSendData) {
            // Not a message the host can send: resynchronise after this start byte.
            incoming.remove(0, 1);
            continue;
        }
        if (incoming.size() < length + FrameOverhead)
            return;
        const bool ended = quint8(incoming[HeaderSize + length]) == EndOfMessage;
        const quint8 label = quint8(incoming[1]);
        const QByteArray data = incoming.mid(HeaderSize, length);
        // Without the end byte in its place this was no real message, so only the start byte goes
        // and the search resumes inside the supposed data.
        incoming.remove(0, ended ? length + FrameOverhead : 1);
        if (ended)
            handle(chip, label, data);
    }
}

void EnttecWidgetPeer::reply(FakeFtdiChip& chip, quint8 label, const QByteArray& data)
{
    if (silent)
        return;
    QByteArray wire;
    if (chatterBytes > 0) {
        // Whole messages of 21 bytes are added until the wanted size is reached, so 50 bytes of
        // chatter become 63.
        const QByteArray chatter = frameOf(ChatterLabel, QByteArray(16, '\x55'));
        while (wire.size() < chatterBytes)
            wire.append(chatter);
    }
    // The header states the shortened length, so the reply is still a well-formed message; cutting
    // more than there is leaves it without data.
    wire.append(frameOf(label, data.left(qMax(0, data.size() - shortBy))));
    chip.queueReply(wire);
}

void EnttecWidgetPeer::answerRdm(FakeFtdiChip& chip, const QByteArray& request, bool discovery)
{
    // Once a script is set the line is not asked at all, even when the script returns nothing.
    if (rdmScript) {
        const QByteArray scripted = rdmScript(request);
        if (!scripted.isEmpty())
            reply(chip, ReceivedDmx, scripted);
        return;
    }
    const QByteArray bytes = line.request(request, discovery);
    if (!bytes.isEmpty())
        reply(chip, ReceivedDmx, QByteArray(1, '\0') + bytes);
}

void EnttecWidgetPeer::handle(FakeFtdiChip& chip, quint8 label, const QByteArray& data)
{
    if (logging)
        log.append(Message{label, data});
    switch (label) {
    case OutputOnlySendDmx:
        if (logging)
            dmx.append(data);
        currentFrame = data;
        currentFrameOut = false;
        // resetCounts() sets the count back to 0, so the hook fires again on the next frame.
        if (++hostFrameCount == 1 && firstHostFrame)
            firstHostFrame();
        break;
    case SendRdm:
        // Label 7 also carries DMX frames with other start codes.
        if (!data.isEmpty() && quint8(data[0]) == ZRRigcore::RdmProtocol::StartCode)
            answerRdm(chip, data, false);
        break;
    case SendRdmDiscovery:
        answerRdm(chip, data, true);
        break;
    case GetSerialNumber: {
        QByteArray bytes(SerialReplySize, '\0');
        // Low byte first: 0x12345678 begins with 78 56.
        for (int i = 0; i < SerialReplySize; ++i)
            bytes[i] = char((serial >> (8 * i)) & 0xFF);
        reply(chip, GetSerialNumber, bytes);
        break;
    }
    case GetWidgetParameters: {
        QByteArray bytes(ParametersReplySize, '\0');
        bytes[ParamFirmwareLow] = char(firmwareVersion & 0xFF);
        bytes[ParamFirmwareHigh] = char(firmwareVersion >> 8);
        bytes[ParamBreakTime] = char(breakTime);
        bytes[ParamMarkAfterBreak] = char(markAfterBreak);
        bytes[ParamOutputRate] = char(rate);
        reply(chip, GetWidgetParameters, bytes);
        break;
    }
    case SetWidgetParameters:
        if (data.size() >= SetParametersSize) {
            breakTime = quint8(data[ParamBreakTime]);
            markAfterBreak = quint8(data[ParamMarkAfterBreak]);
            setOutputRate(quint8(data[ParamOutputRate]));
        }
        break;
    case ReprogramFirmware:
        // Starting again discards the pages of an unfinished upload.
        reprogramming = true;
        pages = 0;
        flash.clear();
        break;
    case ProgramFlashPage: {
        // A refused page does not raise the count, so once refuseFrom is reached later pages are
        // refused as well.
        const bool accepted = reprogramming && data.size() == FlashPageSize && (refuseFrom < 0 || pages < refuseFrom);
        if (accepted) {
            flash.append(data);
            ++pages;
            if (pages == FlashPageCount) {
                firmwareVersion = uploadedVersion;
                // After the last page, further pages get FALSE until a new ReprogramFirmware; the
                // image stays readable.
                reprogramming = false;
            }
        }
        reply(chip, ProgramFlashPage, QByteArray(accepted ? PageAccepted : "FALSE"));
        break;
    }
    default:
        break;
    }
}

} // namespace Testing
} // namespace Verdalo
