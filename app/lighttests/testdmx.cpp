/*
 * Keeps an array of channel values that one slot overwrites and that every tick copies out whole.
 */
#include "lighttests/testdmx.h"

#include <cstring>

TestDmx::TestDmx(QObject* parent)
    : Effect(parent)
    , values()
{
    name = tr("TestDmx");
}

int TestDmx::fillBuffer(int* startCode, unsigned char* buffer, int, int, int, bool)
{
    *startCode = 0;
    std::memcpy(buffer, values, sizeof values);
    return LightTests::FrameChannels;
}

void TestDmx::handleDMXValuesChanged(const unsigned char* newDMXValues, int bufferSize)
{
    if (bufferSize < 0 || bufferSize > LightTests::FrameChannels || (bufferSize > 0 && !newDMXValues))
        return;
    // A short update replaces only the leading channels; the rest keep their earlier values.
    if (bufferSize > 0)
        std::memcpy(values, newDMXValues, size_t(bufferSize));
}
