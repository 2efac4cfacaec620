#ifndef VERDALO_STREAKEFFECT_H
#define VERDALO_STREAKEFFECT_H

#include "common/effect.h"

#include <QColor>

// A streak of one colour running over a background colour, one RGB pixel
// (three channels) per step; past the last channel of the range it starts
// again at the start position.
class StreakEffect : public Effect
{
    Q_OBJECT

public:
    explicit StreakEffect(QObject* parent);

    // One tick: moves the streak when its speed says so and draws it. A
    // reversed range answers -1 and nothing moves; so does a frame that is
    // not reduced and cannot hold the last channel.
    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override;

    // Fractions 0–1; the stored degrees and percent are rounded.
    virtual void setForegroundColor(qreal hue, qreal saturation, qreal brightness);
    virtual void setForegroundColor(const QColor& color);
    virtual void setBackgroundColor(qreal hue, qreal saturation, qreal brightness);
    virtual void setBackgroundColor(const QColor& color);
    virtual QColor* foregroundColor();
    virtual QColor* backgroundColor();

    // The frame places the streak itself: its length in channels (3 × the
    // pixels), where it is now, and where it returns to.
    void setLength(int channels) { length = channels; }
    void setPosition(int channel) { position = channel; }
    void setStartPosition(int channel) { startPosition = channel; }
    int streakLength() const { return length; }
    int streakPosition() const { return position; }
    int streakStartPosition() const { return startPosition; }
    int streakSpeed() const { return speed; }

    // The colours as last set, in whole degrees and percent: what the frame
    // saves and gives back on the next start.
    int foregroundHue() const { return foreground.hue; }
    int foregroundSaturation() const { return foreground.saturation; }
    int foregroundBrightness() const { return foreground.brightness; }
    int backgroundHue() const { return background.hue; }
    int backgroundSaturation() const { return background.saturation; }
    int backgroundBrightness() const { return background.brightness; }

public Q_SLOTS:
    // When the streak stands at or beyond channel count, it goes back to its
    // start position.
    void setNodesNumber(int count);
    // 1 (one step every 6 ticks) to 6 (every tick); kept as given.
    void changeSpeed(int value);
    // Draws background and streak over the range without moving the streak.
    void setStreakBufferFrame(unsigned char* buffer, int startDmx, int endDmx, int frameSize);

private:
    struct Shade
    {
        QColor color;
        int hue = 0;
        int saturation = 0;
        int brightness = 0;
    };

    static void setShade(Shade& shade, qreal hue, qreal saturation, qreal brightness);
    static void setShade(Shade& shade, const QColor& color);

    int position;
    int length;
    int startPosition;
    int speed;
    int tickCounter;
    Shade foreground;
    Shade background;
};

#endif
