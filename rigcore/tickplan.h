#ifndef ZRRIGCORE_TICKPLAN_H
#define ZRRIGCORE_TICKPLAN_H

#include "device.h"
#include "raylink/portoutplan.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>

namespace ZRRigcore {

// What a tick that sends one frame to every output, or to the output at one
// index, of a list of controllers does, worked out once and kept from tick
// to tick: for each controller, in the list's order, either its outputs'
// datagrams in one plan (a supply whose frames travel that way) or nothing,
// when the device sends its frames itself.
//
// Brought up to date before every tick: made anew when the list or the
// registry has changed; when a device has changed, only the controllers
// whose outputRevision moved are planned again; otherwise it costs a few
// comparisons.
class TickPlan
{
public:
    struct Controller {
        int uid;
        // Its datagrams are count entries of the PortOut plan from first on;
        // not planned: none, the device sends output by output.
        bool planned;
        int first;
        int count;
        // Read for its revision only while the registry is unchanged, which
        // keeps it alive; null for a uid the registry does not hold.
        Device* device;
        quint64 revision;
    };

    // portIndex: the output at that index, or every output when below 0.
    // The caller usually hands in the list it handed in last time, which
    // is known to be the same without a look at its entries.
    void update(const QList<int>& uids, int portIndex, const QHash<int, Device*>& registry, quint64 registryRevision)
    {
        if (made && portIndex == plannedPortIndex && registryRevision == plannedRegistry
            && uids.isSharedWith(plannedUids) && Device::anyOutputRevision() == plannedDevices)
            return;
        bringUpToDate(uids, portIndex, registry, registryRevision);
    }

    // Held in the plan itself up to a few controllers (the selected one, or
    // a small rig): a tick then finds them beside the rest of the plan.
    using Controllers = QVarLengthArray<Controller, 4>;
    const Controllers& controllers() const { return plannedControllers; }
    PortOutPlan& portOuts() { return datagrams; }

private:
    void bringUpToDate(const QList<int>& uids, int portIndex, const QHash<int, Device*>& registry,
                       quint64 registryRevision);
    void makeAnew(const QList<int>& uids, const QHash<int, Device*>& registry);
    // Plans the controllers whose device changed, keeps the others' datagrams.
    void replanChanged();
    Controller plan(int uid, Device* device, PortOutPlan& into) const;

    bool made = false;
    QList<int> plannedUids;
    int plannedPortIndex = -1;
    quint64 plannedRegistry = 0;
    quint64 plannedDevices = 0;
    Controllers plannedControllers;
    PortOutPlan datagrams;
};

} // namespace ZRRigcore

#endif
