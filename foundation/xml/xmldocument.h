// A document of the program's own XML tree: the root, the declaration and
// document-type values, the reader's last error and the writer's layout.
// Reading never throws; it returns false and keeps the error text and line.
#pragma once

#include "foundation/xml/xmlelement.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

class XMLDocument
{
public:
    explicit XMLDocument(bool keepText = false);
    virtual ~XMLDocument();

    XMLDocument(const XMLDocument &) = delete;
    XMLDocument &operator=(const XMLDocument &) = delete;

    // The reader and every copier make their elements here, so a subclass
    // can build its own element class straight from the file.
    virtual XMLElement *createElement(const QByteArray &tagName);

    int indent = 0;
    int wrapColumn = 0; // 0: attributes never wrap

    bool keepText() const { return m_keepText; }

    const QByteArray &doctype() const { return m_doctype; }
    void setDoctype(const QByteArray &doctype) { m_doctype = doctype; }
    const QByteArray &version() const { return m_version; }
    void setVersion(const QByteArray &version) { m_version = version; }
    const QByteArray &encoding() const { return m_encoding; }
    void setEncoding(const QByteArray &encoding) { m_encoding = encoding; }

    XMLElement *root() const { return m_root.get(); }
    // Takes ownership; the former root is deleted.
    void setRoot(XMLElement *root) { m_root.reset(root); }
    // Gives up ownership, for callers that keep the tree beyond a re-read.
    XMLElement *takeRoot() { return m_root.release(); }

    // The last read error; the line (0-based) through the out-parameter.
    const QByteArray &errorString(int *line = nullptr) const;
    void setError(const QByteArray &text, int line);

    // Each replaces the root by what was read (deleting a root not taken
    // first); true unless a malformed tag stopped the reader.
    bool parse(const char *text);
    bool parse(const QByteArray &text) { return parse(text.constData()); }
    bool read(QIODevice *device);
    bool load(const QString &path);

    // Stores the layout values and writes declaration, document type and
    // tree; false when the device refused the bytes.
    bool write(QIODevice *device, int indent, int wrapColumn);

private:
    bool m_keepText;
    QByteArray m_doctype;
    QByteArray m_version;
    QByteArray m_encoding;
    std::unique_ptr<XMLElement> m_root;
    QByteArray m_errorText;
    int m_errorLine = 0;
};

// A distinct document type, the base of the preprocessing document.
class QXMLDocument : public XMLDocument
{
public:
    using XMLDocument::XMLDocument;
};

// The document type name of a file, read from its first kilobyte without
// parsing it; null when the file has none (or opens with anything else).
QByteArray readDoctypeName(const QString &path);
