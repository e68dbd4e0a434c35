/*
 * Keeps a list of the open editors in step with the main window and runs actions on the selected
 * rows. refresh() calls populate(), which drops rows of closed editors, adds missing ones,
 * rewrites the texts and selects the current editor, and then selectionChanged(), which enables
 * the actions by the count of selected editors. The two arrangement actions only write the
 * setting; settingChanged() takes up the new value, empties the list and fills it again. Columns
 * are addressed by number: 0 is the name, while 1 and 2 exist only when showDetails() has added
 * them.
 */
#include "mainwindow/windowswindow.h"

#include "foundation/textformatting.h"
#include "gui/edit.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/simplefolderitem.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3action.h"
#include "gui/qt3/q3header.h"
#include "gui/widgetstrip.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QFileInfo>
#include <QSet>

namespace {

Edit *editOf(QWidget *window)
{
    return qobject_cast<Edit *>(window);
}

QString optionKey(const EnvironmentPropertyValue *option)
{
    // A missing option or property class gives a null string, which compares equal to an empty
    // key; settingChanged() therefore rules out empty keys when it compares.
    return option && option->propertyClass() ? option->propertyClass()->name() : QString();
}

// Rows of the list, depth first, parents before their children.
QList<Q3ListViewItem *> allItems(Q3ListView *list)
{
    // pending is a stack taken from its end, so siblings go in reversed. With rows A (children a1,
    // a2) and B it holds B, A; taking A puts a2, a1 on top, and the result is A, a1, a2, B.
    QList<Q3ListViewItem *> items;
    QList<Q3ListViewItem *> pending;
    for (Q3ListViewItem *item = list->firstChild(); item; item = item->nextSibling())
        pending.prepend(item);
    while (!pending.isEmpty()) {
        Q3ListViewItem *item = pending.takeLast();
        items.append(item);
        QList<Q3ListViewItem *> children;
        for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
            children.prepend(child);
        pending.append(children);
    }
    return items;
}

} // namespace

WindowListViewItem::WindowListViewItem(Q3ListView *parent, Q3ListViewItem *after, QWidget *editor)
    : ZorvanListViewItem(parent, after)
    , m_window(editor)
{
}

WindowListViewItem::WindowListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                       QWidget *editor)
    : ZorvanListViewItem(parent, after)
    , m_window(editor)
{
}

Edit *WindowListViewItem::edit() const
{
    return editOf(m_window);
}

int WindowListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    auto *otherWindow = dynamic_cast<WindowListViewItem *>(other);
    Edit *mine = edit();
    Edit *theirs = otherWindow ? otherWindow->edit() : nullptr;
    if (mine && theirs && (column == 1 || column == 2)) {
        // Compares the numbers, because as text "10" would come before "9". Folder rows and rows
        // whose editor is gone do not get here and use the base class order.
        const int a = column == 1 ? mine->numberOfLines() : mine->sizeOnDisk();
        const int b = column == 1 ? theirs->numberOfLines() : theirs->sizeOnDisk();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return ZorvanListViewItem::compare(other, column, ascending);
}

WindowsWindow::WindowsWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
    , m_list(new ZorvanListView(this, "WindowsList"))
{
    setWindowTitle(tr("Windows"));
    m_list->addColumn(tr("Name"));
    m_list->setSelectionMode(Q3ListView::Extended);
    m_list->setAllColumnsShowFocus(true);
    mainLayout()->addWidget(m_list);

    const auto makeAction = [this](const QString &text, bool toggle) {
        auto *action = new Q3Action(text, QIcon(), text, QKeySequence(), this, nullptr, toggle);
        action->addTo(dockToolbar());
        return action;
    };
    m_activate = makeAction(tr("Activate"), false);
    m_save = makeAction(tr("Save"), false);
    m_close = makeAction(tr("Close"), false);
    m_groupByType = makeAction(tr("Group by Type"), true);
    m_sortAlphabetically = makeAction(tr("Sort Alphabetically"), true);
    auto *arrangement = new QActionGroup(this);
    arrangement->addAction(m_groupByType);
    arrangement->addAction(m_sortAlphabetically);

    connect(m_activate, &Q3Action::activated, this, &WindowsWindow::activate);
    connect(m_save, &Q3Action::activated, this, &WindowsWindow::save);
    connect(m_close, &Q3Action::activated, this, &WindowsWindow::close);
    connect(m_groupByType, &Q3Action::toggled, this, &WindowsWindow::groupByType);
    connect(m_sortAlphabetically, &Q3Action::toggled, this, &WindowsWindow::sortAlphabetically);
    connect(m_list, qOverload<>(&Q3ListView::selectionChanged), this,
            &WindowsWindow::selectionChanged);
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &WindowsWindow::activate);
    m_list->setTakesReturn(true);
    connect(m_list, &Q3ListView::returnPressed, this, &WindowsWindow::activate);
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &WindowsWindow::settingChanged);

    // Take both options as they stand.
    showDetails(optionFlag(environmentOption(&EnvironmentSettings::windowsDetails), true));
    const bool alphabetical =
            optionNumber(environmentOption(&EnvironmentSettings::windowsArrangement), 0) == 1;
    m_grouped = !alphabetical;
    (alphabetical ? m_sortAlphabetically : m_groupByType)->setOn(true);
    m_list->setRootIsDecorated(m_grouped);
    selectionChanged();
}

QString WindowsWindow::defaultPerspectiveLayout(const QString &)
{
    return QStringLiteral("RightGroup");
}

WindowListViewItem *WindowsWindow::findWindowItem(Q3ListViewItem *item, const QWidget *editor)
{
    // The recursion starts at the first child and covers that child's siblings too. A folder fails
    // the cast, but its children are still searched.
    for (; item; item = item->nextSibling()) {
        auto *windowItem = dynamic_cast<WindowListViewItem *>(item);
        if (windowItem && windowItem->window() == editor)
            return windowItem;
        if (WindowListViewItem *found = findWindowItem(item->firstChild(), editor))
            return found;
    }
    return nullptr;
}

QList<QWidget *> WindowsWindow::selectedWindows() const
{
    QList<QWidget *> windows;
    for (Q3ListViewItem *top = m_list->firstChild(); top; top = top->nextSibling()) {
        // Two levels are enough, since populate() puts editors either at the top level or directly
        // in a folder. A selected folder adds nothing itself; its children count only when they
        // are selected.
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling()) {
            auto *windowItem = dynamic_cast<WindowListViewItem *>(child);
            if (windowItem && child->isSelected() && windowItem->window())
                windows.append(windowItem->window());
        }
        auto *windowItem = dynamic_cast<WindowListViewItem *>(top);
        if (windowItem && top->isSelected() && windowItem->window())
            windows.append(windowItem->window());
    }
    return windows;
}

// Brings the list in line with editorOrder() instead of rebuilding it, so remaining rows keep
// their place. The argument affects only rows added now: those already present are not moved, so a
// change of arrangement needs an empty list first, as in settingChanged().
void WindowsWindow::populate(bool grouped)
{
    if (!mainWindow)
        return;
    QList<QWidget *> editors;
    for (QWidget *window : mainWindow->editorOrder())
        if (editOf(window))
            editors.append(window);
    const QSet<QWidget *> open(editors.cbegin(), editors.cend());

    // Rows of closed editors go, and then the folders they left empty.
    const QList<Q3ListViewItem *> items = allItems(m_list);
    // Walks backwards so that children come before their parents and no pointer in items is
    // visited after its parent has taken it along. A row whose editor is destroyed holds null,
    // which is not in the open set, so it goes too.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        auto *windowItem = dynamic_cast<WindowListViewItem *>(*it);
        if (windowItem && !open.contains(windowItem->window()))
            delete windowItem;
    }
    for (Q3ListViewItem *item = m_list->firstChild(); item;) {
        Q3ListViewItem *next = item->nextSibling();
        if (dynamic_cast<SimpleFolderItem *>(item) && item->childCount() == 0)
            delete item;
        item = next;
    }

    for (QWidget *editor : editors) {
        if (findWindowItem(m_list->firstChild(), editor))
            continue;
        if (!grouped) {
            new WindowListViewItem(m_list, m_list->lastTopLevelItem(), editor);
            continue;
        }
        const QString extension = QFileInfo(editOf(editor)->fileName().toString()).suffix();
        // Folders are matched by type name and not by extension, so extensions with the same type
        // name share a folder, and those without one share the fallback.
        const QString typeName = fileTypeNames.value(extension, tr("(Other Files)"));
        Q3ListViewItem *folder = m_list->firstChild();
        while (folder && folder->text(0) != typeName)
            folder = folder->nextSibling();
        if (!folder) {
            folder = new SimpleFolderItem(m_list, m_list->lastTopLevelItem(), typeName);
            folder->setOpen(true);
        }
        new WindowListViewItem(folder, folder->lastChild(), editor);
    }

    const int units = optionNumber(environmentOption(&EnvironmentSettings::sizeUnits), 0);
    QWidget *current = mainWindow->currentEditor();
    Q3ListViewItem *currentItem = nullptr;
    for (QWidget *editor : editors) {
        // Not null here: the loop above gave a row to each editor that had none.
        WindowListViewItem *item = findWindowItem(m_list->firstChild(), editor);
        Edit *edit = editOf(editor);
        const QPixmap icon = editor->windowIcon().pixmap(16, 16);
        item->setPixmap(0, icon.isNull() ? *documentPixmap() : icon);
        item->setText(0, edit->fileName().fileName()
                                 + (edit->modified() ? QStringLiteral(" *") : QString()));
        const int lines = edit->numberOfLines();
        item->setText(1, lines < 0 ? QString() : formatThousands(lines) + QLatin1Char(' '));
        const int size = edit->sizeOnDisk();
        // The sign is tested before the cast, since quint32 would turn -1 into 4294967295; a
        // negative size leaves the cell blank.
        item->setText(2, size < 0 ? QString()
                                  : formatKiloSize(quint32(size), units, QStringLiteral("B"), true)
                                          + QLatin1Char(' '));
        // Leaves the current editor's row as the only selected editor row, or none if the current
        // editor is not in the list.
        if (editor == current)
            currentItem = item;
        else
            m_list->setSelected(item, false);
    }
    if (currentItem) {
        m_list->setCurrentItem(currentItem);
        m_list->setSelected(currentItem, true);
    }
    // Sorting needs the texts set above, and it can move rows, so scrolling to the current one
    // comes afterwards.
    m_list->sort();
    if (currentItem)
        m_list->ensureItemVisible(currentItem);
}

void WindowsWindow::refresh()
{
    if (mainWindow && mainWindow->isClosing())
        return;
    populate(m_grouped);
    selectionChanged();
}

void WindowsWindow::sortAlphabetically(bool on)
{
    // Switching off is ignored, because switching the other arrangement on writes the setting. The
    // list is not touched here; settingChanged() rebuilds it.
    if (on)
        setOptionText(environmentOption(&EnvironmentSettings::windowsArrangement), QStringLiteral("1"));
}

void WindowsWindow::groupByType(bool on)
{
    if (on)
        setOptionText(environmentOption(&EnvironmentSettings::windowsArrangement), QStringLiteral("0"));
}

void WindowsWindow::activate()
{
    const QList<QWidget *> windows = selectedWindows();
    // Double-click and Return come here whatever is selected, so the count is tested again
    // although the action is enabled only for one editor.
    if (windows.size() == 1 && mainWindow)
        mainWindow->focusEdit(editOf(windows.first()));
}

void WindowsWindow::save()
{
    for (QWidget *window : selectedWindows()) {
        Edit *edit = editOf(window);
        if (!edit || !edit->save())
            break;
    }
}

void WindowsWindow::close()
{
    // Guarded: closing one editor may take others with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : selectedWindows())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows) {
        // An editor that has gone in the meantime gives null and is skipped; one that refuses to
        // close stops the rest.
        Edit *edit = editOf(window);
        if (edit && !edit->close(false))
            break;
    }
}

void WindowsWindow::print()
{
    // Refreshes the list, and only while the current row is also selected.
    if (m_list->currentItem() && m_list->currentItem()->isSelected())
        refresh();
}

void WindowsWindow::selectionChanged()
{
    const int count = int(selectedWindows().size());
    m_activate->setEnabled(count == 1);
    m_save->setEnabled(count >= 1);
    m_close->setEnabled(count >= 1);
}

void WindowsWindow::showDetails(bool on)
{
    // m_detailsShown keeps repeated calls from adding or removing the columns twice. Lines must be
    // added before Size, because compare() and populate() rely on their being columns 1 and 2.
    if (on && !m_detailsShown) {
        m_list->setColumnAlignment(m_list->addColumn(tr("Lines")), Qt::AlignRight);
        m_list->setColumnAlignment(m_list->addColumn(tr("Size")), Qt::AlignRight);
        m_list->header()->show();
        m_list->setListOptions(m_list->listOptions() | ZorvanListView::ColumnGrid);
    } else if (!on && m_detailsShown) {
        // The higher column goes first: removing column 1 would shift Size from 2 to 1.
        m_list->removeColumn(2);
        m_list->removeColumn(1);
        m_list->header()->hide();
        m_list->setListOptions(m_list->listOptions() & ~quint32(ZorvanListView::ColumnGrid));
    } else if (!on) {
        // Reached when the first call turns details off: there are no columns to remove, but the
        // header still has to be hidden.
        m_list->header()->hide();
    }
    m_detailsShown = on;
    m_list->header()->adjustSize();
}

void WindowsWindow::settingChanged(const QString &key)
{
    // The dock window's own options reach ZorvanDockWindow::settingChanged
    // through its own connection.
    if (!key.isEmpty() && key == optionKey(environmentSettings ? environmentSettings->windowsDetails : nullptr)) {
        // A non-empty key can match only an existing option, so environmentSettings is not null
        // here.
        showDetails(optionFlag(environmentSettings->windowsDetails, true));
        return;
    }
    if (key.isEmpty() || key != optionKey(environmentSettings ? environmentSettings->windowsArrangement : nullptr))
        return;
    const bool alphabetical = optionNumber(environmentSettings->windowsArrangement, 0) == 1;
    {
        // Blocked so that setOn() does not lead through sortAlphabetically() or groupByType() into
        // writing the setting again. Both actions are therefore set explicitly within the block.
        const QSignalBlocker blockSort(m_sortAlphabetically);
        const QSignalBlocker blockGroup(m_groupByType);
        (alphabetical ? m_sortAlphabetically : m_groupByType)->setOn(true);
        (alphabetical ? m_groupByType : m_sortAlphabetically)->setOn(false);
    }
    m_grouped = !alphabetical;
    // populate() leaves existing rows in place, so those of the old arrangement must go first.
    // While the main window is closing, the list then stays empty.
    m_list->clear();
    m_list->setRootIsDecorated(m_grouped);
    if (!mainWindow || !mainWindow->isClosing()) {
        populate(m_grouped);
        selectionChanged();
    }
}
