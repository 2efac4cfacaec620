/*
 * Moves a streak along the DMX range and draws it over the background, one tick per fillBuffer
 * call. The range and frame are checked first, so a refused call does not count as a tick; then
 * the position advances if enough ticks have passed, and setStreakBufferFrame draws. A Shade holds
 * a QColor for drawing beside whole degrees and percent for saving, and setShade writes them
 * together.
 */
#include "lighttests/streakeffect.h"

#include "lighttests/dmxchannels.h"
#include "lighttests/hsbunits.h"

StreakEffect::StreakEffect(QObject* parent)
    : Effect(parent)
    , position(0)
    , length(12)
    , startPosition(0)
    , speed(6)
    , tickCounter(0)
{
    name = tr("StreakEffect");
    // Only the drawn colours are set here; the degrees and percent stay 0 until a colour setter
    // runs.
    foreground.color = QColor(0, 0, 0);
    background.color = QColor(0, 2, 0);
}

int StreakEffect::fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                             bool reducedFrame)
{
    if (startDmx > endDmx)
        return -1;
    *startCode = 0;
    if (LightTests::frameCannotHoldRange(endDmx, frameSize, reducedFrame))
        return -1;

    ++tickCounter;
    // Speed 4 gives a threshold of 2, so the streak moves on every third tick.
    if (tickCounter > 6 - speed) {
        position += 3;
        tickCounter = 0;
        if (position > endDmx)
            position = startPosition;
    }
    setStreakBufferFrame(buffer, startDmx, endDmx, frameSize);
    return frameSize;
}

void StreakEffect::setStreakBufferFrame(unsigned char* buffer, int startDmx, int endDmx, int)
{
    if (startDmx > endDmx)
        return;
    LightTests::fillRange(buffer, startDmx, endDmx, background.color.rgb());

    // The part of the streak that runs past the last channel continues at
    // the start of the range. A position below the range stays where it is.
    const int width = endDmx - startDmx + 1;
    const QRgb rgb = foreground.color.rgb();
    for (int j = position; j < position + length; ++j) {
        // With range 0–11, position 9 and length 6, channels 12, 13 and 14 wrap to 0, 1 and 2. The
        // check for a reversed range keeps width at 1 or more, without which the loop would not
        // end.
        int channel = j;
        while (channel > endDmx)
            channel -= width;
        if (channel >= 0 && channel < LightTests::FrameChannels)
            buffer[channel] = LightTests::component(rgb, channel);
    }
}

void StreakEffect::setNodesNumber(int count)
{
    if (position >= count)
        position = startPosition;
}

void StreakEffect::changeSpeed(int value)
{
    speed = value;
}

void StreakEffect::setForegroundColor(qreal hue, qreal saturation, qreal brightness)
{
    setShade(foreground, hue, saturation, brightness);
}

void StreakEffect::setForegroundColor(const QColor& color)
{
    setShade(foreground, color);
}

void StreakEffect::setBackgroundColor(qreal hue, qreal saturation, qreal brightness)
{
    setShade(background, hue, saturation, brightness);
}

void StreakEffect::setBackgroundColor(const QColor& color)
{
    setShade(background, color);
}

QColor* StreakEffect::foregroundColor()
{
    // Writing through this pointer changes what is drawn but not the degrees and percent that are
    // saved.
    return &foreground.color;
}

QColor* StreakEffect::backgroundColor()
{
    return &background.color;
}

void StreakEffect::setShade(Shade& shade, qreal hue, qreal saturation, qreal brightness)
{
    shade.hue = LightTests::hueDegrees(hue);
    shade.saturation = LightTests::percent(saturation);
    shade.brightness = LightTests::percent(brightness);
    shade.color = QColor::fromHsvF(hue, saturation, brightness, 1.0);
}

void StreakEffect::setShade(Shade& shade, const QColor& color)
{
    shade.color = color;
    const QColor hsv = color.toHsv();
    // A grey has no hue: hsvHueF gives -1, which hueDegrees stores as 0.
    shade.hue = LightTests::hueDegrees(hsv.hsvHueF());
    shade.saturation = LightTests::percent(hsv.hsvSaturationF());
    shade.brightness = LightTests::percent(hsv.valueF());
}
