// The record of a build, a solution load, a search or a script run: a tree
// of result items beside a plain text transcript of the same run. Every
// message also becomes a result record in an ordered list that the locate
// commands walk and that editors quote; located lines follow later edits of
// their files through a line tracker.
#pragma once

#include "foundation/bookmark.h"
#include "foundation/linechange.h"
#include "foundation/path.h"
#include "gui/zorvanlineargradient.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPixmap>
#include <QPoint>
#include <QStackedWidget>

#include <array>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

class BulkArena;
class BuildLogItem;
class BuildLogListView;
class DiagnosticParser;
class FileLineTracker;
class LineTracker;
class OutputLog;
class QAction;
class Q3ListViewItem;

// The seam for "now": item start times, elapsed times and the busy
// animation read the time through it, so tests can fix it.
class BuildLogClock
{
public:
    virtual ~BuildLogClock() = default;
    virtual QDateTime now() const = 0;
};

class BuildLog : public QStackedWidget
{
    Q_OBJECT
public:
    // One result record: where its location is kept and the item that
    // shows it. The record's bookmark is messageBookmark(index).
    struct Message
    {
        // Null while the result's row is not made yet: the group it is kept
        // under makes it when it is needed.
        BuildLogItem *item = nullptr;
        // The handle of the message's tracked line, kept so that locating
        // reads its current number without looking the file up; -1 when its
        // line is not tracked.
        int lineHandle = -1;
        // The record: a full bookmark (0 and up) or a found line (-1 the
        // first, -2 the second, ...).
        int record = 0;
    };

    explicit BuildLog(QWidget *parent = nullptr, const char *name = nullptr);
    ~BuildLog() override;

    // The host's parser, never owned; null records no parsed results.
    void setDiagnosticParser(DiagnosticParser *parser) { m_parser = parser; }
    DiagnosticParser *diagnosticParser() const { return m_parser; }
    void setAfterBuild(bool afterBuild) { m_afterBuild = afterBuild; }
    bool afterBuild() const { return m_afterBuild; }
    // Set from Cancel Build until the build has stopped: what the tools
    // write meanwhile (make's reaction to being stopped, say) goes to the
    // transcript only, counting as no message of the build, and a group
    // ended meanwhile without a status of its own says "Terminated".
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    bool cancelled() const { return m_cancelled; }
    void scrollToTop();
    BuildLogItem *newGroupItem();
    // Makes a group the one new output goes under (null: the top level).
    void setGroupItem(BuildLogItem *group) { m_currentGroup = group; }
    void locateMessage(int index);
    void locateItem(Q3ListViewItem *item);
    // Closes a group's statistics: elapsed or remaining time and throughput.
    void updateGroupStatistics(BuildLogItem *item);
    void applyItemFlags(BuildLogItem *item, quint32 flags);
    void refreshIcon(BuildLogItem *item);
    // Repaints the item and its ancestors whose busy frame moved on.
    void idleTick(BuildLogItem *item);
    // The titles of every result recorded for that file and line, one a
    // line; false when there is none.
    bool marginTip(const Path &file, int line, QString &tip) const;

    BuildLogListView *listView() const { return m_listView; }
    OutputLog *outputLog() const { return m_outputLog; }
    FileLineTracker *lineTracker() const { return m_lineTracker; }
    // The messages in order, each read as a Message (an ordinary message
    // and a line a search found are kept apart, so a message is read out
    // rather than referred to).
    class MessageList
    {
    public:
        class const_iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Message;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Message;
            const_iterator(const BuildLog *log, int index) : m_log(log), m_index(index) { }
            Message operator*() const { return m_log->messageAt(m_index); }
            const_iterator &operator++()
            {
                ++m_index;
                return *this;
            }
            bool operator==(const const_iterator &other) const { return m_index == other.m_index; }
            bool operator!=(const const_iterator &other) const { return m_index != other.m_index; }

        private:
            const BuildLog *m_log;
            int m_index;
        };
        explicit MessageList(const BuildLog *log) : m_log(log) { }
        size_t size() const { return size_t(m_log->messageCount()); }
        bool empty() const { return size() == 0; }
        Message operator[](size_t index) const { return m_log->messageAt(int(index)); }
        const_iterator begin() const { return const_iterator(m_log, 0); }
        const_iterator end() const { return const_iterator(m_log, m_log->messageCount()); }

    private:
        const BuildLog *m_log;
    };
    MessageList messages() const { return MessageList(this); }
    int messageCount() const { return int(m_messages.size()) + m_foundCount; }
    // A message's row (null while not made), tracked line handle and record;
    // index must be below messageCount().
    Message messageAt(int index) const;
    // A message's record (a found line's is made on the call) and parts of
    // it; index must be below messageCount().
    Bookmark messageBookmark(int index) const;
    int messageSeverity(int index) const;
    QString messageTitle(int index) const;
    // Every message's record, in order.
    QList<Bookmark> messageBookmarks() const;
    // The row of a message, made first when its group keeps it without one.
    BuildLogItem *messageItem(int index);
    int currentMessage() const { return m_currentMessage; }
    int editorMarkPosition() const { return m_editorMarkPosition; }
    void setEditorMarkPosition(int position) { m_editorMarkPosition = position; }
    int view() const { return m_view; }
    // Whether this is the process-wide main build log.
    bool isMainBuildLog() const;

    static QDateTime now();

    // Commands the context menu offers after its own entries (each shown
    // with its text and enabled state, run by triggering it); not owned.
    void setContextActions(const QList<QAction *> &actions)
    {
        m_contextActions.clear();
        for (QAction *action : actions)
            m_contextActions.append(action);
    }
    // Whether the context menu's "Clear" may be chosen (not while a build
    // writes into the log).
    void setClearEnabled(bool enabled) { m_clearEnabled = enabled; }
    bool clearEnabled() const { return m_clearEnabled; }
    // While held, a new top-level row is not scrolled into sight as it comes
    // (which lays out every row before it): the holder calls followEnd when
    // it next shows the log.
    void holdScrolling(bool hold) { m_scrollingHeld = hold; }
    // Scrolls the last top-level row into sight as a new one would be.
    void followEnd();

    // The page shown asks for its room; the transcript hidden behind the
    // list does not make the Output window ask for more.
    QSize sizeHint() const override;
    // The least room of the largest page, as the stack's layout gives it,
    // without asking the transcript for its size hint while it cannot
    // count: the hint needs the transcript's fixed-width font, which a log
    // whose transcript is never shown need not load.
    QSize minimumSizeHint() const override;

signals:
    void locateBookmark(const Bookmark &bookmark);
    void message(const QString &text);
    void error(const QString &text);
    void warning(const QString &text);
    void note(const QString &text);

public slots:
    BuildLogItem *beginGroup(const QString &text, int flags, int builderIndex);
    BuildLogItem *beginGroup(const QString &text, int flags);
    BuildLogItem *beginGroup(BuildLogItem *parent, const QString &text, int flags, int builderIndex);
    BuildLogItem *beginGroup(BuildLogItem *parent, const QString &text, int flags);
    void endGroup(const QString &status, const QString &badge);
    void endGroup(const QString &status);
    void endGroup();
    void endGroup(BuildLogItem *group, const Bookmark &location);
    void endGroup(BuildLogItem *group, const QString &status, const QString &badge);
    void endGroup(BuildLogItem *group, const QString &status);
    void endGroup(BuildLogItem *group);
    BuildLogItem *addError(const QString &text, int flags);
    BuildLogItem *addError(const QString &text);
    BuildLogItem *addError(BuildLogItem *parent, const QString &text, int flags);
    BuildLogItem *addWarning(const QString &text, int flags);
    BuildLogItem *addWarning(const QString &text);
    BuildLogItem *addNote(const QString &text, int flags);
    BuildLogItem *addNote(const QString &text);
    BuildLogItem *addSuccess(const QString &text, int flags);
    BuildLogItem *addSuccess(const QString &text);
    BuildLogItem *addSuccess(const QString &text, int flags, const QDateTime &start, int steps);
    BuildLogItem *addMessage(const QString &text, int flags);
    BuildLogItem *addMessage(const QString &text);
    BuildLogItem *addMessage(int builderIndex, BuildLogItem *parent, const QString &text, int flags);
    BuildLogItem *groupItem() const { return m_currentGroup; }
    // One line of a tool's output. `directory` is the folder the tool runs
    // in: relative file names in its messages are read against it, and
    // against the folder make's "Entering directory" lines name after them.
    // Without it they are read against the IDE's working folder.
    BuildLogItem *processOutput(
        const QString &line, bool fromStandardError, const QString &directory = QString());
    BuildLogItem *processOutput(int builderIndex, DiagnosticParser *parser, BuildLogItem *parent,
        const QString &line, bool fromStandardError, const QString &directory = QString());
    // The files a message's relative file name may stand for, when make
    // ran sub-makes side by side (make -j) and more than one folder it was
    // in had a file of that name as the line was read; empty when the
    // message's location is its file.
    QStringList locationCandidates(const Bookmark &message) const
    {
        return m_locationCandidates.value(message.serialNumber());
    }
    BuildLogItem *addProcessedOutput(int builderIndex, BuildLogItem *parent, const Bookmark &result);
    void addPlainOutput(int builderIndex, const QString &text);
    BuildLogItem *addResult(const Bookmark &result, int flags);
    BuildLogItem *addResult(const Bookmark &result, int flags, int start, int length);
    BuildLogItem *addResult(
        BuildLogItem *group, const Bookmark &result, int flags, int start, int length);
    // A line a search found, as addResult of a bookmark of that file, line,
    // column and title with the severity FindResult and the match's length
    // as its first extra. Kept without its row under a group, it is kept as
    // its place and its text alone (about a hundred bytes and the text in
    // UTF-8, against a bookmark's six hundred): the bookmark is made when
    // asked for, and the row when it is shown.
    BuildLogItem *addFoundLine(BuildLogItem *group, const QString &file, int line, int column,
        int matchLength, const QString &title, int flags, int start, int length);
    // The same for a title of ASCII bytes.
    BuildLogItem *addFoundAsciiLine(BuildLogItem *group, const QString &file, int line,
        int column, int matchLength, QByteArrayView title, int flags, int start, int length);
    void terminated(BuildLogItem *item);
    void setGradient(BuildLogItem *item, const ZorvanLinearGradient &gradient);
    virtual void clear();
    void setPixmap(BuildLogItem *item, const QPixmap &pixmap);
    void fileLinesChanged(const Path &file, int line, int delta);
    // Every edit of a file's lines (ZorvanWindow::fileLinesEdited): messages
    // follow their line's text through moves and joins, and come back with
    // it when a deletion is undone.
    void fileLinesEdited(const Path &file, const LineChange &change);
    void locateNext();
    void locatePrevious();
    void copy();
    void copyAll();
    void showView(int view);
    void taskDoubleClicked(Q3ListViewItem *item);
    void taskContextMenuRequested(Q3ListViewItem *item, const QPoint &position, int column);
    void taskMouseButtonPressed(int button, Q3ListViewItem *item, const QPoint &position, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class BuildLogItem;

    BuildLogItem *placeItem(BuildLogItem *parent, bool followSelection);
    void fillResultRow(BuildLogItem *item, const Bookmark &result, int flags, int start,
                       int length);
    // Makes the row of a result its group kept without one.
    void makeResultRow(BuildLogItem *group, int message, quint32 flags, int start, int length);
    // The height a result row with those flags is laid out with, or -1 when
    // none was measured in the list's present font.
    int resultRowHeight(quint32 flags) const;
    void applyScrollRule(BuildLogItem *item);
    void setItemText(BuildLogItem *item, const QString &text);
    void completeItem(BuildLogItem *item);
    // A message under the parent, completed at once.
    BuildLogItem *addCompleted(BuildLogItem *parent, const QString &text, int flags);
    void countUpwards(BuildLogItem *from, int level);
    void appendMessage(const Bookmark &bookmark, BuildLogItem *item, int lineHandle = -1);
    int trackResult(const Bookmark &result);
    int trackLine(const QString &location, int line);
    const QString &messageLocation(int index) const;
    int messageLine(int index) const;
    int findNext(int level, int from) const;
    int findPrevious(int level, int from) const;
    void locateFound(int index, bool forward);
    Bookmark trackedCopy(const Bookmark &bookmark, int lineHandle) const;
    void applyFillFlags(BuildLogItem *item);

    // The folder relative names in a tool's messages are read against.
    // While makes run side by side (two of one level entered and not left:
    // make -j's sub-makes), the other folders entered and not left, and the
    // command's folder unless make named its own, go to `others`: a
    // relative name may be in any of them.
    QString messageFolder(const QString &shownLine, const QString &directory, QStringList *others);

    DiagnosticParser *m_parser = nullptr;
    // Per command folder, the folders make said it entered and has not left
    // yet, latest last, each with the level of the make that entered it (0
    // for "make:", 1 for "make[1]:", ...).
    struct EnteredFolder
    {
        QString folder;
        int level = 0;
    };
    QHash<QString, QList<EnteredFolder>> m_enteredFolders;
    // By message serial number, the files a message's relative name may
    // stand for (locationCandidates).
    QHash<int, QStringList> m_locationCandidates;
    int m_editorMarkPosition = 0;
    int m_currentMessage = -1;
    BuildLogItem *m_currentGroup = nullptr;
    FileLineTracker *m_lineTracker = nullptr;
    // The tracker of the file the last result was tracked in.
    QPointer<LineTracker> m_lastTracker;
    QString m_lastTrackedLocation;
    // The ordinary messages; a deque: a long log's records are never moved
    // as it grows.
    std::deque<Message> m_messages;
    std::deque<Bookmark> m_records;
    // Per record, the group that makes its row while it is not made.
    std::deque<BuildLogItem *> m_recordOwners;
    // The lines a search found, kept without their rows under a group: one
    // record each (its place, its highlight, its tracked line and its text
    // in UTF-8), the records and texts in chunks of memory taken from the
    // system in large steps that never move and go back whole at clear().
    struct FoundLine
    {
        const char *text;
        int textLength;
        int line;
        int column;
        int matchLength;
        int highlightStart;
        int highlightLength;
        // -1 when the line is not tracked.
        int lineHandle;
        int run; // in m_foundRuns
    };
    // A run of found lines of one file under one group.
    struct FoundRun
    {
        QString file;
        BuildLogItem *group;
    };
    static constexpr int foundPageShift = 10;
    static constexpr int foundPageSize = 1 << foundPageShift;
    const FoundLine &foundLine(int found) const
    {
        return m_foundPages[size_t(found >> foundPageShift)][found & (foundPageSize - 1)];
    }
    std::unique_ptr<BulkArena> m_foundArena;
    std::vector<FoundLine *> m_foundPages;
    int m_foundCount = 0;
    std::vector<FoundRun> m_foundRuns;
    // The rows made for found lines, by message index.
    QHash<int, BuildLogItem *> m_foundRows;
    // The messages run by run as they came: from firstMessage on, ordinary
    // messages from m_messages[firstStored] or found lines from
    // foundLine(firstStored).
    struct MessageRun
    {
        int firstMessage;
        int firstStored;
        bool found;
    };
    std::vector<MessageRun> m_messageRuns;
    // Where message `index` is kept: its index in m_messages, or (found)
    // among the found lines.
    int storedAt(int index, bool *found) const;
    // The group that makes the message's row; null once it is made or when
    // it has none.
    BuildLogItem *pendingRowOwner(int index) const;
    void setMessageItem(int index, BuildLogItem *item);
    // Room for `bytes` of found text, at m_textFree unless it is a chunk
    // of its own.
    char *foundTextSpace(qsizetype bytes);
    char *m_textFree = nullptr;
    qsizetype m_textLeft = 0;
    // Keeps a found line whose UTF-8 text is in place at text (title, when
    // given, is the same text).
    void keepFoundLine(BuildLogItem *group, const QString &file, int line, int column,
        int matchLength, const char *text, qsizetype bytes, const QString *title, bool printable,
        qsizetype titleSize, quint32 rowFlags, int height, int start, int length);
    // Per level, the indexes of the messages with a text, ascending, so that
    // locating by level is a binary search rather than a scan.
    // Kept as runs of consecutive indexes (a search's results are one run).
    struct IndexRun
    {
        int first;
        int last;
    };
    std::array<std::vector<IndexRun>, 6> m_levelIndexes;
    void addLevelIndex(int level, int index);
    BuildLogListView *m_listView = nullptr;
    OutputLog *m_outputLog = nullptr;
    bool m_afterBuild = false;
    bool m_cancelled = false;
    int m_view = 0;
    QList<QPointer<QAction>> m_contextActions;
    bool m_clearEnabled = true;
    bool m_scrollingHeld = false;
    // The measured heights of result rows by their flags, in m_rowFont.
    QHash<quint32, int> m_resultRowHeights;
    QFont m_rowFont;
};

// The main window's build log, or null in a program without one.
extern BuildLog *mainBuildLog;
// The log build messages go to now (the main one unless a tool redirects).
extern BuildLog *currentBuildLog;
