/*
 * Keeps widgets bound to options in step with the option values, and takes changes back on Cancel.
 * A refresh gathers acceptors from all widgets of the application and from the rows of its list
 * views, then tells each one to read its value again. Cancelling first lets the pages restore
 * their values, then refreshes, then closes; refreshing earlier would leave the discarded values
 * on screen.
 */
#include "projectwindow/environmentoptionsdialog.h"

#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"
#include "projectwindow/propertyacceptorinterface.h"

#include <QApplication>

namespace {

// The item's subtree first (each child's own subtree before the child),
// then the item.
void collectRows(Q3ListViewItem *item, QList<PropertyAcceptorInterface *> &acceptors)
{
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
        collectRows(child, acceptors);
    if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(item))
        acceptors.append(acceptor);
}

} // namespace

EnvironmentOptionsDialog::EnvironmentOptionsDialog(QWidget *parent, const char *name)
    : PageDialog(parent, name, 1, true, true, "Environment Options Dialog", QSize(760, 540),
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint,
                 ZorvanDialog::Cancel | ZorvanDialog::EscapeButton | ZorvanDialog::RejectOnClick
                         | ZorvanDialog::DontReport)
{
    setWindowTitle(tr("Environment Options"));
}

EnvironmentOptionsDialog::~EnvironmentOptionsDialog() = default;

void EnvironmentOptionsDialog::update()
{
    // Rebuilt on each call because the pointers are not owned and may belong to widgets or rows
    // that have since gone.
    m_acceptors.clear();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *list = qobject_cast<Q3ListView *>(widget))
            for (Q3ListViewItem *item = list->firstChild(); item; item = item->nextSibling())
                collectRows(item, m_acceptors);
        // Tested apart from the list view check, since a list can itself be an acceptor; it then
        // follows its own rows.
        if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(widget))
            m_acceptors.append(acceptor);
    }
    // Refreshing starts only after the collecting is finished, so no refresh runs while the
    // widgets and rows are being walked.
    for (PropertyAcceptorInterface *acceptor : std::as_const(m_acceptors))
        acceptor->refresh();
}

void EnvironmentOptionsDialog::reject()
{
    if (!currentPagePasses())
        return;
    // Looks at direct children of the page parent, so pages other than the one shown are undone
    // too.
    for (QObject *child : pageParent()->children())
        if (auto *page = dynamic_cast<EnvironmentOptionsPageUndoInterface *>(child))
            page->undoChanges();
    // Menus, sliders and other bound widgets of the application show the
    // values taken back.
    update();
    PageDialog::reject();
}

void EnvironmentOptionsDialog::setFilter(const QString &text)
{
    if (auto *page = dynamic_cast<EnvironmentOptionsPageFilterInterface *>(currentPage()))
        page->setFilter(text);
}
