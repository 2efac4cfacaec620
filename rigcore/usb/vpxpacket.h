#ifndef ZRRIGCORE_VPXPACKET_H
#define ZRRIGCORE_VPXPACKET_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QtGlobal>

namespace ZRRigcore {

// The compact controller's packet, the same in both directions: an 8-byte
// header of little-endian words (kind, a marker, the total length with the
// header, the checksum) and a body of at most 1024 bytes.
class RIGCORE_EXPORT VpxPacket
{
public:
    static const int HeaderSize = 8;
    static const int MaxBodySize = 1024;
    static const int MaxTotalLength = HeaderSize + MaxBodySize;
    static const int KindOffset = 0;
    static const int MarkerOffset = 2;
    static const int LengthOffset = 4;
    static const int ChecksumOffset = 6;
    // The marker of every request; the player's own is not looked at.
    static const quint16 RequestMarker = 80;
    // Kinds that end a response; any other kind announces more packets.
    static const quint16 LastKind = 0;
    static const quint16 FinalKind = 3;

    struct Header
    {
        quint16 kind = 0;
        quint16 marker = 0;
        quint16 totalLength = 0;
        quint16 checksum = 0;

        bool endsResponse() const { return kind == LastKind || kind == FinalKind; }
        // A length that a packet can have: the header at least, and no
        // body beyond what one packet carries.
        bool lengthValid() const { return totalLength >= HeaderSize && totalLength <= MaxTotalLength; }
        int bodyLength() const { return int(totalLength) - HeaderSize; }
    };

    // A packet of the given kind and marker around the body, with its total
    // length and checksum filled in. The caller keeps the body within
    // MaxBodySize.
    static QByteArray build(const QByteArray& body, quint16 kind = 0, quint16 marker = RequestMarker);
    // The checksum of a whole packet, its checksum field taken as 0: the
    // ones' complement of the ones' complement sum of its little-endian
    // words, an odd last byte counting as the high byte of a word.
    static quint16 checksum(const QByteArray& packet);
    // Whether a received packet carries the checksum of its bytes; a
    // received 0xFFFF counts as 0.
    static bool checksumMatches(const QByteArray& packet);
    // The fields of the first HeaderSize bytes; the caller checks the size.
    static Header parseHeader(const QByteArray& bytes);
};

} // namespace ZRRigcore

#endif
