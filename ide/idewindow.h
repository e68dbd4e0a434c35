// The IDE's complete main window. It owns the shared history stores and the
// open editors: it decides which editor shows a file, registers and places
// each one, keeps the editor lists and the Window menu's list up to date,
// saves and closes editors, routes the generic commands to whatever has the
// focus and describes the current editor in the status bar.
#pragma once

#include "mainwindow/zorvanwindow.h"

#include <QList>
#include <QPointer>

class BinaryEdit;
class CodeEdit;
class FileDialog;
class FileType;
class HistoryManager;
class PackageInfo;
class ProjectWindow;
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
    bool isCParsed(CodeEdit *edit) override;

    // Open File behaves as Open Quick while set.
    bool findMode = false;
    // The window's file dialog (its remembered folder is the fallback start).
    FileDialog *fileDialog() const { return m_fileDialog; }
    // The undo and redo tool buttons that follow the current code editor;
    // not owned.
    void setUndoButtons(QToolButton *undo, QToolButton *redo);

public slots:
    Edit *openFile(const Path &file, Edit::ModState mode = 0) override;
    // Opens with the editor kind of that name ("Text Editor", "Binary
    // Editor", "Web Browser", "HTML Viewer", "Run File"); any other name opens
    // as openFile(file), whose editor it returns. The named kinds answer
    // nothing, whatever they opened.
    Edit *openFile(const Path &file, const QString &editorName) override;
    CodeEdit *openTextFile(const Path &file, Edit::ModState mode,
                           const QString &codec = QString(), const QPixmap &icon = QPixmap(),
                           WindowGroup *group = nullptr) override;
    Edit *openBinaryFile(const Path &file, Edit::ModState mode = 0,
                         const QPixmap &icon = QPixmap(), WindowGroup *group = nullptr);
    // Starts the external editor on the file without waiting for it; false
    // when none is set or it cannot be started (the user is told).
    bool startExternalEditor(const Path &file);
    void openWithExternalEditor(const Path &file) override { startExternalEditor(file); }
    bool externalEditorSpecified() override;
    void editFile(const Path &file, bool unused = false) override;
    void runFile(const Path &file) override;
    // The host's script engines; without one the user is told none runs it.
    virtual void runScript(const Path &file, const QString &engine);
    void fileOpenFileClicked();
    void openQuickClicked();
    virtual void openFromSolutionClicked();
    void openInFileEditor();
    void openInFileExplorer();
    // Focus follows the page the host shows; the browser and the HTML view
    // come with the host.
    virtual void focusURL(const QString &url);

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
    // A code editor was asked to change a write-protected file: asks, then
    // makes the file writable for its owner and the editor editable.
    void readOnlyFileEdit();
    virtual void dataTipRequested(CodeEdit *edit, int line, const QString &expression);
    virtual void marginTipRequested(CodeEdit *edit, int line);
    void updateEditInfo() override;
    void updateEditInfo(Edit *edit);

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

public:
    QList<QAction *> groupWindowMenuActions(QWidget *current) override;
    QAction *documentButtonsAction(bool multiple) override;
    // The window command of that object name, made on first use.
    ZorvanAction *windowCommand(const char *name);

    // Whether the cancel-requested flag was set since the last build.
    bool cancelRequested() const { return m_cancelRequested; }

protected:
    // The code editor a file opens in; the host may supply its own kind.
    virtual CodeEdit *createCodeEdit();
    // Loads the file into the new editor in that text encoding.
    virtual bool loadTextFile(CodeEdit *edit, const Path &file, const QString &codec);
    // Whether the selected element of the project explorer belongs to a
    // solution that may be changed; the project window answers.
    virtual bool selectionModifiable();
    void codeEditFocused(QWidget *editor) override;

private:
    // The Open File dialog at the current document's folder; empty when
    // cancelled.
    QStringList chooseFilesToOpen();
    void showOtherEditorRefusal(const Path &file);
    void showScriptMessage(const Path &file);
    void visitCaret(CodeEdit *edit);
    void connectToolObjects(CodeEdit *edit);
    WindowGroup *commandGroup() const;
    QWidget *commandGroupCurrent() const;
    void closeGroupWindows(const QList<QWidget *> &windows);
    void routeCommands(QWidget *focus, Edit *routed, CodeEdit *routedCode);
    void updateStatusSections(Edit *routed, CodeEdit *routedCode);

    HistoryManager *m_solutions;
    HistoryManager *m_files;
    HistoryManager *m_help;
    HistoryManager *m_favourites;
    HistoryManager *m_packageFiles;
    HistoryManager *m_news;
    HistoryManager *m_waypoints;
    QList<CodeEdit *> m_codeEditors;
    QList<BinaryEdit *> m_binaryEditors;
    QList<QWidget *> m_recordedOrder;
    QPointer<CodeEdit> m_announcedCodeEdit;
    FileDialog *m_fileDialog;
    QPointer<QToolButton> m_undoButton;
    QPointer<QToolButton> m_redoButton;
    bool m_cancelRequested = false;
};
