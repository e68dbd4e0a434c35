#include "foundation/path.h"

#include <QFile>
#include <QStringView>

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>

// The shared record behind Path values. The count is atomic: paths cross
// threads (the source-control status thread takes copies of the GUI's), and
// copies made and dropped on two threads at once must neither free the
// record early nor leak it. The caches are filled lazily and belong to the
// current text.
// The caches a path fills only when asked for them; most paths (every file
// of a loaded solution) never are, so they are kept apart from the text.
struct PathCaches
{
    QString lowerKey;
    bool lowerValid = false;
    QString native;
    bool nativeValid = false;
    std::unique_ptr<QFileInfo> info;
};

class PathData
{
public:
    std::atomic<int> ref{1};
    bool normalised = false;
    QString text;
    std::unique_ptr<PathCaches> extra;

    PathCaches &caches()
    {
        if (!extra)
            extra = std::make_unique<PathCaches>();
        return *extra;
    }
    bool hasInfo() const { return extra && extra->info; }
    void normalise()
    {
        if (!normalised) {
            normalisePath(text, QLatin1Char('/'));
            normalised = true;
        }
    }
    void replaceText(const QString &newText)
    {
        text = newText;
        normalised = false;
        extra.reset();
    }
};

Path::Path()
    : d(new PathData)
{ }

Path::Path(const QString &text)
    : d(new PathData)
{
    d->text = text;
}

Path::Path(const char *text)
    : d(new PathData)
{
    d->text = QString::fromLatin1(text);
}

Path::Path(const Path &other)
    : d(other.d)
{
    d->ref.fetch_add(1, std::memory_order_relaxed);
}

Path &Path::operator=(const Path &other)
{
    // Taking the new record before releasing the old keeps self-assignment safe.
    other.d->ref.fetch_add(1, std::memory_order_relaxed);
    release(d);
    d = other.d;
    return *this;
}

Path::~Path()
{
    release(d);
}

void Path::release(PathData *data)
{
    // The last owner must see every other owner's writes before it frees.
    if (data->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete data;
}

void Path::detach()
{
    if (d->ref.load(std::memory_order_acquire) == 1)
        return;
    auto *copy = new PathData;
    copy->text = d->text;
    copy->normalised = d->normalised;
    if (d->extra) {
        PathCaches &caches = copy->caches();
        caches.lowerKey = d->extra->lowerKey;
        caches.lowerValid = d->extra->lowerValid;
        caches.native = d->extra->native;
        caches.nativeValid = d->extra->nativeValid;
    }
    release(d);
    d = copy;
}

Path Path::fromNormalised(const QString &text)
{
    Path p(text);
    p.d->normalised = true;
    return p;
}

void Path::setPath(const QString &text)
{
    detach();
    d->replaceText(text);
}

QString Path::toString() const
{
    d->normalise();
    return d->text;
}

const QString &Path::comparisonKey() const
{
    d->normalise();
    return d->text;
}

QString Path::lowerCasePath() const
{
    PathCaches &caches = d->caches();
    if (!caches.lowerValid) {
        d->normalise();
        caches.lowerKey = d->text.toLower();
        caches.lowerValid = true;
    }
    return caches.lowerKey;
}

QString Path::nativePath() const
{
    PathCaches &caches = d->caches();
    if (!caches.nativeValid) {
        d->normalise();
        // The normal form already uses this machine's separator.
        caches.native = d->text;
        caches.nativeValid = true;
    }
    return caches.native;
}

bool Path::isEmpty() const
{
    return d->text.isEmpty();
}

bool Path::operator==(const Path &other) const
{
    return d == other.d || comparisonKey() == other.comparisonKey();
}

bool Path::operator!=(const Path &other) const
{
    return !(*this == other);
}

bool Path::operator<(const Path &other) const
{
    return d != other.d && comparisonKey() < other.comparisonKey();
}

size_t qHash(const Path &path, size_t seed) noexcept
{
    return qHash(path.comparisonKey(), seed);
}

const QFileInfo &Path::fileInfo() const
{
    PathCaches &caches = d->caches();
    if (!caches.info) {
        d->normalise();
        caches.info = std::make_unique<QFileInfo>(d->text);
    }
    return *caches.info;
}

void Path::refresh() const
{
    // QFileInfo caches its answers; re-reading is what the disk-facing
    // operations promise.
    fileInfo();
    d->extra->info->refresh();
}

bool Path::exists() const
{
    refresh();
    return fileInfo().exists();
}

QDateTime Path::lastModified() const
{
    refresh();
    return fileInfo().lastModified();
}

QDateTime Path::created() const
{
    refresh();
    // Not every Linux file system records a birth time; the status-change
    // time is the nearest it keeps.
    const QDateTime birth = fileInfo().birthTime();
    return birth.isValid() ? birth : fileInfo().metadataChangeTime();
}

bool Path::isReadable() const
{
    refresh();
    return fileInfo().isReadable();
}

bool Path::isWritable() const
{
    refresh();
    if (!fileInfo().isWritable())
        return false;
    // The system's test lets root write everything; the mode bits say
    // whether the file is meant to be written: the owner's bit for a file
    // the process owns, any write bit for root.
    struct stat status;
    if (::stat(QFile::encodeName(toString()).constData(), &status) != 0)
        return true;
    const uid_t me = ::geteuid();
    if (status.st_uid == me)
        return (status.st_mode & S_IWUSR) != 0;
    if (me == 0)
        return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return true;
}

bool Path::isDir() const
{
    return fileInfo().isDir();
}

bool Path::isRelative() const
{
    return fileInfo().isRelative();
}

namespace {

// A normalised text that the file information would only split at its last
// separator: absolute, not a network or resource name and without "..", so
// it is already clean and its answers need no QFileInfo (which would stay in
// the record, a few hundred bytes for every path of a large solution).
bool splitsAsWritten(const QString &text)
{
    return text.size() > 1 && text.at(0) == QLatin1Char('/') && text.at(1) != QLatin1Char('/')
        && !text.contains(QLatin1String("/.."));
}

} // namespace

QString Path::fileName() const
{
    if (!d->hasInfo()) {
        d->normalise();
        if (splitsAsWritten(d->text))
            return d->text.mid(d->text.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return fileInfo().fileName();
}

QString Path::filePath() const
{
    return fileInfo().filePath();
}

QString Path::absFilePath() const
{
    return fileInfo().absoluteFilePath();
}

QString Path::baseName(bool complete) const
{
    return complete ? fileInfo().completeBaseName() : fileInfo().baseName();
}

QString Path::extension(bool complete) const
{
    return complete ? fileInfo().completeSuffix() : fileInfo().suffix();
}

QString Path::dirPath(bool absolute) const
{
    if (!d->hasInfo()) {
        d->normalise();
        if (splitsAsWritten(d->text)) {
            const qsizetype slash = d->text.lastIndexOf(QLatin1Char('/'));
            return slash == 0 ? QStringLiteral("/") : d->text.left(slash);
        }
    }
    return absolute ? fileInfo().absolutePath() : fileInfo().path();
}

QDir Path::dir(bool absolute) const
{
    return absolute ? fileInfo().absoluteDir() : fileInfo().dir();
}

void Path::fixCase()
{
    d->normalise();
    const QFileInfo info(d->text);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    if (name.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // An exact entry wins: on a case-sensitive disk two entries may differ
    // only in case, and the one the text names is then the right one.
    QString found;
    if (info.exists()) {
        found = name;
    } else {
        const QStringList entries
            = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
    }
    if (found.isEmpty())
        return;
    d->text
        = folder.endsWith(QLatin1Char('/')) ? folder + found : folder + QLatin1Char('/') + found;
    // The case-folded key is unchanged by a case correction, so it stays.
    d->normalised = false;
    if (d->extra) {
        d->extra->nativeValid = false;
        d->extra->info.reset();
    }
}

namespace {

bool hasWildcard(QStringView part)
{
    return part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('?'));
}

void expandFrom(
    const QString &text, qsizetype start, QList<Path> &paths, Path (*make)(const QString &))
{
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('/'), start);
        const QStringView part
            = end < 0 ? QStringView(text).mid(start) : QStringView(text).mid(start, end - start);
        if (!hasWildcard(part)) {
            if (end >= 0) {
                start = end + 1;
                continue;
            }
            if (QFileInfo::exists(text))
                paths.append(make(text));
            return;
        }
        const QString prefix = text.left(start);
        const bool last = end < 0;
        QDir folder(prefix.isEmpty() ? QStringLiteral(".") : prefix);
        QDir::Filters filters = QDir::NoDotAndDotDot | QDir::CaseSensitive | QDir::Dirs;
        if (last)
            filters |= QDir::Files;
        const QStringList entries
            = folder.entryList(QStringList { part.toString() }, filters, QDir::Unsorted);
        for (const QString &entry : entries) {
            if (last)
                paths.append(make(prefix + entry));
            else
                expandFrom(prefix + entry + text.mid(end), start + entry.size() + 1, paths, make);
        }
        return;
    }
}

} // namespace

void Path::expandWildcards(QList<Path> &paths) const
{
    expandFrom(toString(), 0, paths, &Path::fromNormalised);
}

namespace {

// Walks the parts of a path text by the normalisation rules; `kept` receives
// every part that stays (or null to only find out whether anything changes).
bool walkParts(QStringView view, QChar separator, QList<QStringView> *kept)
{
    int named = 0;
    bool changed = false;
    qsizetype begin = 0;
    for (;;) {
        qsizetype close = begin;
        while (close < view.size() && view[close] != QLatin1Char('/')
            && view[close] != QLatin1Char('\\'))
            ++close;
        const bool hasClose = close < view.size();
        const QStringView part = view.mid(begin, close - begin);
        if (hasClose && view[close] != separator)
            changed = true;
        if (part == u"..") {
            if (named > 0) {
                if (kept)
                    kept->removeLast();
                --named;
                changed = true;
            } else if (kept) {
                kept->append(part);
            }
        } else if (part.isEmpty()) {
            // A leading separator, or the two of a network path, is kept as an
            // empty part; any other empty part is a doubled or trailing one.
            if (hasClose && close <= 1) {
                if (kept)
                    kept->append(part);
            } else {
                changed = true;
            }
        } else if (part == u".") {
            changed = true;
        } else {
            if (kept)
                kept->append(part);
            ++named;
        }
        if (!hasClose)
            break;
        begin = close + 1;
    }
    return changed;
}

} // namespace

void normalisePath(QString &text, QChar separator)
{
    // Most texts are already normal; finding that out allocates nothing.
    if (!walkParts(text, separator, nullptr))
        return;
    QList<QStringView> kept;
    walkParts(text, separator, &kept);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(kept[i]);
    }
    text = result;
}

QString toNativeSeparators(const QString &text)
{
    QString copy = text;
    normalisePath(copy, QLatin1Char('/'));
    return copy;
}

namespace {

// A path that begins with a drive ("C:") is taken as absolute: it comes from a
// Windows-style text and must not be put under the current folder.
bool startsWithDrive(const QString &text)
{
    return text.size() >= 2 && text[1] == QLatin1Char(':') && text[0].isLetter()
        && (text.size() == 2 || text[2] == QLatin1Char('/'));
}

QStringList absoluteParts(const QString &path)
{
    QString text = path;
    normalisePath(text, QLatin1Char('/'));
    if (!text.startsWith(QLatin1Char('/')) && !startsWithDrive(text))
        text = QDir::currentPath() + QLatin1Char('/') + text;
    normalisePath(text, QLatin1Char('/'));
    return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

bool relativePath(const QString &baseFolder, const QString &target, QString &result)
{
    result.clear();
    if (target == QLatin1String("."))
        return true;
    const QStringList base = absoluteParts(baseFolder);
    const QStringList to = absoluteParts(target);
    const qsizetype shorter = std::min(base.size(), to.size());
    qsizetype common = 0;
    while (common < shorter && base[common].compare(to[common], Path::caseSensitivity) == 0)
        ++common;
    if (common == 0 || (common == 1 && base.first().endsWith(QLatin1Char(':'))))
        return false;
    for (qsizetype i = common; i < base.size(); ++i)
        result += QLatin1String("../");
    for (qsizetype i = common; i < to.size(); ++i)
        result += to[i] + QLatin1Char('/');
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return true;
}

namespace {

bool relativeFile(const QString &baseFolder, const QString &file, QString &result)
{
    QString text = file;
    normalisePath(text, QLatin1Char('/'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString folder
        = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : text.left(slash));
    const QString name = text.mid(slash + 1);
    QString relative;
    if (!relativePath(baseFolder, folder, relative))
        return false;
    result = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
    return true;
}

} // namespace

QString relativeFilePath(const QString &baseFolder, const QString &file)
{
    QString result;
    if (relativeFile(baseFolder, file, result))
        return result;
    QString text = file;
    normalisePath(text, QLatin1Char('/'));
    return QFileInfo(text).absoluteFilePath();
}

bool makeRelativeFilePath(const QString &baseFolder, const QString &file, QString &result)
{
    return relativeFile(baseFolder, file, result);
}
