// The IDE's complete main window. It owns the shared history stores and the
// open editors: it decides which editor shows a file, registers and places
// each one, keeps the editor lists and the Window menu's list up to date,
// saves and closes editors, routes the generic commands to whatever has the
// focus and describes the current editor in the status bar.
#pragma once

#include "downloads/downloadinfo.h"
#include "gui/qundowidget.h"
#include "ide/zorvanapplication.h"
#include "mainwindow/zorvanwindow.h"
#include "project/builder.h"

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class BinaryEdit;
class BuildLogItem;
class EnvironmentPropertyValue;
class FindFilesDialog;
struct FindParameters;
class PackageManagerDialog;
class QUrl;
class WebBrowserWindow;
class DisassemblyWindow;
class JavaScriptConsole;
class ProjectSyntaxChecker;
class ScriptWindow;
class ZorvanScriptSystem;
class Dashboard;
class HistoryWindow;
class ErrorsWindow;
class PropertyEditor;
class PropertyClass;
class OutputFileInfo;
class ZorvanAction;
class QComboBox;
class QDialog;
class QMenu;
class QTimer;
struct MemorySummaryRecord;
class CodeEdit;
class FileDialog;
class FileType;
class HistoryManager;
class PackageInfo;
class ProjectItem;
class ProjectWindow;
class PropertyValueList;
class QToolButton;

class IdeWindow : public ZorvanWindow
{
    Q_OBJECT
public:
    // Registered names of the process-wide tool objects an editor is wired
    // to when it is added.
    static constexpr const char *outlineWindowName = "OutlineWindow";
    static constexpr const char *clipboardRingName = "ClipboardRingWindow";
    static constexpr const char *helpSystemName = "HelpSystem";

    explicit IdeWindow(QWidget *parent = nullptr);
    ~IdeWindow() override;

    // The history stores, made with the window and saved by saveAll.
    HistoryManager *solutionHistory() const { return m_solutions; }
    HistoryManager *fileHistory() const { return m_files; }
    HistoryManager *helpHistory() const { return m_help; }
    HistoryManager *favouritesHistory() const { return m_favourites; }
    HistoryManager *packageFileHistory() const { return m_packageFiles; }
    HistoryManager *newsHistory() const { return m_news; }
    HistoryManager *waypointHistory() const { return m_waypoints; }
    // The last build's errors and warnings that name a file; not saved.
    HistoryManager *errorsHistory() const { return m_errors; }

    // The open editors.
    Edit *findEditor(const Path &file) override;
    QList<Edit *> openEditors() override;
    QList<CodeEdit *> openCodeEditors() override;
    const QList<BinaryEdit *> &openBinaryEditors() const { return m_binaryEditors; }
    CodeEdit *findCodeEdit(const Path &file) override;
    void addEditor(QWidget *widget, WindowGroup *group) override;
    QList<QWidget *> editorOrder() override;
    QWidget *currentEditor() override;
    // An empty binary editor, connected and listed but not yet placed.
    BinaryEdit *createBinaryEditor();
    BinaryEdit *newBinaryEditor() override;
    // An untitled code editor named from the pattern with the first number
    // no open editor uses.
    CodeEdit *newTextEditor(const QString &namePattern) override;
    // The tracked focus widget when it is an editor, else the current window
    // of the main editor group (mainGroup) or of the group holding the focus.
    Edit *currentEdit(bool mainGroup);
    // The code editor commands act on: the tracked focus widget, the code
    // editor that last had the focus, the main editor group's current one.
    CodeEdit *currentCodeEditor();
    // The current code editor announced by currentCodeEditChanged.
    CodeEdit *announcedCodeEdit() const;
    // Where the open dialogs start: the current code editor's folder, else
    // the solution's, else the user's home.
    QString currentDocumentDirectory();
    // The C parser's services: C files are parsed, C and assembly files
    // have skipped ranges (by their extensions).
    // Also hands the code formatter tool's log to the code editors'
    // formatter.
    void addTool(Tool *tool) override;
    bool isCParsed(CodeEdit *edit) override;
    bool hasSkippedRanges(CodeEdit *edit) override;
    // The options come from the file's element when it is built in the
    // configuration, else from the first such element along the files the
    // editor was opened from, else from the project.
    QStringList parserArguments(const QStringList &arguments, CodeEdit *edit) override;
    ParserBuffer *parserBuffers(CodeEdit *edit, unsigned *count) override;
    void freeParserBuffers() override;

    // The window's file dialog (its remembered folder is the fallback start).
    FileDialog *fileDialog() const { return m_fileDialog; }
    // The undo and redo tool buttons that follow the current code editor;
    // not owned.
    // Each gets a drop-down menu listing the steps when it has none.
    void setUndoButtons(QToolButton *undo, QToolButton *redo);
    // The list of the Undo or Redo drop-down shown last; null before.
    QUndoWidget *undoListWidget() const { return m_undoList; }
    QUndoWidget *redoListWidget() const { return m_redoList; }
    // The project being debugged, set when a debug session starts for one
    // and cleared when it stops.
    ProjectElement *debuggedProject() const { return m_debuggedProject; }

    // The link overloads of the base stay callable beside the location one.
    using ZorvanWindow::linkClicked;

public slots:
    Edit *openFile(const Path &file, int mode = 0) override;
    // Opens with the editor kind of that name ("Text Editor", "Binary
    // Editor", "Web Browser", "HTML Viewer", "Run File"); any other name opens
    // as openFile(file), whose editor it returns. The named kinds answer
    // nothing, whatever they opened.
    Edit *openFile(const Path &file, const QString &editorName) override;
    CodeEdit *openTextFile(const Path &file, int mode,
                           const QString &codec = QString(), const QPixmap &icon = QPixmap(),
                           WindowGroup *group = nullptr) override;
    Edit *openBinaryFile(const Path &file, int mode = 0,
                         const QPixmap &icon = QPixmap(), WindowGroup *group = nullptr);
    // Starts the external editor on the file without waiting for it; false
    // when none is set or it cannot be started (the user is told).
    bool startExternalEditor(const Path &file);
    void openWithExternalEditor(const Path &file) override { startExternalEditor(file); }
    bool externalEditorSpecified() override;
    void editFile(const Path &file, bool unused = false) override;
    void runFile(const Path &file) override;
    // Runs a script's text by the file's kind: JavaScript (".js", or an
    // editor without a file name) in the script console, shown in the
    // script window; for any other kind the user is told no engine runs it.
    void runScript(const Path &file, const QString &script) override;
    void fileOpenFileClicked();
    void openQuickClicked();
    virtual void openFromSolutionClicked();
    // Runs the open-from-solution dialog at the place of that kind.
    void runProjectOpenDialog(QWidget *parent, int placeKind) override;
    void openInFileEditor();
    void openInFileExplorer();
    // Link dispatch: runs the link as a command, a package action, a
    // solution or file to open, a page of the web browser window or an
    // address for the external browser. Untrusted links that would run or
    // install something, or load a solution, ask first; other kinds of
    // address are refused.
    void focusURL(const QString &link, LinkOrigin origin = LinkOrigin::Trusted) override;
    void linkHighlighted(const QString &link);
    QString redirectURL(const QString &key);
    void externalBrowserShowRedirect(const QString &key);
    // The option's browser command when one is set, else the desktop's; a
    // local program file is never handed to either.
    void externalBrowserShowURL(const QString &link) override;
    void sendMail(const QString &address, const QString &subject, const QString &body);

    // Help and web browsing commands.
    // Context help: the focused widget's (or an ancestor's) help() slot, else
    // the page named by the nearest "$name" ancestor with the first "#anchor".
    void helpHelpClicked();
    void helpSyncContents();
    void helpReload();
    void helpFAQClicked();
    void helpSuggestionClicked();
    void helpSupportClicked();
    // The support report in a new modified editor "ReportN.txt".
    void helpSupportReportClicked();
    void helpHomePageClicked();
    // Back with no history reloads the current page.
    void browseBack();
    void browseForward();
    void browseRefresh();
    void browseHome();
    void browseOpenExternal();
    void browseSmallestTextSize();
    void browseSmallerTextSize();
    void browseMediumTextSize();
    void browseLargerTextSize();
    void browseLargestTextSize();
    // One size up or down, wrapping around at either end.
    void browseIncreaseTextSize();
    void browseDecreaseTextSize();
    void setWebBrowserTextSize(int size);
    void webClearHistory();
    void viewWebBrowser();
    void showDashboard();
    // Focus the errors window and the waypoints window (made on first use).
    void viewErrors();
    void viewWaypoints();
    void webBrowserContextMenuRequested(const QPoint &point);

    // Package commands. Each run of the package manager emits
    // installedPackagesChanged afterwards.
    void managePackages();
    void installPackages();
    void installPackages(const QStringList &names);
    // Offers the named packages that are known and not installed; false only
    // when the user cancelled the package manager.
    bool installMissingPackages(const QStringList &names);
    void updatePackages();
    void updatePackages(const QStringList &names);
    void removePackages();
    void reinstallPackages();
    void manualInstallPackages();
    void viewPackages() override;
    void downloadPackages();
    void checkPackageDependencies() override;
    void invalidatePackageDependencies() { m_packageDependenciesChecked = false; }
    void refreshPackageUpdateAvailableIcon();
    void refreshReleaseUpdateAvailableIcon();
    void refreshPackageDocs();

    // Find commands on the current code editor's one-line selection or the
    // word at its caret: a whole-word, case-sensitive search for the word,
    // a case-sensitive one for the selection.
    void findInDocument();
    void findInProject();
    void findInSolution();
    // The find-in-files dialog, preset with that text when there is one.
    void findInFiles();
    // Comments in the solution that start with one of the tags.
    void findTags(const QStringList &tags);
    void findFixmeTags();
    void findAttentionTags();
    void findLintTags();
    // The go-to-symbol chooser at the main editor group's current window.
    void findSymbolClicked();

    // Keystroke recording into the code editor that has the focus: Start
    // takes Start's key over to Stop, Stop and Cancel give it back; Cancel
    // also forgets what was recorded.
    void startRecording();
    void pauseRecording(bool on);
    void stopRecording();
    void cancelRecording();
    void playRecording();

    // Saving and closing.
    void fileCloseClicked();
    void fileSaveAllClicked();
    void fileSaveAllAndExit();
    bool saveAll() override;
    virtual void refreshEditors();
    virtual void editorRenamed(Edit *edit);
    virtual void editorSaved(Edit *edit);
    void editorDestroyed(QObject *object);
    void editorFocused(Edit *edit);
    void editorFocused();
    void editorLinesChanged(int line, int delta);
    void editorLinesEdited(const LineChange &change);
    // A code editor was asked to change a write-protected file: asks, then
    // makes the file writable for its owner and the editor editable.
    void readOnlyFileEdit();
    // The value of the expression while stopped, appended to the editor's
    // tip; a failed evaluation adds nothing.
    virtual void dataTipRequested(CodeEdit *edit, int line, const QString &expression);
    // The breakpoint's description of the line, else the build log's.
    virtual void marginTipRequested(CodeEdit *edit, int line);
    // Brings everything that describes the current editor up to date: its
    // window button, the status sections, Undo and Redo, the automatic
    // waypoint, the breakpoint at the caret and the commands.
    void updateEditInfo() override;
    void updateEditInfo(Edit *edit);
    // The drop-down lists of the Undo and Redo buttons, and undoing or
    // redoing the chosen row's count of steps.
    void undoMenuAboutToShow();
    void redoMenuAboutToShow();
    void undoMultiple(int row);
    void redoMultiple(int row);

    // Editor cycling: the next or previous editor in the window's editor
    // order, wrapping around at either end, takes the focus (with no
    // current editor the first or last one does); the tab commands do the
    // same among the editors of the current editor's group (the main editor
    // group without one), in the order their buttons stand.
    virtual void editorNextClicked();
    virtual void editorPrevClicked();
    virtual void editorNextTabClicked();
    virtual void editorPrevTabClicked();
    // Quits as closing the window does: unsaved edits are asked about first
    // ("Close"); a cancel keeps the window open.
    virtual void exit();
    // Empties the system clipboard and the selection.
    virtual void clearClipboard();
    // Printing the current editor through its print interface: the page
    // setup (kept for the window's life), the preview on that paper and the
    // print dialog; a window that cannot print is told in the status bar.
    virtual void pageSetup();
    virtual void printPreview();
    virtual void print();
    const QPageLayout &pageLayout() const { return m_pageLayout; }
    // The current editor's folder in the desktop's file manager, and its
    // file path on the clipboard.
    virtual void selectInFileExplorer();
    virtual void copyFullPath();
    // A new untitled editor holding the clipboard's text (nothing when it
    // holds none), and a new empty one; each takes the focus.
    virtual void pasteNewDocument();
    virtual void newBlankFile();
    // Builds the active project as Build Active Project does.
    virtual void buildActiveProject();
    // While stopped in a debug session, shows the execution point again and
    // has every display and memory window read the target; from the timer
    // only while the running target can be read.
    virtual void updateTargetFrame();
    virtual void updateTargetFrameFromTimer();
    // Debug > Stop: ends the session as every end is told, so that a host
    // whose engine ends on stoppingDebugger needs no override: the command
    // auto-step stops, then stoppingDebugger(), onDisconnect() and the Idle
    // state, which take the execution marks away. Nothing without a session.
    void debugStopClicked() override;
    // Stops the session and starts the project that was debugged (the
    // active one when none was) again.
    virtual void debugRestartClicked();
    // Re-reads the item's property rows in the project explorer (null: the
    // selected item); values, when given, is the list the caller changed.
    virtual void refreshProperties(ProjectItem *item, PropertyValueList *values);
    // Goes to the location (the history menu opens its entries here).
    void linkClicked(const Bookmark &location);

    // Compare commands: two load files side by side, and a new file
    // comparison document.
    void binaryCompare();
    void toolDiffClicked();

    // The counterpart of the current code editor's file (a header's source,
    // a source's header) beside it, opened in the group (null: the main
    // editor group); null and a status message when there is none.
    CodeEdit *goToHeader(WindowGroup *group);
    CodeEdit *goToHeader();
    // The counterpart in the other editor group.
    void goToHeaderOpposite();
    // Moves the focused code editor to the other editor group.
    void windowMoveOpposite();

    // The file-type action handler: View and Edit open the file, the others
    // are the host's.
    virtual bool onFileView(FileType *type, const Path &file, ProjectElement *element);
    virtual bool onFileEdit(FileType *type, const Path &file, ProjectElement *element);
    virtual bool onFileLoad(FileType *type, const Path &file, ProjectElement *element);
    virtual bool onFileRun(FileType *type, const Path &file, ProjectElement *element);
    virtual bool onFileCompile(FileType *type, const Path &file, ProjectElement *element);
    virtual bool onFileBuild(FileType *type, const Path &file, ProjectElement *element);

    // Command routing.
    void updateGUI(QWidget *focus) override;
    void updateGUI();
    void doubleEsc();
    void pasteText(const QString &text);
    void cancelOperation();
    void updateColorScheme() { }
    void openWithMenuAboutToShow() { }
    void emit_invalidateDisplayWindows() { emit invalidateDisplayWindows(); }
    void emit_invalidateMemoryWindows() { emit invalidateMemoryWindows(); }
    // Holds or releases the window's display: the window's updates and the
    // file and help stores' announcements; released, the window list and
    // the commands catch up.
    void setDisplayEnabled(bool enabled) override;

    // Packages' documents enter and leave the histories.
    void packageFileInstalled(PackageInfo *info, const QString &file, const QString &title,
                              const QString &group);
    void packageRemoved(PackageInfo *info);

    // The Window menu's commands on the group that holds the focus (the
    // main editor group when none does).
    virtual void windowSwitchPreviousClicked();
    virtual void windowResetLayout();
    virtual void windowCloseFocused();
    virtual void windowCloseAllClicked();
    virtual void closeAllUneditedWindows();
    virtual void closeOtherWindows();
    virtual void closeAllLeft();
    virtual void closeAllRight();
    virtual void tabsSortAlphabetically();

    // Solutions.
    void fileOpenSolutionClicked();
    void reloadProject() override;
    void openLastProject();
    void projectHistoryChanged();
    void closeSolution();
    // The project commands; a host may replace any of them.
    // Adding files chosen in the file dialog to the project explorer's
    // selected row or to the active project.
    virtual void addExistingFileToSelection();
    virtual void addExistingFileToActiveProject();
    // The new-file dialog for the selected row or the active project.
    virtual void addNewFileToSelection();
    virtual void addNewFileToActiveProject();
    virtual void newFile();
    // The new-project dialog (a new solution, or a project of the loaded one).
    virtual void newProject();
    virtual void addNewProjectToSolution();
    // The active project's properties.
    virtual void viewProjectProperties();
    void projectPropertiesToggled(bool on);
    // Also shows in the properties command whether the "Properties"
    // perspective is current: a perspective switch ends here.
    void refreshWindowActions(QWidget *editor) override;
    // The editors of the solution's configurations, the active project's
    // dependencies, the solution's batch-build list and the active
    // project's macros; a role the host gave no class opens nothing.
    virtual void editProjectConfigurations();
    virtual void editProjectDependencies();
    virtual void editBatchBuildConfigurations();
    virtual void viewProjectMacrosClicked();
    // The open-solution dialog.
    virtual void solutionLoadClicked();

    // The active project and configuration.
    // The project window makes the project of that name active.
    void setActiveProject(const QString &name) override;
    void activeProjectSelected(QAction *entry);
    void activeConfigurationSelected(QAction *entry);
    // Refills the configuration box with the active project's
    // configurations and selects the one of that name (else the first).
    void setBuildConfiguration(const QString &name) override;
    // The box's entry was chosen: the edit entry opens the configuration
    // editor and selects the previous configuration again.
    virtual void setBuildConfiguration(int index);
    void activeProjectMenuAboutToShow();
    void activeConfigurationMenuAboutToShow();

    // Keys and the About box.
    // Gives the commands the installation's keys, then the user's own; the
    // host calls it once the commands exist.
    void applyKeyboardMaps();
    void keyboardMapClicked();
    void aboutClicked();
    // Opens the user tools file; the first time, writes it with the default
    // text and shows it in a new editor.
    void openToolsDotXML();

public:
    // The environment options dialog: a property list page for each page of
    // the environment settings, then the keyboard page; the keys are written
    // when the dialog is accepted.
    QObject *environmentOptionsDialog(const QString &page) override;
    static constexpr const char *keyboardPageName = "Keyboard";

public slots:

    // What a later start of the IDE handed over (an absolute file path, or
    // nothing): a solution opens, a package archive is installed once the
    // user agreed, a document of a type that takes handed-over files opens;
    // the window always comes forward.
    void handleMessage(const QString &message);
    // Runs the search box's text through every searchable object of the
    // window and shows the hits in a new result list.
    void searchZorvan();
    // Records the place of the current window of the group holding the
    // focus in the favourites.
    void addToFavorites();
    void deviceChange(ZorvanApplication::DeviceType, ZorvanApplication::DeviceEvent) { }

    // News feeds: every pinned favourite whose address ends in ".xml",
    // ".atom" or ".rss" is downloaded into the downloads folder (one file per
    // address, replaced by the next download) and read into the news store.
    void updateFeeds();
    void updateFeed(const QString &url, const QString &title);
    void feedDownloadFinished(const DownloadInfo &info);
    void parseRSSFeed(QDomDocument &document);

    // Source control: an operation (code with its bits) on the project
    // explorer's selected item, and the provider's extra commands in the
    // source-control menu.
    void runSourceControlOperation(int code);
    void VCSMenuAboutToShow();
    void activatedXtra(int id);
    void runXtra();
    // Make the process fail on purpose, for the crash reporter; nothing
    // happens unless crashTestEnabled is set.
    void crashTestClicked();
    void crashTest2Clicked();

    // Building.
    bool build(int kind);
    bool build(int kind, bool showSummary, bool quiet);
    void buildAndDebug();
    void buildAndRun();
    void cancelBuild() override;
    // Also what the main log's context menu may do while building.
    void setDebugState(int state) override;
    void enableBackgroundBuild() { m_lastBuildResult = 0; }
    void clearAndShowBuildLog() override;
    void showTranscript();
    void logMenuAboutToShow();
    void logWindowSelected(int index);
    virtual void debugStartActiveClicked();

    // Debugging: sessions for the active or the selected project.
    void debugAttachActiveClicked();
    void debugAttachSelectedClicked();
    void debugResetActiveClicked();
    void debugResetSelectedClicked();
    void debugStartSelectedClicked();
    void debugStepIntoActiveClicked();
    void debugStepIntoSelectedClicked();
    void debugRunToMainClicked();
    void debugDownloadActiveClicked();
    void debugExecuteActiveClicked();
    void debugExecuteSelectedClicked();
    void debugVerifyActiveClicked();
    void debugVerifySelectedClicked();
    // Driving the target. A debugger failure shows through displayError;
    // a breakpoint that cannot be set also leaves the target stopped.
    void debugGoClicked();
    void debugContinueClicked();
    void debugBreakClicked();
    void debugStepIntoClicked();
    void debugStepOverClicked() override;
    void debugStepOutClicked();
    void debugRunToClicked();
    void debugSetNextStatementClicked();
    void debugShowNextClicked();
    void debugFrameUpClicked();
    void debugFrameDownClicked();
    // Makes the frame current (-1: none) and lets the views show it.
    void selectCallFrame(int frame) override;
    // An entry of the call-stack box, which lists the frames outermost first.
    void callFrameSelected(int index);
    void debugAutoStepToggled(bool on);
    // Locating the execution point.
    void locateToPC(uint pc) override;
    void locateEditor(void *frame);
    void locateDisassembly(uint address) override;
    void locateToAddress();
    void debugSwitchDebugModeClicked();
    // Shows the target's current execution point.
    virtual void updateDebugState();
    void showNextStatement() override { updateDebugState(); }
    // Symbols and breakpoints.
    void debugLoadSymbols();
    void debugUnLoadSymbols();
    void newSourceCodeBreakpoint();
    void newFunctionBreakpoint();
    void newDataBreakpoint();
    void invalidateDebugBreakPointCache();
    void sourceBreakpointStateChanged(const Path &file, int line);
    void updateSkippedRanges();
    void updateDebugActions() override;
    // The shared data commands of the variable views, sent to the focused
    // view's slot of that name.
    void dataIncrement();
    void dataDecrement();
    void dataSetToZero();
    void dataSetToOne();
    void dataInvert();
    void dataNegate();
    void locateMemory();
    void deleteWatch();
    // The editor's watch commands (the registers and symbols windows have
    // Add Watch too), sent to the focused view's addToWatch() and
    // quickWatch(): the word at the caret or the selection watched in the
    // watch window, or evaluated in the quick-watch dialog.
    void addToWatch();
    void quickWatch();
    // The "Debug Search Paths" dialog.
    void debugEditSearchPaths();

    // Waypoints and locations.
    void waypointSnapPoint();
    void waypointBack();
    void waypointForward();
    void locateBookmark(const Bookmark &location) override;
    CodeEdit *goToBookmark(const Bookmark &location, const QString &text);
    CodeEdit *goToBookmark(const Bookmark &location, bool unused);
    CodeEdit *goToBookmark(const Bookmark &location);
    CodeEdit *goToBookmarkWithSnapback(const Bookmark &location) override;
    CodeEdit *goToBookmarkWithSnapback(const Bookmark &location, const QString &text);
    CodeEdit *locateTextEditor(const Path &file, int column, int line) override;
    void locateNext();
    void locatePrevious();

public:
    // The numbered keystroke-recording commands.
    static constexpr int StartRecordingAction = 171;
    static constexpr int PauseRecordingAction = 172;
    static constexpr int StopRecordingAction = 173;
    static constexpr int CancelRecordingAction = 174;
    static constexpr int PlayRecordingAction = 175;
    // The numbered browse commands.
    static constexpr int BrowseBackAction = 274;
    static constexpr int BrowseForwardAction = 275;
    // The address of the page shown last inside the IDE, the earlier ones
    // (most recent first) and the ones left by going back (most recent
    // last); the link under the pointer.
    QString currentUrl() const { return m_currentUrl; }
    const QStringList &backHistory() const { return m_backHistory; }
    const QStringList &forwardHistory() const { return m_forwardHistory; }
    QString highlightedLink() const { return m_highlightedLink; }
    // The web browser window, made on first use.
    WebBrowserWindow *webBrowserWindow();
    // The user tools file ("$(ZorvanUserDir)/tools.xml") and the text it
    // is first written with.
    static QString userToolsFile();
    static const char *const defaultToolsText;
    // The named external pages: "faq", "suggestion", "support" and
    // "questionnaire" the support forum, "packages" the package download
    // page through the redirect service, anything else the home page.
    static QString helpKeyUrl(const QString &key);
    bool packageDependenciesChecked() const { return m_packageDependenciesChecked; }

    QList<QAction *> groupWindowMenuActions(QWidget *current) override;
    QAction *documentButtonsAction(bool multiple) override;
    // The window command of that object name, made on first use.
    ZorvanAction *windowCommand(const char *name);

    // The search box, made on first use; the host places it.
    QComboBox *searchBox();
    // Whether the favourite is a feed the IDE subscribes to.
    static bool isFeedSubscription(const Bookmark &favourite);
    // The menu that receives the provider's extra commands; not owned.
    void setSourceControlMenu(QMenu *menu);
    // The crash-test commands work only while set; the host sets it.
    static bool crashTestEnabled;

    // Whether the cancel-requested flag was set since the last build.
    bool cancelRequested() const { return m_cancelRequested; }

    // Solutions. The file name of the open solution as it was opened; empty
    // when none is.
    QString solutionFileName() const { return m_solutionFileName; }
    // Opens the solution unless an open runs already (a link clicked while
    // the session restores must not start a second one).
    void openSolution(const QString &path, bool clearBuildLog) override;
    // Closes what is open, loads the solution through the project window and
    // restores its session.
    void loadSolution(const QString &path, bool clearBuildLog);
    // Asks about unsaved edits (Save All, Save None, Cancel) and closes every
    // editor; false when cancelled or an editor refused.
    bool closeAllEditors(bool displayWasEnabled);
    // Writes the session, closes the editors and the solution; false when
    // the person cancelled.
    bool closeSolution(const QString &caption) override;
    // "Close" closes the solution; other operations only ask about unsaved
    // edits.
    bool querySaveModified(const QString &caption) override;
    // The editor the property grid opens for a setting the tree itself
    // reads: a configuration's inherited configurations, ticked from the
    // solution's private ones (a class named "inherited_configurations").
    PropertyEditor *propertyEditor(PropertyClass *propertyClass) override;
    void setActiveProjectByName(const QString &name) override;
    QString activeProjectName() const override;

    // The session file.
    bool saveSessionFile(const QString &path) override;
    // Restores the participants, the window's settings and the editors;
    // false when the file is missing or not well-formed.
    bool loadSessionFile(const QString &path);
    // Selects the restored configuration and makes the restored project
    // active.
    void applyRestoredSelection();

    // The active project and configuration, hidden until the host places
    // them; made when first asked for or filled.
    QComboBox *activeProjectComboBox() const;
    QComboBox *configurationComboBox() const;
    // The menus and the quick choosers' commands are made when first asked
    // for (the commands also by name, as the debug commands are): the
    // window's first showing needs none of them.
    QMenu *activeProjectMenu();
    QMenu *configurationMenu();
    // The quick choosers' commands ("FindProject", "FindBuildConfiguration");
    // the menus name their keys.
    ZorvanAction *findProjectCommand();
    ZorvanAction *findConfigurationCommand();
    // "ProjectProperties": on exactly in the "Properties" perspective;
    // turning it on switches there and shows the active project's
    // properties, turning it off goes back to the perspective before.
    ZorvanAction *projectPropertiesCommand() const { return m_projectPropertiesCommand; }
    // The menu of the output window's pages.
    QMenu *logMenu();
    // What the main build log's context menu offers besides its own
    // entries: Build Active Project, Cancel Build, Show Transcript, Show
    // Errors.
    QList<QAction *> mainLogActions() const;
    QString buildConfiguration() const override;
    QString activeProject() const override { return activeProjectName(); }
    void activeProjectChanged(ProjectElement *project) override;
    // The entry after the configurations and the separator.
    static constexpr const char *editConfigurationsText = "<Edit Configurations...>";

    // Source files named by the debug information.
    Path locateSourceFile(const Path &name, bool mayAsk) override;
    Path debugFileName(const Path &localFile, bool mayAsk) override;
    int selectedFrameIndex() override { return m_currentFrame; }
    void *selectedFrame() override;
    CodeEdit *openDebugSourceFile(const QString &debugName, const Path &source, int line) override;
    OutputFileInfo *activeOutputFileInfo(bool force) override;
    // Drops the kept output file information (a build replaced the file).
    void releaseActiveOutputFileInfo();
    // Drops the cache of debug names of local files (not the path map).
    void clearDebugFileCaches();
    // Sets the execution line of every code editor and the disassembly to none.
    void clearExecutionMarks();
    // The session that put the execution marks up is over: they go, once.
    void endSessionMarks();
    // The environment options the locator reads: the global search folders
    // (a ';'-separated list) and the answer to "Can't find source file".
    static constexpr const char *globalSearchPathOption = "Environment/Debugger/Source Search Path";
    static constexpr const char *ignoreMissingFilesOption
        = "Environment/Debugger/Ignore Missing Source Files";
    static constexpr const char *hideDisassemblyOnSwitchOption
        = "Environment/Debugger/Hide Disassembly On Switch";
    bool autoStepRunning() const { return m_autoStepRunning; }
    // The disassembly and waypoint windows, made on first use unless the
    // host set its own; owned by the window.
    DisassemblyWindow *disassemblyWindow();
    void setDisassemblyWindow(DisassemblyWindow *window);
    HistoryWindow *waypointWindow();
    void setWaypointWindow(HistoryWindow *window);
    // The script window with the script console as its page, and the script
    // system whose stop request ends the console's running script; made on
    // first use, owned by the window.
    ScriptWindow *scriptWindow();
    JavaScriptConsole *scriptConsole();
    ZorvanScriptSystem *scriptSystem();
    // The code editor's checker of C and C++ files, registered by extension
    // while the window lives.
    ProjectSyntaxChecker *syntaxChecker() const { return m_syntaxChecker.get(); }
    // The dashboard, filled and kept up to date with the stores it shows,
    // and the recent projects and news windows it leads to; made on first
    // use, owned by the window.
    QWidget *dashboardWindow() override;
    Dashboard *dashboard();
    HistoryWindow *recentProjectsWindow();
    HistoryWindow *newsWindow();
    // What Locate Next and Locate Previous go to: any object with the slots
    // locateNext() and locatePrevious(); not owned.
    void setCurrentLocator(QObject *locator) { m_currentLocator = locator; }
    QObject *currentLocator() const { return m_currentLocator; }
    // The debugger command of that object name (made on first use, in the
    // state the debugger and the focus give it; null for a name not among
    // them), and the names updateDebugActions knows.
    ZorvanAction *debugCommand(const char *name);
    static const QList<const char *> &debugCommandNames();
    // The debug commands and the quick choosers' are the ones made on first
    // use.
    QAction *commandMadeOnUse(const char *name) override;
    void makeCommandsMadeOnUse() override;

    // Building. Builder slots come from createBuilder, made on first use.
    static constexpr int builderSlotCount = 128;
    Builder *builderSlot(int index);
    // 3 terminated, 2 failed, 1 built, 0 up to date.
    int lastBuildResult() const { return m_lastBuildResult; }
    // While set, the next build leaves the build log as it is.
    bool keepLog = false;
    // Every open code editor marks the error and warning lines the main
    // build log added since the editors last looked.
    void markEditorsFromBuildLog();
    // The errors window's entries become the main build log's errors and
    // warnings that name a file, each opening its file at its line.
    void collectBuildErrors();
    // The errors window over errorsHistory(): grouped by file, ordered by
    // line; made on first use, owned by the window.
    ErrorsWindow *errorsWindow();
    // Adds the memory summary of the element's output file to the build log.
    void showMemorySummary(ProjectElement *element, const QString &configuration);
    // The span of one section in a segment's row: green inside the
    // segment, red for what runs past its end.
    static void addMemorySpan(MemorySummaryRecord &row, quint32 offset, quint32 length,
                              quint32 segmentSize);

protected:
    // Hands the search to the find-in-files window (none: nothing happens).
    virtual void startFindInFiles(const FindParameters &parameters);
    // Runs the package manager modally; its result code.
    virtual int runPackageManagerDialog(PackageManagerDialog *dialog);
    // Runs the page setup, print preview or print dialog modally; its
    // result code.
    virtual int runPrintDialog(QDialog *dialog);
    // Focuses the editor after (step 1) or before (-1) the current one.
    void focusEditorInCycle(const QList<QWidget *> &editors, int step);
    void updateBrowseActions() override;
    // One builder slot of the host's; the default builds nothing.
    virtual std::unique_ptr<Builder> createBuilder(int index);
    // The object the build driver reports its progress to.
    virtual std::unique_ptr<Idler> createBuildIdler();
    // The code editor a file opens in; the host may supply its own kind.
    virtual CodeEdit *createCodeEdit();
    // Loads the file into the new editor in that text encoding.
    virtual bool loadTextFile(CodeEdit *edit, const Path &file, const QString &codec);
    // Whether the selected element of the project explorer belongs to a
    // solution that may be changed; the project window answers.
    virtual bool selectionModifiable();
    void codeEditFocused(QWidget *editor) override;

private:
    void followLink(const QString &link, LinkOrigin origin);
    void followExternalFile(const QString &link, LinkOrigin origin);
    void openSolutionLink(const QString &file);
    void showPage(const QString &link, const QUrl &url);
    bool refuseLink(const QString &link, const QString &scheme);
    void setHelpPageShown(bool shown);
    // Runs the prepared package manager and announces the change.
    int runPackageManager(PackageManagerDialog &dialog);
    void showNoPackagesBox(const QString &caption, const QString &heading, const QString &text);
    void findCaretText(int scope);
    // Shows the chooser at the top right of the anchor, 350 wide; it goes
    // when closed.
    void showCornerPopup(QWidget *popup, QWidget *anchor);
    // The Start and Stop commands' states and key while recording, or idle.
    void showRecordingState(bool recording);

    QString m_currentUrl;
    QStringList m_backHistory;
    QStringList m_forwardHistory;
    QString m_highlightedLink;
    QPointer<WebBrowserWindow> m_webBrowser;
    QPointer<FindFilesDialog> m_findFilesDialog;
    bool m_packageDependenciesChecked = false;

    // The Open File dialog at the current document's folder; empty when
    // cancelled.
    QStringList chooseFilesToOpen();
    void showOtherEditorRefusal(const Path &file);
    void installHandedOverPackage(const QString &path);
    QStringList extraCommandNames() const;
    void showScriptMessage(const Path &file);
    void visitCaret(CodeEdit *edit);
    // The current code editor as Go To Header takes it: the focus's, the
    // last focused one, else the current window of the group holding the
    // focus.
    CodeEdit *headerSourceEditor();
    void fillStepList(bool redo);
    void stepMultiple(bool redo, int row);
    void connectToolObjects(CodeEdit *edit);
    WindowGroup *commandGroup() const;
    QWidget *commandGroupCurrent() const;
    void closeGroupWindows(const QList<QWidget *> &windows);
    void routeCommands(QWidget *focus, Edit *routed, CodeEdit *routedCode);
    // Routes the generic commands to the focus as it is now, unless it is in
    // another top-level window.
    void followFocus();
    void updateStatusSections(Edit *routed, CodeEdit *routedCode);

    QPageLayout m_pageLayout {QPageSize(QPageSize::A4), QPageLayout::Portrait,
                              QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter};
    HistoryManager *m_solutions;
    HistoryManager *m_files;
    HistoryManager *m_help;
    HistoryManager *m_favourites;
    HistoryManager *m_packageFiles;
    HistoryManager *m_news;
    HistoryManager *m_waypoints;
    HistoryManager *m_errors;
    QList<CodeEdit *> m_codeEditors;
    QList<BinaryEdit *> m_binaryEditors;
    QList<QWidget *> m_recordedOrder;
    QPointer<CodeEdit> m_announcedCodeEdit;
    FileDialog *m_fileDialog;
    QPointer<QToolButton> m_undoButton;
    QPointer<QToolButton> m_redoButton;
    QPointer<QUndoWidget> m_undoList;
    QPointer<QUndoWidget> m_redoList;
    ParserBuffer *m_parserBuffers = nullptr;
    unsigned m_parserBufferCount = 0;
    ProjectElement *m_debuggedProject = nullptr;
    bool m_cancelRequested = false;
    QComboBox *m_searchBox = nullptr;
    QPointer<QMenu> m_sourceControlMenu;
    QList<QAction *> m_extraEntries;
    QString m_chosenExtra;

    // Solutions.
    QString m_solutionFileName;
    // The configuration shown before the box is filled.
    QString m_previousConfiguration;
    mutable QComboBox *m_projectCombo = nullptr;
    mutable QComboBox *m_configurationCombo = nullptr;
    QMenu *m_projectMenu = nullptr;
    QMenu *m_configurationMenu = nullptr;
    ZorvanAction *m_findProjectCommand = nullptr;
    ZorvanAction *m_projectPropertiesCommand;
    QMetaObject::Connection m_debugFocusConnection;
    // The debug commands made so far, in the order of debugCommandNames().
    QList<QPointer<ZorvanAction>> m_debugCommands;
    // Whether each debug command is on, in that order, from the debug state
    // and the focus.
    QList<bool> debugCommandStates();
    ZorvanAction *makeDebugCommand(const char *name);
    QTimer *m_focusRefresh = nullptr;
    QString m_perspectiveBeforeProperties;
    ZorvanAction *m_findConfigurationCommand = nullptr;
    QMenu *m_logMenu = nullptr;
    QAction *m_buildActiveAction;
    QAction *m_cancelBuildAction;
    QAction *m_showTranscriptAction;
    QAction *m_showErrorsAction;

    // Building.
    std::array<std::unique_ptr<Builder>, builderSlotCount> m_builders;
    std::unique_ptr<Idler> m_buildIdler;
    int m_lastBuildResult = 0;

    // Debugging.
    ProjectElement *debugActiveProject() const;
    ProjectElement *debugSelectedProject() const;
    // Runs a target command; a debugger failure is shown, a breakpoint that
    // cannot be set also stops the target. False when it threw.
    bool guardedStep(const std::function<void()> &step, bool enableBreakpointsFirst);
    bool instructionLevel() const;
    // A run to the editor's caret line: a temporary breakpoint at its code
    // address. Setting the next statement moves the program counter there.
    // False (the user told) when the line has no code.
    virtual bool prepareRunTo(CodeEdit *edit);
    virtual bool setNextStatement(CodeEdit *edit);
    CodeEdit *targetCodeEdit();
    bool searchDirectories(const Path &name, const QStringList &folders, Path &working) const;
    QStringList globalSearchPath() const;
    void showLocationInStatus(const Bookmark &location);
    void stepWaypoint(bool forward);
    void showDiagnostic(CodeEdit *edit, const Bookmark &location);
    void sendToFocusedView(const char *slot);
    void locateFrame(void *frame, bool fromPC);

    int m_currentFrame = -1;
    bool m_autoStepRunning = false;
    bool m_displayCompanion = true;
    // A session located its execution point since the marks last went.
    bool m_sessionMarked = false;
    QMap<Path, Path> m_debugFileNames;
    OutputFileInfo *m_outputFileInfo = nullptr;
    bool m_outputFileInfoForced = false;
    QPointer<DisassemblyWindow> m_disassemblyWindow;
    QPointer<HistoryWindow> m_waypointWindow;
    QPointer<ErrorsWindow> m_errorsWindow;
    QPointer<ScriptWindow> m_scriptWindow;
    QPointer<JavaScriptConsole> m_scriptConsole;
    QPointer<ZorvanScriptSystem> m_scriptSystem;
    std::unique_ptr<ProjectSyntaxChecker> m_syntaxChecker;
    void registerSyntaxChecker();
    QPointer<Dashboard> m_dashboard;
    QPointer<HistoryWindow> m_recentProjectsWindow;
    QPointer<HistoryWindow> m_newsWindow;
    QPointer<QObject> m_currentLocator;

    bool runBuild(ProjectElement *element, int kind, bool showSummary, bool quiet);
    void exportCommands(ProjectElement *element, bool batch);
    void exportMakefile(ProjectElement *element);
    // The row that says how the build ended; null without a log.
    BuildLogItem *reportBuildResult(int result, const QDateTime &start, bool summaryOrQuiet);
    void addExistingFiles(ProjectItem *target);
    // The unsaved-edits question; the answer's button code.
    int askAboutUnsavedEdits(const QList<Edit *> &modified);
};
