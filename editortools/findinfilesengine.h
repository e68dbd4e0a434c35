// The search behind find in files, without widgets: it keeps the files and
// folders still to read, reads them in steps of at most a thousand lines and
// hands each line's first match, already trimmed, tab-expanded and with its
// highlight, to a sink. The window drives it one step per event-loop turn;
// tests and benchmarks drive it alone.
#pragma once

#include "editortools/findinfilesscan.h"
#include "foundation/findparameters.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <set>
#include <utility>
#include <memory>

class SourceReader;

class FindInFilesEngine
{
public:
    // One matching line as the result list shows it.
    struct Result
    {
        QString path;
        int line = 0;   // 1-based
        int column = 0; // 1-based, in the line as read
        int matchLength = 0;
        QString title;  // the line without leading white space, tabs expanded
        int highlightStart = 0;
        int highlightLength = 0;
    };

    // A matching line of ASCII text, as Result but with the title's bytes,
    // lent for the call only.
    struct AsciiResult
    {
        const QString &path;
        int line;
        int column;
        int matchLength;
        QByteArrayView title;
        int highlightStart;
        int highlightLength;
    };

    class Sink
    {
    public:
        virtual ~Sink() = default;
        // The first match of a file comes right after this.
        virtual void fileMatched(const QString &path) = 0;
        virtual void lineMatched(const Result &result) = 0;
        // A line of ASCII text found by a literal: by default made into a
        // Result for lineMatched.
        virtual void asciiLineMatched(const AsciiResult &result);
        // The file is read; matches is 0 when it held none.
        virtual void fileFinished(const QString &path, int matches) = 0;
    };

    static constexpr int linesPerStep = 1000;
    static constexpr int filesPerStep = 200;
    // Lines passed over unread because they cannot match (they lack the
    // text every match holds) count by their bytes instead.
    static constexpr qsizetype bytesPerStep = qsizetype(8) << 20;

    FindInFilesEngine();
    ~FindInFilesEngine();

    // Clears every list and counter and takes the search's expression and the
    // include and exclude patterns.
    void reset(const FindParameters &parameters, const QString &includePattern,
               const QString &excludePattern);
    // Appends the paths that pass the include and exclude patterns.
    void addFiles(const QStringList &paths);
    // Appends one path as it is, whatever the patterns say.
    void addFile(const QString &path);
    // Queues a folder; with recursive its subfolders are listed too,
    // breadth-first. Links to folders are not followed and a folder already
    // listed (by its canonical path) is not listed again.
    void addFolder(const QString &folder, bool recursive);

    // Reads up to linesPerStep lines from at most filesPerStep files, going
    // on from file to file, and passes over at most bytesPerStep bytes of
    // lines that cannot match; false once every file is read (nothing was
    // left to do).
    bool step(Sink &sink);
    // Closes a file left open by an interrupted search and lets the read
    // buffer go.
    void closeReader();
    bool isIdle() const;

    int filesWithMatches() const { return m_filesWithMatches; }
    int totalMatches() const { return m_totalMatches; }
    // 0 for folder searches, whose size is not known in advance.
    int filesToSearch() const { return m_filesToSearch; }
    int filesDone() const { return m_filesDone; }
    const QRegularExpression &expression() const { return m_expression; }

    // The part of a file-type text that names patterns: inside its last
    // parentheses when it has any, split on commas, semicolons and blanks and
    // joined with single blanks.
    static QString filePattern(const QString &fileTypes);
    // Tabs become blanks up to the next multiple of the tab size, counting
    // columns from startColumn.
    static QString expandTabs(QStringView text, int tabSize, int startColumn = 0);
    // The result line for a match at index of the given length: leading white
    // space removed (a highlight that began inside it starts at 0, shortened
    // by the overlap), tabs expanded.
    static Result resultLine(QStringView line, int index, int length, int tabSize);

private:
    // The first acceptable match in the line, or -1; its length goes to length.
    int firstMatch(QStringView line, int *length) const;
    // Reads on through a file held in memory, looking for the literal text
    // over many lines at once; returns the lines read and whether the file
    // ended.
    int scanText(Sink &sink, int budget, bool *ended);
    // Reads on through a UTF-8 file held as its bytes: only the lines that
    // hold the scan's text are decoded and tested; returns those lines.
    int scanBytes(Sink &sink, int budget, qsizetype *bytes, bool *ended);
    void report(Sink &sink, QStringView line, int index, int length);
    // The same for a line of ASCII bytes (its line feed and return off)
    // and a literal: true when it was looked at, whether it matched or
    // not; false when the decoded search must look at it.
    bool scanAsciiLine(Sink &sink, QByteArrayView line, qsizetype hit);
    void listNextFolder();
    bool openNextFile();

    FindParameters m_parameters;
    QRegularExpression m_expression;
    bool m_literal = false;
    QString m_needle;
    Qt::CaseSensitivity m_case = Qt::CaseSensitive;
    bool m_wholeWords = false;
    // The literal is ASCII and is looked for in the bytes as it is: a line
    // of ASCII bytes is searched and shown without decoding it.
    bool m_asciiLiteral = false;
    QByteArray m_asciiTitle;
    QString m_path;
    // What every matching line holds, looked for in the bytes; empty when
    // nothing is sure and every line is tested.
    FindInFilesScan m_scan;
    qsizetype m_nextHit = -1;
    QList<QRegularExpression> m_include;
    QList<QRegularExpression> m_exclude;
    // The include patterns as a folder listing matches names with them.
    QList<QRegularExpression> m_nameExpressions;

    QStringList m_pending;
    int m_pendingCursor = 0;
    struct QueuedFolder
    {
        QString path;
        bool recursive;
    };
    std::deque<QueuedFolder> m_folders;
    // The folders listed, by device and inode.
    std::set<std::pair<quint64, quint64>> m_listedFolders;

    std::unique_ptr<SourceReader> m_reader;
    // Every file of a search is read into this one array; it is let go
    // when the search ends.
    QByteArray m_readBuffer;
    int m_matchesInFile = 0;
    int m_filesWithMatches = 0;
    int m_totalMatches = 0;
    int m_filesToSearch = 0;
    int m_filesDone = 0;
};
