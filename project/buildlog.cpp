/*
 * Collects the messages of builds and searches, shows them as a tree of rows beside a plain
 * transcript, and steps from one message to the next, sending out the source line each names.
 * Messages share one running number but lie in two stores: ordinary ones as bookmarks, found lines
 * as compact records in arena pages, with m_messageRuns leading from a number to its store. A
 * result is tracked by line, counted into its group and its parents, and then either gets a row at
 * once or waits in the group until makeResultRow is called for it. Groups nest through
 * m_currentGroup, so beginGroup and endGroup calls have to pair up. The stores, runs and level
 * indexes refer to each other by position and are therefore emptied together in clear().
 */
#include "project/buildlog.h"
#include "project/buildlog_p.h"

#include "foundation/bulkarena_p.h"
#include "foundation/linetracker.h"
#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3popupmenu.h"
#include "project/buildlogitem.h"
#include "project/buildlogkeptrows.h"
#include "project/buildloglistview.h"
#include "project/diagnosticparser.h"
#include "project/outputlog.h"
#include "settings/environmentsettings.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringEncoder>

#include <algorithm>
#include <chrono>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Decides the wording in locateFound: the log this points to speaks of errors, any other log of
// tags. The destructor resets both pointers when they name the log that goes away.
BuildLog *mainBuildLog = nullptr;
BuildLog *currentBuildLog = nullptr;

namespace {

// Borrowed, not owned: whoever sets the clock or the menu chooser keeps it alive until another, or
// null, is set. Null means the system time and the menu's own exec().
const BuildLogClock *s_clock = nullptr;
PopupMenuChooser *s_menuChooser = nullptr;

const QString resultCategory = QStringLiteral("Build Results");

// The identifiers from FirstActionEntry up are positions in m_contextActions: 102 is the action at
// position 2. Fixed entries have to stay below 100 to keep clear of them.
enum MenuEntry { LocateEntry = 1, CopyLineEntry, CopyAllEntry, ClearEntry, FirstActionEntry = 100 };

// Gives null for a level without a picture of its own, such as FindResult. addMessage relies on
// that to choose the blank picture for found rows, so a caller has to check the result.
const QPixmap *levelPixmap(int level, bool fixedFont)
{
    switch (level) {
    case Bookmark::NoSeverity:
        return fixedFont ? textLinesPixmap() : greenSquarePixmap();
    case Bookmark::Note:
        return messagePixmap();
    case Bookmark::Warning:
        return warningPixmap();
    case Bookmark::Error:
    case Bookmark::Fatal:
        return errorPixmap();
    default:
        return nullptr;
    }
}

// The shortest time a card's rate is worked out from.
constexpr qint64 minimumRateMilliseconds = 1000;

} // namespace

// Cuts off rather than rounds, and gets coarser as times grow: 9950 ms gives "9.9s", 12345 ms
// gives "12s" and 75000 ms gives "1:15s".
QString buildLogDurationText(qint64 ms)
{
    if (ms <= 9999)
        return formatThousands(ms / 1000) + QLatin1Char('.') + formatThousands((ms % 1000) / 100)
            + QLatin1Char('s');
    if (ms < 60000)
        return formatThousands(ms / 1000) + QLatin1Char('s');
    return QString::asprintf("%lld:%02llds", ms / 60000, (ms / 1000) % 60);
}

// Builds both pages at once, so that the code filling the log can write to the list and the
// transcript whichever of them is in front.
BuildLog::BuildLog(QWidget *parent, const char *name)
    : QStackedWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    m_lineTracker = new FileLineTracker(false, this);
    m_lineTracker->setObjectName(QStringLiteral("output-log-file-line-tracker"));
    m_listView = new BuildLogListView(this, this, "build-log-list-view");
    // Hidden before the columns come, so that no header is measured for them.
    m_listView->header()->hide();
    m_listView->addColumn(QStringLiteral("Message"));
    m_listView->addColumn(QStringLiteral("Status"), 180);
    // Manual keeps the status column at its 180 pixels whatever text comes into it.
    m_listView->setColumnWidthMode(1, Q3ListView::Manual);
    // A negative column turns sorting off. Rows have to stay in the order placeItem appends them,
    // as "the last row" means the newest one for the selection and the scrolling.
    m_listView->setSorting(-1);
    m_listView->setRootIsDecorated(false);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setHScrollBarMode(Qt::ScrollBarAlwaysOff);
    m_outputLog = new OutputLog(this, "output-log");
    addWidget(m_listView);
    addWidget(m_outputLog);
    setCurrentWidget(m_listView);

    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
        &BuildLog::taskDoubleClicked);
    m_listView->setTakesReturn(true);
    connect(m_listView, &Q3ListView::returnPressed, this, &BuildLog::taskDoubleClicked);
    connect(m_listView, &Q3ListView::contextMenuRequested, this,
        &BuildLog::taskContextMenuRequested);
    connect(m_listView, &Q3ListView::mouseButtonPressed, this, &BuildLog::taskMouseButtonPressed);
}

// The globals are compared first, since another log may have taken either role in the meantime.
BuildLog::~BuildLog()
{
    if (mainBuildLog == this)
        mainBuildLog = nullptr;
    if (currentBuildLog == this)
        currentBuildLog = nullptr;
}

// A clock that was set is asked for every reading and bypasses the cache below, so a time it
// changes shows at once.
QDateTime BuildLog::now()
{
    if (s_clock)
        return s_clock->now();
    // Working out the local time is most of a reading; a sweep that logs
    // thousands of timed lines in one go reads it once a millisecond at most
    // (what the log shows is in tenths of a second).
    thread_local QDateTime last;
    // The cache belongs to the thread, so no lock is needed. Readings at ticks 5,000,000 and
    // 5,400,000 ns give the same time; one at 6,000,000 ns is a full millisecond on and reads the
    // time again.
    thread_local qint64 lastTick = 0;
    const qint64 tick = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!last.isValid() || tick - lastTick >= 1'000'000 || tick < lastTick) {
        last = QDateTime::currentDateTime();
        lastTick = tick;
    }
    return last;
}

void setBuildLogClock(const BuildLogClock *clock)
{
    s_clock = clock;
}

void setBuildLogMenuChooser(PopupMenuChooser *chooser)
{
    s_menuChooser = chooser;
}

bool BuildLog::isMainBuildLog() const
{
    return this == mainBuildLog;
}

// ---- placing and filling items ----

BuildLogItem *BuildLog::placeItem(BuildLogItem *parent, bool followSelection)
{
    // A row with a parent goes after the parent's last child and leaves the selection alone,
    // whatever followSelection says. Only top rows come to the code below.
    if (parent)
        return new BuildLogItem(parent, parent->lastChild());
    Q3ListViewItem *lastTop = m_listView->lastTopLevelItem();
    // Worked out before the new row exists, because afterwards the row that was last until now
    // could no longer be told from an earlier one the user picked.
    bool follow = false;
    if (followSelection) {
        // The selection follows the end of the log unless the user picked an
        // earlier row.
        Q3ListViewItem *selected = m_listView->selectedItem();
        Q3ListViewItem *lastShown = lastTop;
        while (lastShown && lastShown->isOpen() && lastShown->pendingChildCount() == 0
               && lastShown->lastChild())
            lastShown = lastShown->lastChild();
        // A last row not made yet is never the selected one.
        if (lastShown && lastShown->isOpen() && lastShown->pendingChildCount() > 0)
            lastShown = nullptr;
        follow = !selected || selected == lastShown;
    }
    // The former last row is given as the one to follow, which puts the new row at the end of the
    // list.
    auto *item = new BuildLogItem(m_listView, lastTop);
    if (follow)
        m_listView->setSelected(item, true);
    return item;
}

// Brings a new top row into view if the user is already at the end of the list. Someone who
// scrolled up to read keeps their place while the log grows.
void BuildLog::applyScrollRule(BuildLogItem *item)
{
    // Rows inside a group do not move the view, and m_scrollingHeld stops the following
    // altogether.
    if (item->parent() || m_scrollingHeld)
        return;
    if (!m_listView->isVisible()) {
        // A hidden list has no scroll bar in sight, so it follows its end;
        // it does so when it shows, at the size it shows at.
        m_listView->followEndWhenShown();
        return;
    }
    // Without a visible bar, or with the bar at its maximum, the user is at the end and is taken
    // along to the new row.
    const QScrollBar *bar = m_listView->verticalScrollBar();
    if (!bar->isVisible() || bar->value() == bar->maximum())
        m_listView->ensureItemVisible(item);
}

// Applies the same rule to the last top row without adding one, so a user who scrolled up is left
// there too.
void BuildLog::followEnd()
{
    if (auto *last = dynamic_cast<BuildLogItem *>(m_listView->lastTopLevelItem()))
        applyScrollRule(last);
}

// The text is kept in m_text first because refreshIcon copies it from there into the column. With
// word wrap a new text may need another number of lines, so the height is then measured again.
void BuildLog::setItemText(BuildLogItem *item, const QString &text)
{
    item->m_text = text;
    refreshIcon(item);
    item->widthChanged(0);
    if (item->wordWrap())
        item->invalidateHeight();
}

// Picks the picture from the item's counts, the worst first: one error outweighs ten warnings. It
// also brings the shown text in line with m_text, which is done for groups with rows too.
void BuildLog::refreshIcon(BuildLogItem *item)
{
    // An item with rows, or with a picture given through setPixmap, keeps what it has. The base
    // class's setPixmap is called below so that m_pixmap stays null and a later, worse count can
    // still change the picture.
    if (item->rowCount() == 0 && item->m_pixmap.isNull()) {
        if (item->m_fatalCount || item->m_errorCount)
            item->Q3ListViewItem::setPixmap(0, *errorPixmap());
        else if (item->m_warningCount)
            item->Q3ListViewItem::setPixmap(0, *warningPixmap());
        else if (item->m_findCount)
            item->Q3ListViewItem::setPixmap(0, QPixmap());
        else if (item->m_noteCount)
            item->Q3ListViewItem::setPixmap(0, *messagePixmap());
    }
    // Compared first, as this runs for each parent on each counted message and the text has mostly
    // not changed.
    if (item->text(0) != item->m_text)
        item->setText(0, item->m_text);
}

// Replaces the whole flag word, so flags set earlier and not passed again are lost. Opened can
// open the item but its absence does not close it.
void BuildLog::applyItemFlags(BuildLogItem *item, quint32 flags)
{
    item->m_flags = flags;
    item->setBold(flags & BuildLogItem::Bold);
    item->setUnderline(flags & BuildLogItem::Underline);
    item->setFixedFont(flags & BuildLogItem::FixedFont);
    const bool wrap = flags & BuildLogItem::WordWrap;
    if (wrap != item->wordWrap()) {
        item->setWordWrap(wrap);
        item->widthChanged(0);
    }
    if (flags & BuildLogItem::Opened)
        item->setOpen(true);
    // The time starts here. A caller that knows an earlier start, such as addSuccess with its
    // start argument, has to set m_startTime after this.
    if (flags & BuildLogItem::Timed)
        item->m_startTime = now();
}

// With both fill flags set GreenFill wins. With neither, a gradient given before stays.
void BuildLog::applyFillFlags(BuildLogItem *item)
{
    if (item->m_flags & BuildLogItem::GreenFill)
        setGradient(item, ZorvanLinearGradient(35));
    else if (item->m_flags & BuildLogItem::SecondFill)
        setGradient(item, ZorvanLinearGradient(37));
}

// Ends an item once: later calls return at once, so the time and status of the first ending stay,
// including the status set by terminated().
void BuildLog::completeItem(BuildLogItem *item)
{
    if (item->m_completed)
        return;
    // Set before the statistics, which show the time taken for a completed item and an estimate of
    // the time left for one still running.
    item->m_completed = true;
    updateGroupStatistics(item);
    // As its picture does, the status says how the row's task ended: a row
    // that is an error itself ("Build failed") or holds one failed.
    const bool failed = item->m_errorCount || item->m_fatalCount
            || int(item->m_flags & BuildLogItem::LevelMask) >= Bookmark::Error;
    item->m_statusText = failed ? QStringLiteral("Failed") : QStringLiteral("Completed");
    item->repaint();
}

// Counts one message in `from` itself and in each log item above it. Callers that made a row for
// the result start at the row; addMessage and rows still to be made start at the parent or group.
void BuildLog::countUpwards(BuildLogItem *from, int level)
{
    for (Q3ListViewItem *p = from; p; p = p->parent()) {
        auto *item = dynamic_cast<BuildLogItem *>(p);
        if (!item)
            continue;
        // A group's location takes the level of the last message counted in it.
        if (level > 0)
            item->m_bookmark.setSeverity(level);
        item->countLevel(level);
        refreshIcon(item);
    }
}

// Gives the message the next number and stores it. The number is read before anything is pushed,
// since pushing raises the count.
void BuildLog::appendMessage(const Bookmark &bookmark, BuildLogItem *item, int lineHandle)
{
    const int index = messageCount();
    // A new run starts when found lines came in between. As long as messages go to the same store,
    // one run covers them and a lookup stays short.
    if (m_messageRuns.empty() || m_messageRuns.back().found)
        m_messageRuns.push_back({ index, int(m_messages.size()), false });
    m_messages.push_back(Message { item, lineHandle, int(m_records.size()) });
    m_records.push_back(bookmark);
    // Kept in step with m_records, one owner per bookmark. Null means that no group has to make a
    // row; addResult puts the group in right after this call when its row is put off.
    m_recordOwners.push_back(nullptr);
    // Messages without a title, or with a level outside the table, are stored and numbered but
    // left out of the level indexes, so that stepping by severity passes over them.
    const int level = bookmark.severity();
    if (level >= 0 && level < int(m_levelIndexes.size()) && !bookmark.title().isEmpty())
        addLevelIndex(level, index);
}

int BuildLog::trackResult(const Bookmark &result)
{
    return trackLine(result.location(), result.line());
}

// Gives a handle through which the line can be followed as the file is edited, or -1 when there is
// no file or no positive line number to follow.
int BuildLog::trackLine(const QString &location, int line)
{
    if (location.isEmpty() || line <= 0)
        return -1;
    // Results come file after file: the last file's tracker is kept, rather
    // than its path made and looked up again for every result.
    if (!m_lastTracker
        || (location.constData() != m_lastTrackedLocation.constData()
            && location != m_lastTrackedLocation)) {
        // The path is made only on a change of file. The test above compares the strings' data
        // pointers first, which are equal for copies of one string, and the characters only when
        // the pointers differ.
        const Path file(location);
        const int handle = m_lineTracker->track(file, line);
        m_lastTracker = m_lineTracker->tracker(file);
        m_lastTrackedLocation = location;
        return handle;
    }
    return m_lastTracker->track(line);
}

// Turns a message number into a position in its store and says which store that is. Needs a valid
// index and therefore at least one run; callers check the range.
int BuildLog::storedAt(int index, bool *found) const
{
    // Mostly one run, or a few: the last is looked at first.
    auto run = m_messageRuns.end() - 1;
    if (index < run->firstMessage) {
        run = std::upper_bound(m_messageRuns.begin(), m_messageRuns.end(), index,
                  [](int wanted, const MessageRun &r) { return wanted < r.firstMessage; })
            - 1;
    }
    *found = run->found;
    return run->firstStored + (index - run->firstMessage);
}

// Returns a copy, put together on the spot for a found line. Changing it changes nothing in the
// log; setMessageItem is there for that.
BuildLog::Message BuildLog::messageAt(int index) const
{
    bool found = false;
    const int at = storedAt(index, &found);
    if (!found)
        return m_messages[size_t(at)];
    // A found line has no bookmark, so its record number is negative, -1 for the first and -2 for
    // the second, and cannot be taken for a position in m_records.
    return Message { m_foundRows.value(index), foundLine(at).lineHandle, -at - 1 };
}

// Records the row made for a message. From then on pendingRowOwner gives null for it, which keeps
// a second row from being made.
void BuildLog::setMessageItem(int index, BuildLogItem *item)
{
    bool found = false;
    const int at = storedAt(index, &found);
    if (found)
        m_foundRows.insert(index, item);
    else
        m_messages[size_t(at)].item = item;
}

// Ordinary messages give the stored bookmark. For a found line one is built anew on each call, so
// loops that need one property should use messageSeverity, messageTitle, messageLocation or
// messageLine instead.
Bookmark BuildLog::messageBookmark(int index) const
{
    bool isFound = false;
    const int at = storedAt(index, &isFound);
    if (!isFound)
        return m_records[size_t(m_messages[size_t(at)].record)];
    const FoundLine &found = foundLine(at);
    Bookmark bookmark(m_foundRuns[size_t(found.run)].file, found.line, found.column,
        QString::fromUtf8(found.text, found.textLength), Bookmark::FindResult);
    // Carries the length of the match in the bookmark, as addFoundLine does when it hands a line
    // over to addResult.
    bookmark.setFirstExtra(found.matchLength);
    return bookmark;
}

QList<Bookmark> BuildLog::messageBookmarks() const
{
    QList<Bookmark> bookmarks;
    bookmarks.reserve(messageCount());
    for (int i = 0; i < messageCount(); ++i)
        bookmarks.append(messageBookmark(i));
    return bookmarks;
}

// Reads the level without building a bookmark: whatever lies in the found store is a FindResult.
int BuildLog::messageSeverity(int index) const
{
    bool found = false;
    const int at = storedAt(index, &found);
    return found ? int(Bookmark::FindResult)
                 : m_records[size_t(m_messages[size_t(at)].record)].severity();
}

QString BuildLog::messageTitle(int index) const
{
    bool found = false;
    const int at = storedAt(index, &found);
    if (!found)
        return m_records[size_t(m_messages[size_t(at)].record)].title();
    const FoundLine &line = foundLine(at);
    // As a bookmark's, an empty title is its file's name.
    if (line.textLength > 0)
        return QString::fromUtf8(line.text, line.textLength);
    return messageBookmark(index).title();
}

// The reference points into the stores. For a found line it lies in a vector that may move when
// another run is added, so it must not be held while lines are being added, nor past clear().
const QString &BuildLog::messageLocation(int index) const
{
    bool found = false;
    const int at = storedAt(index, &found);
    if (!found)
        return m_records[size_t(m_messages[size_t(at)].record)].location();
    return m_foundRuns[size_t(foundLine(at).run)].file;
}

int BuildLog::messageLine(int index) const
{
    bool found = false;
    const int at = storedAt(index, &found);
    if (!found)
        return m_records[size_t(m_messages[size_t(at)].record)].line();
    return foundLine(at).line;
}

// ---- groups ----

BuildLogItem *BuildLog::beginGroup(const QString &text, int flags, int builderIndex)
{
    // The text goes to the transcript first, then the new group becomes the current one. Messages
    // added without a parent land in it until endGroup() steps back out.
    addPlainOutput(builderIndex, text);
    BuildLogItem *item = newGroupItem();
    m_currentGroup = item;
    setItemText(item, text);
    applyItemFlags(item, quint32(flags));
    // Comes after setItemText, whose refreshIcon could otherwise not be told from this starting
    // picture. The first error or warning counted replaces it as long as the group has no rows.
    item->Q3ListViewItem::setPixmap(0, *greenSquarePixmap());
    applyFillFlags(item);
    applyScrollRule(item);
    return item;
}

BuildLogItem *BuildLog::beginGroup(const QString &text, int flags)
{
    return beginGroup(text, flags, -1);
}

// Leaves m_currentGroup alone, so such a group has to be passed as the parent to whatever belongs
// in it and closed by an endGroup that takes the group. Its fill flags are kept but set no
// gradient.
BuildLogItem *BuildLog::beginGroup(
    BuildLogItem *parent, const QString &text, int flags, int builderIndex)
{
    addPlainOutput(builderIndex, text);
    BuildLogItem *item = placeItem(parent, true);
    setItemText(item, text);
    applyItemFlags(item, quint32(flags));
    item->Q3ListViewItem::setPixmap(0, *greenSquarePixmap());
    applyScrollRule(item);
    return item;
}

BuildLogItem *BuildLog::beginGroup(BuildLogItem *parent, const QString &text, int flags)
{
    return beginGroup(parent, text, flags, -1);
}

// Closes the innermost open group and makes its parent the current one, or none at the top. A call
// without an open group does nothing.
void BuildLog::endGroup(const QString &status, const QString &badge)
{
    BuildLogItem *group = m_currentGroup;
    if (!group)
        return;
    endGroup(group, status, badge);
    m_currentGroup = dynamic_cast<BuildLogItem *>(group->parent());
}

void BuildLog::endGroup(const QString &status)
{
    endGroup(status, QString());
}

void BuildLog::endGroup()
{
    endGroup(QString(), QString());
}

// The location is taken over only by a group without rows, where it is the one place to go to. A
// group with rows keeps what its messages gave it.
void BuildLog::endGroup(BuildLogItem *group, const Bookmark &location)
{
    if (!group)
        return;
    endGroup(group, QString(), QString());
    if (group->rowCount() == 0)
        group->m_bookmark = location;
}

// Ends a group with, in order of weight, the status passed in, "Terminated" after a cancel,
// "Failed" with errors inside, or "Completed". It does not touch m_currentGroup.
void BuildLog::endGroup(BuildLogItem *group, const QString &status, const QString &badge)
{
    if (!group)
        return;
    // Without a status of its own, a group says how its step ended: stopped
    // by Cancel Build, failed when an error is among its rows, else
    // completed.
    if (m_cancelled && status.isEmpty())
        terminated(group);
    // Does nothing if terminated() has just ended the group, which is how "Terminated" survives
    // this call.
    completeItem(group);
    // A status of the caller's own is put over the one from completeItem and is the only one
    // written to the transcript.
    if (!status.isEmpty()) {
        group->m_statusText = status;
        m_outputLog->append(status + QLatin1Char('\n'));
    } else if (!(group->m_flags & BuildLogItem::Terminated)
               && (group->m_errorCount || group->m_fatalCount)) {
        group->m_statusText = QStringLiteral("Failed");
    }
    // A null badge leaves the old one, while an empty but not null one removes it. "%1" stands for
    // the number of rows: "%1 files" on a group of 12 rows becomes "12 files".
    if (!badge.isNull())
        group->m_badgeText = QString(badge).replace(
            QLatin1String("%1"), QString::number(group->rowCount()));
    // Inner groups get their final picture from their counts even when they have rows, where
    // refreshIcon leaves it alone. Top groups and groups with a picture of their own are passed
    // over.
    if (group->parent() && group->m_pixmap.isNull()) {
        const QPixmap *icon = group->m_fatalCount || group->m_errorCount ? errorPixmap()
            : group->m_warningCount                                      ? warningPixmap()
            : group->m_noteCount                                         ? messagePixmap()
                                                                         : greenSquarePixmap();
        group->Q3ListViewItem::setPixmap(0, *icon);
    }
    // A failed build opens its card, so that its errors are in sight.
    if (group->isCard() && (group->m_errorCount || group->m_fatalCount) && group->rowCount() > 0)
        group->setOpen(true);
    group->repaint();
}

void BuildLog::endGroup(BuildLogItem *group, const QString &status)
{
    endGroup(group, status, QString());
}

void BuildLog::endGroup(BuildLogItem *group)
{
    endGroup(group, QString(), QString());
}

// ---- messages ----

BuildLogItem *BuildLog::addCompleted(BuildLogItem *parent, const QString &text, int flags)
{
    // A line that is finished as it arrives: it goes in as an ordinary message and is completed at
    // once, so it does not stay behind looking like a running task.
    BuildLogItem *item = addMessage(0, parent, text, flags);
    completeItem(item);
    return item;
}

BuildLogItem *BuildLog::addError(const QString &text, int flags)
{
    return addError(m_currentGroup, text, flags);
}

BuildLogItem *BuildLog::addError(const QString &text)
{
    return addError(m_currentGroup, text, 0);
}

BuildLogItem *BuildLog::addError(BuildLogItem *parent, const QString &text, int flags)
{
    // The level is the low part of the flag word, so it is simply added to the display flags.
    // Callers should not pass a level of their own, as the bits would mix.
    return addCompleted(parent, text, flags | Bookmark::Error);
}

BuildLogItem *BuildLog::addWarning(const QString &text, int flags)
{
    return addCompleted(m_currentGroup, text, flags | Bookmark::Warning);
}

BuildLogItem *BuildLog::addWarning(const QString &text)
{
    return addWarning(text, 0);
}

BuildLogItem *BuildLog::addNote(const QString &text, int flags)
{
    return addCompleted(m_currentGroup, text, flags | Bookmark::Note);
}

BuildLogItem *BuildLog::addNote(const QString &text)
{
    return addNote(text, 0);
}

BuildLogItem *BuildLog::addSuccess(const QString &text, int flags)
{
    return addCompleted(m_currentGroup, text, flags);
}

BuildLogItem *BuildLog::addSuccess(const QString &text)
{
    return addSuccess(text, 0);
}

BuildLogItem *BuildLog::addSuccess(
    const QString &text, int flags, const QDateTime &start, int steps)
{
    // Reports work that is already over. Start and counts have to be in place before completeItem,
    // which works the time and rate out from them; they show if the flags include Timed.
    BuildLogItem *item = addMessage(0, m_currentGroup, text, flags);
    item->m_startTime = start;
    item->m_total = steps;
    item->m_done = steps;
    completeItem(item);
    return item;
}

BuildLogItem *BuildLog::addMessage(const QString &text, int flags)
{
    return addMessage(0, m_currentGroup, text, flags);
}

BuildLogItem *BuildLog::addMessage(const QString &text)
{
    return addMessage(0, m_currentGroup, text, 0);
}

BuildLogItem *BuildLog::addMessage(
    int builderIndex, BuildLogItem *parent, const QString &text, int flags)
{
    // The scheduler's heartbeat: it only moves the busy animations on.
    if (text == QLatin1String("Idle")) {
        // Nothing is written or stored for a heartbeat, and the parent is returned in place of a
        // new row. That may be null, so a caller cannot count on getting an item.
        idleTick(parent);
        return parent;
    }
    addPlainOutput(builderIndex, text);
    BuildLogItem *item = placeItem(parent, true);
    setItemText(item, text);
    applyItemFlags(item, quint32(flags));
    // The level picks the picture first, and a level without one keeps the plain row, except that
    // a found row gets a blank picture.
    const int level = flags & BuildLogItem::LevelMask;
    if (const QPixmap *icon = levelPixmap(level, flags & BuildLogItem::FixedFont))
        item->Q3ListViewItem::setPixmap(0, *icon);
    else if (level == Bookmark::FindResult)
        item->Q3ListViewItem::setPixmap(0, *blankPixmap());
    // Counting starts at the parent, as the row shows its level through its own picture and flags
    // already. NotCounted keeps the row out of its groups' numbers but not out of the message
    // list.
    if (!(flags & BuildLogItem::NotCounted))
        countUpwards(parent, level);
    if (flags & BuildLogItem::CompletedAtOnce)
        completeItem(item);
    applyFillFlags(item);

    // The message is stored as a bookmark without a file. Stepping through the log can select its
    // row, but locateItem has no place to go to for it.
    Bookmark record;
    record.setTitle(text);
    record.setCategory(resultCategory);
    record.setPublished(now());
    record.setSeverity(level);
    item->m_bookmark = record;
    appendMessage(record, item);
    applyScrollRule(item);
    return item;
}

BuildLogItem *BuildLog::processOutput(
    const QString &line, bool fromStandardError, const QString &directory)
{
    return processOutput(0, m_parser, m_currentGroup, line, fromStandardError, directory);
}

// Sends one line of tool output through transcript, folder tracking and parser. Returns the new
// row, or null when the line gave no result, which is the usual case.
BuildLogItem *BuildLog::processOutput(int builderIndex, DiagnosticParser *parser,
    BuildLogItem *parent, const QString &line, bool fromStandardError, const QString &directory)
{
    // Written before the cancel test: what the tool still prints after a cancel is in the
    // transcript but makes no more rows.
    addPlainOutput(builderIndex, line);
    if (m_cancelled)
        return nullptr;
    // The transcript keeps colours and carriage returns as the tool wrote
    // them; the parser reads the line as a terminal shows it, so that
    // coloured compiler output gives the same results as plain output.
    const QString shown = TextLogWidget::shownText(line);
    QStringList otherFolders;
    // Asked before the parser may swallow the line, and without a parser too, because a missed
    // "Entering directory" would give later relative names the wrong folder.
    const QString folder = messageFolder(shown, directory, &otherFolders);
    if (!parser || parser->swallow(shown))
        return nullptr;
    Bookmark result;
    if (!parser->parse(shown, result, fromStandardError))
        return nullptr;
    result.setColumnUnit(parser->columnUnit());
    // Absolute locations are left as they are. A relative one is first taken from the innermost
    // folder, and that stays its location if no candidate file exists.
    if (!folder.isEmpty() && !result.location().isEmpty()
        && QDir::isRelativePath(result.location())) {
        const QString name = result.location();
        result.setLocation(QDir::cleanPath(QDir(folder).absoluteFilePath(name)));
        if (!otherFolders.isEmpty()) {
            // Makes ran side by side: the name is the file of that name in
            // one of their folders, never picked silently. The only one
            // there is it; of several, the user chooses (IdeWindow's
            // locateBookmark).
            QStringList existing;
            for (const QString &candidateFolder : QStringList(folder) + otherFolders) {
                const QString candidate
                    = QDir::cleanPath(QDir(candidateFolder).absoluteFilePath(name));
                // The same path can come from two folders when the name holds "..", and it must
                // count as one file, or a clear case would be put to the user.
                if (!existing.contains(candidate) && QFileInfo(candidate).isFile())
                    existing.append(candidate);
            }
            if (existing.size() == 1)
                result.setLocation(existing.first());
            else if (existing.size() > 1)
                m_locationCandidates.insert(result.serialNumber(), existing);
        }
    }
    return addProcessedOutput(builderIndex, parent, result);
}

// Follows make's entering and leaving lines, one stack per command directory, and returns the
// folder that relative names belong to. Folders that may be meant just as well, when makes run
// side by side, go into `others`, which must not be null.
QString BuildLog::messageFolder(const QString &shownLine, const QString &directory, QStringList *others)
{
    // make names the folder it works in whenever it changes it (-C, -w and
    // every recursive make), always as an absolute path.
    static const QRegularExpression changed(QStringLiteral(
        "^(?:[^\\s:]*/)?g?make(?:\\[(\\d+)\\])?: (Entering|Leaving) directory "
        "[`'\"\\x{2018}](.*)['\"\\x{2019}]$"));
    // Deeper than any real recursion; a tool printing such lines endlessly
    // costs no memory.
    constexpr qsizetype deepest = 64;
    QList<EnteredFolder> *entered = nullptr;
    if (shownLine.contains(QLatin1String(" directory "))) {
        const QRegularExpressionMatch m = changed.match(shownLine);
        if (m.hasMatch()) {
            // The stack is made on the first such line for this directory. Other commands' stacks
            // are not touched, so builds in different directories do not disturb each other.
            entered = &m_enteredFolders[directory];
            // The last entered folder is the base for a name, though absolute names do not need
            // it.
            const QString base = entered->isEmpty() ? directory : entered->last().folder;
            const QString named = QDir::cleanPath(QDir(base).absoluteFilePath(m.captured(3)));
            // "make[2]: Entering directory '/src/lib'" gives level 2. The top make prints no
            // number, and the empty capture reads as 0.
            const int level = m.captured(1).toInt();
            if (m.captured(2) == QLatin1String("Entering")) {
                // Past 64 folders new ones are dropped. Leaving one of those finds no entry and
                // changes nothing.
                if (entered->size() < deepest)
                    entered->append({named, level});
            } else {
                // The make that leaves is the latest of its level in that
                // folder; under make -j its sibling sub-makes stay entered.
                // A folder never entered changes nothing.
                for (qsizetype at = entered->size() - 1; at >= 0; --at) {
                    if (entered->at(at).folder == named && entered->at(at).level == level) {
                        entered->remove(at);
                        break;
                    }
                }
            }
        }
    }
    // An ordinary line only looks the stack up and does not create one, so directories without
    // make output take no entry.
    if (!entered) {
        const auto known = m_enteredFolders.find(directory);
        if (known == m_enteredFolders.end())
            return directory;
        entered = &*known;
    }
    if (entered->isEmpty())
        return directory;
    const QString innermost = entered->last().folder;
    // One make at a time enters its folders one inside the other, each a
    // level deeper, and a relative name is the innermost's. Two of one
    // level entered and not left run side by side.
    QList<int> levels;
    // With /p at level 0 and /p/a and /p/b at level 1 entered, the second level 1 shows two makes
    // at work. /p/b is returned as the innermost, and /p and /p/a become the others.
    for (const EnteredFolder &folder : std::as_const(*entered)) {
        if (!levels.contains(folder.level)) {
            levels.append(folder.level);
            continue;
        }
        for (const EnteredFolder &other : std::as_const(*entered))
            if (other.folder != innermost && !others->contains(other.folder))
                others->append(other.folder);
        // The top make works in the command's folder when it named none.
        if (entered->first().level > 0 && !directory.isEmpty() && directory != innermost
            && !others->contains(directory))
            others->append(directory);
        // One repeated level is enough, as all the other folders have been gathered by then.
        break;
    }
    return innermost;
}

// Turns a parsed result into a row below its parent. Such rows do not take the selection with them
// and do not scroll, so a stream of compiler output leaves the user's place alone.
BuildLogItem *BuildLog::addProcessedOutput(
    int builderIndex, BuildLogItem *parent, const Bookmark &result)
{
    BuildLogItem *item = placeItem(parent, false);
    const QString title = result.title();
    // An information line under a "Linking" step opens the groups above that step, though not the
    // step itself, so that the step comes into sight.
    if (parent && title.startsWith(QLatin1String("Info:"))
        && parent->m_text.startsWith(QLatin1String("Linking"))) {
        for (Q3ListViewItem *p = parent->parent(); p; p = p->parent())
            if (dynamic_cast<BuildLogItem *>(p))
                p->setOpen(true);
    }
    // Set before the text, so that setItemText measures the height with wrapping on.
    item->setWordWrap(true);
    setItemText(item, title);

    Bookmark located = result;
    located.setCategory(resultCategory);
    located.setPublished(now());
    item->m_bookmark = located;
    // Counts from the row itself, which gives it its own picture too. A result without a positive
    // severity gets its row but no message number, so stepping does not stop at it.
    countUpwards(item, located.severity());
    // A message whose file is one of several is tracked in none of them.
    if (located.severity() > 0)
        appendMessage(located, item,
            m_locationCandidates.contains(located.serialNumber()) ? -1 : trackResult(located));
    return item;
}

// Output of builder 2 is written with "2> " in front, so that lines of builders running side by
// side can be told apart. An index below 1 gets no prefix.
void BuildLog::addPlainOutput(int builderIndex, const QString &text)
{
    // The transcript takes a line with or without its line feed; without,
    // the text is kept as it is instead of copied twice.
    if (builderIndex < 1)
        m_outputLog->append(text.endsWith(QLatin1Char('\n')) ? text + QLatin1Char('\n') : text);
    else
        m_outputLog->append(
            QString::number(builderIndex) + QLatin1String("> ") + text + QLatin1Char('\n'));
}

BuildLogItem *BuildLog::addResult(const Bookmark &result, int flags)
{
    return addResult(m_currentGroup, result, flags, -1, 0);
}

BuildLogItem *BuildLog::addResult(const Bookmark &result, int flags, int start, int length)
{
    return addResult(m_currentGroup, result, flags, start, length);
}

BuildLogItem *BuildLog::addResult(
    BuildLogItem *group, const Bookmark &result, int flags, int start, int length)
{
    // RowOnDemand says how the row is made, not how it looks. It is taken out so that the flags
    // can serve as the key for measured heights.
    const quint32 rowFlags = quint32(flags) & ~quint32(BuildLogItem::RowOnDemand);
    // -1 means the row has to be made now: nobody asked to put it off, there is no group, or no
    // row with these flags has been measured in the present font.
    int height = -1;
    if (group && (flags & BuildLogItem::RowOnDemand) && !(flags & BuildLogItem::PlainRow))
        height = resultRowHeight(rowFlags);
    if (height >= 0) {
        // Kept as the record alone: the row is made when the list shows it
        // or a caller walks the group's rows.
        const int lineHandle = trackResult(result);
        countUpwards(group, result.severity());
        const int index = messageCount();
        appendMessage(result, nullptr, lineHandle);
        m_recordOwners.back() = group;
        group->m_pendingResults.push_back({ index, 1, start, length, rowFlags, false });
        // The widest waiting row is remembered, so that the group's width can be known before the
        // rows exist.
        group->m_pendingWidth = std::max(group->m_pendingWidth,
            BuildLogItem::resultRowWidth(m_listView, result.title(), rowFlags));
        // Tells the group of one more row and its height, which lets the list lay out space for
        // it.
        group->addPendingChildren(1, height);
        return nullptr;
    }
    BuildLogItem *item = placeItem(group, true);
    fillResultRow(item, result, int(rowFlags), start, length);
    applyScrollRule(item);
    const int lineHandle = trackResult(result);
    countUpwards(item, result.severity());
    appendMessage(result, item, lineHandle);
    // Makes this row the model for those after it, so the first result of a kind is made at once
    // and the next ones can wait.
    if (group && (flags & BuildLogItem::RowOnDemand) && !(flags & BuildLogItem::PlainRow)) {
        // The first such row is measured now: the rows kept after it are
        // laid out with its height.
        item->setup();
        // Heights measured in another font are of no use, so a change of font empties the whole
        // table, not just this entry.
        if (m_listView->font() != m_rowFont) {
            m_resultRowHeights.clear();
            m_rowFont = m_listView->font();
        }
        m_resultRowHeights.insert(rowFlags, item->height());
    }
    return item;
}

// Adds one search hit and keeps it as a compact record whenever its row can wait. Returns null in
// that case, otherwise the row made through addResult.
BuildLogItem *BuildLog::addFoundLine(BuildLogItem *group, const QString &file, int line,
    int column, int matchLength, const QString &title, int flags, int start, int length)
{
    const quint32 rowFlags = quint32(flags) & ~quint32(BuildLogItem::RowOnDemand);
    int height = -1;
    if (group && (flags & BuildLogItem::RowOnDemand) && !(flags & BuildLogItem::PlainRow))
        height = resultRowHeight(rowFlags);
    // The text in UTF-8: ASCII byte by byte, the rest through the encoder.
    // A text that UTF-8 cannot carry as it is (a lone surrogate) is kept
    // whole, as is the result whose row is made now.
    const qsizetype size = title.size();
    char *text = nullptr;
    qsizetype bytes = 0;
    bool printable = true;
    if (height >= 0) {
        // One UTF-16 unit takes at most three bytes in UTF-8, and a pair of units takes four, so
        // three per unit holds any title. The space counts as used only once keepFoundLine takes
        // it.
        text = foundTextSpace(3 * size);
        const QChar *in = title.constData();
#if defined(__SSE2__)
        // Eight characters at a time while they are ASCII.
        const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i del = _mm_set1_epi16(0x7F);
        __m128i unprintable = _mm_setzero_si128();
        for (; bytes + 8 <= size; bytes += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + bytes));
            // The mask is 0xFFFF when none of the eight characters has a bit above the low seven.
            // Otherwise the loop stops, and the code below goes on from the same position.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chars, nonAscii),
                                                  _mm_setzero_si128()))
                != 0xFFFF)
                break;
            // Control characters and DEL are only noted here and looked at after the loop, which
            // keeps the loop free of another branch.
            unprintable = _mm_or_si128(unprintable,
                _mm_or_si128(_mm_cmplt_epi16(chars, space), _mm_cmpeq_epi16(chars, del)));
            // Packs eight 16-bit characters into eight bytes. Nothing is lost, as they are known
            // to be below 0x80.
            _mm_storel_epi64(reinterpret_cast<__m128i *>(text + bytes),
                             _mm_packus_epi16(chars, chars));
        }
        printable = _mm_movemask_epi8(unprintable) == 0;
#endif
        // Takes the last few characters, or all of them without SSE2, up to the first one that is
        // not ASCII.
        while (bytes < size && in[bytes].unicode() < 0x80) {
            const char16_t c = in[bytes].unicode();
            printable = printable && c >= 0x20 && c < 0x7F;
            text[bytes] = char(c);
            ++bytes;
        }
        if (bytes < size) {
            printable = false;
            const QStringView rest = QStringView(title).mid(bytes);
            if (rest.isValidUtf16()) {
                // The encoder writes on behind the ASCII part, so `bytes` becomes the length of
                // both together.
                QStringEncoder encoder(QStringEncoder::Utf8);
                bytes = encoder.appendToBuffer(text + bytes, rest) - text;
            } else {
                height = -1;
            }
        }
    }
    if (height < 0) {
        Bookmark bookmark(file, line, column, title, Bookmark::FindResult);
        bookmark.setFirstExtra(matchLength);
        return addResult(group, bookmark, flags, start, length);
    }
    keepFoundLine(group, file, line, column, matchLength, text, bytes, &title, printable, size,
        rowFlags, height, start, length);
    return nullptr;
}

// The same for a title that is ASCII already, which is copied without a conversion. Bytes of 0x80
// and up must not be passed: they would be kept as they are and later read as UTF-8.
BuildLogItem *BuildLog::addFoundAsciiLine(BuildLogItem *group, const QString &file, int line,
    int column, int matchLength, QByteArrayView title, int flags, int start, int length)
{
    const quint32 rowFlags = quint32(flags) & ~quint32(BuildLogItem::RowOnDemand);
    int height = -1;
    if (group && (flags & BuildLogItem::RowOnDemand) && !(flags & BuildLogItem::PlainRow))
        height = resultRowHeight(rowFlags);
    // Without a measured height a row has to be made, which needs the title as a QString.
    if (height < 0) {
        return addFoundLine(group, file, line, column, matchLength, QString::fromLatin1(title),
            flags, start, length);
    }
    const qsizetype bytes = title.size();
    char *text = foundTextSpace(bytes);
    if (bytes > 0)
        std::memcpy(text, title.data(), size_t(bytes));
    // Printable when no byte is below a blank or from DEL up (a signed
    // byte of 0x80 and up is below a blank too).
    bool printable = true;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    __m128i unprintable = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(title.data() + i));
        unprintable = _mm_or_si128(unprintable,
            _mm_or_si128(_mm_cmplt_epi8(chars, below), _mm_cmpeq_epi8(chars, del)));
    }
    printable = _mm_movemask_epi8(unprintable) == 0;
#endif
    for (; printable && i < bytes; ++i)
        printable = title.at(i) >= 0x20 && title.at(i) < 0x7F;
    // No QString is passed; the title is decoded from the kept bytes only if its width has to be
    // measured. Bytes and characters are equal in number here, so `bytes` serves for both.
    keepFoundLine(group, file, line, column, matchLength, text, bytes, nullptr, printable, bytes,
        rowFlags, height, start, length);
    return nullptr;
}

// Stores the record, counts it in the groups and leaves a row to be made later. The text must come
// from foundTextSpace with no other call to it in between, as the same space is given out until it
// is taken here.
void BuildLog::keepFoundLine(BuildLogItem *group, const QString &file, int line, int column,
    int matchLength, const char *text, qsizetype bytes, const QString *title, bool printable,
    qsizetype titleSize, quint32 rowFlags, int height, int start, int length)
{
    // A long text has an allocation of its own and does not start at m_textFree, so the shared
    // block does not move on for it.
    if (text == m_textFree) {
        m_textFree += bytes;
        m_textLeft -= bytes;
    }
    // Hits of one file in one group share a single entry for both, and each record holds just its
    // number.
    if (m_foundRuns.empty() || m_foundRuns.back().group != group
        || (m_foundRuns.back().file.constData() != file.constData()
            && m_foundRuns.back().file != file))
        m_foundRuns.push_back({ file, group });
    const int at = m_foundCount;
    // A new page is needed when the position is a multiple of the page size. The mask works only
    // if foundPageSize is a power of two. Pages are not moved as more come, so growing copies no
    // records.
    if ((at & (foundPageSize - 1)) == 0) {
        if (!m_foundArena)
            m_foundArena = std::make_unique<BulkArena>();
        m_foundPages.push_back(static_cast<FoundLine *>(
            m_foundArena->allocate(sizeof(FoundLine) * foundPageSize, alignof(FoundLine))));
    }
    FoundLine &found = m_foundPages.back()[at & (foundPageSize - 1)];
    found.text = text;
    found.textLength = int(bytes);
    found.line = line;
    found.column = column;
    found.matchLength = matchLength;
    found.highlightStart = start;
    found.highlightLength = length;
    found.lineHandle = trackLine(file, line);
    found.run = int(m_foundRuns.size()) - 1;
    // As countUpwards, but an item's icon and text can only change with its
    // first result. The group itself needs no cast (a search's file groups
    // are at the top, so no other item is looked at).
    const auto count = [this](BuildLogItem *item) {
        item->m_bookmark.setSeverity(Bookmark::FindResult);
        item->countLevel(Bookmark::FindResult);
        if (item->m_findCount == 1)
            refreshIcon(item);
    };
    // The group and the items above it are counted now. makeResultRow later counts only the row
    // itself, or the hit would be counted twice.
    count(group);
    for (Q3ListViewItem *p = group->parent(); p; p = p->parent()) {
        if (auto *item = dynamic_cast<BuildLogItem *>(p))
            count(item);
    }
    // Read before m_foundCount goes up, so that it is this line's own number.
    const int index = messageCount();
    if (m_messageRuns.empty() || !m_messageRuns.back().found)
        m_messageRuns.push_back({ index, at, true });
    ++m_foundCount;
    // As a bookmark's, an empty title is its file's name.
    if (titleSize > 0
        || !(file.isEmpty() || file.endsWith(QLatin1Char('/')) || file.endsWith(QLatin1Char('\\'))))
        addLevelIndex(Bookmark::FindResult, index);
    // The group's rows to make: a run of found lines one entry.
    std::vector<BuildLogItem::PendingResult> &pending = group->m_pendingResults;
    // Hits 7, 8 and 9 with the same flags become one entry with a count of 3. An ordinary message
    // between them takes a number and so starts a new entry.
    if (!pending.empty() && pending.back().found && pending.back().flags == rowFlags
        && pending.back().message + pending.back().count == index)
        ++pending.back().count;
    else
        pending.push_back({ index, 1, 0, 0, rowFlags, true });
    // Plain printable text gets its width from its length alone. For other text, or when that
    // gives -1, the title itself is measured.
    int width = printable ? BuildLogItem::printableRowWidth(m_listView, int(titleSize), rowFlags)
                          : -1;
    if (width < 0) {
        width = BuildLogItem::resultRowWidth(m_listView,
            title ? *title : QString::fromUtf8(text, bytes), rowFlags);
    }
    group->m_pendingWidth = std::max(group->m_pendingWidth, width);
    group->addPendingChildren(1, height);
}

// Gives room for at least `bytes` bytes without taking it: two calls in a row return the same
// place as long as the block has room. Texts over a quarter of a block are the exception and get
// their own memory.
char *BuildLog::foundTextSpace(qsizetype bytes)
{
    // The text goes where the last one ended; keepFoundLine moves on past
    // what it took.
    constexpr qsizetype blockSize = 64 * 1024;
    if (bytes > blockSize / 4) {
        if (!m_foundArena)
            m_foundArena = std::make_unique<BulkArena>();
        return static_cast<char *>(m_foundArena->allocate(size_t(bytes), 1));
    }
    // The rest of the old block is given up. It is smaller than the text asked for, so less than
    // 16 KiB is left unused each time.
    if (bytes > m_textLeft) {
        if (!m_foundArena)
            m_foundArena = std::make_unique<BulkArena>();
        m_textFree = static_cast<char *>(m_foundArena->allocate(size_t(blockSize), 1));
        m_textLeft = blockSize;
    }
    return m_textFree;
}

// Fills a row the same way whether it is made at once or later, so the two look alike.
void BuildLog::fillResultRow(
    BuildLogItem *item, const Bookmark &result, int flags, int start, int length)
{
    item->m_bookmark = result;
    QString text = result.title();
    if (flags & BuildLogItem::PlainRow) {
        const QString prefix = Path(result.location()).toString() + QLatin1Char('(')
            + QString::number(result.line()) + QLatin1String("):");
        text.prepend(prefix);
        // The highlight counts from the start of the text and has to move with it: the prefix
        // "a.cpp(12):" has 10 characters, so a start of 4 becomes 14. A negative start means no
        // highlight and stays.
        if (start >= 0)
            start += int(prefix.size());
    }
    setItemText(item, text);
    applyItemFlags(item, quint32(flags));
    if (item->m_highlightStart != start || item->m_highlightLength != length) {
        item->m_highlightStart = start;
        item->m_highlightLength = length;
        item->m_highlightColor = QColor(0, 102, 204);
        item->repaint();
    }
}

// Known only for flags already measured in the font the list has now; -1 tells the caller to make
// a real row and measure it.
int BuildLog::resultRowHeight(quint32 flags) const
{
    if (m_listView->font() != m_rowFont)
        return -1;
    return m_resultRowHeights.value(flags, -1);
}

// Makes the row of a message that was kept without one. The transcript, the line tracking and the
// groups' counts were dealt with when the message came in and are not repeated.
void BuildLog::makeResultRow(BuildLogItem *group, int index, quint32 flags, int start, int length)
{
    // Stops a row from being made twice or under the wrong group: the owner is null once the row
    // exists.
    if (index < 0 || index >= messageCount() || pendingRowOwner(index) != group)
        return;
    bool found = false;
    const int at = storedAt(index, &found);
    if (found) {
        // A found line's highlight is its record's.
        start = foundLine(at).highlightStart;
        length = foundLine(at).highlightLength;
    }
    auto *item = new BuildLogItem(group, group->lastChild());
    item->m_messageIndex = index;
    const Bookmark bookmark = messageBookmark(index);
    fillResultRow(item, bookmark, int(flags), start, length);
    // As counting the result up from its own row would have left it.
    const int level = bookmark.severity();
    if (level > 0)
        item->m_bookmark.setSeverity(level);
    item->countLevel(level);
    refreshIcon(item);
    // Comes last and marks the row as made, after which messageAt gives it back.
    setMessageItem(index, item);
}

// Gives the group that still has to make this message's row, or null when the row exists or none
// is waiting. Needs an index in range.
BuildLogItem *BuildLog::pendingRowOwner(int index) const
{
    bool found = false;
    const int at = storedAt(index, &found);
    if (!found) {
        const Message &message = m_messages[size_t(at)];
        return message.item ? nullptr : m_recordOwners[size_t(message.record)];
    }
    if (m_foundRows.contains(index))
        return nullptr;
    return m_foundRuns[size_t(foundLine(at).run)].group;
}

// Makes the waiting rows of the message's group if need be, so asking for one item can create
// many. For reading a message's data, the message functions do without rows.
BuildLogItem *BuildLog::messageItem(int index)
{
    if (index < 0 || index >= messageCount())
        return nullptr;
    if (BuildLogItem *owner = pendingRowOwner(index))
        owner->makePendingChildren();
    return messageAt(index).item;
}

// ---- item state ----

void BuildLog::terminated(BuildLogItem *item)
{
    // Whatever has ended keeps its result; a cancel changes only items that are still running.
    if (!item || item->m_completed)
        return;
    item->m_flags |= BuildLogItem::Terminated;
    item->m_completed = true;
    updateGroupStatistics(item);
    item->m_statusText = QStringLiteral("Terminated");
    item->repaint();
}

// The item gets a copy of its own, so the gradient passed in may be a temporary.
void BuildLog::setGradient(BuildLogItem *item, const ZorvanLinearGradient &gradient)
{
    if (!item)
        return;
    item->m_gradient = std::make_unique<ZorvanLinearGradient>(gradient);
    item->repaint();
}

// The picture is remembered in m_pixmap, which stops refreshIcon from replacing it. A null picture
// lifts that again but leaves the present one in sight until the next refresh.
void BuildLog::setPixmap(BuildLogItem *item, const QPixmap &pixmap)
{
    if (!item)
        return;
    item->m_pixmap = pixmap;
    if (!pixmap.isNull())
        item->Q3ListViewItem::setPixmap(0, pixmap);
}

// Walks from the item to the top and repaints only those whose animation moved on.
void BuildLog::idleTick(BuildLogItem *item)
{
    for (Q3ListViewItem *p = item; p; p = p->parent()) {
        auto *logItem = dynamic_cast<BuildLogItem *>(p);
        if (logItem && logItem->updateAnimation())
            logItem->repaint();
    }
}

// Works out the time text and, for a completed item with more than one step, the rate. Items
// without the Timed flag have no start to count from and are left alone.
void BuildLog::updateGroupStatistics(BuildLogItem *item)
{
    if (!item || !item->isTimed())
        return;
    qint64 elapsed = item->m_startTime.msecsTo(now());
    // An item that ends at its starting instant, or a clock that was set back, counts as one
    // millisecond.
    if (elapsed <= 0)
        elapsed = 1;
    qint64 shown = elapsed;
    // The time left, taking the step under way as nearly done: 20000 ms with 3 of 10 steps done
    // gives 20000 / 4 * 7 = 35000 ms, shown as "35s".
    if (!item->m_completed)
        shown = qint64(double(elapsed) / (item->m_done + 1) * (item->m_total - item->m_done));
    item->m_timeText = buildLogDurationText(std::max<qint64>(shown, 0));
    // A rate taken over less than a second extrapolates a few timer ticks
    // ("4 files in 0.0s, 4000 files/s"): the counts and the time say it all.
    if (item->m_completed && item->m_total > 1 && elapsed < minimumRateMilliseconds) {
        item->m_detailText.clear();
    } else if (item->m_completed && item->m_total > 1) {
        const quint32 flags = item->m_flags;
        QString unit;
        if (flags & BuildLogItem::UnitFiles)
            unit = QStringLiteral("file");
        else if (flags & BuildLogItem::UnitTargets)
            unit = QStringLiteral("target");
        else if (flags & BuildLogItem::UnitProjects)
            unit = QStringLiteral("project");
        else if (flags & BuildLogItem::UnitFolders)
            unit = QStringLiteral("folder");
        // A rate that rounds to "0 files/s" says nothing; the time each item
        // took is what the user wants to know then, and only then.
        const auto rate = qint64(float(item->m_total) * 1000.0f / float(elapsed) + 0.5f);
        const bool slow = rate < 1;
        if (!unit.isEmpty() && slow)
            item->m_detailText = QStringLiteral("%1 per %2").arg(buildLogDurationText(elapsed / item->m_total), unit);
        else if (!unit.isEmpty())
            item->m_detailText = QStringLiteral("%1 %2s/s").arg(rate).arg(unit);
        else if ((flags & BuildLogItem::UnitBytes) && !slow)
            item->m_detailText = QStringLiteral("%1/s").arg(formatByteCount(quint64(rate),
                optionNumber(environmentOption(&EnvironmentSettings::sizeUnits), 0),
                QStringLiteral("B"), true, true, true));
        else
            item->m_detailText.clear();
    }
    item->repaint();
}

// Empties both views and all that is known about messages. The measured row heights stay, as they
// depend on the font and not on the messages.
void BuildLog::clear()
{
    m_lineTracker->clear();
    // Set to null before the list deletes its items, the current group among them.
    m_currentGroup = nullptr;
    m_listView->clear();
    m_outputLog->clearLog();
    m_enteredFolders.clear();
    m_locationCandidates.clear();
    // New containers are assigned rather than the old ones cleared, so that the memory of a large
    // log is given back too.
    m_messages = std::deque<Message>();
    m_records = std::deque<Bookmark>();
    m_recordOwners = std::deque<BuildLogItem *>();
    m_messageRuns = std::vector<MessageRun>();
    m_foundPages = std::vector<FoundLine *>();
    m_foundCount = 0;
    m_foundRuns = std::vector<FoundRun>();
    m_foundRows = QHash<int, BuildLogItem *>();
    // The found lines' records and texts go back to the system whole.
    if (m_foundArena)
        m_foundArena->release();
    // The block belonged to the arena and is gone. With nothing left, the next text that needs
    // room gets a new block.
    m_textFree = nullptr;
    m_textLeft = 0;
    for (auto &indexes : m_levelIndexes)
        indexes = std::vector<IndexRun>();
    m_editorMarkPosition = 0;
    m_currentMessage = -1;
}

void BuildLog::fileLinesChanged(const Path &file, int line, int delta)
{
    m_lineTracker->changed(file, line, delta);
}

void BuildLog::fileLinesEdited(const Path &file, const LineChange &change)
{
    m_lineTracker->edited(file, change);
}

// Gathers the titles of all messages now at this line, one under the other, and returns false when
// there are none. It goes through the whole log on each call.
bool BuildLog::marginTip(const Path &file, int line, QString &tip) const
{
    tip.clear();
    for (int i = 0; i < messageCount(); ++i) {
        const QString &location = messageLocation(i);
        if (location.isEmpty() || Path(location) != file)
            continue;
        const int recorded = messageLine(i);
        // The recorded line is where the message was when it came in. The tracker turns it into
        // the line the text has moved to since, which is what the editor asks about.
        const int current = recorded < 0 ? recorded : m_lineTracker->trackedLine(file, recorded);
        if (current != line)
            continue;
        if (!tip.isEmpty())
            tip += QLatin1Char('\n');
        tip += messageTitle(i);
    }
    return !tip.isEmpty();
}

// ---- locating ----

Bookmark BuildLog::trackedCopy(const Bookmark &bookmark, int lineHandle) const
{
    // Gives the bookmark with the line it has now; the stored one keeps the tool's line. A handle
    // of -1 makes the tracker look the place up by file and line instead.
    Bookmark copy = bookmark;
    // One of several files: tracked in none, its line is the tool's.
    if (m_locationCandidates.contains(bookmark.serialNumber()))
        return copy;
    int current = -1;
    if (bookmark.line() > 0) {
        current = lineHandle >= 0
            ? m_lineTracker->currentLine(lineHandle)
            : m_lineTracker->trackedLine(Path(bookmark.location()), bookmark.line());
    }
    if (current > 0) {
        copy.setLine(current);
    } else {
        // The line no longer exists or there was none. The file can still be opened, and a column
        // without a line would mean nothing.
        copy.setLine(0);
        copy.setColumn(-1);
    }
    return copy;
}

// Makes a message the current one, selects its row and sends its place out. The signal also goes
// out for a message without a file.
void BuildLog::locateMessage(int index)
{
    m_currentMessage = index;
    if (index < 0 || index >= messageCount())
        return;
    // Asked first because it may make the rows of a whole group.
    BuildLogItem *item = messageItem(index);
    const Bookmark copy = trackedCopy(messageBookmark(index), messageAt(index).lineHandle);
    if (item) {
        m_listView->setSelected(item, true);
        m_listView->ensureItemVisible(item);
    }
    emit locateBookmark(copy);
}

// Neighbouring numbers are kept as one run, so a search with thousands of hits in a row takes one
// entry. Indexes have to come in rising order, or the searches in findNext and findPrevious fail.
void BuildLog::addLevelIndex(int level, int index)
{
    std::vector<IndexRun> &runs = m_levelIndexes[size_t(level)];
    if (!runs.empty() && runs.back().last + 1 == index)
        runs.back().last = index;
    else
        runs.push_back({ index, index });
}

// Goes on through messages of one level and, when they are used up, starts at the first message of
// the next lower level that has any. So the worst messages are all visited before the lesser ones.
int BuildLog::findNext(int level, int from) const
{
    for (int n = std::min(level, 5); n >= 0; --n) {
        const std::vector<IndexRun> &runs = m_levelIndexes[size_t(n)];
        if (n != level) {
            // `from` plays no part for a lower level. With level 3 at messages 3, 4 and 9 and
            // level 2 at message 1, going on from 10 at level 3 leads back up to message 1.
            if (!runs.empty())
                return runs.front().first;
            continue;
        }
        // The first run that ends at `from` or after it.
        const auto it = std::lower_bound(runs.begin(), runs.end(), from,
            [](const IndexRun &run, int wanted) { return run.last < wanted; });
        // `from` may lie inside the run: from 4, the run 3 to 4 gives 4 and not 3.
        if (it != runs.end())
            return std::max(it->first, from);
    }
    return -1;
}

// The same backwards, starting a lower level at its last message. It too goes down in level and
// not up again. A `from` of -1 finds nothing in its own level.
int BuildLog::findPrevious(int level, int from) const
{
    for (int n = std::min(level, 5); n >= 0; --n) {
        const std::vector<IndexRun> &runs = m_levelIndexes[size_t(n)];
        if (n != level) {
            if (!runs.empty())
                return runs.back().last;
            continue;
        }
        // The last run that starts at `from` or before it.
        auto it = std::upper_bound(runs.begin(), runs.end(), from,
            [](int wanted, const IndexRun &run) { return wanted < run.first; });
        if (it != runs.begin())
            return std::min((--it)->last, from);
    }
    return -1;
}

// Ends both ways of stepping. With nothing found the current message is forgotten and the
// selection cleared, so the next step starts over: forwards from the first message, backwards from
// the end.
void BuildLog::locateFound(int index, bool forward)
{
    if (index >= 0) {
        locateMessage(index);
        return;
    }
    m_currentMessage = -1;
    if (isMainBuildLog())
        emit note(forward ? QStringLiteral("No more errors") : QStringLiteral("No previous errors"));
    else
        emit note(forward ? QStringLiteral("No more tags") : QStringLiteral("No previous tags"));
    m_listView->clearSelection();
}

void BuildLog::locateNext()
{
    const int count = messageCount();
    if (count == 0) {
        locateFound(m_currentMessage, true);
        return;
    }
    const int candidate = m_currentMessage + 1;
    const bool plainOrder
        = optionNumber(environmentOption(&EnvironmentSettings::locateInListOrder), 0) != 0;
    int index = -1;
    if (plainOrder) {
        index = candidate >= count ? -1 : candidate;
    } else {
        // Without a current message the search starts at 5, the highest level in the tables, and
        // comes down to the worst level that has messages.
        const int level = m_currentMessage >= 0 && m_currentMessage < count
            ? std::clamp(messageSeverity(m_currentMessage), 0, 5)
            : 5;
        index = findNext(level, candidate);
    }
    locateFound(index, true);
}

void BuildLog::locatePrevious()
{
    const int count = messageCount();
    // Previous to the selected row's message, or to the end of the list.
    const auto *selected = dynamic_cast<const BuildLogItem *>(m_listView->selectedItem());
    // Backwards goes from the selected row and not from m_currentMessage, so a row the user
    // clicked is the starting point. The number is capped at the count, and without a selected log
    // row the search starts behind the last message.
    const int start = selected ? std::min(selected->rtti(), count) : count;
    const bool plainOrder
        = optionNumber(environmentOption(&EnvironmentSettings::locateInListOrder), 0) != 0;
    int index = -1;
    if (plainOrder) {
        index = start - 1;
    } else {
        const int level = m_currentMessage >= 0 && m_currentMessage < count
            ? std::clamp(messageSeverity(m_currentMessage), 0, 5)
            : 5;
        index = findPrevious(level, start - 1);
    }
    locateFound(index, false);
}

// Goes to the place a row names, for double clicks, Return and the menu. Rows without a file are
// passed over and leave the current message as it was.
void BuildLog::locateItem(Q3ListViewItem *listItem)
{
    auto *item = dynamic_cast<BuildLogItem *>(listItem);
    if (!item || item->m_bookmark.location().isEmpty())
        return;
    const int index = item->m_messageIndex;
    int lineHandle = -1;
    if (index >= 0 && index < messageCount()) {
        // The number counts only if that message's row is this very item; otherwise the current
        // message stays and the line is looked up by file and line.
        if (const Message message = messageAt(index); message.item == item) {
            m_currentMessage = index;
            lineHandle = message.lineHandle;
        }
    }
    emit locateBookmark(trackedCopy(item->m_bookmark, lineHandle));
}

// ---- clipboard, views and mouse ----

void BuildLog::copy()
{
    if (Q3ListViewItem *item = m_listView->selectedItem())
        QGuiApplication::clipboard()->setText(item->text(0));
}

void BuildLog::copyAll()
{
    // The copy holds every line: rows kept as lines are made first (the
    // groups holding them are gathered before, as made rows join the tree).
    std::vector<BuildLogItem *> holding;
    for (Q3ListViewItemIterator it(m_listView); *it; ++it)
        if (auto *item = dynamic_cast<BuildLogItem *>(*it); item && item->hasKeptLines())
            holding.push_back(item);
    for (BuildLogItem *item : holding)
        item->makeKeptRows();
    QStringList lines;
    // Two blanks for each level of depth keep the tree readable as plain text.
    for (Q3ListViewItemIterator it(m_listView); *it; ++it)
        lines.append(QString((*it)->depth() * 2, QLatin1Char(' ')) + (*it)->text(0));
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// 1 is the transcript, any other number the list. The number is kept as it was passed in.
void BuildLog::showView(int view)
{
    m_view = view;
    setCurrentWidget(view == 1 ? static_cast<QWidget *>(m_outputLog) : m_listView);
}

// Moves both views, not just the one in front, so that a change of view also finds the other at
// its top.
void BuildLog::scrollToTop()
{
    if (Q3ListViewItem *first = m_listView->firstChild()) {
        m_listView->setSelected(first, true);
        m_listView->ensureItemVisible(first);
    }
    m_outputLog->flush();
    m_outputLog->setContentsPos(0, 0);
}

QSize BuildLog::sizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize BuildLog::minimumSizeHint() const
{
    // A page's least room is its size hint only in a direction its size
    // policy does not let it shrink; where every page may shrink both ways
    // (the list and the transcript do) the hints play no part, and the
    // stack's least room is the pages' least room hints, bounded as a layout
    // bounds them, with the frame around them.
    QSize least(0, 0);
    for (int i = 0; i < count(); ++i) {
        const QWidget *page = widget(i);
        const QSizePolicy policy = page->sizePolicy();
        if (!(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag)
            || !(policy.verticalPolicy() & QSizePolicy::ShrinkFlag))
            return QStackedWidget::minimumSizeHint();
        const QSize hint = page->minimumSizeHint();
        // A hint of 200 with a maximum of 150 gives 150, and a minimum of 180 set on the page then
        // gives 180: the page's own minimum has the last word.
        QSize room(policy.horizontalPolicy() == QSizePolicy::Ignored ? 0 : hint.width(),
                   policy.verticalPolicy() == QSizePolicy::Ignored ? 0 : hint.height());
        room = room.boundedTo(page->maximumSize());
        if (page->minimumWidth() > 0)
            room.setWidth(page->minimumWidth());
        if (page->minimumHeight() > 0)
            room.setHeight(page->minimumHeight());
        least = least.expandedTo(room);
    }
    // The style may set the margins of the frame, so it has to be applied before they are read.
    ensurePolished();
    const QMargins frame = contentsMargins();
    return least + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// A smaller list could leave the current row outside the view, so it is brought back in.
void BuildLog::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    if (Q3ListViewItem *current = m_listView->currentItem())
        m_listView->ensureItemVisible(current);
}

void BuildLog::taskDoubleClicked(Q3ListViewItem *item)
{
    locateItem(item);
}

// Builds the menu for the row under the pointer, or for the empty area when there is none, and
// then carries out the choice by its number.
void BuildLog::taskContextMenuRequested(Q3ListViewItem *item, const QPoint &position, int)
{
    Q3PopupMenu menu(this);
    if (item)
        menu.insertItem(*copyIcon(), QStringLiteral("&Copy Line"), CopyLineEntry);
    menu.insertItem(QStringLiteral("Copy &All"), CopyAllEntry);
    menu.insertItem(QStringLiteral("Clea&r"), ClearEntry);
    menu.setItemEnabled(ClearEntry, m_clearEnabled);
    auto *logItem = dynamic_cast<BuildLogItem *>(item);
    if (logItem && !logItem->m_bookmark.location().isEmpty()) {
        const Bookmark &b = logItem->m_bookmark;
        QString text = QStringLiteral("&Locate \"") + Path(b.location()).fileName()
            + QLatin1Char('"');
        if (b.line() >= 1)
            text += QStringLiteral(", line ") + QString::number(b.line());
        menu.insertSeparator();
        menu.insertItem(text, LocateEntry);
    }
    bool separated = false;
    for (int i = 0; i < m_contextActions.size(); ++i) {
        QAction *action = m_contextActions.at(i);
        // An action that is gone is left out, but the others keep their numbers, so the number
        // chosen still leads to the right position.
        if (!action)
            continue;
        if (!separated)
            menu.insertSeparator();
        separated = true;
        menu.insertItem(action->text(), FirstActionEntry + i);
        menu.setItemEnabled(FirstActionEntry + i, action->isEnabled());
    }
    const int chosen = s_menuChooser ? s_menuChooser->choose(&menu, position)
                                     : menu.exec(position);
    if (chosen >= FirstActionEntry && chosen < FirstActionEntry + m_contextActions.size()) {
        // Looked at once more, because an action can go away while the menu is open.
        if (QAction *action = m_contextActions.at(chosen - FirstActionEntry))
            action->trigger();
        return;
    }
    switch (chosen) {
    case CopyLineEntry:
        copy();
        break;
    case CopyAllEntry:
        copyAll();
        break;
    case ClearEntry:
        // Tested again at the moment of the choice, whatever number the chooser or the menu
        // returned.
        if (m_clearEnabled)
            clear();
        break;
    case LocateEntry:
        locateItem(item);
        break;
    default:
        break;
    }
}

// Opens or closes a top row that has rows when the left button is pressed on its sign. Inner rows
// do not react here.
void BuildLog::taskMouseButtonPressed(
    int button, Q3ListViewItem *item, const QPoint &position, int column)
{
    if (button != Qt::LeftButton || column != 0 || !item)
        return;
    // The card's disclosure sign lies in its first 30 pixels.
    const auto *logItem = dynamic_cast<const BuildLogItem *>(item);
    // A log item is asked for its own row count, other items for their children.
    const int rows = logItem ? logItem->rowCount() : item->childCount();
    if (mapFromGlobal(position).x() < 30 && !item->parent() && rows > 0)
        item->setOpen(!item->isOpen());
}

BuildLogItem *BuildLog::newGroupItem()
{
    // Puts a group inside the one now open, or at the top when none is.
    return placeItem(m_currentGroup, true);
}
