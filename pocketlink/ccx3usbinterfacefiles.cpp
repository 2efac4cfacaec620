// The show player's remote file system.

#include "ccx3usbinterface.h"

#include "cx3usbcommands.h"
#include "cx3usbpacket.h"

#include <cstring>

namespace {


// A reply packet must fit here whole, 16-byte header and pad included, so one reply brings at most
// 8176 payload bytes. A larger one makes getPacket fail and the read with it.
const int ReadReplyCapacity = 8192;
const int ReceiveCapacity = 1024;
// Ten times the default wait, used for the acknowledgement of a removal alone.
const int RmAckTimeoutMs = 10000;
// The longest name verifyFileName lets through, 8 + 1 + 3 characters. Such a name fills the field
// with no zero after it.
const int NameField = 12;
const int NamePartMax = 8;
const int ExtensionPartMax = 3;
const int HandleReplySize = 2;

// Directory entries as the card's file system keeps them.
const int EntrySize = 32;
const int EntryNameSize = 8;
const int EntryExtensionOffset = 8;
const int EntryExtensionSize = 3;
const int EntryAttributesOffset = 11;
// The size is the entry's last four bytes, 28 to 31, little-endian.
const int EntrySizeOffset = 28;
const uchar EndOfDirectory = 0;
const uchar DeletedEntry = 0xE5;
const uchar LongNameAttributes = 0x0F;

// Handles and directories travel as their low 16 bits, so the root, -1, goes out as FF FF.
void putHandle(uchar* bytes, int handle)
{
    Cx3USBPacket::write16(bytes, quint16(handle));
}

// Entry names are padded with spaces: "ALARM   " gives "ALARM", and a part without a space is
// taken at its full size.
QByteArray entryPart(const uchar* bytes, int size)
{
    int length = 0;
    while (length < size && bytes[length] != ' ')
        ++length;
    return QByteArray(reinterpret_cast<const char*>(bytes), length);
}

} // namespace

// Only ASCII letters and digits pass. The dot is left to verifyFileName, which allows one.
bool CCx3USBInterface::isValidFilenameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Both parts must be present and within their limits: "TRIGGER.CX3" passes with 7 and 3
// characters, while "TRIGGER", ".CX3" and "A.B.C" fail. The memcpy calls in open and rm rely on
// this check to stay inside the name field.
bool CCx3USBInterface::verifyFileName(const uchar* name)
{
    if (!name)
        return false;
    int nameLength = 0;
    int extensionLength = 0;
    bool dotSeen = false;
    for (const uchar* c = name; *c; ++c) {
        if (*c == '.') {
            if (dotSeen)
                return false;
            dotSeen = true;
            continue;
        }
        if (!isValidFilenameChar(char(*c)))
            return false;
        int& length = dotSeen ? extensionLength : nameLength;
        if (++length > (dotSeen ? ExtensionPartMax : NamePartMax))
            return false;
    }
    return dotSeen && nameLength > 0 && extensionLength > 0;
}

Cx3USB_Error CCx3USBInterface::open(uchar mode, int dir, const uchar* name, int* handle)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    if (!verifyFileName(name))
        return Cx3USB_BadFileName;
    // Mode, a zero byte, the directory in bytes 2 and 3, then the name from byte 4, its unused
    // tail left zero.
    uchar payload[4 + NameField] = {mode, 0};
    putHandle(payload + 2, dir);
    memcpy(payload + 4, name, strlen(reinterpret_cast<const char*>(name)));
    uchar reply[HandleReplySize] = {};
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::Open, payload, sizeof payload, reply, HandleReplySize,
                                            Cx3USB_OpenFailed);
    // The handle is stored on every result but Cx3USB_OpenFailed, so a caller must check the
    // result before using it. The cast through qint16 restores the sign: FF FF becomes -1.
    if (result != Cx3USB_OpenFailed && handle)
        *handle = qint16(Cx3USBPacket::read16(reply));
    return result;
}

Cx3USB_Error CCx3USBInterface::seek(int handle, quint32 offset)
{
    uchar payload[8] = {};
    putHandle(payload, handle);
    Cx3USBPacket::write32(payload + 4, offset);
    return request(Cx3USBCommand::Seek, payload, sizeof payload);
}

// One request can bring several replies, whose payloads are joined in data until count bytes have
// come or an empty reply ends them early. The acknowledgement follows. Reaching the end of the
// file is no error here: the result is Cx3USB_Ok with *got below count.
Cx3USB_Error CCx3USBInterface::read(int handle, uint count, uchar* data, uint* got)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    if (got)
        *got = 0;
    // The request carries the count in 16 bits, so a larger one would be cut short on the wire.
    if (count > 0xFFFF || (count > 0 && !data))
        return Cx3USB_ReadFailed;
    uchar payload[4] = {};
    putHandle(payload, handle);
    Cx3USBPacket::write16(payload + 2, quint16(count));
    const quint32 used = sendRequest(Cx3USBCommand::Read, payload, sizeof payload);

    // On the stack: a file is read a request at a time, and a heap block for
    // each would be a sizeable share of a request's cost.
    uchar packet[ReadReplyCapacity];
    int received = 0;
    uint total = 0;
    // With a count of 0 no data reply is awaited and the next packet is taken as the
    // acknowledgement.
    while (total < count) {
        if (!getPacket(packet, ReadReplyCapacity, &received, DefaultTimeoutMs)
            || !Cx3USBPacket::isValid(packet, received)
            || Cx3USBPacket::code(packet) != Cx3USBCommand::Read + Cx3USBPacket::ReplyOffset)
            return Cx3USB_ReadFailed;
        const uint length = Cx3USBPacket::payloadLength(packet);
        if (length == 0)
            break;
        // More than was asked would run past the caller's buffer.
        if (length > count - total)
            return Cx3USB_ReadFailed;
        memcpy(data + total, Cx3USBPacket::payload(packet), length);
        total += length;
    }
    // Set before the acknowledgement is checked, so *got tells how many bytes arrived even when
    // the result is Cx3USB_NoAck.
    if (got)
        *got = total;

    // When the data came in full, a further valid packet that is not an acknowledgement may stand
    // before it. It is dropped and getAck takes over the wait.
    if (!getPacket(packet, ReadReplyCapacity, &received, DefaultTimeoutMs)
        || !Cx3USBPacket::isValid(packet, received))
        return Cx3USB_NoAck;
    if (Cx3USBPacket::code(packet) == Cx3USBPacket::AckCode)
        return Cx3USBPacket::sequence(packet) == used ? Cx3USB_Ok : Cx3USB_NoAck;
    return getAck(used, DefaultTimeoutMs);
}

Cx3USB_Error CCx3USBInterface::write(int handle, uint length, const uchar* data)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    // Checked before 4 + length is computed, which keeps the sum and its conversion to int in
    // range. The largest packet is 16 header, 4 handle and 8172 data bytes, 8192 in all.
    if (length > MaxWriteData || (length > 0 && !data))
        return Cx3USB_WriteTooLong;
    // The parentheses zero the block, so bytes 2 and 3 between handle and data go out as 0.
    std::unique_ptr<uchar[]> payload(new uchar[4 + length]());
    putHandle(payload.get(), handle);
    if (length > 0)
        memcpy(payload.get() + 4, data, length);
    return request(Cx3USBCommand::Write, payload.get(), int(4 + length));
}

Cx3USB_Error CCx3USBInterface::close(int handle)
{
    uchar payload[4] = {};
    putHandle(payload, handle);
    return request(Cx3USBCommand::Close, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::rm(int dir, const uchar* name)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    if (!verifyFileName(name))
        return Cx3USB_BadFileName;
    // Without a mode, the directory comes first and the name starts at byte 2, not at byte 4 as in
    // open.
    uchar payload[4 + NameField] = {};
    putHandle(payload, dir);
    memcpy(payload + 2, name, strlen(reinterpret_cast<const char*>(name)));
    return request(Cx3USBCommand::Rm, payload, sizeof payload, RmAckTimeoutMs);
}

// The directory is read like a file, 32 bytes at a time from its start. Entries found before a
// failure stay in list, so only Cx3USB_Ok means the listing is complete.
Cx3USB_Error CCx3USBInterface::ls(int dir, std::vector<Cx3USB_FileInfo>& list)
{
    list.clear();
    Cx3USB_Error result = seek(dir, 0);
    if (result != Cx3USB_Ok)
        return result;
    uchar entry[EntrySize];
    // Skipped entries count towards the limit too, which keeps a directory without an end from
    // being read forever.
    for (int entries = 0; entries < MaxDirectoryEntries; ++entries) {
        uint got = 0;
        result = read(dir, EntrySize, entry, &got);
        if (result != Cx3USB_Ok)
            return result;
        // A directory that runs out without an end entry ends the listing.
        if (got == 0)
            return Cx3USB_Ok;
        if (got < uint(EntrySize))
            return Cx3USB_ReadFailed;
        if (entry[0] == EndOfDirectory)
            return Cx3USB_Ok;
        // A leading dot marks the entries for the directory itself and its parent. Deleted entries
        // and long-name pieces hold no 8.3 name of a present file.
        if (entry[0] == '.' || entry[0] == DeletedEntry || entry[EntryAttributesOffset] == LongNameAttributes)
            continue;
        Cx3USB_FileInfo info;
        // The dot is added even when the extension is blank, so such a file is listed as "NAME.".
        info.name = entryPart(entry, EntryNameSize) + '.'
            + entryPart(entry + EntryExtensionOffset, EntryExtensionSize);
        info.size = Cx3USBPacket::read32(entry + EntrySizeOffset);
        list.push_back(info);
    }
    return Cx3USB_ReadFailed;
}
