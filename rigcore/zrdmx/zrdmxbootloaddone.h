#ifndef ZRRIGCORE_ZRDMXBOOTLOADDONE_H
#define ZRRIGCORE_ZRDMXBOOTLOADDONE_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxbootloadpacket.h"

namespace ZRRigcore {

// Tells the fixture named by its serial that the firmware image is complete.
// Set the serial, then updateChecksum().
class RIGCORE_EXPORT ZRDMX_BootloadDone : public ZRDMX_BootLoadPacket
{
    Q_OBJECT

public:
    ZRDMX_BootloadDone(QObject* parent, bool shortPacket);
};

} // namespace ZRRigcore

#endif
