#ifndef VERDALO_DMXCHANNELS_H
#define VERDALO_DMXCHANNELS_H

#include <QColor>

// Channel arithmetic shared by the test effects.
namespace LightTests {

// The frame the main window hands an effect is always this long.
const int FrameChannels = 512;

// The component a colour effect writes into channel c: red, green or blue by
// the channel's absolute index mod 3, so a fixture whose first channel is a
// multiple of 3 shows the colour whatever the DMX range.
inline unsigned char component(QRgb rgb, int channel)
{
    switch (channel % 3) {
    case 0:
        return static_cast<unsigned char>(qRed(rgb));
    case 1:
        return static_cast<unsigned char>(qGreen(rgb));
    default:
        return static_cast<unsigned char>(qBlue(rgb));
    }
}

// A frame that is not reduced must hold the last channel of the range;
// otherwise the colour effects send nothing. The comparison is against the
// last channel itself, not the channel count.
inline bool frameCannotHoldRange(int endDmx, int frameSize, bool reducedFrame)
{
    return frameSize < endDmx && !reducedFrame;
}

// Narrows a range to the channels of the buffer, so no range, however it was
// set, writes outside the 512 bytes.
inline void clipToFrame(int& startDmx, int& endDmx)
{
    if (startDmx < 0)
        startDmx = 0;
    if (endDmx > FrameChannels - 1)
        endDmx = FrameChannels - 1;
}

// Writes one colour over every channel of the range (nothing when the range
// is reversed).
void fillRange(unsigned char* buffer, int startDmx, int endDmx, QRgb rgb);

} // namespace LightTests

#endif
