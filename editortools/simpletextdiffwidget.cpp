/*
 * Shows two texts as paired rows, marks where each pair differs, and steps a cursor through the
 * differing pairs. append() runs each pair through markLinePair(), records the index of a
 * differing pair in m_differing and hands the marked rows to both panes. The locate slots move
 * m_cursor, and selectCurrent() then selects that line in both panes or clears them. Scrolling or
 * selecting in one pane acts on the other through its signals.
 */
#include "editortools/simpletextdiffwidget.h"

#include "gui/lists/fixedwidthfont.h"
#include "gui/textlog/textview.h"

#include "editortools/diffpanes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

// Both set the text colour only, so a background chosen by a line's own escapes lasts through a
// marked run.
const QLatin1String simpletextdiffwidgetKRed("\x1b[31m");
const QLatin1String simpletextdiffwidgetKReset("\x1b[30m");

// Both panes show the located line, also without the focus.
class AlwaysSelectedView : public TextView
{
public:
    using TextView::TextView;
    bool showsSelection() const override { return true; }
};

TextView *addColumn(QHBoxLayout *row, const QString &title, const QFont &font, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(title, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setFont(font);
    column->addWidget(label);
    auto *pane = new AlwaysSelectedView(parent);
    pane->setFont(font);
    column->addWidget(pane);
    row->addLayout(column);
    return pane;
}

} // namespace

SimpleTextDiffWidget::SimpleTextDiffWidget(
    const QString &leftTitle, const QString &rightTitle, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QFont font = fixedWidthFont();
    font.setWeight(QFont::Bold);
    m_left = addColumn(row, leftTitle, font, this);
    m_right = addColumn(row, rightTitle, font, this);
    for (TextView *pane : {m_left, m_right}) {
        connect(pane, &TextLogWidget::contentsMoving, this, &SimpleTextDiffWidget::setContentsPos);
        connect(pane, &TextLogWidget::selectionChanged, this,
            &SimpleTextDiffWidget::selectionChanged);
    }
    // The owner adds the lines after construction; the first differing one
    // is selected once control is back in the event loop.
    QTimer::singleShot(0, this, &SimpleTextDiffWidget::locateNextDifferentLine);
}

SimpleTextDiffWidget::~SimpleTextDiffWidget() = default;

bool SimpleTextDiffWidget::markLinePair(const QString &left, const QString &right,
    QString *shownLeft, QString *shownRight, bool wholeWords)
{
    const QString a = QString::fromLatin1(left.toLatin1());
    const QString b = QString::fromLatin1(right.toLatin1());
    if (a == b) {
        *shownLeft = left;
        *shownRight = right;
        return false;
    }
    // Positions past the end of the shorter text count as differing: "abc" against "abXY" differs
    // at 2 and 3, so "c" and "XY" turn red.
    const qsizetype end = std::max(a.size(), b.size());
    std::vector<bool> differs(size_t(end), false);
    for (qsizetype p = 0; p < end; ++p)
        differs[size_t(p)] = !(p < a.size() && p < b.size() && a.at(p) == b.at(p));
    if (wholeWords) {
        // A word ends where both texts have a space (or have ended).
        auto boundary = [&](qsizetype p) {
            return (p >= a.size() || a.at(p) == u' ') && (p >= b.size() || b.at(p) == u' ');
        };
        // One differing character marks its whole word: in "41 42" against "41 52" only position 3
        // differs, yet 3 and 4 are both marked. A space facing a non-space does not end the word.
        for (qsizetype start = 0; start < end;) {
            if (boundary(start)) {
                ++start;
                continue;
            }
            qsizetype stop = start;
            bool any = false;
            for (; stop < end && !boundary(stop); ++stop)
                any = any || differs[size_t(stop)];
            if (any)
                std::fill(differs.begin() + start, differs.begin() + stop, true);
            start = stop;
        }
    }
    shownLeft->clear();
    shownRight->clear();
    for (qsizetype p = 0; p < end;) {
        // An unmarked position lies within both texts, so neither at() runs past an end.
        if (!differs[size_t(p)]) {
            shownLeft->append(a.at(p));
            shownRight->append(b.at(p));
            ++p;
            continue;
        }
        qsizetype runEnd = p;
        while (runEnd < end && differs[size_t(runEnd)])
            ++runEnd;
        *shownLeft += simpletextdiffwidgetKRed;
        *shownRight += simpletextdiffwidgetKRed;
        if (p < a.size())
            shownLeft->append(QStringView(a).mid(p, std::min(runEnd, a.size()) - p));
        if (p < b.size())
            shownRight->append(QStringView(b).mid(p, std::min(runEnd, b.size()) - p));
        *shownLeft += simpletextdiffwidgetKReset;
        *shownRight += simpletextdiffwidgetKReset;
        p = runEnd;
    }
    return true;
}

void SimpleTextDiffWidget::append(const QStringList &left, const QStringList &right)
{
    // Rows missing on the shorter side are compared as empty strings, so both panes get equally
    // many rows and an index means the same pair in each. m_pairCount runs on over several calls.
    const qsizetype count = std::max(left.size(), right.size());
    QStringList leftRows;
    QStringList rightRows;
    leftRows.reserve(count + 1);
    rightRows.reserve(count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        QString shownLeft;
        QString shownRight;
        if (markLinePair(left.value(i), right.value(i), &shownLeft, &shownRight, m_wholeWords))
            m_differing.push_back(m_pairCount);
        leftRows.append(shownLeft);
        rightRows.append(shownRight);
        ++m_pairCount;
    }
    for (auto [pane, rows] : {std::pair{m_left, &leftRows}, std::pair{m_right, &rightRows}}) {
        if (rows->isEmpty())
            continue;
        // One line each: the last row ends with a line break too.
        rows->append(QString());
        pane->appendLines(*rows);
    }
    // The cursor goes to "no line", from which the next step forward lands on the first differing
    // pair.
    m_cursor = m_differing.size();
}

int SimpleTextDiffWidget::currentLine() const
{
    return m_cursor < m_differing.size() ? m_differing[m_cursor] : -1;
}

void SimpleTextDiffWidget::locateCurrentDifferentLine()
{
    selectCurrent();
}

// The steps form a ring with one stop for "no line" after the last pair: with two differing pairs
// the cursor runs 0, 1, 2, 0, where 2 clears both selections.
void SimpleTextDiffWidget::locateNextDifferentLine()
{
    if (m_cursor >= m_differing.size())
        m_cursor = 0;
    else
        ++m_cursor;
    selectCurrent();
}

// The same ring backwards: with two pairs it runs 2, 1, 0, 2. With no differing pair the cursor
// stays at 0, which then means "no line".
void SimpleTextDiffWidget::locatePreviousDifferentLine()
{
    if (m_cursor >= m_differing.size())
        m_cursor = m_differing.empty() ? 0 : m_differing.size() - 1;
    else if (m_cursor == 0)
        m_cursor = m_differing.size();
    else
        --m_cursor;
    selectCurrent();
}

void SimpleTextDiffWidget::selectCurrent()
{
    const int line = currentLine();
    for (TextView *pane : {m_left, m_right}) {
        // With signals on, selecting in one pane would let selectionChanged() clear the other, and
        // the two could not show the line together. The earlier blocking state is put back
        // afterwards.
        const bool blocked = pane->blockSignals(true);
        if (line >= 0) {
            pane->selectLine(line);
        } else {
            DiffPanes::clearSelectionQuietly(pane);
        }
        pane->blockSignals(blocked);
    }
}

void SimpleTextDiffWidget::setContentsPos(int x, int y)
{
    // sender() is the pane that moved; a direct call has none and counts the left pane as the one
    // that moved.
    TextView *other = sender() == m_right ? m_left : m_right;
    DiffPanes::follow(other == m_left ? m_right : m_left, other, x, y);
}

void SimpleTextDiffWidget::selectionChanged()
{
    DiffPanes::clearSelectionQuietly(sender() == m_right ? m_left : m_right);
}
