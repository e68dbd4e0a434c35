/*
 * Fixes a row's title, folder and icon when the row is built, then answers the view's text and
 * picture requests from them. Size and time are formatted anew on each request from the kept
 * QFileInfo.
 */
#include "projectwindow/projectopenitem.h"

#include "foundation/textformatting.h"
#include "gui/filedisplayinfo.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

namespace {

// Walks the sibling chain to its end. An empty or null view gives null, so the new row has no
// predecessor.
Q3ListViewItem *lastTopLevelRow(Q3ListView *view)
{
    Q3ListViewItem *last = view ? view->firstChild() : nullptr;
    while (last && last->nextSibling())
        last = last->nextSibling();
    return last;
}

} // namespace

ProjectOpenItem::ProjectOpenItem(Q3ListView *view, const QFileInfo &info)
    : ZorvanListViewItem(view, lastTopLevelRow(view))
    , m_info(info)
    , m_folder(info.absolutePath())
{
    // QFileInfo::fileName() is empty for a root such as "C:/", so a drive needs the display text
    // as its title or column 0 would be blank.
    if (info.isDir() && isDriveRoot(info.absoluteFilePath())) {
        const FileDisplayInfo display = getFileDisplayInfo(info, FileDisplayName, computerPixmap());
        m_title = display.text;
        m_icon = display.icon;
    } else {
        const FileDisplayInfo display = getFileDisplayInfo(
            info, FileDisplayName | FileDisplayTypeIcon,
            info.isDir() ? folderPixmap() : documentPixmap());
        m_icon = display.icon;
    }
    // Covers a lookup that gave no picture. The catalogue pointer is tested too, so the icon can
    // stay null.
    if (m_icon.isNull()) {
        const QPixmap *fallback = info.isDir() ? folderPixmap() : documentPixmap();
        if (fallback)
            m_icon = *fallback;
    }
}

QString ProjectOpenItem::text(int column) const
{
    switch (column) {
    case 0:
        return m_title.isEmpty() ? m_info.fileName() : m_title;
    case 1: {
        if (m_info.isDir())
            return QString();
        const int units = optionNumber(
            environmentSettings ? environmentSettings->projectTree.byteCountUnits : nullptr, 0);
        // Sizes beyond 32 bits show as the largest the format takes.
        const quint32 size = quint32(std::min<qint64>(m_info.size(), 0xffffffffLL));
        return formatKiloSize(size, units, QStringLiteral("B"), true) + QLatin1Char(' ');
    }
    case 2:
        return QLatin1Char(' ') + formatDateTime(m_info.lastModified());
    case 3:
        return m_folder;
    default:
        return QString();
    }
}

const QPixmap *ProjectOpenItem::pixmap(int column) const
{
    // The pointer leads into the row itself, so it holds only while the row lives.
    return column == 0 && !m_icon.isNull() ? &m_icon : nullptr;
}
