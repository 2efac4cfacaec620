#ifndef ZRRIGCORE_DEVICEVARIABLES_H
#define ZRRIGCORE_DEVICEVARIABLES_H

#include "rigcoreexport.h"

#include <QMetaType>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

namespace ZRRigcore {

class RaylinkDevice;

// The device variables a Raylink model mirrors as named properties: per
// variable its property name, the property's type, the id its value is read
// under and the id a write goes to, and the value last read with the flag
// that tells whether it has been read at all.
//
// A device answers every GetValue with a 32-bit unsigned value, so that is
// what is kept; each property presents it in its own type.
class RIGCORE_EXPORT DeviceVariables
{
public:
    struct Entry
    {
        const char* name;      // the property, and the name its value is announced under
        int type;              // QMetaType of the property: Double, LongLong or UInt
        quint32 initial;
        quint16 readId;
        int writeId;           // NotWritable for values the device only reports
        bool flagged;          // whether a flag tells that the value has been read
    };
    static const int NotWritable = -1;

    template <int N>
    explicit DeviceVariables(const Entry (&table)[N])
        : DeviceVariables(table, N)
    {
    }
    DeviceVariables(const Entry* table, int count);

    // The entry whose value arrives under this id; -1 when there is none.
    int indexOfReadId(quint16 readId) const;
    const Entry& entry(int index) const { return table[index]; }

    quint32 stored(int index) const { return values.at(index); }
    qreal real(int index) const { return qreal(values.at(index)); }
    qlonglong integer(int index) const { return qlonglong(values.at(index)); }
    // The stored value in the property's type.
    QVariant value(int index) const;

    bool queried(int index) const { return flags.at(index); }
    void setQueried(int index, bool on) { flags[index] = on; }

    // A reply has brought the value: it is stored, its flag (if it has one)
    // set, and it is announced with the device's updated(uid, name, value).
    void take(RaylinkDevice& device, int index, quint32 value);
    // take() for the entry read under this id; an id of no entry is ignored.
    void takeReply(RaylinkDevice& device, quint16 readId, quint32 value);

    // Sends the value to the device under the entry's write id. The stored
    // value stays until the device reports the new one; the flag is cleared
    // whether or not the request went out. The device keeps the low 32 bits.
    bool write(RaylinkDevice& device, int index, quint64 value);
    // A write from a property of floating-point type: the value cut to a
    // whole number, as truncated() gives it.
    bool writeTruncated(RaylinkDevice& device, int index, qreal value);

    // The whole-number part of a value. Values beyond the 64-bit range (and
    // NaN), for which the plain conversion is undefined, give the nearest
    // 64-bit number (0 for NaN).
    static qint64 truncated(qreal value);

private:
    const Entry* table;
    int count;
    QVector<quint32> values;
    QVector<bool> flags;
};

} // namespace ZRRigcore

#endif
