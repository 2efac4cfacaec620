#ifndef ZRCOMMONUTILS_OSVERS_H
#define ZRCOMMONUTILS_OSVERS_H

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QDomElement;

namespace ZRCommonUtils {

class RlsVers;

// The releases of one application for one operating system, one per
// release-type text.
class OSVers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString os_name READ osName WRITE setOsName)

public:
    explicit OSVers(QObject* parent = nullptr);

    QString osName() const { return name; }
    void setOsName(const QString& value) { name = value; }

    // The first Release of a type text counts; later ones are skipped whole.
    void parseRelease(const QDomElement& release);

    // Newest release of releaseType or of a more final type. Of equal
    // versions the less final type is kept. False when there is none.
    bool findNewest(uint releaseType, RlsVers& newest, uint& newestType) const;

private:
    QString name;
    QHash<QString, RlsVers*> releases;
    // Index = release-type number.
    QStringList releaseTypeNames;
};

} // namespace ZRCommonUtils

#endif
