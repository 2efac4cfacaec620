#ifndef ZRRIGCORE_RDMHELPER_H
#define ZRRIGCORE_RDMHELPER_H

#include "rigcoreexport.h"

#include "enttec/rdmcodec.h"
#include "enttec/rdmprotocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ZRRigcore {

class USBDevice;

// The RDM controller of an interface: finds the RDM fixtures on its DMX
// line and sends the GET and SET requests behind the fixture operations,
// through the interface's RDM hooks. Every request waits for its reply
// inside the call. Parameter data travels in buffers of
// RdmProtocol::MaxParameterData bytes.
class RIGCORE_EXPORT RDMHelper : public QObject
{
    Q_OBJECT

public:
    // Results of the discovery requests.
    static constexpr int Ok = 0;
    static constexpr int BadReply = 1;
    static constexpr int NoReply = 2;

    static constexpr int Port = 1;
    static constexpr int ReplyCapacity = 258;
    static constexpr int GetReplyWaitMs = 10;
    static constexpr int SetReplyWaitMs = 20;
    static constexpr int UnMuteWaitMs = 100;
    static constexpr int IdentifyOffWaitMs = 10;

    explicit RDMHelper(USBDevice* device);

    int sendDiscMute(int port, quint64 uid);
    int sendDiscUnMute(int port, quint64 uid, bool noReply);
    int sendDiscUniqueBranch(int port, quint64 lowerUid, quint64 upperUid, quint64& foundUid);
    bool doGetCommandTransaction(int port, quint64 uid, quint16 pid, uchar* data, uchar& length);
    bool doSetCommandTransaction(int port, quint64 uid, quint16 pid, const uchar* data, int length);

    bool setDMXStartAddress(quint64 uid, int address);
    int getDMXStartAddress(quint64 uid);
    bool identify(quint64 uid, bool on);
    int getDeviceModelID(quint64 uid);
    QString getModelDescription(quint64 uid);
    QString getManufacturerLabel(quint64 uid);
    int getPersonality(quint64 uid);
    bool setPersonality(quint64 uid, int personality);
    int getChannelCount(quint64 uid);
    QStringList getPersonalityList(quint64 uid);
    bool discover();

    // The UIDs muted by the last discovery, in the order found.
    QList<quint64> discoveredUids() const { return discovered; }

Q_SIGNALS:
    void discoveredRDMFixture(quint64 sn);
    void progressHasBeenMade();

private:
    // Builds the next message (a new transaction number) into message.
    int buildMessage(quint64 destination, quint8 commandClass, quint16 pid, const uchar* data, int length,
                     RdmCodec::Request& request);
    // A discovery-class request to one UID whose ACK is all that counts.
    int discoveryRequest(quint64 uid, quint16 pid);
    // Reads a reply into reply (ReplyCapacity bytes); received is how many
    // of its bytes count.
    int readReply(uchar* reply, int& received);
    // The steps a GET and a SET share, each logged under name when it fails.
    // Parameter data longer than a message holds is refused unsent.
    bool sendRequest(const char* name, quint64 uid, quint8 commandClass, quint16 pid, const uchar* data, int length,
                     RdmCodec::Request& request);
    // Waits waitMs, then reads the reply to request and checks it is of replyClass;
    // answer's data points into reply (ReplyCapacity bytes).
    bool awaitReply(const char* name, quint64 uid, const RdmCodec::Request& request, int waitMs, quint8 replyClass,
                    uchar* reply, RdmCodec::Reply& answer);
    // A GET whose reply data lands in data (MaxParameterData bytes).
    bool get(quint64 uid, quint16 pid, uchar* data, int& length, uchar argument = 0, bool withArgument = false);

    QList<quint64> discovered;
    USBDevice* device;
    quint8 transaction = 0;
    uchar message[RdmProtocol::MaxMessageSize];
};

} // namespace ZRRigcore

#endif
