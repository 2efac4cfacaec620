#ifndef VERDALO_SOLIDCOLOREFFECT_H
#define VERDALO_SOLIDCOLOREFFECT_H

#include "common/effect.h"

#include <QColor>

// One fixed colour on every channel of the DMX range.
class SolidColorEffect : public Effect
{
    Q_OBJECT

public:
    explicit SolidColorEffect(QObject* parent);

    // Writes the colour over the range and answers frameSize; -1 when a frame
    // that is not reduced cannot hold the last channel.
    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override;

    // Each component is value × level / 255 (0–255 in, truncated).
    void setRed(int value);
    void setGreen(int value);
    void setBlue(int value);

public Q_SLOTS:
    QColor getColor();

private:
    int scaled(int value) const;

    int level;
    int red;
    int green;
    int blue;
};

#endif
