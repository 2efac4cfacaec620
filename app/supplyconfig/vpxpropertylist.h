#ifndef VERDALO_VPXPROPERTYLIST_H
#define VERDALO_VPXPROPERTYLIST_H

#include <QStringList>
#include <QVariant>

namespace SupplyConfig {

// One effect list read from a compact player, taken element by element.
// A list shorter than the layout its reader needs is refused as a whole
// (one diagnostic line), so that no editor is filled from a half list;
// elements beyond the layout are ignored.
class VpxPropertyList
{
public:
    // The three parts of a colour element "[h,s,v]".
    struct Color
    {
        int hue;
        int saturation;
        int intensity;
    };

    VpxPropertyList(const QString& propertyName, const QVariant& value);

    // True when the value came and holds at least `elements` elements;
    // otherwise says why on the diagnostic output once.
    bool holds(int elements) const;

    QString text(int element) const;
    int number(int element) const;
    // Brackets are dropped and the rest split at commas; a missing or
    // non-numeric part counts as 0.
    Color color(int element) const;
    QStringList elements() const { return list; }

private:
    QString name;
    bool present;
    QStringList list;
};

} // namespace SupplyConfig

#endif
