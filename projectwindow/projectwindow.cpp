/*
 * Drives the project tree and turns what the user does in it into calls on the main window and the
 * project system. Property signals set refresh flags on rows; a zero-interval timer then runs
 * refreshNext(), which rebuilds output, dependency and option rows in time slices. Commands start
 * from the tree's current row and go from its ProjectItem to its ProjectElement, which leads back
 * to the row through listItem. Removed rows and elements stay owned by m_detached, so undo records
 * can hold plain pointers. The queues, recent rows and active project are plain pointers too and
 * must be cleared before a row dies.
 */
#include "projectwindow/projectwindow.h"

#include "editor/codeedit.h"
#include "foundation/process.h"
#include "gui/zorvanmessagebox.h"
#include "gui/qt3/q3action.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listviewitem.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanwindow.h"
#include "project/dynamicfolderpropertyvalue.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "projectwindow/configurationselector.h"
#include "projectwindow/dynamicfoldereditor.h"
#include "projectwindow/projectselector.h"
#include "projectwindow/propertylistdialog.h"
#include "projectwindow/propertyeditor.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/projectplacesources.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"
#include "settings/propertyvaluelist.h"

#include <QAction>
#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QVBoxLayout>

ProjectWindow *projectWindow = nullptr;

namespace {

// The property of a file element that names the editor kind it opens with
// ("Common"); a host without it opens files by their type.
const QString projectwindowOpenWithPropertyName = QStringLiteral("file_open_with");

// Without a main window there is no build configuration to ask for, so lookups fall back to the
// common one.
QString projectwindowActiveConfiguration()
{
    return mainWindow ? mainWindow->buildConfiguration() : commonConfiguration();
}

// The pointer to member names the option without reading it, so the settings object is touched
// only after it is known to exist. Without settings the option pointer is null and defaultValue is
// handed on with it.
int treeNumber(EnvironmentPropertyValue *EnvironmentSettings::ProjectTreeOptions::*member,
               int defaultValue)
{
    return optionNumber(environmentSettings ? environmentSettings->projectTree.*member : nullptr,
                        defaultValue);
}

// Passes the default through as 1 or 0 and counts every number other than 0 as on, so an option
// with several levels can be read as a flag too.
bool projectwindowTreeFlag(EnvironmentPropertyValue *EnvironmentSettings::ProjectTreeOptions::*member,
              bool defaultValue)
{
    return treeNumber(member, defaultValue ? 1 : 0) != 0;
}

// Gives null for a null element, for one without a row and for a row of another class. Callers
// such as setRefreshFlags() accept that null, so they need no check between the two calls.
ProjectItem *rowOfElement(ProjectElement *element)
{
    return element ? dynamic_cast<ProjectItem *>(element->listItem) : nullptr;
}

// An element can be changed only if it and its nearest solution both allow it: a writable file in
// a read-only solution is refused. A solution is tested against itself, and an element with no
// solution above it counts as not modifiable.
bool isModifiableWithSolution(const ProjectElement *element)
{
    if (!element || !element->canModify)
        return false;
    const ProjectElement *solution = element->kind == ProjectElement::Solution
        ? element
        : element->nearest(ProjectElement::Solution);
    return solution && solution->canModify;
}

// The next row in the tree's full depth-first order, collapsed rows too.
Q3ListViewItem *nextInTree(Q3ListViewItem *item)
{
    if (item->firstChild())
        return item->firstChild();
    // With no child, climbs until some ancestor has a next sibling. In a tree A(B, C) followed by
    // D, the row after C is D, reached through A. Null means the last row was passed.
    for (; item; item = item->parent())
        if (item->nextSibling())
            return item->nextSibling();
    return nullptr;
}

} // namespace

ProjectWindow::ProjectWindow(QWidget *parent)
    : ZorvanDockWindow(parent, "ProjectWindow")
    , m_tree(new ProjectListView(this, "project-window-tree"))
    , m_nameFilterAction(new QAction(QStringLiteral("Name Filter"), this))
    , m_sourceControlFilterAction(new QAction(QStringLiteral("Source Control Filter"), this))
{
    // The dialog sits behind a callable member so that focusProperties() depends only on its yes
    // or no. It lives on the stack and is gone when the call returns.
    m_propertyDialog = [this](ProjectElement *element, const QString &configuration) {
        PropertyListDialog dialog(this, element, configuration);
        return dialog.exec() == QDialog::Accepted;
    };
    // The factory captures nothing, so it does not depend on this window staying alive. That is
    // why the connected lambda goes through the global mainWindow and checks it again when a
    // project is picked, which can be much later.
    ZorvanWindow::setSelectorFactory([](bool configurations, QWidget *parent) -> QWidget * {
        if (configurations)
            return new ConfigurationSelector(parent, "configuration-selector", Qt::Popup);
        auto *selector = new ProjectSelector(parent, "project-selector", Qt::Popup);
        QObject::connect(selector, &ProjectSelector::projectSelected, [](const QString &name) {
            if (!mainWindow)
                return;
            mainWindow->setActiveProject(name);
            mainWindow->setActiveProjectByName(name);
        });
        return selector;
    });
    // The first window becomes the global one. A further window leaves it alone, and the
    // destructor clears it only if it still points to the window being destroyed.
    if (!projectWindow)
        projectWindow = this;
    // The open dialogs' places learn the solution's files from this window.
    m_placeSources = std::make_unique<ProjectPlaceSources>();
    // The instance found here is remembered so that the destructor can put it back. hasInstance()
    // is asked first, so instance() is called only when there is one to remember.
    if (PlaceSources::hasInstance())
        m_previousPlaceSources = PlaceSources::instance();
    PlaceSources::setInstance(m_placeSources.get());
    setWindowTitle(QStringLiteral("Project Explorer"));
    m_tree->addColumn(QStringLiteral("Name"), 240);
    // The size columns widen to their largest figure (a folder's sum in
    // brackets, a change with its sign).
    m_tree->addColumn(QStringLiteral("Code"), 70);
    m_tree->addColumn(QStringLiteral("Data"), 70);
    // Maximum mode lets the two size columns grow with their contents but not shrink again, so
    // they do not jump as figures change.
    m_tree->setColumnWidthMode(1, Q3ListView::Maximum);
    m_tree->setColumnWidthMode(2, Q3ListView::Maximum);
    // Source control writes its state here; not shown.
    m_tree->addColumn(QStringLiteral("Source Control"), 0);
    m_tree->header()->setSectionHidden(3, true);
    // The names take the room the sizes leave, rather than the last column
    // stretching past the sizes.
    m_tree->setResizeMode(Q3ListView::NoColumn);
    // Stretching section 0 works together with NoColumn above: the tree does no resizing of its
    // own, and the header gives the spare width to the names.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->setSorting(0);
    m_tree->setRootIsDecorated(true);
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->setEmptyMessage(QStringLiteral("No project"), 3873);
    mainLayout()->addWidget(m_tree);
    m_nameFilterAction->setCheckable(true);
    m_sourceControlFilterAction->setCheckable(true);
    // Single shot with interval 0 runs the refresh once control is back in the event loop.
    // Flagging a thousand rows in one go therefore starts one pass, not a thousand.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    m_filterTimer.setSingleShot(true);
    // The filter waits 100 milliseconds after its last start, so that a burst of changes ends in
    // one filtering.
    m_filterTimer.setInterval(100);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ProjectWindow::refreshNext);
    setUpFiltering();
    connect(m_tree, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &ProjectWindow::doubleClicked);
    m_tree->setTakesReturn(true);
    connect(m_tree, &Q3ListView::returnPressed, this, &ProjectWindow::returnPressed);
    connect(m_tree, &Q3ListView::currentChanged, this, &ProjectWindow::currentChanged);
    connect(m_tree, &Q3ListView::contextMenuRequested, this, &ProjectWindow::contextMenuRequested);
    connect(m_tree, qOverload<Q3ListViewItem *, int>(&Q3ListView::itemRenamed), this,
            &ProjectWindow::itemRenamed);
    // These connections are made once, here, so the project system has to exist before the window
    // is built for the tree to follow its changes.
    if (projectSystem) {
        connect(projectSystem, &ProjectSystem::fileSaved, this, &ProjectWindow::fileSaved);
        connect(projectSystem, &ProjectSystem::configurationsChanged, this,
                &ProjectWindow::configurationsChanged);
        connect(projectSystem, &ProjectSystem::projectChanged, this, &ProjectWindow::projectChanged);
        connect(projectSystem, &ProjectSystem::propertyChanged, this,
                &ProjectWindow::propertyChanged);
        connect(projectSystem, &ProjectSystem::projectPropertiesChanged, this,
                &ProjectWindow::projectPropertiesChanged);
    }
}

ProjectWindow::~ProjectWindow()
{
    // Rows go with the tree; none must reach a half-destroyed window.
    m_refreshList.clear();
    // The lists are emptied and the active project reset before the tree is cleared, because all
    // of them hold pointers to rows that the clearing deletes.
    m_statusList.clear();
    m_recentItems.clear();
    m_detached.clear();
    m_undoList.clear();
    m_redoList.clear();
    m_activeProject = nullptr;
    if (projectWindow == this)
        projectWindow = nullptr;
    // Restores the earlier sources only if this window's own are still installed. Had someone
    // installed others since, putting the old ones back would throw those out.
    if (PlaceSources::instance() == m_placeSources.get())
        PlaceSources::setInstance(m_previousPlaceSources);
    m_tree->clear();
}

// ---- refresh lists ----

void ProjectWindow::setRefreshFlags(ProjectItem *item, int flags)
{
    // Rows that stand for nothing (no element, no file) have nothing to refresh.
    if (!item || (!item->element() && !item->hasPath()))
        return;
    // Only solution rows, file rows and project rows with a path can carry a source control state.
    // For other kinds that bit is dropped here, so a folder asked for status alone ends up with no
    // new flag and is not queued.
    const int kind = item->kind();
    const bool statusKind = kind == ProjectItem::SolutionKind || kind == ProjectItem::FileKind
        || (kind == ProjectItem::ProjectKind && item->hasPath());
    if (!statusKind)
        flags &= ~ProjectItem::SourceControlRefresh;
    // Flags only add up. If the merge changes nothing, the request is already pending and the row
    // is not queued again; this keeps repeated signals for one row cheap.
    const int merged = item->refreshFlags | flags;
    if (merged == item->refreshFlags)
        return;
    item->refreshFlags = merged;
    // Rebuild bits are worked only on the refresh list (which serves the
    // status too), so a row waiting for its status alone moves there.
    if (merged & (ProjectItem::OutputRefresh | ProjectItem::PropertyGroupRefresh)) {
        queueRefresh(item);
        return;
    }
    // A row waits in one list at a time. One already on the refresh list gets its status served
    // there, so adding it to the status list would ask twice.
    if (m_refreshList.contains(item) || m_statusList.contains(item))
        return;
    m_statusList.append(item);
    // Already due: starting it again would only re-register it, per row.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ProjectWindow::queueRefresh(ProjectItem *item)
{
    if (!item || !item->refreshFlags || m_refreshList.contains(item))
        return;
    // Leaving the status list before joining the refresh list keeps the row in one list only. Rows
    // without flags are turned away above, since a pass would find nothing to do for them.
    m_statusList.remove(item);
    m_refreshList.append(item);
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ProjectWindow::unqueue(ProjectItem *item)
{
    if (!item)
        return;
    // Ends the status request only. A row that still has a rebuild bit stays in its list, because
    // that work is not done yet; it leaves once its last flag is gone.
    item->refreshFlags &= ~ProjectItem::SourceControlRefresh;
    if (!item->refreshFlags) {
        m_refreshList.remove(item);
        m_statusList.remove(item);
    }
}

void ProjectWindow::clearQueues()
{
    for (ProjectItem *item : allItems())
        item->refreshFlags &= ~ProjectItem::SourceControlRefresh;
    m_refreshList.clear();
    m_statusList.clear();
}

// Drops the plain pointers the window holds to this row in its queues, its recent list and as
// active project. A pointer left behind would be followed by the next timer pass or file lookup
// after the row is gone.
void ProjectWindow::forgetItem(ProjectItem *item)
{
    m_refreshList.remove(item);
    m_statusList.remove(item);
    m_recentItems.removeAll(item);
    if (m_activeProject == item)
        m_activeProject = nullptr;
}

// One pass over both queues, held to about 500 milliseconds so that the window stays responsive.
// Rebuilds come first, then status requests. Whatever remains is left for a later pass, started
// again by the timer or, when source control is busy, by the end of its query.
void ProjectWindow::refreshNext()
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    // The lengths are taken before the loops, so each row gets at most one turn per pass. Work
    // that stays pending, such as a status that cannot be asked for yet, would otherwise make the
    // loop spin on the same rows until the time is up.
    int refreshCount = m_refreshList.size();
    int statusCount = m_statusList.size();
    const auto statusReady = [this] {
        return m_sourceControl && m_sourceControl->statusThreadIdle();
    };
    bool statusBlocked = false;
    for (;;) {
        while (refreshCount > 0 && !m_refreshList.isEmpty() && stopwatch.elapsed() < 500) {
            --refreshCount;
            ProjectItem *item = m_refreshList.first();
            // Rotating before the work moves the row to the back, so a row that cannot finish does
            // not block those behind it. It also has to come first because the steps below may
            // take the row out of the list.
            m_refreshList.rotate();
            if (item->refreshFlags & ProjectItem::SourceControlRefresh) {
                // Three cases: an idle status thread takes the row now, a busy one leaves the flag
                // set for later, and with no source control the request is dropped so that the
                // queue can drain.
                if (statusReady())
                    m_sourceControl->refreshItem(item);
                else if (m_sourceControl)
                    statusBlocked = true;
                else
                    unqueue(item); // nobody asks source control
            }
            if (item->refreshFlags & ProjectItem::OutputRefresh)
                rebuildOutputItems(item);
            if (item->refreshFlags & ProjectItem::PropertyGroupRefresh)
                rebuildPropertyGroupItems(item);
        }
        // Leaves the outer loop when status work is used up or time is over. Otherwise one status
        // row is handled and control returns to the top, where the rebuild count has normally run
        // out already.
        if (statusCount < 1 || m_statusList.isEmpty() || stopwatch.elapsed() >= 500)
            break;
        if (m_sourceControl && !statusReady()) {
            // The query's end starts the timer again.
            statusBlocked = true;
            break;
        }
        --statusCount;
        ProjectItem *item = m_statusList.first();
        m_statusList.rotate();
        if (item->refreshFlags & ProjectItem::SourceControlRefresh) {
            if (m_sourceControl)
                m_sourceControl->refreshItem(item);
            else
                item->refreshFlags &= ~ProjectItem::SourceControlRefresh;
        }
        // The rebuild bits are worked on the refresh list only.
        item->refreshFlags &= ~(ProjectItem::OutputRefresh | ProjectItem::PropertyGroupRefresh);
        // A row with no flags left leaves both lists. A status that source control has not cleared
        // keeps its row queued for another turn.
        if (!item->refreshFlags) {
            m_refreshList.remove(item);
            m_statusList.remove(item);
        }
    }
    // Source control is told only when nothing is pending in either list. Returning here also
    // leaves the timer stopped until a row is flagged again.
    if (queuesEmpty()) {
        if (m_sourceControl)
            m_sourceControl->queuesEmptied();
        return;
    }
    // Restarting while the status thread is busy would make a zero-interval timer fire over and
    // over with nothing to do.
    if (!statusBlocked)
        m_refreshTimer.start();
}

void ProjectWindow::rebuildOutputItems(ProjectItem *item)
{
    // The bit is cleared before the work, so a request that arrives during the rebuild sets it
    // again and is not lost. With no other bit left the row leaves the queues, and the timer is
    // started so that a further pass can notice the empty lists.
    item->refreshFlags &= ~ProjectItem::OutputRefresh;
    if (!item->refreshFlags) {
        m_refreshList.remove(item);
        m_statusList.remove(item);
        m_refreshTimer.start();
    }
    ProjectElement *element = item->element();
    if (!element || !projectSystem)
        return;
    ProjectItem *outputFolder = nullptr;
    // Looks for the existing "Output Files" row by its text, to reuse it below. Deleting and
    // remaking it would lose whether the user had it open.
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
        if (child->text(0) == QLatin1String("Output Files")) {
            outputFolder = dynamic_cast<ProjectItem *>(child);
            break;
        }
    // Dependency rows are rebuilt from nothing each time, so the old ones go first; otherwise each
    // refresh would add a second set. The "Output Files" row is of another kind and survives this
    // call.
    removeGeneratedItems(item);
    const QString configuration = projectwindowActiveConfiguration();
    bool outputApplies = element->kind == ProjectElement::Project
        || element->kind == ProjectElement::File;
    // Projects and files qualify by kind, a folder only if the project system names an output for
    // it. Other elements, such as a solution, end up with no output rows.
    if (element->kind == ProjectElement::Folder)
        outputApplies = !projectSystem->outputFileName(element, configuration, true).isEmpty();
    const bool showOutput = projectwindowTreeFlag(&EnvironmentSettings::ProjectTreeOptions::showOutputFiles, true);
    const int showDependencies =
        treeNumber(&EnvironmentSettings::ProjectTreeOptions::showDependencies, 2);
    if (outputApplies) {
        const QString path = projectSystem->outputFileName(element, configuration, true);
        if (projectSystem->hasOwnBuildStep(element, configuration)) {
            if (showOutput || showDependencies > 0
                || treeNumber(&EnvironmentSettings::ProjectTreeOptions::showPropertyGroups, 2) > 0) {
                item->repaint();
            } else if (element->kind == ProjectElement::File) {
                item->setOpen(false);
                item->repaint();
            }
        }
        // Must run before the test below, which reads the path back from the row: the new path and
        // time are stored here first.
        updateOutputFileInfo(item, path);
    }
    const QFileInfo output(item->outputPath());
    // An output that was never built, was deleted or cannot be read gets neither output nor
    // dependency rows. Deleting a null outputFolder does nothing, so the case of no such row needs
    // no test.
    if (!outputApplies || item->outputPath().isEmpty() || !output.isFile() || !output.isReadable()) {
        delete outputFolder;
        return;
    }
    if (!showOutput) {
        delete outputFolder;
    } else {
        if (!outputFolder) {
            outputFolder = new ProjectItem(item, ZorvanListViewItem::lastChildItem(item),
                                           QStringLiteral("Output Files"),
                                           ProjectItem::OutputFilesKind);
            outputFolder->setSortRank(99);
        } else {
            // Takes the first child until none is left, since deleting a row unlinks it and would
            // break a walk by nextSibling().
            while (Q3ListViewItem *child = outputFolder->firstChild())
                delete child;
        }
        Q3ListViewItem *after = nullptr;
        // Each new row is placed after the previous one, which keeps the order in which the
        // project system lists the files. The first gets a null predecessor.
        for (const QString &file : projectSystem->outputFiles(element, configuration))
            after = new ProjectItem(outputFolder, after, file, ProjectItem::OutputFileKind);
    }
    // Projects are left out of the dependency list, though they can have output rows.
    if (showDependencies > 0 && element->kind != ProjectElement::Project) {
        QStringList files = projectSystem->dependencyFiles(element, configuration);
        if (!files.isEmpty()) {
            files.sort();
            // std::unique drops only equal neighbours, so the sort must come first: b.h, a.h, b.h
            // becomes a.h, b.h, b.h and then a.h, b.h.
            files.erase(std::unique(files.begin(), files.end()), files.end());
            ProjectItem *parent = item;
            // With option value 2 the files sit under a "Dependencies" row; with another positive
            // value they hang directly from the item. removeGeneratedItems() clears both shapes,
            // so changing the option leaves no rows of the old one.
            if (showDependencies == 2)
                parent = new ProjectItem(item, ZorvanListViewItem::lastChildItem(item),
                                         QStringLiteral("Dependencies"),
                                         ProjectItem::DependenciesKind);
            for (const QString &file : std::as_const(files))
                new ProjectItem(parent, ZorvanListViewItem::lastChildItem(parent), file,
                                ProjectItem::OutputFileKind);
        }
    }
}

// Sizes are thrown away only if the path or the file's time really changed, so a refresh after a
// build that did not touch the output costs no new size reading. A path that became empty clears
// the stored output once; later calls find nothing to do.
void ProjectWindow::updateOutputFileInfo(ProjectItem *item, const QString &path)
{
    if (!path.isEmpty()) {
        const QDateTime time = QFileInfo(path).lastModified();
        if (path != item->outputPath() || time != item->outputTime()) {
            item->setOutput(path, time);
            item->invalidateSizes(false);
        }
    } else if (!item->outputPath().isEmpty()) {
        item->setOutput(QString(), QDateTime());
        item->invalidateSizes(true);
    }
}

void ProjectWindow::removeGeneratedItems(ProjectItem *item)
{
    if (!item || !item->firstChild())
        return;
    Q3ListViewItem *child = item->firstChild();
    while (child) {
        // The successor is read before the row is deleted, because the deleted row can no longer
        // lead to it.
        Q3ListViewItem *next = child->nextSibling();
        auto *row = dynamic_cast<ProjectItem *>(child);
        if (row && row->kind() == ProjectItem::OutputFileKind)
            delete row;
        child = next;
    }
    // At most one "Dependencies" row is made per rebuild and it is removed here before the next,
    // so the loop may stop at the first. Stopping at once also avoids stepping on from a deleted
    // child.
    for (child = item->firstChild(); child; child = child->nextSibling())
        if (child->text(0) == QLatin1String("Dependencies")) {
            delete child;
            break;
        }
}

void ProjectWindow::clearPropertyGroupItems(ProjectItem *item)
{
    if (item)
        item->removeOptionRows();
}

void ProjectWindow::rebuildPropertyGroupItems(ProjectItem *item)
{
    item->refreshFlags &= ~ProjectItem::PropertyGroupRefresh;
    if (!item->refreshFlags) {
        m_refreshList.remove(item);
        m_statusList.remove(item);
        m_refreshTimer.start();
    }
    ProjectElement *element = item->element();
    // For an element that cannot be modified the function stops before touching any rows, so
    // option rows already there stay as they are.
    if (!element || !projectSystem || !isModifiableWithSolution(element))
        return;
    const int mode = treeNumber(&EnvironmentSettings::ProjectTreeOptions::showPropertyGroups, 2);
    // Mode 0 hides the option rows, so old ones are removed and none are made.
    if (mode == 0) {
        clearPropertyGroupItems(item);
        return;
    }
    ProjectItem *options = nullptr;
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling()) {
        auto *row = dynamic_cast<ProjectItem *>(child);
        if (row && row->kind() == ProjectItem::OptionsKind) {
            options = row;
            break;
        }
    }
    // The open states have to be read before the rows are cleared, because they are lost with the
    // old rows. Configurations are remembered by name, which is what the new rows can be matched
    // by.
    const bool wasOpen = options && options->isOpen();
    QStringList openConfigurations;
    // Configuration rows are looked for under the options row if there is one, else directly under
    // the item. Both layouts occur, depending on the mode used when the rows were made.
    for (Q3ListViewItem *child = (options ? options : item)->firstChild(); child;
         child = child->nextSibling()) {
        auto *row = dynamic_cast<ProjectItem *>(child);
        if (row && row->kind() == ProjectItem::ConfigurationKind && row->isOpen())
            openConfigurations.append(row->text(0));
    }
    clearPropertyGroupItems(item);
    if (element->configurations.isEmpty())
        return;
    ProjectItem *parent = item;
    if (mode == 2) {
        // Mode 2 gathers the configurations under one row named after the element's kind.
        // simplified() trims the text: with an empty kind " Options" becomes "Options".
        parent = new ProjectItem(item, ZorvanListViewItem::lastChildItem(item),
                                 (elementKindText(element) + QStringLiteral(" Options")).simplified(),
                                 ProjectItem::OptionsKind);
        parent->setSortRank(-99);
    }
    const bool showCommon =
        projectwindowTreeFlag(&EnvironmentSettings::ProjectTreeOptions::showCommonConfiguration, true);
    for (auto it = element->configurations.cbegin(); it != element->configurations.cend(); ++it) {
        ProjectItem *node = parent;
        // If the common configuration is not to be shown as a row, its properties go straight
        // under the parent instead of disappearing. For every other configuration a row is made.
        if (it.key() != commonConfiguration() || showCommon) {
            node = new ProjectItem(parent, ZorvanListViewItem::lastChildItem(parent), it.key(),
                                   ProjectItem::ConfigurationKind);
            // The common configuration gets -2 and the others -1, so that the sort can tell it
            // apart from them whatever their names are.
            node->setSortRank(it.key() == commonConfiguration() ? -2 : -1);
            node->setOpen(openConfigurations.contains(it.key()));
        }
        const int sortColumn = m_tree->sortColumn();
        // Sorting is switched off while rows are added, so each stays where it is appended and the
        // view does not sort again per row. It is switched on again by name after each
        // configuration.
        m_tree->setSorting(-1);
        std::unique_ptr<PropertyValueList> values =
            projectSystem->propertyGroupValues(element, it.value());
        for (PropertyValue *value : *values) {
            if (!dynamic_cast<ProjectPropertyValue *>(value))
                continue;
            // The row takes a clone because the list owns its values and is destroyed at the end
            // of this round. A row keeping the original would be left with a dangling pointer.
            auto *row = new ProjectItem(node, ZorvanListViewItem::lastChildItem(node), element,
                                        std::unique_ptr<PropertyValue>(value->clone()));
            row->setSortRank(-2);
        }
        Q_UNUSED(sortColumn);
        m_tree->setSorting(0, true);
        // A configuration with no property to show leaves no empty row. The test against parent
        // matters: when the values went straight under it, deleting node would delete the options
        // row or the element's own row.
        if (node != parent && !node->firstChild())
            delete node;
    }
    // The same for the options row: it goes if every configuration came out empty, else it gets
    // back the open state it had before the rebuild. In the flat layout parent is the item itself
    // and is left alone.
    if (parent != item) {
        if (!parent->firstChild())
            delete parent;
        else
            parent->setOpen(wasOpen);
    }
}

void ProjectWindow::forgetRefreshItems(ProjectItem *item)
{
    if (!item)
        return;
    m_refreshList.remove(item);
    m_statusList.remove(item);
    // Goes down the whole subtree, so that no row below the given one stays queued either. A child
    // of another class is cast to null and ends its branch at the check above.
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
        forgetRefreshItems(dynamic_cast<ProjectItem *>(child));
}

void ProjectWindow::refreshElementTree(ProjectElement *element, bool recursive)
{
    if (!element)
        return;
    setRefreshFlags(rowOfElement(element), ProjectItem::OutputRefresh);
    // Follows the elements rather than the rows, so property and output rows are never visited.
    // Elements without a row are passed over by setRefreshFlags(), but their children are still
    // reached.
    if (recursive)
        for (ProjectElement *child = element->firstChildElement(); child;
             child = child->nextSiblingElement())
            refreshElementTree(child, true);
}

void ProjectWindow::repaintItems(ProjectItem *item)
{
    if (!item)
        return;
    if (item->element())
        item->repaint();
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling()) {
        auto *row = dynamic_cast<ProjectItem *>(child);
        if (!row)
            break;
        repaintItems(row);
    }
}

void ProjectWindow::repaintAll()
{
    repaintItems(dynamic_cast<ProjectItem *>(m_tree->firstChild()));
}

void ProjectWindow::projectChanged(ProjectElement *project)
{
    ProjectItem *item = rowOfElement(project);
    if (!item)
        return;
    // Only file rows get a new caption, and only folders are descended into, so option and output
    // rows are skipped. The lambda is held in a std::function so that it can call itself by name.
    const std::function<void(ProjectItem *)> recaption = [&](ProjectItem *parent) {
        for (Q3ListViewItem *child = parent->firstChild(); child; child = child->nextSibling()) {
            auto *row = dynamic_cast<ProjectItem *>(child);
            if (!row)
                continue;
            if (row->kind() == ProjectItem::FileKind)
                row->setCaption();
            else if (row->kind() == ProjectItem::FolderKind)
                recaption(row);
        }
    };
    recaption(item);
}

void ProjectWindow::propertyChanged(ProjectElement *element, const QString &,
                                    const PropertyClass *)
{
    // Only flags the row; the rebuild happens in a later timer pass. Many properties changed in a
    // row therefore cost one rebuild, and the property rows are not deleted while the code that
    // changed them is still running.
    setRefreshFlags(rowOfElement(element), ProjectItem::PropertyGroupRefresh);
}

void ProjectWindow::projectPropertiesChanged(ProjectElement *element)
{
    setRefreshFlags(rowOfElement(element), ProjectItem::PropertyGroupRefresh);
    if (mainWindow)
        mainWindow->checkPackageDependencies();
}

// ---- selection, active project, queries ----

ProjectItem *ProjectWindow::selectedItem() const
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    // Property and configuration rows give null, so commands on elements treat them as no
    // selection. Code that works on such rows reads the tree's current item itself.
    if (!item || item->kind() == ProjectItem::PropertyKind
        || item->kind() == ProjectItem::ConfigurationKind)
        return nullptr;
    return item;
}

ProjectElement *ProjectWindow::selectedElement() const
{
    ProjectItem *item = selectedItem();
    return item ? item->element() : nullptr;
}

QList<ProjectItem *> ProjectWindow::allItems() const
{
    QList<ProjectItem *> items;
    for (Q3ListViewItemIterator it(m_tree); *it; ++it)
        if (auto *item = dynamic_cast<ProjectItem *>(*it))
            items.append(item);
    return items;
}

// Handles the given row with all its following siblings and their subtrees, so a call with the
// first top-level row covers the tree. Rows are keyed by working copy path; if two share a path,
// the one visited later replaces the earlier.
void ProjectWindow::collectFileItems(ProjectItem *item, QMap<QString, ProjectItem *> &items) const
{
    for (Q3ListViewItem *sibling = item; sibling; sibling = sibling->nextSibling()) {
        auto *projectItem = dynamic_cast<ProjectItem *>(sibling);
        if (!projectItem)
            continue;
        const int kind = projectItem->kind();
        if (kind == ProjectItem::SolutionKind || kind == ProjectItem::FileKind
            || (kind == ProjectItem::ProjectKind && projectItem->hasPath()))
            items.insert(projectItem->vcs().workingCopyPath, projectItem);
        if (auto *child = dynamic_cast<ProjectItem *>(sibling->firstChild()))
            collectFileItems(child, items);
    }
}

void ProjectWindow::selectFileItem(const Path &path)
{
    const bool ensureVisible =
        projectwindowTreeFlag(&EnvironmentSettings::ProjectTreeOptions::ensureSelectionVisible, true);
    // The recent rows are tried first, which answers a return to a file seen lately without a
    // search through the project. Rows without an element are skipped since they have no path to
    // compare.
    for (ProjectItem *item : std::as_const(m_recentItems)) {
        if (item->kind() != ProjectItem::FileKind || !item->element())
            continue;
        if (ProjectSystem::elementPath(item->element(), projectwindowActiveConfiguration()) == path) {
            m_tree->setCurrentItem(item);
            if (ensureVisible)
                m_tree->ensureItemVisible(item);
            return;
        }
    }
    // The active project is searched before the whole solution, so a file that belongs to several
    // projects is selected in the active one.
    ProjectElement *element = ProjectSystem::findElementForFile(getActiveProject(),
                                                                projectwindowActiveConfiguration(), path);
    if (!element && projectSystem)
        element = ProjectSystem::findElementForFile(projectSystem->solution(),
                                                    projectwindowActiveConfiguration(), path);
    ProjectItem *item = rowOfElement(element);
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    if (ensureVisible)
        m_tree->ensureItemVisible(item);
    // A row found by the search becomes the most recent, so the next lookup of the same file ends
    // in the loop above.
    if (item->kind() == ProjectItem::FileKind)
        touchRecentItem(item);
}

// Moves the row to the front. Removing it first keeps each row in the list at most once, which
// forgetRecentItems() relies on when it removes a single entry. Generated output rows are kept out
// because rebuilds delete and remake them.
void ProjectWindow::touchRecentItem(ProjectItem *item)
{
    if (!item || item->kind() == ProjectItem::OutputFileKind)
        return;
    m_recentItems.removeAll(item);
    m_recentItems.prepend(item);
}

void ProjectWindow::forgetRecentItems(ProjectItem *item)
{
    if (!item)
        return;
    // The children are forgotten with their parent, since taking a folder or project out of the
    // tree takes their rows along.
    for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
        forgetRecentItems(dynamic_cast<ProjectItem *>(child));
    m_recentItems.removeOne(item);
}

Q3Action *ProjectWindow::hostAction(const QString &name) const
{
    if (!mainWindow)
        return nullptr;
    // Searches direct children only. The class is tested by name with inherits(), and that test is
    // what makes the static_cast valid.
    for (QObject *child : mainWindow->children())
        if (child->objectName() == name && child->inherits("Q3Action"))
            return static_cast<Q3Action *>(child);
    return nullptr;
}

// Makes this row the only bold one, selects it and tells the main window. A null item changes
// nothing: the earlier active project stays. Callers that must drop it, such as
// removeSelectedItem(), reset m_activeProject themselves first.
void ProjectWindow::setActiveProjectItem(ProjectItem *item)
{
    if (!item)
        return;
    if (m_activeProject)
        m_activeProject->setBold(false);
    m_activeProject = item;
    item->setBold(true);
    m_tree->setCurrentItem(item);
    m_tree->ensureItemVisible(item);
    if (mainWindow)
        mainWindow->activeProjectChanged(item->element());
    // The build commands carry the project's name in their menu text. A row without an element
    // gives an empty name, so the name of the previous project does not linger.
    const QString name = item->element() ? item->element()->name() : QString();
    for (const char *command : { "BuildProject", "RebuildProject" })
        if (auto *action = qobject_cast<ZorvanAction *>(hostAction(QLatin1String(command))))
            action->setMenuTextWithName(name);
}

void ProjectWindow::setActiveProjectByName(const QString &name)
{
    if (!name.isEmpty()) {
        // Tries the solution's elements first, then the row texts. An empty or unknown name falls
        // through to the first project row in the tree, and if there is none the active project
        // stays unchanged.
        ProjectElement *project =
            projectSystem ? ProjectSystem::findProject(projectSystem->solution(), name) : nullptr;
        if (ProjectItem *item = rowOfElement(project)) {
            setActiveProjectItem(item);
            return;
        }
        // Rows without elements (made by tools) are found by their text.
        for (ProjectItem *item : allItems())
            if (item->kind() == ProjectItem::ProjectKind && item->text(0) == name) {
                setActiveProjectItem(item);
                return;
            }
    }
    setActiveProjectItem(findItemOfKind(m_tree->firstChild(), ProjectItem::ProjectKind));
}

void ProjectWindow::setActiveProject()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item)
        item = findItemOfKind(m_tree->firstChild(), ProjectItem::ProjectKind);
    if (!item)
        return;
    setActiveProjectItem(item);
    item->setOpen(true);
}

ProjectElement *ProjectWindow::getActiveProject() const
{
    return m_activeProject ? m_activeProject->element() : nullptr;
}

ProjectElement *ProjectWindow::findFileElement(const QString &path) const
{
    const Path file(path);
    // Compares the recent file rows first and searches the whole solution only if none matches.
    // Unlike selectFileItem() this changes neither the selection nor the order of the recent rows.
    for (ProjectItem *item : m_recentItems) {
        ProjectElement *element = item->element();
        if (element && element->kind == ProjectElement::File
            && ProjectSystem::elementPath(element, projectwindowActiveConfiguration()) == file)
            return element;
    }
    return projectSystem ? ProjectSystem::findElementForFile(projectSystem->solution(),
                                                             projectwindowActiveConfiguration(), file)
                         : nullptr;
}

ProjectItem *ProjectWindow::findItemOfKind(Q3ListViewItem *first, int kind)
{
    // Checks the whole level before going below it, so a project beside the given row wins over
    // one nested deeper in an earlier sibling. Null as the first row gives null.
    for (Q3ListViewItem *item = first; item; item = item->nextSibling()) {
        auto *row = dynamic_cast<ProjectItem *>(item);
        if (row && row->kind() == kind)
            return row;
    }
    for (Q3ListViewItem *item = first; item; item = item->nextSibling())
        if (ProjectItem *found = findItemOfKind(item->firstChild(), kind))
            return found;
    return nullptr;
}

ProjectItem *ProjectWindow::findItemByNamePath(Q3ListViewItem *first, const QStringList &names,
                                               int index)
{
    if (index < 0 || index >= names.size())
        return nullptr;
    for (Q3ListViewItem *item = first; item; item = item->nextSibling()) {
        auto *row = dynamic_cast<ProjectItem *>(item);
        // Follows the names one level at a time: Sol, App, src first needs a row Sol, then App
        // among its children, then src below that. Rows without an element are skipped, and the
        // first row with a matching name is the only one followed.
        if (!row || !row->element() || row->element()->name() != names[index])
            continue;
        if (index == names.size() - 1)
            return row;
        return findItemByNamePath(row->firstChild(), names, index + 1);
    }
    return nullptr;
}

// Climbs from other to the root, so the cost is the depth and not the size of the subtree. A row
// counts as its own descendant, and a null other gives false.
bool ProjectWindow::isItemOrDescendant(const Q3ListViewItem *item, const Q3ListViewItem *other)
{
    for (; other; other = other->parent())
        if (other == item)
            return true;
    return false;
}

ProjectItem *ProjectWindow::enclosingProjectItem(ProjectItem *item) const
{
    ProjectItem *top = nullptr;
    for (auto *row = item; row; row = dynamic_cast<ProjectItem *>(row->parent())) {
        if (row->kind() == ProjectItem::ProjectKind)
            return row;
        top = row;
    }
    // No project lies above the row, as for a solution, so the first one below the topmost
    // ancestor is taken instead.
    return top ? findItemOfKind(top->firstChild(), ProjectItem::ProjectKind) : nullptr;
}

void ProjectWindow::collapseTo(int kind)
{
    // Everything is closed first, then the ancestors of each row of the kind are opened. The rows
    // themselves stay closed unless they contain another of that kind: with folder B in folder A,
    // A opens and B does not.
    for (ProjectItem *item : allItems())
        item->setOpen(false);
    for (ProjectItem *item : allItems())
        if (item->kind() == kind)
            for (Q3ListViewItem *up = item->parent(); up; up = up->parent())
                up->setOpen(true);
    // The selected row may now be hidden in a closed branch, so the selection moves to the top
    // row.
    if (Q3ListViewItem *first = m_tree->firstChild()) {
        m_tree->setCurrentItem(first);
        m_tree->ensureItemVisible(first);
    }
}

void ProjectWindow::collapseToSolutions() { collapseTo(ProjectItem::SolutionKind); }
void ProjectWindow::collapseToProjects() { collapseTo(ProjectItem::ProjectKind); }
void ProjectWindow::collapseToFolders() { collapseTo(ProjectItem::FolderKind); }
void ProjectWindow::collapseToFiles() { collapseTo(ProjectItem::FileKind); }

// ---- command state ----

bool ProjectWindow::canCopy() const
{
    ProjectItem *item = selectedItem();
    if (!item || !item->element() || !isModifiableWithSolution(item->element()))
        return false;
    // A linked solution moves as a whole; the loaded one does not.
    if (item->kind() == ProjectItem::SolutionKind)
        return item->element()->imported;
    // The range test relies on the order of the kinds in the enumeration, with project, folder and
    // file next to each other. A kind inserted between them would become copyable; the same test
    // guards pasting and removing.
    return item->kind() >= ProjectItem::ProjectKind && item->kind() <= ProjectItem::FileKind;
}

bool ProjectWindow::selectionModifiable() const
{
    return isModifiableWithSolution(selectedElement());
}

bool ProjectWindow::canPaste() const
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || !m_clipboardElement || item->kind() == ProjectItem::PropertyKind
        || item->kind() == ProjectItem::ConfigurationKind)
        return false;
    const int clip = m_clipboardElement->kind;
    // A solution takes only projects. Projects, folders and files take only folders and files, so
    // a project cannot end up inside another one.
    if (item->kind() == ProjectItem::SolutionKind)
        return clip == ProjectElement::Project;
    return (item->kind() >= ProjectItem::ProjectKind && item->kind() <= ProjectItem::FileKind)
        && (clip == ProjectElement::Folder || clip == ProjectElement::File);
}

bool ProjectWindow::canRename() const
{
    ProjectItem *item = selectedItem();
    // Everything up to the folder kind can be renamed here, which again depends on the
    // enumeration's order; files come after it and are excluded.
    return item && item->kind() <= ProjectItem::FolderKind && item->element()
        && isModifiableWithSolution(item->element());
}

bool ProjectWindow::canDelete() const
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item)
        return false;
    switch (item->kind()) {
    case ProjectItem::SolutionKind:
        // Only a linked solution can be deleted. The loaded one is refused, as
        // removeSelectedItem() also refuses it.
        return item->element() && item->element()->imported
            && isModifiableWithSolution(item->element());
    case ProjectItem::ProjectKind:
    case ProjectItem::FolderKind:
    case ProjectItem::FileKind:
        return item->element() && isModifiableWithSolution(item->element());
    case ProjectItem::PropertyKind:
    case ProjectItem::ConfigurationKind:
        return true;
    default:
        return false;
    }
}

bool ProjectWindow::newFileAllowed() const
{
    ProjectItem *item = selectedItem();
    if (!item || !item->element())
        return false;
    if (item->kind() == ProjectItem::ProjectKind)
        return true;
    // A dynamic folder's files come from the disk alone.
    return item->kind() == ProjectItem::FolderKind
        && !(projectSystem && projectSystem->isDynamicFolder(item->element()));
}

void ProjectWindow::refresh()
{
    refresh(false);
}

void ProjectWindow::refresh(bool)
{
    auto *current = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (mainWindow) {
        if (!current)
            mainWindow->setContextProject(nullptr);
        else if (current->element())
            mainWindow->setContextProject(current->element());
        else
            mainWindow->setContextLocation(Bookmark(current->getPath(), -1, -1));
    }
    ProjectItem *inCharge = current;
    if (inCharge && (inCharge->kind() == ProjectItem::PropertyKind
                     || inCharge->kind() == ProjectItem::ConfigurationKind)) {
        // Property and configuration rows stand for the element they hang from, so the climb goes
        // past the options row to the first row of file kind or lower. The element commands then
        // stay usable while one of its options is selected.
        do
            inCharge = dynamic_cast<ProjectItem *>(inCharge->parent());
        while (inCharge && inCharge->kind() > ProjectItem::FileKind);
    }
    ProjectElement *element = inCharge ? inCharge->element() : nullptr;
    const bool modifiable = isModifiableWithSolution(element);
    // An action the host does not offer is passed over silently, so the same list of names works
    // with any main window.
    const auto enable = [this](const char *name, bool on) {
        if (Q3Action *action = hostAction(QLatin1String(name)))
            action->setEnabled(on);
    };
    enable("ProjectProperties", modifiable);
    enable("ProjectDeleteElement", modifiable && canDelete());
    enable("ProjectNewFile", modifiable && newFileAllowed());
    const bool activeProject = modifiable && getActiveProject();
    enable("BuildProject", activeProject);
    enable("RebuildProject", activeProject);
    // The edit commands are touched only while the focus is in this window. Another window with
    // the focus, such as an editor, would otherwise have its own state for them overwritten.
    if (hasFocus() || m_tree->hasFocus() || m_tree->viewport()->hasFocus()) {
        enable("EditCut", canCut());
        enable("EditCopy", canCopy());
        enable("EditPaste", canPaste());
        enable("EditRename", canRename());
        enable("EditDelete", canDelete());
        enable("EditRemove", canDelete());
        enable("EditUndo", canUndo());
        enable("EditRedo", canRedo());
    }
    // During a build the build command is left as it is. At other times it carries a file's name
    // if the file has its own build step; a folder enables it without a name.
    if (mainWindow && mainWindow->debugState() != ZorvanWindow::Building) {
        if (auto *action = qobject_cast<ZorvanAction *>(hostAction(QStringLiteral("BuildSelection")))) {
            const bool ownStep = element && element->kind == ProjectElement::File && projectSystem
                && projectSystem->hasOwnBuildStep(element, projectwindowActiveConfiguration());
            action->setMenuTextWithName(ownStep ? element->name() : QString());
            action->setEnabled(ownStep || (element && element->kind == ProjectElement::Folder));
        }
    }
    if (mainWindow)
        mainWindow->updateDebugActions();
    if (current)
        current->repaint();
    emit refreshed();
}

// ---- structural edits ----

bool ProjectWindow::isDetached(const ProjectItem *item) const
{
    for (const Detached &entry : m_detached)
        if (entry.item.get() == item)
            return true;
    return false;
}

void ProjectWindow::appendUndoRecord(const UndoRecord &record)
{
    m_undoList.append(record);
}

// Takes the row out of the tree and its element out of its parent element, then hands both to
// m_detached. From here on that entry is their only owner, and plain pointers in undo records stay
// valid as long as it exists.
void ProjectWindow::detachItem(ProjectItem *parent, ProjectItem *item)
{
    if (parent)
        parent->takeItem(item);
    else
        m_tree->takeItem(item);
    std::unique_ptr<ProjectElement> element;
    if (ProjectElement *e = item->element()) {
        if (ProjectElement *up = e->parentElement())
            ProjectSystem::detachElement(up, e);
        element.reset(e);
    }
    m_detached.push_back(Detached { std::move(element), std::unique_ptr<ProjectItem>(item) });
}

void ProjectWindow::attachItem(ProjectItem *parent, ProjectItem *item)
{
    for (auto it = m_detached.begin(); it != m_detached.end(); ++it) {
        if (it->item.get() != item)
            continue;
        // Both pointers are released before the entry is erased; the erase would otherwise delete
        // the row and element about to be put back. A row that has no entry here is not detached,
        // and the call does nothing.
        it->item.release();
        ProjectElement *element = it->element.release();
        m_detached.erase(it);
        if (parent) {
            parent->insertItem(item);
            if (element && parent->element())
                parent->element()->appendChild(element); // goes last, marks the parent modified
        } else {
            m_tree->insertItem(item);
        }
        // The project system's map of projects has to take in a project or solution that came
        // back. Folders and files do not affect it.
        if (projectSystem && element
            && (element->kind == ProjectElement::Project || element->kind == ProjectElement::Solution))
            projectSystem->mapProjects();
        return;
    }
}

bool ProjectWindow::isLoadedSolutionRow(const ProjectItem *item) const
{
    if (!item)
        return false;
    // Two tests, because a top-level solution row may have no element, and the root element is
    // recognised wherever its row is.
    if (item->kind() == ProjectItem::SolutionKind && !item->parent())
        return true;
    return projectSystem && item->element() && item->element() == projectSystem->solution();
}

void ProjectWindow::removeSelectedItem()
{
    ProjectItem *item = selectedItem();
    // The loaded solution's row holds the project system's root: taken out,
    // the root would be owned twice and deleted twice when the solution
    // closes. Only the close command ends it.
    if (!item || isLoadedSolutionRow(item))
        return;
    if (m_tree->isRenaming())
        m_tree->setFocus(); // the editor's focus loss ends the rename first
    ProjectElement *element = item->element();
    const int kind = item->kind();
    if (kind >= ProjectItem::ProjectKind && kind <= ProjectItem::FileKind && element) {
        // The outputs are cleaned while the element is still in its project, since their names are
        // worked out from it. The project's output is flagged too, because it was built from what
        // is now being removed.
        cleanElementOutputs(element, true);
        ProjectElement *project = element->nearest(ProjectElement::Project);
        setRefreshFlags(rowOfElement(project), ProjectItem::OutputRefresh);
    }
    // Picks the row to select afterwards: the next sibling, else the row below, else the row
    // above. An open item has its own children below it, and these leave with it, so such a row is
    // rejected. This must be settled while the item is still in the tree.
    Q3ListViewItem *next = item->nextSibling();
    if (!next)
        next = item->itemBelow();
    if (!next || isItemOrDescendant(item, next))
        next = item->itemAbove();
    auto *parent = dynamic_cast<ProjectItem *>(item->parent());
    // Worked out before the detaching, because afterwards the chain of parents is cut. The active
    // project counts as held if it is the row itself or lies anywhere below it, as in a linked
    // solution.
    const bool holdsActive = m_activeProject && isItemOrDescendant(item, m_activeProject);
    forgetRecentItems(item);
    if (holdsActive) {
        m_activeProject->setBold(false);
        m_activeProject = nullptr;
    }
    // Taken out of the model, not deleted: undo puts it back.
    if (projectSystem && element && element != projectSystem->solution())
        projectSystem->removeItem(element, false);
    detachItem(parent, item);
    m_undoList.append(UndoRecord { parent, item, QString(), UndoRecord::Removal });
    if (kind == ProjectItem::ProjectKind && parent)
        parent->setCaption();
    if (kind == ProjectItem::SolutionKind || kind == ProjectItem::ProjectKind) {
        // Another project takes over only if the active one was removed. With no project left the
        // lookup gives null and there is no active project.
        if (holdsActive)
            setActiveProjectItem(findItemOfKind(m_tree->firstChild(), ProjectItem::ProjectKind));
    } else if (next) {
        m_tree->setCurrentItem(next);
    }
    if (mainWindow)
        mainWindow->resetDebugState();
    refresh(false);
}

void ProjectWindow::applyRecord(UndoRecord &record, bool undoing)
{
    switch (record.kind) {
    case UndoRecord::Removal:
    case UndoRecord::Insertion: {
        // Undoing a removal and redoing an insertion put the row back.
        const bool putBack = (record.kind == UndoRecord::Removal) == undoing;
        if (putBack)
            attachItem(record.first, record.second);
        else
            detachItem(record.first, record.second);
        if (record.first)
            record.first->setCaption();
        break;
    }
    case UndoRecord::Rename: {
        ProjectElement *element = record.first ? record.first->element() : nullptr;
        if (!element)
            break;
        // The record swaps its name with the element's, so one record serves both directions.
        // After a rename from a to b it holds a; undo sets a and keeps b, and redo sets b and
        // keeps a.
        const QString kept = element->name();
        element->setProperty(QStringLiteral("Name"), record.name);
        element->modified = true;
        record.first->setCaption();
        record.name = kept;
        break;
    }
    default:
        break;
    }
}

void ProjectWindow::undo()
{
    if (m_undoList.isEmpty())
        return;
    // Works on a copy and stores it on the other list only after it was applied, because applying
    // a rename changes the name inside the record.
    UndoRecord record = m_undoList.takeLast();
    applyRecord(record, true);
    m_redoList.append(record);
    refresh(false);
}

void ProjectWindow::redo()
{
    if (m_redoList.isEmpty())
        return;
    UndoRecord record = m_redoList.takeLast();
    applyRecord(record, false);
    m_undoList.append(record);
    refresh(false);
}

void ProjectWindow::rename()
{
    if (ProjectItem *item = selectedItem())
        item->startRename(0);
}

// ---- opening and running ----

void ProjectWindow::openWithModifiers(ProjectItem *item, Qt::KeyboardModifiers modifiers)
{
    // Compares the whole modifier set, so Shift together with Ctrl does not count as Shift. Shift
    // is finished here even if no external editor is set up: the file does not open in the normal
    // one instead.
    if (modifiers == Qt::ShiftModifier) {
        if (mainWindow && mainWindow->externalEditorSpecified() && item
            && item->kind() == ProjectItem::FileKind)
            mainWindow->openWithExternalEditor(Path(item->getNativePath()));
        return;
    }
    // Opening a project row means making it active, which is refused while a debug context exists.
    if (item && item->kind() == ProjectItem::ProjectKind) {
        if (!mainWindow || !mainWindow->hasDebugContext())
            setActiveProjectItem(item);
        return;
    }
    open();
}

void ProjectWindow::returnPressed(Q3ListViewItem *)
{
    openWithModifiers(selectedItem(), QApplication::keyboardModifiers());
}

void ProjectWindow::doubleClicked(Q3ListViewItem *)
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() == ProjectItem::ConfigurationKind)
        return;
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // Shift skips the choice by kind below. openWithModifiers() then acts on file rows only, so a
    // Shift double-click on a property row does not open its editor.
    if (modifiers == Qt::ShiftModifier) {
        openWithModifiers(item, modifiers);
        return;
    }
    switch (item->kind()) {
    case ProjectItem::ProjectKind:
    case ProjectItem::FileKind:
    case ProjectItem::OutputFileKind:
        openWithModifiers(item, Qt::NoModifier);
        break;
    case ProjectItem::PropertyKind:
        if (!mainWindow || !mainWindow->hasDebugContext())
            editPropertyRow(item);
        break;
    default:
        break;
    }
}

void ProjectWindow::open()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (item && item->kind() != ProjectItem::PropertyKind
        && item->kind() != ProjectItem::ConfigurationKind)
        openItem(item);
}

void ProjectWindow::openItem(ProjectItem *item)
{
    if (!item || (item->kind() != ProjectItem::FileKind && item->kind() != ProjectItem::OutputFileKind))
        return;
    const QString path = item->getNativePath();
    if (path.isEmpty())
        return;
    // The row counts as recently used even if there is no main window to open it. Generated output
    // files are left out.
    if (item->kind() == ProjectItem::FileKind)
        touchRecentItem(item);
    if (!mainWindow)
        return;
    if (ProjectElement *element = item->element()) {
        // The element may name the editor it opens with.
        QString kind;
        // The property is read only if the project system knows its class. Otherwise kind stays
        // empty and the main window is asked without an editor kind.
        if (projectSystem && projectSystem->findPropertyClass(projectwindowOpenWithPropertyName))
            element->configurationValue(QStringLiteral("Common"), projectwindowOpenWithPropertyName, kind);
        mainWindow->openFile(Path(path), kind);
        return;
    }
    // Rows without an element are generated files, for which only the name can decide: an html
    // file goes to the browser view, others open by their type.
    const QString extension = QFileInfo(path).completeSuffix().toLower();
    if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        mainWindow->openFile(Path(path), QStringLiteral("Web Browser"));
    else
        mainWindow->openFile(Path(path), 0);
}

void ProjectWindow::openAll()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (item && item->kind() != ProjectItem::PropertyKind
        && item->kind() != ProjectItem::ConfigurationKind)
        openAllBelow(item->firstChild());
}

void ProjectWindow::openAllBelow(Q3ListViewItem *first)
{
    for (Q3ListViewItem *item = first; item; item = item->nextSibling()) {
        // Each row is offered to openItem(), which ignores null and rows that are not files, so
        // folders need no test here. Their children are visited next, whether the folder is
        // expanded or not.
        openItem(dynamic_cast<ProjectItem *>(item));
        openAllBelow(item->firstChild());
    }
}

void ProjectWindow::openInExplorer()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() == ProjectItem::PropertyKind
        || item->kind() == ProjectItem::ConfigurationKind || item->getNativePath().isEmpty())
        return;
    showInExplorer(Path(item->getNativePath()));
}

void ProjectWindow::openFileFromProperty()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() != ProjectItem::PropertyKind || !item->propertyValue() || !projectSystem)
        return;
    auto *parent = dynamic_cast<ProjectItem *>(item->parent());
    if (!parent)
        return;
    // Under a configuration row that row's text is the configuration's name. A property hanging
    // anywhere else belongs to the common configuration, which can be shown without a row of its
    // own.
    const QString configuration = parent->kind() == ProjectItem::ConfigurationKind
        ? parent->text(0)
        : commonConfiguration();
    // The class is looked up again by name, so the function goes on only if the project system
    // still knows it.
    const PropertyClass *cls = item->propertyValue()->propertyClass()
        ? projectSystem->findPropertyClass(item->propertyValue()->propertyClass()->name())
        : nullptr;
    if (!cls)
        return;
    // Climbs past configuration and options rows, which have no element, to the first row that has
    // one; the property belongs to it.
    for (auto *up = parent; up; up = dynamic_cast<ProjectItem *>(up->parent()))
        if (up->element()) {
            openPropertyFile(up->element(), cls, configuration);
            return;
        }
}

void ProjectWindow::openPropertyFile(ProjectElement *element, const PropertyClass *propertyClass,
                                     const QString &configuration)
{
    if (!element || !projectSystem)
        return;
    // Macros are replaced before the test for a relative path, since a macro may expand to an
    // absolute one.
    QString value = projectSystem->replaceMacros(
        element, projectSystem->propertyValue(element, propertyClass, configuration), configuration);
    if (value.isEmpty())
        return;
    if (QFileInfo(value).isRelative()) {
        // A project's setting is relative to the project's folder; one of a
        // solution (no project above it) to the solution's folder.
        QString base = ProjectSystem::elementDirectory(element);
        // With the folder /work/app the value tools/init.js becomes /work/app/tools/init.js.
        // Without a folder the value is passed on as it is.
        value = base.isEmpty() ? value : base + QLatin1Char('/') + value;
    }
    if (mainWindow)
        mainWindow->openFile(Path(value), 0);
}

void ProjectWindow::run()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (item && item->kind() == ProjectItem::FileKind && mainWindow)
        mainWindow->runFile(Path(item->getNativePath()));
}

void ProjectWindow::runScript()
{
    run();
}

void ProjectWindow::edit()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (item && item->kind() == ProjectItem::FileKind && mainWindow)
        mainWindow->editFile(Path(item->getNativePath()), true);
}

void ProjectWindow::quickView()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() != ProjectItem::FileKind || !mainWindow)
        return;
    // Nothing is moved if the file could not be opened as text. With no opposite group the editor
    // stays in its place and still gets the focus.
    CodeEdit *editor = mainWindow->openTextFile(Path(item->getNativePath()), 0);
    if (!editor)
        return;
    // The group opposite the editors serves as the quick-view group.
    if (WindowGroup *group = mainWindow->oppositeEditorGroup())
        group->addWidget(editor, WindowGroup::Focused);
    mainWindow->focusWindow(editor);
}

void ProjectWindow::dynamicFolderProperties()
{
    if (!projectSystem)
        return;
    const PropertyClass *cls = projectSystem->roleClass(ProjectSystem::DynamicFolderPathRole);
    DynamicFolderPropertyValue value(const_cast<PropertyClass *>(cls), selectedElement());
    // The editor works on a pointer to the local value. That holds because exec() returns only
    // when the dialog is done, and the editor is destroyed before the value.
    DynamicFolderEditor editor(&value, this);
    editor.exec();
}

void ProjectWindow::currentChanged(Q3ListViewItem *)
{
    refresh(false);
}

void ProjectWindow::contextMenuRequested(Q3ListViewItem *, const QPoint &, int) { }


// ---- property commands ----

void ProjectWindow::editPropertyRow(ProjectItem *item)
{
    PropertyValue *value = item ? item->propertyValue() : nullptr;
    if (!value)
        return;
    QString text;
    bool accepted = false;
    // The edit works on a separate text and reports through accepted whether it counts, so a
    // cancelled edit leaves the stored value alone.
    value->edit(text, accepted);
    if (!accepted)
        return;
    // The row reads the stored value whenever it shows it.
    value->setValue(text);
    item->repaint();
    m_tree->triggerUpdate();
    refresh(false);
}

void ProjectWindow::editProperty()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (item && item->kind() == ProjectItem::PropertyKind)
        editPropertyRow(item);
}

void ProjectWindow::stepProperty(bool forward)
{
    Q3ListViewItem *current = m_tree->currentItem();
    Q3ListViewItem *found = nullptr;
    if (forward) {
        // Forward begins after the current row, or at the first row if there is none, and stops at
        // the first property row.
        for (Q3ListViewItem *item = current ? nextInTree(current) : m_tree->firstChild(); item;
             item = nextInTree(item)) {
            auto *row = dynamic_cast<ProjectItem *>(item);
            if (row && row->kind() == ProjectItem::PropertyKind) {
                found = row;
                break;
            }
        }
    } else {
        // Rows have no direct step backwards, so this walks from the top and remembers the last
        // property row before the current one. With property rows at places 3, 7 and 9 and the
        // current row at 9, found ends as 7. Without a current row it ends at the last one in the
        // tree.
        for (Q3ListViewItem *item = m_tree->firstChild(); item && item != current;
             item = nextInTree(item)) {
            auto *row = dynamic_cast<ProjectItem *>(item);
            if (row && row->kind() == ProjectItem::PropertyKind)
                found = row;
        }
    }
    if (!found) {
        if (mainWindow)
            mainWindow->showMessage(forward ? QStringLiteral("No more options")
                                            : QStringLiteral("No previous options"));
        return;
    }
    // The walk includes collapsed branches, so all ancestors are opened first or the selected row
    // would stay hidden.
    for (Q3ListViewItem *up = found->parent(); up; up = up->parent())
        up->setOpen(true);
    m_tree->setCurrentItem(found);
    m_tree->setSelected(found, true);
    m_tree->ensureItemVisible(found);
}

void ProjectWindow::nextProperty()
{
    stepProperty(true);
}

void ProjectWindow::previousProperty()
{
    stepProperty(false);
}

// Ownership goes in and comes back out with the list unchanged; the element and configuration play
// no part.
std::unique_ptr<PropertyValueList>
ProjectWindow::filterPropertyValues(std::unique_ptr<PropertyValueList> values, ProjectElement *,
                                    const QString &)
{
    return values;
}

void ProjectWindow::focusProperties()
{
    refresh(false);
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() == ProjectItem::ConfigurationKind || !item->element()
        || !m_propertyDialog || !projectSystem)
        return;
    // Taken before the dialog opens, as the mark that separates this dialog's changes from older
    // ones in the change log.
    const QDateTime start = QDateTime::currentDateTime();
    const auto changed = [&] {
        setRefreshFlags(item, ProjectItem::PropertyGroupRefresh);
        if (mainWindow)
            mainWindow->checkPackageDependencies();
    };
    // Accepting keeps the changes and only refreshes. Otherwise the changes are already in the
    // project system and have to be taken back below, if the user agrees.
    if (m_propertyDialog(item->element(), projectwindowActiveConfiguration())) {
        changed();
        return;
    }
    const QList<PropertyChange> &log = projectSystem->changeLog();
    // The log's first entry is taken as the latest, so if that one is older than the dialog,
    // nothing was changed and no question is asked.
    if (log.isEmpty() || log.first().time < start)
        return;
    PropertyValue *confirm = environmentSettings
        ? environmentSettings->projectTree.confirmForgetChanges
        : nullptr;
    // While the option is off the box is not shown and the answer is Yes.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, this, QString(), QStringLiteral("Confirm forget changes"),
        QStringLiteral("Are you sure you wish to forget changes?"),
        int(ZorvanDialog::Yes) | ZorvanDialog::AnswerWhenFalse,
        int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton, 0, confirm);
    // Any answer but Yes keeps the changes. No is both the default and the Escape button, so
    // closing the box by reflex does not discard work.
    if (answer != ZorvanDialog::Yes)
        return;
    projectSystem->revertPropertyChangesSince(start);
    changed();
}

void ProjectWindow::editProjectFileAsText()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() == ProjectItem::PropertyKind
        || item->kind() == ProjectItem::ConfigurationKind)
        return;
    // Climbs to the root without stopping at the first solution, so for a row in a linked solution
    // the outer solution's file is opened as well. Each is saved first so that the text shows the
    // current state; if saving fails, that file is not opened.
    for (auto *up = item; up; up = dynamic_cast<ProjectItem *>(up->parent())) {
        ProjectElement *element = up->element();
        if (!element || element->kind != ProjectElement::Solution)
            continue;
        if (!saveSolution())
            continue;
        if (mainWindow)
            mainWindow->openTextFile(ProjectSystem::elementPath(element, projectwindowActiveConfiguration()), 0);
    }
}

// ---- session ----

void ProjectWindow::clearSessionState() { }

namespace {

// Joins the element names from the top down, such as Sol;App;src, the form that readSessionState()
// splits again. One row without an element on the way makes the whole path empty, because
// findItemByNamePath() could not follow it.
QString namePath(Q3ListViewItem *item)
{
    QStringList names;
    for (auto *row = dynamic_cast<ProjectItem *>(item); row;
         row = dynamic_cast<ProjectItem *>(row->parent())) {
        if (!row->element())
            return QString();
        names.prepend(row->element()->name());
    }
    return names.join(QLatin1Char(';'));
}

} // namespace

void ProjectWindow::writeSessionState(QDomDocument &document, QDomElement &element,
                                      const QString &)
{
    for (ProjectItem *item : allItems()) {
        if (!item->isOpen() || !item->element())
            continue;
        QDomElement open = document.createElement(QStringLiteral("OpenItem"));
        open.setAttribute(QStringLiteral("name"), namePath(item));
        element.appendChild(open);
    }
    // A current row without a usable path, such as one below an options row, is not stored, and
    // reading then leaves the selection alone.
    if (Q3ListViewItem *current = m_tree->currentItem()) {
        const QString path = namePath(current);
        if (!path.isEmpty())
            element.setAttribute(QStringLiteral("current"), path);
    }
}

void ProjectWindow::readSessionState(QDomDocument &, QDomElement &element, const QString &)
{
    if (element.isNull())
        return;
    // The stored rows are the ones the user had open: the others close.
    for (ProjectItem *item : allItems())
        if (item->isOpen())
            item->setOpen(false);
    // Caps what a session file can make the tree do.
    int remaining = 100000;
    for (QDomElement open = element.firstChildElement(QStringLiteral("OpenItem"));
         !open.isNull() && remaining-- > 0; open = open.nextSiblingElement(QStringLiteral("OpenItem"))) {
        // Each stored path is looked up from the top of the tree. One whose row has been renamed
        // or removed since finds nothing and is passed over.
        const QStringList names = open.attribute(QStringLiteral("name")).split(QLatin1Char(';'));
        if (ProjectItem *item = findItemByNamePath(m_tree->firstChild(), names, 0))
            item->setOpen(true);
    }
    // The current row is set after the branches have been opened, so that scrolling to it uses the
    // final layout.
    const QString current = element.attribute(QStringLiteral("current"));
    if (!current.isEmpty())
        if (ProjectItem *item = findItemByNamePath(m_tree->firstChild(),
                                                   current.split(QLatin1Char(';')), 0)) {
            m_tree->setCurrentItem(item);
            m_tree->ensureItemVisible(item);
        }
}
