#ifndef VERDALO_TESTS_ENTTECWIDGETPEER_H
#define VERDALO_TESTS_ENTTECWIDGETPEER_H

#include "ftdichippeer.h"
#include "rdmline.h"

#include <QByteArray>
#include <QList>
#include <QTimer>
#include <functional>

namespace Verdalo {
namespace Testing {

// An Enttec-protocol widget behind a simulated chip. It rebuilds the host's
// messages, answers the serial, parameters and flash page requests, keeps
// the output rate the host set and puts the last DMX frame on its output at
// that rate (with the event loop running), recording each frame that went
// out. It can be told to stay silent, to cut its replies short, to bury
// every reply under messages of other labels and to refuse flash pages.
// RDM requests and discovery requests go to the responders on its line;
// what comes back is returned as received data with status 0.
class EnttecWidgetPeer : public FtdiChipPeer
{
public:
    struct Message {
        quint8 label = 0;
        QByteArray data;
    };

    EnttecWidgetPeer();

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override;

    // Identity and parameters as the widget reports them.
    quint32 serial = 0x12345678;
    quint16 firmwareVersion = 0x0203;
    // The version reported once a full image was taken.
    quint16 uploadedVersion = 0x0203;
    quint8 breakTime = 9;
    quint8 markAfterBreak = 1;
    quint8 outputRate() const { return rate; }
    void setOutputRate(quint8 packetsPerSecond);

    // Misbehaviour.
    void setSilent(bool on) { silent = on; }
    // Each reply carries this many data bytes fewer than it should.
    void setReplyShortBy(int bytes) { shortBy = bytes; }
    // Each reply comes after this many bytes of messages of other labels.
    void setChatter(int bytes) { chatterBytes = bytes; }
    // Flash pages from this index on are answered FALSE (-1: none).
    void setRefusedPagesFrom(int page) { refuseFrom = page; }

    // The RDM responders on the DMX line.
    RdmLine& rdmLine() { return line; }
    // In place of the line: the whole received-data message (status byte
    // first) that answers an RDM or discovery request; empty for none.
    void setRdmScript(std::function<QByteArray(const QByteArray& request)> script) { rdmScript = std::move(script); }

    // What the host sent.
    QList<Message> messages() const { return log; }
    QList<quint8> labels() const;
    void clearMessages() { log.clear(); }
    // Long runs switch the message log off to keep their memory flat.
    void setLogging(bool on) { logging = on; }
    QList<QByteArray> dmxFrames() const { return dmx; }
    int pagesTaken() const { return pages; }
    QByteArray image() const { return flash; }

    // The DMX output: started once, it follows the rate the host sets.
    void startOutput();
    void stopOutput();
    // One frame on the line now.
    void outputFrame();
    QList<QByteArray> outputFrames() const { return output; }
    int outputCount() const { return outputs; }
    // Frames the host sent, and how many of them went out on the line.
    int hostFrames() const { return hostFrameCount; }
    int hostFramesOutput() const { return hostFramesOut; }
    void resetCounts();
    // Called when the first frame from the host arrives after the counts
    // were reset, so that a process can report it.
    void setFirstHostFrameHook(std::function<void()> hook) { firstHostFrame = std::move(hook); }

private:
    void handle(FakeFtdiChip& chip, quint8 label, const QByteArray& data);
    void reply(FakeFtdiChip& chip, quint8 label, const QByteArray& data);
    int periodMs() const;
    void answerRdm(FakeFtdiChip& chip, const QByteArray& request, bool discovery);

    QByteArray incoming;
    bool silent = false;
    int shortBy = 0;
    int chatterBytes = 0;
    int refuseFrom = -1;
    quint8 rate = 40;
    bool logging = true;
    QList<Message> log;
    QList<QByteArray> dmx;
    int pages = 0;
    QByteArray flash;
    bool reprogramming = false;
    RdmLine line;
    std::function<QByteArray(const QByteArray&)> rdmScript;
    std::function<void()> firstHostFrame;

    QTimer outputTimer;
    QByteArray currentFrame;
    bool currentFrameOut = true;
    QList<QByteArray> output;
    int outputs = 0;
    int hostFrameCount = 0;
    int hostFramesOut = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
