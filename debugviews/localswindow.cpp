/*
 * Puts a locals view into a variable window and updates it when the "Locals Display Registers"
 * setting changes; other setting keys are ignored.
 */
#include "debugviews/localswindow.h"

#include "debugviews/localsvariableview.h"

LocalsWindow::LocalsWindow(QWidget *parent, const char *name) : VariableWindow(parent, name)
{
    setWindowTitle(tr("Locals"));
    setView(new LocalsVariableView(this, LocalsVariableView::Locals));
}

LocalsWindow::~LocalsWindow() = default;

void LocalsWindow::settingChanged(const QString &key)
{
    if (key == QLatin1String("Environment/Debugger/Locals Display Registers"))
        update();
}
