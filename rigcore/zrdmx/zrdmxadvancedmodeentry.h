#ifndef ZRRIGCORE_ZRDMXADVANCEDMODEENTRY_H
#define ZRRIGCORE_ZRDMXADVANCEDMODEENTRY_H

#include "rigcoreexport.h"

#include "zrdmx/zrdmx.h"

namespace ZRRigcore {

// The frame that puts every fixture on an output into advanced mode: the
// fixtures' unlock payload, without a check byte. Complete after
// construction.
class RIGCORE_EXPORT ZRDMX_AdvancedModeEntry : public ZRDMX
{
    Q_OBJECT

public:
    explicit ZRDMX_AdvancedModeEntry(QObject* parent = nullptr);
};

} // namespace ZRRigcore

#endif
