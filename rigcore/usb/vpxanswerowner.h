#ifndef ZRRIGCORE_VPXANSWEROWNER_H
#define ZRRIGCORE_VPXANSWEROWNER_H

#include "rigcoreexport.h"

#include <QByteArray>

namespace ZRRigcore {

// Which request a compact controller's answer belongs to, where the answer
// says so. The answers come in the order of the requests but carry no
// number: a player that names the resource it answers for (the path of a
// Content-Location header) lets an answer owed to an earlier request be told
// from this one's, whatever the timing.
class RIGCORE_EXPORT VpxAnswerOwner
{
public:
    // The path of the request line ("/v1/status.json"); empty when the text
    // has no request line.
    static QByteArray requestedPath(const QByteArray& request);
    // The path the answer's headers name, without scheme and host; empty
    // when they name none.
    static QByteArray namedPath(const QByteArray& answer);
    // False only when the answer names a path other than the request's.
    static bool belongsTo(const QByteArray& answer, const QByteArray& request);
    // The answer without its naming line: the values are looked for in the
    // whole answer, and a path holds the names of keys ("status").
    static QByteArray unnamed(const QByteArray& answer);
};

} // namespace ZRRigcore

#endif
