#ifndef ZRRIGCORE_ZRDMXADVANCEDMODERESET_H
#define ZRRIGCORE_ZRDMXADVANCEDMODERESET_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxadvancedmodepacket.h"

namespace ZRRigcore {

// Resets every fixture on the output that is in advanced mode. Complete
// after construction.
class RIGCORE_EXPORT ZRDMX_AdvancedModeReset : public ZRDMX_AdvancedModePacket
{
    Q_OBJECT

public:
    explicit ZRDMX_AdvancedModeReset(QObject* parent = nullptr);
};

} // namespace ZRRigcore

#endif
