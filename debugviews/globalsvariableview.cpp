/*
 * Fills the view from the debugger's list of global expressions on each updateValues call, and
 * empties it when there is no main window or debugger.
 */
#include "debugviews/globalsvariableview.h"

#include "foundation/debugger/debuggerinterface.h"
#include "mainwindow/zorvanwindow.h"

GlobalsVariableView::GlobalsVariableView(QWidget *parent) : VariableView(parent, 0) {}

GlobalsVariableView::~GlobalsVariableView() = default;

void GlobalsVariableView::updateValues(void *frame)
{
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!debugger) {
        clear();
        return;
    }
    evaluateExpressions(frame, debugger->globalExpressions());
}
