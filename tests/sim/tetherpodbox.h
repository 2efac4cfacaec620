#ifndef VERDALO_SIM_TETHERPODBOX_H
#define VERDALO_SIM_TETHERPODBOX_H

#include <QByteArray>
#include <QList>

namespace Verdalo {
namespace Testing {

// The USB DMX box's side of its command protocol: it takes what the host
// writes to its bulk OUT pipe, checks each command frame, keeps the frames
// of the DMX command and answers what goes on its bulk IN pipe. It can be
// told to misbehave on the commands that follow.
class TetherpodBox
{
public:
    enum Fault {
        NoFault,
        Silent,          // no reply at all
        Refused,         // the frame reply's first byte is 1
        ShortLength,     // a length field of 1
        TooFewBytes,     // three bytes in all
        NegativeLength,  // a length field of -1
        OverlongLength,  // a length beyond the bytes that follow
    };

    struct Command {
        quint8 command = 0;
        QByteArray payload;
    };

    static constexpr quint16 ProductId = 0x206D;
    static constexpr quint8 BulkIn = 0x81;
    static constexpr quint8 BulkOut = 0x02;

    explicit TetherpodBox(quint64 serial = 0x201);

    // The reply data of the serial-number command, least significant byte
    // first; longer than eight bytes for a long serial.
    QByteArray serialReply;
    // The reply data of the version command: two bytes, then the text.
    QByteArray versionReply = QByteArrayLiteral("\x01\x00" "1.2.3");

    // The fault applies to the next count commands (all of them when
    // negative).
    void setFault(Fault fault, int count = -1);

    // Takes the bytes of one write to the OUT pipe and returns what the box
    // puts on its IN pipe for them (nothing for a broken frame).
    QByteArray take(const QByteArray& bytes);

    QList<Command> commands() const { return received; }
    // The DMX command's payloads (start code, then the channels).
    QList<QByteArray> frames() const { return dmxFrames; }
    int brokenFrames() const { return broken; }
    void clear();
    // Long runs switch keeping off to hold their memory flat.
    void setKeeping(bool on) { keeping = on; }

private:
    QByteArray answer(const Command& command);
    QByteArray reply(const QByteArray& data, Fault current) const;

    QByteArray incoming;
    QList<Command> received;
    QList<QByteArray> dmxFrames;
    int broken = 0;
    Fault fault = NoFault;
    int faultCount = 0;
    bool keeping = true;
};

} // namespace Testing
} // namespace Verdalo

#endif
