// The project window's commands that leave the tree's structure alone: the
// name and source-control filters, reactions to changed tree options, the
// "use for" commands and reloading or removing a dynamic folder.
#include "projectwindow/projectwindow.h"

#include "gui/fontscale.h"
#include "gui/qt3/q3action.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listviewitem.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/vcsrecords.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The main window's build configuration; "Common" while it names none.
QString projectwindowfilterActiveConfiguration()
{
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    // The empty string stands for two cases, no main window and a main window without a
    // configuration, so one test covers both.
    return configuration.isEmpty() ? commonConfiguration() : configuration;
}

// The option is chosen by a pointer to member, so one function reads any of the tree's yes/no
// options. Without settings a null value goes to optionNumber together with the default as 1 or 0,
// and a result other than 0 counts as on.
bool projectwindowfilterTreeOption(EnvironmentPropertyValue *EnvironmentSettings::ProjectTreeOptions::*member,
                bool defaultValue)
{
    return optionNumber(environmentSettings ? environmentSettings->projectTree.*member : nullptr,
                        defaultValue ? 1 : 0)
        != 0;
}

// Gives the name that settingChanged compares with the changed setting's name. It is empty when
// the settings, the value or its property class is missing.
QString optionName(EnvironmentPropertyValue *EnvironmentSettings::ProjectTreeOptions::*member)
{
    EnvironmentPropertyValue *value
        = environmentSettings ? environmentSettings->projectTree.*member : nullptr;
    return value && value->propertyClass() ? value->propertyClass()->name() : QString();
}

// A change shows in the state the source control reports: modified, an
// update waiting, a conflict, and files added or removed.
constexpr int changedFlags = SourceControlStatus::Modified | SourceControlStatus::UpdateAvailable
    | SourceControlStatus::Conflict | SourceControlStatus::Removed | SourceControlStatus::Added;

// The clear button's picture would be the first image the window reads
// through Qt's image reader, whose first use scans every image-format
// plug-in: the button comes with the bar's first showing.
void showFilterBar(QWidget *bar, QLineEdit *edit)
{
    // Later showings find the button enabled and skip this step.
    if (!edit->isClearButtonEnabled())
        edit->setClearButtonEnabled(true);
    bar->show();
    edit->setFocus(Qt::OtherFocusReason);
}

} // namespace

// To be called once: a second call would make these connections again, and each toggle would then
// run its slot twice.
void ProjectWindow::setUpFiltering()
{
    connect(&m_filterTimer, &QTimer::timeout, this, &ProjectWindow::processFiltering);
    connect(m_nameFilterAction, &QAction::toggled, this, &ProjectWindow::nameFilterToggled);
    connect(m_sourceControlFilterAction, &QAction::toggled, this,
            &ProjectWindow::sourceControlFilterToggled);
}

QWidget *ProjectWindow::filterBar()
{
    // Called for its side effect: filterEdit builds the bar together with the edit, so m_filterBar
    // is set once it returns.
    filterEdit();
    return m_filterBar;
}

// Builds the bar on the first call and returns the same edit afterwards. Bar and edit are made
// together, so a non-null m_filterEdit also vouches for m_filterBar, which cancelNameFiltering
// relies on. Qt's parent links own both widgets.
QLineEdit *ProjectWindow::filterEdit()
{
    if (m_filterEdit)
        return m_filterEdit;
    m_filterBar = new QWidget(this);
    auto *layout = new QHBoxLayout(m_filterBar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_filterEdit = new QLineEdit(m_filterBar);
    m_filterEdit->setPlaceholderText(QStringLiteral("Filter"));
    layout->addWidget(m_filterEdit);
    auto *close = new QToolButton(m_filterBar);
    close->setText(QStringLiteral("x"));
    close->setAutoRaise(true);
    layout->addWidget(close);
    // An explicit hide before the bar enters the layout matters: Qt shows a new child added to a
    // visible window's layout unless it has been hidden on purpose.
    m_filterBar->hide();
    // Right above the tree: the dock's tool strip, when it has been made,
    // stays on top.
    mainLayout()->insertWidget(mainLayout()->indexOf(m_tree), m_filterBar);
    // textChanged also fires for changes made by code, so a caller that wants no delayed filter
    // pass has to block the edit's signals.
    connect(m_filterEdit, &QLineEdit::textChanged, this, &ProjectWindow::filterTextChanged);
    connect(close, &QToolButton::clicked, this, &ProjectWindow::cancelNameFiltering);
    return m_filterEdit;
}

// ---- name filter ----

void ProjectWindow::nameFilterToggled()
{
    if (!m_nameFilterAction->isChecked()) {
        cancelNameFiltering();
        return;
    }
    // Checking the action just opens the bar; the rows are filtered once the text changes.
    showFilterBar(filterBar(), filterEdit());
}

// Serves both the bar's close button and the unchecking of the action. It brings action, bar and
// text back to the unfiltered state first and then runs one filter pass, so that pass sees the
// empty text. A checked source control filter stays in force.
void ProjectWindow::cancelNameFiltering()
{
    // The focus moves on before the bar is hidden, since Qt would otherwise pick the next focus
    // widget itself when the focused edit disappears.
    if (m_filterEdit && m_filterEdit->hasFocus() && mainWindow)
        mainWindow->focusWindowGroup(mainWindow->currentWindowGroup());
    {
        // Unblocked, a checked action would emit toggled here, and nameFilterToggled would call
        // this method again from within.
        const QSignalBlocker blockAction(m_nameFilterAction);
        m_nameFilterAction->setChecked(false);
    }
    if (m_filterEdit) {
        m_filterBar->hide();
        const QSignalBlocker blockEdit(m_filterEdit);
        m_filterEdit->clear();
    }
    // A pass still waiting from the last typing is dropped, because the next line filters at once.
    m_filterTimer.stop();
    processFiltering();
}

void ProjectWindow::startNameFiltering()
{
    // An action that is checked already emits no toggled signal when checked again, so the bar is
    // shown directly and the typed text is kept.
    if (m_nameFilterAction->isChecked()) {
        showFilterBar(filterBar(), filterEdit());
        return;
    }
    // The signals stay on here: clearing a leftover text starts the timer, which brings back the
    // rows that text had hidden. Checking the action then shows the bar through nameFilterToggled.
    filterEdit()->clear();
    m_nameFilterAction->setChecked(true);
}

void ProjectWindow::filterTextChanged(const QString &)
{
    // Starting a running timer begins its wait anew, so quick typing is gathered into one pass:
    // keys at 0, 60 and 120 ms filter the rows at about 220 ms.
    m_filterTimer.start(100);
}

void ProjectWindow::filteringChanged()
{
    // With the source control filter off, nothing is scheduled. Calls that come in a burst share
    // one pass, as the timer restarts with each.
    if (m_sourceControlFilterAction->isChecked())
        m_filterTimer.start(100);
}

void ProjectWindow::sourceControlFilterToggled()
{
    processFiltering();
}

// Makes the edit when needed but neither shows the bar nor starts the timer, so the new text takes
// effect with the next processFiltering.
void ProjectWindow::setFilterText(const QString &text)
{
    QLineEdit *edit = filterEdit();
    const QSignalBlocker block(edit);
    edit->setText(text);
}

QString ProjectWindow::filterText() const
{
    // Reading the text does not build the bar; without an edit there is no filter.
    return m_filterEdit ? m_filterEdit->text() : QString();
}

// Climbs from a matching row to the top, marking rows and opening their parents. With Solution >
// Project > Folder holding a.c and b.c, a match on a.c marks four rows, and one on b.c marks just
// b.c and stops at Folder. This holds only if processFiltering has reset the marks beforehand.
void ProjectWindow::markVisibleWithAncestors(ProjectItem *item)
{
    // Stops at the first ancestor marked already: its path is open.
    for (Q3ListViewItem *row = item; row; row = row->parent()) {
        auto *projectRow = dynamic_cast<ProjectItem *>(row);
        if (!projectRow || projectRow->filterMark)
            return;
        projectRow->filterMark = true;
        // The parent is opened, not the row itself, so a match does not unfold its own children.
        if (Q3ListViewItem *up = row->parent())
            up->setOpen(true);
    }
}

// Filters in passes over one list of all rows: reset marks and highlights, mark the matches with
// their ancestors, then set visibility from the marks. With both filters on, a row has to pass
// both to be marked by its own match; an ancestor stays visible through its descendants.
void ProjectWindow::processFiltering()
{
    m_tree->setEmptyMessage(m_tree->firstChild() ? QStringLiteral("No matches")
                                                 : QStringLiteral("No project"),
                            0xf21, -1);
    // Blanks around the text do not count, so a filter of spaces alone is no name filter.
    const QString filter = filterText().trimmed().toLower();
    const bool sourceControl = m_sourceControlFilterAction->isChecked();
    // Lasts to the end of the method, so the tree's own signals are also held back when another
    // row is made current below.
    const QSignalBlocker block(m_tree);
    const int column = m_tree->sortColumn();
    const bool ascending = m_tree->sortAscending();
    // Sorting is off while rows are opened, hidden and shown. Column and direction were saved
    // above; a saved column of -1 means that the tree was unsorted, and it stays so.
    m_tree->setSorting(-1);

    // Hiding the current row moves the view's current row on its own; the
    // row above the hidden one is wanted instead.
    Q3ListViewItem *current = m_tree->currentItem();
    QList<ProjectItem *> items = allItems();
    for (ProjectItem *item : std::as_const(items)) {
        item->filterMark = false;
        // A negative start means that the row has no highlight to remove.
        if (item->m_highlightStart >= 0)
            item->clearHighlight();
    }
    const bool filtering = !filter.isEmpty() || sourceControl;
    if (filtering) {
        for (ProjectItem *item : std::as_const(items)) {
            // One of the five change flags is enough to pass; a row with none of them can still be
            // shown as the ancestor of another.
            if (sourceControl && !(item->vcs().flags & changedFlags))
                continue;
            // With the source control filter alone there is no text to highlight, so the row is
            // just marked.
            if (filter.isEmpty()) {
                markVisibleWithAncestors(item);
                continue;
            }
            // The position found is where the highlight starts: "art" in "uart.c" is found at 1,
            // and three letters from there are drawn red.
            const qsizetype at = item->text(0).indexOf(filter, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            markVisibleWithAncestors(item);
            item->m_highlightStart = int(at);
            item->m_highlightLength = int(filter.size());
            item->m_highlightColor = Qt::red;
            item->repaint();
        }
    }
    // Each row's visibility is set once: showing every row first and then
    // hiding most of them again would lay the view out twice.
    for (ProjectItem *item : std::as_const(items))
        item->setVisible(!filtering || item->filterMark);
    if (column >= 0)
        m_tree->setSorting(column, ascending);

    if (current && !current->isVisible()) {
        // Hidden rows have no place among the shown ones: the nearest kept
        // row before it in tree order, else after it, takes over.
        const qsizetype at = items.indexOf(static_cast<ProjectItem *>(current));
        Q3ListViewItem *next = nullptr;
        // If the current row is not in the list, at is -1: this loop then starts at -2 and does
        // not run, and the loop after it is stopped by its at >= 0 test, so the current row stays.
        for (qsizetype i = at - 1; i >= 0 && !next; --i)
            if (items[i]->isVisible())
                next = items[i];
        for (qsizetype i = at + 1; i < items.size() && !next && at >= 0; ++i)
            if (items[i]->isVisible())
                next = items[i];
        if (next)
            m_tree->setCurrentItem(next);
    }
}

// ---- options ----

void ProjectWindow::settingChanged(const QString &name)
{
    using Options = EnvironmentSettings::ProjectTreeOptions;
    // The test for an empty name is needed because optionName gives an empty string for an option
    // that is missing; without it an empty name would match those.
    const auto is = [&name](EnvironmentPropertyValue *Options::*member) {
        return !name.isEmpty() && name == optionName(member);
    };
    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    if (is(&Options::showPropertyGroups) || is(&Options::showCommonConfiguration)) {
        for (ProjectItem *item : allItems())
            if (item->element()) {
                setRefreshFlags(item, ProjectItem::PropertyGroupRefresh);
                item->repaint();
            }
    }
    if (is(&Options::countReadOnlyDataAsCode)) {
        // Read-only data is counted in just one of the two columns. The headings say which, and
        // the solution's rows are refreshed so that the numbers follow.
        const bool asCode = projectwindowfilterTreeOption(&Options::countReadOnlyDataAsCode, true);
        m_tree->setColumnText(1, asCode ? QStringLiteral("=Code+RO") : QStringLiteral("=Code"));
        m_tree->setColumnText(2, asCode ? QStringLiteral("=Data") : QStringLiteral("=Data+RO"));
        if (solution)
            refreshElementTree(solution, true);
    }
    // Read outside the test below, since the header's visibility at the end depends on it
    // whichever option changed.
    const bool sizes = projectwindowfilterTreeOption(&Options::showCodeAndDataSizes, true);
    if (is(&Options::showCodeAndDataSizes)) {
        for (int column = 1; column <= 2; ++column) {
            if (sizes) {
                m_tree->setColumnWidth(column, scaledToFont(60, m_tree));
                m_tree->setColumnWidthMode(column, Q3ListView::Maximum);
            } else {
                // The mode has to change before the width: in Maximum mode a column grows with its
                // contents, so a width of 0 would not last.
                m_tree->setColumnWidthMode(column, Q3ListView::Manual);
                m_tree->setColumnWidth(column, 0);
            }
            // A hidden column cannot be dragged open at the header.
            m_tree->header()->setResizeEnabled(sizes, column);
        }
        if (sizes && solution)
            refreshElementTree(solution, true);
        m_tree->header()->adjustHeaderSize();
    }
    if ((is(&Options::showDependencies) || is(&Options::showOutputFiles)) && solution)
        refreshElementTree(solution, true);
    // These three need a repaint only; the rows themselves are not refreshed.
    if (is(&Options::markMissingFiles) || is(&Options::markDynamicFolders)
        || is(&Options::showSourceControlStatus))
        repaintAll();
    const bool fourth = projectwindowfilterTreeOption(&Options::showFourthColumn, false);
    if (is(&Options::showFourthColumn)) {
        m_tree->setColumnWidthMode(ProjectItem::sourceControlColumn, Q3ListView::Manual);
        m_tree->setColumnWidth(ProjectItem::sourceControlColumn, fourth ? scaledToFont(40, m_tree) : 0);
        m_tree->triggerUpdate();
        m_tree->header()->adjustHeaderSize();
    }
    // The header is wanted as soon as one extra column is shown, and goes when both the sizes and
    // the fourth column are off.
    const bool header = sizes || fourth;
    // isVisibleTo asks for the header's own state. isVisible would also say no while the whole
    // tree is hidden, and the comparison would go wrong.
    if (header != m_tree->header()->isVisibleTo(m_tree)) {
        m_tree->header()->setVisible(header);
        m_tree->triggerUpdate();
    }
}

// ---- "use for" ----

void ProjectWindow::useSelectedFileFor(int role, const QString &inUse)
{
    ProjectElement *element = selectedElement();
    // An element outside a project has no project whose property could be set.
    if (!element || !projectSystem || !element->nearest(ProjectElement::Project))
        return;
    const QString configuration = projectwindowfilterActiveConfiguration();
    // An empty inUse leaves the linker script switch as it is; otherwise the switch is set in the
    // same configuration as the file below.
    if (!inUse.isEmpty())
        setProjectProperty(element,
                           projectSystem->roleClass(ProjectSystem::LinkerScriptInUseRole),
                           configuration, inUse);
    // A negative role stands for the target script, whose property is looked up by name instead of
    // by role.
    const PropertyClass *cls = role < 0
        ? projectSystem->findPropertyClass(QStringLiteral("target_script_file"))
        : projectSystem->roleClass(ProjectSystem::PropertyRole(role));
    setProjectProperty(element, cls, configuration, element->getFileName());
}

void ProjectWindow::useForMemoryMap()
{
    useSelectedFileFor(ProjectSystem::MemoryMapFileRole, QString());
}

void ProjectWindow::useForSectionPlacement()
{
    // "No" here and "Yes" in useForLinkerScript make the two commands opposites: picking a section
    // placement file switches the linker script off, and picking a linker script switches it on.
    useSelectedFileFor(ProjectSystem::SectionPlacementFileRole, QStringLiteral("No"));
}

void ProjectWindow::useForLinkerScript()
{
    useSelectedFileFor(ProjectSystem::LinkerScriptFileRole, QStringLiteral("Yes"));
}

void ProjectWindow::useForRegisterDefinitions()
{
    useSelectedFileFor(ProjectSystem::RegisterDefinitionsFileRole, QString());
}

void ProjectWindow::useForTargetScript()
{
    useSelectedFileFor(-1, QString());
}

void ProjectWindow::useForThreadsScript()
{
    useSelectedFileFor(ProjectSystem::ThreadsScriptFileRole, QString());
}

void ProjectWindow::toggleFavorite() { }

void ProjectWindow::setPerspective(const QString &name)
{
    Q3Action *properties = hostAction(QStringLiteral("ProjectProperties"));
    if (!properties)
        return;
    // The action is only made to show the current state, so its signals are held back. Restoring
    // the earlier blocking state, instead of plain unblocking, respects a block set by a caller.
    const bool blocked = properties->blockSignals(true);
    properties->setOn(name == QLatin1String("Properties"));
    properties->blockSignals(blocked);
}

void ProjectWindow::setFlag(const QString &flag)
{
    ProjectElement *element = selectedElement();
    const PropertyClass *cls =
        projectSystem ? projectSystem->roleClass(ProjectSystem::FileFlagColorRole) : nullptr;
    if (!element || !cls)
        return;
    // "Clear" is a command and is not stored: it removes the value. Flags are kept in the common
    // configuration, whatever configuration is being built.
    if (flag == QLatin1String("Clear"))
        projectSystem->removePropertyValue(element, cls, commonConfiguration());
    else
        projectSystem->setPropertyValue(element, cls, commonConfiguration(), flag);
    setRefreshFlags(dynamic_cast<ProjectItem *>(element->listItem), ProjectItem::PropertyGroupRefresh);
    if (mainWindow)
        mainWindow->checkPackageDependencies();
    refresh(false);
}

// ---- dynamic folders ----

void ProjectWindow::reloadDynamicFolder()
{
    ProjectElement *element = selectedElement();
    QString path, filter, exclude;
    bool recurse = false;
    // dynamicFolderSettings fills in the four settings and reports whether there are any; when it
    // returns false, nothing is rebuilt.
    if (element && projectSystem
        && projectSystem->dynamicFolderSettings(element, path, filter, recurse, exclude))
        rebuildDynamicFolder(selectedItem(), path, filter, recurse, exclude);
}

void ProjectWindow::removeDynamicFolder()
{
    ProjectItem *item = selectedItem();
    ProjectElement *element = item ? item->element() : nullptr;
    if (!element || !projectSystem || !projectSystem->isDynamicFolder(element))
        return;
    // The row to select next is chosen while the old one is still in the tree: the following
    // sibling or, for a last child, the row above. Neither lies inside the removed folder.
    Q3ListViewItem *next = item->nextSibling() ? item->nextSibling() : item->itemAbove();
    // The window's own records of the row are dropped before the delete, as they would otherwise
    // keep pointing at a deleted row.
    forgetRefreshItems(item);
    forgetRecentItems(item);
    forgetItem(item);
    delete item;
    // The element was fetched from the row at the start because the row is gone by now; the
    // element itself is still there to be removed from the project.
    projectSystem->removeItem(element, true);
    if (next)
        m_tree->setCurrentItem(next);
    refresh(false);
}
