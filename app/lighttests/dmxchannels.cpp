#include "lighttests/dmxchannels.h"

namespace LightTests {

void fillRange(unsigned char* buffer, int startDmx, int endDmx, QRgb rgb)
{
    clipToFrame(startDmx, endDmx);
    if (startDmx > endDmx)
        return;
    // Walks the components in step with the channels instead of dividing
    // for every channel.
    const unsigned char components[3] = {component(rgb, 0), component(rgb, 1), component(rgb, 2)};
    int which = startDmx % 3;
    for (int c = startDmx; c <= endDmx; ++c) {
        buffer[c] = components[which];
        if (++which == 3)
            which = 0;
    }
}

} // namespace LightTests
