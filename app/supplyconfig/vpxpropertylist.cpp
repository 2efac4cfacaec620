/*
 * Splits the reading of a list into a length test and element access: a reader calls holds() with
 * its layout's size, then takes elements by index. Access past the end yields an empty text, 0 or
 * a zero colour instead of failing.
 */
#include "supplyconfig/vpxpropertylist.h"

#include "supplyconfig/vpxunits.h"

#include <QDebug>

namespace SupplyConfig {

VpxPropertyList::VpxPropertyList(const QString& propertyName, const QVariant& value)
    : name(propertyName)
    , present(value.isValid())
    , list(value.toStringList())
{
}

bool VpxPropertyList::holds(int elements) const
{
    // A property that never came is refused without a diagnostic line; a valid but empty one goes
    // on to the size test.
    if (!present)
        return false;
    if (list.size() < elements) {
        qDebug().noquote() << QStringLiteral("%1 has %2 of its %3 elements, not shown")
                                  .arg(name)
                                  .arg(list.size())
                                  .arg(elements);
        return false;
    }
    return true;
}

QString VpxPropertyList::text(int element) const
{
    return list.value(element);
}

int VpxPropertyList::number(int element) const
{
    return VpxUnits::number(text(element));
}

VpxPropertyList::Color VpxPropertyList::color(int element) const
{
    QString parts = text(element);
    parts.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QStringList values = parts.split(QLatin1Char(','));
    // "[120,255]" gives 120, 255 and 0.
    return {VpxUnits::number(values.value(0)), VpxUnits::number(values.value(1)), VpxUnits::number(values.value(2))};
}

} // namespace SupplyConfig
