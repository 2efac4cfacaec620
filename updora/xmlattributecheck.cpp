#include "xmlattributecheck.h"

#include <QRegularExpression>
#include <QTextCodec>

namespace ZRCommonUtils {

namespace {

// The encoding the stream reader starts with: a byte order mark's, or the
// one the first character "<" is written in, UTF-8 otherwise.
QTextCodec* startingCodec(const QByteArray& document)
{
    int mib = 106; // UTF-8
    if (document.size() >= 4) {
        const uchar b0 = uchar(document[0]);
        const uchar b1 = uchar(document[1]);
        const uchar b2 = uchar(document[2]);
        const uchar b3 = uchar(document[3]);
        if ((b0 == 0 && b1 == 0 && b2 == 0xfe && b3 == 0xff) || (b0 == 0xff && b1 == 0xfe && b2 == 0 && b3 == 0))
            mib = 1017; // UTF-32 with a byte order mark
        else if (b0 == 0x3c && b1 == 0 && b2 == 0 && b3 == 0)
            mib = 1019; // UTF-32LE
        else if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0x3c)
            mib = 1018; // UTF-32BE
        else if ((b0 == 0xfe && b1 == 0xff) || (b0 == 0xff && b1 == 0xfe))
            mib = 1015; // UTF-16 with a byte order mark
        else if (b0 == 0x3c && b1 == 0)
            mib = 1014; // UTF-16LE
        else if (b0 == 0 && b1 == 0x3c)
            mib = 1013; // UTF-16BE
    }
    return QTextCodec::codecForMib(mib);
}

bool startsAt(const QString& text, int at, QLatin1String token)
{
    return text.midRef(at, token.size()) == token;
}

// The position just past the end of a construct that closes with the
// token, or -1 when it never closes.
int pastToken(const QString& text, int from, QLatin1String token)
{
    const int at = text.indexOf(token, from);
    return at < 0 ? -1 : at + token.size();
}

} // namespace

QString XmlAttributeCheck::decoded(const QByteArray& document, bool* known)
{
    *known = true;
    QTextCodec* codec = startingCodec(document);
    QString text = codec->toUnicode(document);
    // The declaration's encoding, when it names one, is what the whole
    // document is read in.
    static const QRegularExpression declaration(
        QStringLiteral("^<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const int declarationEnd = text.indexOf(QLatin1String("?>"));
    const QRegularExpressionMatch match = declaration.match(text.left(qMax(declarationEnd, 0)));
    if (!match.hasMatch())
        return text;
    const QString name = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
    QTextCodec* named = QTextCodec::codecForName(name.toLatin1());
    if (!named) {
        *known = false;
        return QString();
    }
    return named == codec ? text : named->toUnicode(document);
}

bool XmlAttributeCheck::passes(const QByteArray& document)
{
    bool known = false;
    const QString text = decoded(document, &known);
    if (!known)
        return false;
    const int size = text.size();
    int at = 0;
    // Each markup construct is skipped to its end; a construct that never
    // ends stops the scan and is left to the readers, which refuse it.
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        if (startsAt(text, at, QLatin1String("<!--"))) {
            at = pastToken(text, at + 4, QLatin1String("-->"));
        } else if (startsAt(text, at, QLatin1String("<![CDATA["))) {
            at = pastToken(text, at + 9, QLatin1String("]]>"));
        } else if (startsAt(text, at, QLatin1String("<?"))) {
            at = pastToken(text, at + 2, QLatin1String("?>"));
        } else if (startsAt(text, at, QLatin1String("</"))) {
            at = pastToken(text, at + 2, QLatin1String(">"));
        } else {
            // A start tag, or a declaration (<!DOCTYPE ...>): names, "="
            // and quoted values up to the ">" outside quotes. In a tag the
            // reader takes whole, each "=" outside a value is one attribute.
            const bool declaration = startsAt(text, at, QLatin1String("<!"));
            int attributes = 0;
            QChar quote;
            int end = at + 1;
            for (; end < size; ++end) {
                const QChar c = text.at(end);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                } else if (c == QLatin1Char('>')) {
                    break;
                } else if (declaration && c == QLatin1Char('[')) {
                    return false;
                } else if (c == QLatin1Char('=') && ++attributes > MaxAttributes) {
                    return false;
                }
            }
            at = end < size ? end + 1 : -1;
        }
        if (at < 0)
            break;
    }
    return true;
}

} // namespace ZRCommonUtils
