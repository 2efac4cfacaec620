#ifndef VERDALO_TESTDMX_H
#define VERDALO_TESTDMX_H

#include "common/effect.h"
#include "lighttests/dmxchannels.h"

// The channel test: sends the 512 values it was last given, on every tick,
// whatever the DMX range.
class TestDmx : public Effect
{
    Q_OBJECT

public:
    explicit TestDmx(QObject* parent);

    // Copies the stored values over the whole buffer and answers 512.
    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override;

public Q_SLOTS:
    // Takes bufferSize bytes (0 to 512) as the first channels' values; any
    // other size is ignored.
    void handleDMXValuesChanged(const unsigned char* newDMXValues, int bufferSize);

private:
    unsigned char values[LightTests::FrameChannels];
};

#endif
