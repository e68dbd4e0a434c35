/*
 * A variable window titled Globals whose rows come from a GlobalsVariableView that it parents.
 */
#include "debugviews/globalswindow.h"

#include "debugviews/globalsvariableview.h"

GlobalsWindow::GlobalsWindow(QWidget *parent, const char *name) : VariableWindow(parent, name)
{
    setWindowTitle(tr("Globals"));
    setView(new GlobalsVariableView(this));
}

GlobalsWindow::~GlobalsWindow() = default;
