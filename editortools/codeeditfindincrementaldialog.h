// The find bar that floats over a code editor's top-right corner and
// searches while the user types: every keystroke searches again from where
// the bar was opened, selects the match, highlights every occurrence and
// shows "n of m" in the search field. Tab and F3 step through the matches;
// the arrow keys, Return, Escape or Alt pressed alone close it.
#pragma once

#include "editor/codeeditbufferposition.h"
#include "gui/zorvanframe.h"

#include <QPointer>

class CodeEdit;
class QToolButton;
class SearchBox;
class ZorvanLineEdit;

class CodeEditFindIncrementalDialog : public ZorvanFrame
{
    Q_OBJECT
public:
    enum AltState { AltNone = 0, AltAlone = 1, AltUsed = 2 };

    CodeEditFindIncrementalDialog(CodeEdit *editor, QWidget *parent,
                                  const char *name = "find-incremental");
    ~CodeEditFindIncrementalDialog() override;

    // The text the bar opens with: no search runs; every occurrence is
    // highlighted, case-insensitively, and counted.
    void setFindText(const QString &text);
    // The search behind every key: from the start position, wrapping.
    void findFromStart(const QString &text, bool backwards);

    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    SearchBox *searchBox() const { return m_searchBox; }
    QToolButton *nextButton() const { return m_nextButton; }
    QToolButton *previousButton() const { return m_previousButton; }
    QToolButton *matchCaseButton() const { return m_matchCaseButton; }
    QToolButton *wholeWordButton() const { return m_wholeWordButton; }
    QToolButton *regularExpressionButton() const { return m_regularExpressionButton; }
    CodeEditBufferPosition startPosition() const { return m_start; }
    int matchCount() const { return m_matchCount; }
    bool navigating() const { return m_navigating; }
    int altState() const { return m_altState; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void findNext();
    void findPrev();
    void textChanged();
    void editMatchCaseToggled(bool on);
    void editMatchWholeWordToggled(bool on);
    void editUseRegularExpressionToggled(bool on);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void record();
    void recordAndClose();
    void showCount();
    void clearHighlight();
    void enableArrows();
    void step(bool forwards);

    QPointer<CodeEdit> m_editor;
    SearchBox *m_searchBox = nullptr;
    ZorvanLineEdit *m_lineEdit = nullptr;
    CodeEditBufferPosition m_start;
    int m_matchCount = 0;
    bool m_navigating = false;
    int m_altState = AltNone;
    QToolButton *m_matchCaseButton = nullptr;
    QToolButton *m_wholeWordButton = nullptr;
    QToolButton *m_regularExpressionButton = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_nextButton = nullptr;
};
