#ifndef VERDALO_TESTS_RDMBYTES_H
#define VERDALO_TESTS_RDMBYTES_H

#include "enttec/rdmprotocol.h"

#include <QByteArray>

namespace Verdalo {
namespace Testing {

// Fields read out of an RDM message the simulated line and its responders
// were sent; the caller has checked the message is long enough.
namespace RdmBytes {

inline quint64 uidAt(const QByteArray& bytes, int offset)
{
    quint64 uid = 0;
    for (int i = 0; i < ZRRigcore::RdmProtocol::UidSize; ++i)
        uid = (uid << 8) | quint8(bytes[offset + i]);
    return uid;
}

inline quint16 pidOf(const QByteArray& message)
{
    using ZRRigcore::RdmProtocol::OffParameterId;
    return quint16((quint8(message[OffParameterId]) << 8) | quint8(message[OffParameterId + 1]));
}

} // namespace RdmBytes
} // namespace Testing
} // namespace Verdalo

#endif
