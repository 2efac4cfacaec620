/*
 * Collects releases by type text and picks the highest version among a requested type and the more
 * final ones. parseRelease fills the hash that findNewest searches, so parsing comes first.
 * Results are copied out.
 */
#include "osvers.h"

#include "rlsvers.h"

#include <QDomElement>

namespace ZRCommonUtils {

OSVers::OSVers(QObject* parent)
    : QObject(parent)
    , releaseTypeNames{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("RC"), QStringLiteral("Gold")}
{
}

void OSVers::parseRelease(const QDomElement& release)
{
    const QString type = release.attribute(QStringLiteral("type"));
    if (releases.contains(type))
        return;
    auto* entry = new RlsVers(this);
    entry->setReleaseType(type);
    // A type text outside releaseTypeNames is stored too, but findNewest never looks it up.
    releases.insert(type, entry);
    entry->readElements(release);
}

bool OSVers::findNewest(uint releaseType, RlsVers& newest, uint& newestType) const
{
    if (releaseType >= uint(releaseTypeNames.size()))
        return false;

    RlsVers candidate;
    bool found = false;
    for (int type = int(releaseType); type < releaseTypeNames.size(); ++type) {
        const RlsVers* release = releases.value(releaseTypeNames.at(type));
        if (!release)
            continue;
        found = true;
        // With Beta 1.2, RC 1.3 and Gold 1.3, asking for type 1 yields RC.
        if (release->isNewerThan(candidate))
            candidate.copyFrom(*release);
    }
    if (!found)
        return false;

    newest.copyFrom(candidate);
    // A candidate that stayed empty has no type text; it counts as type 0.
    newestType = uint(qMax(0, releaseTypeNames.indexOf(candidate.releaseType())));
    return true;
}

} // namespace ZRCommonUtils
