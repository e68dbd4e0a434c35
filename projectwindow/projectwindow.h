// The project explorer: the loaded solution as a sorted tree of project
// items that follows the model in the background (two refresh lists worked
// off by a 0 ms timer, visible rows first), opening solution files and
// packaged solutions, closing, saving and reloading them, the active
// project, the current item and the structural edit commands with undo.
#pragma once

#include "foundation/path.h"
#include "mainwindow/sessionparticipant.h"
#include "mainwindow/zorvandockwindow.h"
#include "projectwindow/cmakelistssection.h"
#include "projectwindow/projectitemlist.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/vcsrecords.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class NewFileDialog;
class NewFileTemplate;
class ProjectElement;
class ProjectPlaceSources;
class PlaceSources;
class ProjectItem;
class ProjectLoadProgressInterface;
class PropertyClass;
class PropertyValueList;
class Q3Action;
class Q3ListViewItem;
class QAction;
class QLineEdit;
class QUrl;
class QDropEvent;
class QMimeData;
class ZorvanListView;

// The source-control side of the refresh loop, installed from above.
class ProjectWindowSourceControl
{
public:
    virtual ~ProjectWindowSourceControl() = default;
    virtual bool statusThreadIdle() const = 0;
    // Refreshes the row's status; clears its source-control flag.
    virtual void refreshItem(ProjectItem *item) = 0;
    // Both lists ran empty: a finished status refresh is reported.
    virtual void queuesEmptied() = 0;
    // A reloaded solution's folder: source control is looked for again.
    virtual void solutionReloaded(const QString &folder) { Q_UNUSED(folder); }
    // The solution is closing: what source control knew of it goes, before
    // its rows do.
    virtual void solutionClosed() { }
};

class ProjectWindow : public ZorvanDockWindow, public SessionParticipant
{
    Q_OBJECT
    Q_PROPERTY(bool canCut READ canCut)
    Q_PROPERTY(bool canCopy READ canCopy)
    Q_PROPERTY(bool canPaste READ canPaste)
    Q_PROPERTY(bool canRename READ canRename)
    Q_PROPERTY(bool canDelete READ canDelete)
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)
public:
    // One step of the tree's edit history.
    struct UndoRecord
    {
        enum Kind { Removal = 0, Insertion = 1, Rename = 2 };
        ProjectItem *first = nullptr; // the parent, or the renamed row
        ProjectItem *second = nullptr; // the child of a removal or insertion
        QString name; // a rename's other name
        int kind = Removal;
    };

    explicit ProjectWindow(QWidget *parent = nullptr);
    ~ProjectWindow() override;

    ProjectListView *tree() const { return m_tree; }
    QTimer *statusRefreshTimer() { return &m_refreshTimer; }
    QTimer *filterTimer() { return &m_filterTimer; }
    QAction *sourceControlFilterAction() const { return m_sourceControlFilterAction; }
    void setSourceControl(ProjectWindowSourceControl *sourceControl)
    {
        m_sourceControl = sourceControl;
    }
    bool sourceControlActive() const { return vcsActive; }
    ProjectWindowSourceControl *sourceControl() const { return m_sourceControl; }
    // Whether the selected element and its solution may be changed.
    bool selectionModifiable() const;

    // Opening. A packaged solution is unpacked into a folder the user
    // chooses and the path becomes the solution file chosen there. False
    // when the open was cancelled or the load failed (reported to the user).
    bool openSolution(QString &path, ProjectLoadProgressInterface *progress,
                      bool clearBuildLog);
    ProjectItem *buildItems(ProjectElement *first, ProjectItem *parent,
                            ProjectLoadProgressInterface *progress, int total, int &count);
    static int countProjects(ProjectElement *first);
    // Opens a freshly loaded tree down to the files of each project.
    void openNewlyLoadedRows();
    // "file:line:column" at the start of the text (or after a blank, for a
    // path); -1 for what is missing. Null when no file is found.
    static const QChar *parseFileLocation(const QString &text, QString &file, int &line,
                                          int &column);
    // Rows for the file and folder children of the row's element.
    void addFileItems(ProjectItem *item);

    // Closing, saving and outside changes.
    void closeSolution();
    bool saveSolution();
    bool saveProjectItem(ProjectItem *item);
    // True when a loaded project file changed on disk; asks itself about
    // changed CMake inputs.
    bool checkExternalChanges();
    QStringList declinedCMakeInputs() const { return m_declinedCMakeInputs; }
    // Files made for compare and merge; deleted when the solution closes.
    void addTemporaryFile(const QString &path) { m_temporaryFiles.append(path); }

    // Before a build.
    void clearOutputFiles(ProjectElement *element, bool recursive);
    void rememberOutputSizes();
    // A clean build in the active configuration: of the element itself
    // (unless skipped), then of its project.
    void cleanElementOutputs(ProjectElement *element, bool skipElement);

    // The refresh lists.
    void setRefreshFlags(ProjectItem *item, int flags);
    void queueRefresh(ProjectItem *item);
    // Clears the source-control flag; a row with no flags left leaves the lists.
    void unqueue(ProjectItem *item);
    void clearQueues();
    bool queuesEmpty() const { return m_refreshList.isEmpty() && m_statusList.isEmpty(); }
    int queuedCount() const { return m_refreshList.size() + m_statusList.size(); }
    bool isOnRefreshList(const ProjectItem *item) const { return m_refreshList.contains(item); }
    bool isOnStatusList(const ProjectItem *item) const { return m_statusList.contains(item); }
    void rebuildOutputItems(ProjectItem *item);
    void rebuildPropertyGroupItems(ProjectItem *item);
    void updateOutputFileInfo(ProjectItem *item, const QString &path);
    void removeGeneratedItems(ProjectItem *item);
    void clearPropertyGroupItems(ProjectItem *item);
    void forgetRefreshItems(ProjectItem *item);
    void refreshElementTree(ProjectElement *element, bool recursive);
    void repaintItems(ProjectItem *item);
    // A row is going: off the lists, the recent rows and the active project.
    void forgetItem(ProjectItem *item);

    // Selection and queries.
    ProjectItem *selectedItem() const;
    ProjectElement *selectedElement() const;
    QList<ProjectItem *> allItems() const;
    void collectFileItems(ProjectItem *item, QMap<QString, ProjectItem *> &items) const;
    void selectFileItem(const Path &path);
    void touchRecentItem(ProjectItem *item);
    void forgetRecentItems(ProjectItem *item);
    QList<ProjectItem *> recentItems() const { return m_recentItems; }
    void setActiveProjectItem(ProjectItem *item);
    void setActiveProjectByName(const QString &name);
    ProjectItem *activeProject() const { return m_activeProject; }
    ProjectItem *getActiveProjectItem() const { return m_activeProject; }
    ProjectElement *getActiveProject() const;
    ProjectElement *findFileElement(const QString &path) const;
    static ProjectItem *findItemOfKind(Q3ListViewItem *first, int kind);
    static ProjectItem *findItemByNamePath(Q3ListViewItem *first, const QStringList &names,
                                           int index);
    static bool isItemOrDescendant(const Q3ListViewItem *item, const Q3ListViewItem *other);
    ProjectItem *enclosingProjectItem(ProjectItem *item) const;
    void collapseTo(int kind);
    void openItem(ProjectItem *item);
    void openAllBelow(Q3ListViewItem *first);
    void openPropertyFile(ProjectElement *element, const PropertyClass *propertyClass,
                          const QString &configuration);
    // Stores a folder's dynamic-folder settings and fills it again. An
    // absolute folder is stored through the first path macro that holds it,
    // else relative to the project's folder ("." for that folder itself).
    void setDynamicFolder(ProjectItem *item, const QString &path, const QString &filter,
                          bool recurse, const QString &exclude);
    // Applies the settings as given and makes the folder's rows again.
    void rebuildDynamicFolder(ProjectItem *item, const QString &path, const QString &filter,
                              bool recurse, const QString &exclude);
    // The stored form of a path: through the first path macro that holds
    // it, else relative to the folder (when one exists), else as given.
    static QString storedPathForm(const QString &path, const QString &baseFolder, bool directory);

    // The linked CMakeLists file: its managed section is read when a
    // solution opens (from the solution's "cmakelists_..." attributes), read
    // again before every change by the CMake commands and written back only
    // after a read that found the file and both markers; a refused read or a
    // failed write is shown in a box and leaves the file as it is.
    void readCMakeLists();
    bool writeCMakeLists(const Path &path);
    const CMakeListsSection &cmakeLists() const { return m_cmakeLists; }
    QString cmakeListsPath() const { return m_cmakeListsPath; }
    // The first project row at or above the item, else the topmost row reached.
    static ProjectItem *projectItemOf(ProjectItem *item);

    // Filtering: the name filter's text (set without starting the timer).
    void setFilterText(const QString &text);
    QString filterText() const;
    QAction *nameFilterAction() const { return m_nameFilterAction; }
    // The bar with the name filter's edit, made when first needed: it is
    // hidden until the filter is switched on.
    QWidget *filterBar();
    // Marks the row and its ancestors as kept and opens the path to it.
    static void markVisibleWithAncestors(ProjectItem *item);

    // Tree editing.
    ProjectElement *clipboardElement() const { return m_clipboardElement.get(); }
    QString clipboardDirectory() const { return m_clipboardDirectory; }
    static bool hasChildNamed(ProjectElement *element, const QString &name);
    // Removes one setting row and its value; empty group rows above go too.
    void removePropertyItem(ProjectItem *item);
    // Files dropped from outside (a list of addresses) or a row of this tree.
    void dropOn(ProjectItem *item, const QMimeData *data);
    // The one road from a path to a file element with its row: null when
    // nothing was added (a duplicate that quiet mode skips or the user declines).
    ProjectItem *addFileToProject(ProjectItem *target, const QString &path, bool quiet);
    void addFolderToProject(ProjectItem *target, const QString &name, const QString &directory,
                            const QString &filter, bool recurse, const QString &exclude);
    // Copies the element's file into its base folder and points the element
    // at the copy; false when nothing changed.
    bool copyFileToProjectDirectory(ProjectElement *element);
    // "//" folded, one leading and one trailing "/" removed.
    static void normaliseFolderPath(QString &path);
    // Imports: copies what the element refers to outside its project into
    // it (copyFiles), and with localiseIncludes the include folders under
    // the packages folder too; dynamic folders become ordinary ones.
    void importFiles(ProjectElement *element, bool copyFiles, bool localiseIncludes);
    // Copies the file the setting names into the element's folder and sets
    // it to "$(ProjectDir)/<name>"; false when nothing changed.
    bool importPropertyFile(ProjectElement *element, const PropertyClass *cls,
                            const QString &configuration);
    // Sets a property of the project above the element; false without one.
    bool setProjectProperty(ProjectElement *element, const PropertyClass *propertyClass,
                            const QString &configuration, const QString &value);

    // Readers of the edit commands' state.
    bool canCut() const { return canCopy(); }
    bool canCopy() const;
    bool canPaste() const;
    bool canRename() const;
    bool canDelete() const;
    bool canUndo() const { return !m_undoList.isEmpty(); }
    bool canRedo() const { return !m_redoList.isEmpty(); }
    bool newFileAllowed() const;
    const QList<UndoRecord> &undoList() const { return m_undoList; }
    const QList<UndoRecord> &redoList() const { return m_redoList; }
    bool isDetached(const ProjectItem *item) const;
    // Whether the row stands for the loaded solution (the project system's
    // root), which cut and remove refuse.
    bool isLoadedSolutionRow(const ProjectItem *item) const;
    // Records an edit made elsewhere (paste, rename in place).
    void appendUndoRecord(const UndoRecord &record);

    // Dropping on a row: dropOn with the event's data.
    virtual void itemDropped(ProjectItem *item, QDropEvent *event);
    // The format of a row dragged inside the tree.
    static QString itemMimeType() { return QStringLiteral("application/x-zorvan-project-item"); }

    // Runs the dialog of the element's properties in the configuration and
    // answers whether it ended with OK; installed by the property dialog.
    using PropertyDialogRunner = std::function<bool(ProjectElement *, const QString &)>;
    void setPropertyDialogRunner(PropertyDialogRunner runner) { m_propertyDialog = std::move(runner); }
    // The values the options dialog shows for the element in the
    // configuration; a host adds or removes its own. Unchanged here.
    virtual std::unique_ptr<PropertyValueList>
    filterPropertyValues(std::unique_ptr<PropertyValueList> values, ProjectElement *element,
                         const QString &configuration);
    // Runs the new-file dialog; by default modally. Tests install their own.
    using NewFileDialogRunner = std::function<int(NewFileDialog &)>;
    void setNewFileDialogRunner(NewFileDialogRunner runner) { m_newFileDialog = std::move(runner); }

    // Session state: the name paths of the open rows and of the current one.
    void clearSessionState() override;
    void writeSessionState(QDomDocument &document, QDomElement &element,
                           const QString &directory) override;
    void readSessionState(QDomDocument &document, QDomElement &element,
                          const QString &directory) override;

    // Source-control fields of the window.
    bool vcsActive = false;
    RepositoryInformation repository;
    SourceControlLogin login;
    bool loggedIn = false;

signals:
    void message(const QString &text);
    void warning(const QString &text);
    void progress(int step, int steps, const char *task, const char *units);
    void progress(int step, int steps, const char *task);
    void progress(int step, int steps);
    void progress(int step);
    void refreshed();

public slots:
    void fileSaved(const Path &path);
    void configurationsChanged(ProjectElement *element);
    void projectChanged(ProjectElement *project);
    void propertyChanged(ProjectElement *element, const QString &configuration,
                         const PropertyClass *propertyClass);
    void undo();
    void redo();
    void rename();
    void copy();
    void cut();
    void paste();
    void del();
    void remove();
    void itemRenamed(Q3ListViewItem *item, int column);
    void excludeFromBuild(bool exclude);
    // Asks for a folder's name and optional dynamic-folder settings and adds
    // it below the current row.
    void newFolderClicked();
    void copyFileLocally();
    void copyFullPath();
    void nameFilterToggled();
    void cancelNameFiltering();
    void startNameFiltering();
    void filterTextChanged(const QString &text);
    void filteringChanged();
    void sourceControlFilterToggled();
    void processFiltering();
    void settingChanged(const QString &name);
    void toggleFavorite();
    // The properties command is checked exactly in the "Properties"
    // perspective; its handlers do not run.
    void setPerspective(const QString &name);
    // The selected element's flag colour in "Common": a colour name, or
    // "Clear" to remove it.
    void setFlag(const QString &flag);
    void useForMemoryMap();
    void useForSectionPlacement();
    void useForLinkerScript();
    void useForRegisterDefinitions();
    void useForTargetScript();
    void useForThreadsScript();
    void reloadDynamicFolder();
    void importDynamicFolder();
    void importFileFromProperty();
    void importPackageFiles();
    void importSolution();
    void removeDynamicFolder();
    // The CMake commands act on the project row that carries the CMakeLists
    // file, found from the current row.
    void editCMakeLists();
    void editCMakeListsOptions();
    void addNewFileToCMakeLists();
    void addExistingFileToCMakeLists();
    void removeFileFromCMakeLists();
    // Shows the compiled device tree and writes the changed values to the
    // solution's overlay file; an unwritable overlay is reported and the
    // dialog stays open with the edits.
    void editDTSFile();
    // Packs the solution and the files it names below its folder into an
    // archive the user names; a failure is reported and leaves no archive.
    void packageSolution();
    // The new-file command: "C File" and "C++ File" for the current row.
    void newFile();
    void removeSelectedItem();
    void runScript();
    void setActiveProject();
    void refresh();
    void refresh(bool full);
    void collapseToSolutions();
    void collapseToProjects();
    void collapseToFolders();
    void collapseToFiles();
    void nextProperty();
    void previousProperty();
    void checkProjectChanged();
    void projectPropertiesChanged(ProjectElement *element);
    void focusProperties();
    void editProperty();
    void open();
    void openFileFromProperty();
    void openAll();
    void quickView();
    void refreshNext();
    void doubleClicked(Q3ListViewItem *item);
    void returnPressed(Q3ListViewItem *item);
    void edit();
    void run();
    void openInExplorer();
    virtual void currentChanged(Q3ListViewItem *item);
    virtual void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void editProjectFileAsText();
    void saveProjectFileAs();
    void dynamicFolderProperties();
    void repaintAll();

private:
    // Return's and Shift+double-click's body.
    void openWithModifiers(ProjectItem *item, Qt::KeyboardModifiers modifiers);
    bool unpackSolution(QString &path);
    void reportLoadFailure(const QString &path, const QString &file, const QString &message,
                           bool hasPosition, int line, int column,
                           ProjectLoadProgressInterface *progress);
    void editPropertyRow(ProjectItem *item);
    void stepProperty(bool forward);
    Q3Action *hostAction(const QString &name) const;
    void detachItem(ProjectItem *parent, ProjectItem *item);
    void attachItem(ProjectItem *parent, ProjectItem *item);
    void applyRecord(UndoRecord &record, bool undoing);
    void addRefreshChildren(ProjectItem *item);
    ProjectItem *makeElementItem(ProjectItem *parent, ProjectElement *element);
    void rebaseFiles(ProjectElement *clone, const QString &targetDirectory);
    void dropFiles(ProjectItem *target, const QList<QUrl> &urls);
    int m_sortingOff = 0;
    void setUpFiltering();
    QLineEdit *filterEdit();
    void localiseIncludeDirectories(ProjectElement *element, const QString &configuration);
    // A role of the project system, or -1 for "target_script_file".
    void useSelectedFileFor(int role, const QString &inUse);
    QWidget *m_filterBar = nullptr;
    QLineEdit *m_filterEdit = nullptr;

    ProjectListView *m_tree;
    QAction *m_nameFilterAction;
    QAction *m_sourceControlFilterAction;
    ProjectItem *m_activeProject = nullptr;
    QString m_configuration;
    QList<UndoRecord> m_undoList;
    QList<UndoRecord> m_redoList;
    // Rows taken out for undo, each with the element it stands for.
    struct Detached
    {
        // The row goes first: it still reads its element as it goes.
        std::unique_ptr<ProjectElement> element;
        std::unique_ptr<ProjectItem> item;
    };
    std::vector<Detached> m_detached;
    std::unique_ptr<ProjectElement> m_clipboardElement;
    QString m_clipboardDirectory;
    QList<ProjectItem *> m_recentItems;
    QStringList m_temporaryFiles;
    ProjectItemList m_refreshList { 1 };
    ProjectItemList m_statusList { 2 };
    QTimer m_filterTimer;
    QTimer m_refreshTimer;
    QStringList m_declinedCMakeInputs;
    QStringList m_dtsFileNames;
    ProjectItem *cmakeProjectItem() const;
    // An editor with unsaved changes to the file is saved first, when the
    // user agrees: the change is made to the file, and reloading the
    // editor afterwards must not throw the typing away. False: cancelled.
    bool saveCMakeListsEditor(const Path &path);
    // Reads the file as it is now; false (after saying why) when it can no
    // longer be changed.
    bool rereadCMakeLists(const Path &path);
    // The new-file dialog for the current row over the kinds, through the
    // installed runner when there is one.
    void runNewFileDialog(std::initializer_list<NewFileTemplate *> kinds);
    // A device-tree file of the solution (0 compiled, 1 overlay), a relative
    // one read against the solution's folder.
    QString deviceTreeFile(int which) const;
    CMakeListsSection m_cmakeLists;
    QString m_cmakeListsPath;
    QString m_cmakeStartMarker;
    QString m_cmakeEndMarker;
    ProjectWindowSourceControl *m_sourceControl = nullptr;
    PropertyDialogRunner m_propertyDialog;
    NewFileDialogRunner m_newFileDialog;
    std::unique_ptr<ProjectPlaceSources> m_placeSources;
    const PlaceSources *m_previousPlaceSources = nullptr;
};

// The one project window, or null in a program without one.
extern ProjectWindow *projectWindow;
