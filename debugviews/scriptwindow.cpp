/*
 * Holds pages in one widget stack that takes up the dock window's layout. Pages are added and
 * raised by id, and focus goes to whichever page is visible after the raise.
 */
#include "debugviews/scriptwindow.h"

#include "gui/qt3/q3widgetstack.h"

ScriptWindow::ScriptWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "ScriptWindow")
{
    setWindowTitle(tr("Script"));
    m_stack = new Q3WidgetStack(this);
    mainLayout()->addWidget(m_stack, 100);
}

ScriptWindow::~ScriptWindow() = default;

int ScriptWindow::addPage(QWidget *page, int id)
{
    return m_stack->addWidget(page, id);
}

void ScriptWindow::raiseWidget(int id)
{
    m_stack->raiseWidget(id);
    if (QWidget *page = m_stack->visibleWidget())
        page->setFocus(Qt::OtherFocusReason);
}
