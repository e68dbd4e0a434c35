#include "editortools/findinfilesengine.h"

#include "editor/sourcereader.h"
#include "foundation/textsearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpressionMatch>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file whose first bytes hold a NUL is taken for binary, as grep and the
// version control tools take it; text in UTF-16 has none once decoded. An
// editor's buffer is always text.
bool findinfilesengineLooksBinary(const SourceReader &reader)
{
    constexpr qsizetype window = 8000;
    if (reader.hasBytes()) {
        const QByteArrayView bytes = reader.bytes();
        return std::memchr(bytes.data(), 0, size_t(qMin(bytes.size(), window))) != nullptr;
    }
    if (reader.hasText())
        return reader.text().left(window).contains(QChar(0));
    return false;
}

bool findinfilesengineIsIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool findinfilesengineStandsAlone(QStringView text, qsizetype index, qsizetype end)
{
    return (index == 0 || !findinfilesengineIsIdentifierChar(text.at(index - 1)))
           && (end >= text.size() || !findinfilesengineIsIdentifierChar(text.at(end)));
}

bool findinfilesengineIsBlank(QChar c)
{
    return c.isSpace();
}

} // namespace

FindInFilesEngine::FindInFilesEngine() = default;

FindInFilesEngine::~FindInFilesEngine() = default;

void FindInFilesEngine::reset(const FindParameters &parameters, const QString &includePattern,
                              const QString &excludePattern)
{
    m_parameters = parameters;
    m_expression = regExpFromFindParameters(parameters);
    // A literal text is looked for with indexOf under the same case rule as
    // the expression; the expression engine is only for patterns.
    m_literal = !(parameters.flags & FindParameters::RegularExpression)
                && !parameters.findText.isEmpty();
    m_needle = parameters.findText;
    m_case = parameters.flags & FindParameters::MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    m_wholeWords = parameters.flags & FindParameters::WholeWord;
    // A line can only match when it holds the literal, or the run of plain
    // characters an expression cannot match without: the files' bytes are
    // searched for that, and only the lines holding it are decoded and
    // tested. A text with a line break, a replacement character or a lone
    // surrogate, and a case-free one beyond ASCII, is left to the decoded
    // search.
    const bool caseFree = m_case == Qt::CaseInsensitive;
    QString required;
    if (m_literal)
        required = m_needle;
    else if ((parameters.flags & FindParameters::RegularExpression) && m_expression.isValid())
        required = FindInFilesScan::requiredText(m_expression.pattern(), caseFree);
    bool scannable = !required.isEmpty() && (m_literal || required.size() >= 2);
    for (qsizetype i = 0; scannable && i < required.size(); ++i) {
        const QChar c = required.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ReplacementCharacter
            || (caseFree && c.unicode() >= 0x80))
            scannable = false;
        else if (c.isHighSurrogate() && i + 1 < required.size() && required.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            scannable = false;
    }
    m_scan = scannable ? FindInFilesScan(required, caseFree) : FindInFilesScan();
    m_asciiLiteral = m_literal && scannable && FindInFilesScan::isAscii(m_scan.needle());
    m_nextHit = -1;
    // "*.*" has always meant every file, also those without a dot.
    static const QRegularExpression separators(QStringLiteral("[,; ]"));
    QStringList include = includePattern.split(separators, Qt::SkipEmptyParts);
    for (QString &pattern : include) {
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    m_include = wildcardListFromPattern(include.join(QLatin1Char(' ')));
    m_exclude = wildcardListFromPattern(excludePattern);
    // As a QDir listing reads name filters: without regard to case, and
    // none at all when one of them is "*".
    m_nameExpressions.clear();
    if (!include.contains(QStringLiteral("*"))) {
        for (const QString &pattern : std::as_const(include))
            m_nameExpressions.append(
                QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
    }
    m_pending.clear();
    m_pendingCursor = 0;
    m_folders.clear();
    m_listedFolders.clear();
    m_reader.reset();
    m_matchesInFile = 0;
    m_filesWithMatches = 0;
    m_totalMatches = 0;
    m_filesToSearch = 0;
    m_filesDone = 0;
}

void FindInFilesEngine::addFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if ((m_include.isEmpty() || matchesAnyWildcard(m_include, path))
            && (m_exclude.isEmpty() || !matchesAnyWildcard(m_exclude, path)))
            m_pending.append(path);
    }
    m_filesToSearch = int(m_pending.size());
}

void FindInFilesEngine::addFile(const QString &path)
{
    m_pending.append(path);
}

void FindInFilesEngine::addFolder(const QString &folder, bool recursive)
{
    m_folders.push_back({folder, recursive});
}

bool FindInFilesEngine::isIdle() const
{
    return !m_reader && m_pendingCursor >= m_pending.size() && m_folders.empty();
}

void FindInFilesEngine::closeReader()
{
    m_reader.reset();
    m_readBuffer = QByteArray();
}

// Lists queued folders until one gives files. A folder reached again (a
// link farther down, or the same folder under two names) is skipped by its
// device and inode, and links to folders are never followed, so a link to an
// ancestor cannot queue folders without end.
//
// The folder is read with readdir, the entry's type taken from the listing
// (a link, or a file system that gives no types, costs one stat): a search
// lists thousands of folders and every entry of them. What is kept is what
// a QDir listing of files, hidden ones too, gives: regular files (or, in a
// folder searched without its subfolders, links to them) whose names match
// the include patterns without regard to case; with subfolders, every
// subfolder that is no link whatever its name. Named pipes, sockets and
// devices are never listed; in readdir's order, as QDirIterator gives it.
void FindInFilesEngine::listNextFolder()
{
    m_pending.clear();
    m_pendingCursor = 0;
    while (m_pending.isEmpty() && !m_folders.empty()) {
        const QueuedFolder queued = m_folders.front();
        m_folders.pop_front();
        if (queued.path.isEmpty())
            continue;
        const QString folder = QFileInfo(queued.path).absoluteFilePath();
        const int fd = ::open(QFile::encodeName(folder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat status {};
        if (::fstat(fd, &status) != 0
            || !m_listedFolders.insert({quint64(status.st_dev), quint64(status.st_ino)}).second) {
            ::close(fd);
            continue;
        }
        DIR *listing = ::fdopendir(fd);
        if (!listing) {
            ::close(fd);
            continue;
        }
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder
                                                                 : folder + QLatin1Char('/');
        while (const dirent *entry = ::readdir(listing)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat entryStatus {};
                if (::fstatat(fd, name, &entryStatus, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISLNK(entryStatus.st_mode)   ? DT_LNK
                       : S_ISDIR(entryStatus.st_mode) ? DT_DIR
                       : S_ISREG(entryStatus.st_mode) ? DT_REG
                                                       : DT_UNKNOWN;
            }
            if (type == DT_LNK && !queued.recursive) {
                // Without subfolders, a link to a file is listed as the file.
                struct stat target {};
                type = ::fstatat(fd, name, &target, 0) == 0 && S_ISREG(target.st_mode) ? DT_REG
                                                                                       : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                if (queued.recursive)
                    m_folders.push_back({prefix + QFile::decodeName(name), true});
                continue;
            }
            if (type != DT_REG)
                continue;
            const QString fileName = QFile::decodeName(name);
            if (!m_nameExpressions.isEmpty()) {
                bool matched = false;
                for (const QRegularExpression &expression : std::as_const(m_nameExpressions)) {
                    if (expression.match(fileName).hasMatch()) {
                        matched = true;
                        break;
                    }
                }
                if (!matched)
                    continue;
            }
            const QString path = prefix + fileName;
            if (m_exclude.isEmpty() || !matchesAnyWildcard(m_exclude, path))
                m_pending.append(path);
        }
        ::closedir(listing);
    }
}

bool FindInFilesEngine::openNextFile()
{
    while (!m_reader) {
        if (m_pendingCursor >= m_pending.size()) {
            listNextFolder();
            if (m_pending.isEmpty())
                return false;
        }
        m_reader = std::make_unique<SourceReader>(Path(m_pending.at(m_pendingCursor)),
                                                  m_scan.isEmpty()
                                                      ? SourceReader::Decoding::Whole
                                                      : SourceReader::Decoding::Utf8Later,
                                                  &m_readBuffer);
        if (m_reader->hasBytes() && !m_scan.suits(m_reader->bytes()))
            m_reader->decode();
        m_nextHit = -1;
        m_matchesInFile = 0;
        m_path = m_reader->path().toString();
    }
    return true;
}

int FindInFilesEngine::firstMatch(QStringView line, int *length) const
{
    if (m_literal) {
        const qsizetype n = m_needle.size();
        qsizetype index = 0;
        while ((index = line.indexOf(m_needle, index, m_case)) >= 0) {
            if (!m_wholeWords || findinfilesengineStandsAlone(line, index, index + n)) {
                *length = int(n);
                return int(index);
            }
            ++index;
        }
        return -1;
    }
    // The text is lent to the expression without a copy.
    const QString text = QString::fromRawData(line.data(), line.size());
    QRegularExpressionMatch match;
    const int index = searchWithFindFlags(m_expression, text, 0, m_parameters, nullptr, &match);
    if (index >= 0)
        *length = int(match.capturedLength(0));
    return index;
}

bool FindInFilesEngine::step(Sink &sink)
{
    int lines = 0;
    int files = 0;
    qsizetype bytes = bytesPerStep;
    bool worked = false;
    // Empty files cost an open each and no lines, so their number is
    // bounded too.
    while (lines < linesPerStep && files++ < filesPerStep && bytes > 0) {
        if (!openNextFile()) {
            m_readBuffer = QByteArray();
            return worked;
        }
        worked = true;
        QStringView line;
        // A binary file (an object file, an image) is passed over whole: its
        // "lines" are no text a user looks for.
        bool ended = findinfilesengineLooksBinary(*m_reader);
        if (!ended && m_reader->hasBytes())
            lines += scanBytes(sink, linesPerStep - lines, &bytes, &ended);
        else if (!ended && m_literal && m_reader->hasText())
            lines += scanText(sink, linesPerStep - lines, &ended);
        while (!ended && lines < linesPerStep && !m_reader->hasBytes()) {
            if (!m_reader->readLine(line)) {
                ended = true;
                break;
            }
            ++lines;
            int length = 0;
            const int index = firstMatch(line, &length);
            if (index >= 0)
                report(sink, line, index, length);
        }
        // A full step leaves the file open for the next one.
        if (!ended)
            return true;
        const QString path = m_reader->path().toString();
        m_reader.reset();
        ++m_pendingCursor;
        if (m_filesToSearch != 0)
            ++m_filesDone;
        sink.fileFinished(path, m_matchesInFile);
    }
    return true;
}

// The match on the line just read (the reader's last line).
void FindInFilesEngine::report(Sink &sink, QStringView line, int index, int length)
{
    Result result = resultLine(line, index, length, m_reader->tabSize());
    result.path = m_path;
    result.line = m_reader->linesRead();
    if (m_matchesInFile == 0) {
        ++m_filesWithMatches;
        sink.fileMatched(result.path);
    }
    sink.lineMatched(result);
    ++m_matchesInFile;
    ++m_totalMatches;
}

// The same rules as reading line by line (lines end at "\n", a "\r" before
// it is dropped, the first acceptable match of a line counts), but the
// literal is looked for once over the rest of the text rather than once a
// line: in a file with few matches almost every line costs only the search
// for its end.
int FindInFilesEngine::scanText(Sink &sink, int budget, bool *ended)
{
    if (m_needle.contains(QLatin1Char('\n')) || m_needle.contains(QLatin1Char('\r')))
        return 0;
    const QStringView all = m_reader->text();
    const qsizetype size = all.size();
    const qsizetype n = m_needle.size();
    qsizetype pos = m_reader->position();
    qsizetype hit = all.indexOf(m_needle, pos, m_case);
    int lines = 0;
    while (lines < budget) {
        if (pos >= size) {
            *ended = true;
            break;
        }
        const qsizetype newline = all.indexOf(QLatin1Char('\n'), pos);
        const qsizetype next = newline < 0 ? size : newline + 1;
        if (hit >= 0 && hit < next) {
            qsizetype lineEnd = newline < 0 ? size : newline;
            if (lineEnd > pos && all.at(lineEnd - 1) == QLatin1Char('\r'))
                --lineEnd;
            const QStringView line = all.mid(pos, lineEnd - pos);
            while (hit >= 0 && hit + n <= lineEnd) {
                if (!m_wholeWords || findinfilesengineStandsAlone(line, hit - pos, hit - pos + n)) {
                    m_reader->advance(next, 1);
                    report(sink, line, int(hit - pos), int(n));
                    break;
                }
                hit = all.indexOf(m_needle, hit + 1, m_case);
            }
            if (m_reader->position() != next)
                m_reader->advance(next, 1);
            if (hit >= 0 && hit < next)
                hit = all.indexOf(m_needle, next, m_case);
        } else {
            m_reader->advance(next, 1);
        }
        pos = next;
        ++lines;
    }
    return lines;
}

// The same rules again, over the bytes of a UTF-8 file: the lines before
// the next place that holds the scan's text are counted and passed over,
// and only the line holding it is decoded and tested as the line-by-line
// search tests it (decoding a line alone gives what decoding the whole file
// gives for it, as lines end at an ASCII byte).
int FindInFilesEngine::scanBytes(Sink &sink, int budget, qsizetype *bytes, bool *ended)
{
    const QByteArrayView all = m_reader->bytes();
    const char *data = all.data();
    const qsizetype size = all.size();
    int looked = 0;
    while (looked < budget) {
        const qsizetype pos = m_reader->position();
        if (pos >= size) {
            *ended = true;
            break;
        }
        if (m_nextHit < pos) {
            m_nextHit = m_scan.find(all, pos);
            if (m_nextHit < 0)
                m_nextHit = size;
        }
        qsizetype lineStart = size;
        if (m_nextHit < size) {
            const void *feed = memrchr(data + pos, '\n', size_t(m_nextHit - pos));
            lineStart = feed ? static_cast<const char *>(feed) - data + 1 : pos;
        }
        if (lineStart > pos) {
            qsizetype to = lineStart;
            if (to - pos > *bytes) {
                // The step's share ends on a line end within its bytes, or
                // after the one line that is longer than them.
                const qsizetype cut = pos + std::max<qsizetype>(*bytes, 0);
                const void *feed = memrchr(data + pos, '\n', size_t(cut - pos));
                if (!feed)
                    feed = memchr(data + cut, '\n', size_t(lineStart - cut));
                if (feed)
                    to = static_cast<const char *>(feed) - data + 1;
            }
            qsizetype passed = FindInFilesScan::countLineFeeds(all.sliced(pos, to - pos));
            if (to == size && data[size - 1] != '\n')
                ++passed;
            m_reader->advance(to, int(passed));
            *bytes -= to - pos;
            if (to < lineStart)
                return looked;
            continue;
        }
        const void *feed = memchr(data + pos, '\n', size_t(size - pos));
        const qsizetype next = feed ? static_cast<const char *>(feed) - data + 1 : size;
        qsizetype end = feed ? next - 1 : size;
        if (end > pos && data[end - 1] == '\r')
            --end;
        m_reader->advance(next, 1);
        *bytes -= next - pos;
        ++looked;
        if (m_asciiLiteral && scanAsciiLine(sink, all.sliced(pos, end - pos), m_nextHit - pos))
            continue;
        const QString line = QString::fromUtf8(data + pos, end - pos);
        int length = 0;
        const int index = firstMatch(line, &length);
        if (index >= 0)
            report(sink, line, index, length);
    }
    return looked;
}

void FindInFilesEngine::Sink::asciiLineMatched(const AsciiResult &ascii)
{
    Result result;
    result.path = ascii.path;
    result.line = ascii.line;
    result.column = ascii.column;
    result.matchLength = ascii.matchLength;
    result.title = QString::fromLatin1(ascii.title);
    result.highlightStart = ascii.highlightStart;
    result.highlightLength = ascii.highlightLength;
    lineMatched(result);
}

// What the decoded search gives for an ASCII line, from its bytes: a
// literal matches there as its bytes do (case-free, as ASCII letters fold),
// an index is a column, and the title is trimmed and tab-expanded as
// resultLine does it.
bool FindInFilesEngine::scanAsciiLine(Sink &sink, QByteArrayView line, qsizetype hit)
{
    if (hit < 0 || hit >= line.size() || !FindInFilesScan::isAscii(line))
        return false;
    const qsizetype n = m_scan.needle().size();
    const auto isIdentifier = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_';
    };
    while (hit >= 0 && hit + n <= line.size()) {
        if (!m_wholeWords
            || ((hit == 0 || !isIdentifier(line.at(hit - 1)))
                && (hit + n >= line.size() || !isIdentifier(line.at(hit + n)))))
            break;
        hit = m_scan.find(line, hit + 1);
    }
    if (hit < 0 || hit + n > line.size())
        return true;
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype removed = 0;
    while (removed < line.size() && isBlank(line.at(removed)))
        ++removed;
    const QByteArrayView text = line.sliced(removed);
    qsizetype start = hit - removed;
    qsizetype shown = n;
    if (start < 0) {
        shown = std::max<qsizetype>(0, n + start);
        start = 0;
    }
    QByteArrayView title = text;
    if (std::memchr(text.data(), '\t', size_t(text.size()))) {
        // Tabs to the next multiple of the tab size, the highlight moved
        // and widened with them.
        // The text between tabs is copied a run at a time: a result line
        // is written here for every match of a common text.
        const int tabSize = std::max(m_reader->tabSize(), 1);
        const qsizetype size = text.size();
        const qsizetype matchEnd = start + shown;
        // Room for every tab a tab size, cut to what was written.
        const qsizetype tabs = std::count(text.begin(), text.end(), '\t');
        m_asciiTitle.resize(size + tabs * (tabSize - 1));
        char *const out = m_asciiTitle.data();
        qsizetype written = 0;
        qsizetype highlightStart = -1;
        qsizetype highlightEnd = -1;
        // Before the bytes from..to (a run and the tab after it) are
        // written: where the highlight's ends among them land in the title.
        const auto mark = [&](qsizetype from, qsizetype to) {
            if (highlightStart < 0 && start >= from && start < to)
                highlightStart = written + (start - from);
            if (highlightEnd < 0 && matchEnd >= from && matchEnd < to)
                highlightEnd = written + (matchEnd - from);
        };
        qsizetype i = 0;
        while (i < size) {
            const void *tab = std::memchr(text.data() + i, '\t', size_t(size - i));
            const qsizetype runEnd = tab ? static_cast<const char *>(tab) - text.data() : size;
            mark(i, runEnd + (tab ? 1 : 0));
            std::memcpy(out + written, text.data() + i, size_t(runEnd - i));
            written += runEnd - i;
            if (!tab)
                break;
            const qsizetype spaces = tabSize - written % tabSize;
            std::memset(out + written, ' ', size_t(spaces));
            written += spaces;
            i = runEnd + 1;
        }
        if (highlightEnd < 0 || matchEnd >= size)
            highlightEnd = written;
        if (highlightStart < 0 || start >= size)
            highlightStart = written;
        start = highlightStart;
        shown = highlightEnd - highlightStart;
        title = QByteArrayView(out, written);
    }
    if (m_matchesInFile == 0) {
        ++m_filesWithMatches;
        sink.fileMatched(m_path);
    }
    sink.asciiLineMatched({m_path, m_reader->linesRead(), int(hit) + 1, int(n), title, int(start),
                           int(shown)});
    ++m_matchesInFile;
    ++m_totalMatches;
    return true;
}

QString FindInFilesEngine::filePattern(const QString &fileTypes)
{
    QString text = fileTypes;
    static const QRegularExpression inParentheses(QStringLiteral("^.*\\((.*)\\).*$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = inParentheses.match(text);
    if (match.hasMatch())
        text = match.captured(1);
    static const QRegularExpression separators(QStringLiteral("[,; ]"));
    return text.split(separators, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString FindInFilesEngine::expandTabs(QStringView text, int tabSize, int startColumn)
{
    if (!text.contains(QLatin1Char('\t')))
        return text.toString();
    if (tabSize < 1)
        tabSize = 1;
    QString out;
    out.reserve(text.size() + 16);
    int column = startColumn;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            const int spaces = tabSize - column % tabSize;
            out.append(QString(spaces, QLatin1Char(' ')));
            column += spaces;
        } else {
            out.append(c);
            ++column;
        }
    }
    return out;
}

FindInFilesEngine::Result FindInFilesEngine::resultLine(QStringView line, int index, int length,
                                                        int tabSize)
{
    Result result;
    result.column = index + 1;
    result.matchLength = length;
    qsizetype removed = 0;
    while (removed < line.size() && findinfilesengineIsBlank(line.at(removed)))
        ++removed;
    const QStringView text = line.mid(removed);
    int start = index - int(removed);
    int shown = length;
    if (start < 0) {
        shown = std::max(0, length + start);
        start = 0;
    }
    if (!text.contains(QLatin1Char('\t'))) {
        result.title = text.toString();
    } else {
        const QString before = expandTabs(text.left(start), tabSize, 0);
        const QString match = expandTabs(text.mid(start, shown), tabSize, int(before.size()));
        const QString after =
            expandTabs(text.mid(start + shown), tabSize, int(before.size() + match.size()));
        result.title = before + match + after;
        start = int(before.size());
        shown = int(match.size());
    }
    result.highlightStart = start;
    result.highlightLength = shown;
    return result;
}
