// The IDE's main window. One per process, reached through mainWindow, which
// is null in programs without one (the crash reporter): every user tests it.
#pragma once

#include "foundation/bookmark.h"
#include "foundation/linechange.h"
#include "foundation/path.h"
#include "foundation/pathmap.h"
#include "gui/qt3/q3action.h"
#include "mainwindow/linkorigin.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

class BinaryEdit;
class BuildLog;
class CodeEdit;
class Edit;
class DebuggerInterface;
class ESContext;
class HUD;
class JavaScriptZorvanObject;
class OutputFileInfo;
class OutputWindow;
class ProjectElement;
class PropertyClass;
class PropertyEditor;
class SessionParticipant;
class QAction;
class QComboBox;
class QDockWidget;
class QMenu;
class QTextStream;
class QToolButton;
class WidgetStrip;
class WindowGroup;
class ZorvanAction;
class ZorvanDockWindow;
class ZorvanPopupMenu;
class ZorvanSplitter;
class StatusBarSections;
class Tool;
class ZorvanStatusBar;
class ZorvanWebView;

class ToolPixmapSize;

// One unsaved file handed to the host's C parser, laid out as the parser's
// own unsaved-file record: UTF-8 name and contents, each a separate heap
// block, and the contents' length.
struct ParserBuffer
{
    const char *fileName;
    const char *contents;
    unsigned long length;
};
static_assert(sizeof(ParserBuffer) == 3 * sizeof(void *), "the parser's unsaved-file layout");

class ZorvanWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QString buildConfiguration READ buildConfiguration WRITE setBuildConfiguration)
    Q_PROPERTY(QString activeProject READ activeProject WRITE setActiveProject)
    Q_PROPERTY(QString fileDialogInitialDirectory READ fileDialogInitialDirectory
                   WRITE setFileDialogInitialDirectory)
    Q_PROPERTY(QString fileDialogDefaultFilter READ fileDialogDefaultFilter
                   WRITE setFileDialogDefaultFilter)
    Q_PROPERTY(QStringList debugSearchPath READ debugSearchPath WRITE setDebugSearchPath)
    Q_PROPERTY(QStringList debugSearchFileMap READ debugSearchFileMap WRITE setDebugSearchFileMap)
    Q_PROPERTY(QStringList sessionSettings READ sessionSettings WRITE setSessionSettings)
public:
    enum DebugState { Idle, Building, TargetRunning, TargetStopped, Reset };

    explicit ZorvanWindow(QWidget *parent = nullptr);
    ~ZorvanWindow() override;

    // Errors, warnings and notes of the last completed build.
    static int lastBuildCounts[3];

    // Whether the tool bars show large (32x32) pictures instead of 16x16.
    bool usesBigPixmaps() const { return m_usesBigPixmaps; }
    // The output window the host created, not owned; null until then.
    OutputWindow *outputWindow() const { return m_outputWindow; }
    void setOutputWindow(OutputWindow *window) { m_outputWindow = window; }
    // Registers a log page in the output window and wires it to the window:
    // its locations, messages and status texts come here, and edits of files
    // reach its line tracking. A null page does nothing. Who deletes the
    // page is as OutputWindow::addView says: a page made without a parent
    // stays the caller's.
    void attachLog(QWidget *page, const QString &name, const QList<QAction *> &actions = {});

    // A short note in the status bar.
    virtual void showNote(const QString &text);
    // Shows the package pages; the host supplies them.
    virtual void viewPackages();
    // Closes the open solution, asking about unsaved changes under the
    // caption; true when it was closed. The host supplies it.
    virtual bool closeSolution(const QString &caption);

    // Session settings: "name=value" entries kept with the open session.
    QString sessionSetting(const QString &name, const QString &defaultValue) const;
    // Rewrites the entry or appends one; announces only a real change.
    void setSessionSetting(const QString &name, const QString &value);
    void removeSessionSetting(const QString &name);

    // Operations whose bodies the host supplies; the defaults are neutral.
    // The page scripting object for a web view's own page, parented to the
    // view; null lets the view make the standard one.
    virtual JavaScriptZorvanObject *createPageScriptObject(ZorvanWebView *view);
    // Opens the solution file; throws HException when loading fails. Without
    // a host nothing can be opened.
    virtual void openSolution(const QString &path, bool clearBuildLog);
    // Opens the current solution again; throws HException on failure.
    virtual void reloadProject();
    // Stand-ins for the project window's active project until it exists.
    virtual void setActiveProjectByName(const QString &name);
    virtual QString activeProjectName() const;
    // The picture of the file's type in the file-type registry; null when
    // no type is registered for it.
    virtual QPixmap fileTypePixmap(const QString &fileName) const;

    // The open editors. The host's editor bookkeeping overrides these; the
    // defaults know no editor, so the levels below work without it.
    // The first open editor of the file (paths compare as Path does).
    virtual Edit *findEditor(const Path &file);
    // Code editors, then binary editors, each in the order they were added.
    virtual QList<Edit *> openEditors();
    virtual QList<CodeEdit *> openCodeEditors();
    // The open code editor of the file, or null.
    virtual CodeEdit *findCodeEdit(const Path &file);
    // Takes a new editor or document widget into the window: connections,
    // lists, placement in the group (the main editor group when null), focus.
    virtual void addEditor(QWidget *widget, WindowGroup *group);
    // Whether the code editor's text is read by the C code model.
    virtual bool isCParsed(CodeEdit *edit);
    // Whether the editor's file has ranges the preprocessor skips (C and
    // assembly files).
    virtual bool hasSkippedRanges(CodeEdit *edit);
    // What the C code model parses the editor's file with: the arguments
    // extended by the compile arguments of the file's project element, its
    // working directory and the file. Here the list comes back unchanged.
    virtual QStringList parserArguments(const QStringList &arguments, CodeEdit *edit);
    // The editor's text and the unsaved texts of the other C-parsed editors,
    // the editor's first; null and a count of 0 when the editor is unchanged.
    // The array is kept (a later call refreshes the editor's text only) until
    // freeParserBuffers, which every caller runs after its parse. None here.
    virtual ParserBuffer *parserBuffers(CodeEdit *edit, unsigned *count);
    virtual void freeParserBuffers();

    // The main window's actions by number; null where the host put none.
    ZorvanAction *action(int index) const;
    void setAction(int index, ZorvanAction *action);
    // Enables the numbered action; an absent one is skipped.
    void setActionEnabled(int index, bool enabled);
    // The Window menu's list of open editors: twenty entries, each carrying
    // its editor's place in the open-editor order, and the entry shown when
    // no editor is open. Made on first use, named "WindowListN" (1 to 20)
    // and "WindowListEmpty"; each entry focuses its editor.
    static constexpr int windowListLength = 20;
    ZorvanAction *windowListAction(int index);
    ZorvanAction *windowListPlaceholder();

    // Where editors go when no group is named, and the group opposite it;
    // unless the host set them, the first and second window groups whose
    // names hold "Edit".
    WindowGroup *mainEditorGroup() const;
    WindowGroup *oppositeEditorGroup() const;
    void setMainEditorGroup(WindowGroup *group);
    void setOppositeEditorGroup(WindowGroup *group);

    // The active configuration and project, as their combo boxes show them
    // once those exist.
    // The active build configuration (the configuration selector's text).
    virtual QString buildConfiguration() const { return m_buildConfiguration; }
    // The open editor widgets in the recorded order, each an Edit; editors
    // not yet recorded come last.
    virtual QList<QWidget *> editorOrder() { return m_editorOrder; }
    // Counts editors made and destroyed; the window-list actions are rebuilt
    // while the count is not 0.
    void noteEditorChange(Edit *) { ++m_editorChangeCount; }
    int editorChangeCount() const { return m_editorChangeCount; }
    void clearEditorChangeCount() { m_editorChangeCount = 0; }
    virtual QString activeProject() const { return m_activeProject; }
    QString fileDialogInitialDirectory() const { return m_fileDialogInitialDirectory; }
    void setFileDialogInitialDirectory(const QString &folder) { m_fileDialogInitialDirectory = folder; }
    QString fileDialogDefaultFilter() const { return m_fileDialogDefaultFilter; }
    void setFileDialogDefaultFilter(const QString &filter) { m_fileDialogDefaultFilter = filter; }
    QStringList sessionSettings() const { return m_sessionSettings; }
    void setSessionSettings(const QStringList &entries) { m_sessionSettings = entries; }

    // The current perspective's name; empty until perspectives exist.
    QString perspective() const { return m_perspective; }
    int debugState() const { return m_debugState; }
    // Where source files named by the debug information are found.
    PathMap &pathMap() { return m_pathMap; }
    const PathMap &pathMap() const { return m_pathMap; }
    // Whether the locator may rewrite a name through the map's folder rules.
    bool useMatchingRootDirectories() const { return m_useMatchingRootDirectories; }
    void setUseMatchingRootDirectories(bool on) { m_useMatchingRootDirectories = on; }
    // Open File behaves as Open Quick, and the code editor's find uses its
    // other operation, while set; the host sets it.
    bool findMode() const { return m_findMode; }
    void setFindMode(bool on) { m_findMode = on; }
    bool hasDebugContext();
    bool restartRequested() const { return m_restartRequested; }
    bool isClosing() const { return m_closing; }
    // A restart saves the settings first, then sets both flags; quitting
    // sets the closing flag alone.
    void setClosing(bool restart);

    // The holder of the main window's actions, named "Actions"; its parent,
    // the main window, holds them, so activation by name searches there.
    QObject *actions() const { return m_actions; }
    // The commands the window makes on first use rather than with itself:
    // the one of that object name, made now (null when the window makes
    // none of that name), and all of them, made before anything lists the
    // window's commands (key maps, the keyboard dialogs).
    virtual QAction *commandMadeOnUse(const char *name);
    virtual void makeCommandsMadeOnUse();

    // The widget in this window that last held the keyboard focus (focus in
    // dialogs and popups is not recorded); commands find their target here.
    QWidget *trackedFocusWidget() const { return m_trackedFocus; }
    void setTrackedFocusWidget(QWidget *widget) { m_trackedFocus = widget; }
    // The current code editor, as a widget (this level cannot name its
    // type): the tracked focus widget when it is one, else the code editor
    // that last held the focus, else the current window of the group that
    // holds the application's focus (with mode 1, of the group that last
    // held the focus) when that is one; null when none is.
    QWidget *currentCodeEdit(int mode = 0) const;

    // The objects that keep their own state in the session file, by their
    // element names (in name order); a registered QObject leaves the map
    // when it is destroyed. Not owned.
    void registerSessionParticipant(const QString &name, SessionParticipant *participant);
    const QMap<QString, SessionParticipant *> &sessionParticipants() const
    {
        return m_sessionParticipants;
    }
    // Writes the session file; false when it cannot be opened for writing.
    // Here a session document without entries; the IDE window writes the
    // whole session.
    virtual bool saveSessionFile(const QString &path);
    // Why the last saveSessionFile failed, as the system said it (empty
    // when it did not say); an override sets it with setSessionWriteError.
    QString sessionWriteError() const { return m_sessionWriteError; }
    void setSessionWriteError(const QString &reason) { m_sessionWriteError = reason; }
    // The session file of the loaded solution: its folder, its name up to
    // the last ".", and ".hvSession"; empty with no solution.
    QString sessionPath() const;

    // What the project window asks of the host; the defaults are neutral.
    // Opens the file in the editor of that kind ("Web Browser", ...; empty:
    // the kind its type asks for); null when none opened.
    virtual Edit *openFile(const Path &file, const QString &editorKind);
    // The edit action of the file type's handler.
    virtual void editFile(const Path &file, bool edit);
    // Runs the file as its type's handler does.
    virtual void runFile(const Path &file);
    // Runs a script's text (a code editor's, which may not be saved) in the
    // script engine of the file's kind; the file names it in messages.
    // Without the host's engines nothing runs.
    virtual void runScript(const Path &file, const QString &script);
    virtual bool externalEditorSpecified();
    virtual void openWithExternalEditor(const Path &file);
    // What the tools act on: a project element (null for none) or a place.
    virtual void setContextProject(ProjectElement *element);
    virtual void setContextLocation(const Bookmark &location);
    // The tools that apply to the current target, filled by the two calls
    // above; context menus offer it as their "Open With" submenu.
    QMenu *toolsContextMenu();
    // The user tools, in the order the host added them (tools that were
    // destroyed leave the list).
    virtual void addTool(Tool *tool);
    QList<Tool *> tools() const;
    // Adds every user tool to the menu, in order.
    void addToolMenuItems(QWidget *menu);
    // Whether there is any user tool.
    bool hasTools() const;
    // The log of the first code formatter tool; null without one.
    BuildLog *codeFormatterTool() const;
    // Whether the tool applies to its current target, and running it: the
    // host reads the tools file and knows; here every tool applies and none
    // runs.
    virtual bool toolApplies(Tool *tool);
    virtual void runTool(Tool *tool);
    // The project window made another project active (null: none).
    virtual void activeProjectChanged(ProjectElement *project);
    virtual void clearAndShowBuildLog();
    // Sets the debug state to Reset and then back to what it was (to Idle
    // when it was Reset), so every debug command is brought up to date.
    virtual void resetDebugState();
    virtual void updateDebugActions();
    // Offers to install the packages the solution needs.
    virtual void checkPackageDependencies();
    // The group of the window the user works in, and giving it the focus.
    virtual WindowGroup *currentWindowGroup();
    virtual void focusWindowGroup(WindowGroup *group);

    // Operations the host supplies, in the order the rest of the system
    // relies on; the defaults are neutral.
    virtual bool isDebuggerActive();
    virtual void selectCallFrame(int frame);
    virtual void registerScriptContext(ESContext *context);
    // The sections and symbols of a built file, read again when forced;
    // null when there are none. Handed back through releaseOutputFileInfo.
    virtual OutputFileInfo *outputFileInfo(const Path &file, bool force);
    virtual void releaseOutputFileInfo(OutputFileInfo *info);
    // Whether the host edits the class with an editor of its own (so a
    // property grid offers only its button); by default, whether
    // propertyEditor makes one.
    virtual bool hasPropertyEditor(PropertyClass *propertyClass);
    // Deletes an editor that hasPropertyEditor asked for; this level cannot
    // name the editors' class, so the editors install it when one is made.
    using PropertyEditorDisposer = void (*)(PropertyEditor *editor);
    static void setPropertyEditorDisposer(PropertyEditorDisposer disposer);
    // An editor of the host's for the property class, used instead of the
    // built-in ones; null for none.
    virtual PropertyEditor *propertyEditor(PropertyClass *propertyClass);
    virtual bool querySaveModified(const QString &caption);
    virtual bool canEvaluate();
    // The environment options dialog (a PageDialog), made for the page; the
    // caller runs and deletes it. Null here: the host builds the dialog.
    virtual QObject *environmentOptionsDialog(const QString &page);
    // Called before and after the Tools options dialog runs; the host's
    // handling of changed options sets the restart-required flag meanwhile.
    virtual void aboutToShowOptions();
    virtual void optionsClosed();
    bool restartRequired() const { return m_restartRequired; }
    void setRestartRequired(bool required) { m_restartRequired = required; }
    virtual bool canBuild();
    virtual bool writeSupportReport(QTextStream &stream);
    virtual QString symbolFileFilter();
    virtual void setDebugState(int state);
    // The running debug session's interface; null without one.
    virtual DebuggerInterface *debuggerInterface();
    virtual void debugProject(ProjectElement *project, const QString &configuration, int mode);
    virtual void runProject(ProjectElement *project, const QString &configuration);
    virtual void verifyProject(ProjectElement *project, const QString &configuration);
    virtual void continueExecution();
    virtual void breakExecution();
    virtual void autoStep(bool into, bool instructionLevel);
    // Runs the target until its innermost frame returns: frame is the
    // engine's handle of the caller's frame (DebuggerInterface::frameAddress
    // of 1), whole as the engine gave it; null without one.
    virtual void stepOut(void *frame);
    // What the debugger windows ask of the host; the defaults answer as a
    // window without a debug session does.
    // The engine's handle of the call frame selected in the call stack, null
    // without one, and its index (-1 for none).
    virtual void *selectedFrame();
    virtual int selectedFrameIndex();
    // The engine is running the target and cannot be asked.
    virtual bool isTargetRunning();
    // The name under which the debug information knows a local file; empty
    // when it knows none.
    virtual Path debugFileName(const Path &localFile, bool ask);
    // The local file of a name the debug information gives (may ask the user).
    virtual Path locateSourceFile(const Path &debugFile, bool ask);
    // The code editor of a source file the debug information names, or null;
    // the caller moves it to the line.
    virtual CodeEdit *openDebugSourceFile(const QString &context, const Path &file, int line);
    // A new untitled code editor named from the pattern ("File%1.txt").
    virtual CodeEdit *newTextEditor(const QString &namePattern);
    // Opens the file or focuses its editor, at the line (and column) when
    // positive; null when it could not be opened.
    virtual CodeEdit *locateTextEditor(const Path &file, int column, int line);
    // Goes to the location as locateTextEditor does, first keeping the place
    // it leaves as a waypoint to come back to where the host keeps them.
    virtual CodeEdit *goToBookmarkWithSnapback(const Bookmark &location);
    // Shows the current execution point.
    virtual void showNextStatement();
    // Repaints every code editor and the disassembly window.
    virtual void updateEditor(bool all);
    // The active project's output file information, rebuilt when forced;
    // null without an output file. The window keeps it.
    virtual OutputFileInfo *activeOutputFileInfo(bool force);
    // A new binary editor window ("Binary%1.bin").
    virtual BinaryEdit *newBinaryEditor();

    // Hides the drop-down menu of the menu bar's active entry, if one is open.
    void hideActiveMenu();

    // The floating choosers of the active project and build configuration,
    // opened at the top right of the main editor group's current window;
    // null without one, for configurations also without a solution, and
    // until the project window installed their maker.
    using SelectorFactory = QWidget *(*)(bool configurations, QWidget *parent);
    static void setSelectorFactory(SelectorFactory factory);
    QWidget *findProject();
    QWidget *findBuildConfiguration();

    ZorvanStatusBar *zorvanStatusBar() const { return m_statusBar; }
    StatusBarSections *statusBarSections() const { return m_sections; }
    // The status bar's context menu, filled afresh: the six sections with
    // check marks by their options, then Copy Message.
    QMenu *statusBarMenu();

    // Window groups. A group whose name holds "Edit" goes into the central
    // splitter beside the other edit groups; any other group gets a dock
    // widget of its own name at the area, with the group's title bar as its
    // title, so that an empty group gives its area back.
    void addWindowGroup(WindowGroup *group, Qt::DockWidgetArea area = Qt::LeftDockWidgetArea);
    // The dock widget holding the group, null for an edit group.
    QDockWidget *dockOf(WindowGroup *group) const;
    // The splitter that holds the edit groups, made with the first one.
    ZorvanSplitter *editSplitter() const { return m_editSplitter; }
    // The group holding the widget (the nearest one among its ancestors).
    WindowGroup *windowGroupOf(const QWidget *widget) const;

    // Perspectives: the built-in ones, then the user's in their stored order.
    static QStringList builtInPerspectives();
    QStringList perspectives() const;
    // Every splitter of the window, and the dock arrangement, stored under
    // the current perspective.
    void saveSplitterStates();
    // After a session was read: HUDs that no group of theirs uses in any
    // perspective are discarded.
    void discardUnusedHuds();
    // The buttons that switch perspectives, by name; not owned. A button
    // switches through setPerspective() when clicked.
    void addPerspectiveButton(QToolButton *button);
    const QMap<QString, QPointer<QToolButton>> &perspectiveButtons() const { return m_perspectiveButtons; }
    void setPerspectiveComboBox(QComboBox *box);
    // Lists the perspectives, made on first use.
    ZorvanPopupMenu *activePerspectiveMenu();

    // Window operations the window commands supply; the defaults show and
    // focus the window in its group.
    virtual void focusWindow(QWidget *window);
    virtual void showWindow(QWidget *window);
    // As showWindow, and the window takes the focus when asked.
    virtual void showWindow(QWidget *window, bool andFocus);
    virtual void hideWindow(QWidget *window);
    // The group of the window; a tool window in none (one made on first
    // use) is first put, hidden, into the group the current perspective
    // names for it, else one docked along the bottom, any docked one or the
    // main editor group. Null for a window that cannot be placed.
    WindowGroup *placeWindow(QWidget *window);
    // Hidden when it shows in its group, else shown.
    virtual void toggleWindow(QWidget *window);
    virtual void focusEdit(Edit *edit);
    // The editor the user works in; the host's editor bookkeeping knows it,
    // none by default.
    virtual QWidget *currentEditor() { return nullptr; }
    // The windows window and the full-screen toggle action, set by the host;
    // not owned.
    void setWindowsWindow(QWidget *window) { m_windowsWindow = window; }
    QWidget *windowsWindow() const { return m_windowsWindow; }
    void setFullScreenAction(Q3Action *action) { m_fullScreenAction = action; }
    using QMainWindow::setVisible;
    // The tool window that the "Welcome" perspective shows; none by default.
    virtual QWidget *dashboardWindow() { return nullptr; }
    // Rebuilds the window-list actions with the editor checked.
    virtual void refreshWindowActions(QWidget *editor);
    // Brings actions and tool bars up to date with the widget.
    virtual void updateGUI(QWidget *widget);
    virtual void debugStepOverClicked();
    virtual void debugStopClicked();
    virtual void showStatusBarMenu(const QPoint &position);
    // The window menu of a group for its current window (null entries are
    // separators) and the action that switches the document buttons to one
    // per editor (multiple) or back; empty and null until the actions exist.
    virtual QList<QAction *> groupWindowMenuActions(QWidget *current);
    virtual QAction *documentButtonsAction(bool multiple);
    // Fills a group's context strip from the GUI description's definition of
    // the name; without a GUI builder it stays empty.
    virtual void fillContextStrip(WidgetStrip *strip, const QString &name);
    // The menu listing the tool bars, rebuilt each time it opens; made on
    // first use.
    QMenu *toolbarMenu();
    // The combo box of the call-stack selector, set by the host; not owned.
    void setCallStackSelector(QComboBox *selector) { m_callStackSelector = selector; }
    // Its item count, 0 without one; the frames count from its other end.
    int comboItemCount() const;

signals:
    void message(const QString &text);
    void invalidateDisplayWindows();
    void invalidateMemoryWindows();
    void preConnect();
    void onConnect();
    void onDisconnect();
    void startingDebugger(ProjectElement *project, const QString &configuration);
    void switchingDebugger(ProjectElement *project, const QString &configuration);
    void stoppingDebugger();
    void startingExecution();
    void solutionLoaded(const Path &file);
    // Lines inserted (delta > 0) or deleted (delta < 0) at a line of an open
    // file, in the plain form; a move is not told here.
    void fileLinesChanged(const Path &file, int line, int delta);
    void fileSaved(const Path &file);
    void installedPackagesChanged();
    void onDebugRun();
    void onDebugStop();
    void onShow();
    void currentCodeEditChanged(CodeEdit *edit);
    void sessionSettingChanged(const QString &name, const QString &value);
    void pixmapSizeChanged(bool big);
    // Every edit of an open file's lines, moves and joins included, and each
    // plain change a host emits as fileLinesChanged itself: what marks a line
    // (breakpoints, bookmarks, watches, build messages) follows this one.
    void fileLinesEdited(const Path &file, const LineChange &change);

public slots:
    // Emits pixmapSizeChanged when the setting changes.
    void setUsesBigPixmaps(bool big);
    // Opens the link in the system's web browser; an empty link does nothing,
    // and a local program file is refused, never handed to the desktop.
    virtual void externalBrowserShowURL(const QString &link);
    // Shows the location in an editor; the host's editors do it.
    virtual void locateBookmark(const Bookmark &location);
    virtual void showMessage(const QString &text);
    // The source line of a target address, and the address in the
    // disassembly window as the execution point.
    virtual void locateToPC(uint address);
    // The address in the disassembly window (or the output file's
    // disassembly when not debugging).
    virtual void locateDisassembly(uint address);
    // Follows a link of a page of that origin (focusURL), then brings the
    // browse commands up to date.
    virtual void linkClicked(const QString &link, LinkOrigin origin = LinkOrigin::Trusted);
    // Follows a link: here web and mail addresses go to the external
    // browser and local files to the desktop (never a program); the IDE
    // window knows the rest. A link of an untrusted page that would run
    // something is followed only after the user agreed.
    virtual void focusURL(const QString &link, LinkOrigin origin = LinkOrigin::Trusted);
    // Here they only keep the names; the IDE window shows and applies them.
    virtual void setBuildConfiguration(const QString &name) { m_buildConfiguration = name; }
    virtual void setActiveProject(const QString &name) { m_activeProject = name; }
    // The session's folders searched for source files; a list of one empty
    // text empties it.
    QStringList debugSearchPath() const { return m_debugSearchPath; }
    void setDebugSearchPath(const QStringList &folders);
    // The path map's file mappings as pairs of texts (debug name, local
    // file) in key order; setting empties the map and adds each pair with
    // its folder rule (an odd last entry is ignored).
    QStringList debugSearchFileMap() const;
    void setDebugSearchFileMap(const QStringList &entries);
    bool displayEnabled() const { return m_displayEnabled; }
    // Holds the window's updates while false; the host holds more.
    virtual void setDisplayEnabled(bool enabled);
    // Saves every modified editor, then writes the history stores, then
    // saves the environment settings; the history stores reach the disk only
    // here. False when an editor could not be saved (the rest still are).
    virtual bool saveAll();
    // The current editor's state changed (caret, mode, text); the host
    // brings the status bar and commands up to date.
    virtual void updateEditInfo();
    // Stops a running build; nothing runs without the host.
    virtual void cancelBuild();
    // Focuses the editor that the sending window-list action lists.
    void selectEditorByIndex();
    // Writes the session file; on failure asks Retry, Ignore (false) or
    // Cancel (throws ZorvanCancelException). True with no solution loaded.
    bool saveSession();
    // Open a file in the editor its type asks for, or in the code editor
    // whatever its type; the editor shown, null when none could be. Without
    // the host's editors nothing opens. The mode is an Edit::ModState (this
    // header declares Edit only, so that a change to it rebuilds the editors
    // and not every window).
    virtual Edit *openFile(const Path &file, int mode = 0);
    // Runs the dialog that opens files of the solution, modally under the
    // parent and starting at the place of that kind. A host with the dialog
    // supplies it; here nothing runs.
    virtual void runProjectOpenDialog(QWidget *parent, int placeKind);
    virtual CodeEdit *openTextFile(const Path &file, int mode,
                                   const QString &codec = QString(),
                                   const QPixmap &icon = QPixmap(), WindowGroup *group = nullptr);

    void showError(const QString &text);
    void showWarning(const QString &text);
    // On the status bar when it shows and the host wants errors there, else
    // in a message box.
    void displayError(const QString &reason);
    // Copies the message kept by the status bar, not what it happens to show.
    void copyStatusBarMessage();
    void showStatusBar();
    void hideStatusBar();
    void toggleStatusBar();
    void toggleRibbon();
    void toggleTargetDeviceStatusDisplay();
    void toggleBuildStatusDisplay();
    void toggleInsertOverwriteStatusDisplay();
    void toggleReadOnlyStatusDisplay();
    void toggleCaretPositionStatusDisplay();
    void toggleTimeDisplay();
    void toggleStatusBarSizeGrip();
    // The build status section's counts, kept as the last build's.
    void setBuildErrorCounts(int errors, int warnings, int notes);
    // Follows the options this window shows (the status bar's visibility).
    void settingChanged(const QString &key);

    // Perspectives.
    void setPerspective(const QString &name);
    // Drops what the current perspective recorded of the layout (windows,
    // tool bars, HUDs, dock arrangement, splitters) and applies it again
    // from its defaults.
    void resetPerspective();
    // A perspective button was clicked: switches to its text.
    void setPerspective();
    void activePerspectiveMenuAboutToShow();
    void activePerspectiveSelected(int id);
    // Away from "Hide Docks", or to the perspective the debug and solution
    // state asks for.
    void viewToggleDocks();
    // The tool bar commands: each reaches the tool bars with a caption that
    // the window deems appropriate.
    void showAllToolbars();
    void hideAllToolbars();
    void toolbarMenuAboutToShow();

    // Window commands.
    // Closes the windows in order (editors may ask first); the first that
    // refuses stops the rest.
    void closeWindows(const QList<QWidget *> &windows);
    void focusWindowsWindow();
    void setVisible(QWidget *window, bool on);
    // Mirrors the dock windows between the left and the right groups.
    void reverseLayout();
    void viewFullScreenToggled(bool on);
    void exitFullScreenMode();
    // Asks, removes every window setting, saves and restarts.
    void restoreDefaultWindowSettingsClicked();

    // Environment commands.
    // The environment options dialog at the page, run modally.
    void viewEnvironmentOptionsDialog(const QString &page);
    // The same at the "Text Editor" page.
    void viewEditorProperties();
    // The same at the "Environment" page; offers a restart afterwards when
    // a changed option asks for one.
    void toolOptionsClicked();
    // Asks, resets every environment option and restarts.
    void restoreDefaultEnvironmentSettingsClicked();
    // Asks, deletes the user's data folder and shuts down.
    void removeAllUserDataClicked();

protected:
    // The code editor that last held the focus changed (it is never null
    // here); the host announces it with its type.
    virtual void codeEditFocused(QWidget *editor);
    // Whether to follow a link of that origin that would do what the text
    // says ("run the command ..."): trusted links are followed at once, an
    // untrusted one after the "Follow link" question was answered Yes.
    bool confirmLink(const QString &link, LinkOrigin origin, const QString &what);
    // The browse-back and browse-forward commands follow the navigation
    // history; the IDE window keeps one.
    virtual void updateBrowseActions() { }
    // The first show opens the docks at their windows' size hints, unless
    // the session's stored arrangement of the perspective placed them.
    void showEvent(QShowEvent *event) override;
    // Set while fileLinesChanged tells an editor's edit that fileLinesEdited
    // tells on its own: it is not told twice.
    bool m_editorLinesChanging = false;

private:
    // Installs the main window behind the seams the base widgets declare.
    void installSeams();
    void removeFullScreenItem();
    void showStatusBarByOption();
    void trackFocus(QWidget *widget);

    QWidget *focusedGroupWindow() const;
    void applyDockLayout(const QString &perspective);
    void openDocksAtHints();
    // Grows the group's dock, across the edge it is docked at, to what the
    // group's current window asks for; a larger dock is left as it is.
    void growDockToHint(WindowGroup *group);

    ZorvanSplitter *m_editSplitter = nullptr;
    QMap<WindowGroup *, QDockWidget *> m_groupDocks;
    QMap<QString, QPointer<QToolButton>> m_perspectiveButtons;
    QPointer<QComboBox> m_perspectiveComboBox;
    ZorvanPopupMenu *m_activePerspectiveMenu = nullptr;
    QString m_buildConfiguration;
    QString m_activeProject;
    QString m_fileDialogInitialDirectory;
    QString m_fileDialogDefaultFilter;
    QStringList m_debugSearchPath;
    PathMap m_pathMap;
    bool m_useMatchingRootDirectories = false;
    QString m_perspective;
    QString m_sessionWriteError;
    bool m_displayEnabled = true;
    bool m_dockLayoutStored = false;
    bool m_shownOnce = false;
    int m_debugState = Idle;
    bool m_findMode = false;
    bool m_restartRequested = false;
    bool m_restartRequired = false;
    QList<QPointer<Tool>> m_tools;
    bool m_closing = false;
    QObject *m_actions;
    ZorvanStatusBar *m_statusBar;
    StatusBarSections *m_sections;
    QMenu *m_statusBarMenu = nullptr;
    QMap<QString, SessionParticipant *> m_sessionParticipants;
    bool m_usesBigPixmaps = false;
    QPointer<ToolPixmapSize> m_pixmapSize;
    OutputWindow *m_outputWindow = nullptr;
    QStringList m_sessionSettings;
    QList<QWidget *> m_editorOrder;
    int m_editorChangeCount = 0;
    QPointer<QWidget> m_trackedFocus;
    QPointer<QWidget> m_currentCodeEdit;
    QPointer<QWidget> m_lastActiveGroup;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_currentCodeEditEnd;
    QMenu *m_toolbarMenu = nullptr;
    QPointer<QMenu> m_toolsContextMenu;
    QPointer<QWidget> m_windowsWindow;
    QPointer<Q3Action> m_fullScreenAction;
    QAction *m_exitFullScreenItem = nullptr;
    QComboBox *m_callStackSelector = nullptr;
    QList<QPointer<ZorvanAction>> m_indexedActions;
    QList<ZorvanAction *> m_windowListActions;
    ZorvanAction *m_windowListPlaceholder = nullptr;
    QPointer<QWidget> m_mainEditorGroup;
    QPointer<QWidget> m_oppositeEditorGroup;
};

// Among the children of the holder's parent, the first one in child order
// with that object name that is a Qt 3 action makes it emit activated(), as a
// menu choice would (a toggle action is not turned over); nothing for an
// unknown, non-action or disabled one.
void activateActionByName(QObject *holder, const QString &name);
// The same through the main window's action holder.
void activateActionByName(const QString &name);

// The writer of the history stores, which live above this level; the editor
// tools install it with their first store. Null writes nothing.
using HistoryStoreSaver = void (*)();
void setHistoryStoreSaver(HistoryStoreSaver saver);

extern ZorvanWindow *mainWindow;
// Every window group, dock window and HUD container, entered as each is made.
extern QList<WindowGroup *> windowGroups;
extern QList<ZorvanDockWindow *> *dockWindows; // null: perspectives leave docks alone
extern QList<HUD *> huds;
// The device of the current project and configuration; empty when none.
extern QString targetDeviceName;
// Sets targetDeviceName from the project's "arm_target_device_name" property
// in that configuration, macros expanded.
void setTargetDeviceName(ProjectElement *project, const QString &configuration);
