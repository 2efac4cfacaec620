/*
 * Turns RDM requests into bytes and checks the bytes that come back. build lays the fields out
 * high byte first and ends with a sum over all that precedes it; validate accepts a reply only if
 * it mirrors the request, so the caller keeps that Request until the reply is in. Discovery
 * replies lack this header and have a decoder of their own. No state is kept between calls.
 */
#include "enttec/rdmcodec.h"

#include "enttec/rdmprotocol.h"

#include <cstring>

namespace ZRRigcore {

using namespace RdmProtocol;

// The plain sum modulo 65536. A message announces its length in one byte, so at most 255 bytes of
// 255 are added, 65025, and its sum cannot wrap.
quint16 RdmCodec::checksum(const uchar* bytes, int length)
{
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint16(sum + bytes[i]);
    return sum;
}

void RdmCodec::writeUid(uchar* out, quint64 uid)
{
    for (int i = 0; i < UidSize; ++i)
        out[i] = uchar(uid >> (8 * (UidSize - 1 - i)));
}

quint64 RdmCodec::readUid(const uchar* bytes)
{
    quint64 uid = 0;
    for (int i = 0; i < UidSize; ++i)
        uid = (uid << 8) | bytes[i];
    return uid;
}

int RdmCodec::build(uchar* out, const Request& request)
{
    if (request.dataLength < 0 || request.dataLength > MaxParameterData
        || (request.dataLength > 0 && !request.data))
        return 0;
    // The length byte covers the start code through the parameter data but not the checksum:
    // without data it holds 24, while 26 is returned as the size to send.
    const int length = HeaderSize + request.dataLength;
    out[OffStartCode] = StartCode;
    out[OffSubStartCode] = SubStartCode;
    out[OffMessageLength] = uchar(length);
    writeUid(out + OffDestination, request.destination);
    writeUid(out + OffSource, request.source);
    out[OffTransaction] = request.transaction;
    out[OffPortId] = PortId;
    out[OffMessageCount] = 0;
    out[OffSubDevice] = 0;
    out[OffSubDevice + 1] = 0;
    out[OffCommandClass] = request.commandClass;
    out[OffParameterId] = uchar(request.parameterId >> 8);
    out[OffParameterId + 1] = uchar(request.parameterId);
    out[OffDataLength] = uchar(request.dataLength);
    if (request.dataLength > 0)
        memcpy(out + OffData, request.data, size_t(request.dataLength));
    const quint16 sum = checksum(out, length);
    out[length] = uchar(sum >> 8);
    out[length + 1] = uchar(sum);
    return length + ChecksumSize;
}

// result is written only after the last check has passed, and its data pointer is good just as
// long as the reply buffer.
bool RdmCodec::validate(const uchar* reply, int received, const Request& request, quint8 replyClass, Reply& result)
{
    if (!reply || received < MinReplySize)
        return false;
    if (reply[OffStartCode] != StartCode || reply[OffSubStartCode] != SubStartCode)
        return false;
    const int length = reply[OffMessageLength];
    if (length < HeaderSize || length + ChecksumSize > received)
        return false;
    const int dataLength = reply[OffDataLength];
    if (dataLength != length - HeaderSize || dataLength > MaxParameterData)
        return false;
    const quint16 sum = quint16((reply[length] << 8) | reply[length + 1]);
    if (sum != checksum(reply, length))
        return false;
    if (readUid(reply + OffSource) != request.destination || readUid(reply + OffDestination) != request.source)
        return false;
    const quint16 pid = quint16((reply[OffParameterId] << 8) | reply[OffParameterId + 1]);
    if (reply[OffCommandClass] != replyClass || pid != request.parameterId)
        return false;
    if (reply[OffTransaction] != request.transaction)
        return false;
    result.responseType = reply[OffResponseType];
    result.data = reply + OffData;
    result.dataLength = dataLength;
    return true;
}

bool RdmCodec::decodeDiscoveryReply(const uchar* reply, int received, quint64& uid)
{
    if (!reply || received <= 0)
        return false;
    const void* separator = memchr(reply, DiscoverySeparator, size_t(received));
    if (!separator)
        return false;
    const int start = int(static_cast<const uchar*>(separator) - reply) + 1;
    if (received - start < DiscoveryEncodedSize)
        return false;
    const uchar* encoded = reply + start;
    uchar decoded[DiscoveryEncodedSize / 2];
    // Each byte travels as two, with alternate bits forced to 1, and the AND restores it: 0x45
    // arrives as EF 55, and EF & 55 gives 45.
    for (int i = 0; i < DiscoveryEncodedSize / 2; ++i)
        decoded[i] = encoded[2 * i] & encoded[2 * i + 1];
    const quint16 sum = quint16((decoded[UidSize] << 8) | decoded[UidSize + 1]);
    // The sum is taken over the encoded bytes as received, not the decoded UID. Replies that
    // overlapped on the line normally fail here.
    if (sum != checksum(encoded, 2 * UidSize))
        return false;
    uid = readUid(decoded);
    return true;
}

} // namespace ZRRigcore
