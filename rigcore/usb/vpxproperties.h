#ifndef ZRRIGCORE_VPXPROPERTIES_H
#define ZRRIGCORE_VPXPROPERTIES_H

#include "rigcoreexport.h"

#include <QList>
#include <QString>

namespace ZRRigcore {

// The compact controller's named properties: which resource each one reads
// and writes, the keys of the list read back, and the keys of the list
// written with the kind of JSON value each entry becomes. The order of a
// written list is the order of its keys in the body.
class RIGCORE_EXPORT VpxProperties
{
public:
    enum class Value {
        // An entry read as a decimal integer (0 when it is not one).
        Integer,
        // An entry written as a JSON string.
        Text,
        // An entry that must already be a JSON number (a colour value).
        Number,
    };

    struct WrittenKey
    {
        const char* key;
        Value value;
    };

    struct Property
    {
        const char* name;
        // The resource of its requests (the catalogue's name, without ".json").
        const char* resource;
        QList<const char*> readKeys;
        QList<WrittenKey> writtenKeys;
    };

    static const char* const Status;
    static const char* const Playback;
    static const char* const FixedColor;
    static const char* const FixedWhite;
    static const char* const RandomColor;
    static const char* const ColorWash;
    static const char* const ChasingRainbow;
    static const char* const CustomRainbow;

    // The playback's keys: what plays and what the player's output shows.
    static const char* const ActiveEffectKey;
    static const char* const OutputStreamKey;
    // The output stream of the player's own effect; frames are refused then.
    static const char* const ActiveEffectStream;

    // The status and playback rows, then the six effects in the
    // catalogue's order.
    static const QList<Property>& all();
    // The row of a property name, null for another name.
    static const Property* find(const QString& name);
};

} // namespace ZRRigcore

#endif
