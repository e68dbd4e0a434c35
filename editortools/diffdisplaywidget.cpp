/*
 * Shows a line comparison in two panes kept level row by row, with an optional middle pane that
 * collects a merged text. compare() writes both panes, padding the shorter side with blank rows,
 * and stores a row range and a colour for each hunk. m_hunks, m_ranges and m_colours share one
 * index, m_current, which the stepping and keeping slots work from. For the merge,
 * m_middleNextLine is the first left line not yet dealt with.
 */
#include "editortools/diffdisplaywidget.h"

#include "editortools/difftextview.h"

#include "editortools/diffpanes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

// These are terminal colour sequences: 3x sets the text colour and 4x the background. kReset only
// returns the text to 30, the value of Common, so a changed background needs kBase as well.
const QLatin1String kRed("\x1b[31m");
const QLatin1String kReset("\x1b[30m");
const QLatin1String kPink("\x1b[45m");
const QLatin1String kBase("\x1b[47m");

enum ColourCode { Common = 30, Changed = 31, Inserted = 32, Deleted = 34 };

QLabel *legendLabel(QWidget *parent, const QString &text, const QColor &colour)
{
    auto *label = new QLabel(QString(QChar(0x25A0)) + text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Writes a pane's rows straight into its store, inside one update bracket,
// so that no list of all the rows is built beside the store.
class PaneRows
{
public:
    // The lines are kept by reference and must outlive this object. The pane is not laid out until
    // the destructor ends the update.
    PaneRows(DiffTextView *pane, const QStringList &lines)
        : m_pane(pane)
        , m_lines(lines)
    {
        m_pane->beginUpdate();
        m_pane->clear();
    }
    ~PaneRows()
    {
        // Every row ends with a line break, so the store ends with an empty line.
        if (m_count > 0)
            m_pane->appendLine(QString());
        m_pane->endUpdate(TextLogWidget::LayOut | TextLogWidget::CursorToEnd);
    }
    PaneRows(const PaneRows &) = delete;
    PaneRows &operator=(const PaneRows &) = delete;

    // Counts blank rows too, so it is also the index of the next row in the pane.
    int count() const { return m_count; }

    // Line numbers count from 1, list indexes from 0.
    void add(int number, int code) { append(DiffTextView::numberedRow(number, code, m_lines.at(number - 1))); }
    void addText(int number, int code, const QString &text)
    {
        append(DiffTextView::numberedRow(number, code, text));
    }
    // Writes through last inclusive and leaves next just after it. When last is below next nothing
    // is written, so callers may pass an empty stretch such as first0 - 1.
    void addRange(int &next, int last, int code)
    {
        for (; next <= last; ++next)
            add(next, code);
    }
    void pad(int count)
    {
        for (int i = 0; i < count; ++i)
            append(QString());
    }

private:
    void append(const QString &row)
    {
        // The cleared store holds one empty line, which takes the first row.
        if (m_count++ == 0)
            m_pane->appendToCurrentLine(row);
        else
            m_pane->appendLine(row);
    }

    DiffTextView *m_pane;
    const QStringList &m_lines;
    int m_count = 0;
};

} // namespace

DiffDisplayWidget::DiffDisplayWidget(
    QWidget *parent, const char *name, Qt::WindowFlags flags, bool withMiddlePane)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Each outer pane is given the slot that keeps its own side; the middle pane has none.
    m_left = new DiffTextView(this, &DiffDisplayWidget::keepLeftChange);
    if (withMiddlePane)
        m_middle = new DiffTextView(this, nullptr);
    m_right = new DiffTextView(this, &DiffDisplayWidget::keepRightChange);
    for (DiffTextView *pane : {m_left, m_middle, m_right}) {
        if (!pane)
            continue;
        connect(pane, &TextLogWidget::contentsMoving, this, &DiffDisplayWidget::setContentsPos);
        connect(pane, &TextLogWidget::selectionChanged, this, &DiffDisplayWidget::selectionChanged);
    }
    m_summary = new QLabel(this);
    m_summary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_deletedLegend = legendLabel(this, QStringLiteral(" Deleted"), Qt::blue);
    m_changedLegend = legendLabel(this, QStringLiteral(" Changed"), Qt::red);
    m_insertedLegend = legendLabel(this, QStringLiteral(" Inserted"), Qt::darkGreen);
    viewSideBySide();
}

DiffDisplayWidget::~DiffDisplayWidget() = default;

void DiffDisplayWidget::clear()
{
    m_engine.reset();
    // The hunks, ranges and colours are emptied together with m_current, because that one index
    // serves all three.
    m_hunks.clear();
    m_leftLines.clear();
    m_rightLines.clear();
    m_ranges.clear();
    m_colours.clear();
    m_current = 0;
    m_middleRows = 0;
    m_middleNextLine = 1;
    m_left->clear();
    m_right->clear();
    if (m_middle)
        m_middle->clear();
    m_summary->clear();
}

void DiffDisplayWidget::compare(const QStringList &left, const QStringList &right)
{
    clear();
    m_engine = std::make_unique<DiffEngine>();
    m_hunks = m_engine->diffLines(left, right);
    m_leftLines = left;
    m_rightLines = right;

    const int count = int(m_hunks.size());
    if (count == 0)
        m_summary->setText(QStringLiteral("Files are identical"));
    else if (count == 1)
        m_summary->setText(QStringLiteral("Files have 1 difference"));
    else
        m_summary->setText(QStringLiteral("Files have %1 differences").arg(count));

    {
        // Declared right first, so that the left pane is laid out first as
        // the two close.
        PaneRows rightRows(m_right, m_rightLines);
        PaneRows leftRows(m_left, m_leftLines);
        // y and z are the next left and right lines to write, counted from 1.
        int y = 1;
        int z = 1;
        m_ranges.reserve(size_t(count));
        m_colours.reserve(size_t(count));
        for (const DiffHunk &hunk : std::as_const(m_hunks)) {
            leftRows.addRange(y, hunk.first0 - 1, Common);
            rightRows.addRange(z, hunk.first1 - 1, Common);
            int start = leftRows.count();
            switch (hunk.kind) {
            case DiffHunk::HunkDelete:
                m_colours.push_back(Qt::blue);
                leftRows.addRange(y, hunk.last0, Deleted);
                // For a deletion first1 is the right line that the removed ones followed, 0 at the
                // top. Left a, b, c against right a, c gives first0 = last0 = 2 and first1 = 1:
                // the left pane has a and b, the right pane gets a here and then one blank row
                // beside b, and c is level again.
                if (hunk.first1 != 0)
                    rightRows.addRange(z, z, Common);
                rightRows.pad(hunk.last0 - hunk.first0 + 1);
                break;
            case DiffHunk::HunkInsert:
                m_colours.push_back(Qt::darkGreen);
                rightRows.addRange(z, hunk.last1, Inserted);
                if (hunk.first0 != 0) {
                    // The common line before the insertion belongs above the range, so start is
                    // taken again after it. Left a, c against right a, b, c writes a first, and
                    // the range is then the single blank row 1 beside b.
                    leftRows.addRange(y, y, Common);
                    start = leftRows.count();
                }
                leftRows.pad(hunk.last1 - hunk.first1 + 1);
                break;
            default: {
                m_colours.push_back(Qt::red);
                for (; y <= hunk.last0; ++y, ++z) {
                    if (z > hunk.last1) {
                        leftRows.addRange(y, hunk.last0, Changed);
                        break;
                    }
                    QString markedLeft;
                    QString markedRight;
                    markChangedPair(m_leftLines.at(y - 1), m_rightLines.at(z - 1), &markedLeft,
                        &markedRight);
                    leftRows.addText(y, Common, markedLeft);
                    rightRows.addText(z, Common, markedRight);
                }
                rightRows.addRange(z, hunk.last1, Changed);
                // n is the longer side's last line minus its first. In the case of 4 to 6 against
                // 4 to 5 it is 2, so the left gets no padding and the right gets 2 - 1 = 1 blank
                // row.
                const int n = std::max(hunk.last0 - hunk.first0, hunk.last1 - hunk.first1);
                leftRows.pad(n - (hunk.last0 - hunk.first0));
                rightRows.pad(n - (hunk.last1 - hunk.first1));
                break;
            }
            }
            // The end row is exclusive. Left row counts serve for both panes, since padding has
            // made them level.
            m_ranges.push_back(Range{start, leftRows.count()});
        }
        // The common lines after the last hunk, or the whole texts when there is none.
        leftRows.addRange(y, int(m_leftLines.size()), Common);
        rightRows.addRange(z, int(m_rightLines.size()), Common);
    }

    // The first difference is selected only when control returns to the event loop, after the
    // caller's own set-up; the note about identical texts is sent at once.
    if (!m_ranges.empty())
        QTimer::singleShot(0, this, &DiffDisplayWidget::locateDifference);
    else
        emit note(QStringLiteral("Files are identical"));
}

// Compares two paired lines character by character and wraps the differing stretches in colour
// sequences. A change at character 2 of "cat" and "cut" gives c, red a, t on the left and c, red u
// on pink, t on the right.
void DiffDisplayWidget::markChangedPair(
    const QString &left, const QString &right, QString *markedLeft, QString *markedRight)
{
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffCharacters(left, right);
    // Positions count from 1 as in the hunks; i and j are the next
    // characters of the two texts not yet copied.
    int i = 1;
    int j = 1;
    // Copies the characters from position through the given one, both counted from 1, and moves
    // position past them. Position 3 through 5 takes three characters from index 2; a through
    // below position copies nothing and never moves back.
    auto copy = [](const QString &from, int &position, int through, QString *to) {
        if (through >= position)
            to->append(QStringView(from).mid(position - 1, through - position + 1));
        position = std::max(position, through + 1);
    };
    markedLeft->clear();
    markedRight->clear();
    for (const DiffHunk &hunk : hunks) {
        switch (hunk.kind) {
        case DiffHunk::HunkInsert:
            // first0 is the left character after which the new ones go.
            copy(left, i, hunk.first0, markedLeft);
            copy(right, j, hunk.first1 - 1, markedRight);
            *markedRight += kRed + kPink;
            copy(right, j, hunk.last1, markedRight);
            *markedRight += kReset + kBase;
            i = hunk.first0 + 1;
            j = hunk.last1 + 1;
            break;
        case DiffHunk::HunkDelete:
            // first1 is the right character after which the removed ones stood.
            copy(left, i, hunk.first0 - 1, markedLeft);
            copy(right, j, hunk.first1, markedRight);
            *markedLeft += kRed;
            copy(left, i, hunk.last0, markedLeft);
            *markedLeft += kReset;
            i = hunk.last0 + 1;
            j = hunk.first1 + 1;
            break;
        default:
            copy(left, i, hunk.first0 - 1, markedLeft);
            copy(right, j, hunk.first1 - 1, markedRight);
            *markedLeft += kRed;
            copy(left, i, hunk.last0, markedLeft);
            *markedLeft += kReset;
            *markedRight += kRed + kPink;
            copy(right, j, hunk.last1, markedRight);
            *markedRight += kReset + kBase;
            i = hunk.last0 + 1;
            j = hunk.last1 + 1;
            break;
        }
    }
    // What follows the last hunk is the same on both sides and is copied unmarked.
    copy(left, i, int(left.size()), markedLeft);
    copy(right, j, int(right.size()), markedRight);
}

void DiffDisplayWidget::locateDifference()
{
    if (m_ranges.empty())
        return;
    const Range &range = m_ranges.at(size_t(m_current));
    // Both panes show the difference: neither may clear the other's selection.
    for (DiffTextView *pane : {m_left, m_right}) {
        // The earlier blocking state is restored, not just switched off, so a block set by a
        // caller survives.
        const bool blocked = pane->blockSignals(true);
        pane->selectLineRange(range.firstRow, range.endRow);
        pane->blockSignals(blocked);
    }
    if (m_middle) {
        const DiffHunk &hunk = m_hunks.at(m_current);
        // An insert's first left line is the common line it follows.
        carryCommonLinesToMiddle(hunk.kind == DiffHunk::HunkInsert ? hunk.first0 : hunk.first0 - 1);
    }
    // The colour stored by compare() stands for the kind of hunk, so it must match one of these
    // three for a message to go out.
    const QColor colour = m_colours.at(size_t(m_current));
    if (colour == QColor(Qt::blue))
        emit message(QStringLiteral("Lines deleted"));
    else if (colour == QColor(Qt::darkGreen))
        emit message(QStringLiteral("Lines inserted"));
    else if (colour == QColor(Qt::red))
        emit message(QStringLiteral("Lines changed"));
}

void DiffDisplayWidget::nextDifference()
{
    // Stepping stops at the last difference and does not wrap.
    if (!m_ranges.empty() && m_current + 1 < int(m_ranges.size())) {
        ++m_current;
        locateDifference();
    } else {
        emit note(QStringLiteral("No more differences"));
    }
}

void DiffDisplayWidget::prevDifference()
{
    if (m_current > 0) {
        --m_current;
        locateDifference();
    } else {
        emit note(QStringLiteral("No previous differences"));
    }
}

void DiffDisplayWidget::carryCommonLinesToMiddle(int throughLine)
{
    if (!m_middle || throughLine < m_middleNextLine)
        return;
    appendToMiddle(m_leftLines, m_middleNextLine, throughLine);
    m_middleNextLine = throughLine + 1;
}

void DiffDisplayWidget::appendToMiddle(const QStringList &lines, int first, int last)
{
    // Rows keep the line numbers of the side they come from, and a last line beyond the text is
    // cut to its end.
    last = std::min(last, int(lines.size()));
    for (int line = first; line <= last; ++line) {
        m_middle->appendNumberedLine(line, Common, lines.at(line - 1));
        ++m_middleRows;
    }
}

// Keeping a side puts that side's lines of the current difference into the
// merged text (none when the side has no lines there) and moves the merge
// past the difference, so that the next common lines follow it.
void DiffDisplayWidget::keepLeftChange()
{
    if (!m_middle || m_ranges.empty())
        return;
    const DiffHunk &hunk = m_hunks.at(m_current);
    carryCommonLinesToMiddle(hunk.kind == DiffHunk::HunkInsert ? hunk.first0 : hunk.first0 - 1);
    if (hunk.kind != DiffHunk::HunkInsert && m_middleNextLine <= hunk.last0) {
        appendToMiddle(m_leftLines, hunk.first0, hunk.last0);
        m_middleNextLine = hunk.last0 + 1;
    }
}

void DiffDisplayWidget::keepRightChange()
{
    if (!m_middle || m_ranges.empty())
        return;
    const DiffHunk &hunk = m_hunks.at(m_current);
    carryCommonLinesToMiddle(hunk.kind == DiffHunk::HunkInsert ? hunk.first0 : hunk.first0 - 1);
    if (hunk.kind != DiffHunk::HunkDelete)
        appendToMiddle(m_rightLines, hunk.first1, hunk.last1);
    // The replaced or deleted left lines are stepped over so that they are not carried later as
    // common ones. The maximum keeps the merge from going back; an insertion covers no left lines
    // and leaves the position alone.
    if (hunk.kind != DiffHunk::HunkInsert)
        m_middleNextLine = std::max(m_middleNextLine, hunk.last0 + 1);
}

// The row is built anew for each arrangement, because it is deleted with the old layout while its
// labels live on.
void DiffDisplayWidget::buildLegendRow(QVBoxLayout *layout)
{
    auto *legend = new QHBoxLayout;
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(10);
    legend->addWidget(m_deletedLegend);
    legend->addWidget(m_changedLegend);
    legend->addWidget(m_insertedLegend);
    legend->addStretch(10);
    legend->addWidget(m_summary);
    layout->addLayout(legend);
}

void DiffDisplayWidget::replaceLayout(bool sideBySide)
{
    // The panes and labels are children of this widget, not of the layout,
    // so deleting the layout keeps them.
    delete layout();
    // A widget holds one layout at a time, so the old one has to be gone before this is made.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (sideBySide) {
        auto *panes = new QHBoxLayout;
        panes->setContentsMargins(0, 0, 0, 0);
        panes->addWidget(m_left);
        panes->addSpacing(15);
        if (m_middle) {
            // The stacked view hides this pane, so it must be shown again here.
            m_middle->show();
            panes->addWidget(m_middle);
            panes->addSpacing(15);
        }
        panes->addWidget(m_right);
        column->addLayout(panes);
    } else {
        column->addWidget(m_left);
        column->addSpacing(15);
        column->addWidget(m_right);
        // The middle pane has no place above and below.
        if (m_middle)
            m_middle->hide();
    }
    column->addSpacing(5);
    buildLegendRow(column);
    m_left->updateGeometry();
    m_right->updateGeometry();
}

void DiffDisplayWidget::viewSideBySide()
{
    replaceLayout(true);
}

void DiffDisplayWidget::viewAboveAndBelow()
{
    replaceLayout(false);
}

// Scrolling the right pane moves the left one, and scrolling the left moves the right. The choice
// rests on sender(), so this has to be reached through a signal.
void DiffDisplayWidget::setContentsPos(int x, int y)
{
    DiffTextView *other = sender() == m_right ? m_left : m_right;
    DiffPanes::follow(other == m_left ? m_right : m_left, other, x, y);
}

// Selecting in one outer pane drops the other's selection. It is cleared quietly, as its own
// signal would come back here and clear the new one.
void DiffDisplayWidget::selectionChanged()
{
    DiffPanes::clearSelectionQuietly(sender() == m_right ? m_left : m_right);
}
