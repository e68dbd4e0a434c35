#include "foundation/xml/xmlreader.h"

#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == ':' || c == '-';
}

bool startsAttributeName(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == ':';
}

// True when the n bytes compare equal to the first n bytes of word (so an
// empty name matches every word).
bool isPrefixOf(const char *name, qsizetype n, const char *word)
{
    return n <= qsizetype(std::strlen(word)) && std::memcmp(name, word, size_t(n)) == 0;
}

void appendUtf8(QByteArray &out, uint cp)
{
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    }
    out += char(0x80 | (cp & 0x3F));
}

int digitValue(unsigned char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'z')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Decodes the reference at p ("&"...) into out and returns the byte after its
// ";", or null when it is no reference we know (out untouched then).
const char *decodeReference(const char *p, const char *end, QByteArray &out)
{
    static const struct
    {
        const char *name;
        char byte;
    } named[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' },
                  { "&apos;", '\'' } };
    const qsizetype left = end - p;
    if (left >= 3 && p[1] == '#') {
        const char *q = p + 2;
        int base = 10;
        if (q < end && *q == 'x') {
            base = 16;
            ++q;
        }
        const char *digits = q;
        uint value = 0;
        while (q < end && *q != ';') {
            const int d = digitValue(uchar(*q), base);
            if (d < 0)
                return nullptr;
            value = value * uint(base) + uint(d);
            if (value > 0x10FFFF)
                return nullptr; // no such code point: kept as written
            ++q;
        }
        if (q == end || q == digits)
            return nullptr;
        // Up to 255 the reference is one byte, which is how the writer stores
        // each byte of a multi-byte sequence; above that it names a code point.
        if (value <= 0xFF)
            out += char(value);
        else if (value >= 0xD800 && value <= 0xDFFF)
            return nullptr;
        else
            appendUtf8(out, value);
        return q + 1;
    }
    for (const auto &n : named) {
        const qsizetype len = qsizetype(std::strlen(n.name));
        if (left >= len && std::memcmp(p, n.name, size_t(len)) == 0) {
            out += n.byte;
            return p + len;
        }
    }
    return nullptr;
}

} // namespace

QByteArray decodeXmlEntities(const char *begin, const char *end)
{
    const qsizetype len = end - begin;
    if (!std::memchr(begin, '&', size_t(len)) && !std::memchr(begin, '\r', size_t(len)))
        return QByteArray(begin, len);
    QByteArray out;
    out.reserve(len);
    for (const char *p = begin; p < end;) {
        const char *run = p;
        while (p < end && *p != '&' && *p != '\r')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        if (*p == '\r') {
            // A line ends in CR LF, LF or a lone CR: each reads as one LF.
            out += '\n';
            ++p;
            if (p < end && *p == '\n')
                ++p;
            continue;
        }
        if (const char *next = decodeReference(p, end, out)) {
            p = next;
        } else {
            out += '&';
            ++p;
        }
    }
    return out;
}

void decodeXmlEntity(const char **position, const char *end, QByteArray &out)
{
    if (const char *next = decodeReference(*position, end, out)) {
        *position = next - 1;
    } else {
        out += '&';
    }
}

namespace {

class Scanner
{
public:
    Scanner(XMLDocument &document, const char *text) : m_doc(document), m_p(text) { }

    bool run();

private:
    struct Open
    {
        std::unique_ptr<XMLElement> element;
        XMLNode *lastChild = nullptr;
    };

    enum Outcome { Continue, Finished, Failed };

    // Whether the byte at p ends a line: a LF, or a CR that no LF follows
    // (the text is NUL-terminated, so p[1] is always there).
    static bool endsLine(const char *p) { return *p == '\n' || (*p == '\r' && p[1] != '\n'); }
    void step()
    {
        ++m_p;
        if (endsLine(m_p))
            ++m_line;
    }
    // Moves to q, counting the line ends the cursor lands on.
    void advanceTo(const char *q)
    {
        for (const char *s = m_p + 1; s <= q; ++s) {
            s = static_cast<const char *>(std::memchr(s, '\n', size_t(q - s + 1)));
            if (!s)
                break;
            ++m_line;
        }
        for (const char *s = m_p + 1; s <= q; ++s) {
            s = static_cast<const char *>(std::memchr(s, '\r', size_t(q - s + 1)));
            if (!s)
                break;
            if (s[1] != '\n')
                ++m_line;
        }
        m_p = q;
    }
    void skipBlanks()
    {
        while (*m_p && isBlank(uchar(*m_p)))
            step();
    }
    // Returns the length of the name run at the cursor and moves past it.
    qsizetype scanName(const char **start)
    {
        *start = m_p;
        while (isNameByte(uchar(*m_p)))
            ++m_p;
        // Name bytes never end a line, but the byte the cursor lands on
        // after the name may.
        if (m_p != *start && endsLine(m_p))
            ++m_line;
        return m_p - *start;
    }
    void append(XMLNode *node);
    void appendOwned(std::unique_ptr<XMLNode> node)
    {
        if (m_open.empty())
            return; // outside the root: not part of the result
        append(node.release());
    }
    Outcome declaration();
    Outcome comment(int line);
    Outcome bang(int line);
    Outcome endTag();
    Outcome closeTop();
    Outcome startTag(int line);
    Outcome fail(int code, const char *text)
    {
        m_error = code;
        m_errorText = text;
        return Failed;
    }

    // Tag names, attribute names, short values and short text runs repeat
    // throughout a file; sharing one implicitly shared copy of each saves
    // most of the allocations of a large read. The table is capped so that a
    // forged file of unique names costs no more than a plain read.
    QByteArray intern(const char *bytes, qsizetype count)
    {
        if (count > 32)
            return QByteArray(bytes, count);
        const std::string_view key(bytes, size_t(count));
        const auto it = m_interned.find(key);
        if (it != m_interned.end())
            return it->second;
        QByteArray copy(bytes, count);
        if (m_interned.size() < 4096)
            m_interned.emplace(std::string_view(copy.constData(), size_t(count)), copy);
        return copy;
    }

    std::unordered_map<std::string_view, QByteArray> m_interned;
    XMLDocument &m_doc;
    const char *m_p;
    int m_line = 0;
    int m_error = 0;
    const char *m_errorText = nullptr;
    std::vector<Open> m_open;
    std::unique_ptr<XMLElement> m_result;
};

void Scanner::append(XMLNode *node)
{
    Open &top = m_open.back();
    node->setParent(top.element.get());
    if (top.lastChild)
        top.lastChild->setNextSibling(node);
    else
        top.element->prependChild(node);
    top.lastChild = node;
}

Scanner::Outcome Scanner::declaration()
{
    for (;;) {
        const char *before = m_p;
        const char *name;
        const qsizetype nameLen = scanName(&name);
        skipBlanks();
        if (!*m_p)
            return Continue;
        if (*m_p == '?') {
            step();
            if (*m_p == '>')
                step();
            return Continue;
        }
        if (*m_p != '=') {
            if (m_p == before)
                step(); // a byte that is neither name nor "=": passed over
            continue;
        }
        step();
        skipBlanks();
        const char quote = *m_p;
        if (quote != '"' && quote != '\'')
            return Finished;
        step();
        const char *value = m_p;
        const char *close = std::strchr(value, quote);
        if (!close)
            close = value + std::strlen(value);
        advanceTo(close);
        QByteArray v(value, close - value);
        if (*m_p)
            step();
        skipBlanks();
        if (nameLen == 7 && std::memcmp(name, "version", 7) == 0)
            m_doc.setVersion(v);
        else if (nameLen == 8 && std::memcmp(name, "encoding", 8) == 0)
            m_doc.setEncoding(v);
    }
}

Scanner::Outcome Scanner::comment(int line)
{
    const char *body = m_p + 3;
    const char *q = body;
    for (;;) {
        q = std::strchr(q, '-');
        if (!q)
            return Finished; // unterminated: the parse ends here
        if (q[1] == '-') {
            if (q[2] == '>')
                break;
            q += 2;
        } else {
            ++q;
        }
    }
    if (m_doc.keepText() && !m_open.empty()) {
        auto node = std::make_unique<XMLComment>(QByteArray(body, q - body));
        node->line = line;
        appendOwned(std::move(node));
    }
    advanceTo(q + 2);
    step();
    return Continue;
}

Scanner::Outcome Scanner::bang(int line)
{
    // The cursor is on "!".
    if (m_p[1] == '-' && m_p[2] == '-')
        return comment(line);
    if (m_p[1] == '-')
        return Continue; // text
    step();
    const char *name;
    qsizetype n = scanName(&name);
    if (isPrefixOf(name, n, "[CDATA[")) {
        if (!*m_p)
            return Finished;
        step();
        scanName(&name);
        if (!*m_p)
            return Finished;
        step();
        const char *body = m_p;
        const char *q = body;
        for (;;) {
            q = std::strchr(q, ']');
            if (!q)
                return Finished;
            if (q[1] == ']') {
                if (q[2] == '>')
                    break;
                q += 2;
            } else {
                ++q;
            }
        }
        if (!m_open.empty()) {
            auto node = std::make_unique<XMLCDATASection>(QByteArray(body, q - body));
            node->line = line;
            appendOwned(std::move(node));
        }
        advanceTo(q + 2);
        step();
        return Continue;
    }
    if (isPrefixOf(name, n, "DOCTYPE")) {
        skipBlanks();
        n = scanName(&name);
        const QByteArray doctype(name, n);
        skipBlanks();
        if (*m_p == '>') {
            m_doc.setDoctype(doctype);
            step();
        }
    }
    return Continue;
}

Scanner::Outcome Scanner::closeTop()
{
    // The cursor is on ">".
    if (!m_open.empty()) {
        std::unique_ptr<XMLElement> done = std::move(m_open.back().element);
        m_open.pop_back();
        if (!m_open.empty())
            append(done.release());
        else
            m_result = std::move(done); // a later top-level element wins
    }
    step();
    return Continue;
}

Scanner::Outcome Scanner::endTag()
{
    // The cursor is just past "/".
    if (*m_p != '>') {
        const char *name;
        const qsizetype n = scanName(&name);
        if (!m_open.empty()) {
            const QByteArray &tag = m_open.back().element->tagName();
            if (n > tag.size() || std::memcmp(name, tag.constData(), size_t(n)) != 0)
                return fail(2, "tagName mismatch");
        }
        if (*m_p != '>')
            return Continue;
    }
    return closeTop();
}

Scanner::Outcome Scanner::startTag(int line)
{
    const char *name;
    const qsizetype n = scanName(&name);
    // An element without a name ("<>", "< x>") could be read but never
    // written back as text that reads again: a file read and saved would be
    // lost to the next read.
    if (n == 0)
        return fail(1, "bad tagName");
    if (int(m_open.size()) >= XMLReader::MaxDepth)
        return fail(3, "elements nested too deeply");
    std::unique_ptr<XMLElement> element(m_doc.createElement(intern(name, n)));
    element->line = line;
    XMLElement *e = element.get();
    m_open.push_back(Open { std::move(element), nullptr });

    int count = 0;
    for (;;) {
        skipBlanks();
        const unsigned char c = uchar(*m_p);
        if (!c)
            return Continue;
        if (c == '>') {
            step();
            return Continue;
        }
        if (c == '/') {
            step();
            return endTag();
        }
        if (!startsAttributeName(c))
            return fail(1, "bad tagName");
        const char *attr;
        const qsizetype attrLen = scanName(&attr);
        skipBlanks();
        if (*m_p != '=')
            continue; // a name without a value is ignored
        step();
        skipBlanks();
        const char quote = *m_p;
        if (quote != '"' && quote != '\'')
            continue; // unquoted: dropped, reading resumes at this byte
        step();
        const char *value = m_p;
        const char *close = std::strchr(value, quote);
        if (!close)
            close = value + std::strlen(value);
        QByteArray decoded;
        if (std::memchr(value, '&', size_t(close - value))) {
            decoded.reserve(close - value);
            for (const char *s = value; s < close; ++s) {
                if (*s == '&')
                    decodeXmlEntity(&s, close, decoded);
                else
                    decoded += *s;
            }
        } else {
            decoded = intern(value, close - value);
        }
        if (++count > XMLReader::MaxAttributes)
            return fail(4, "too many attributes");
        e->setAttribute(intern(attr, attrLen), decoded);
        advanceTo(close);
        if (*m_p)
            step();
    }
}

bool Scanner::run()
{
    skipBlanks();
    Outcome outcome = *m_p == '<' ? Continue : Finished;
    while (outcome == Continue) {
        // At "<".
        const int line = m_line;
        step();
        switch (*m_p) {
        case '?': {
            step();
            const char *name;
            const qsizetype n = scanName(&name);
            if (isPrefixOf(name, n, "xml"))
                outcome = declaration();
            break;
        }
        case '!':
            outcome = bang(line);
            break;
        case '/':
            step();
            outcome = endTag();
            break;
        default:
            outcome = startTag(line);
            break;
        }
        if (outcome != Continue)
            break;

        // Text up to the next "<".
        const char *start = m_p;
        const int textLine = m_line;
        const char *lt = std::strchr(start, '<');
        const char *stop = lt ? lt : start + std::strlen(start);
        if (stop != start && m_doc.keepText() && !m_open.empty()) {
            const bool plain = !std::memchr(start, '&', size_t(stop - start))
                && !std::memchr(start, '\r', size_t(stop - start));
            QByteArray text = plain ? intern(start, stop - start) : decodeXmlEntities(start, stop);
            // An empty text node would be written as nothing, and the
            // element then as an empty tag: the tree would change on a save.
            if (!text.isEmpty()) {
                auto node = std::make_unique<XMLData>(std::move(text));
                node->line = textLine;
                appendOwned(std::move(node));
            }
        }
        if (stop != m_p)
            advanceTo(stop);
        if (!*m_p)
            break;
    }
    m_open.clear(); // never closed: not part of the result
    m_doc.setRoot(m_result.release());
    if (outcome == Failed) {
        m_doc.setError(m_errorText, m_line);
        return false;
    }
    return true;
}

} // namespace

bool XMLReader::parse(XMLDocument &document, const char *text)
{
    if (!text) {
        document.setRoot(nullptr);
        return true;
    }
    Scanner scanner(document, text);
    return scanner.run();
}
