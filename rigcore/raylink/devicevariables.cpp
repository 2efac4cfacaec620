/*
 * Keeps one raw 32-bit value and one read flag per row of a table that it holds by pointer, so the
 * table must outlive the object. Replies enter through takeReply(), which finds the row by read id
 * and passes it to take(); write() sends to the row's write id and leaves the stored value alone.
 */
#include "raylink/devicevariables.h"

#include "raylink/raylinkdevice.h"

#include <cmath>
#include <limits>

namespace ZRRigcore {

qint64 DeviceVariables::truncated(qreal value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts.
    const qreal limit = 9223372036854775808.0;
    // The largest qint64 is 2^63 - 1, so 2^63 itself must be caught here, while -2^63 still
    // converts and is let through below.
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

DeviceVariables::DeviceVariables(const Entry* entries, int entryCount)
    : table(entries)
    , count(entryCount)
    , values(entryCount)
    , flags(entryCount, false)
{
    for (int i = 0; i < count; ++i)
        values[i] = table[i].initial;
}

int DeviceVariables::indexOfReadId(quint16 readId) const
{
    for (int i = 0; i < count; ++i) {
        if (table[i].readId == readId)
            return i;
    }
    return -1;
}

QVariant DeviceVariables::value(int index) const
{
    switch (table[index].type) {
    case QMetaType::Double:
        return QVariant(real(index));
    case QMetaType::LongLong:
        return QVariant(integer(index));
    default:
        return QVariant(stored(index));
    }
}

void DeviceVariables::take(RaylinkDevice& device, int index, quint32 value)
{
    // Value and flag are set before the announcement, so a listener that reads them back finds the
    // new state.
    values[index] = value;
    if (table[index].flagged)
        flags[index] = true;
    device.emitPropertyUpdate(QString::fromLatin1(table[index].name), this->value(index));
}

void DeviceVariables::takeReply(RaylinkDevice& device, quint16 readId, quint32 value)
{
    const int index = indexOfReadId(readId);
    if (index >= 0)
        take(device, index, value);
}

bool DeviceVariables::write(RaylinkDevice& device, int index, quint64 value)
{
    flags[index] = false;
    const int id = table[index].writeId;
    if (id == NotWritable)
        return false;
    return device.setValue(static_cast<unsigned short>(id), value);
}

bool DeviceVariables::writeTruncated(RaylinkDevice& device, int index, qreal value)
{
    // A negative value wraps: -1.5 is cut to -1 and goes out as 2^64 - 1, whose low 32 bits are
    // 0xFFFFFFFF.
    return write(device, index, static_cast<quint64>(truncated(value)));
}

} // namespace ZRRigcore
