// An element of the program's own XML tree: a tag name and attributes that
// keep the order of their first setting.
#pragma once

#include "foundation/xml/xmlnode.h"

#include <QList>

struct XMLAttribute
{
    QByteArray name;
    QByteArray value; // may be null: written as name=""
};

class XMLElement : public XMLNode
{
public:
    explicit XMLElement(const QByteArray &tagName) : XMLNode(Element), m_tagName(tagName) { }

    virtual void setTagName(const QByteArray &tagName) { m_tagName = tagName; }
    virtual const QByteArray &tagName() const { return m_tagName; }

    // An existing attribute of the same name keeps its place and gets the
    // new value; a new one goes to the end.
    virtual void setAttribute(const QByteArray &name, const QByteArray &value);
    virtual void removeAttribute(const QByteArray &name);
    virtual bool hasAttribute(const QByteArray &name) const;
    // Null when absent or set without a value.
    virtual QByteArray attribute(const QByteArray &name) const;
    virtual const QList<XMLAttribute> &attributes() const { return m_attributes; }

private:
    QByteArray m_tagName;
    QList<XMLAttribute> m_attributes;
};
