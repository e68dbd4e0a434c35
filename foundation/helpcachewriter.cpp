/*
 * Turns an HTML help file into a binary cache. write() has readContents() parse the file into a
 * numbered contents tree, lists the local pages its nodes name and passes the bytes of each
 * readable page to pageWordCounts(), whose counts are gathered in one index keyed by word. The
 * tree and then the sorted index go through one QDataStream into the cache. The node numbers tie
 * the two halves together, as the index names pages by them. Both parsers walk raw bytes with the
 * same tag and reference helpers, for which an unclosed tag or comment runs to the end of the
 * text.
 */
#include "foundation/helpcachewriter.h"

#include "foundation/savefile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <QUrl>

#include <algorithm>

namespace {

// Limits on what one help file may make the writer hold: a page larger than
// this is read up to the limit, a contents tree deeper than this keeps its
// deeper links at the last level.
constexpr qint64 MaxPageBytes = 64 * 1024 * 1024;
// numberNodes(), collectPages() and writeNode() walk the tree by recursion, so this also bounds
// how deep those calls nest.
constexpr int MaxListDepth = 256;

// Bytes from 0x80 up, which make up the non-ASCII characters of UTF-8, are not word bytes, so such
// a character ends a word: "café" yields "caf".
bool isWordByte(char c)
{
    return isHelpWordCharacter(char16_t(static_cast<unsigned char>(c)));
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Only the text side is lowered, so `word` must be given in lower case; a text that ends inside
// the word does not match.
bool startsWithNoCase(const char *at, const char *end, const char *word)
{
    for (; *word; ++word, ++at)
        if (at >= end || lowerAscii(*at) != *word)
            return false;
    return true;
}

// The character a reference at `at` (just past '&') stands for, and where
// it ends; 0 for a reference to anything that separates words, -1 when the
// text is not a reference at all (a bare '&', which is a word character).
int readReference(const char *at, const char *end, const char **after)
{
    const char *p = at;
    int code = -1;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        int value = 0;
        const char *digits = p;
        while (p < end && p - digits < 8) {
            const char c = *p;
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            // Hexadecimal "41" runs 0, 4, 4 * 16 + 1 = 65, the same character as decimal "65".
            value = value * (hex ? 16 : 10) + digit;
            ++p;
        }
        if (p == digits)
            return -1;
        code = value;
    } else {
        const char *name = p;
        while (p < end && p - name < 10 && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
            ++p;
        // A named reference counts only with its ';', so in "R&D" the '&' stays plain text.
        if (p == name || p >= end || *p != ';')
            return -1;
        const QByteArray entity(name, p - name);
        if (entity == "amp")
            code = '&';
        else if (entity == "lt")
            code = '<';
        else if (entity == "gt")
            code = '>';
        else if (entity == "quot")
            code = '"';
        else
            code = 0;
    }
    // A numeric reference may leave out its ';'; for a named one it was checked above.
    if (p < end && *p == ';')
        ++p;
    *after = p;
    return code;
}

// The position just past the end of a tag or comment that begins at `at`
// ('<'); the end of the text when it never closes.
const char *skipTag(const char *at, const char *end)
{
    // Inside a comment neither quotes nor a single '>' count; it ends at "-->" alone.
    if (end - at >= 4 && at[1] == '!' && at[2] == '-' && at[3] == '-') {
        for (const char *p = at + 4; p + 2 < end; ++p)
            if (p[0] == '-' && p[1] == '-' && p[2] == '>')
                return p + 3;
        return end;
    }
    // A '>' inside a quoted attribute value, such as a title of "a > b", does not end the tag.
    char quote = 0;
    for (const char *p = at + 1; p < end; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            return p + 1;
        }
    }
    return end;
}

// The tag's name in lower case, and whether it closes ("</x>").
QByteArray tagName(const char *at, const char *end, bool *closing)
{
    const char *p = at + 1;
    *closing = p < end && *p == '/';
    if (*closing)
        ++p;
    QByteArray name;
    while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))
           && name.size() < 16)
        name += lowerAscii(*p++);
    return name;
}

// Past the closing tag of a raw-text element (script, style).
const char *skipRawText(const char *from, const char *end, const char *closing)
{
    for (const char *p = from; p < end; ++p)
        if (*p == '<' && p + 1 < end && p[1] == '/' && startsWithNoCase(p + 2, end, closing))
            return skipTag(p, end);
    return end;
}

// Character references of a short text (titles, addresses).
QString decodeText(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    const char *p = raw.constData();
    const char *end = p + raw.size();
    while (p < end) {
        if (*p == '&') {
            const char *after = nullptr;
            const int code = readReference(p + 1, end, &after);
            if (code >= 0) {
                if (code == 0)
                    out += ' ';
                else
                    {
                    const char32_t character = char32_t(code);
                    out += QString::fromUcs4(&character, 1).toUtf8();
                }
                p = after;
                continue;
            }
        }
        out += *p++;
    }
    return QString::fromUtf8(out);
}

// The raw value with its references not yet decoded; empty both when the attribute is missing and
// when its value is empty. `attribute` must be in lower case.
QByteArray attributeValue(const char *tagStart, const char *tagEnd, const char *attribute)
{
    const qsizetype length = qsizetype(qstrlen(attribute));
    for (const char *p = tagStart + 1; p + length < tagEnd; ++p) {
        if (!startsWithNoCase(p, tagEnd, attribute))
            continue;
        // Whitespace must come before the name, so "data-href" is not taken for "href".
        const char before = p[-1];
        if (before != ' ' && before != '\t' && before != '\n' && before != '\r')
            continue;
        const char *q = p + length;
        while (q < tagEnd && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r'))
            ++q;
        if (q >= tagEnd || *q != '=')
            continue;
        ++q;
        while (q < tagEnd && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r'))
            ++q;
        if (q >= tagEnd)
            return {};
        if (*q == '"' || *q == '\'') {
            const char quote = *q++;
            const char *start = q;
            while (q < tagEnd && *q != quote)
                ++q;
            return QByteArray(start, q - start);
        }
        // An unquoted value runs up to whitespace or a '>'.
        const char *start = q;
        while (q < tagEnd && *q != ' ' && *q != '>' && *q != '\t' && *q != '\n' && *q != '\r')
            ++q;
        return QByteArray(start, q - start);
    }
    return {};
}

// Numbers a node before its children: a root with children A and B, where A has a child C, gives
// root 0, A 1, C 2, B 3. `next` is shared by the whole walk, so no number repeats.
void numberNodes(HelpContentsNode &node, qint32 &next)
{
    node.pageId = next++;
    for (HelpContentsNode &child : node.children)
        numberNodes(child, next);
}

// The child count goes in front so that a reader knows how many child nodes follow. The order of
// the fields is the cache format, so a change here needs the same change in the reader.
void writeNode(QDataStream &stream, const HelpContentsNode &node)
{
    stream << qint32(node.children.size()) << node.title << node.url << node.pageId;
    for (const HelpContentsNode &child : node.children)
        writeNode(stream, child);
}

// The file a node's address names, relative to the help file's folder;
// empty for addresses with a scheme (web pages, other viewers).
QString localPage(const QString &url)
{
    if (url.isEmpty())
        return {};
    QString path = url;
    // "page.html#top" and "page.html?x" both name page.html; "#top" alone leaves nothing.
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path.at(i) == u'#' || path.at(i) == u'?') {
            path.truncate(i);
            break;
        }
    if (path.isEmpty())
        return {};
    // A ':' before the first '/' marks a scheme, as in "mailto:x"; in "a/b:c" it belongs to the
    // path.
    const qsizetype colon = path.indexOf(u':');
    const qsizetype slash = path.indexOf(u'/');
    if (colon > 0 && (slash < 0 || colon < slash))
        return {}; // a scheme
    return path;
}

// Includes the node passed in, so from the root the help file itself comes first, under identifier
// 0. Nodes without a local page give an empty path, which write() skips.
void collectPages(const HelpContentsNode &node, std::vector<std::pair<QString, qint32>> &pages)
{
    pages.emplace_back(localPage(node.url), node.pageId);
    for (const HelpContentsNode &child : node.children)
        collectPages(child, pages);
}

} // namespace

// pageWordCounts() stores lower case, so these words must be lowered before they are looked up in
// the index.
QStringList helpSearchWords(QStringView text)
{
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the last character so that a word reaching the end of the text is closed
    // too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && isHelpWordCharacter(text.at(i).unicode());
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            words.append(text.mid(start, i - start).toString());
            start = -1;
        }
    }
    return words;
}

// For example, "docs/guide.en.html" gives "docs/guide.bin".
QString HelpCacheWriter::cachePathFor(const QString &helpFile)
{
    const QFileInfo info(helpFile);
    return info.path() + QLatin1Char('/') + info.fileName().section(QLatin1Char('.'), 0, 0)
            + QStringLiteral(".bin");
}

HelpContentsNode HelpCacheWriter::readContents(const QByteArray &html, const QString &fileName)
{
    HelpContentsNode root;
    root.url = fileName;
    // New links are added to the node at the back. The pointers stay valid meanwhile, because only
    // the back's child list grows and no pointer on the stack leads into that list.
    std::vector<HelpContentsNode *> parents { &root };
    int listDepth = 0;
    bool inTitle = false;
    bool inLink = false;
    QByteArray titleText;
    QByteArray linkText;
    QByteArray linkAddress;

    const char *p = html.constData();
    const char *end = p + html.size();
    while (p < end) {
        // Text is collected raw across inner tags, so a link whose text is partly bold still gets
        // one whole title.
        if (*p != '<') {
            const char *next = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
            if (!next)
                next = end;
            if (inTitle)
                titleText.append(p, next - p);
            if (inLink)
                linkText.append(p, next - p);
            p = next;
            continue;
        }
        const char *tagEnd = skipTag(p, end);
        bool closing = false;
        const QByteArray name = tagName(p, end, &closing);
        if (!closing && (name == "script" || name == "style")) {
            p = skipRawText(tagEnd, end, name.constData());
            continue;
        }
        if (name == "title") {
            inTitle = !closing;
        } else if (name == "ul" || name == "ol") {
            if (!closing) {
                // A nested list belongs to the link just before it; an outermost list, or one with
                // no link before it, adds to the current parent.
                HelpContentsNode *top = parents.back();
                HelpContentsNode *parent = listDepth == 0 || top->children.empty()
                        ? top : &top->children.back();
                // At the limit the same parent is pushed again, not nothing, so that the list's
                // closing tag still has its own entry to pop.
                if (int(parents.size()) >= MaxListDepth)
                    parent = top;
                parents.push_back(parent);
                ++listDepth;
            } else if (listDepth > 0) {
                // The depth check keeps a stray closing tag from popping the root.
                parents.pop_back();
                --listDepth;
            }
        } else if (name == "a") {
            if (!closing) {
                linkAddress = attributeValue(p, tagEnd, "href");
                // Links outside a list and anchors without an address make no node.
                inLink = listDepth > 0 && !linkAddress.isEmpty();
                linkText.clear();
            } else if (inLink) {
                HelpContentsNode node;
                node.title = decodeText(linkText).simplified();
                node.url = decodeText(linkAddress).trimmed();
                parents.back()->children.push_back(std::move(node));
                inLink = false;
            }
        }
        p = tagEnd;
    }
    root.title = decodeText(titleText).simplified();
    // Numbering waits until the tree is complete, since identifiers follow tree order.
    qint32 next = 0;
    numberNodes(root, next);
    return root;
}

QList<QPair<QByteArray, int>> HelpCacheWriter::pageWordCounts(const QByteArray &html)
{
    QHash<QByteArray, int> counts;
    QByteArray word;
    const auto endWord = [&] {
        if (!word.isEmpty()) {
            ++counts[word];
            word.resize(0); // keeps the buffer for the next word
        }
    };
    const char *p = html.constData();
    const char *end = p + html.size();
    while (p < end) {
        const char c = *p;
        if (c == '<') {
            // A tag separates words even with no space around it.
            endWord();
            bool closing = false;
            const QByteArray name = tagName(p, end, &closing);
            const char *tagEnd = skipTag(p, end);
            p = !closing && (name == "script" || name == "style")
                    ? skipRawText(tagEnd, end, name.constData()) : tagEnd;
            continue;
        }
        if (c == '&') {
            const char *after = nullptr;
            const int code = readReference(p + 1, end, &after);
            if (code >= 0) {
                // A reference to a word character goes on with the word, so "AT&amp;T" counts as
                // "at&t"; any other reference ends it.
                if (code > 0 && code < 128 && isWordByte(char(code)))
                    word += lowerAscii(char(code));
                else
                    endWord();
                p = after;
                continue;
            }
        }
        // A '&' that begins no reference arrives here as a word character: "R&D" becomes "r&d".
        if (isWordByte(c))
            word += lowerAscii(c);
        else
            endWord();
        ++p;
    }
    // The last word may run up to the end of the page with nothing after it to close it.
    endWord();
    QList<QPair<QByteArray, int>> result;
    result.reserve(counts.size());
    // The hash gives no fixed order; write() sorts the words itself.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        result.append({ it.key(), it.value() });
    return result;
}

bool HelpCacheWriter::write(const QString &helpFile, const QString &cachePath, QString *error)
{
    // Cleared first, so that a failed write does not show the counts of an earlier one. The page
    // count then grows during reading, while the word count is set only after the commit.
    m_pagesRead = 0;
    m_wordsWritten = 0;
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile source(helpFile);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(helpFile, source.errorString()));
    const QFileInfo info(helpFile);
    const HelpContentsNode root = readContents(source.read(MaxPageBytes), info.fileName());
    source.close();

    // Each page once, under the identifier of the first node that links it.
    std::vector<std::pair<QString, qint32>> pages;
    collectPages(root, pages);
    QHash<QString, bool> seen;
    QHash<QByteArray, std::vector<std::pair<qint32, qint32>>> index;
    const QDir folder = info.absoluteDir();
    for (const auto &[page, pageId] : pages) {
        if (page.isEmpty())
            continue;
        // cleanPath() gives "a/../b.html" and "b.html" the same key. If node 1 links b.html and
        // node 2 links b.html#x, the page is read once and its words point to node 1.
        const QString path = QDir::cleanPath(folder.absoluteFilePath(page));
        if (seen.contains(path))
            continue;
        // Entered before the open, so an unreadable page is tried once and not again for later
        // links.
        seen.insert(path, true);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++m_pagesRead;
        const auto counts = pageWordCounts(file.read(MaxPageBytes));
        // Pages come in tree order and pageWordCounts() names a word once, so a word's entries
        // have rising identifiers without repeats.
        for (const auto &[word, count] : counts)
            index[word].emplace_back(pageId, count);
    }

    QList<QByteArray> words = index.keys();
    // keys() has no fixed order; sorting puts the words into the cache in byte order.
    std::sort(words.begin(), words.end());

    // Replaced whole or not at all: a help window that reads the cache
    // while it is rebuilt, or after a kill, finds the old one or the new.
    QTx::SaveFile out(cachePath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QTx::cannotWriteText(cachePath, out.errorString()));
    QDataStream stream(&out);
    // The version fixes how strings are encoded, so a reader must set a matching one.
    stream.setVersion(QDataStream::Qt_4_8);
    stream << qint32(0);
    writeNode(stream, root);
    stream << qint32(words.size());
    QByteArray records;
    for (const QByteArray &word : words) {
        const auto &entries = *index.constFind(word);
        // isWordByte() lets only ASCII into a word, so Latin-1 decodes it exactly.
        stream << QString::fromLatin1(word) << qint32(entries.size());
        // The page records in one write: big-endian pairs, as the stream
        // would write them one by one.
        records.resize(qsizetype(entries.size()) * 8);
        // A pair takes eight bytes, four for the identifier and four for the count, so three pages
        // take 24.
        char *at = records.data();
        for (const auto &[pageId, frequency] : entries) {
            qToBigEndian(pageId, at);
            qToBigEndian(frequency, at + 4);
            at += 8;
        }
        // No length is added here; the entry count written before it tells a reader how much
        // follows.
        stream.writeRawData(records.constData(), int(records.size()));
    }
    // QDataStream keeps its first error, so this one check covers the writes above; after an error
    // commit() is not called.
    if (stream.status() != QDataStream::Ok || !out.commit())
        return fail(QTx::cannotWriteText(cachePath, out.errorString()));
    m_wordsWritten = int(words.size());
    return true;
}
