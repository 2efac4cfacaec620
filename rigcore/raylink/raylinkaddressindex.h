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
// The index learns of a new address only from its owner: the factory files
// a device whenever it gives it an address, and refreshes it on every
// updated(uid) of the device, which a write of the address by the device
// itself emits. A device that has gone from its address is withdrawn: it
// keeps its address text, yet replies from there are no longer its own.
class RaylinkAddressIndex
{
public:
    // Files the device under its current address, moving it when the
    // address has changed since it was last filed.
    void update(RaylinkDevice* device);
    // Moves a filed device whose address has changed; true when it did. A
    // withdrawn device stays withdrawn.
    bool refresh(RaylinkDevice* device);
    // Takes the device out of the index. It does not read the device, so it
    // serves a device that is being destroyed.
    void withdraw(const RaylinkDevice* device);
    // The device filed first under the address text; null when none.
    RaylinkDevice* first(const QString& addressText) const;
    // The same, passing over one device.
    RaylinkDevice* firstOther(const QString& addressText, const RaylinkDevice* except) const;

private:
    QHash<QString, QVector<RaylinkDevice*>> devicesByAddress;
    QHash<const RaylinkDevice*, QString> filedAddress;
};

} // namespace ZRRigcore

#endif
