#ifndef ZRRIGCORE_RAYLINK_H
#define ZRRIGCORE_RAYLINK_H

#include "rigcoreexport.h"

#include "raylink/droppedreplylog.h"
#include "raylink/raylinkprotocol.h"
#include "raylink/rsocket.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QVector>

namespace ZRRigcore {

// The device library's one Raylink endpoint. It builds the requests of the
// Raylink protocol and sends them through its socket, and turns the replies
// that arrive into signals. It knows nothing of devices: callers give it
// address texts and values, and the Raylink factory routes what comes back.
//
// Requests return true when the datagram was handed to the socket; no answer
// is awaited. Addresses are dotted IPv4 texts. Replies are decoded only
// within the bytes actually received; a reply too short for its layout is
// dropped with a diagnostic line.
//
// The pointers handed on with the signals (texts, MAC bytes, lists) are
// valid only while the signal is being delivered; receivers copy what they
// keep.
class RIGCORE_EXPORT Raylink : public QObject
{
    Q_OBJECT

public:
    // Binds the socket and broadcasts PortOutSync five times, so that
    // supplies still holding frames from an earlier run let them go.
    Raylink();

    // Broadcasts Discover, announcing the given address with its network
    // part replaced by that of the chosen interface.
    bool discover(const char* address);
    // The same request sent to one address only: whether a supply answers
    // there (the move check asks a supply's old and new addresses).
    bool discoverAt(const char* address, const char* target);
    // Broadcasts SetIP to the supply with the given six MAC bytes.
    bool setIP(const char* mac, const char* newAddress);
    bool setUniverse(const char* address, quint32 universe);
    // Sends at most 31 characters of the name, then a NUL.
    bool setName(const char* address, const char* name);
    bool discoverPorts(const char* address);
    bool blinkScan(const char* address);
    bool blinkScan2(const char* address);
    // Asks for one EEPROM byte of a fixture, then gives the supply 200 ms.
    bool blinkEERead(const char* address, quint32 serial, quint8 eepromAddress);
    bool getValue(const char* address, quint16 valueID);
    bool setValue(const char* address, quint16 valueID, quint32 value);
    // At most 2027 bytes of channel data; longer frames are refused.
    bool dmxOut(const char* address, quint8 startCode, quint16 value, const uchar* data, int length);
    // At most 2024 bytes of channel data; longer frames are refused.
    bool portOut(const char* address, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                 quint16 startCode, const uchar* data);
    // The same two to an address the caller has already read from its text
    // (host order): the DMX path of a device that sends every tick.
    bool dmxOut(quint32 address, quint8 startCode, quint16 value, const uchar* data, int length);
    bool portOut(quint32 address, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                 quint16 startCode, const uchar* data);
    bool sendPortOutSync();
    // The PortOutHeaderSize bytes of a PortOut that come before its channel
    // data.
    static void putPortOutHeader(uchar* header, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                                 quint16 startCode);
    // The socket that sends datagrams built elsewhere from the requests'
    // layouts (RSocket::sendEach), the same for the endpoint's life: a tick's
    // plan keeps it rather than reach it through the endpoint every tick.
    RSocket* datagramSocket() const { return socket; }
    // Builds a DmxOut into request (LargeRequestSize bytes); the length, or
    // -1 when the frame is refused.
    static int buildDmxOut(uchar* request, quint8 startCode, quint16 value, const uchar* data, int length);

    // Rebinds the socket to the interface, then broadcasts PortOutSync five
    // times whether or not that worked; returns whether the bind worked.
    bool setInterface(QNetworkAddressEntry& entry);
    void getInterface(QHostAddress& ip, quint32& netmask, QHostAddress& broadcast);

    // While a reply's signals are being delivered: the address it came from
    // (host order), so that a receiver can check that a reply speaking for
    // a device came from that device. 0 outside a delivery.
    quint32 replySender() const;
    // While a reply's signals are being delivered: when it arrived, on
    // RSocket::monotonicMs's clock (see RSocket::lastArrivalMs).
    qint64 replyArrivedMs() const;
    // Whether datagrams wait in the socket unread.
    bool repliesWaiting() const;
    // True while the entries of a BlinkScan2 list are being delivered;
    // signalBlinkScan2Response ends the list.
    bool readingScanList() const;

    // Whether the system dropped datagrams meant for the endpoint (a full
    // receive queue) since the mark was taken: an answer that did not come
    // may have been among them (see RSocket::dropMark).
    quint32 receiveDropMark() const;
    bool droppedSince(quint32 mark) const;

    // Lines about replies that were not taken: rate-limited, as anything on
    // the network can send them at any rate.
    void reportDroppedReply(const QString& kind, const QString& line);

Q_SIGNALS:
    void signalDiscoverResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* verstring,
                                char* idstring);
    void signalDiscoverEOResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* verstring,
                                  char* idstring);
    void signalDiscoverPortsResponse(quint32 ip, uchar portcount, uchar* portnums, uchar* porttypes);
    void signalBlinkScanResponse(quint32 ip, quint32 sn);
    void signalBlinkScan2Response(quint32 ip, uchar entryCount, uchar more,
                                  ZRRigcore::BlinkScan2_Reply_Entry* entryArray);
    void signalBlinkScan2SNResponse(quint32 ip, uchar portNum, uchar snCount, quint32* snArray);
    void signalBlinkScan2CAResponse(quint32 ip, uchar portNum, uchar fixtureCount, quint32* fixtureSizeArray);
    void signalCAScanResponse(quint32 ip, uchar port1, uchar port2);
    void signalBEBlinkScanResponse(quint32 ip, uchar port, uchar* sn);
    void signalBlinkEEReadResponse(quint32 ip, quint32 sn, uchar addr, uchar b);
    void signalDeviceVariableReply(quint32 ip, quint16 valueID, quint32 value);
    void signalGetArrayReply(quint32 ip, quint32 valueID, QVector<quint32>& getValues);

public Q_SLOTS:
    // Reads what the socket holds, a batch at a time (the rest from the
    // event loop); also called by whoever must see the replies that
    // arrived before it decides.
    void checkSocket();

private:
    friend class RaylinkTestAccess;

    bool sendRequest(const char* address, const uchar* request, int length);
    bool broadcastRequest(const uchar* request, int length);
    bool sendTargetOnly(const char* address, RaylinkPacketType type);
    // Fills the DiscoverSize bytes of a Discover; false when the announced
    // address cannot be formed.
    bool buildDiscover(uchar* request, const char* address) const;
    // Build a PortOut into request (LargeRequestSize bytes); the length, or
    // -1 when the frame is refused.
    static int buildPortOut(uchar* request, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                            quint16 startCode, const uchar* data);

    // Decodes one received datagram and emits its signal. Only the first
    // length bytes at data are read.
    void dispatchDatagram(const uchar* data, qint64 length, const QHostAddress& sender);
    void dispatchDiscoverResponse(const uchar* data, qint64 length, bool asEOResponse);
    void dispatchDiscoverPortsResponse(const uchar* data, qint64 length, quint32 sender);
    void dispatchGetArrayReply(const uchar* data, qint64 length, quint32 sender);
    void dispatchBlinkScan2Response(const uchar* data, qint64 length);

    // Whether a reply that names a device in its address word came from
    // that device; one that did not is dropped with a line.
    bool fromNamedDevice(quint16 type, quint32 addressWord, quint32 sender);
    void reportShortReply(quint16 type, qint64 length, quint32 sender);

    RSocket* socket;
    DroppedReplyLog droppedReplies;
    quint32 sender = 0;
    // When the reply being delivered arrived; -1 outside a read.
    qint64 arrival = -1;
    bool inScanList = false;
    bool continuationQueued = false;
};

} // namespace ZRRigcore

#endif
