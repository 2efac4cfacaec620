/*
 * Keeps two hashes in step: address text to the devices sharing it, and device to the text it was
 * filed under. The second lets a device be moved or withdrawn after its own text has changed.
 * Listed devices are read for their uid when another joins them, so each must be withdrawn before
 * it is destroyed.
 */
#include "raylink/raylinkaddressindex.h"

#include "raylink/raylinkdevice.h"

#include <algorithm>

namespace ZRRigcore {

namespace {

bool createdEarlier(const RaylinkDevice* a, const RaylinkDevice* b)
{
    return a->getUid() < b->getUid();
}

} // namespace

void RaylinkAddressIndex::update(RaylinkDevice* device)
{
    const QString address = device->ipText();
    const auto filed = filedAddress.constFind(device);
    if (filed != filedAddress.constEnd()) {
        if (filed.value() == address)
            return;
        withdraw(device);
    }
    QVector<RaylinkDevice*>& sharing = devicesByAddress[address];
    // Keeps the list in uid order: 5 joining 3 and 9 goes between them, and lookups take the
    // front.
    sharing.insert(std::upper_bound(sharing.begin(), sharing.end(), device, createdEarlier), device);
    filedAddress.insert(device, address);
}

bool RaylinkAddressIndex::refresh(RaylinkDevice* device)
{
    const auto filed = filedAddress.constFind(device);
    if (filed == filedAddress.constEnd() || filed.value() == device->ipText())
        return false;
    update(device);
    return true;
}

void RaylinkAddressIndex::withdraw(const RaylinkDevice* device)
{
    const auto filed = filedAddress.find(device);
    if (filed == filedAddress.end())
        return;
    auto sharing = devicesByAddress.find(filed.value());
    if (sharing != devicesByAddress.end()) {
        // The cast only matches the list's element type; the pointer is compared, not followed.
        sharing->removeOne(const_cast<RaylinkDevice*>(device));
        if (sharing->isEmpty())
            devicesByAddress.erase(sharing);
    }
    // Erased last, because the lookup above still needs its text.
    filedAddress.erase(filed);
}

RaylinkDevice* RaylinkAddressIndex::first(const QString& addressText) const
{
    return firstOther(addressText, nullptr);
}

RaylinkDevice* RaylinkAddressIndex::firstOther(const QString& addressText, const RaylinkDevice* except) const
{
    const auto found = devicesByAddress.constFind(addressText);
    if (found == devicesByAddress.constEnd())
        return nullptr;
    for (RaylinkDevice* device : *found) {
        if (device != except)
            return device;
    }
    return nullptr;
}

} // namespace ZRRigcore
