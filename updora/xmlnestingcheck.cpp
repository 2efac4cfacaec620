#include "xmlnestingcheck.h"

#include <QXmlStreamReader>

namespace ZRCommonUtils {

bool XmlNestingCheck::passes(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > MaxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A fault the stream reader finds ends the count early: what follows it
    // was never looked at, so the document is not handed on.
    return !reader.hasError();
}

} // namespace ZRCommonUtils
