#ifndef ZRRIGCORE_VPXJSONBODY_H
#define ZRRIGCORE_VPXJSONBODY_H

#include "rigcoreexport.h"

#include "usb/vpxproperties.h"

#include <QString>
#include <QStringList>

namespace ZRRigcore {

// Builds the compact JSON object that a property write posts, from a list
// of texts in the order of the property's written keys. Every entry lands
// in the value of its own key and nowhere else: texts are escaped, entries
// that stand unquoted must be numbers, and each key is filled once.
class RIGCORE_EXPORT VpxJsonBody
{
public:
    struct Result
    {
        bool ok = false;
        QString body;
        // Why nothing may be sent, when not ok.
        QString problem;
    };

    // Entries beyond the keys are ignored; fewer entries than keys, or an
    // entry for a number that is none, give no body.
    static Result build(const QList<VpxProperties::WrittenKey>& keys, const QStringList& entries);

    // The text as a JSON string, quotes included.
    static QString quoted(const QString& text);
    // Whether the text is a JSON number as it stands.
    static bool isNumber(const QString& text);
};

} // namespace ZRRigcore

#endif
