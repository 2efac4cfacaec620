#include "dmxchannels.h"

namespace LightTests {

void fillRange(unsigned char* buffer, int startDmx, int endDmx, QRgb rgb)
{
    clipToFrame(startDmx, endDmx);
    for (int c = startDmx; c <= endDmx; ++c)
        buffer[c] = component(rgb, c);
}

} // namespace LightTests
