#ifndef ZRCOMMONUTILS_XMLATTRIBUTECHECK_H
#define ZRCOMMONUTILS_XMLATTRIBUTECHECK_H

#include <QByteArray>
#include <QString>

namespace ZRCommonUtils {

// Looks over an XML document before any reader gets it. The stream reader
// compares each attribute of an element with every earlier one once the
// element's tag is complete, and each attribute that a document type
// declares with every earlier declared one: a file of a mebibyte holding one
// element with tens of thousands of attributes holds it for minutes. A
// version file needs one attribute per element and declares nothing.
class XmlAttributeCheck
{
public:
    static constexpr int MaxAttributes = 32;

    // False as soon as an element's tag holds more than MaxAttributes
    // attributes, or the document's type declaration carries declarations of
    // its own (an internal subset). One pass over the text as the stream
    // reader decodes it, which stops there; faults of any other kind are
    // left to the readers.
    static bool passes(const QByteArray& document);

private:
    // The document's text in the encoding the stream reader reads it in;
    // false in *known when the document names an encoding that cannot be
    // read (the reader refuses such a document too).
    static QString decoded(const QByteArray& document, bool* known);
};

} // namespace ZRCommonUtils

#endif
