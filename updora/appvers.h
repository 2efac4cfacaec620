#ifndef ZRCOMMONUTILS_APPVERS_H
#define ZRCOMMONUTILS_APPVERS_H

#include <QHash>
#include <QObject>
#include <QString>

class QDomElement;

namespace ZRCommonUtils {

class OSVers;
class RlsVers;

// What one version file says about one application, per operating system.
class AppVers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString app_name READ appName WRITE setAppName)

public:
    explicit AppVers(QObject* parent = nullptr);

    QString appName() const { return name; }
    void setAppName(const QString& value) { name = value; }

    // The first OS element of a name counts; later ones are skipped whole.
    void parseOs(const QDomElement& os);

    // Only the Windows releases are ever offered.
    bool findNewestRelease(uint releaseType, RlsVers& newest, uint& newestType) const;

private:
    QString name;
    QHash<QString, OSVers*> operatingSystems;
};

} // namespace ZRCommonUtils

#endif
