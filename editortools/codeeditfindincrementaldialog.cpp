/*
 * Runs a pop-up search bar that searches the editor while the user types. Text edits and option
 * toggles lead through textChanged to findFromStart, which searches from m_start, highlights the
 * matches and shows their count; step moves m_start first and then takes the same path. The line
 * edit has the focus, so an event filter on it sees keys first and hands the bar's own keys to
 * keyPressEvent. m_navigating tells stepping from typing and decides what the left and right
 * arrows do, while m_altState tells a lone Alt press from a shortcut. Most ways of closing record
 * the text in the find history first.
 */
#include "editortools/codeeditfindincrementaldialog.h"

#include "editor/codeedit.h"
#include "editortools/findoptions.h"
#include "foundation/findparameters.h"
#include "foundation/textsearch.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/searchbox.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr ZorvanLinearGradient::Fill noMatchFill = 0xF01;

QToolButton *toolButton(QWidget *parent, const QString &tip, bool checkable)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    return button;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

CodeEditFindIncrementalDialog::CodeEditFindIncrementalDialog(CodeEdit *editor, QWidget *parent,
                                                             const char *name)
    : ZorvanFrame(parent, name, Qt::Popup | Qt::FramelessWindowHint), m_editor(editor)
{
    // close() schedules the deletion for later, so a handler may still read members after calling
    // it, but nothing may keep a pointer to the bar beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::NoFrame);
    // Searches start here instead of at the moving caret; an emptied search text puts the caret
    // back here.
    if (editor)
        m_start = editor->caret();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_searchBox = new SearchBox(this, "find-incremental-search", SearchBox::CloseButton);
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setHintText(tr("Find"));
    m_lineEdit->setHintWhileFocused(true);
    layout->addWidget(m_searchBox);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &CodeEditFindIncrementalDialog::textChanged);
    connect(m_searchBox, &SearchBox::closeClicked, this, &QWidget::close);
    setFocusProxy(m_lineEdit);
    // The line edit would otherwise consume keys such as Enter before the bar sees them.
    m_lineEdit->installEventFilter(this);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_matchCaseButton = toolButton(this, tr("Match Case"), true);
    m_matchCaseButton->setIcon(QIcon(*matchCasePixmap()));
    m_matchCaseButton->setChecked(findOptionOn(&EnvironmentSettings::findMatchCase));
    m_wholeWordButton = toolButton(this, tr("Match Whole Word"), true);
    m_wholeWordButton->setIcon(QIcon(*matchWholeWordPixmap()));
    m_wholeWordButton->setChecked(findOptionOn(&EnvironmentSettings::findWholeWord));
    m_regularExpressionButton = toolButton(this, tr("Use Regular Expressions"), true);
    m_regularExpressionButton->setIcon(QIcon(*regularExpressionPixmap()));
    m_regularExpressionButton->setChecked(findOptionOn(&EnvironmentSettings::findRegularExpression));
    m_previousButton = toolButton(this, tr("Find Previous"), false);
    m_previousButton->setIcon(*findPreviousIcon());
    m_nextButton = toolButton(this, tr("Find Next"), false);
    m_nextButton->setIcon(*findNextIcon());
    row->addWidget(m_matchCaseButton);
    row->addWidget(m_wholeWordButton);
    row->addWidget(m_regularExpressionButton);
    row->addStretch();
    row->addWidget(m_previousButton);
    row->addWidget(m_nextButton);
    layout->addLayout(row);
    // The toggles are connected after their initial states are set, so opening the bar neither
    // writes the options back nor starts a search.
    connect(m_matchCaseButton, &QToolButton::toggled, this,
            &CodeEditFindIncrementalDialog::editMatchCaseToggled);
    connect(m_wholeWordButton, &QToolButton::toggled, this,
            &CodeEditFindIncrementalDialog::editMatchWholeWordToggled);
    connect(m_regularExpressionButton, &QToolButton::toggled, this,
            &CodeEditFindIncrementalDialog::editUseRegularExpressionToggled);
    connect(m_previousButton, &QToolButton::clicked, this, &CodeEditFindIncrementalDialog::findPrev);
    connect(m_nextButton, &QToolButton::clicked, this, &CodeEditFindIncrementalDialog::findNext);
    enableArrows();
}

CodeEditFindIncrementalDialog::~CodeEditFindIncrementalDialog() = default;

void CodeEditFindIncrementalDialog::setFindText(const QString &text)
{
    {
        // Without the blocker, setting the text would run textChanged, which drops the selection
        // and moves the caret.
        const QSignalBlocker blocker(m_lineEdit);
        m_lineEdit->setText(text);
        m_lineEdit->selectAll();
    }
    if (!m_editor)
        return;
    // What the bar opens with is highlighted literally and whatever the
    // case, as the selection the user pointed at.
    m_editor->setOccurrencePattern(buildFindRegExp(text, false, false, false), false);
    // The matches are counted after the new pattern is in place, the same order as in
    // findFromStart.
    m_matchCount = text.isEmpty() ? 0 : m_editor->countFindMatches();
    if (text.isEmpty()) {
        m_lineEdit->setStatusText(QString());
        clearHighlight();
    } else if (m_matchCount > 0) {
        showCount();
    } else {
        // No caret is moved and no warning colour is used here, unlike a failed search in
        // findFromStart.
        m_lineEdit->setStatusText(tr("0 of 0"));
        clearHighlight();
    }
    enableArrows();
}

// Searches from m_start, so lengthening "fo" to "foo" looks at the same match again instead of
// skipping to a later one. An empty text undoes the search: selection and highlight go and the
// caret returns to m_start.
void CodeEditFindIncrementalDialog::findFromStart(const QString &text, bool backwards)
{
    if (!m_editor)
        return;
    if (text.isEmpty()) {
        m_lineEdit->setStatusText(QString());
        m_editor->deselect();
        m_editor->setCaret(m_start);
        m_editor->caretOn();
        clearHighlight();
        m_matchCount = 0;
        enableArrows();
        return;
    }
    FindParameters parameters;
    // Wrapping lets a search that starts after the last match reach the first.
    parameters.flags = FindParameters::Wrap;
    if (backwards)
        parameters.flags |= FindParameters::Backwards;
    // The options come from the environment, not from the buttons, which is why the toggle slots
    // store the new value before searching.
    if (findOptionOn(&EnvironmentSettings::findMatchCase))
        parameters.flags |= FindParameters::MatchCase;
    if (findOptionOn(&EnvironmentSettings::findWholeWord))
        parameters.flags |= FindParameters::WholeWord;
    if (findOptionOn(&EnvironmentSettings::findRegularExpression))
        parameters.flags |= FindParameters::RegularExpression;
    if (findOptionOn(&EnvironmentSettings::findGreedy))
        parameters.flags |= FindParameters::Greedy;
    const bool found = m_editor->find(m_start, text, parameters);
    // Selecting the match makes the editor highlight the selected text
    // instead; while the bar is open its search is what is highlighted.
    m_editor->setOccurrencePattern(regExpFromFindString(text, parameters),
                                   parameters.flags & FindParameters::WholeWord);
    m_matchCount = m_editor->countFindMatches();
    m_editor->caretOff();
    // After a failed search the caret goes back to the start and is made visible again.
    if (!found) {
        m_editor->setCaret(m_start);
        m_editor->caretOn();
    }
    if (m_matchCount > 0) {
        showCount();
    } else {
        m_lineEdit->setStatus(tr("No match"), ZorvanLinearGradient(noMatchFill),
                              ZorvanLinearGradient(noMatchFill));
        clearHighlight();
    }
    enableArrows();
}

void CodeEditFindIncrementalDialog::showCount()
{
    // Gives the current match's number and the total, such as "2 of 5".
    m_lineEdit->setStatusText(
        tr("%1 of %2").arg(m_editor->currentFindMatchNumber()).arg(m_matchCount));
}

void CodeEditFindIncrementalDialog::clearHighlight()
{
    // An empty expression stands for having nothing to highlight.
    if (m_editor)
        m_editor->setOccurrencePattern(QRegularExpression(), false);
}

void CodeEditFindIncrementalDialog::enableArrows()
{
    // Stepping by button needs a second match to go to.
    m_nextButton->setEnabled(m_matchCount > 1);
    m_previousButton->setEnabled(m_matchCount > 1);
}

void CodeEditFindIncrementalDialog::textChanged()
{
    if (!m_editor)
        return;
    // The previous match is dropped first, so each edit begins from the same clean position.
    m_editor->deselect();
    m_editor->setCaret(m_start);
    findFromStart(m_lineEdit->text(), false);
}

void CodeEditFindIncrementalDialog::editMatchCaseToggled(bool on)
{
    // Stored first because the search below reads it back. If the option is missing, the search
    // just runs again.
    if (EnvironmentPropertyValue *option = findOption(&EnvironmentSettings::findMatchCase))
        option->setValue(on);
    textChanged();
}

void CodeEditFindIncrementalDialog::editMatchWholeWordToggled(bool on)
{
    if (EnvironmentPropertyValue *option = findOption(&EnvironmentSettings::findWholeWord))
        option->setValue(on);
    textChanged();
}

void CodeEditFindIncrementalDialog::editUseRegularExpressionToggled(bool on)
{
    if (EnvironmentPropertyValue *option =
            findOption(&EnvironmentSettings::findRegularExpression))
        option->setValue(on);
    textChanged();
}

// Stepping moves the start to just past (or before) the current match, so
// the next search from it finds the neighbour.
void CodeEditFindIncrementalDialog::step(bool forwards)
{
    if (!m_editor || m_matchCount <= 0)
        return;
    // The start of the selected match is used, as the caret may stand at its other end; without a
    // selection the caret has to do.
    CodeEditBufferPosition from =
        m_editor->hasSelection() ? m_editor->core().selectionFirst() : m_editor->caret();
    // For a match at column 10 the next search starts at 11 going forwards and at 9 going
    // backwards, so it does not return the same match at once.
    from.column += forwards ? 1 : -1;
    m_start = from;
    if (forwards)
        m_editor->setCaret(from, true);
    record();
    findFromStart(m_lineEdit->text(), !forwards);
}

void CodeEditFindIncrementalDialog::findNext()
{
    step(true);
}

void CodeEditFindIncrementalDialog::findPrev()
{
    step(false);
}

void CodeEditFindIncrementalDialog::record()
{
    const QString text = m_lineEdit->text();
    if (text.isEmpty())
        return;
    if (EnvironmentPropertyValue *history = findOption(&EnvironmentSettings::findHistory))
        history->addToHistory(text);
}

void CodeEditFindIncrementalDialog::recordAndClose()
{
    // The text is read from the line edit, so it is recorded before closing.
    record();
    close();
}

bool CodeEditFindIncrementalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit)
        return ZorvanFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        keyReleaseEvent(static_cast<QKeyEvent *>(event));
        // keyReleaseEvent is called directly and ignores keys other than Alt, so the filter
        // swallows the Alt release and lets the line edit have the others.
        return event->isAccepted() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt;
    }
    if (event->type() != QEvent::KeyPress)
        return ZorvanFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    // Another key pressed with Alt makes it a shortcut, so releasing Alt afterwards does not close
    // the bar. Alt pressed and released alone does.
    if ((modifiers & Qt::AltModifier) && key->key() != Qt::Key_Alt)
        m_altState = AltUsed;
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        // Returning false lets the key travel on after the bar has closed.
        recordAndClose();
        return false;
    case Qt::Key_F:
        // Tested before the plain Ctrl case, which would match as well. The main window is called
        // by name, so the method is looked up first, and the queued call runs after this key event
        // is done.
        if (control && shift) {
            key->ignore();
            close();
            if (mainWindow && mainWindow->metaObject()->indexOfMethod("findInFiles()") >= 0)
                QMetaObject::invokeMethod(mainWindow, "findInFiles", Qt::QueuedConnection);
            return true;
        }
        if (control) {
            key->accept();
            close();
            // The dialog opens from the event loop, once this key event has finished. The lambda
            // holds its own guarded editor pointer, because the bar may be gone by then, and using
            // the editor as context drops the call if the editor is destroyed.
            if (m_editor)
                QTimer::singleShot(0, m_editor.data(), [editor = m_editor] {
                    if (editor)
                        editor->findDialog();
                });
            return true;
        }
        // An F without Ctrl is typed text.
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        recordAndClose();
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // After stepping, a sideways arrow closes the bar; while typing, it moves the cursor
        // within the line edit.
        if (m_navigating) {
            recordAndClose();
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F3:
    case Qt::Key_G:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The line edit would take these as focus moves, its own commands
        // or typed text; the bar's keys come first.
        if (key->key() != Qt::Key_G || control) {
            // Called directly, and the true result keeps the line edit from handling the key a
            // second time.
            keyPressEvent(key);
            return true;
        }
        // A G without Ctrl is a letter to type.
        break;
    case Qt::Key_Alt:
        // Set on each Alt press and kept until another key turns it into AltUsed or the release
        // clears it.
        m_altState = AltAlone;
        return false;
    default:
        break;
    }
    // Typing goes to the line edit and ends stepping.
    m_navigating = false;
    return false;
}

void CodeEditFindIncrementalDialog::keyPressEvent(QKeyEvent *event)
{
    // Other modifier bits, such as the keypad one, are masked out so that they cannot spoil the
    // exact comparisons below.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_Tab || (key == Qt::Key_F3 && modifiers == Qt::NoModifier)
        || (key == Qt::Key_G && modifiers == Qt::ControlModifier)) {
        // Stepping mode begins even when there is no match, so the next arrow key closes the bar.
        m_navigating = true;
        event->accept();
        // One match is enough here, where the buttons need two: the wrapping search comes round to
        // it again.
        if (m_matchCount >= 1)
            findNext();
        return;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_F3 && modifiers == Qt::ShiftModifier)) {
        m_navigating = true;
        event->accept();
        if (m_matchCount >= 1)
            findPrev();
        return;
    }
    if (isArrow(key)) {
        if (!m_navigating) {
            ZorvanFrame::keyPressEvent(event);
            return;
        }
        event->accept();
        recordAndClose();
        return;
    }
    // Closing leaves the editor's selection alone, so the match found stays selected.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_PageUp
        || key == Qt::Key_PageDown) {
        event->accept();
        recordAndClose();
        return;
    }
    if (key == Qt::Key_Alt) {
        m_altState = AltAlone;
        return;
    }
    m_navigating = false;
    ZorvanFrame::keyPressEvent(event);
}

void CodeEditFindIncrementalDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Alt) {
        event->ignore();
        return;
    }
    // The state is read and then reset before closing, so each Alt press is judged by itself.
    const bool alone = m_altState == AltAlone;
    m_altState = AltNone;
    // eventFilter tests this acceptance to decide whether the release stops here.
    event->accept();
    if (alone)
        recordAndClose();
}
