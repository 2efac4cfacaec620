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
        auto previous = devicesByAddress.find(filed.value());
        if (previous != devicesByAddress.end()) {
            previous->removeOne(device);
            if (previous->isEmpty())
                devicesByAddress.erase(previous);
        }
    }
    QVector<RaylinkDevice*>& sharing = devicesByAddress[address];
    sharing.insert(std::upper_bound(sharing.begin(), sharing.end(), device, createdEarlier), device);
    filedAddress.insert(device, address);
}

RaylinkDevice* RaylinkAddressIndex::first(const QString& addressText) const
{
    const auto found = devicesByAddress.constFind(addressText);
    return found == devicesByAddress.constEnd() || found->isEmpty() ? nullptr : found->first();
}

} // namespace ZRRigcore
