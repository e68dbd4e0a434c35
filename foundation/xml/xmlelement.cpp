/*
 * Attributes sit in a plain list searched from the front by exact name; as setting overwrites a
 * match instead of appending, a name occurs once and a search may stop at its first hit.
 */
#include "foundation/xml/xmlelement.h"

void XMLElement::setAttribute(const QByteArray &name, const QByteArray &value)
{
    for (XMLAttribute &a : m_attributes) {
        if (a.name == name) {
            a.value = value;
            return;
        }
    }
    if (m_attributes.isEmpty())
        m_attributes.reserve(4); // most elements have a few: one allocation, not three
    m_attributes.append(XMLAttribute { name, value });
}

void XMLElement::removeAttribute(const QByteArray &name)
{
    for (qsizetype i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes.at(i).name == name) {
            m_attributes.removeAt(i);
            return;
        }
    }
}

bool XMLElement::hasAttribute(const QByteArray &name) const
{
    for (const XMLAttribute &a : m_attributes) {
        if (a.name == name)
            return true;
    }
    return false;
}

QByteArray XMLElement::attribute(const QByteArray &name) const
{
    for (const XMLAttribute &a : m_attributes) {
        if (a.name == name)
            return a.value;
    }
    // The same null comes back for an attribute set without a value; hasAttribute tells them
    // apart.
    return QByteArray();
}
