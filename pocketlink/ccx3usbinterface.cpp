/*
 * Talks to one controller over USB by sending numbered command packets and matching the answers to
 * them. Calls build a small payload and typically pass it to request(), which expects only an
 * acknowledgement, or to dataRequest(), which reads a data packet first and the acknowledgement
 * after it. Both use sendRequest() to frame and write, and getPacket() to rebuild packets from the
 * stream. Commands need a successful connect(), and one exchange must finish before the next
 * starts, because each send flushes the transport. Listing controllers is separate: it opens each
 * device briefly and pings it.
 */
#include "ccx3usbinterface.h"

#include "cx3protocolvalues.h"
#include "cx3usbcommands.h"
#include "cx3usbpacket.h"
#include "cx3usbraw.h"
#include "sleeper.h"

#include <cstring>
#include <vector>

namespace {


const char* const LibraryVersion = "1.0.26";
const int ReceiveCapacity = 1024;
const int RequestStackCapacity = 1024;
const int WriteTimeoutMs = 1000;
const int ButtonAutoCalWaitMs = 5000;
const int MemoryInfoTimeoutMs = 2000;
const int PingTimeoutMs = 2000;
const int PingReplySize = 20;
const int ShortPayload = 4;

// Each of these reply sizes is both the least payload accepted and the exact number of bytes
// copied out. The tail of a longer payload is ignored.
const int FirmwareVersionSize = 4;
const int DateTimeSize = 7;
const int ButtonDataSize = 10;
const int ButtonCalSize = 21;
const int PrefReplySize = 4;
const int MemoryInfoSize = 8;

} // namespace

CCx3USBInterface::CCx3USBInterface(int deviceIndex, quint32 serial) : deviceIndex(deviceIndex), serial(serial) {}

CCx3USBInterface::~CCx3USBInterface() = default;

CCx3USBInterface::CCx3USBInterface(const CCx3USBInterface& other) = default;

CCx3USBInterface& CCx3USBInterface::operator=(const CCx3USBInterface& other) = default;

// The pointer is borrowed, and null while no transport is held. connect() and disconnect() both
// let go of the transport, so it must not be kept across them.
Cx3USBRaw* CCx3USBInterface::getRawDevice() const
{
    return transport.get();
}

quint32 CCx3USBInterface::getSerialNumber()
{
    if (state == Cx3USB_Connected && transport)
        return transport->GetCX3SerialNumber();
    return serial;
}

const char* CCx3USBInterface::getDriverVersion()
{
    if (state == Cx3USB_Connected && transport)
        return transport->GetUSBDriverInfo();
    return nullptr;
}

const char* CCx3USBInterface::getLibraryVersion()
{
    return LibraryVersion;
}

// Callers make sure there is a transport first. The returned sequence number is the one getAck()
// must find in the acknowledgement.
quint32 CCx3USBInterface::sendRequest(quint16 command, const uchar* payload, int length)
{
    const quint32 used = sequence++;
    // Most requests, DMX frames among them, are built on the stack; only the
    // long file writes need the heap.
    uchar packetOnStack[RequestStackCapacity];
    uchar wireOnStack[Cx3USBPacket::wireCapacity(RequestStackCapacity)];
    std::vector<uchar> packetOnHeap;
    std::vector<uchar> wireOnHeap;
    uchar* packet = packetOnStack;
    uchar* wire = wireOnStack;
    const int size = Cx3USBPacket::packetSize(length);
    // The limit applies to the whole packet, not the payload alone. The wire buffer has its own
    // larger size because stuffing can lengthen the packet.
    if (size > RequestStackCapacity) {
        packetOnHeap.resize(size_t(size));
        wireOnHeap.resize(size_t(Cx3USBPacket::wireCapacity(size)));
        packet = packetOnHeap.data();
        wire = wireOnHeap.data();
    }
    Cx3USBPacket::build(packet, command, used, payload, length);
    const int wireSize = Cx3USBPacket::stuff(packet, size, wire);
    // Drops what an earlier exchange left behind, such as a late acknowledgement, which would
    // otherwise be read as the answer to this request. After the write it could discard the new
    // answer instead.
    transport->Flush();
    // A lost request shows as a missing reply or acknowledgement.
    transport->Write(wire, wireSize, WriteTimeoutMs);
    return used;
}

// The timeout is handed to each peek afresh, so it limits the wait for more bytes, not for the
// whole packet. The received size stays 0 unless a packet is completed.
bool CCx3USBInterface::getPacket(uchar* buffer, int capacity, int* received, int timeoutMs)
{
    Cx3USBUnstuffer unstuffer(buffer, capacity);
    *received = 0;
    // Bytes past the packet's end stay read ahead for the next packet.
    for (;;) {
        const uchar* bytes = nullptr;
        const int available = transport->PeekReadAhead(&bytes, timeoutMs);
        if (available <= 0)
            return false;
        int used = 0;
        const Cx3USBUnstuffer::Result result = unstuffer.take(bytes, available, &used);
        // Only the bytes the unstuffer used are consumed. When a data reply and its
        // acknowledgement arrive together, the acknowledgement is thus left for the next call.
        transport->TakeReadAhead(used);
        if (result == Cx3USBUnstuffer::Overflow)
            return false;
        if (result == Cx3USBUnstuffer::Complete) {
            *received = unstuffer.size();
            return true;
        }
    }
}

// Reads a single packet. One with another code or sequence number is consumed and counts as no
// acknowledgement.
Cx3USB_Error CCx3USBInterface::getAck(quint32 expected, int timeoutMs)
{
    uchar packet[ReceiveCapacity];
    int received = 0;
    if (!getPacket(packet, sizeof packet, &received, timeoutMs) || !Cx3USBPacket::isValid(packet, received)
        || Cx3USBPacket::code(packet) != Cx3USBPacket::AckCode || Cx3USBPacket::sequence(packet) != expected)
        return Cx3USB_NoAck;
    return Cx3USB_Ok;
}

Cx3USB_Error CCx3USBInterface::request(quint16 command, const uchar* payload, int length, int ackTimeoutMs)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    return getAck(sendRequest(command, payload, length), ackTimeoutMs);
}

// Expects two packets: the data, whose code is the command plus ReplyOffset, then the
// acknowledgement. The result is the given failure when the data is missing or unfit, and
// Cx3USB_NoAck when only the acknowledgement is; by then reply is already filled. reply must have
// room for minimum bytes. A negative echo skips the id check; any other needs a minimum of at
// least 1, since the first payload byte is compared.
Cx3USB_Error CCx3USBInterface::dataRequest(quint16 command, const uchar* payload, int length, uchar* reply,
                                           int minimum, Cx3USB_Error failure, int replyTimeoutMs, int echo)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    const quint32 used = sendRequest(command, payload, length);
    uchar packet[ReceiveCapacity];
    int received = 0;
    if (!getPacket(packet, sizeof packet, &received, replyTimeoutMs) || !Cx3USBPacket::isValid(packet, received)
        || Cx3USBPacket::code(packet) != quint16(command + Cx3USBPacket::ReplyOffset)
        || Cx3USBPacket::payloadLength(packet) < minimum)
        return failure;
    // A reply that echoes another id fails before the acknowledgement is due.
    if (echo >= 0 && Cx3USBPacket::payload(packet)[0] != echo)
        return failure;
    memcpy(reply, Cx3USBPacket::payload(packet), size_t(minimum));
    return getAck(used, DefaultTimeoutMs);
}

Cx3USB_Error CCx3USBInterface::connect()
{
    // A transport still held (a failed or repeated connect) would keep its
    // chip busy and fail this open.
    transport.reset();
    state = Cx3USB_Disconnected;
    transport = std::make_shared<Cx3USBRaw>();
    if (!transport->Open(deviceIndex))
        return Cx3USB_NotConnected;
    const uchar payload[ShortPayload] = {0, 0, 0, 0};
    // request() would refuse here, as the state is not connected yet, so the message is sent
    // directly. The state changes only once the acknowledgement arrives; after a failure the
    // transport stays held, but commands still return Cx3USB_NotConnected.
    const Cx3USB_Error result = getAck(sendRequest(Cx3USBCommand::Connect, payload, sizeof payload), DefaultTimeoutMs);
    if (result == Cx3USB_Ok)
        state = Cx3USB_Connected;
    return result;
}

Cx3USB_Error CCx3USBInterface::disconnect()
{
    // The answer is ignored, so disconnecting succeeds even when the device no longer responds.
    // After a failed connect() no message is sent.
    if (transport && state == Cx3USB_Connected)
        getAck(sendRequest(Cx3USBCommand::Disconnect, nullptr, 0), DefaultTimeoutMs);
    transport.reset();
    state = Cx3USB_Disconnected;
    return Cx3USB_Ok;
}

// The payload is the 4 header bytes, the data and, for an odd length, one zero byte: 3 data bytes
// make 4 + 3 + 1 = 8. A length of 0 is allowed and sends the header alone.
Cx3USB_Error CCx3USBInterface::sendFrame(quint16 command, const uchar header[4], const uchar* data, int length)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    if (length < 0 || length > MaxDmxData || (length > 0 && !data))
        return Cx3USB_WriteTooLong;
    // Only the bytes sent are written; an odd frame gets its zero pad byte.
    uchar payload[ShortPayload + MaxDmxData + 1];
    memcpy(payload, header, ShortPayload);
    if (length > 0)
        memcpy(payload + ShortPayload, data, size_t(length));
    if (length & 1)
        payload[ShortPayload + length] = 0;
    return request(command, payload, ShortPayload + length + (length & 1));
}

Cx3USB_Error CCx3USBInterface::livePlay(uchar port, const uchar* data, int length)
{
    const uchar header[ShortPayload] = {port, 0, 0, 0};
    return sendFrame(Cx3USBCommand::LivePlay, header, data, length);
}

Cx3USB_Error CCx3USBInterface::dmxFrame(uchar port, uchar startCode, const uchar* data, int length)
{
    // The length goes low byte first, so 512 becomes 0, 2. It does not count the pad byte, and
    // sendFrame() rejects a length out of range before this header is sent.
    const uchar header[ShortPayload] = {port, startCode, uchar(length), uchar(length >> 8)};
    return sendFrame(Cx3USBCommand::DmxFrame, header, data, length);
}

Cx3USB_Error CCx3USBInterface::buttonAutoCal(uchar value)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    const uchar payload[ShortPayload] = {value, 0, 0, 0};
    const quint32 used = sendRequest(Cx3USBCommand::ButtonAutoCal, payload, sizeof payload);
    // The acknowledgement is looked for only after this wait. Another request sent in the meantime
    // would flush it away.
    Verdalo::Sleeper::wait(ButtonAutoCalWaitMs);
    return getAck(used, DefaultTimeoutMs);
}

Cx3USB_Error CCx3USBInterface::setDateTime(const tm* time)
{
    if (!time)
        return state == Cx3USB_Connected ? Cx3USB_DateTimeFailed : Cx3USB_NotConnected;
    // The device counts years from 2000, and months and weekdays from 1, where tm counts from 1900
    // and 0. A tm_year of 124 becomes 24, and a tm_wday of 0, Sunday, becomes 1. The last byte
    // fills the payload up to 8.
    const uchar payload[8] = {uchar(time->tm_year - 100), uchar(time->tm_mon + 1), uchar(time->tm_mday),
                              uchar(time->tm_wday + 1), uchar(time->tm_hour), uchar(time->tm_min),
                              uchar(time->tm_sec), 0};
    return request(Cx3USBCommand::SetDateTime, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::getDateTime(tm* time)
{
    uchar reply[DateTimeSize] = {};
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::GetDateTime, nullptr, 0, reply, DateTimeSize,
                                            Cx3USB_DateTimeFailed);
    // The values are passed on even when the acknowledgement is missing, because dataRequest() has
    // copied the reply by then. Only the two results that leave the reply unfilled are excluded,
    // and the other getters built on dataRequest() follow the same rule. Fields of tm not set here
    // keep their old values.
    if (result != Cx3USB_DateTimeFailed && result != Cx3USB_NotConnected && time) {
        time->tm_year = reply[0] + 100;
        time->tm_mon = reply[1] - 1;
        time->tm_mday = reply[2];
        time->tm_wday = reply[3] - 1;
        time->tm_hour = reply[4];
        time->tm_min = reply[5];
        time->tm_sec = reply[6];
    }
    return result;
}

Cx3USB_Error CCx3USBInterface::getFirmwareVersion(quint32* version)
{
    uchar reply[FirmwareVersionSize] = {};
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::GetFirmwareVersion, nullptr, 0, reply, FirmwareVersionSize,
                                            Cx3USB_FirmwareVersionFailed);
    if (result != Cx3USB_FirmwareVersionFailed && result != Cx3USB_NotConnected && version)
        *version = Cx3USBPacket::read32(reply);
    return result;
}

Cx3USB_Error CCx3USBInterface::getButtonData(uchar data[10])
{
    uchar reply[ButtonDataSize] = {};
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::GetButtonData, nullptr, 0, reply, ButtonDataSize,
                                            Cx3USB_ButtonDataFailed);
    if (result != Cx3USB_ButtonDataFailed && result != Cx3USB_NotConnected && data)
        memcpy(data, reply, ButtonDataSize);
    return result;
}

Cx3USB_Error CCx3USBInterface::getButtonCal(uchar data[21])
{
    uchar reply[ButtonCalSize] = {};
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::GetButtonCal, nullptr, 0, reply, ButtonCalSize,
                                            Cx3USB_ButtonCalFailed);
    if (result != Cx3USB_ButtonCalFailed && result != Cx3USB_NotConnected && data)
        memcpy(data, reply, ButtonCalSize);
    return result;
}

Cx3USB_Error CCx3USBInterface::setButtonCal(uchar a, uchar b, uchar c)
{
    const uchar payload[ShortPayload] = {a, b, c, 0};
    return request(Cx3USBCommand::SetButtonCal, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::setPref(uchar id, short value)
{
    // The value goes low byte first and keeps its sign bits: -2 is sent as 0xFE, 0xFF.
    const uchar payload[ShortPayload] = {id, 0, uchar(value), uchar(quint16(value) >> 8)};
    return request(Cx3USBCommand::SetPref, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::getPref(uchar id, short* value)
{
    const uchar payload[ShortPayload] = {id, 0, 0, 0};
    uchar reply[PrefReplySize] = {};
    // Passing id as the echo makes a reply for another preference fail. The value is read from
    // bytes 2 and 3, the place setPref() uses.
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::GetPref, payload, sizeof payload, reply, PrefReplySize,
                                            Cx3USB_PrefFailed, DefaultTimeoutMs, id);
    if (result == Cx3USB_PrefFailed || result == Cx3USB_NotConnected)
        return result;
    if (value)
        *value = short(Cx3USBPacket::read16(reply + 2));
    return result;
}

Cx3USB_Error CCx3USBInterface::getExpansionPortData(uchar port, uchar* data, int* length)
{
    if (state != Cx3USB_Connected || !transport)
        return Cx3USB_NotConnected;
    // On entry the length is the room in data, on success the number of bytes stored. A negative
    // length or a null data counts as no room.
    const int capacity = length && data ? qMax(0, *length) : 0;
    const uchar payload[ShortPayload] = {port, 0, 0, 0};
    const quint32 used = sendRequest(Cx3USBCommand::GetExpansionPort, payload, sizeof payload);
    uchar packet[ReceiveCapacity];
    int received = 0;
    if (!getPacket(packet, sizeof packet, &received, DefaultTimeoutMs) || !Cx3USBPacket::isValid(packet, received)
        || Cx3USBPacket::code(packet) != quint16(Cx3USBCommand::GetExpansionPort + Cx3USBPacket::ReplyOffset))
        return Cx3USB_ExpansionPortFailed;
    const int replyLength = Cx3USBPacket::payloadLength(packet);
    // The first 4 payload bytes are a header that begins with the port, and the rest is data. A
    // payload of 12 bytes needs room for 8; data that does not fit fails as a whole instead of
    // being cut short.
    if (replyLength < ShortPayload || replyLength - ShortPayload > capacity)
        return Cx3USB_ExpansionPortFailed;
    if (Cx3USBPacket::payload(packet)[0] != port) {
        getAck(used, DefaultTimeoutMs);
        return Cx3USB_ExpansionPortFailed;
    }
    if (replyLength > ShortPayload)
        memcpy(data, Cx3USBPacket::payload(packet) + ShortPayload, size_t(replyLength - ShortPayload));
    *length = replyLength - ShortPayload;
    return getAck(used, DefaultTimeoutMs);
}

Cx3USB_Error CCx3USBInterface::testSpeaker()
{
    return request(Cx3USBCommand::TestSpeaker, nullptr, 0);
}

Cx3USB_Error CCx3USBInterface::testLCD(uchar value)
{
    const uchar payload[ShortPayload] = {value, 0, 0, 0};
    return request(Cx3USBCommand::TestLcd, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::testLEDs(uchar value)
{
    const uchar payload[ShortPayload] = {value, 0, 0, 0};
    return request(Cx3USBCommand::TestLeds, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::getMemoryInfo(Cx3USB_MemoryInfo* info)
{
    uchar reply[MemoryInfoSize] = {};
    const Cx3USB_Error result = dataRequest(Cx3USBCommand::GetMemoryInfo, nullptr, 0, reply, MemoryInfoSize,
                                            Cx3USB_MemoryInfoFailed, MemoryInfoTimeoutMs);
    if (result != Cx3USB_MemoryInfoFailed && result != Cx3USB_NotConnected && info) {
        info->first = Cx3USBPacket::read32(reply);
        info->second = Cx3USBPacket::read32(reply + 4);
    }
    return result;
}

Cx3USB_Error CCx3USBInterface::setButtonThresh(uchar a, uchar b)
{
    const uchar payload[ShortPayload] = {a, b, 0, 0};
    return request(Cx3USBCommand::SetButtonThresh, payload, sizeof payload);
}

Cx3USB_Error CCx3USBInterface::enterBootLoader()
{
    return request(Cx3USBCommand::EnterBootLoader, nullptr, 0);
}

// Works on a bare transport without an interface object, so it sends sequence number 0 and checks
// only that a valid acknowledgement comes back, not which number it carries.
bool CCx3USBInterface::pingCX3(Cx3USBRaw& transport)
{
    // The ping reads a fixed length, shorter than the framed answer: bytes of
    // an earlier listing's answer may still wait and would spoil this one.
    transport.Flush();
    const uchar payload[1] = {1};
    const QByteArray wire = Cx3USBPacket::stuff(Cx3USBPacket::build(Cx3USBCommand::Connect, 0, payload, sizeof payload));
    if (transport.Write(reinterpret_cast<const uchar*>(wire.constData()), wire.size(), PingTimeoutMs) < wire.size())
        return false;
    uchar reply[PingReplySize] = {};
    if (transport.Read(reply, PingReplySize, PingTimeoutMs) != PingReplySize)
        return false;
    return Cx3USBPacket::isValid(reply, PingReplySize) && Cx3USBPacket::code(reply) == Cx3USBPacket::AckCode;
}

void CCx3USBInterface::getControllerList(std::vector<CCx3USBInterface*>& list)
{
    // Pointers already in the list are dropped, not deleted. The caller owns the objects added
    // below.
    list.clear();
    const int count = Cx3USBRaw::DeviceCount();
    if (count <= 0)
        return;
    const QByteArray prefix = Cx3ProtocolValues::identityPrefix();
    for (int index = 0; index < count; ++index) {
        Cx3USBRaw transport;
        if (!transport.Open(index) || !QByteArray(transport.GetManufacturerID()).startsWith(prefix))
            continue;
        const quint32 serial = transport.GetCX3SerialNumber();
        // A device that misses the first ping gets a second chance. The local transport ends with
        // each turn of the loop, so a listed object starts unconnected and its connect() opens the
        // device again by index.
        if (pingCX3(transport) || pingCX3(transport))
            list.push_back(new CCx3USBInterface(index, serial));
    }
}
