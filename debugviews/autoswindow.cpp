/*
 * Titles the window and gives it a locals view in its Autos mode.
 */
#include "debugviews/autoswindow.h"

#include "debugviews/localsvariableview.h"

AutosWindow::AutosWindow(QWidget *parent, const char *name) : VariableWindow(parent, name)
{
    setWindowTitle(tr("Autos"));
    setView(new LocalsVariableView(this, LocalsVariableView::Autos));
}

AutosWindow::~AutosWindow() = default;
