// Helpers for the XML files the project model reads itself (group files,
// templates, solutions): attribute texts as UTF-8, element children in
// document order, and where preprocessor warnings go.
#pragma once

#include "foundation/debugprint.h"
#include "foundation/xml/xmlelement.h"

#include <QString>

// Null when the attribute is absent or was set without a value.
inline QString attributeText(const XMLElement *element, const char *name)
{
    return element ? QString::fromUtf8(element->attribute(name)) : QString();
}

// The element children of a node, in document order.
template <typename Visit>
void forEachChildElement(const XMLNode *parent, Visit visit)
{
    for (XMLNode *node = parent ? parent->firstChild() : nullptr; node; node = node->nextSibling()) {
        if (node->type() == XMLNode::Element)
            visit(static_cast<XMLElement *>(node));
    }
}

// The first element child, or null.
inline XMLElement *firstChildElement(const XMLNode *parent)
{
    for (XMLNode *node = parent ? parent->firstChild() : nullptr; node; node = node->nextSibling()) {
        if (node->type() == XMLNode::Element)
            return static_cast<XMLElement *>(node);
    }
    return nullptr;
}

// Group and template files print the preprocessor's warnings when warnings
// are enabled; the files still load.
inline void printPreprocessorWarning(const QString &text)
{
    if (DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 0x1, "%s", text.toLocal8Bit().constData());
}
