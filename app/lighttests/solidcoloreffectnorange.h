#ifndef VERDALO_SOLIDCOLOREFFECTNORANGE_H
#define VERDALO_SOLIDCOLOREFFECTNORANGE_H

#include "lighttests/solidcoloreffect.h"

// The solid colour on all 512 channels, whatever the DMX range: the supply
// configuration lights every node of a supply in its test colour. It keeps
// the meta-object of SolidColorEffect (no Q_OBJECT of its own), so scripts
// and the toolkit see it as one.
class SolidColorEffectNoRange : public SolidColorEffect
{
public:
    explicit SolidColorEffectNoRange(QObject* parent);

    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override;
};

#endif
