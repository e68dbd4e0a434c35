// Writes the program's own XML tree as indented text with attribute wrapping,
// the layout of the solution files; a tree that keeps its text is written
// with no layout added.
#pragma once

#include <QByteArray>

class QIODevice;
class XMLDocument;
class XMLNode;

class XMLWriter
{
public:
    XMLWriter(QIODevice *device, int indent, int wrapColumn);

    bool writeDocument(const XMLDocument &document);
    void writeNode(const XMLNode *node, int depth, bool inlineContent = false);
    // Printable ASCII as it is (the five specials as references), every
    // other byte as a hexadecimal reference of that byte.
    void writeEscaped(const QByteArray &text);
    bool finish();

private:
    void put(const char *bytes, qsizetype count);
    void put(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }
    void put(char c);
    void blanks(int count);
    void flushIfFull();

    QIODevice *m_device;
    int m_indent;
    int m_wrapColumn;
    QByteArray m_buffer;
    bool m_ok = true;
};
