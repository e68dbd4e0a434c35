// The pictures of location records (bookmarks, history, links, build
// messages): the foundation's records know nothing of pictures, so the GUI
// level installs this chooser when its library is loaded.
#include "foundation/bookmark.h"
#include "gui/images/imagecatalogue.h"

#include <QPixmap>

namespace {

const QPixmap *fileTypePixmap(const QString &location)
{
    const QString lower = location.toLower();
    // Tested before the extension, so a web address ending in .pdf gets the web page picture and
    // not the PDF one.
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return webPagePixmap();
    // Without a dot lastIndexOf gives -1, mid starts at 0 and the whole location counts as the
    // extension; "src/main.cpp" gives "cpp".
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
    // Null is no failure here: it tells chooseBookmarkIcon to go on to the pin pictures.
    return nullptr;
}

// The first test that matches wins, so the order is the priority: words in the title or location
// come before the file type. A file "packages/main.c" therefore shows the package picture, not the
// C one.
const QPixmap *chooseBookmarkIcon(const Bookmark &record, int column)
{
    Q_UNUSED(column); // every column shows the same picture so far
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
    // Has to stand before fileTypePixmap, which would claim a feed at an http address as a web
    // page.
    if (location.endsWith(QLatin1String(".rss")) || location.endsWith(QLatin1String(".xml"))
        || location.endsWith(QLatin1String(".atom")))
        return feedPixmap();
    if (const QPixmap *type = fileTypePixmap(location))
        return type;
    // The last resort, so a record that matches nothing above still gets a picture.
    return record.isPinned() ? pinnedPixmap() : unpinnedPixmap();
}

// Installed once, when the GUI level's library is loaded.
const bool installed = (Bookmark::setIconChooser(chooseBookmarkIcon), true);

} // namespace
