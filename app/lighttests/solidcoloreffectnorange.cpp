/*
 * Passes channels 0 to 511 to the base class in place of the caller's range, so an unreduced frame
 * that cannot hold channel 511 answers -1.
 */
#include "lighttests/solidcoloreffectnorange.h"

#include "lighttests/dmxchannels.h"

SolidColorEffectNoRange::SolidColorEffectNoRange(QObject* parent)
    : SolidColorEffect(parent)
{
    name = tr("SolidColorEffectNoRange");
}

int SolidColorEffectNoRange::fillBuffer(int* startCode, unsigned char* buffer, int, int, int frameSize,
                                        bool reducedFrame)
{
    return SolidColorEffect::fillBuffer(startCode, buffer, 0, LightTests::FrameChannels - 1, frameSize,
                                        reducedFrame);
}
