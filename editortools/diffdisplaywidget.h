// Two aligned panes showing the line differences between two texts: common
// lines face each other, the shorter side of a difference is padded, deleted,
// inserted and changed lines have their own colours and the changed
// characters of a changed pair are marked. The user steps from difference
// to difference; both panes scroll together. An optional middle pane collects
// a merged text from the sides the user keeps.
#pragma once

#include "editortools/diffengine.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class DiffTextView;
class QLabel;

class DiffDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    // The rows (from 0, end excluded) that show one difference; the same
    // rows in both panes.
    struct Range
    {
        int firstRow = 0;
        int endRow = 0;
        bool operator==(const Range &o) const { return firstRow == o.firstRow && endRow == o.endRow; }
    };

    explicit DiffDisplayWidget(QWidget *parent = nullptr, const char *name = nullptr,
        Qt::WindowFlags flags = {}, bool withMiddlePane = false);
    ~DiffDisplayWidget() override;

    void compare(const QStringList &left, const QStringList &right);
    // Empties the panes, the differences and the summary.
    void clear();

    int differenceCount() const { return int(m_ranges.size()); }
    int currentDifference() const { return m_current; }
    const std::vector<Range> &ranges() const { return m_ranges; }
    const QList<DiffHunk> &hunks() const { return m_hunks; }
    DiffTextView *leftPane() const { return m_left; }
    DiffTextView *middlePane() const { return m_middle; }
    DiffTextView *rightPane() const { return m_right; }
    QLabel *summaryLabel() const { return m_summary; }
    int middleRows() const { return m_middleRows; }

    // The two texts of a changed pair with the differing characters marked:
    // removed ones red on the left, new ones red on pink on the right.
    static void markChangedPair(const QString &left, const QString &right, QString *markedLeft,
        QString *markedRight);

public slots:
    void locateDifference();
    void nextDifference();
    void prevDifference();
    void keepLeftChange();
    void keepRightChange();
    void viewSideBySide();
    void viewAboveAndBelow();
    void setContentsPos(int x, int y);
    void selectionChanged();

signals:
    void note(const QString &text);
    void message(const QString &text);

private:
    void buildLegendRow(class QVBoxLayout *layout);
    void replaceLayout(bool sideBySide);
    void carryCommonLinesToMiddle(int throughLine);
    void appendToMiddle(const QStringList &lines, int first, int last);

    std::unique_ptr<DiffEngine> m_engine;
    DiffTextView *m_left = nullptr;
    DiffTextView *m_middle = nullptr;
    DiffTextView *m_right = nullptr;
    std::vector<Range> m_ranges;
    // The hunks behind the ranges: the middle pane takes its lines by line
    // number, since padding rows make rows and line numbers differ.
    QList<DiffHunk> m_hunks;
    QStringList m_leftLines;
    QStringList m_rightLines;
    std::vector<QColor> m_colours;
    int m_current = 0;
    int m_middleRows = 0;
    // The next left line the middle pane has not taken yet.
    int m_middleNextLine = 1;
    QLabel *m_summary = nullptr;
    QLabel *m_deletedLegend = nullptr;
    QLabel *m_changedLegend = nullptr;
    QLabel *m_insertedLegend = nullptr;
};
