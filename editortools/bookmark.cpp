/*
 * Fills bookmark records and picks the picture that stands for each. The constructors here take a
 * serial number first, and those given a location then pass their arguments to one shared
 * initialiser. Pictures are chosen from the lower-cased title and location by a chain of tests,
 * with the pinned state as the last resort.
 */
#include "editortools/bookmark.h"

#include "gui/images/imagecatalogue.h"

namespace {

// One counter for the process, GUI thread only.
int nextSerialNumber = 1;

int takeSerialNumber()
{
    return nextSerialNumber++;
}

// Web addresses are tested first, so one ending in .pdf gets the web page picture. Null means that
// no type matched, and the caller then goes on to its own last choice.
const QPixmap *fileTypePixmap(const QString &location)
{
    const QString lower = location.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return webPagePixmap();
    // Without a dot lastIndexOf gives -1 and the whole location is compared, so a file named just
    // "c" counts as a C file.
    const QString extension = lower.mid(lower.lastIndexOf(u'.') + 1);
    if (extension == QLatin1String("c"))
        return cFilePixmap();
    if (extension == QLatin1String("cpp") || extension == QLatin1String("cc")
        || extension == QLatin1String("cxx"))
        return cppFilePixmap();
    if (extension == QLatin1String("h") || extension == QLatin1String("hpp"))
        return headerFilePixmap();
    if (extension == QLatin1String("s") || extension == QLatin1String("asm"))
        return assemblyFilePixmap();
    if (extension == QLatin1String("pdf"))
        return pdfPixmap();
    if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        return webDocumentPixmap();
    if (extension == QLatin1String("png") || extension == QLatin1String("jpg")
        || extension == QLatin1String("svg"))
        return imagePixmap();
    return nullptr;
}

} // namespace

Bookmark::Bookmark()
    : m_serialNumber(takeSerialNumber())
{ }

Bookmark::Bookmark(const QString &location, int line, int column, const QString &title,
    int severity, int secondExtra, const QString &project, int firstExtra)
    : m_serialNumber(takeSerialNumber())
{
    initialise(location, line, column, title, severity, secondExtra, project, firstExtra);
}

Bookmark::Bookmark(const Path &file, int line, int column, const QString &title, int severity,
    int secondExtra, const QString &project, int firstExtra)
    : m_serialNumber(takeSerialNumber())
{
    initialise(file.toString(), line, column, title, severity, secondExtra, project, firstExtra);
}

void Bookmark::initialise(const QString &location, int line, int column, const QString &title,
    int severity, int secondExtra, const QString &project, int firstExtra)
{
    m_location = location;
    m_line = line;
    m_column = column;
    m_title = title;
    if (m_title.isEmpty()) {
        // The later separator of either kind wins: "src/main.cpp" has it at 3, so the title is
        // "main.cpp". With none, -1 + 1 = 0 takes the whole location.
        const qsizetype separator
            = std::max(location.lastIndexOf(u'/'), location.lastIndexOf(u'\\'));
        m_title = location.mid(separator + 1);
    }
    m_severity = severity;
    m_secondExtra = secondExtra;
    m_project = project;
    m_firstExtra = firstExtra;
}

QPixmap Bookmark::pixmap(int size)
{
    // Worked out anew on each call, so a changed title, location or pin shows at once.
    m_icon = icon(*this, size);
    m_iconSize = size;
    return m_icon ? *m_icon : QPixmap();
}

// The first match wins, so the order matters: a C++ file below a folder "packages" gets the
// package picture.
const QPixmap *Bookmark::icon(const Bookmark &record, int size)
{
    Q_UNUSED(size); // the catalogue's pictures come in one size
    const QString title = record.title().toLower();
    const QString location = record.location().toLower();
    if (title.contains(QLatin1String(" [is now completed]")))
        return completedPixmap();
    if (location.contains(QLatin1String("package")) || title.contains(QLatin1String("package")))
        return packagePixmap();
    // The cut-off word matches both "library" and "libraries".
    if (location.contains(QLatin1String("librar")) || title.contains(QLatin1String("librar")))
        return libraryPixmap();
    if (title.contains(QLatin1String("screencast")) || title.contains(QLatin1String("video")))
        return monitorPixmap();
    if (title.contains(QLatin1String("release notes")))
        return softwareUpdatePixmap();
    // Tested before the file type, or a feed at a web address would get the web page picture.
    if (location.endsWith(QLatin1String(".rss")) || location.endsWith(QLatin1String(".xml"))
        || location.endsWith(QLatin1String(".atom")))
        return feedPixmap();
    if (const QPixmap *type = fileTypePixmap(location))
        return type;
    return record.isPinned() ? pinnedPixmap() : unpinnedPixmap();
}

// The listed keys turn the given direction round and the others pass it through: with true, key 4
// gives false and key 2 gives true.
bool sortKeyDescending(int sortKey, bool ascendingResult)
{
    switch (sortKey) {
    case 1:
    case 4:
    case 5:
    case 9:
    case 11:
    case 15:
    case 16:
    case 17:
    case 20:
    case 21:
    case 22:
    case 24:
    case 25:
        return !ascendingResult;
    default:
        return ascendingResult;
    }
}
