/*
 * Fills the view with the frame's local or auto expressions, a choice fixed at construction, and
 * clears it when there is no debugger or no frame, as both lists are asked for by frame.
 */
#include "debugviews/localsvariableview.h"

#include "foundation/debugger/debuggerinterface.h"
#include "mainwindow/zorvanwindow.h"

LocalsVariableView::LocalsVariableView(QWidget *parent, Source source)
    : VariableView(parent, 0), m_source(source)
{
}

LocalsVariableView::~LocalsVariableView() = default;

void LocalsVariableView::updateValues(void *frame)
{
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!debugger || !frame) {
        clear();
        return;
    }
    evaluateExpressions(frame, m_source == Locals ? debugger->localExpressions(frame)
                                                  : debugger->autoExpressions(frame));
}
