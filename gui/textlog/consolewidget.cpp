/*
 * Keeps the input line as a prompt, a text and a cursor index, and rewrites the last log line from
 * them after each edit. Key handling, history recall and completion all end in setInputLine, which
 * does nothing unless startInput has made the input active. Return switches the input off and
 * emits inputReady; the receiver calls startInput for the next line.
 */
#include "gui/textlog/consolewidget.h"

#include "gui/zorvanpopupmenu.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>

ConsoleWidget::ConsoleWidget(QWidget *parent, const char *name)
    : TextLogWidget(parent, name)
{
}

void ConsoleWidget::startInput(const QString &prompt)
{
    m_prompt = prompt;
    // Set before setInputLine, which would otherwise return without showing the prompt.
    m_inputActive = true;
    m_inputCursor = 0;
    // Output that did not end its line keeps it; the prompt then goes on a line of its own.
    if (!lineText(lineCount() - 1).isEmpty())
        append(QStringLiteral("\n"));
    setInputLine(QString(), 0);
}

void ConsoleWidget::startInput()
{
    startInput(QString());
}

void ConsoleWidget::lineStart()
{
    setInputLine(m_input, 0);
}

void ConsoleWidget::lineEnd()
{
    setInputLine(m_input, int(m_input.size()));
}

void ConsoleWidget::del()
{
    if (m_inputCursor >= m_input.size())
        return;
    // With "abcd" and the cursor at 1 this leaves "acd" and the cursor at 1.
    setInputLine(m_input.left(m_inputCursor) + m_input.mid(m_inputCursor + 1), m_inputCursor);
}

void ConsoleWidget::deleteBack()
{
    if (m_inputCursor <= 0)
        return;
    setInputLine(m_input.left(m_inputCursor - 1) + m_input.mid(m_inputCursor),
                 m_inputCursor - 1);
}

void ConsoleWidget::overwriteToggle()
{
    // The flag itself is changed by setOverwrite; this only matches the cursor's shape to it.
    setCursorStyle(m_overwrite ? BlockCursor : UnderlineCursor);
}

void ConsoleWidget::addHistoryMenu(Q3PopupMenu *menu)
{
    if (m_history.isEmpty())
        return;
    auto *submenu = new ZorvanPopupMenu(menu);
    // Newest first, with the index in the history as the entry's id, which historySelected uses to
    // find the line.
    for (int i = int(m_history.size()) - 1; i >= 0; --i)
        submenu->insertItem(m_history.at(i), this, &ConsoleWidget::historySelected,
                            QKeySequence(), i);
    menu->insertItem(QStringLiteral("History"), submenu);
}

void ConsoleWidget::clear()
{
    TextLogWidget::clear();
}

void ConsoleWidget::finishInput()
{
    if (!m_inputActive)
        return;
    m_recall = -1;
    m_inputActive = false;
    if (newLineOnReturn)
        append(QStringLiteral("\n"));
}

void ConsoleWidget::setInputString(const QString &text)
{
    setInputLine(text, int(text.size()));
}

void ConsoleWidget::historySelected(int id)
{
    // An id from outside the history recalls nothing.
    if (id < 0 || id >= m_history.size())
        return;
    m_historyIndex = id;
    setInputString(m_history.at(id));
}

void ConsoleWidget::completionSelected(const QString &word)
{
    if (m_completionPopup) {
        m_completionPopup->removeEventFilter(this);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(m_completionPopup))
            area->viewport()->removeEventFilter(this);
        m_completionPopup->hide();
    }
    // m_completionStart is the index of the last character kept: for "cd sr" and 2, "cd " stays
    // and the word "src" makes it "cd src ". What followed that index is replaced.
    setInputString(m_input.left(m_completionStart + 1) + word + QLatin1Char(' '));
}

void ConsoleWidget::setInputLine(const QString &text, int index)
{
    if (!m_inputActive)
        return;
    m_input = text;
    m_inputCursor = index;
    setLastLineText(m_prompt + text);
    beginUpdate();
    // The log's cursor counts the prompt too: with the prompt "> " and index 3 it stands at column
    // 5.
    const int column = int(m_prompt.size()) + index;
    if (cursorPosition().column != column) {
        beginUpdate();
        setCursorColumn(column);
        endUpdate(0);
    }
    // The widest line and the bars are brought up to date before the cursor is made visible,
    // because setLeftColumn limits scrolling by them.
    const int length = int(lineText(lineCount() - 1).size());
    if (length > widest()) {
        setWidest(length);
        layoutScrollBars();
    }
    ensureCursorVisible();
    endUpdate(0);
}

void ConsoleWidget::keyPressEvent(QKeyEvent *event)
{
    // A copy, since a receiver of inputReady may call startInput, which empties m_input.
    const QString input = inputString();
    const int cursor = inputCursor();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!input.trimmed().isEmpty())
            addToHistory(input);
        if (!m_inputActive)
            break;
        m_recall = -1;
        // The typed line stays in the log as it was shown. Until the console
        // starts the next input line, keys edit nothing and Return hands
        // nothing over, so a line that lets events through while it runs
        // cannot be entered twice.
        m_inputActive = false;
        if (newLineOnReturn)
            append(QStringLiteral("\n"));
        emit inputReady(input);
        return;
    case Qt::Key_Backspace:
        deleteBack();
        return;
    case Qt::Key_Delete:
        del();
        return;
    case Qt::Key_Left:
        setInputLine(input, qMax(0, cursor - 1));
        return;
    case Qt::Key_Right:
        setInputLine(input, qMin(int(input.size()), cursor + 1));
        return;
    case Qt::Key_Home:
        lineStart();
        return;
    case Qt::Key_End:
        lineEnd();
        return;
    case Qt::Key_Up:
        // Back through the lines entered, newest first.
        if (m_recall > 0 || (m_recall < 0 && !history().isEmpty())) {
            // With three lines, Up gives index 2, then 1, then 0 and stays there. Down walks back,
            // and past the newest line it returns to -1 and an empty input.
            m_recall = m_recall < 0 ? int(history().size()) - 1 : m_recall - 1;
            setInputString(history().at(m_recall));
        }
        return;
    case Qt::Key_Down:
        if (m_recall >= 0) {
            m_recall = m_recall + 1 < history().size() ? m_recall + 1 : -1;
            setInputString(m_recall < 0 ? QString() : history().at(m_recall));
        }
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Control combinations and keys without printable text go to the log, which handles paging.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        setInputLine(input.left(cursor) + text + input.mid(cursor), cursor + int(text.size()));
        return;
    }
    TextLogWidget::keyPressEvent(event);
}
