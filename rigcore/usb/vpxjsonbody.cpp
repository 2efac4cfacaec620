/*
 * Writes a JSON object by pairing keys and entries by position, each value formatted by its key's
 * kind. Integers are parsed and printed again, texts are quoted and escaped, and other numbers are
 * checked and copied as they stand. The result turns ok only after the last entry, so an early
 * return carries a problem and an empty body.
 */
#include "usb/vpxjsonbody.h"

#include <QRegularExpression>

namespace ZRRigcore {

QString VpxJsonBody::quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool VpxJsonBody::isNumber(const QString& text)
{
    // The anchors \A and \z demand the whole text, so even a trailing line break is refused.
    // "-0.5e3" passes; "007", "+5" and ".5" do not.
    static const QRegularExpression number(
        QStringLiteral("\\A-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?\\z"));
    return number.match(text).hasMatch();
}

VpxJsonBody::Result VpxJsonBody::build(const QList<VpxProperties::WrittenKey>& keys, const QStringList& entries)
{
    Result result;
    if (entries.size() < keys.size()) {
        result.problem = QStringLiteral("%1 entries for %2 values").arg(entries.size()).arg(keys.size());
        return result;
    }
    QString body = QStringLiteral("{");
    for (int i = 0; i < keys.size(); ++i) {
        const VpxProperties::WrittenKey& key = keys.at(i);
        const QString& entry = entries.at(i);
        if (i > 0)
            body += QLatin1Char(',');
        body += QLatin1Char('"') + QLatin1String(key.key) + QLatin1String("\":");
        switch (key.value) {
        case VpxProperties::Value::Integer: {
            bool ok = false;
            // An entry that does not parse is written as 0, and "007" comes out as 7; neither
            // stops the build, unlike a bad Number entry below.
            const qlonglong value = entry.toLongLong(&ok, 10);
            body += QString::number(ok ? value : 0);
            break;
        }
        case VpxProperties::Value::Text:
            body += quoted(entry);
            break;
        case VpxProperties::Value::Number:
            if (!isNumber(entry)) {
                result.problem = QStringLiteral("%1 is not a number").arg(QLatin1String(key.key));
                return result;
            }
            body += entry;
            break;
        }
    }
    body += QLatin1Char('}');
    result.ok = true;
    result.body = body;
    return result;
}

} // namespace ZRRigcore
