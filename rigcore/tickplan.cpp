#include "tickplan.h"

#include "device.h"
#include "raylink/raylinkdevice.h"
#include "rigcoreexport.h"

#include <utility>

namespace ZRRigcore {

void TickPlan::bringUpToDate(const QList<int>& uids, int portIndex, const QHash<int, Device*>& registry,
                             quint64 registryRevision)
{
    portIndex = qMax(portIndex, -1);
    // An equal list in another copy keeps the plan.
    if (!made || portIndex != plannedPortIndex || !(uids.isSharedWith(plannedUids) || uids == plannedUids)
        || registryRevision != plannedRegistry) {
        plannedUids = uids;
        plannedPortIndex = portIndex;
        plannedRegistry = registryRevision;
        plannedDevices = Device::anyOutputRevision();
        makeAnew(uids, registry);
        made = true;
        return;
    }
    // Kept, the caller's copy is known to be the same at the next tick.
    if (!uids.isSharedWith(plannedUids))
        plannedUids = uids;
    const quint64 devices = Device::anyOutputRevision();
    if (devices == plannedDevices)
        return;
    plannedDevices = devices;
    replanChanged();
}

void TickPlan::makeAnew(const QList<int>& uids, const QHash<int, Device*>& registry)
{
    plannedControllers.clear();
    // Back into the plan itself when they fit.
    plannedControllers.squeeze();
    plannedControllers.reserve(uids.size());
    datagrams.clear();
    for (const int uid : uids)
        plannedControllers.append(plan(uid, registry.value(uid, nullptr), datagrams));
}

void TickPlan::replanChanged()
{
    bool anyChanged = false;
    for (const Controller& controller : qAsConst(plannedControllers)) {
        if (controller.device && controller.device->outputRevision() != controller.revision) {
            anyChanged = true;
            break;
        }
    }
    // Another device of the process changed.
    if (!anyChanged)
        return;
    PortOutPlan replanned;
    replanned.sendsThrough(datagrams.through());
    for (Controller& controller : plannedControllers) {
        const int first = replanned.size();
        if (controller.device && controller.device->outputRevision() != controller.revision) {
            controller = plan(controller.uid, controller.device, replanned);
            continue;
        }
        if (controller.planned)
            replanned.appendFrom(datagrams, controller.first, controller.count);
        controller.first = first;
    }
    datagrams = std::move(replanned);
}

TickPlan::Controller TickPlan::plan(int uid, Device* device, PortOutPlan& into) const
{
    Controller controller{uid, false, into.size(), 0, device, device ? device->outputRevision() : 0};
    // Only Raylink supplies are planned; every other device (the
    // Enttec-protocol interface takes a frame on its first output only) is
    // sent to device by device.
    auto* supply = qobject_cast<RaylinkDevice*>(device);
    controller.planned = supply && supply->planOutputs(into, plannedPortIndex);
    controller.count = into.size() - controller.first;
    return controller;
}

} // namespace ZRRigcore
