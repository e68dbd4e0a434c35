// The window, its history stores and opening files in editors.
#include "ide/idewindow.h"

#include "binaryedit/binaryedit.h"
#include "debugviews/editordebugwindows.h"
#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditparser.h"
#include "editor/syntaxchecker.h"
#include "editortools/historymanager.h"
#include "editortools/quickopendialog.h"
#include "foundation/directories.h"
#include "foundation/xml/macroexpander.h"
#include "gui/filedialog.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/wellknownlocation.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/filetype.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "packages/packageinfo.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"
#include "projectwindow/projectopendialog.h"
#include "settings/environmentsettings.h"
#include "settings/namedobjectregistry.h"
#include "settings/propertyvalue.h"
#include "web/htmlpreviewpane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QDesktopServices>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

// Closing the window ends every editor, so it asks about their unsaved edits
// first: Save All, Save None, or Cancel, which keeps the window open. A
// restart, which asked already, has marked the window closing. A running
// build is stopped instead, as Exit does: it still reads the solution, and
// it would go on behind a hidden window.
class IdeWindowCloseGuard : public QObject
{
public:
    // The window is also the guard's parent, so the guard goes with it and the plain pointer stays
    // valid for as long as the guard filters events.
    explicit IdeWindowCloseGuard(IdeWindow *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }
    // True stops the event before the window sees it, false lets it through. Stopping is not
    // enough to refuse a close: Qt then looks at whether the event was accepted, so it is ignored
    // as well.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || m_window->isClosing())
            return false;
        if (m_window->debugState() == ZorvanWindow::Building) {
            m_window->cancelBuild();
            event->ignore();
            return true;
        }
        // This caption is not the one that querySaveModified treats as closing the solution, so
        // here it only asks and saves.
        if (m_window->querySaveModified(IdeWindow::tr("Exit")))
            return false;
        event->ignore();
        return true;
    }

private:
    IdeWindow *m_window;
};

} // namespace

// The history stores are made first, in the initialisers, because the body adopts them and
// connects to them. The rest of the body sets up commands, focus tracking and the debugger's
// signals.
IdeWindow::IdeWindow(QWidget *parent)
    : ZorvanWindow(parent)
    , m_solutions(new HistoryManager(QLatin1String(solutionHistoryName), 0))
    , m_files(new HistoryManager(QLatin1String(fileHistoryName), 0))
    , m_help(new HistoryManager(QStringLiteral("Environment/History/Help"), 0))
    , m_favourites(new HistoryManager(QStringLiteral("Environment/History/Favorites"), 0))
    , m_packageFiles(new HistoryManager(QLatin1String(packageDocumentHistoryName), 0))
    , m_news(new HistoryManager(QStringLiteral("Environment/History/News"), 1))
    , m_waypoints(new HistoryManager(QStringLiteral("Environment/History/Waypoints"), 1))
    , m_errors(new HistoryManager(QString(), 0))
    , m_fileDialog(new FileDialog(this, "IdeFileDialog"))
{
    qRegisterMetaType<CodeEdit *>();
    // No pointer is kept: the guard installs itself on the window and is deleted with it.
    new IdeWindowCloseGuard(this);
    // The outline window previews HTML in a rendered pane.
    HTMLPreviewPane::installOutlinePreview();
    // The stores are created without a parent; this hands them to the window, which deletes them
    // with its other children.
    for (HistoryManager *store : {m_solutions, m_files, m_help, m_favourites, m_packageFiles,
                                  m_news, m_waypoints, m_errors})
        store->setParent(this);
    // News come from downloaded feeds, also after a restart.
    m_news->setHoldsOutsideLinks(true);

    const QString propertiesText = tr("Properties");
    m_projectPropertiesCommand = new ZorvanAction(propertiesText, QIcon(), propertiesText,
                                                  QKeySequence(), this, "ProjectProperties", true);
    connect(m_projectPropertiesCommand, &Q3Action::toggled, this,
            &IdeWindow::projectPropertiesToggled);
    // The generic commands (Cut, Undo, Select All...) follow the focus one
    // event-loop turn later, once for any number of changes: Qt reports the
    // focus leaving a widget from inside its destructor, where routing would
    // ask a half-destroyed editor about its commands.
    m_focusRefresh = new QTimer(this);
    m_focusRefresh->setSingleShot(true);
    m_focusRefresh->setInterval(0);
    connect(m_focusRefresh, &QTimer::timeout, this, &IdeWindow::followFocus);
    // The commands that act on the focused window follow the focus; the
    // base window has recorded the new focus by the time this runs.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_debugFocusConnection = connect(application, &QApplication::focusChanged, this, [this] {
            updateDebugActions();
            if (!m_focusRefresh->isActive())
                m_focusRefresh->start();
        });
    // Keeps the openLastProject command in step with the store, whatever changed it.
    connect(m_solutions, &HistoryManager::changed, this, &IdeWindow::projectHistoryChanged);

    m_buildActiveAction = new QAction(tr("Build Active Project"), this);
    connect(m_buildActiveAction, &QAction::triggered, this, &IdeWindow::buildActiveProject);
    m_cancelBuildAction = new QAction(tr("Cancel Build"), this);
    // Disabled at the start, when there is no build to cancel.
    m_cancelBuildAction->setEnabled(false);
    connect(m_cancelBuildAction, &QAction::triggered, this, &IdeWindow::cancelBuild);
    m_showTranscriptAction = new QAction(tr("Show Transcript"), this);
    connect(m_showTranscriptAction, &QAction::triggered, this, &IdeWindow::showTranscript);
    m_showErrorsAction = new QAction(tr("Show Errors"), this);
    connect(m_showErrorsAction, &QAction::triggered, this, &IdeWindow::viewErrors);
    // The editor's breakpoint, watch, memory and reference commands reach
    // their windows, made when the host made none.
    EditorDebugWindows::installOnce();
    if (mainBuildLog)
        mainBuildLog->setContextActions(mainLogActions());

    // The code model parses with the debugged project's options while a
    // session runs.
    const auto debugged = [this](ProjectElement *project, const QString &) {
        // Cleared again when the debugger stops and when the solution closes, as the element
        // belongs to that solution.
        m_debuggedProject = project;
    };
    // Starting and switching share one handler, so a switch to another debugger replaces the
    // recorded project.
    connect(this, &ZorvanWindow::startingDebugger, this, debugged);
    connect(this, &ZorvanWindow::switchingDebugger, this, debugged);
    connect(this, &ZorvanWindow::stoppingDebugger, this, [this] {
        m_debuggedProject = nullptr;
        endSessionMarks();
    });
    // A target that disconnected has no execution point to show.
    connect(this, &ZorvanWindow::onDisconnect, this, &IdeWindow::endSessionMarks);
    registerSyntaxChecker();
}

// Child widgets are deleted after this body, when the members of this class are already gone.
// Focus changes, the timer and the editors' signals are therefore cut off here, or they would call
// into a half-destroyed window.
IdeWindow::~IdeWindow()
{
    // Children going now move the focus; the commands must not follow it.
    disconnect(m_debugFocusConnection);
    m_focusRefresh->stop();
    freeParserBuffers();
    // Editors still open go with the window's children; their end must not
    // reach lists that are going too.
    for (CodeEdit *edit : std::as_const(m_codeEditors))
        disconnect(edit, nullptr, this, nullptr);
    for (BinaryEdit *edit : std::as_const(m_binaryEditors))
        disconnect(edit, nullptr, this, nullptr);
    // The lists hold plain pointers and own nothing; clearing them keeps anything that still runs
    // from finding an editor about to be deleted.
    m_codeEditors.clear();
    m_binaryEditors.clear();
}

// --- The open editors ---

QList<Edit *> IdeWindow::openEditors()
{
    // Builds a new list, text editors first and then binary ones. A caller can close editors while
    // walking it without disturbing the window's own lists.
    QList<Edit *> editors;
    editors.reserve(m_codeEditors.size() + m_binaryEditors.size());
    for (CodeEdit *edit : std::as_const(m_codeEditors))
        editors.append(edit);
    for (BinaryEdit *edit : std::as_const(m_binaryEditors))
        editors.append(edit);
    return editors;
}

QList<CodeEdit *> IdeWindow::openCodeEditors()
{
    return m_codeEditors;
}

// The rule of one editor per file rests on this search: openTextFile and openBinaryFile ask here
// before they create anything. Null means that neither a text nor a binary editor has the file.
Edit *IdeWindow::findEditor(const Path &file)
{
    for (CodeEdit *edit : std::as_const(m_codeEditors))
        if (edit->fileName() == file)
            return edit;
    for (BinaryEdit *edit : std::as_const(m_binaryEditors))
        if (edit->fileName() == file)
            return edit;
    return nullptr;
}

// Looks at text editors only, so a file open in a binary editor gives null here although
// findEditor finds it.
CodeEdit *IdeWindow::findCodeEdit(const Path &file)
{
    for (CodeEdit *edit : std::as_const(m_codeEditors))
        if (edit->fileName() == file)
            return edit;
    return nullptr;
}

// Editors not yet recorded are added at the end, text editors before binary ones, so those already
// in the list keep their places between calls.
QList<QWidget *> IdeWindow::editorOrder()
{
    for (CodeEdit *edit : std::as_const(m_codeEditors))
        if (!m_recordedOrder.contains(edit))
            m_recordedOrder.append(edit);
    for (BinaryEdit *edit : std::as_const(m_binaryEditors))
        if (!m_recordedOrder.contains(edit))
            m_recordedOrder.append(edit);
    return m_recordedOrder;
}

QWidget *IdeWindow::currentEditor()
{
    Edit *edit = currentEdit(true);
    return edit ? dynamic_cast<QWidget *>(edit) : nullptr;
}

// The focused editor comes first. Failing that, the current window of a group is used: the main
// group, or with mainGroup false the group that holds the focus. The result is null when that
// window is not an editor.
Edit *IdeWindow::currentEdit(bool mainGroup)
{
    if (Edit *edit = qobject_cast<Edit *>(trackedFocusWidget()))
        return edit;
    const WindowGroup *group
        = mainGroup ? mainEditorGroup() : WindowGroup::of(QApplication::focusWidget());
    return group ? qobject_cast<Edit *>(group->currentWindow()) : nullptr;
}

// Falls back in three steps: the focused widget, the editor CodeEdit itself reports as current,
// then the main group's current window. This way a command can still find a text editor while the
// focus is in a tool window.
CodeEdit *IdeWindow::currentCodeEditor()
{
    if (auto *edit = qobject_cast<CodeEdit *>(trackedFocusWidget()))
        return edit;
    if (CodeEdit *last = CodeEdit::currentCodeEdit())
        return last;
    const WindowGroup *group = mainEditorGroup();
    return group ? qobject_cast<CodeEdit *>(group->currentWindow()) : nullptr;
}

CodeEdit *IdeWindow::announcedCodeEdit() const
{
    return m_announcedCodeEdit;
}

// Reports changes only. When the focus returns to the same editor or goes to something that is not
// a text editor, no signal is sent and the last announced editor stays recorded.
void IdeWindow::codeEditFocused(QWidget *editor)
{
    auto *edit = qobject_cast<CodeEdit *>(editor);
    if (!edit || edit == m_announcedCodeEdit)
        return;
    m_announcedCodeEdit = edit;
    emit currentCodeEditChanged(edit);
}

// Goes from near to far: the folder of the current text editor's file, that of the active project,
// that of the solution, then the user's profile. An editor without a file name is passed over.
QString IdeWindow::currentDocumentDirectory()
{
    if (CodeEdit *edit = currentCodeEditor())
        if (!edit->fileName().isEmpty())
            return edit->fileName().dirPath(true);
    if (projectSystem && projectSystem->hasSolution()) {
        const QString configuration = buildConfiguration();
        ProjectElement *solution = projectSystem->solution();
        // No active project and a name that is not found in the solution both give null, and the
        // solution's folder is used instead.
        ProjectElement *project = activeProject().isEmpty()
            ? nullptr
            : ProjectSystem::findProject(solution, activeProject());
        return ProjectSystem::elementDirPath(project ? project : solution, configuration, true);
    }
    return userProfileDirectory();
}

// The editor is listed and connected before it has a file. A caller whose load fails can therefore
// simply delete it, as its destroyed signal reaches the window already.
BinaryEdit *IdeWindow::createBinaryEditor()
{
    auto *edit = new BinaryEdit(this, {}, Path());
    edit->setAttribute(Qt::WA_DeleteOnClose);
    connect(edit, &BinaryEdit::editorFocused, this, qOverload<>(&IdeWindow::editorFocused));
    connect(edit, &BinaryEdit::finished, this, qOverload<>(&IdeWindow::updateEditInfo));
    connect(edit, &BinaryEdit::renamed, this, &IdeWindow::editorRenamed);
    connect(edit, &BinaryEdit::saved, this, &IdeWindow::editorSaved);
    connect(edit, &QObject::destroyed, this, &IdeWindow::editorDestroyed);
    m_binaryEditors.append(edit);
    return edit;
}

BinaryEdit *IdeWindow::newBinaryEditor()
{
    BinaryEdit *edit = createBinaryEditor();
    int number = 1;
    while (findEditor(Path(QStringLiteral("Binary%1.bin").arg(number))))
        ++number;
    edit->setCaption(QStringLiteral("Binary%1.bin").arg(number));
    addEditor(edit, nullptr);
    return edit;
}

// Takes the first number whose name no open editor uses: with File1.txt and File2.txt open, the
// new one is File3.txt. Files on disk are not looked at.
CodeEdit *IdeWindow::newTextEditor(const QString &namePattern)
{
    // The placeholder is essential. Without it each number would give the same name, and the loop
    // below would never end once that name was in use.
    const QString pattern = namePattern.contains(QLatin1String("%1"))
        ? namePattern
        : QStringLiteral("File%1.txt");
    int number = 1;
    while (findEditor(Path(pattern.arg(number))))
        ++number;
    CodeEdit *edit = createCodeEdit();
    edit->setAttribute(Qt::WA_DeleteOnClose);
    edit->setFileName(pattern.arg(number), false);
    addEditor(edit, nullptr);
    return edit;
}

CodeEdit *IdeWindow::createCodeEdit()
{
    return new CodeEdit(this);
}

bool IdeWindow::loadTextFile(CodeEdit *edit, const Path &file, const QString &codec)
{
    return edit->load(file, codec);
}

void IdeWindow::connectToolObjects(CodeEdit *edit)
{
    // The outline, clipboard ring and help live in other parts of the IDE;
    // each is wired by the signatures it offers, so one that is missing or
    // offers less simply gets fewer connections.
    const auto wire = [edit](const char *signal, QObject *receiver, const char *slot) {
        // SLOT() puts a code digit before the signature, and slot + 1 skips it, because
        // indexOfSlot expects the bare, normalised form. A negative index means the receiver has
        // no such slot, and connecting is skipped.
        if (receiver
            && receiver->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot + 1))
                >= 0)
            QObject::connect(edit, signal, receiver, slot);
    };
    QObject *outline = NamedObjectRegistry::lookupObject(QLatin1String(outlineWindowName));
    wire(SIGNAL(finished()), outline, SLOT(editingFinished()));
    wire(SIGNAL(saved(Edit *)), outline, SLOT(editorSaved(Edit *)));
    QObject *help = NamedObjectRegistry::lookupObject(QLatin1String(helpSystemName));
    wire(SIGNAL(help(QString)), help, SLOT(showHelpOnKeyword(QString)));
    QObject *ring = NamedObjectRegistry::lookupObject(QLatin1String(clipboardRingName));
    wire(SIGNAL(textCut(QString)), ring, SLOT(addClipboardItem(QString)));
    wire(SIGNAL(textCopied(QString)), ring, SLOT(addClipboardItem(QString)));
}

// Registers, connects, places and focuses a new editor. A text editor enters m_codeEditors here,
// whereas a binary one was already listed by createBinaryEditor and must not be added again. A
// null group stands for the main one; without that either, the widget is still focused.
void IdeWindow::addEditor(QWidget *widget, WindowGroup *group)
{
    if (!widget)
        return;
    connect(widget, &QObject::destroyed, this, &IdeWindow::editorDestroyed);
    if (auto *edit = qobject_cast<CodeEdit *>(widget)) {
        m_codeEditors.append(edit);
        ZorvanStatusBar *bar = zorvanStatusBar();
        connect(edit, &CodeEdit::error, bar, &ZorvanStatusBar::error);
        connect(edit, &CodeEdit::message, bar, &ZorvanStatusBar::present);
        connect(edit, &CodeEdit::note, bar, &ZorvanStatusBar::note);
        connect(edit, &CodeEdit::finished, this, qOverload<>(&IdeWindow::updateEditInfo));
        if (environmentSettings)
            connect(environmentSettings, &EnvironmentSettings::settingChanged, edit,
                    &CodeEdit::settingChanged);
        connect(edit, &CodeEdit::dataTipRequested, this, &IdeWindow::dataTipRequested);
        connect(edit, &CodeEdit::marginTipRequested, this, &IdeWindow::marginTipRequested);
        connect(edit, &CodeEdit::editorFocused, this, qOverload<>(&IdeWindow::editorFocused));
        connect(edit, &CodeEdit::renamed, this, &IdeWindow::editorRenamed);
        connect(edit, &CodeEdit::saved, this, &IdeWindow::editorSaved);
        connect(edit, &CodeEdit::numberOfLinesChanged, this, &IdeWindow::editorLinesChanged);
        connect(edit, &CodeEdit::linesEdited, this, &IdeWindow::editorLinesEdited);
        connect(edit, &CodeEdit::readOnlyFileEdit, this, &IdeWindow::readOnlyFileEdit);
        // Called only for text editors, whose signals the outline, the help and the clipboard ring
        // listen to.
        connectToolObjects(edit);
    }
    if (!group)
        group = mainEditorGroup();
    if (group)
        group->addWidget(widget, WindowGroup::Focused);
    focusWindow(widget);
    refreshWindowActions(widget);
    // In a window that is not active (not yet shown, or the file came from
    // another instance) the editor only becomes the window's focus: no focus
    // change tells the commands and the status bar, so they are told here.
    updateGUI(QApplication::focusWidget() ? nullptr : widget);
}

// --- Opening files ---

void IdeWindow::showOtherEditorRefusal(const Path &file)
{
    ZorvanMessageBox::popup(
        2, this, QString(), tr("Cannot open ") + file.fileName(),
        tr("The file is open in another type of editor.  Files can only be opened as") + QLatin1Char('\n')
            + tr("one type at a time. Close the existing editor and try again."),
        ZorvanDialog::Ok);
}

void IdeWindow::showScriptMessage(const Path &file)
{
    ZorvanMessageBox::popup(3, this, tr("Script System"), tr("Can't run script"),
                            tr("No script engine registered to run '%1'.").arg(file.toString()),
                            ZorvanDialog::Ok);
}

// Used for a newly loaded file and for one that was already open, so the history gets the caret
// position of each visit.
void IdeWindow::visitCaret(CodeEdit *edit)
{
    Bookmark location(edit->fileName(), edit->caretLine(), edit->caretColumn());
    m_files->visit(location);
}

// Returns the editor that already has the file or a new one, and null when the file is open in
// another kind of editor or cannot be loaded. Mode, codec and icon apply to a new editor only; one
// that is already open is just focused.
CodeEdit *IdeWindow::openTextFile(const Path &file, int mode, const QString &codec,
                                  const QPixmap &icon, WindowGroup *group)
{
    if (Edit *open = findEditor(file)) {
        auto *edit = dynamic_cast<CodeEdit *>(open);
        if (!edit) {
            showOtherEditorRefusal(file);
            focusEdit(open);
            return nullptr;
        }
        // An editor that is already closing is not handed out, as it will soon be gone; the code
        // goes on and loads the file into a new one.
        if (!edit->isClosing()) {
            focusWindow(edit);
            visitCaret(edit);
            return edit;
        }
    }
    // The caller's codec comes first, then the encoding set for the file's element in the
    // solution, and Default when neither gives one.
    QString encoding = codec;
    if (encoding.isEmpty()) {
        ProjectElement *element = projectSystem && projectSystem->hasSolution()
            ? ProjectSystem::findElementForFile(projectSystem->solution(), buildConfiguration(),
                                                file)
            : nullptr;
        encoding = element ? projectSystem->fileEncoding(element) : QString();
        if (encoding.isEmpty())
            encoding = QStringLiteral("Default");
    }
    // Held by the unique_ptr until the file is loaded. After a failed load it is deleted while no
    // list or group knows of it yet.
    std::unique_ptr<CodeEdit> edit(createCodeEdit());
    edit->setAttribute(Qt::WA_DeleteOnClose);
    if (!loadTextFile(edit.get(), file, encoding))
        return nullptr; // the editor said why
    // Picks the first picture that is not null: the caller's icon, the one for the file's type,
    // then the general document picture.
    QPixmap picture = icon;
    if (picture.isNull())
        picture = fileTypePixmap(file.toString());
    if (picture.isNull() && documentPixmap())
        picture = *documentPixmap();
    edit->setWindowIcon(picture);
    // Mode 0 keeps what loading read from the file's write bits: a file
    // without them opens read-only.
    if (mode != 0)
        edit->setReadOnlyMode(mode, true);
    edit->markBuildResults(mainBuildLog, 0);
    // The unique_ptr has to let go here: the editor is now shown by the window and deletes itself
    // when it is closed.
    CodeEdit *opened = edit.release();
    addEditor(opened, group);
    focusWindow(opened);
    visitCaret(opened);
    return opened;
}

// Follows the same rule as openTextFile: an open binary editor is focused and returned, and a file
// open in a text editor is refused with a message and a null result.
Edit *IdeWindow::openBinaryFile(const Path &file, int mode, const QPixmap &icon,
                                WindowGroup *group)
{
    if (Edit *open = findEditor(file)) {
        if (auto *binary = dynamic_cast<BinaryEdit *>(open)) {
            focusWindow(binary);
            return binary;
        }
        showOtherEditorRefusal(file);
        return nullptr;
    }
    BinaryEdit *edit = createBinaryEditor();
    if (!edit->load(file)) {
        delete edit; // its end takes it off the list
        return nullptr;
    }
    QPixmap picture = icon;
    if (picture.isNull() && binaryFilePixmap())
        picture = *binaryFilePixmap();
    edit->setWindowIcon(picture);
    // Applied for mode 0 as well, unlike in openTextFile, where 0 keeps what loading found.
    edit->setReadOnlyMode(mode, true);
    addEditor(edit, group);
    focusWindow(edit);
    return edit;
}

// For a known file type the type decides how the file opens, unless an editor already has it. A
// file without a type is opened as text.
Edit *IdeWindow::openFile(const Path &file, int mode)
{
    if (FileType *type = findFileType(fileTypeRegistry(), file)) {
        if (Edit *open = findEditor(file)) {
            focusEdit(open);
            return open;
        }
        type->open(file, nullptr);
        // What the type did is not known here, so the editors are searched again; null means none
        // of them has the file now.
        return findEditor(file);
    }
    return openTextFile(file, mode);
}

// Chooses by the name of the editor and leaves an unknown name to the other openFile. Only that
// last way returns an editor: the named ones return null even when they have opened the file, so
// null does not mean failure here.
Edit *IdeWindow::openFile(const Path &file, const QString &editorName)
{
    if (editorName == QLatin1String("Text Editor")) {
        openTextFile(file, 0);
    } else if (editorName == QLatin1String("Binary Editor")) {
        openBinaryFile(file, 0);
    } else if (editorName == QLatin1String("Web Browser")) {
        externalBrowserShowURL(QStringLiteral("file:///") + file.toString());
    } else if (editorName == QLatin1String("HTML Viewer")) {
        focusURL(file.toString());
    } else if (editorName == QLatin1String("Run File")) {
        runFile(file);
    } else {
        return openFile(file, 0);
    }
    return nullptr;
}

// simplified removes surrounding blanks, so an option that holds nothing but spaces counts as not
// set.
bool IdeWindow::externalEditorSpecified()
{
    const PropertyValue *option = environmentOption(&EnvironmentSettings::externalEditor);
    return option && !option->value().simplified().isEmpty();
}

// False covers two cases: no external editor is set, which is silent, and one that could not be
// started, which is reported in a box.
bool IdeWindow::startExternalEditor(const Path &file)
{
    if (!externalEditorSpecified())
        return false;
    // The option needs no second null test, since externalEditorSpecified has just found it.
    const QString command = environmentOption(&EnvironmentSettings::externalEditor)->value();
    // The editor runs beside the IDE: waiting for it would freeze the window
    // until the user closed it. The command is one program name, blanks and
    // all.
    if (QProcess::startDetached(command, {file.toString()}))
        return true;
    ZorvanMessageBox::popup(2, this, QString(), tr("Cannot start external editor"),
                            tr("The external editor '%1' could not be started.").arg(command),
                            ZorvanDialog::Ok);
    return false;
}

// Does nothing for a file without a registered type, unlike runFile, which shows a message.
void IdeWindow::editFile(const Path &file, bool)
{
    if (FileType *type = findFileType(fileTypeRegistry(), file))
        type->edit(file, nullptr);
}

void IdeWindow::runFile(const Path &file)
{
    if (FileType *type = findFileType(fileTypeRegistry(), file))
        type->run(file, nullptr);
    else
        showScriptMessage(file);
}

// The chosen files are opened as text whatever their type, whereas openQuickClicked passes them to
// openFile, where the type decides.
void IdeWindow::fileOpenFileClicked()
{
    if (findMode()) {
        openQuickClicked();
        return;
    }
    for (const QString &name : chooseFilesToOpen())
        openTextFile(Path(name), 0);
}

// The dialog starts in the folder of the current document, then in its own last directory if that
// is empty, then in the user's profile.
QStringList IdeWindow::chooseFilesToOpen()
{
    QString folder = currentDocumentDirectory();
    if (folder.isEmpty())
        folder = m_fileDialog->directory();
    if (folder.isEmpty())
        folder = userProfileDirectory();
    return m_fileDialog->getFileNames(true, false, folder, QString(), tr("Open File"), QString());
}

void IdeWindow::showCornerPopup(QWidget *popup, QWidget *anchor)
{
    // A frameless popup at the editor's top right, deleted on close.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The popup's left edge lies 380 units left of the anchor's right edge and its width is 350,
    // which leaves a gap of 30. With an unscaled font and an anchor ending at 1000, it covers 620
    // to 970. Both values are scaled with the font, so the proportions hold.
    popup->move(anchor->mapToGlobal(QPoint(anchor->width(), 0))
                - QPoint(scaledToFont(380, popup), 0));
    popup->setFixedWidth(scaledToFont(350, popup));
    // The popup has to be visible before it can be activated and take the focus, so show comes
    // first.
    popup->show();
    popup->activateWindow();
    popup->setFocus(Qt::OtherFocusReason);
}

// Quick open needs a solution to search and a current window to place the popup on. If either is
// missing, the ordinary file dialog is used.
void IdeWindow::openQuickClicked()
{
    const WindowGroup *group = mainEditorGroup();
    QWidget *current = group ? group->currentWindow() : nullptr;
    if (current && projectSystem && projectSystem->hasSolution()) {
        // No pointer to the dialog is kept; showCornerPopup sets it to delete itself when it
        // closes.
        showCornerPopup(new QuickOpenDialog(WellKnownLocation(WellKnownLocation::SolutionFiles),
                                            current, nullptr,
                                            Qt::Popup | Qt::FramelessWindowHint),
                        current);
        return;
    }
    for (const QString &name : chooseFilesToOpen())
        openFile(Path(name), 0);
}

void IdeWindow::runProjectOpenDialog(QWidget *parent, int placeKind)
{
    ProjectOpenDialog dialog(parent, placeKind);
    ProjectOpenDialog::run(dialog);
}

// Without a solution there are no files to choose from, so the command acts as the ordinary Open
// File.
void IdeWindow::openFromSolutionClicked()
{
    if (projectSystem && projectSystem->hasSolution())
        runProjectOpenDialog(this, WellKnownLocation::SolutionFiles);
    else
        fileOpenFileClicked();
}

// Works only as a slot of a ZorvanAction: the file comes from the action's name argument, after
// macros are expanded. On a direct call sender() is null and nothing happens.
void IdeWindow::openInFileEditor()
{
    auto *action = qobject_cast<ZorvanAction *>(sender());
    if (!action)
        return;
    openFile(Path(MacroExpander::instance()->expandSystem(action->nameArgument())),
             0);
}

void IdeWindow::openInFileExplorer()
{
    auto *action = qobject_cast<ZorvanAction *>(sender());
    if (!action)
        return;
    const QString file = MacroExpander::instance()->expand(action->nameArgument(), MacroMap(),
                                                           true, true);
    // Opens the folder that holds the file, not the file itself, with the desktop's own handler
    // for folders.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Path(file).dirPath(true)));
}

// --- The file-type action handler ---

bool IdeWindow::onFileView(FileType *, const Path &file, ProjectElement *)
{
    // Goes through openFile, which lets the file type choose the editor; true means that some
    // editor has the file.
    return openFile(file, 0) != nullptr;
}

// Opens the file as text whatever its type, and so returns false when it is already open in a
// binary editor.
bool IdeWindow::onFileEdit(FileType *, const Path &file, ProjectElement *)
{
    return openTextFile(file, 0) != nullptr;
}

// Loading is not handled by the window, and neither are running, compiling and building below:
// each of these handlers leaves the file alone and returns false.
bool IdeWindow::onFileLoad(FileType *, const Path &, ProjectElement *)
{
    return false;
}

bool IdeWindow::onFileRun(FileType *, const Path &, ProjectElement *)
{
    return false;
}

bool IdeWindow::onFileCompile(FileType *, const Path &, ProjectElement *)
{
    return false;
}

bool IdeWindow::onFileBuild(FileType *, const Path &, ProjectElement *)
{
    return false;
}

// --- Packages ---

void IdeWindow::packageFileInstalled(PackageInfo *info, const QString &file, const QString &title,
                                     const QString &group)
{
    if (!info)
        return;
    // The last argument joins the package's name and title: name lib and title Tools give
    // lib;Tools. packageRemoved uses the same name to have the package's items removed.
    m_packageFiles->addUrl(title, file, group, 0, true,
                           info->name + QLatin1Char(';') + info->title);
}

// Goes through five stores and not only m_packageFiles, because a package's files may also have
// been visited or added elsewhere. News, waypoints and errors are left as they are.
void IdeWindow::packageRemoved(PackageInfo *info)
{
    if (!info)
        return;
    for (HistoryManager *store : {m_solutions, m_help, m_files, m_packageFiles, m_favourites})
        store->removeItemsOfPackage(info->name);
}
