/*
 * Draws and measures the rows of a build log list, and holds back lines and results whose rows are
 * not needed yet. A top-level row without PlainRow is a card of two text lines with an icon,
 * counts, a progress bar and badges; the other rows are left to the base class. Kept lines become
 * rows when the group opens, pending results when createPendingChildren runs; until then the row
 * count, status line and icon take them into account. The level counters, the flags and
 * m_completed are shared state that the badge, status and icon methods read afresh at each paint.
 * Widths and painting rest on the same offsets and fonts, so the two must change together.
 */
#include "project/buildlogitem.h"

#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/shapedtextcache.h"
#include "gui/lists/zorvanlistview.h"
#include "project/buildlog.h"
#include "project/buildlogkeptrows.h"
#include "project/buildloglistview.h"
#include "settings/environmentsettings.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QChar middleDot(0x00B7);

QString unitCountText(quint32 flags, qint64 count)
{
    // Just byte counts get a unit and the user's size format; the other kinds come out as a plain
    // number. A negative count is raised to 0 first, as the cast to unsigned would turn it into a
    // huge size.
    if (flags & BuildLogItem::UnitBytes) {
        const int units = optionNumber(environmentOption(&EnvironmentSettings::sizeUnits), 0);
        return formatByteCount(quint64(std::max<qint64>(count, 0)), units, QStringLiteral("B"),
            true, true, true);
    }
    return QString::number(count);
}

} // namespace

BuildLogItem::BuildLogItem(BuildLogListView *view, Q3ListViewItem *after)
    : ZorvanListViewItem(view, after)
{
    initialise(view);
}

BuildLogItem::BuildLogItem(BuildLogItem *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{
    // The cast gives null when the parent sits in another kind of list, which initialise accepts.
    initialise(dynamic_cast<BuildLogListView *>(parent->listView()));
}

BuildLogItem::~BuildLogItem() = default;

void BuildLogItem::initialise(BuildLogListView *view)
{
    const BuildLog *log = view ? view->buildLog() : nullptr;
    // The number of messages so far, which is the index the next message will get. A row made late
    // from a kept line has this overwritten with the count of its own time.
    m_messageIndex = log ? log->messageCount() : 0;
    setPixmap(0, *blankPixmap());
}

BuildLog *BuildLogItem::buildLog() const
{
    const auto *view = dynamic_cast<const BuildLogListView *>(listView());
    return view ? view->buildLog() : nullptr;
}

int BuildLogItem::rowCount() const
{
    // Kept lines directly under this row count as rows, so a closed group that holds nothing else
    // still shows its branch and its badges. Nested ones are left out, as they will be children of
    // another row.
    return childCount() + (m_kept ? m_kept->pendingTopLevel : 0);
}

bool BuildLogItem::hasKeptLines() const
{
    // Counts lines at any depth, unlike pendingTopLevel.
    return m_kept && m_kept->pending > 0;
}

void BuildLogItem::setOpen(bool open)
{
    // The rows must exist before the base class opens the item and looks at its children.
    if (open && hasKeptLines())
        makeKeptRows();
    ZorvanListViewItem::setOpen(open);
}

int BuildLogItem::pendingChildrenWidthBound(int column) const
{
    // -1 means that there is no bound to report: another column, or no results waiting.
    return column == 0 && !m_pendingResults.empty() ? m_pendingWidth : -1;
}

void BuildLogItem::createPendingChildren(int)
{
    std::vector<PendingResult> pending;
    // The list is emptied before the first row is made, so that whatever asks for this item's
    // width or status meanwhile does not see the same results as still pending.
    pending.swap(m_pendingResults);
    m_pendingWidth = 0;
    if (BuildLog *log = buildLog()) {
        for (const PendingResult &result : pending) {
            // One entry stands for a run of consecutive messages with the same flags and
            // highlight: message 12 with count 3 makes rows for 12, 13 and 14.
            for (int i = 0; i < result.count; ++i)
                log->makeResultRow(this, result.message + i, result.flags, result.highlightStart,
                                   result.highlightLength);
        }
    }
}

// ---- lines kept without rows ----

int BuildLogItem::beginKeptGroup(int parentLine, const QString &text, int flags)
{
    // The result is the line's index in the kept lines, to be given to endKeptGroup or used as
    // parentLine for a nested line. Without a log it is -1, which endKeptGroup ignores and which
    // as a parentLine means top level.
    BuildLog *log = buildLog();
    if (!log)
        return -1;
    log->addPlainOutput(-1, text);
    if (!m_kept)
        m_kept = std::make_unique<BuildLogKeptRows>();
    BuildLogKeptRows &kept = *m_kept;
    // An unknown parent makes the line a top-level one. A valid parent was added earlier, so its
    // index is lower than its child's; makeKeptRows relies on this to do its work in one pass.
    const int parent = parentLine >= 0 && parentLine < int(kept.lines.size()) ? parentLine : -1;
    // While the group is open, or under a line whose row is made, the row is
    // made at once: what is shown is never left behind.
    const bool makeNow = isOpen() || (parent >= 0 && kept.lines[size_t(parent)].row);
    // Filled in place.
    BuildLogKeptRows::Line &line = kept.lines.emplace_back();
    line.text = text;
    line.flags = quint32(flags);
    // Taken now, since by the time the row is made more messages may have arrived.
    line.messageIndex = log->messageCount();
    if (line.flags & Timed)
        line.start = BuildLog::now();
    line.parent = parent;
    // Remembers the row this line came after, null if there was none, so that the line can take
    // its place among rows added later.
    if (parent < 0)
        line.after = lastChild();
    ++kept.pending;
    // The first top-level line held back makes the item expandable, since there may be no child
    // row yet to do so. The short circuit keeps nested lines out of the count.
    if (kept.lines.back().parent < 0 && ++kept.pendingTopLevel == 1)
        setExpandable(true);
    // This makes rows for the whole backlog, not just for the new line.
    if (makeNow)
        makeKeptRows();
    return int(kept.lines.size()) - 1;
}

void BuildLogItem::endKeptGroup(int index)
{
    // Covers the -1 of a failed beginKeptGroup. A second call for the same line is ignored below,
    // so the first end time stands.
    if (!m_kept || index < 0 || index >= int(m_kept->lines.size()))
        return;
    BuildLogKeptRows::Line &line = m_kept->lines[size_t(index)];
    if (line.completed)
        return;
    line.completed = true;
    // Once the line has its row the log finishes it like any other group; before that, the flag
    // and the end time are stored for makeKeptRows to apply.
    if (line.row) {
        if (BuildLog *log = buildLog())
            log->endGroup(line.row, QString(), QString());
        return;
    }
    // Stamped at the real end, so the duration shown does not depend on when the group is opened.
    if (line.flags & Timed)
        line.end = BuildLog::now();
}

void BuildLogItem::makeKeptRows()
{
    BuildLog *log = buildLog();
    if (!log || !hasKeptLines())
        return;
    BuildLogKeptRows &kept = *m_kept;
    // Index of the top-level line before the current one. Lines that already have rows are walked
    // too, to keep it right.
    int previousTop = -1;
    for (size_t i = 0; i < kept.lines.size(); ++i) {
        BuildLogKeptRows::Line &line = kept.lines[i];
        const bool topLevel = line.parent < 0;
        if (!line.row) {
            BuildLogItem *parent = this;
            Q3ListViewItem *after = nullptr;
            if (topLevel) {
                // After the line before it, unless rows came between them.
                after = line.after;
                // With A as the last row, lines X and Y both remember A: X goes after A, and Y
                // after X's row, giving A, X, Y. Had a row B been added between them, Y would
                // remember B and go after that instead. Using line.after alone would put Y before
                // X.
                if (previousTop >= 0 && kept.lines[size_t(previousTop)].after == line.after)
                    after = kept.lines[size_t(previousTop)].row;
            } else {
                // The parent's index is lower, so its row was made earlier in this loop or in a
                // former call.
                parent = kept.lines[size_t(line.parent)].row;
                after = parent->lastChild();
            }
            // As the log's beginGroup under a group makes it...
            auto *row = new BuildLogItem(parent, after);
            row->m_messageIndex = line.messageIndex;
            row->m_text = line.text;
            log->refreshIcon(row);
            row->widthChanged(0);
            log->applyItemFlags(row, line.flags);
            if (line.flags & Timed)
                row->m_startTime = line.start;
            row->Q3ListViewItem::setPixmap(0, *greenSquarePixmap());
            // GreenFill wins when both fills are set.
            if (line.flags & GreenFill)
                log->setGradient(row, ZorvanLinearGradient(35));
            else if (line.flags & SecondFill)
                log->setGradient(row, ZorvanLinearGradient(37));
            // ...and endGroup completes a group without messages, status or
            // badge (a row under a group is never a card: no throughput).
            if (line.completed) {
                row->m_completed = true;
                if (line.flags & Timed) {
                    const qint64 elapsed = line.start.msecsTo(line.end);
                    // Equal start and end times, or a clock that was set back, count as 1 ms.
                    row->m_timeText = buildLogDurationText(std::max<qint64>(elapsed, 1));
                }
                row->m_statusText = QStringLiteral("Completed");
            }
            // The line stays in the vector after its row is made, because callers hold indexes
            // into it; just the pending counters go down.
            line.row = row;
            --kept.pending;
            if (topLevel)
                --kept.pendingTopLevel;
        }
        if (topLevel)
            previousTop = int(i);
    }
    repaint();
}

void BuildLogItem::countLevel(int level)
{
    switch (level) {
    case Bookmark::FindResult:
        ++m_findCount;
        break;
    case Bookmark::Note:
        ++m_noteCount;
        break;
    case Bookmark::Warning:
        ++m_warningCount;
        break;
    case Bookmark::Fatal:
        // A fatal message is also an error: one of them raises both counters, so badges and icons
        // that read m_errorCount need no separate test.
        ++m_fatalCount;
        ++m_errorCount;
        break;
    case Bookmark::Error:
        ++m_errorCount;
        break;
    default:
        break;
    }
}

bool BuildLogItem::isCard() const
{
    return !parent() && !(m_flags & PlainRow);
}

void BuildLogItem::setupHeight()
{
    if (isCard() && listView()) {
        // Two lines in the list's font and 8 pixels of margin: a font height of 16 gives a card of
        // 40.
        setHeight(2 * listView()->fontMetrics().height() + 8);
        return;
    }
    ZorvanListViewItem::setupHeight();
}

int BuildLogItem::width(const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    if (column == 0 && isCard() && view) {
        // A card draws its picture, then its text with the status line in
        // the small font below it: the column holds both whole, whichever
        // picture the card's state shows (it changes without a new width).
        int iconWidth = 16;
        for (const QPixmap *icon : { busyFrame1Pixmap(), taskDonePixmap(), taskFailedPixmap() })
            if (icon)
                iconWidth = std::max(iconWidth, icon->width());
        // The same left edge as in paintCard. With a 16 pixel icon it is 36, so a title of 200 and
        // a status of 120 ask for 36 + 200 + 8 = 244.
        const int textLeft = 7 + iconWidth + 13;
        // Room between the text's end and the status column's counts.
        constexpr int cardTextGap = 8;
        QFont status = smallFont(view->font());
        status.setBold(false);
        ShapedTextCache &shaped = view->shapedText();
        return textLeft
            + std::max(shaped.advance(view->font(), m_text), shaped.advance(status, statusLine()))
            + cardTextGap;
    }
    if (column == 0 && (parent() || (m_flags & PlainRow)) && zorvanListView()) {
        const QFontMetrics cell(
            zorvanListView()->cellFont(0, isBold(), isUnderline(), isFixedFont()));
        // The 10 pixels of padding recur in resultRowWidth, printableRowWidth and widthBound; a
        // bound with less would fall short of the real width.
        const int shown = cell.horizontalAdvance(text(0)) + 10;
        // A message that wraps asks for the room its wrapping leaves it, or
        // the widest message would always wrap its last words.
        return wordWrap() ? std::max(shown, oneLineWidth()) : shown;
    }
    return ZorvanListViewItem::width(metrics, view, column);
}

namespace {

// The widest advance of a printable ASCII character in the fixed-width cell
// font, by weight and underline: the fonts are the process's own, made once.
qreal buildlogitemWidestFixedAdvance(const ZorvanListView *view, bool bold, bool underline)
{
    // Indexed by bold and underline; -1 marks a combination not measured yet.
    static qreal widest[2][2] = {{-1, -1}, {-1, -1}};
    qreal &slot = widest[bold][underline];
    if (slot < 0) {
        const QFontMetricsF metrics(view->cellFont(0, bold, underline, true));
        qreal most = 0;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            most = std::max(most, metrics.horizontalAdvance(QChar(c)));
        slot = most;
    }
    return slot;
}

} // namespace

int BuildLogItem::resultRowWidth(const ZorvanListView *view, const QString &text, quint32 flags)
{
    // Gives the width for a row that need not exist yet. Printable text in the fixed font is
    // answered from its length alone, the rest is shaped.
    if (!view)
        return 0;
    const bool bold = flags & Bold;
    const bool underline = flags & Underline;
    const bool fixed = flags & FixedFont;
    // Starts false for other fonts, which skips the scan of the text.
    bool printable = fixed;
    for (qsizetype i = 0; printable && i < text.size(); ++i)
        printable = text.at(i).unicode() >= 0x20 && text.at(i).unicode() < 0x7F;
    if (printable && text.size() < std::numeric_limits<int>::max() / 8) {
        if (const int width = printableRowWidth(view, int(text.size()), flags); width >= 0)
            return width;
    }
    return QFontMetrics(view->cellFont(0, bold, underline, fixed)).horizontalAdvance(text) + 10;
}

int BuildLogItem::printableRowWidth(const ZorvanListView *view, int length, quint32 flags)
{
    if (!view || !(flags & FixedFont))
        return -1;
    // An upper bound rounded up: 80 characters with a widest advance of 7.5 give 600 + 10 = 610.
    // The caller gets -1 for other fonts and for lengths whose width would come near the range of
    // int.
    const qreal width =
        std::ceil(qreal(length) * buildlogitemWidestFixedAdvance(view, flags & Bold,
                                                                 flags & Underline))
        + 10;
    return width < qreal(std::numeric_limits<int>::max() / 4) ? int(width) : -1;
}

// Result rows in the fixed-width font, which is most of a large search's
// rows: a printable ASCII text of n characters is no wider than n times the
// widest of them (which in an even font is every one's advance), so a row
// needs its text shaped only when it could widen the column.
int BuildLogItem::widthBound(const Q3ListView *, int column) const
{
    // -1 tells the caller to measure the row itself. Wrapping rows are excluded because width()
    // may then answer with oneLineWidth(), which this bound does not cover.
    if (column != 0 || !(parent() || (m_flags & PlainRow)) || !zorvanListView()
        || !isFixedFont() || wordWrap())
        return -1;
    const QString text = this->text(0);
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return -1;
    }
    // As tight as width() itself, so that rows as wide as the widest so far
    // are not measured again.
    const qreal bound =
        std::ceil(qreal(text.size())
                  * buildlogitemWidestFixedAdvance(zorvanListView(), isBold(), isUnderline()))
        + 10;
    return bound > qreal(std::numeric_limits<int>::max()) ? -1 : int(bound);
}

QString BuildLogItem::badgeText(int column, int index) const
{
    if (column != 0)
        return QString();
    // A badge text of its own takes the place of the error count, even on a row without children;
    // the warnings and notes at 1 and 2 are not affected.
    if (index == 0 && !m_badgeText.isEmpty())
        return m_badgeText;
    if (rowCount() == 0)
        return QString();
    switch (index) {
    case 0:
        if (m_errorCount == 1)
            return QStringLiteral("1 Error");
        return m_errorCount ? QStringLiteral("%1 Errors").arg(m_errorCount) : QString();
    case 1:
        if (m_warningCount == 1)
            return QStringLiteral("1 Warning");
        return m_warningCount ? QStringLiteral("%1 Warnings").arg(m_warningCount) : QString();
    case 2:
        if (m_noteCount == 1)
            return QStringLiteral("1 Note");
        return m_noteCount ? QStringLiteral("%1 Notes").arg(m_noteCount) : QString();
    default:
        return QString();
    }
}

bool BuildLogItem::updateAnimation()
{
    if (!isRunning())
        return false;
    // The remainder is taken twice to stay within 0 to 3999 when the clock is behind the start
    // time: -500 gives -500, then 3500, and so the fourth frame. Each frame lasts one second.
    const qint64 phase = ((m_startTime.msecsTo(BuildLog::now()) % 4000) + 4000) % 4000;
    const QPixmap *frame = phase < 1000 ? busyFrame1Pixmap()
        : phase < 2000                  ? busyFrame2Pixmap()
        : phase < 3000                  ? busyFrame3Pixmap()
                                        : busyFrame4Pixmap();
    // True is returned just when the frame changed, so a caller can tell whether a repaint is
    // worth it.
    if (frame == m_animationFrame)
        return false;
    m_animationFrame = frame;
    return true;
}

QString BuildLogItem::statusLine() const
{
    // A status set explicitly wins. After that the newest thing under the group is sought, in kept
    // lines, pending results and rows, and the fixed words come last.
    if (!m_statusText.isEmpty())
        return m_statusText;
    // The last line kept under the group, when it came after every row.
    if (m_kept && m_kept->pendingTopLevel > 0) {
        for (auto line = m_kept->lines.crbegin(); line != m_kept->lines.crend(); ++line) {
            // Nested lines are passed over; the search ends at the last top-level line, whether or
            // not it can be used.
            if (line->parent >= 0)
                continue;
            // If a row was added after the line was kept, lastChild() is no longer the one
            // remembered, and that newer row supplies the status further down.
            if (!line->row && line->after == lastChild())
                return line->text;
            break;
        }
    }
    // The last result kept without its row: its title is what its row shows.
    if (!m_pendingResults.empty() && pendingChildCount() > 0) {
        const BuildLog *log = buildLog();
        // The last message of the last run: message 12 with count 3 gives 14.
        const int message = m_pendingResults.back().message + m_pendingResults.back().count - 1;
        if (log && message >= 0 && message < log->messageCount())
            return log->messageTitle(message);
    }
    if (childCount() > 0) {
        const auto *last = dynamic_cast<const BuildLogItem *>(lastChild());
        return last ? last->m_text : lastChild()->text(0);
    }
    if (isTimed() && m_total == 0 && m_done == 0)
        return QStringLiteral("Pending");
    if (!m_completed)
        return QStringLiteral("Working");
    return QString();
}

QString BuildLogItem::countsLine() const
{
    // A single step has no progress worth counting, so the line is empty.
    if (!isTimed() || m_total <= 1)
        return QString();
    QString line;
    if (m_completed) {
        // The first unit flag that matches decides. A finished card reads like "12 files in" and a
        // running one like "3 of 12, ETA", each followed by m_timeText, which therefore holds the
        // time taken or the time left depending on m_completed.
        if (m_flags & UnitFiles)
            line = QStringLiteral("%1 files").arg(m_total);
        else if (m_flags & UnitTargets)
            line = QStringLiteral("%1 targets").arg(m_total);
        else if (m_flags & UnitProjects)
            line = QStringLiteral("%1 projects").arg(m_total);
        else if (m_flags & UnitFolders)
            line = QStringLiteral("%1 folders").arg(m_total);
        else if (m_flags & UnitBytes)
            line = unitCountText(m_flags, m_total);
        else
            line = QStringLiteral("%1 steps").arg(formatThousands(m_total));
        line += QStringLiteral(" in ");
    } else {
        line = QStringLiteral("%1 of %2")
                   .arg(unitCountText(m_flags, m_done), unitCountText(m_flags, m_total));
        line += QStringLiteral(", ETA ");
    }
    return line + m_timeText;
}

QString BuildLogItem::resultBadgeText(ZorvanLinearGradient::Fill *fill) const
{
    ZorvanLinearGradient::Fill chosen = 0x0F1C;
    QString text;
    // No badge while running, when badges are turned off, or when a finished group has neither a
    // time nor anything counted.
    if (!m_completed || (m_flags & NoResultBadge)
        || (m_timeText.isEmpty() && !m_errorCount && !m_warningCount && !m_findCount)) {
        // The most serious count wins: 2 errors and 5 warnings show "2". Terminated is tested
        // after the counts, so a stopped build with errors shows their number rather than the
        // dots.
        chosen = 0;
    } else if (m_errorCount) {
        text = QString::number(m_errorCount);
        chosen = 0x0F10;
    } else if (m_warningCount) {
        text = QString::number(m_warningCount);
        chosen = 0x0F04;
    } else if (m_findCount) {
        text = QString::number(m_findCount);
        chosen = 0x0F18;
    } else if (m_flags & Terminated) {
        text = QString(3, middleDot);
    } else {
        text = QStringLiteral("OK");
        if (m_flags & GreenFill)
            chosen = 0x0F2A;
    }
    if (fill)
        *fill = chosen;
    return text;
}

QString BuildLogItem::runningBadgeText(ZorvanLinearGradient::Fill *fill) const
{
    QString text;
    ZorvanLinearGradient::Fill chosen = 0;
    // The counterpart of resultBadgeText, which needs m_completed to be set: at most one of the
    // two gives a text, so paintCard can ask for both.
    if (!m_completed) {
        if (m_errorCount) {
            text = QString::number(m_errorCount);
            chosen = 0x0F10;
        } else if (m_warningCount) {
            text = QString::number(m_warningCount);
            chosen = 0x0F04;
        }
    }
    if (fill)
        *fill = chosen;
    return text;
}

const QPixmap *BuildLogItem::cardIcon() const
{
    if (m_flags & Terminated)
        return taskFailedPixmap();
    // Until updateAnimation has chosen a frame, the first one stands in.
    if (isRunning() && m_animationFrame)
        return m_animationFrame;
    if (isRunning())
        return busyFrame1Pixmap();
    // An open group with rows not made yet has rows below it; asking for
    // the row below would make them.
    const bool rowsBelow = isOpen() && pendingChildCount() > 0;
    // With no status and nothing below it, the card still counts as busy. The order of the tests
    // matters: itemBelow() is reached just when no pending rows could be made by it.
    if (m_statusText.isEmpty() && !rowsBelow && !itemBelow())
        return busyFrame1Pixmap();
    // The level in the flags is compared as a number, so it takes in Error and whatever ranks
    // above it.
    if (m_errorCount || int(m_flags & LevelMask) >= Bookmark::Error)
        return taskFailedPixmap();
    // A warning or a note on a card of its own is no finished task: it
    // shows what it is, as its row would under a group.
    if (rowCount() == 0) {
        const int level = int(m_flags & LevelMask);
        if (m_warningCount || level == Bookmark::Warning)
            return warningPixmap();
        if (m_noteCount || level == Bookmark::Note)
            return messagePixmap();
    }
    return taskDonePixmap();
}

QString BuildLogItem::cardTagText() const
{
    // The card's own badge text stands alone; otherwise the counts are joined, as in "1 Error, 3
    // Warnings".
    if (!m_badgeText.isEmpty())
        return m_badgeText;
    QStringList counts;
    for (int index = 0; index < 3; ++index) {
        const QString count = badgeText(0, index);
        if (!count.isEmpty())
            counts << count;
    }
    return counts.join(QStringLiteral(", "));
}

QFont BuildLogItem::smallFont(const QFont &font) const
{
    QFont small = font;
    // Four fifths in whole points but at least 8: 12 becomes 9, and 9 becomes 7 and then 8. A font
    // sized in pixels reports no point size and gets 8.
    const int size = font.pointSize() > 0 ? font.pointSize() * 4 / 5 : 8;
    small.setPointSize(std::max(size, 8));
    return small;
}

void BuildLogItem::paintCell(
    QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    if (!isCard()) {
        ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    paintCard(painter, palette, column, width);
}

void BuildLogItem::paintCard(QPainter *painter, const QPalette &palette, int column, int width)
{
    const int h = height();
    // The gradient has rounded corners, so the background is filled first to leave nothing old
    // showing in them.
    painter->fillRect(0, 0, width, h, palette.base());
    if (m_gradient)
        m_gradient->paintRoundedRect(painter, QRectF(0, 0, width, h), true, 0);
    const QColor textColour = m_gradient && m_gradient->m_textColor.isValid()
        ? m_gradient->m_textColor
        : palette.color(QPalette::Text);
    const QColor quietColour = m_gradient ? textColour : palette.color(QPalette::Shadow);
    const QFont baseFont = painter->font();
    const QFont small = smallFont(baseFont);
    const QFontMetrics smallMetrics(small);
    // The card's texts as measured for its width: shaped once, not at every
    // paint (a running build repaints its card many times a second).
    ShapedTextCache *shaped = listView() ? &listView()->shapedText() : nullptr;
    const auto drawText = [&](const QRect &area, int flags, const QString &text) {
        if (shaped)
            shaped->draw(painter, area, flags, text);
        else
            painter->drawText(area, flags, text);
    };

    if (column == 1) {
        // The line that the counts stand on, with the detail text under it. The middle of the
        // card, unless a progress bar takes that place and pushes the counts down.
        int base = h / 2;
        if (m_total > 1 && !m_completed
            && optionFlag(environmentOption(&EnvironmentSettings::showBuildProgressBars), true)) {
            const int top = (h - smallMetrics.height() - 18) / 2;
            const int left = (width - 160) / 2;
            painter->setPen(QColor(164, 191, 229));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(left, top, 159, 13);
            // The bar is 158 pixels inside its frame: 3 of 12 done gives 39 filled and 119 left.
            // The multiplication is done in 64 bits so that large counts do not overflow, and the
            // result is held between 0 and 158.
            const int finished
                = m_done >= m_total ? 158 : int(158LL * std::max(m_done, 0) / m_total);
            if (finished > 0)
                ZorvanLinearGradient(58).paintRoundedRect(
                    painter, QRectF(left + 1, top + 1, finished, 12), true, 1);
            if (finished < 158)
                ZorvanLinearGradient(59).paintRoundedRect(
                    painter, QRectF(left + 1 + finished, top + 1, 158 - finished, 12), true, 1);
            base = h - 4;
        }
        const int sh = smallMetrics.height();
        painter->setFont(small);
        if (optionFlag(environmentOption(&EnvironmentSettings::showBuildStatistics), true)) {
            const QString counts = countsLine();
            if (!counts.isEmpty()) {
                painter->setPen(textColour);
                drawText(QRect(10, base - sh - 1, width - 10, sh), Qt::AlignLeft
                        | Qt::AlignVCenter | Qt::TextSingleLine, counts);
                // The bar is drawn just for unfinished cards, so here base is still the middle and
                // the second line has room.
                if (m_completed && !m_detailText.isEmpty()) {
                    painter->setPen(quietColour);
                    drawText(QRect(10, base + 1, width - 10, sh),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_detailText);
                }
            }
        }
        const QRect badgeArea(0, 0, width - 11, h);
        ZorvanLinearGradient::Fill fill = 0;
        QString badge = runningBadgeText(&fill);
        if (!badge.isEmpty())
            ZorvanLinearGradient(fill).paintText(painter, badge, small, badgeArea,
                Qt::AlignRight | Qt::AlignBottom, 3, 2, 4, -1.0, 30);
        badge = resultBadgeText(&fill);
        if (!badge.isEmpty())
            ZorvanLinearGradient(fill).paintText(painter, badge, small, badgeArea,
                Qt::AlignRight | Qt::AlignVCenter, 3, 6, 7, -1.0, 30);
        painter->setFont(baseFont);
    } else if (column == 0) {
        // Done before cardIcon() is asked, so that this paint shows the current frame. The result
        // is not needed, as the card is being painted anyway.
        if (isRunning())
            updateAnimation();
        const QPixmap *icon = cardIcon();
        const int iconWidth = icon ? icon->width() : 16;
        if (icon)
            painter->drawPixmap(7, 4, *icon);
        const int textLeft = 7 + iconWidth + 13;
        painter->setPen(textColour);
        painter->setFont(baseFont);
        // The title sits at the bottom of the upper half and the status at the top of the lower
        // half, so the two meet in the middle whatever the card's height.
        drawText(QRect(textLeft, 0, width - textLeft, h / 2),
            Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, m_text);
        QFont statusFont = small;
        statusFont.setBold(false);
        const QString status = statusLine();
        painter->setFont(statusFont);
        painter->setPen(quietColour);
        drawText(QRect(textLeft, h / 2, width - textLeft, h / 2),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, status);
        if (m_completed) {
            const QString tag = cardTagText();
            if (!tag.isEmpty() && listView()) {
                QFont tagFont = listView()->font();
                tagFont.setPointSizeF(tagFont.pointSizeF() * 0.9);
                // 9 pixels after the end of the status, which starts at textLeft, or 20 +
                // iconWidth. The column's width makes no allowance for the tag, so the space left
                // for it may be nothing and is kept from going negative below.
                const int tagLeft
                    = 29 + iconWidth
                    + (shaped ? shaped->advance(statusFont, status)
                              : QFontMetrics(statusFont).horizontalAdvance(status));
                selectionGradient(listView()->hasFocus(), isSelected(), isViewCurrent())
                    .paintText(painter, tag, tagFont,
                        QRect(tagLeft, h / 2, std::max(width - tagLeft, 0), h / 2),
                        Qt::AlignLeft | Qt::AlignVCenter, 5, 0, 7, -1.0, 0);
            }
        }
        painter->setFont(baseFont);
        // rowCount() includes kept lines, so the branch appears before any of their rows exist.
        if (rowCount() > 0) {
            const QPixmap *branch = isOpen() ? expandedBranchPixmap() : collapsedBranchPixmap();
            painter->drawPixmap(20, h - 16, *branch);
        }
    }
    // A separating line along the top edge, left out on the first row of the list.
    if (itemAbove()) {
        painter->setPen(darkBackground ? palette.color(QPalette::Mid) : QColor(224, 224, 224));
        painter->drawLine(0, 0, width - 1, 0);
    }
}
