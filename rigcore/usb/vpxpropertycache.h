#ifndef ZRRIGCORE_VPXPROPERTYCACHE_H
#define ZRRIGCORE_VPXPROPERTYCACHE_H

#include "rigcoreexport.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace ZRRigcore {

// The compact controller's last answers, by property name, so that reading
// a property again costs no exchange. Emptied whenever the answers may no
// longer hold (a write, a lost link).
class RIGCORE_EXPORT VpxPropertyCache
{
public:
    bool contains(const QString& property) const { return values.contains(property); }
    QVariant value(const QString& property) const { return values.value(property); }
    void store(const QString& property, const QVariant& value) { values.insert(property, value); }
    void clear(const QString& property) { values.remove(property); }
    void clearAll() { values.clear(); }
    bool isEmpty() const { return values.isEmpty(); }

private:
    QHash<QString, QVariant> values;
};

} // namespace ZRRigcore

#endif
