#ifndef VERDALO_TESTS_BUILTINRIG_H
#define VERDALO_TESTS_BUILTINRIG_H

#include "rigplan.h"
#include "simulatedrig.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rig raylink-sim starts by default, then the supply groups given,
// on the test's simulator: the supplies in their order, as planned and as
// simulated. False with the reason when a group or a supply was refused.
inline bool addBuiltInRig(Verdalo::Testing::SimulatedRig& rig, const QStringList& groupsAfter,
                          QList<Verdalo::Testing::SupplyConfig>* supplies,
                          QList<Verdalo::Testing::SimulatedSupply*>* simulated, QString* why)
{
    Verdalo::Testing::RigPlan plan;
    if (!plan.addBuiltInRig(why))
        return false;
    for (const QString& group : groupsAfter) {
        if (!plan.addSupplies(group, why))
            return false;
    }
    if (!plan.build(supplies, why))
        return false;
    for (const Verdalo::Testing::SupplyConfig& config : qAsConst(*supplies)) {
        Verdalo::Testing::SimulatedSupply* supply = rig.addSupply(config);
        if (!supply) {
            *why = rig.errorText();
            return false;
        }
        *simulated << supply;
    }
    return true;
}

#endif
