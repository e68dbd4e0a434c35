/*
 * Maintains singly linked child lists that know only their first node, so appending a node, or
 * unlinking one that is not the first, walks the list. The list operations relink pointers and
 * delete nothing; freeing is left to the destructor. Two helpers copy C strings into byte arrays.
 */
#include "foundation/xml/xmlnode.h"

#include <cstring>
#include <memory>
#include <vector>

XMLNode::~XMLNode()
{
    // Children are taken over into an explicit list first, so that a deep
    // tree is torn down without one stack frame per level.
    std::vector<std::unique_ptr<XMLNode>> pending;
    for (XMLNode *child = m_firstChild; child;) {
        XMLNode *next = child->m_next;
        pending.emplace_back(child);
        child = next;
    }
    m_firstChild = nullptr;
    while (!pending.empty()) {
        std::unique_ptr<XMLNode> node = std::move(pending.back());
        pending.pop_back();
        for (XMLNode *child = node->m_firstChild; child;) {
            XMLNode *next = child->m_next;
            pending.emplace_back(child);
            child = next;
        }
        // Cleared before node goes out of scope, so that its own destructor finds no children and
        // does not delete those now waiting in pending.
        node->m_firstChild = nullptr;
    }
}

void XMLNode::appendChild(XMLNode *node)
{
    node->m_parent = this;
    if (!m_firstChild) {
        m_firstChild = node;
        return;
    }
    XMLNode *last = m_firstChild;
    while (last->m_next)
        last = last->m_next;
    last->m_next = node;
}

XMLNode *XMLNode::prependChild(XMLNode *node)
{
    XMLNode *former = m_firstChild;
    node->m_next = former;
    node->m_parent = this;
    m_firstChild = node;
    return former;
}

void XMLNode::removeChild(XMLNode *child)
{
    if (m_firstChild == child) {
        m_firstChild = child->m_next;
        return;
    }
    for (XMLNode *n = m_firstChild; n; n = n->m_next) {
        if (n->m_next == child) {
            n->m_next = child->m_next;
            return;
        }
    }
}

void XMLNode::replaceChild(XMLNode *oldChild, XMLNode *newChild)
{
    newChild->m_next = oldChild->m_next;
    newChild->m_parent = oldChild->m_parent;
    if (m_firstChild == oldChild) {
        m_firstChild = newChild;
        return;
    }
    for (XMLNode *n = m_firstChild; n; n = n->m_next) {
        if (n->m_next == oldChild) {
            n->m_next = newChild;
            return;
        }
    }
}

void XMLNode::insertAfter(XMLNode *child, XMLNode *chain)
{
    if (!chain)
        return;
    // The walk gives every node of the chain its new parent and finds the last one, so the chain
    // must end in null.
    XMLNode *last = chain;
    for (XMLNode *n = chain; n; n = n->m_next) {
        n->m_parent = this;
        last = n;
    }
    if (!m_firstChild) {
        m_firstChild = chain;
        return;
    }
    // The tail is linked first, as the old rest of the list is reachable only through child. With
    // A before B, the chain X, Y gives A, X, Y, B.
    last->m_next = child->m_next;
    child->m_next = chain;
}

QByteArray copyCString(const char *bytes, qsizetype count)
{
    return QByteArray(bytes, count);
}

QByteArray duplicateCString(const char *text)
{
    return text ? QByteArray(text, qsizetype(std::strlen(text))) : QByteArray();
}
