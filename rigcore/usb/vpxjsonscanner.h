#ifndef ZRRIGCORE_VPXJSONSCANNER_H
#define ZRRIGCORE_VPXJSONSCANNER_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QString>

namespace ZRRigcore {

// Picks one value out of the compact controller's answer: its compact JSON
// has no blanks around ":" and ",", so a value runs from the key's colon to
// its closing quote, the next key's quote or the closing brace. A key that
// the answer lacks gives the text before the answer's first quote, which
// holds the status line, so callers recognise it by "HTTP".
class RIGCORE_EXPORT VpxJsonScanner
{
public:
    static QString scan(const QString& key, const QByteArray& response);
};

} // namespace ZRRigcore

#endif
