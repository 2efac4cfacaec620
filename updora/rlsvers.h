#ifndef ZRCOMMONUTILS_RLSVERS_H
#define ZRCOMMONUTILS_RLSVERS_H

#include <QObject>
#include <QString>

class QDomElement;

namespace ZRCommonUtils {

// One release of one operating system of an application, as the version file
// states it.
class RlsVers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString release_type READ releaseType WRITE setReleaseType)
    Q_PROPERTY(quint32 major_number READ majorNumber WRITE setMajorNumber)
    Q_PROPERTY(quint32 minor_number READ minorNumber WRITE setMinorNumber)
    Q_PROPERTY(quint32 rev_number READ revNumber WRITE setRevNumber)
    Q_PROPERTY(quint32 build_number READ buildNumber WRITE setBuildNumber)
    Q_PROPERTY(QString url_string READ urlString WRITE setUrlString)

public:
    explicit RlsVers(QObject* parent = nullptr);

    QString releaseType() const { return type; }
    void setReleaseType(const QString& value) { type = value; }
    quint32 majorNumber() const { return major; }
    void setMajorNumber(quint32 value) { major = value; }
    quint32 minorNumber() const { return minor; }
    void setMinorNumber(quint32 value) { minor = value; }
    quint32 revNumber() const { return rev; }
    void setRevNumber(quint32 value) { rev = value; }
    quint32 buildNumber() const { return build; }
    void setBuildNumber(quint32 value) { build = value; }
    QString urlString() const { return url; }
    void setUrlString(const QString& value) { url = value; }

    // Takes the numbers and the URL from the children of a Release element;
    // a repeated element replaces the earlier value.
    void readElements(const QDomElement& release);

    // Major, then minor, then rev, then build; the first difference decides.
    bool isNewerThan(const RlsVers& other) const;
    void copyFrom(const RlsVers& other);

private:
    QString type;
    quint32 major = 0;
    quint32 minor = 0;
    quint32 rev = 0;
    quint32 build = 0;
    QString url;
};

} // namespace ZRCommonUtils

#endif
