// The leaf nodes of the program's own XML tree, each holding one text: the
// character data (decoded), a comment body or a CDATA section body (both raw).
#pragma once

#include "foundation/xml/xmlnode.h"

// The one-text shape the three leaf types share; they stay distinct types so
// that a comment never passes for character data.
class XMLTextNode : public XMLNode
{
public:
    virtual void setText(const QByteArray &text) { m_text = text; }
    virtual const QByteArray &text() const { return m_text; }

protected:
    XMLTextNode(Type type, const QByteArray &text) : XMLNode(type), m_text(text) { }

private:
    QByteArray m_text;
};

class XMLData : public XMLTextNode
{
public:
    explicit XMLData(const QByteArray &text) : XMLTextNode(Data, text) { }
};

class XMLComment : public XMLTextNode
{
public:
    explicit XMLComment(const QByteArray &text) : XMLTextNode(Comment, text) { }
};

class XMLCDATASection : public XMLTextNode
{
public:
    explicit XMLCDATASection(const QByteArray &text) : XMLTextNode(CDATASection, text) { }
};
