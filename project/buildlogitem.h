// One row of a build log: a message, a located result, or a group that
// collects the output of a build or step. Top-level groups are drawn as
// two-line cards (status icon, status line, progress bar, counts with the
// elapsed or remaining time, throughput and a result badge); every item
// counts the messages of each level below it.
#pragma once

#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/zorvanlineargradient.h"

#include <QDateTime>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

class BuildLog;
class BuildLogListView;
struct BuildLogKeptRows;

class BuildLogItem : public ZorvanListViewItem
{
public:
    // Bits of the item flags word; the low byte is the level (0 none, 1 find
    // result, 2 note, 3 warning, 4 error, 5 fatal).
    enum Flag : quint32 {
        LevelMask = 0x000000FF,
        Bold = 0x00000100,
        Underline = 0x00000200,
        FixedFont = 0x00000400,
        NotCounted = 0x00000800,
        Timed = 0x00004000,
        UnitBytes = 0x00008000,
        UnitTargets = 0x00010000,
        UnitFiles = 0x00020000,
        UnitProjects = 0x00040000,
        UnitFolders = 0x00080000,
        WordWrap = 0x00100000,
        Opened = 0x00200000,
        NoResultBadge = 0x00400000,
        CompletedAtOnce = 0x00800000,
        GreenFill = 0x01000000,
        SecondFill = 0x02000000,
        Terminated = 0x04000000,
        PlainRow = 0x08000000,
        // A result under a group whose row is made only when the list shows
        // it or a caller asks for it (addResult then returns null).
        RowOnDemand = 0x10000000
    };

    BuildLogItem(BuildLogListView *view, Q3ListViewItem *after);
    BuildLogItem(BuildLogItem *parent, Q3ListViewItem *after);
    ~BuildLogItem() override;

    // The index this item's message has (or would have) in the log's list.
    int rtti() const override { return m_messageIndex; }
    void setupHeight() override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    int widthBound(const Q3ListView *view, int column) const override;
    void paintCell(
        QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    QString badgeText(int column, int index) const override;
    // Opening a group first makes the rows of the lines the log kept under it.
    void setOpen(bool open) override;

    // Drawn as a card: a top-level item without PlainRow.
    bool isCard() const;
    bool isTimed() const { return m_flags & Timed; }
    bool isRunning() const { return isTimed() && !m_completed; }
    int level() const { return m_bookmark.severity(); }

    // The texts a card shows, as painted.
    QString statusLine() const;
    // Empty when no counts line is drawn (options are read by the caller).
    QString countsLine() const;
    QString resultBadgeText(ZorvanLinearGradient::Fill *fill = nullptr) const;
    QString runningBadgeText(ZorvanLinearGradient::Fill *fill = nullptr) const;
    const QPixmap *cardIcon() const;
    // The counts a completed card shows beside its status: errors, warnings
    // and notes, each when there are any ("2 Errors, 1 Warning").
    QString cardTagText() const;

    // Chooses the busy frame from the time since the start; true when it
    // changed. Only running timed groups animate.
    bool updateAnimation();

    int fatalCount() const { return m_fatalCount; }
    int errorCount() const { return m_errorCount; }
    int warningCount() const { return m_warningCount; }
    int noteCount() const { return m_noteCount; }
    int findCount() const { return m_findCount; }
    quint32 flags() const { return m_flags; }
    bool isCompleted() const { return m_completed; }
    QDateTime startTime() const { return m_startTime; }
    void setStartTime(const QDateTime &when) { m_startTime = when; }
    QString itemText() const { return m_text; }
    QString statusText() const { return m_statusText; }
    QString badge() const { return m_badgeText; }
    QString timeText() const { return m_timeText; }
    QString detailText() const { return m_detailText; }
    int total() const { return m_total; }
    int done() const { return m_done; }
    void setTotal(int total) { m_total = total; }
    void setDone(int done) { m_done = done; }
    const Bookmark &bookmark() const { return m_bookmark; }
    const ZorvanLinearGradient *gradient() const { return m_gradient.get(); }
    const QPixmap *animationFrame() const { return m_animationFrame; }
    bool hasOwnPixmap() const { return !m_pixmap.isNull(); }
    BuildLog *buildLog() const;
    // The rows under this item, counting the lines kept without a row yet.
    int rowCount() const;

    // A group under this group whose row is made only when this group is
    // opened or its rows are asked for (makeKeptRows): a sweep that logs a
    // group or two for each of thousands of files keeps them as text. The
    // row comes out as the log's beginGroup/endGroup under this group would
    // have made it, in the order the lines and this group's other rows
    // came. parentLine nests the line under an earlier line (-1: directly
    // under this group). Returns the line's number for endKeptGroup; -1
    // when the item is in no log.
    int beginKeptGroup(int parentLine, const QString &text, int flags);
    // Completes the line as endGroup without a status or badge would.
    void endKeptGroup(int line);
    void makeKeptRows();
    // Whether lines are kept under this item without their rows.
    bool hasKeptLines() const;

    // A width in the message column that a result row with those flags and
    // text does not exceed, its indent not counted: from the widest advance
    // for a fixed-width font's printable ASCII (exact in an even font),
    // measured otherwise.
    static int resultRowWidth(const ZorvanListView *view, const QString &text, quint32 flags);
    // The same for a text known to be printable ASCII of that length in
    // the fixed-width font; -1 for another font.
    static int printableRowWidth(const ZorvanListView *view, int length, quint32 flags);

protected:
    void createPendingChildren(int count) override;
    int pendingChildrenWidthBound(int column) const override;

private:
    friend class BuildLog;

    // Results kept under this group without their rows yet: `count`
    // messages from `message` on. A run of found lines (found) takes each
    // line's highlight from its record; another result is one message.
    struct PendingResult
    {
        int message;
        int count;
        int highlightStart;
        int highlightLength;
        quint32 flags;
        bool found;
    };

    void initialise(BuildLogListView *view);
    void countLevel(int level);
    void paintCard(QPainter *painter, const QPalette &palette, int column, int width);
    QFont smallFont(const QFont &font) const;

    int m_fatalCount = 0;
    int m_errorCount = 0;
    int m_warningCount = 0;
    int m_noteCount = 0;
    int m_findCount = 0;
    quint32 m_flags = 0;
    int m_messageIndex = 0;
    bool m_completed = false;
    QDateTime m_startTime;
    QString m_text;
    QString m_statusText;
    QString m_badgeText;
    QString m_timeText;
    QString m_detailText;
    QPixmap m_pixmap;
    int m_total = 0;
    int m_done = 0;
    Bookmark m_bookmark;
    std::unique_ptr<ZorvanLinearGradient> m_gradient;
    const QPixmap *m_animationFrame = nullptr;
    std::unique_ptr<BuildLogKeptRows> m_kept;
    std::vector<PendingResult> m_pendingResults;
    // The widest of the pending results' rows (resultRowWidth).
    int m_pendingWidth = 0;
};
