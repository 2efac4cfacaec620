#ifndef VERDALO_TESTS_SHOWPLAYERPEER_H
#define VERDALO_TESTS_SHOWPLAYERPEER_H

#include "ftdichippeer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>

namespace Verdalo {
namespace Testing {

// A show player behind a simulated chip: it rebuilds the host's packets,
// answers each request with its reply packets and its acknowledgement, keeps
// what the host set (clock, preferences, live and DMX frames per port) and
// can be told to misbehave on the requests that follow.
class ShowPlayerPeer : public FtdiChipPeer
{
public:
    enum Fault {
        NoFault,
        MissingAck,
        WrongSequenceAck,
        BadChecksum,       // on the first packet of the answer
        WrongReplyCode,    // on the first packet of the answer
        OverlongPacket,    // a first packet longer than any receive buffer
        ShortReply,        // a data reply one byte shorter than it should be
        OverlongDataReply, // a read brings more bytes than were asked
        NoEndEntry,        // the directory runs out without an end entry
        EndlessDirectory,  // the directory repeats its entries for ever
        ShortEntries,      // directory entries arrive 20 bytes long
    };

    // A write the host made to a file: where and how much.
    struct FileWrite {
        QByteArray name;
        quint32 offset = 0;
        int length = 0;
    };

    struct Request {
        quint16 command = 0;
        quint32 sequence = 0;
        QByteArray payload;
    };

    ShowPlayerPeer();

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override;

    // The fault applies to the next count requests (all of them when negative).
    void setFault(Fault fault, int count = -1);
    // Answers nothing at all (as a silent chip) while set.
    void setSilent(bool silent) { silentPeer = silent; }

    QList<Request> requests() const { return received_; }
    void clearRequests() { received_.clear(); }
    QList<QByteArray> livePlayFrames(int port) const { return liveFrames.value(port); }
    QList<QByteArray> dmxFrames(int port) const { return dmx.value(port); }

    // The memory card's root directory, in directory order.
    void setFile(const QByteArray& name, const QByteArray& content);
    bool hasFile(const QByteArray& name) const { return fileIndex(name) >= 0; }
    QByteArray file(const QByteArray& name) const;
    // Raw 32-byte entries listed before the files' own.
    QList<QByteArray> extraEntries;
    QList<FileWrite> fileWrites() const { return writes; }
    void clearFileWrites() { writes.clear(); }
    int openFiles() const { return handles.size(); }
    // The largest data reply to a read.
    int readChunk = 512;

    quint32 firmwareVersion = 0x01020304;
    QByteArray dateTime = QByteArray::fromHex("7a0c1103171e2d");
    QByteArray buttonData = QByteArray::fromHex("0102030405060708090a");
    QByteArray buttonCal = QByteArray(21, '\x11');
    QHash<int, qint16> prefs;
    QMap<int, QByteArray> expansionPorts;
    quint32 memoryFirst = 0x00100000;
    quint32 memorySecond = 0x00080000;
    // Reply to getPref/getExpansionPortData for another id or port than asked.
    int echoOffset = 0;

private:
    struct CardFile {
        QByteArray name;
        QByteArray content;
    };
    struct OpenFile {
        QByteArray name;
        quint32 position = 0;
    };

    void handle(FakeFtdiChip& chip, const QByteArray& packet);
    int fileIndex(const QByteArray& name) const;
    QByteArray directoryEntry(const CardFile& file) const;
    QByteArray directory() const;
    void fileRequest(const Request& request, quint16 replyCode, Fault current);
    void answer(const Request& request, Fault current);
    void reply(quint16 code, quint32 sequence, const QByteArray& payload);
    void ack(quint32 sequence);

    QByteArray incoming;
    bool escaped = false;
    QList<QByteArray> outgoing;
    Fault fault = NoFault;
    int faultCount = 0;
    bool silentPeer = false;
    QList<Request> received_;
    QMap<int, QList<QByteArray>> liveFrames;
    QMap<int, QList<QByteArray>> dmx;
    QList<CardFile> files;
    QHash<int, OpenFile> handles;
    int nextHandle = 1;
    quint32 directoryPosition = 0;
    QList<FileWrite> writes;
};

} // namespace Testing
} // namespace Verdalo

#endif
