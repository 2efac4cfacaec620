/*
 * Computes each tick's colours from a running clock: fillBuffer adds the timer interval, turns the
 * elapsed time into a place on the hue circle, and writes one colour or a chain of hue steps over
 * the channel range. The setters only store values, which the next tick picks up.
 */
#include "lighttests/washeffect.h"

#include "common/storedtimerinterval.h"
#include "lighttests/dmxchannels.h"

#include <QPalette>

WashEffect::WashEffect(QObject* parent)
    : Effect(parent)
    , cycleTime(4)
    , hueChange(10)
    , saturation(100)
    , brightness(100)
    , rainbow(false)
    , elapsed(0)
    , tickInterval(storedTimerInterval())
{
    name = tr("WashEffect");
}

int WashEffect::fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                           bool reducedFrame)
{
    if (LightTests::frameCannotHoldRange(endDmx, frameSize, reducedFrame))
        return -1;
    *startCode = 0;

    elapsed += tickInterval;
    const qint64 period = qint64(qMax(cycleTime, 1)) * 1000;
    // The remainder keeps the phase below 1: with a cycle of 4 seconds, 5000 ms leave 1000 of
    // 4000, a quarter turn.
    const qreal phase = double(elapsed % period) / double(period);
    const qreal s = saturation / 100.0;
    const qreal v = brightness / 100.0;
    currentColor = QColor::fromHsvF(phase, s, v, 1.0);

    if (!rainbow) {
        LightTests::fillRange(buffer, startDmx, endDmx, currentColor.rgb());
        showPreview(currentColor);
        return frameSize;
    }

    // The step comes before the pixel is drawn: the first whole pixel is
    // already one step ahead of the wash's phase.
    QColor color = currentColor;
    QRgb rgb = color.rgb();
    qreal hue = phase;
    LightTests::clipToFrame(startDmx, endDmx);
    for (int c = startDmx; c <= endDmx; ++c) {
        // A range that starts inside a pixel, say at index 4, keeps the wash colour for 4 and 5
        // and takes its first step at 6.
        if (c % 3 == 0) {
            hue += hueChange / 360.0;
            // One subtraction is enough for steps of up to 360 degrees.
            if (hue >= 1.0)
                hue -= 1.0;
            color = QColor::fromHsvF(hue, s, v, 1.0);
            rgb = color.rgb();
        }
        buffer[c] = LightTests::component(rgb, c);
    }
    showPreview(color);
    return frameSize;
}

void WashEffect::showPreview(const QColor& color)
{
    // The QPointer turns null when the widget is destroyed, so the effect may outlive it.
    if (!previewWidget)
        return;
    QPalette palette = previewWidget->palette();
    palette.setBrush(QPalette::Window, QBrush(color));
    previewWidget->setPalette(palette);
    previewWidget->update();
}

void WashEffect::setPreviewWidget(QWidget* widget)
{
    previewWidget = widget;
}

void WashEffect::setCycleTime(int seconds)
{
    cycleTime = seconds;
}

void WashEffect::setHueChange(int degrees)
{
    hueChange = degrees;
}

void WashEffect::setSaturation(int percent)
{
    saturation = percent;
}

void WashEffect::setBrightness(int percent)
{
    brightness = percent;
}

void WashEffect::setRainbow(bool on)
{
    rainbow = on;
}

void WashEffect::setTickInterval(int milliseconds)
{
    tickInterval = milliseconds;
}
