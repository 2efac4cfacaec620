/*
 * Plays the device behind a FakeFtdiChip: takes the host's raw bytes, answers each valid packet
 * and can spoil the answer on demand. received rebuilds packets from the escaped stream and passes
 * them to handle, which records the request, lets answer collect reply packets in outgoing,
 * applies the current fault and queues the result as one run of bytes. File requests work on an
 * in-memory card whose files, open handles and directory position last from one request to the
 * next. The acknowledgement is added last for every answered request, and the fault code relies on
 * that.
 */
#include "showplayerpeer.h"

#include "cx3usbcommands.h"
#include "cx3usbpacket.h"
#include "fakeftdichip.h"

namespace Verdalo {
namespace Testing {

using namespace Cx3USBCommand;

namespace {

const int EntrySize = 32;
// Reads and seeks with this handle go to the directory without an Open. The handle counter wraps
// at 0x7FFF and so does not reach it.
const quint16 RootDirectory = 0xFFFF;
const int NameField = 12;

// Does no bounds check; callers test the payload size first.
quint16 le16(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | (quint8(bytes[offset + 1]) << 8));
}

QByteArray nameAt(const QByteArray& payload, int offset)
{
    const QByteArray field = payload.mid(offset, NameField);
    // A name that fills all twelve bytes has no terminator, and the whole field is then the name.
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// Packets longer than this are dropped as garbage.
const int MaxIncoming = 20000;

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    Cx3USBPacket::write32(reinterpret_cast<uchar*>(bytes.data()), value);
    return bytes;
}

} // namespace

ShowPlayerPeer::ShowPlayerPeer()
{
    expansionPorts.insert(1, QByteArray::fromHex("a1a2a3"));
}

// A positive count spoils that many answered requests, a negative one every request until the next
// call, and 0 none.
void ShowPlayerPeer::setFault(Fault newFault, int count)
{
    fault = newFault;
    faultCount = count;
}

// Both incoming and escaped survive between calls, so a packet may arrive in pieces, even split
// inside an escape pair.
void ShowPlayerPeer::received(FakeFtdiChip& chip, const QByteArray& bytes)
{
    for (char c : bytes) {
        const uchar byte = uchar(c);
        if (escaped) {
            escaped = false;
            // Two escapes in a row end the packet. The buffer is emptied before the packet is
            // handled, so the next byte starts a new one.
            if (byte == Cx3USBPacket::Escape) {
                const QByteArray packet = incoming;
                incoming.clear();
                handle(chip, packet);
                continue;
            }
            // An escape followed by another byte stands for one literal escape, and that other
            // byte is dropped: 41, escape, 00, 42 becomes 41, escape, 42.
            incoming.append(char(Cx3USBPacket::Escape));
        } else if (byte == Cx3USBPacket::Escape) {
            escaped = true;
            continue;
        } else {
            incoming.append(c);
        }
        if (incoming.size() > MaxIncoming)
            incoming.clear();
    }
}

void ShowPlayerPeer::handle(FakeFtdiChip& chip, const QByteArray& packet)
{
    const uchar* bytes = reinterpret_cast<const uchar*>(packet.constData());
    // An invalid packet leaves no trace: it is not recorded, gets no answer and uses up no fault.
    if (!Cx3USBPacket::isValid(bytes, packet.size()))
        return;
    Request request;
    request.command = Cx3USBPacket::code(bytes);
    request.sequence = Cx3USBPacket::sequence(bytes);
    request.payload = packet.mid(Cx3USBPacket::HeaderSize, Cx3USBPacket::payloadLength(bytes));
    // Recorded before the silent check, so a test can still see what was sent to a peer that does
    // not answer.
    received_.append(request);
    if (silentPeer)
        return;
    // Packets are kept separate until the end, so a fault can change one of them without touching
    // the rest.
    outgoing.clear();
    Fault current = NoFault;
    if (fault != NoFault && faultCount != 0) {
        current = fault;
        // The last counted use switches the fault off for later requests; current still holds it
        // for this one.
        if (faultCount > 0 && --faultCount == 0)
            fault = NoFault;
    }
    answer(request, current);

    switch (current) {
    // These cases need nothing here: apart from NoFault, they take effect while fileRequest builds
    // the data of a Read.
    case NoFault:
    case OverlongDataReply:
    case NoEndEntry:
    case EndlessDirectory:
    case ShortEntries:
        break;
    case MissingAck:
        // The last packet is the acknowledgement. For a command without a reply this leaves
        // nothing to send.
        outgoing.removeLast();
        break;
    case WrongSequenceAck:
        outgoing.last() = Cx3USBPacket::build(Cx3USBPacket::AckCode, request.sequence + 1,
                                              reinterpret_cast<const uchar*>("\0\0\0\0"), 4);
        break;
    case BadChecksum:
        // Flips one bit after the packet was built, so the stored checksum no longer matches.
        // Where there is no data reply, the first packet is the acknowledgement itself.
        outgoing.first()[Cx3USBPacket::ChecksumOffset] = char(outgoing.first()[Cx3USBPacket::ChecksumOffset] ^ 0x01);
        break;
    case WrongReplyCode: {
        const uchar* first = reinterpret_cast<const uchar*>(outgoing.first().constData());
        outgoing.first() = Cx3USBPacket::build(quint16(Cx3USBPacket::code(first) ^ 0x40), Cx3USBPacket::sequence(first),
                                               first + Cx3USBPacket::HeaderSize, Cx3USBPacket::payloadLength(first));
        break;
    }
    case OverlongPacket: {
        const QByteArray filler(9000, '\x5A');
        outgoing.first() = Cx3USBPacket::build(
            Cx3USBPacket::code(reinterpret_cast<const uchar*>(outgoing.first().constData())), request.sequence,
            reinterpret_cast<const uchar*>(filler.constData()), filler.size());
        break;
    }
    case ShortReply:
        // With a single packet there is only the acknowledgement, which stays whole. Otherwise the
        // first reply loses its last payload byte, and an empty one stays as it is.
        if (outgoing.size() > 1) {
            const uchar* first = reinterpret_cast<const uchar*>(outgoing.first().constData());
            const int length = Cx3USBPacket::payloadLength(first);
            if (length > 0)
                outgoing.first() = Cx3USBPacket::build(Cx3USBPacket::code(first), Cx3USBPacket::sequence(first),
                                                       first + Cx3USBPacket::HeaderSize, length - 1);
        }
        break;
    }
    // Stuffing comes after the faults, since they work on plain packets and their fixed offsets.
    QByteArray wire;
    for (const QByteArray& packetOut : outgoing)
        wire.append(Cx3USBPacket::stuff(packetOut));
    chip.queueReply(wire);
}

void ShowPlayerPeer::reply(quint16 code, quint32 sequence, const QByteArray& payload)
{
    outgoing.append(Cx3USBPacket::build(code, sequence, reinterpret_cast<const uchar*>(payload.constData()),
                                        payload.size()));
}

void ShowPlayerPeer::ack(quint32 sequence)
{
    reply(Cx3USBPacket::AckCode, sequence, QByteArray(4, '\0'));
}

// Adds the data replies first and the acknowledgement last. Commands that only store something,
// unknown commands and file requests that were turned down get the acknowledgement alone.
void ShowPlayerPeer::answer(const Request& request, Fault current)
{
    const quint16 replyCode = quint16(request.command + Cx3USBPacket::ReplyOffset);
    const QByteArray& payload = request.payload;
    switch (request.command) {
    case LivePlay:
        if (payload.size() >= 4)
            liveFrames[quint8(payload[0])].append(payload.mid(4));
        break;
    case DmxFrame:
        if (payload.size() >= 4) {
            // Bytes 00 02 give 512. If the payload is shorter than the stated length, mid keeps
            // what is there.
            const int length = quint8(payload[2]) | (quint8(payload[3]) << 8);
            dmx[quint8(payload[0])].append(payload.mid(4, length));
        }
        break;
    case SetDateTime:
        dateTime = payload.left(7);
        break;
    case GetDateTime:
        reply(replyCode, request.sequence, dateTime);
        break;
    case GetFirmwareVersion:
        reply(replyCode, request.sequence, le32(firmwareVersion));
        break;
    case GetButtonData:
        reply(replyCode, request.sequence, buttonData);
        break;
    case GetButtonCal:
        reply(replyCode, request.sequence, buttonCal);
        break;
    case SetPref:
        // The value is a signed 16-bit number, low byte first: FE FF is stored as -2.
        if (payload.size() >= 4)
            prefs.insert(quint8(payload[0]), qint16(quint8(payload[2]) | (quint8(payload[3]) << 8)));
        break;
    case GetPref: {
        const int id = payload.isEmpty() ? 0 : quint8(payload[0]);
        const qint16 value = prefs.value(id);
        QByteArray answerPayload(4, '\0');
        // The reply repeats the id asked for; a non-zero echoOffset makes it name a different one.
        answerPayload[0] = char(id + echoOffset);
        answerPayload[2] = char(value & 0xFF);
        // The cast to quint16 makes the high byte of a negative value come out right: -2 is sent
        // as FE FF.
        answerPayload[3] = char((quint16(value) >> 8) & 0xFF);
        reply(replyCode, request.sequence, answerPayload);
        break;
    }
    case GetExpansionPort: {
        const int port = payload.isEmpty() ? 0 : quint8(payload[0]);
        QByteArray answerPayload(4, '\0');
        answerPayload[0] = char(port + echoOffset);
        answerPayload.append(expansionPorts.value(port));
        reply(replyCode, request.sequence, answerPayload);
        break;
    }
    case GetMemoryInfo:
        reply(replyCode, request.sequence, le32(memoryFirst) + le32(memorySecond));
        break;
    case Open:
    case Seek:
    case Read:
    case Write:
    case Close:
    case Rm:
        fileRequest(request, replyCode, current);
        break;
    default:
        break;
    }
    ack(request.sequence);
}


// Replacing content keeps the file's place in the list and the spelling of its first name, so the
// directory order does not change.
void ShowPlayerPeer::setFile(const QByteArray& name, const QByteArray& content)
{
    const int index = fileIndex(name);
    if (index >= 0)
        files[index].content = content;
    else
        files.append(CardFile{name, content});
}

// A missing file and an empty one both give an empty array.
QByteArray ShowPlayerPeer::file(const QByteArray& name) const
{
    const int index = fileIndex(name);
    return index < 0 ? QByteArray() : files.at(index).content;
}

// Ignores case, so "Show.dat" and "SHOW.DAT" are the same file.
int ShowPlayerPeer::fileIndex(const QByteArray& name) const
{
    for (int i = 0; i < files.size(); ++i)
        if (files.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QByteArray ShowPlayerPeer::directoryEntry(const CardFile& file) const
{
    QByteArray entry(EntrySize, '\0');
    const int dot = file.name.indexOf('.');
    // Names are padded with spaces or cut to 8 + 3 characters without the dot: "show1.dat" becomes
    // "SHOW1   DAT".
    const QByteArray base = (dot < 0 ? file.name : file.name.left(dot)).toUpper().leftJustified(8, ' ', true);
    const QByteArray extension = (dot < 0 ? QByteArray() : file.name.mid(dot + 1)).toUpper().leftJustified(3, ' ', true);
    entry.replace(0, 8, base);
    entry.replace(8, 3, extension);
    entry[11] = 0x20;
    const quint32 size = quint32(file.content.size());
    // The size goes into bytes 28 to 31, low byte first: 300 is 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        entry[28 + i] = char((size >> (8 * i)) & 0xFF);
    return entry;
}

QByteArray ShowPlayerPeer::directory() const
{
    QByteArray image;
    // Padding or cutting each extra entry to 32 bytes keeps the entries behind it aligned.
    for (const QByteArray& extra : extraEntries)
        image.append(extra.leftJustified(EntrySize, '\0', true));
    for (const CardFile& cardFile : files)
        image.append(directoryEntry(cardFile));
    return image;
}

void ShowPlayerPeer::fileRequest(const Request& request, quint16 replyCode, Fault current)
{
    const QByteArray& payload = request.payload;
    // Returning without a reply does not silence the peer, as answer still acknowledges the
    // request.
    if (payload.size() < 4)
        return;
    const quint16 handle = le16(payload, 0);
    switch (request.command) {
    case Open: {
        if (payload.size() < 16)
            return;
        const int mode = quint8(payload[0]);
        const QByteArray name = nameAt(payload, 4);
        // Mode 6 empties an existing file. With other modes the content stays, and a missing file
        // is created empty.
        if (mode == 6 || !hasFile(name))
            setFile(name, QByteArray());
        const int opened = nextHandle;
        // Runs from 1 to 0x7FFF and then starts again at 1, so 0 is not handed out after a wrap.
        nextHandle = nextHandle % 0x7FFF + 1;
        handles.insert(opened, OpenFile{files.at(fileIndex(name)).name, 0});
        QByteArray handleBytes(2, '\0');
        handleBytes[0] = char(opened & 0xFF);
        handleBytes[1] = char(opened >> 8);
        reply(replyCode, request.sequence, handleBytes);
        return;
    }
    case Seek:
        if (payload.size() < 8)
            return;
        {
            // The low word comes first: 10 00 01 00 is 0x10010, or 65,552.
            const quint32 offset = quint32(le16(payload, 4)) | (quint32(le16(payload, 6)) << 16);
            // The directory has one position for the whole peer. A seek on an unknown handle
            // changes nothing.
            if (handle == RootDirectory)
                directoryPosition = offset;
            else if (handles.contains(handle))
                handles[handle].position = offset;
        }
        return;
    case Read: {
        const int count = le16(payload, 2);
        QByteArray source;
        quint32* position = nullptr;
        if (handle == RootDirectory) {
            source = directory();
            if (current == EndlessDirectory && !source.isEmpty()) {
                // The entries again and again, wherever the read starts.
                QByteArray data(count, '\0');
                // The remainder wraps the index, so this listing has no end and a reader must stop
                // by a limit of its own.
                for (int i = 0; i < count; ++i)
                    data[i] = source.at(int((directoryPosition + quint32(i)) % quint32(source.size())));
                directoryPosition += quint32(count);
                for (int offset = 0; offset < data.size(); offset += readChunk)
                    reply(replyCode, request.sequence, data.mid(offset, readChunk));
                return;
            }
            if (current != NoEndEntry) {
                // An entry of zeros marks the end of the listing; NoEndEntry leaves it out.
                source.append(QByteArray(EntrySize, '\0'));
            }
            position = &directoryPosition;
        } else if (handles.contains(handle)) {
            source = file(handles.value(handle).name);
            // Points into the handle table so that the read can advance it; nothing may be added
            // to or removed from the table until then.
            position = &handles[handle].position;
        } else {
            return;
        }
        // Limiting the start to the size turns a position past the end into an empty read.
        QByteArray data = source.mid(int(qMin<quint32>(*position, quint32(source.size()))), count);
        *position += quint32(data.size());
        // Cut after the position has moved by the full amount, so the next read does not return
        // the missing bytes.
        if (handle == RootDirectory && current == ShortEntries)
            data = data.left(20);
        if (current == OverlongDataReply)
            data.append(QByteArray(4, '\x33'));
        if (data.isEmpty()) {
            reply(replyCode, request.sequence, QByteArray());
            return;
        }
        // With readChunk at 200, a read of 512 with 300 bytes left sends 200, 100 and then an
        // empty reply that marks the end. A read that gets its full count has no empty reply.
        for (int offset = 0; offset < data.size(); offset += readChunk)
            reply(replyCode, request.sequence, data.mid(offset, readChunk));
        if (data.size() < count)
            reply(replyCode, request.sequence, QByteArray());
        return;
    }
    case Write: {
        if (!handles.contains(handle))
            return;
        OpenFile& open = handles[handle];
        const QByteArray data = payload.mid(4);
        QByteArray content = file(open.name);
        // A write beyond the end fills the gap with zeros: at position 10 in a 4-byte file, six
        // are added first.
        if (content.size() < int(open.position))
            content.append(QByteArray(int(open.position) - content.size(), '\0'));
        // Overwrites what is there and grows the file when the data runs past its end: 5 bytes at
        // position 4 of a 6-byte file make 9.
        content.replace(int(open.position), data.size(), data);
        // Goes by name, so writing through a handle whose file was removed creates the file again.
        setFile(open.name, content);
        // Logged before the position moves, so the record holds where the write began.
        writes.append(FileWrite{open.name, open.position, data.size()});
        open.position += quint32(data.size());
        return;
    }
    case Close:
        handles.remove(handle);
        return;
    case Rm: {
        if (payload.size() < 16)
            return;
        // The name starts at byte 2 here, not at 4 as in Open. Open handles to the file stay and
        // read as empty.
        const int index = fileIndex(nameAt(payload, 2));
        if (index >= 0)
            files.removeAt(index);
        return;
    }
    default:
        return;
    }
}

} // namespace Testing
} // namespace Verdalo
