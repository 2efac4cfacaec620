/*
 * Keeps one RGB colour and writes it over the DMX range on each fillBuffer call. The setters scale
 * their component before storing it, so fillBuffer and getColor use the same scaled values.
 */
#include "lighttests/solidcoloreffect.h"

#include "lighttests/dmxchannels.h"

SolidColorEffect::SolidColorEffect(QObject* parent)
    : Effect(parent)
    , level(255)
    , red(62)
    , green(255)
    , blue(62)
{
    name = tr("SolidColorEffect");
}

int SolidColorEffect::fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                                 bool reducedFrame)
{
    *startCode = 0;
    if (LightTests::frameCannotHoldRange(endDmx, frameSize, reducedFrame))
        return -1;
    // A reversed range writes nothing and still sends, so the lights go dark.
    LightTests::fillRange(buffer, startDmx, endDmx, qRgb(red, green, blue));
    return frameSize;
}

void SolidColorEffect::setRed(int value)
{
    red = scaled(value);
}

void SolidColorEffect::setGreen(int value)
{
    green = scaled(value);
}

void SolidColorEffect::setBlue(int value)
{
    blue = scaled(value);
}

QColor SolidColorEffect::getColor()
{
    return QColor(red, green, blue, 255);
}

int SolidColorEffect::scaled(int value) const
{
    // The product is formed first, in double, so no fraction is lost before the cast; at level
    // 255, 200 stays 200.
    return static_cast<int>(static_cast<double>(value) * level / 255.0);
}
