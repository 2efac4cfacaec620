#ifndef VERDALO_TESTS_RDMRESPONDER_H
#define VERDALO_TESTS_RDMRESPONDER_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace Verdalo {
namespace Testing {

// One RDM fixture on the simulated widget's DMX line: its UID, start
// address, device information, labels and personalities, answering the
// requests addressed to it (or broadcast) as a fixture does, with NACKs for
// what it does not know. It can be told to misbehave in the ways a
// controller has to survive.
class RdmResponder
{
public:
    enum Kind {
        Good,
        // Discovery replies whose checksum is wrong.
        CorruptDiscoveryChecksum,
        // Discovery replies cut off after the first UID bytes.
        BriefDiscoveryReply,
        // Discovery replies followed by bytes of noise.
        TrailingBytes,
        // Never answers a mute, nor obeys it.
        NoMuteAck,
        // Acknowledges its mute but goes on answering discovery.
        KeepsAnswering,
        // Ignores the first three mutes.
        MutesAtFourthTry,
        // Answers every discovery request whatever its range, never mutes.
        AnswersEveryRange,
        // Answers every discovery request whatever its range with a reply
        // whose checksum is wrong, never mutes.
        CorruptEveryBranch,
        // Mute acknowledgements with a parameter data length that does not
        // match the message length.
        WrongMutePdl,
        // Mute acknowledgements whose checksum is wrong.
        WrongMuteChecksum,
    };

    struct Personality {
        int slotCount;
        QByteArray description;
    };

    explicit RdmResponder(quint64 uid, Kind kind = Good);

    quint64 uid() const { return id; }
    Kind kind() const { return behaviour; }
    bool isMuted() const { return muted; }
    bool isIdentifying() const { return identifying; }

    // Settings, as the fixture reports them. The start address is 1-based.
    int startAddress = 1;
    quint16 modelId = 0x0102;
    QByteArray modelDescription = "  Bar RGB 12 ";
    QByteArray manufacturerLabel = "Lumivex";
    QList<Personality> personalities = {{3, "RGB"}, {1, "Dimmer"}};
    int personality = 1;
    // Reported by DEVICE_INFO.
    int footprint() const;

    // The reply to a discovery request for [lower, upper]; empty when it
    // stays silent.
    QByteArray discoveryReply(quint64 lower, quint64 upper) const;
    // The reply to any other request (a whole message with its checksum);
    // empty when it stays silent.
    QByteArray answer(const QByteArray& request);

private:
    QByteArray replyTo(const QByteArray& request, quint8 responseType, const QByteArray& data) const;
    QByteArray nack(const QByteArray& request, quint16 reason) const;
    QByteArray get(const QByteArray& request, quint16 pid, const QByteArray& data);
    QByteArray set(const QByteArray& request, quint16 pid, const QByteArray& data);
    QByteArray mute(const QByteArray& request);

    quint64 id;
    Kind behaviour;
    bool muted = false;
    bool identifying = false;
    int mutesIgnored = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
