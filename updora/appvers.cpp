/*
 * Groups releases under the name of their OS element and answers queries for the newest from the
 * Windows group.
 */
#include "appvers.h"

#include "osvers.h"

#include <QDomElement>

namespace ZRCommonUtils {

AppVers::AppVers(QObject* parent)
    : QObject(parent)
{
}

void AppVers::parseOs(const QDomElement& os)
{
    const QString osName = os.attribute(QStringLiteral("name"));
    if (operatingSystems.contains(osName))
        return;
    // Owned by this object as its parent; the hash only points to it.
    auto* entry = new OSVers(this);
    entry->setOsName(osName);
    operatingSystems.insert(osName, entry);
    for (QDomElement release = os.firstChildElement(QStringLiteral("Release")); !release.isNull();
         release = release.nextSiblingElement(QStringLiteral("Release")))
        entry->parseRelease(release);
}

bool AppVers::findNewestRelease(uint releaseType, RlsVers& newest, uint& newestType) const
{
    // Null without a Windows element: the result is then false and both outputs stay untouched.
    const OSVers* windows = operatingSystems.value(QStringLiteral("Windows"));
    return windows && windows->findNewest(releaseType, newest, newestType);
}

} // namespace ZRCommonUtils
