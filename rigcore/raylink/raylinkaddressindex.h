#ifndef ZRRIGCORE_RAYLINKADDRESSINDEX_H
#define ZRRIGCORE_RAYLINKADDRESSINDEX_H

#include <QHash>
#include <QString>
#include <QVector>

namespace ZRRigcore {

class RaylinkDevice;

// Finds the Raylink device that a reply's address names without walking
// every device: each device is filed under its address text, and where
// several share one the earliest created (lowest uid) is found first.
//
// The index learns of a new address only through update(); whoever changes
// a device's address calls it (the factory does for the replies it applies,
// and for every updated(uid) of its devices, which a write of the address
// emits).
class RaylinkAddressIndex
{
public:
    // Files the device under its current address, moving it when the
    // address has changed since it was last filed.
    void update(RaylinkDevice* device);
    // The device filed first under the address text; null when none.
    RaylinkDevice* first(const QString& addressText) const;

private:
    QHash<QString, QVector<RaylinkDevice*>> devicesByAddress;
    QHash<const RaylinkDevice*, QString> filedAddress;
};

} // namespace ZRRigcore

#endif
