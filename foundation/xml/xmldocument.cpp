/*
 * Loading and parsing share one path: a file is opened, its bytes go through read() to parse(),
 * and XMLReader fills this document, while writing runs through an XMLWriter. A file that cannot
 * be opened is reported through the same stored error text and line. A separate helper looks up a
 * file's document type name without building a tree.
 */
#include "foundation/xml/xmldocument.h"

#include "foundation/xml/xmlreader.h"
#include "foundation/xml/xmlwriter.h"

#include <QFile>

#include <cstring>

XMLDocument::XMLDocument(bool keepText) : m_keepText(keepText) { }

XMLDocument::~XMLDocument() = default;

XMLElement *XMLDocument::createElement(const QByteArray &tagName)
{
    return new XMLElement(tagName);
}

const QByteArray &XMLDocument::errorString(int *line) const
{
    if (line)
        *line = m_errorLine;
    return m_errorText;
}

void XMLDocument::setError(const QByteArray &text, int line)
{
    m_errorText = text;
    m_errorLine = line;
}

bool XMLDocument::parse(const char *text)
{
    return XMLReader::parse(*this, text);
}

bool XMLDocument::read(QIODevice *device)
{
    QByteArray data = device->readAll();
    const char *text = data.constData();
    // The three-byte UTF-8 mark is stepped over, so the reader starts at the first character of
    // the markup; data must outlive the call, since text points into it.
    if (data.startsWith("\xEF\xBB\xBF"))
        text += 3;
    return parse(text);
}

bool XMLDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError("couldn't read " + QFile::encodeName(path), 0);
        return false;
    }
    return read(&file);
}

bool XMLDocument::write(QIODevice *device, int indent, int wrapColumn)
{
    this->indent = indent;
    this->wrapColumn = wrapColumn;
    XMLWriter writer(device, indent, wrapColumn);
    return writer.writeDocument(*this);
}

QByteArray readDoctypeName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(1024);
    const char *p = head.constData();
    const char *end = p + head.size();
    for (;;) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!p)
            return QByteArray();
        // A declaration or processing instruction: moving one past its "<" lets the next search
        // find the following one.
        if (p + 1 < end && p[1] == '?') {
            ++p;
            continue;
        }
        break;
    }
    static const char marker[] = "<!DOCTYPE ";
    const qsizetype markerLen = sizeof(marker) - 1;
    if (end - p < markerLen || std::memcmp(p, marker, markerLen) != 0)
        return QByteArray();
    p += markerLen;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    const char *name = p;
    while (p < end
           && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')
               || *p == '_'))
        ++p;
    // The name ran up to the end of the bytes read and may be cut off, so none is returned.
    if (p == end)
        return QByteArray();
    return QByteArray(name, p - name);
}
