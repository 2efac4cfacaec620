/*
 * Matches an answer to a request by comparing the path in its Content-Location line with the one
 * in the request line. Reading the path and cutting the line out share one search, so both act on
 * the same line.
 */
#include "usb/vpxanswerowner.h"

#include <QList>

namespace ZRRigcore {

namespace {

// In lower case, as the line is lowered before the comparison.
const QByteArray LocationHeader = "content-location:";

// Where the answer's naming line starts and where the next line starts;
// false when its head has none. Only the head counts: a body is the
// player's data and may hold any text.
bool findLocationLine(const QByteArray& answer, int& from, int& to)
{
    const int headEnd = answer.indexOf("\r\n\r\n");
    const int limit = headEnd < 0 ? answer.size() : headEnd;
    // Starting behind the first line feed leaves the status line out.
    for (int start = answer.indexOf('\n'); start >= 0 && start < limit; start = answer.indexOf('\n', start + 1)) {
        const int lineStart = start + 1;
        if (answer.mid(lineStart, LocationHeader.size()).toLower() != LocationHeader)
            continue;
        const int lineEnd = answer.indexOf('\n', lineStart);
        from = lineStart;
        // Takes the line feed along, so that cutting the line leaves no empty one in the head.
        to = lineEnd < 0 ? answer.size() : lineEnd + 1;
        return true;
    }
    return false;
}

} // namespace

QByteArray VpxAnswerOwner::requestedPath(const QByteArray& request)
{
    const int lineEnd = request.indexOf("\r\n");
    const QList<QByteArray> words = request.left(lineEnd < 0 ? request.size() : lineEnd).split(' ');
    // "GET /a HTTP/1.1" gives "/a"; a doubled space adds an empty fourth word and so gives no
    // path.
    return words.size() == 3 ? words.at(1) : QByteArray();
}

QByteArray VpxAnswerOwner::namedPath(const QByteArray& answer)
{
    int from = 0;
    int to = 0;
    if (!findLocationLine(answer, from, to))
        return QByteArray();
    QByteArray value = answer.mid(from + LocationHeader.size(), to - from - LocationHeader.size()).trimmed();
    const int scheme = value.indexOf("://");
    if (scheme >= 0) {
        const int path = value.indexOf('/', scheme + 3);
        value = path < 0 ? QByteArray("/") : value.mid(path);
    }
    return value;
}

bool VpxAnswerOwner::belongsTo(const QByteArray& answer, const QByteArray& request)
{
    const QByteArray named = namedPath(answer);
    // An answer that names nothing cannot be told apart, so it counts as this request's.
    return named.isEmpty() || named == requestedPath(request);
}

QByteArray VpxAnswerOwner::unnamed(const QByteArray& answer)
{
    int from = 0;
    int to = 0;
    if (!findLocationLine(answer, from, to))
        return answer;
    QByteArray rest = answer;
    return rest.remove(from, to - from);
}

} // namespace ZRRigcore
