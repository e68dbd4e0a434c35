// A place worth going back to: a file position, a web page or a news item.
// Bookmarks, history, links, feeds, find results and build messages all hold
// their entries as these values; the serial number is a record's identity,
// kept by copies, so two values with the same serial are the same place.
#pragma once

#include "foundation/path.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

// A stretch of a file that a diagnostic is about: 1-based lines and
// columns, the end just past the stretch's last character.
struct SourceRange
{
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;

    // Starts at a real place and does not end before it starts.
    bool isValid() const
    {
        return startLine >= 1 && startColumn >= 1
            && (endLine > startLine || (endLine == startLine && endColumn >= startColumn));
    }
    bool operator==(const SourceRange &) const = default;
};

class Bookmark
{
public:
    enum Severity { NoSeverity = 0, FindResult = 1, Note = 2, Warning = 3, Error = 4, Fatal = 5 };

    // Each of these takes a new serial number. An empty title becomes the
    // location's file name (the text after its last separator).
    Bookmark();
    explicit Bookmark(const QString &location, int line = -1, int column = -1,
        const QString &title = QString(), int severity = NoSeverity, int iconIndex = 0,
        const QString &project = QString(), int firstExtra = 0);
    // A literal is a location text.
    explicit Bookmark(const char *location, int line = -1, int column = -1)
        : Bookmark(QString::fromUtf8(location), line, column)
    { }
    explicit Bookmark(const Path &file, int line = -1, int column = -1,
        const QString &title = QString(), int severity = NoSeverity, int iconIndex = 0,
        const QString &project = QString(), int firstExtra = 0);
    // Copies and moves keep every field, the serial number and the icon
    // cache included.
    Bookmark(const Bookmark &) = default;
    Bookmark &operator=(const Bookmark &) = default;
    Bookmark(Bookmark &&) noexcept = default;
    Bookmark &operator=(Bookmark &&) noexcept = default;
    ~Bookmark() = default;

    int serialNumber() const { return m_serialNumber; }

    const QString &location() const { return m_location; }
    // A new location drops the site computed from the old one.
    void setLocation(const QString &location)
    {
        m_location = location;
        m_site.clear();
        m_siteCached = false;
    }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    int line() const { return m_line; }
    void setLine(int line) { m_line = line; }
    int column() const { return m_column; }
    void setColumn(int column) { m_column = column; }
    // What a diagnostic's column counts in the line's text: UTF-8 bytes,
    // display cells (a tab to the next multiple of 8, a wide character as
    // two) or characters. Not stored with the entry, as the column is not.
    enum ColumnUnit : quint8 { ByteColumns, DisplayColumns, CharacterColumns };
    ColumnUnit columnUnit() const { return m_columnUnit; }
    void setColumnUnit(ColumnUnit unit) { m_columnUnit = unit; }
    int hits() const { return m_hits; }
    void setHits(int hits) { m_hits = hits; }
    int rating() const { return m_rating; }
    void setRating(int rating) { m_rating = rating; }
    bool isPinned() const { return m_pinned; }
    void setPinned(bool pinned) { m_pinned = pinned; }
    int severity() const { return m_severity; }
    void setSeverity(int severity) { m_severity = severity; }
    const QString &category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }
    const QString &project() const { return m_project; }
    void setProject(const QString &project) { m_project = project; }
    QDateTime published() const { return m_published; }
    void setPublished(const QDateTime &when) { m_published = when; }
    QDateTime lastVisited() const { return m_lastVisited; }
    void setLastVisited(const QDateTime &when) { m_lastVisited = when; }
    QDateTime lastClosed() const { return m_lastClosed; }
    void setLastClosed(const QDateTime &when) { m_lastClosed = when; }
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags) { m_tags = tags; }
    // The identifier a store keys the record by; null until one is given.
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    bool hasUuid() const { return !m_uuid.isNull(); }
    // The site name the views compute from the location once.
    bool isSiteCached() const { return m_siteCached; }
    QString site() const { return m_site; }
    void setSite(const QString &site)
    {
        m_site = site;
        m_siteCached = true;
    }

    // A news item's text and its type.
    QString content() const { return m_content; }
    void setContent(const QString &text) { m_content = text; }
    QString contentType() const { return m_contentType; }
    void setContentType(const QString &text) { m_contentType = text; }
    // Identifiers of the packages that own the entry, separated by ';'.
    const QString &packages() const { return m_packages; }
    void setPackages(const QString &text) { m_packages = text; }
    // Meaningful only while createdSet() is true.
    QDateTime created() const { return m_created; }
    void setCreated(const QDateTime &when) { m_created = when; }
    bool createdSet() const { return m_createdSet; }
    void setCreatedSet(bool set) { m_createdSet = set; }
    // The stretches a diagnostic points at, at most maxRanges; setRanges
    // drops invalid ones and those beyond the limit.
    static constexpr int maxRanges = 2;
    const QList<SourceRange> &ranges() const { return m_ranges; }
    void setRanges(const QList<SourceRange> &ranges);

    // The chosen picture; 0 chooses it by the record's kind.
    int iconIndex() const { return m_iconIndex; }
    void setIconIndex(int index) { m_iconIndex = index; }

    // Carried for the views that fill them; this record only copies them.
    int firstExtra() const { return m_firstExtra; }
    void setFirstExtra(int value) { m_firstExtra = value; }
    bool secondFlag() const { return m_secondFlag; }
    void setSecondFlag(bool flag) { m_secondFlag = flag; }
    QDateTime fifthDateTime() const { return m_fifthDateTime; }
    void setFifthDateTime(const QDateTime &when) { m_fifthDateTime = when; }

    // The stored form of one entry, shared by the history stores and drags:
    // the address, title, visits, dates, rating, category (an empty one as
    // "Uncategorized"), pin, tags, packages, channel, content, severity,
    // picture and line. Column, source ranges, serial number, identifier
    // and create date are not stored: they matter only while a build's or
    // a check's messages are shown, and leaving them out keeps the stored
    // form the one older stores hold.
    void write(QDataStream &stream) const;
    // Reads an entry of that version; fields the version does not hold keep
    // their values. False when the data ends or is corrupt inside the entry:
    // what was read before that point is set, the rest is not trustworthy.
    bool read(QDataStream &stream, int version);
    // Newest entry version write() produces.
    static constexpr int EntryVersion = 10;

    // The history columns 0 to 26: the value a listing orders by and the
    // text its headings and cells show. Numbers without a column (13, 14,
    // 18 and above 26) give an invalid value and an empty text. The site
    // (11) is computed once and cached in this record.
    QVariant field(int column);
    QString fieldText(int column);
    // A web address's host without a leading "www." label, or the folder
    // of a local file.
    static QString siteOf(const QString &address);
    // The file-type names by extension that column 25 shows; not owned.
    // Without a table every address is of "(Other Files)".
    static void setFileTypeNames(const QMap<QString, QString> *names);
    static QString fileTypeNameOf(const QString &address);

    // The record's picture for a list column: chosen by icon(), remembered
    // with the column it was chosen for, and handed out as a copy (null when
    // there is none).
    QPixmap pixmap(int column);
    const QPixmap *cachedIcon() const { return m_icon; }
    int cachedIconColumn() const { return m_iconColumn; }

    // Chooses a shared picture for a record shown in a list column from its
    // title and location; never owned by the caller, may be null. The
    // pictures belong to the GUI level, which installs the chooser; without
    // one there is no picture.
    static const QPixmap *icon(const Bookmark &record, int column);
    using IconChooser = const QPixmap *(*)(const Bookmark &record, int column);
    static void setIconChooser(IconChooser chooser);

private:
    void initialise(const QString &location, int line, int column, const QString &title,
        int severity, int iconIndex, const QString &project, int firstExtra);

    QString m_location;
    QString m_title;
    int m_line = -1;
    int m_column = -1;
    ColumnUnit m_columnUnit = ByteColumns;
    int m_hits = 0;
    int m_rating = 0;
    int m_serialNumber;
    int m_firstExtra = 0;
    bool m_pinned = false;
    int m_severity = NoSeverity;
    QString m_category;
    QString m_project;
    QString m_content;
    QString m_contentType;
    QDateTime m_published;
    QDateTime m_lastVisited;
    QDateTime m_lastClosed;
    QDateTime m_created;
    QStringList m_tags;
    QString m_packages;
    bool m_createdSet = false;
    QUuid m_uuid;
    bool m_secondFlag = false;
    QDateTime m_fifthDateTime;
    bool m_siteCached = false;
    QString m_site;
    int m_iconIndex = 0;
    QList<SourceRange> m_ranges;
    const QPixmap *m_icon = nullptr;
    int m_iconColumn = 0;
};

// The header text of a history column; empty for those without one.
QString historyColumnName(int column);

// Whether a sort key orders records descending when sorting by up to three
// keys: for the text-like keys (title, location and file name, category,
// site, project, channel, packages, line, pinned, identifier, serial
// number, file type) the ascending comparison's result is negated.
bool sortKeyDescending(int sortKey, bool ascendingResult);

// The address a stored entry names, in the form the stores compare: a
// "file:" URL becomes its local path without the fragment; another
// protocol's URL keeps its prefix; a plain path (a "#" in it included)
// stays as it is.
QString normalisedAddress(const QString &address);
