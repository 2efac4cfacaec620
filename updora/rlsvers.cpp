#include "rlsvers.h"

#include <QDomElement>
#include <QDomNode>

#include <tuple>

namespace ZRCommonUtils {

namespace {

// The file is written by hand on the web server: anything that is not an
// unsigned 32-bit decimal number counts as 0 rather than as part of a number.
quint32 numberFromText(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? quint32(value) : 0;
}

} // namespace

RlsVers::RlsVers(QObject* parent)
    : QObject(parent)
{
}

void RlsVers::readElements(const QDomElement& release)
{
    for (QDomElement child = release.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Major"))
            major = numberFromText(child.text());
        else if (tag == QLatin1String("Minor"))
            minor = numberFromText(child.text());
        else if (tag == QLatin1String("Rev"))
            rev = numberFromText(child.text());
        else if (tag == QLatin1String("Build"))
            build = numberFromText(child.text());
        else if (tag == QLatin1String("URL"))
            url = child.text();
    }
}

bool RlsVers::isNewerThan(const RlsVers& other) const
{
    return std::tie(major, minor, rev, build) > std::tie(other.major, other.minor, other.rev, other.build);
}

void RlsVers::copyFrom(const RlsVers& other)
{
    type = other.type;
    major = other.major;
    minor = other.minor;
    rev = other.rev;
    build = other.build;
    url = other.url;
}

} // namespace ZRCommonUtils
