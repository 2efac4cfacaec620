/*
 * Stores a start code and a payload that grows as it is written. The set functions take a payload
 * offset, extend the payload with zeros when a write reaches past its end, and then store the
 * value, so subclasses can fill fields in any order.
 */
#include "zrdmx/zrdmx.h"

#include "zrdmx/zrdmxprotocol.h"

#include <cstring>

namespace ZRRigcore {

ZRDMX::ZRDMX(QObject* parent)
    : QObject(parent)
    , code(0)
{
}

uchar ZRDMX::startCode() const
{
    return code;
}

void ZRDMX::setStartCode(uchar startCode)
{
    code = startCode;
}

// The pointer is good only until the payload next grows, since growing may move the bytes.
uchar* ZRDMX::data()
{
    return payload.data();
}

const uchar* ZRDMX::data() const
{
    return payload.constData();
}

ushort ZRDMX::size() const
{
    return static_cast<ushort>(payload.size());
}

// Bytes added before the limit stay: at 510 bytes, pad(5) appends two and returns false.
bool ZRDMX::pad(ushort count)
{
    for (ushort i = 0; i < count; ++i) {
        if (payload.size() >= ZRDMXProtocol::MaxPayloadLength)
            return false;
        payload.append(0);
    }
    return true;
}

void ZRDMX::resizePayload(int length)
{
    // Growing fills with zeros; QVector value-initialises new elements.
    payload.resize(length);
}

void ZRDMX::setByte(int offset, uchar value)
{
    if (offset >= payload.size())
        resizePayload(offset + 1);
    payload[offset] = value;
}

void ZRDMX::setBigEndian16(int offset, quint16 value)
{
    if (offset + 2 > payload.size())
        resizePayload(offset + 2);
    ZRDMXProtocol::putBigEndian16(payload.data() + offset, value);
}

void ZRDMX::setBigEndian32(int offset, quint32 value)
{
    if (offset + 4 > payload.size())
        resizePayload(offset + 4);
    ZRDMXProtocol::putBigEndian32(payload.data() + offset, value);
}

// A length of 0 or less returns before the payload grows or bytes is read, so a null pointer is
// fine then.
void ZRDMX::setBytes(int offset, const uchar* bytes, int length)
{
    if (length <= 0)
        return;
    if (offset + length > payload.size())
        resizePayload(offset + length);
    std::memcpy(payload.data() + offset, bytes, static_cast<size_t>(length));
}

} // namespace ZRRigcore
