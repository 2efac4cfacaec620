#ifndef ZRRIGCORE_RDMCODEC_H
#define ZRRIGCORE_RDMCODEC_H

#include "rigcoreexport.h"

#include <QtGlobal>

namespace ZRRigcore {

// Builds RDM requests and reads RDM replies. A reply is read only within
// the bytes that arrived: every length it announces is checked against them
// before anything behind it is read.
class RIGCORE_EXPORT RdmCodec
{
public:
    struct Request {
        quint64 destination = 0;
        quint64 source = 0;
        quint8 transaction = 0;
        quint8 commandClass = 0;
        quint16 parameterId = 0;
        const uchar* data = nullptr;
        int dataLength = 0;
    };

    // What a valid reply carries. data points into the reply.
    struct Reply {
        quint8 responseType = 0;
        const uchar* data = nullptr;
        int dataLength = 0;
    };

    // Writes the whole message, checksum included, into out, which holds
    // RdmProtocol::MaxMessageSize bytes; returns its size, or 0 when the
    // parameter data does not fit a message.
    static int build(uchar* out, const Request& request);

    // True when the reply is the answer to request from the interface whose
    // UID the request carried as its source, of the reply class given.
    static bool validate(const uchar* reply, int received, const Request& request, quint8 replyClass,
                         Reply& result);

    // The UID of a discovery reply; false when none decodes.
    static bool decodeDiscoveryReply(const uchar* reply, int received, quint64& uid);

    static quint16 checksum(const uchar* bytes, int length);
    static void writeUid(uchar* out, quint64 uid);
    static quint64 readUid(const uchar* bytes);
};

} // namespace ZRRigcore

#endif
