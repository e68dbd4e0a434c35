#include "gui/textlog/consolewidget.h"

#include "gui/zorvanpopupmenu.h"

#include <QAbstractScrollArea>

ConsoleWidget::ConsoleWidget(QWidget *parent, const char *name)
    : TextLogWidget(parent, name)
{
}

void ConsoleWidget::startInput(const QString &prompt)
{
    m_prompt = prompt;
    m_inputActive = true;
    m_inputCursor = 0;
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
    setCursorStyle(m_overwrite ? BlockCursor : UnderlineCursor);
}

void ConsoleWidget::addHistoryMenu(Q3PopupMenu *menu)
{
    if (m_history.isEmpty())
        return;
    auto *submenu = new ZorvanPopupMenu(menu);
    for (int i = int(m_history.size()) - 1; i >= 0; --i)
        submenu->insertItem(m_history.at(i), this, &ConsoleWidget::historySelected,
                            QKeySequence(), i);
    menu->insertItem(QStringLiteral("History"), submenu);
}

void ConsoleWidget::clear()
{
    TextLogWidget::clear();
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
    const int column = int(m_prompt.size()) + index;
    if (cursorPosition().column != column) {
        beginUpdate();
        setCursorColumn(column);
        endUpdate(0);
    }
    const int length = int(lineText(lineCount() - 1).size());
    if (length > widest()) {
        setWidest(length);
        layoutScrollBars();
    }
    ensureCursorVisible();
    endUpdate(0);
}
