#ifndef ZRRIGCORE_ZRDMXADVANCEDMODESAVESECTOR_H
#define ZRRIGCORE_ZRDMXADVANCEDMODESAVESECTOR_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmxadvancedmodepacket.h"

namespace ZRRigcore {

// Makes the fixtures in advanced mode store one EEPROM sector, so that what
// was written survives a reset. Built for sector 0; setSector chooses another.
class RIGCORE_EXPORT ZRDMX_AdvancedModeSaveSector : public ZRDMX_AdvancedModePacket
{
    Q_OBJECT

public:
    explicit ZRDMX_AdvancedModeSaveSector(QObject* parent = nullptr);

    void setSector(uchar sector);
};

} // namespace ZRRigcore

#endif
