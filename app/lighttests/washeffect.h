#ifndef VERDALO_WASHEFFECT_H
#define VERDALO_WASHEFFECT_H

#include "common/effect.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// A colour wash (one colour on every channel, turning round the hue circle)
// or a rainbow (each RGB pixel a fixed hue step ahead of the one before).
// Its clock advances by the effect timer's interval on every tick: the
// interval stored in the settings when it is made, and then the one it is
// told whenever the interval changes (the settings are not read per tick).
class WashEffect : public Effect
{
    Q_OBJECT

public:
    explicit WashEffect(QObject* parent);

    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override;

    // The widget whose background shows the colour of the last channel
    // written; not owned.
    virtual void setPreviewWidget(QWidget* widget);
    // Seconds for one turn of the hue circle; a value below 1 runs as 1.
    virtual void setCycleTime(int seconds);
    // Hue step from one RGB pixel to the next in rainbow mode.
    virtual void setHueChange(int degrees);
    virtual void setSaturation(int percent);
    virtual void setBrightness(int percent);
    virtual void setRainbow(bool on);
    // The effect timer's interval from the next tick on.
    void setTickInterval(int milliseconds);

private:
    void showPreview(const QColor& color);

    int cycleTime;
    int hueChange;
    int saturation;
    int brightness;
    bool rainbow;
    QPointer<QWidget> previewWidget;
    // Milliseconds, never reset: 64 bits keep the phase right however long
    // the program runs.
    qint64 elapsed;
    int tickInterval;
    QColor currentColor;
};

#endif
