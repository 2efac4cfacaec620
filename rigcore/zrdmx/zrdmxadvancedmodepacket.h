#ifndef ZRRIGCORE_ZRDMXADVANCEDMODEPACKET_H
#define ZRRIGCORE_ZRDMXADVANCEDMODEPACKET_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmx.h"

namespace ZRRigcore {

// A checksummed advanced-mode frame: command, check byte, command data, sent
// with a start code that carries the payload length. A fixture in advanced
// mode ignores a frame whose bytes do not add up, so every change of the
// payload ends with updateChecksum().
class RIGCORE_EXPORT ZRDMX_AdvancedModePacket : public ZRDMX
{
    Q_OBJECT

public:
    explicit ZRDMX_AdvancedModePacket(QObject* parent = nullptr);

    void setCommand(uchar command);
    void updateChecksum();

protected:
    // Sets the start code for the present payload length and the check byte.
    void complete();
};

} // namespace ZRRigcore

#endif
