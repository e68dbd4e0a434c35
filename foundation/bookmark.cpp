#include "foundation/bookmark.h"

namespace {

// One counter for the process, GUI thread only.
int nextSerialNumber = 1;

int takeSerialNumber()
{
    return nextSerialNumber++;
}

Bookmark::IconChooser iconChooser = nullptr;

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
        const qsizetype separator
            = std::max(location.lastIndexOf(u'/'), location.lastIndexOf(u'\\'));
        m_title = location.mid(separator + 1);
    }
    m_severity = severity;
    m_secondExtra = secondExtra;
    m_project = project;
    m_firstExtra = firstExtra;
}

QPixmap Bookmark::pixmap(int column)
{
    m_icon = icon(*this, column);
    m_iconColumn = column;
    return m_icon ? *m_icon : QPixmap();
}

const QPixmap *Bookmark::icon(const Bookmark &record, int column)
{
    return iconChooser ? iconChooser(record, column) : nullptr;
}

void Bookmark::setIconChooser(IconChooser chooser)
{
    iconChooser = chooser;
}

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
