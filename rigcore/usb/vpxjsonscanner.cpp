#include "usb/vpxjsonscanner.h"

namespace ZRRigcore {

namespace {

QString slice(const QByteArray& response, int from, int to)
{
    if (to <= from)
        return QString();
    return QString::fromUtf8(response.mid(from, to - from));
}

} // namespace

QString VpxJsonScanner::scan(const QString& key, const QByteArray& response)
{
    const int size = response.size();
    const int keyAt = response.indexOf(key.toUtf8());
    // A key without a colon after it names no value: it counts as missing.
    const int colon = keyAt < 0 ? -1 : response.indexOf(':', keyAt);
    const int start = colon + 1;

    if (colon >= 0 && start < size && response.at(start) == '"') {
        int close = response.indexOf('"', start + 1);
        if (close < 0)
            close = size;
        return slice(response, start + 1, close);
    }

    const int quote = response.indexOf('"', start);
    int brace = response.indexOf('}', start);
    // A value followed by another key ends one character before that key's
    // quote, dropping the separating comma.
    if (quote >= 0 && (brace < 0 || quote - 1 <= brace))
        return slice(response, start, quote - 1);
    if (brace < 0)
        brace = size;
    return slice(response, start, brace);
}

} // namespace ZRRigcore
