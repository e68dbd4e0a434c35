/*
 * Evaluates one expression in the selected stack frame and fills the view with its row, or with a
 * row holding the error message when a ParserException is thrown.
 */
#include "debugviews/quickwatchvariableview.h"

#include "debugviews/valuetext.h"
#include "debugviews/variableviewitem.h"
#include "foundation/parserexception.h"
#include "mainwindow/zorvanwindow.h"

QuickWatchVariableView::QuickWatchVariableView(QWidget *parent, const Path &file, int line)
    : WatchVariableView(parent),
      m_file(mainWindow && !file.isEmpty() ? mainWindow->debugFileName(file, false) : file),
      m_line(line)
{
}

QuickWatchVariableView::~QuickWatchVariableView() = default;

void QuickWatchVariableView::setExpression(const QString &text)
{
    m_expression = text;
    clear();
    try {
        void *frame = mainWindow ? mainWindow->selectedFrame() : nullptr;
        // A missing frame takes the same path as a failed evaluation, so its message also ends up
        // in a row.
        if (!frame)
            throw ParserException(tr("(no context to evaluate expression)"));
        setParentItem(nullptr);
        EvaluationContext context;
        context.frame = frame;
        context.file = m_file;
        context.line = m_line;
        addExpression(context, text, text);
    } catch (const ParserException &error) {
        setParentItem(nullptr);
        new VariableViewItem(this, lastTopLevelItem(), m_file, m_line, text, text, error.message(),
                             DisplayFormat::Decimal);
    }
    // Opened at once, so that the members of a structure show without a click.
    if (Q3ListViewItem *first = firstChild())
        setOpen(first, true);
}
