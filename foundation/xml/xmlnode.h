// The program's own small XML tree: texts are 8-bit strings exactly as they
// stand in the file (after entity decoding), attributes keep the order in
// which they were set, and every node remembers the line it was read from.
// Child lists are singly linked and owned by the parent.
#pragma once

#include <QByteArray>

class XMLNode
{
public:
    enum Type { Element, Data, Comment, CDATASection };

    explicit XMLNode(Type type) : m_type(type) { }
    // Deletes every child (and so their subtrees); never the own siblings.
    virtual ~XMLNode();

    XMLNode(const XMLNode &) = delete;
    XMLNode &operator=(const XMLNode &) = delete;

    Type type() const { return m_type; }
    XMLNode *parent() const { return m_parent; }
    XMLNode *nextSibling() const { return m_next; }
    XMLNode *firstChild() const { return m_firstChild; }
    void setNextSibling(XMLNode *next) { m_next = next; }
    void setParent(XMLNode *parent) { m_parent = parent; }

    // 0-based line on which the reader met the node; -1 for nodes made in code.
    int line = -1;

    // The list operations take ownership of the nodes they link in and give
    // it up for the nodes they unlink; see the notes at each.
    virtual void appendChild(XMLNode *node);
    // Returns the former first child.
    virtual XMLNode *prependChild(XMLNode *node);
    // Unlinks without deleting; the child keeps its own parent and next links.
    virtual void removeChild(XMLNode *child);
    // The old node is not deleted and keeps its links.
    virtual void replaceChild(XMLNode *oldChild, XMLNode *newChild);
    // Links a chain (a node and the nodes behind it) after the given child;
    // into an empty node the chain becomes the child list.
    virtual void insertAfter(XMLNode *child, XMLNode *chain);

private:
    friend class XMLReader;

    Type m_type;
    XMLNode *m_parent = nullptr;
    XMLNode *m_next = nullptr;
    XMLNode *m_firstChild = nullptr;
};

// A copy of the first count bytes, NUL-terminated, as the tree keeps texts.
QByteArray copyCString(const char *bytes, qsizetype count);
// A copy of the whole text; a null text gives a null copy.
QByteArray duplicateCString(const char *text);
