// The one completion pop-up of the program: a signature bar with buttons to
// step through overloads, up to three diagnostics at the caret, and the
// suggestion list. It never takes the keyboard focus; keys reaching it go to
// the editor that opened it, which drives it.
#pragma once

#include "editor/suggestion.h"
#include "foundation/bookmark.h"
#include "gui/zorvanframe.h"

#include <QList>
#include <QPointer>

class CodeEdit;
class Q3ListBoxItem;
class QFrame;
class QToolButton;
class TextIconLabel;
class ZorvanListBox;

class SuggestionPopup : public ZorvanFrame
{
    Q_OBJECT
public:
    static constexpr int maxDiagnostics = 3;
    static constexpr int maxSuggestionRows = 9;
    static constexpr int maxDiagnosticRows = 10;

    explicit SuggestionPopup(CodeEdit *editor);
    ~SuggestionPopup() override;

    CodeEdit *editor() const;
    ZorvanListBox *suggestionList() const { return m_suggestions; }
    ZorvanListBox *diagnosticList() const { return m_diagnostics; }
    QWidget *signatureBar() const { return m_signatureBar; }
    TextIconLabel *signatureLabel() const { return m_signatureLabel; }
    QFrame *firstSeparator() const { return m_firstSeparator; }
    QFrame *secondSeparator() const { return m_secondSeparator; }

    void setSignatures(const QList<Signature> &signatures);
    int signatureIndex() const { return m_signatureIndex; }
    void showSignature(const Signature &signature);
    void addDiagnostic(const Bookmark &diagnostic);
    const QList<Bookmark> &diagnostics() const { return m_diagnosticRecords; }

public slots:
    void cursorDown();
    void cursorUp();
    void pageDown();
    void pageUp();
    void home();
    void end();
    void nextPrototype();
    void prevPrototype();
    void diagnosticSelected(int row);
    void suggestionDoubleClicked(Q3ListBoxItem *item);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void stepSignature(int step);
    // Moves through the diagnostics and the suggestions as one sequence.
    void step(bool down);

    QPointer<CodeEdit> m_editor;
    QWidget *m_signatureBar = nullptr;
    TextIconLabel *m_signatureLabel = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QFrame *m_firstSeparator = nullptr;
    ZorvanListBox *m_diagnostics = nullptr;
    QFrame *m_secondSeparator = nullptr;
    ZorvanListBox *m_suggestions = nullptr;
    QList<Signature> m_signatures;
    QList<Bookmark> m_diagnosticRecords;
    int m_signatureIndex = 0;
    int m_nesting = 0;
};

