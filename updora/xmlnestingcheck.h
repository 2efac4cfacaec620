#ifndef ZRCOMMONUTILS_XMLNESTINGCHECK_H
#define ZRCOMMONUTILS_XMLNESTINGCHECK_H

#include <QByteArray>

namespace ZRCommonUtils {

// Looks over an XML document before the DOM reader gets it. That reader,
// and the tree it builds when that is freed, recurse once per level of
// nested elements: a small file of tens of thousands of levels overflows the
// stack, and a file of thousands takes seconds. A version file needs four
// levels; anything much deeper is no version file.
class XmlNestingCheck
{
public:
    static constexpr int MaxDepth = 32;

    // True when the document is well-formed XML with no element more than
    // MaxDepth levels deep, and passes XmlAttributeCheck, which runs first.
    // The reading stops at the first element past that depth or the first
    // fault, and never recurses.
    static bool passes(const QByteArray& document);
};

} // namespace ZRCommonUtils

#endif
