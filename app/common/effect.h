#ifndef VERDALO_EFFECT_H
#define VERDALO_EFFECT_H

#include <QObject>
#include <QString>

// A test effect: fills the DMX frame that the main window sends on every
// tick of its effect timer. An effect knows nothing of controllers, outputs
// or timers; it writes channel values into the buffer it is given and keeps
// what makes it move from tick to tick. Each effect is created with its
// frame as parent and destroyed with it.
class Effect : public QObject
{
    Q_OBJECT

public:
    explicit Effect(QObject* parent);
    ~Effect() override;

    // buffer is the 512-byte frame, zeroed by the caller; startDmx and
    // endDmx are the 0-based, inclusive DMX range; frameSize is the number of
    // bytes the caller will send, reducedFrame whether that size comes from
    // the range control. The effect may set the start code. The result is
    // the number of bytes to send, or -1 when nothing is to be sent.
    virtual int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                           bool reducedFrame) = 0;

protected:
    // Set by each effect's constructor to its class name.
    QString name;
};

#endif
