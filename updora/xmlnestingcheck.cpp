#include "xmlnestingcheck.h"

#include "xmlattributecheck.h"

#include <QXmlStreamReader>

namespace ZRCommonUtils {

bool XmlNestingCheck::passes(const QByteArray& document)
{
    // The stream reader compares each attribute of an element with every
    // earlier one: the attributes are counted before it sees the element.
    if (!XmlAttributeCheck::passes(document))
        return false;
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
