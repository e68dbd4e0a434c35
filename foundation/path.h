// The value type in which file and folder names travel through the whole
// program: a cheap shared handle that normalises its text on first use and
// caches the comparison key, the backslash form and the file information.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

class PathData;

class Path
{
public:
    // File names on this platform differ by letter case, so two paths that
    // differ only in case are different files and compare unequal.
    static constexpr Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;

    Path();
    Path(const QString &text);
    Path(const char *text); // read as Latin-1
    Path(const Path &other);
    Path &operator=(const Path &other);
    ~Path();

    // Replaces the text; copies that shared the old record keep it.
    void setPath(const QString &text);

    // The normal form with "/" separators; normalises the shared record.
    QString toString() const;
    // The key paths compare and sort by (the normal form, as the platform's
    // file names are case-sensitive).
    const QString &comparisonKey() const;
    // The normal form in lower case, for callers that match loosely.
    QString lowerCasePath() const;
    // The normal form with this machine's separator ("/"), as handed to the
    // system's own programs.
    QString nativePath() const;
    // Looks at the text as stored, before any normalisation.
    bool isEmpty() const;

    bool operator==(const Path &other) const;
    bool operator!=(const Path &other) const;
    bool operator<(const Path &other) const;

    // These re-read the disk first.
    bool exists() const;
    QDateTime lastModified() const;
    QDateTime created() const;
    bool isReadable() const;
    bool isWritable() const;
    void refresh() const;

    // These answer from the cached file information.
    const QFileInfo &fileInfo() const;
    bool isDir() const;
    bool isRelative() const;
    QString fileName() const;
    QString filePath() const;
    QString absFilePath() const;
    QString baseName(bool complete = false) const;
    QString extension(bool complete = true) const;
    QString dirPath(bool absolute = false) const;
    QDir dir(bool absolute = false) const;

    // Gives the text the letter case of the entry on disk; every copy sees it.
    void fixCase();
    // Appends every existing path that the "*" and "?" wildcards match.
    void expandWildcards(QList<Path> &paths) const;

private:
    void detach();
    static void release(PathData *d);
    static Path fromNormalised(const QString &text);

    PathData *d;
};

size_t qHash(const Path &path, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(Path)

// Normalises a path text in place: separators "/" and "\" are both read,
// "." and empty parts are dropped, ".." folds a named part, and the result
// is joined with `separator`. A text already in normal form is left as is.
void normalisePath(QString &text, QChar separator = QLatin1Char('/'));
// A copy normalised with this machine's separator ("/"): for paths given to
// the system (file operations, the file manager, a build's "cd"). A text
// stored in the Windows form is made with normalisePath(text, '\\').
QString toNativeSeparators(const QString &text);
// The relative path from a folder to a target; false when they share no
// folder beyond the root or drive.
bool relativePath(const QString &baseFolder, const QString &target, QString &result);
// The file's path relative to the folder, or its absolute path when none exists.
QString relativeFilePath(const QString &baseFolder, const QString &file);
// As relativeFilePath, but false (output untouched) when no relative form exists.
bool makeRelativeFilePath(const QString &baseFolder, const QString &file, QString &result);
