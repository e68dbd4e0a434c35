/*
 * Keeps a record of a file position or web address with its title, visits, rating and tags, stores
 * it in a versioned binary stream and presents it by column number. field gives a column's raw
 * value, and fieldText builds on it to give the words shown. The serial counter, icon chooser and
 * file type table are shared by the whole process, the last two being empty until set.
 */
#include "foundation/bookmark.h"

#include "foundation/textformatting.h"

#include <QFileInfo>
#include <QUrl>

#include <iterator>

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
    int severity, int iconIndex, const QString &project, int firstExtra)
    : m_serialNumber(takeSerialNumber())
{
    initialise(location, line, column, title, severity, iconIndex, project, firstExtra);
}

Bookmark::Bookmark(const Path &file, int line, int column, const QString &title, int severity,
    int iconIndex, const QString &project, int firstExtra)
    : m_serialNumber(takeSerialNumber())
{
    initialise(file.toString(), line, column, title, severity, iconIndex, project, firstExtra);
}

void Bookmark::initialise(const QString &location, int line, int column, const QString &title,
    int severity, int iconIndex, const QString &project, int firstExtra)
{
    m_location = location;
    m_line = line;
    m_column = column;
    m_title = title;
    if (m_title.isEmpty()) {
        // The later of the two separators wins, so "src/main.cpp" gives "main.cpp". With neither
        // present both searches return -1 and mid(0) keeps the whole location.
        const qsizetype separator
            = std::max(location.lastIndexOf(u'/'), location.lastIndexOf(u'\\'));
        m_title = location.mid(separator + 1);
    }
    m_severity = severity;
    m_iconIndex = iconIndex;
    m_project = project;
    m_firstExtra = firstExtra;
}

void Bookmark::setRanges(const QList<SourceRange> &ranges)
{
    m_ranges.clear();
    for (const SourceRange &range : ranges) {
        // Only ranges that were kept count towards the limit: invalid ones take no place, and
        // valid ones beyond it are dropped silently.
        if (m_ranges.size() >= maxRanges)
            break;
        if (range.isValid())
            m_ranges.append(range);
    }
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

// The listed keys return the opposite of ascendingResult and the others return it unchanged: for
// true, key 1 gives false and key 2 gives true.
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

QString normalisedAddress(const QString &address)
{
    // A protocol is a letter, then letters, digits, "+", "-" or ".", then a
    // colon; one letter before the colon is a drive.
    const qsizetype colon = address.indexOf(u':');
    // Below 2 covers a missing colon (-1), a leading colon and a drive letter. It also means at(0)
    // is not reached for an empty address.
    if (colon < 2 || !address.at(0).isLetter())
        return address;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = address.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'-' && c != u'.')
            return address;
    }
    // Only the file protocol is turned into a plain path; web addresses and the like stay as they
    // were given.
    if (QStringView(address).left(colon).compare(u"file", Qt::CaseInsensitive) != 0)
        return address;
    const QUrl url(address);
    return url.isValid() ? url.toLocalFile() : address;
}

namespace {

// The stored form predates Qt 5's date-time layout: 9-byte date-times.
void useStoredFormat(QDataStream &stream)
{
    // The version stays set on the caller's stream after write or read returns, so it also governs
    // whatever the caller streams next.
    stream.setVersion(QDataStream::Qt_4_6);
}

QString uncategorized()
{
    return QStringLiteral("Uncategorized");
}

} // namespace

// The fields go out in the order in which read takes them for version 9 and later. The version
// number is not written here, so the caller has to keep it and pass it to read. The column,
// ranges, first extra, identifier and creation time are not stored.
void Bookmark::write(QDataStream &stream) const
{
    useStoredFormat(stream);
    stream << m_location << m_title << qint32(m_hits) << m_lastVisited << m_lastClosed
           << qint32(m_rating) << (m_category.isEmpty() ? uncategorized() : m_category)
           << qint32(m_pinned ? 1 : 0) << qint32(m_tags.size());
    for (const QString &tag : m_tags)
        stream << tag;
    stream << m_packages << m_project << m_content << m_contentType << m_published
           << qint32(m_severity) << qint32(m_iconIndex) << qint32(-1) << qint32(m_line);
}

bool Bookmark::read(QDataStream &stream, int version)
{
    useStoredFormat(stream);
    const auto ok = [&stream] { return stream.status() == QDataStream::Ok; };
    qint32 number = 0;
    QString address;
    stream >> address;
    m_location = normalisedAddress(address);
    stream >> m_title >> number;
    m_hits = number;
    stream >> m_lastVisited >> m_lastClosed;
    // Each version only appends fields, so a version 2 record ends after the category. Members
    // belonging to later versions keep the values they had before the call.
    if (version >= 2) {
        stream >> number >> m_category;
        m_rating = number;
    }
    if (version >= 3) {
        stream >> number;
        m_pinned = number != 0;
    }
    if (version >= 4) {
        m_tags.clear();
        qint32 count = 0;
        stream >> count;
        // The count is outside input: the data's end bounds the list, so a
        // forged count costs nothing.
        for (qint32 i = 0; i < count && ok(); ++i) {
            QString tag;
            stream >> tag;
            if (!ok())
                break;
            m_tags.append(tag);
            // If the data ends right after a tag, reading m_packages below fails and the whole
            // read returns false.
            if (stream.atEnd())
                break;
        }
        stream >> m_packages;
    }
    if (version >= 5)
        stream >> m_project >> m_content >> m_contentType >> m_published;
    if (version >= 6) {
        stream >> number;
        m_severity = number;
    }
    if (version >= 7) {
        stream >> number;
        m_iconIndex = number;
    }
    if (version >= 8)
        stream >> number; // reserved, always -1
    if (version >= 9) {
        stream >> number;
        m_line = number;
    }
    // On false, some members have already been overwritten, so the record should not be used.
    return ok();
}

// ---- history columns ----

namespace {

// Only the pointer is kept: the caller's map has to outlive its use here, and null makes every
// file "(Other Files)".
const QMap<QString, QString> *fileTypeNameTable = nullptr;

// An index outside the table gives an empty string. Ratings and severities come from stored data,
// so a rating of 9 shows as blank instead of reading past the array.
QString nameFromList(const char *const *names, int count, int index)
{
    return index >= 0 && index < count ? QString::fromLatin1(names[index]) : QString();
}

const char *const importanceNames[] = {"Unrated", "Lowest", "Low", "Normal", "High", "Highest"};
const char *const ratingNames[] = {"Unrated", "1 Star", "2 Stars", "3 Stars", "4 Stars", "5 Stars"};
const char *const severityNames[] = {"(None)", "Find", "Note", "Warning", "Error", "Fatal"};

} // namespace

QString Bookmark::fileTypeNameOf(const QString &address)
{
    // The suffix is what follows the last dot, so "a.tar.gz" is looked up as "gz". The lookup
    // respects case.
    const QString extension = QFileInfo(address).suffix();
    const QString other = QStringLiteral("(Other Files)");
    return fileTypeNameTable ? fileTypeNameTable->value(extension, other) : other;
}

void Bookmark::setFileTypeNames(const QMap<QString, QString> *names)
{
    fileTypeNameTable = names;
}

QString Bookmark::siteOf(const QString &address)
{
    const QUrl url(address);
    const QString protocol = url.scheme();
    // A drive letter reads as a one-letter protocol: that is a local file.
    if (protocol.isEmpty() || protocol.size() == 1 || protocol == QLatin1String("file")) {
        const QString path = protocol == QLatin1String("file") ? url.toLocalFile() : address;
        // For local files the folder stands in for the site; a relative path is resolved against
        // the current directory.
        return QFileInfo(path).absolutePath();
    }
    QString host = url.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(host.indexOf(u'.') + 1);
    return host;
}

QVariant Bookmark::field(int column)
{
    switch (column) {
    case 0:
        return QString();
    case 1:
        return m_title;
    case 2:
        // An unrated record counts as importance 3, "Normal", whereas column 3 still reports the 0
        // as "Unrated".
        return m_rating == 0 ? 3 : m_rating;
    case 3:
        return m_rating;
    case 4:
        return m_location;
    case 5:
        // Taking the URL's path first keeps a query or fragment out of the file name.
        return QFileInfo(QUrl(m_location).path()).fileName();
    case 6:
    case 26:
        return m_hits;
    case 7:
        return m_lastVisited;
    case 8:
        return m_lastClosed;
    case 9:
        return m_category.isEmpty() ? QStringLiteral("Uncategorized") : m_category;
    case 10:
    case 21:
        return m_pinned;
    case 11:
        // The site is worked out only when this column is asked for, which is why field is not
        // const.
        if (!m_siteCached)
            setSite(siteOf(m_location));
        return m_site;
    case 12:
        return m_published;
    case 15:
    case 16:
        return m_project;
    case 17:
        return m_packages;
    case 19:
        return m_severity;
    case 20:
        return m_line;
    case 22:
        return m_uuid.toString();
    case 23:
        return m_created;
    case 24:
        return m_serialNumber;
    case 25:
        return fileTypeNameOf(m_location);
    default:
        return QVariant();
    }
}

QString Bookmark::fieldText(int column)
{
    // Going through field keeps the text in step with the raw value. Columns 6 and 26 share the
    // hit count but differ here: 3 shows as "3" in one and "3 hits" in the other.
    const QVariant value = field(column);
    switch (column) {
    case 2:
        return nameFromList(importanceNames, 6, value.toInt());
    case 3:
        return nameFromList(ratingNames, 6, value.toInt());
    case 7:
    case 8:
    case 12:
        // Dates become the name of a group relative to today, so records from different times can
        // share one text.
        return relativeDateGroup(value.toDateTime().date());
    case 10:
        return value.toBool() ? QStringLiteral("Pinned") : QStringLiteral("Unpinned");
    case 19:
        return nameFromList(severityNames, 6, value.toInt());
    case 26:
        return QStringLiteral("%1 hits").arg(value.toInt());
    default:
        return value.toString();
    }
}

QString historyColumnName(int column)
{
    // The place in the table is the column number, so the empty strings must stay to keep
    // "Severity" at 19 and "Relevance" at 26.
    static const char *const names[] = {"Title", "Title", "Importance", "Rating", "", "File", "",
        "Last Visited", "Last Closed", "Category", "Pin", "Site", "Published", "", "", "Project",
        "Channel", "", "", "Severity", "Line", "", "", "", "", "File Type", "Relevance"};
    return nameFromList(names, int(std::size(names)), column);
}
