#ifndef ZRRIGCORE_ZRDMXBOOTLOADSTART_H
#define ZRRIGCORE_ZRDMXBOOTLOADSTART_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxbootloadpacket.h"

namespace ZRRigcore {

// Tells the fixture named by its serial that a firmware image follows.
// Set the serial, then updateChecksum().
class RIGCORE_EXPORT ZRDMX_BootloadStart : public ZRDMX_BootLoadPacket
{
    Q_OBJECT

public:
    ZRDMX_BootloadStart(QObject* parent, bool shortPacket);
};

} // namespace ZRRigcore

#endif
