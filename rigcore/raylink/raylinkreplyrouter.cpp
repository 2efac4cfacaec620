/*
 * Hands the endpoint's fixture scan and EEPROM replies to the devices filed under the replying
 * address. An endpoint signal enters through a connection made in the constructor, and deliver
 * looks up the receivers and calls their handlers. Two maps, address to devices and device to
 * address, change together in file and withdraw. Devices reached by a serial list have their
 * updates held until the whole reply has been read.
 */
#include "raylink/raylinkreplyrouter.h"

#include "raylink/raylink.h"
#include "raylink/raylinkdevice.h"

#include <utility>

namespace ZRRigcore {

// The router is a direct child of its endpoint, so a later call finds the one made first and the
// endpoint deletes it.
RaylinkReplyRouter* RaylinkReplyRouter::of(Raylink* endpoint)
{
    if (!endpoint)
        return nullptr;
    if (auto* existing = endpoint->findChild<RaylinkReplyRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new RaylinkReplyRouter(endpoint);
}

RaylinkReplyRouter::RaylinkReplyRouter(Raylink* endpoint)
    : QObject(endpoint)
    , listened(endpoint)
{
    connect(endpoint, &Raylink::signalBlinkScanResponse, this, [this](quint32 ip, quint32 sn) {
        deliver(ip, [&](RaylinkDevice* device) { device->handleDiscoverFixtureResponse(ip, sn); });
    });
    connect(endpoint, &Raylink::signalCAScanResponse, this, [this](quint32 ip, uchar first, uchar second) {
        deliver(ip, [&](RaylinkDevice* device) { device->handleDiscoverFixtureResponse(ip, first, second); });
    });
    connect(endpoint, &Raylink::signalBlinkScan2SNResponse, this,
            [this](quint32 ip, uchar portNum, uchar snCount, quint32* snArray) {
                deliver(ip, [&](RaylinkDevice* device) {
                    holdUntilListEnd(device);
                    device->handleDiscoverFixtureSNResponse(ip, portNum, snCount, snArray);
                });
            });
    // Emitted once after the last entry, also when the list was cut short, so holds end with the
    // reply.
    connect(endpoint, &Raylink::signalBlinkScan2Response, this, &RaylinkReplyRouter::releaseHeld);
    connect(endpoint, &Raylink::signalBlinkEEReadResponse, this,
            [this](quint32 ip, quint32 sn, uchar addr, uchar b) {
                deliver(ip, [&](RaylinkDevice* device) { device->handleEEPROMReply(ip, sn, addr, b); });
            });
}

void RaylinkReplyRouter::file(RaylinkDevice* device, quint32 address)
{
    const auto filed = filedAddress.constFind(device);
    if (filed != filedAddress.constEnd()) {
        if (*filed == address)
            return;
        // Leaves the old address first, so a device is never listed under two; this invalidates
        // the iterator filed.
        withdraw(device);
    }
    devicesByAddress[address].append(device);
    filedAddress.insert(device, address);
}

// Must run before a filed device is deleted, because the lists keep plain pointers.
void RaylinkReplyRouter::withdraw(RaylinkDevice* device)
{
    const auto filed = filedAddress.find(device);
    if (filed == filedAddress.end())
        return;
    const auto list = devicesByAddress.find(*filed);
    if (list != devicesByAddress.end()) {
        list->removeOne(device);
        if (list->isEmpty())
            devicesByAddress.erase(list);
    }
    filedAddress.erase(filed);
}

void RaylinkReplyRouter::holdUntilListEnd(Device* device)
{
    // Outside a list no closing signal would follow to release the hold.
    if (!device || !listened->readingScanList())
        return;
    // One hold per device: serial lists for ports 1 and 2 give two calls but a single release.
    for (const QPointer<Device>& already : qAsConst(held)) {
        if (already == device)
            return;
    }
    device->holdUpdates();
    held.append(device);
}

void RaylinkReplyRouter::releaseHeld()
{
    // Emptied first, so holds taken while releasing go into a fresh list.
    const QVector<QPointer<Device>> releasing = std::exchange(held, {});
    for (const QPointer<Device>& device : releasing) {
        if (device)
            device->releaseUpdates();
    }
}

template <typename Deliver>
void RaylinkReplyRouter::deliver(quint32 address, Deliver handOver)
{
    // A receiver may start a discovery, which can delete devices or move
    // them: each is asked for only while it is still filed here.
    const QVector<RaylinkDevice*> receivers = devicesByAddress.value(address);
    for (RaylinkDevice* device : receivers) {
        if (filedAddress.contains(device))
            handOver(device);
    }
}

} // namespace ZRRigcore
