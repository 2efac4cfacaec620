#ifndef ZRRIGCORE_RAYLINKWIRE_H
#define ZRRIGCORE_RAYLINKWIRE_H

#include "raylink/raylinkprotocol.h"

#include <QtGlobal>

namespace ZRRigcore {
namespace RaylinkWire {

// Field access for Raylink datagrams. Numbers travel little-endian; IPv4
// addresses travel in network order and are held in host order (first octet
// most significant), as QHostAddress takes them.

inline void putU16(uchar* p, quint16 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

inline void putU32(uchar* p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

inline void putAddress(uchar* p, quint32 hostOrder)
{
    p[0] = uchar(hostOrder >> 24);
    p[1] = uchar(hostOrder >> 16);
    p[2] = uchar(hostOrder >> 8);
    p[3] = uchar(hostOrder);
}

inline quint16 getU16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

inline quint32 getU32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline quint32 getAddress(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The 12-byte header of a request; addressWord is the target in host order,
// or 0 for requests that carry none.
inline void putHeader(uchar* p, RaylinkPacketType type, quint32 addressWord)
{
    putU32(p + MagicOffset, Magic);
    putU16(p + VersionOffset, RequestProtocolVersion);
    putU16(p + TypeOffset, quint16(type));
    putAddress(p + AddressWordOffset, addressWord);
}

} // namespace RaylinkWire
} // namespace ZRRigcore

#endif
