// Two titled panes for texts whose lines correspond one to one: line i is
// compared with line i, differing character positions are drawn in red, and
// the user steps through the differing lines. The binary comparison shows
// its hex dumps in it.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class TextView;

class SimpleTextDiffWidget : public QWidget
{
    Q_OBJECT
public:
    SimpleTextDiffWidget(const QString &leftTitle, const QString &rightTitle,
        QWidget *parent = nullptr);
    ~SimpleTextDiffWidget() override;

    // The two texts to show for a line pair; true when they differ. With
    // wholeWords a difference marks every character of the space-separated
    // word it falls in (a hex dump's byte shows as one unit).
    static bool markLinePair(const QString &left, const QString &right, QString *shownLeft,
        QString *shownRight, bool wholeWords = false);
    void setMarksWholeWords(bool on) { m_wholeWords = on; }

    TextView *leftPane() const { return m_left; }
    TextView *rightPane() const { return m_right; }
    int pairCount() const { return m_pairCount; }
    const std::vector<int> &differingLines() const { return m_differing; }
    // The pair index at the cursor, -1 for "no line".
    int currentLine() const;

public slots:
    void append(const QStringList &left, const QStringList &right);
    void locateCurrentDifferentLine();
    void locateNextDifferentLine();
    void locatePreviousDifferentLine();
    void setContentsPos(int x, int y);
    void selectionChanged();

private:
    void selectCurrent();

    TextView *m_left = nullptr;
    TextView *m_right = nullptr;
    int m_pairCount = 0;
    bool m_wholeWords = false;
    std::vector<int> m_differing;
    // An index into m_differing; its size means "no line".
    size_t m_cursor = 0;
};
