#include "foundation/xml/xmlwriter.h"

#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

constexpr qsizetype FlushSize = 256 * 1024;

bool isPlain(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '&' && c != '<' && c != '>';
}

} // namespace

XMLWriter::XMLWriter(QIODevice *device, int indent, int wrapColumn)
    : m_device(device), m_indent(indent), m_wrapColumn(wrapColumn)
{
    m_buffer.reserve(FlushSize + 4096);
}

void XMLWriter::put(const char *bytes, qsizetype count)
{
    m_buffer.append(bytes, count);
}

void XMLWriter::put(char c)
{
    m_buffer.append(c);
}

void XMLWriter::blanks(int count)
{
    if (count > 0)
        m_buffer.append(qsizetype(count), ' ');
}

void XMLWriter::flushIfFull()
{
    if (m_buffer.size() >= FlushSize) {
        if (m_ok && m_device->write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.resize(0);
    }
}

bool XMLWriter::finish()
{
    if (!m_buffer.isEmpty()) {
        if (m_ok && m_device->write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.resize(0);
    }
    // A file device keeps its own buffer; a full disk shows only when that
    // buffer goes out, so it is flushed here for the result to mean anything.
    if (auto *file = qobject_cast<QFileDevice *>(m_device))
        m_ok = file->flush() && m_ok;
    return m_ok;
}

void XMLWriter::writeEscaped(const QByteArray &text)
{
    static const char hex[] = "0123456789abcdef";
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end) {
        const char *run = p;
        while (p < end && isPlain(uchar(*p)))
            ++p;
        if (p != run)
            put(run, p - run);
        if (p == end)
            break;
        const unsigned char c = uchar(*p++);
        switch (c) {
        case '"': put("&quot;", 6); break;
        case '&': put("&amp;", 5); break;
        case '<': put("&lt;", 4); break;
        case '>': put("&gt;", 4); break;
        default: {
            char ref[6] = { '&', '#', 'x' };
            int n = 3;
            if (c >= 0x10)
                ref[n++] = hex[c >> 4];
            ref[n++] = hex[c & 0xF];
            ref[n++] = ';';
            put(ref, n);
        }
        }
    }
}

void XMLWriter::writeNode(const XMLNode *node, int depth, bool inlineContent)
{
    if (!inlineContent)
        blanks(depth * m_indent);
    switch (node->type()) {
    case XMLNode::Element: {
        const auto *element = static_cast<const XMLElement *>(node);
        const QByteArray &tag = element->tagName();
        const QList<XMLAttribute> &attributes = element->attributes();
        put('<');
        put(tag);

        bool wrap = false;
        if (m_wrapColumn != 0 && attributes.size() > 1) {
            qsizetype sum = qsizetype(depth) * m_indent + 1 + tag.size();
            for (const XMLAttribute &a : attributes) {
                sum += a.name.size() + a.value.size() + 4;
                if (sum > m_wrapColumn)
                    break;
            }
            wrap = sum > m_wrapColumn;
        }
        for (const XMLAttribute &a : attributes) {
            if (a.value.isNull()) {
                put(' ');
                put(a.name);
                put("=\"\"", 3);
                continue;
            }
            if (wrap) {
                put('\n');
                blanks((depth + 1) * m_indent);
            } else {
                put(' ');
            }
            put(a.name);
            put("=\"", 2);
            writeEscaped(a.value);
            put('"');
        }

        if (const XMLNode *child = node->firstChild()) {
            put('>');
            // Content that mixes text and elements carries its own layout in
            // its text nodes: it is written as it stands, every child of it,
            // without added indentation that would grow at each round trip.
            bool mixed = inlineContent;
            for (const XMLNode *c = child; c && !mixed; c = c->nextSibling())
                mixed = c->type() == XMLNode::Data;
            if (mixed) {
                for (const XMLNode *c = child; c; c = c->nextSibling())
                    writeNode(c, depth + 1, true);
            } else {
                if (m_indent != 0)
                    put('\n');
                for (const XMLNode *c = child; c; c = c->nextSibling())
                    writeNode(c, depth + 1, false);
                blanks(depth * m_indent);
            }
            put("</", 2);
            put(tag);
            put('>');
        } else {
            if (!attributes.isEmpty())
                put(' ');
            put("/>", 2);
        }
        if (!inlineContent && m_indent != 0)
            put('\n');
        break;
    }
    case XMLNode::Data:
        writeEscaped(static_cast<const XMLTextNode *>(node)->text());
        break;
    case XMLNode::Comment:
        put("<!--", 4);
        put(static_cast<const XMLTextNode *>(node)->text());
        put("-->", 3);
        break;
    case XMLNode::CDATASection:
        put("<![CDATA[", 9);
        put(static_cast<const XMLTextNode *>(node)->text());
        put("]]>", 3);
        break;
    }
    flushIfFull();
}

bool XMLWriter::writeDocument(const XMLDocument &document)
{
    if (!document.version().isNull() || !document.encoding().isNull()) {
        // A value read from a declaration ends at its own quote, so it can
        // hold only the other kind: written in double quotes unless it holds
        // one, it reads back unchanged.
        const auto putValue = [this](const QByteArray &value) {
            const char quote = value.contains('"') ? '\'' : '"';
            put(quote);
            put(value);
            put(quote);
        };
        put("<?xml ", 6);
        if (!document.version().isNull()) {
            put(" version=", 9);
            putValue(document.version());
        }
        if (!document.encoding().isNull()) {
            put(" encoding=", 10);
            putValue(document.encoding());
        }
        put(" ?>\n", 4);
    }
    if (!document.doctype().isNull()) {
        put("<!DOCTYPE ", 10);
        put(document.doctype());
        put(">\n", 2);
    }
    // A tree read with its text kept holds its own layout, and every blank the
    // writer added would read back as text of its own: such a tree is written
    // as it stands, so that it reads back the same at the first round.
    if (document.root())
        writeNode(document.root(), 0, document.keepText());
    return finish();
}
