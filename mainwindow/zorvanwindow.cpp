/*
 * Supplies the parts of the main window that work without editors, a project system or a debugger,
 * and neutral answers (null, false, empty or an exception) for the operations that need them. The
 * first window constructed becomes the global mainWindow and installs the callbacks through which
 * lower-level widgets reach it. Focus changes feed trackFocus, whose record currentCodeEdit reads
 * to find the editor that a command is meant for. Factories and savers set from outside are held
 * in file-level pointers that stay null until installed, and their users test them first. Session
 * settings, log wiring, the support report and the tool bar menu are handled here in full.
 */
#include "mainwindow/zorvanwindow.h"

#include "foundation/damagedfile.h"
#include "foundation/directories.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"
#include "foundation/savefile.h"
#include "foundation/systeminformation.h"
#include "foundation/xml/macroexpander.h"
#include "foundation/zorvancancelexception.h"
#include "gui/activemenu.h"
#include "gui/fontscale.h"
#include "platform/shellopener.h"
#include "gui/commandguard.h"
#include "gui/dialogparent.h"
#include "gui/edit.h"
#include "gui/externallinks.h"
#include "gui/filetypepictures.h"
#include "gui/qt3/q3action.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/textlog/sharededitcommands.h"
#include "gui/toolpixmapsize.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/linksafety.h"
#include "mainwindow/mainwindowplaces.h"
#include "mainwindow/sessionparticipant.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "mainwindow/zorvantoolbar.h"
#include "mainwindow/outputwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QLocale>
#include <QStatusBar>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

ZorvanWindow *mainWindow = nullptr;

namespace {

// Lends the main window's own actions to menus built elsewhere. The window is looked up at each
// call, so this object may outlive it and then simply adds nothing.
class MainWindowEditCommands : public SharedEditCommands
{
public:
    bool addTo(Command command, Q3PopupMenu *menu) override
    {
        // Indexed by the Command value, so the order must stay that of the enumeration: 0 gives
        // action 48, 1 gives 55 and 2 gives 76.
        static const int numbers[] = {48, 55, 76}; // Copy, Paste, Select All
        ZorvanAction *action = mainWindow ? mainWindow->action(numbers[command]) : nullptr;
        return action && action->addTo(menu);
    }
};

} // namespace
QList<WindowGroup *> windowGroups;
QList<ZorvanDockWindow *> *dockWindows = nullptr;
QList<HUD *> huds;
QString targetDeviceName;

// The sections are built on the status bar, so m_statusBar has to be declared before m_sections:
// members are initialised in the order of their declaration, not of this list.
ZorvanWindow::ZorvanWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_actions(new QObject(this))
    , m_statusBar(new ZorvanStatusBar(this))
    , m_sections(new StatusBarSections(m_statusBar))
{
    m_actions->setObjectName(QStringLiteral("Actions"));
    setStatusBar(m_statusBar);
    connect(m_statusBar, &ZorvanStatusBar::contextMenuRequested, this,
            &ZorvanWindow::showStatusBarMenu);
    // What the window announces (a build's result, a report written) is
    // what the status bar shows next, replacing the progress a host put there.
    connect(this, &ZorvanWindow::message, this, &ZorvanWindow::showMessage);
    // Passes a plain shift of lines on in the LineChange form as well, so that a listener to
    // fileLinesEdited need not follow both signals. While m_editorLinesChanging is set nothing is
    // passed on.
    connect(this, &ZorvanWindow::fileLinesChanged, this,
            [this](const Path &file, int line, int delta) {
                if (!m_editorLinesChanging)
                    emit fileLinesEdited(file, LineChange::shifted(line, delta));
            });
    // A second window leaves the global pointer and the callbacks with the first. It therefore
    // gets no ToolPixmapSize from installSeams, which is why setUsesBigPixmaps tests for one.
    if (!mainWindow) {
        mainWindow = this;
        installSeams();
    }
    // The connection is kept so that the destructor can cut it before the children are destroyed.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_focusConnection = connect(application, &QApplication::focusChanged, this,
                                    [this](QWidget *, QWidget *now) { trackFocus(now); });
}

// Remembers three things separately: the widget that had the focus, its window group and the last
// code editor. Moving from an editor to a search field, for example, changes the first but leaves
// the editor current, so commands still find it.
void ZorvanWindow::trackFocus(QWidget *widget)
{
    // A dialog or menu has the focus only for a while; the commands chosen
    // afterwards are meant for what had it before.
    if (!widget || widget->window()->inherits("QDialog")
        || widget->window()->windowType() == Qt::Popup)
        return;
    QWidget *codeEdit = nullptr;
    QWidget *ancestor = widget;
    // The innermost CodeEdit wins, because the name is tested only while none has been found. The
    // walk still goes on to the top, as reaching this window is the proof that the widget belongs
    // to it.
    for (; ancestor && ancestor != this; ancestor = ancestor->parentWidget())
        if (!codeEdit && ancestor->inherits("CodeEdit"))
            codeEdit = ancestor;
    if (!ancestor)
        return; // another top-level window
    m_trackedFocus = widget;
    if (WindowGroup *group = WindowGroup::of(widget))
        m_lastActiveGroup = group;
    // Returning to the same editor ends here, so its end is not connected again and
    // codeEditFocused is called only for a change of editor.
    if (!codeEdit || codeEdit == m_currentCodeEdit)
        return;
    // Only this window's own announcement goes: the host's other
    // connections to the editor's end (its editor lists) must stay.
    disconnect(m_currentCodeEditEnd);
    m_currentCodeEdit = codeEdit;
    // Announces null when the current editor is destroyed, so that listeners drop what they show
    // for it.
    m_currentCodeEditEnd = connect(codeEdit, &QObject::destroyed, this,
                                   [this] { emit currentCodeEditChanged(nullptr); });
    codeEditFocused(codeEdit);
}

// The hook trackFocus calls once the new editor is already recorded; at this level there is
// nothing to do.
void ZorvanWindow::codeEditFocused(QWidget *) { }

// Tries the tracked focus widget first, then the last code editor that had the focus, then the
// current window of a group. The result is null when none of these is a CodeEdit.
QWidget *ZorvanWindow::currentCodeEdit(int mode) const
{
    if (m_trackedFocus && m_trackedFocus->inherits("CodeEdit"))
        return m_trackedFocus;
    if (m_currentCodeEdit)
        return m_currentCodeEdit;
    // Mode 1 takes the group that was last active, even if the focus has since left it. Other
    // modes take the group around the widget that has the focus now, which may be none.
    const WindowGroup *group = mode == 1 ? qobject_cast<WindowGroup *>(m_lastActiveGroup)
                                         : WindowGroup::of(QApplication::focusWidget());
    QWidget *current = group ? group->currentWindow() : nullptr;
    return current && current->inherits("CodeEdit") ? current : nullptr;
}

// Without editors no file can be opened, so callers have to be ready for null whatever the path.
Edit *ZorvanWindow::openFile(const Path &, int)
{
    return nullptr;
}

CodeEdit *ZorvanWindow::openTextFile(const Path &, int, const QString &, const QPixmap &,
                                     WindowGroup *)
{
    return nullptr;
}

ZorvanWindow::~ZorvanWindow()
{
    // The children go after this, and neither their focus changes nor their
    // end may reach a window that is no longer one.
    disconnect(m_focusConnection);
    // Cuts every connection from the editor to this window, including the one that would announce
    // its end.
    if (m_currentCodeEdit)
        disconnect(m_currentCodeEdit, nullptr, this, nullptr);
    // A window that never became the global one must leave the pointer and the user teller to the
    // one that did. The other lambdas stay installed and find mainWindow null from here on.
    if (mainWindow == this) {
        mainWindow = nullptr;
        QTx::setUserTeller(nullptr);
    }
}

// Called from the constructor once mainWindow is set. The lambdas capture nothing and read the
// global at each call, so they hold no pointer to a window that may be gone.
void ZorvanWindow::installSeams()
{
    // The base widgets below reach the main window only through these; each
    // answers nothing again once the window is gone.
    DialogParent::setWindow(this);
    m_pixmapSize = new ToolPixmapSize(this);
    m_pixmapSize->setBig(m_usesBigPixmaps);
    ActiveMenu::setHider([] {
        if (mainWindow)
            mainWindow->hideActiveMenu();
    });
    FileTypePictures::setProvider([](const QString &fileName) {
        return mainWindow ? mainWindow->fileTypePixmap(fileName) : QPixmap();
    });
    ExternalLinks::setOpener([](const QString &link) {
        if (mainWindow)
            mainWindow->externalBrowserShowURL(link);
    });
    Edit::setEndObserver([](Edit *editor) {
        if (mainWindow)
            mainWindow->noteEditorChange(editor);
    });
    // Static, because the registry keeps the address after this call returns. An instance that was
    // set earlier stays in place.
    static const MainWindowPlaces places;
    if (!PlaceSources::hasInstance())
        PlaceSources::setInstance(&places);
    // The text logs' context menus offer the window's own Copy, Paste and
    // Select All, so their keys and states are the ones the menus show.
    static MainWindowEditCommands editCommands;
    // The same rule as for the places: commands installed before the window was made are kept.
    if (!SharedEditCommands::installed())
        SharedEditCommands::install(&editCommands);
    // What the lower levels tell the user (a damaged file kept aside, a
    // settings file that cannot be written) comes up once the window runs,
    // in a box that does not stop the load or save that found it.
    QTx::setUserTeller([](const QString &heading, const QString &text) {
        if (!mainWindow)
            return;
        // Heading and text are captured by value, since the box is made after the teller's caller
        // has gone on. With the window as the timer's context, the box is dropped if the window is
        // destroyed before the event loop gets to it.
        QTimer::singleShot(0, mainWindow, [heading, text] {
            ZorvanMessageBox::showModeless(nullptr, ZorvanMessageBox::Warning, mainWindow,
                                           QString(), heading, text.toHtmlEscaped(),
                                           ZorvanDialog::Ok | ZorvanDialog::DefaultButton
                                               | ZorvanDialog::EscapeButton);
        });
    });
}

namespace {
// Null until setSelectorFactory is called; until then both choosers return null.
ZorvanWindow::SelectorFactory selectorFactory = nullptr;

// Shows the project chooser or, with configurations set, the configuration chooser, as a popup.
// Null comes back when the main group has no current editor, no factory is set, the factory makes
// nothing, or configurations are asked for without a solution.
QWidget *showSelector(ZorvanWindow *window, bool configurations)
{
    // The chooser opens beside the current editor of the main group, its
    // left edge this far left of that editor's top-right corner.
    WindowGroup *group = window->mainEditorGroup();
    QWidget *current = group ? group->currentWindow() : nullptr;
    if (!current || !selectorFactory)
        return nullptr;
    if (configurations && (!projectSystem || !projectSystem->solution()))
        return nullptr;
    QWidget *selector = selectorFactory(configurations, window);
    if (!selector)
        return nullptr;
    // The popup deletes itself when closed, so the returned pointer must not be used after that.
    selector->setAttribute(Qt::WA_DeleteOnClose);
    // Changing window flags hides a widget, so this has to come before the show below.
    selector->setWindowFlags(selector->windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    const QPoint corner = current->mapToGlobal(QPoint(current->width(), 0));
    // With the corner at x = 1000 and no font scaling, the configuration chooser spans 620 to 970
    // and the project chooser 600 to 970. Both end 30 left of the corner, so an offset and its
    // width should be changed together.
    selector->move(corner.x() - scaledToFont(configurations ? 380 : 400, selector), corner.y());
    selector->setFixedWidth(scaledToFont(configurations ? 350 : 370, selector));
    selector->show();
    selector->activateWindow();
    selector->setFocus(Qt::PopupFocusReason);
    return selector;
}
} // namespace

void ZorvanWindow::setSelectorFactory(SelectorFactory factory)
{
    selectorFactory = factory;
}

QWidget *ZorvanWindow::findProject()
{
    return showSelector(this, false);
}

QWidget *ZorvanWindow::findBuildConfiguration()
{
    return showSelector(this, true);
}

void ZorvanWindow::hideActiveMenu()
{
    // menuBar() would make a bar where there is none.
    auto *bar = qobject_cast<QMenuBar *>(menuWidget());
    // A menu bar has an active action only while one of its entries is highlighted or open, so at
    // other times nothing happens.
    QAction *active = bar ? bar->activeAction() : nullptr;
    if (active && active->menu())
        active->menu()->hide();
}

// The early return keeps pixmapSizeChanged from being sent without a change. The shared
// ToolPixmapSize is updated before the signal, so a listener that asks it already gets the new
// size.
void ZorvanWindow::setUsesBigPixmaps(bool big)
{
    if (big == m_usesBigPixmaps)
        return;
    m_usesBigPixmaps = big;
    if (m_pixmapSize)
        m_pixmapSize->setBig(big);
    emit pixmapSizeChanged(big);
}

void ZorvanWindow::externalBrowserShowURL(const QString &link)
{
    if (link.isEmpty())
        return;
    // A leading slash marks a file path, and fromLocalFile keeps characters such as "#" and "%" as
    // part of the file name. Other text goes through fromUserInput, which fills in a missing
    // scheme.
    const QUrl url = link.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(link)
                                                       : QUrl::fromUserInput(link);
    // The link is opened only when refuseProgramLink returns false; this window is passed along
    // with the URL.
    if (!refuseProgramLink(url, this))
        ShellOpener::instance()->openUrl(url);
}

void ZorvanWindow::locateBookmark(const Bookmark &)
{
    // Nothing to show it in without the host's editors.
}


// Adds a page to the output window and connects it to the main window and the status bar. Without
// an output window the page is still wired, so its messages arrive all the same.
void ZorvanWindow::attachLog(QWidget *page, const QString &name, const QList<QAction *> &actions)
{
    if (!page)
        return;
    if (m_outputWindow)
        m_outputWindow->addView(name, page, actions);
    // Pages are any log widgets that offer these signals and slots, so they
    // are reached by name; a page without one simply gets no connection.
    const auto wire = [](QObject *sender, const char *signal, QObject *receiver,
                          const char *slot) {
        // SIGNAL() and SLOT() put one code character before the signature. The meta object knows
        // signatures without it, hence the "+ 1" in the lookups, while connect needs the full
        // string.
        const QMetaObject *from = sender->metaObject();
        const QMetaObject *to = receiver->metaObject();
        // The receiving end may be a slot or a signal. Checking both ends first avoids the
        // run-time warning Qt prints when a string-based connection names something that does not
        // exist.
        if (from->indexOfSignal(QMetaObject::normalizedSignature(signal + 1)) >= 0
            && (to->indexOfSlot(QMetaObject::normalizedSignature(slot + 1)) >= 0
                || to->indexOfSignal(QMetaObject::normalizedSignature(slot + 1)) >= 0))
            QObject::connect(sender, signal, receiver, slot);
    };
    wire(page, SIGNAL(locateBookmark(Bookmark)), this, SLOT(locateBookmark(Bookmark)));
    wire(page, SIGNAL(message(QString)), this, SLOT(showMessage(QString)));
    wire(page, SIGNAL(error(QString)), m_statusBar, SLOT(error(QString)));
    wire(page, SIGNAL(warning(QString)), m_statusBar, SLOT(warning(QString)));
    wire(page, SIGNAL(note(QString)), m_statusBar, SLOT(note(QString)));
    // A page that follows every edit is told each one once, through that.
    if (page->metaObject()->indexOfSlot("fileLinesEdited(Path,LineChange)") >= 0)
        wire(this, SIGNAL(fileLinesEdited(Path, LineChange)), page,
             SLOT(fileLinesEdited(Path, LineChange)));
    else
        wire(this, SIGNAL(fileLinesChanged(Path, int, int)), page,
             SLOT(fileLinesChanged(Path, int, int)));
}

void ZorvanWindow::viewPackages()
{
    // The package pages come with the host's web views.
}

bool ZorvanWindow::closeSolution(const QString &)
{
    return false; // without the host there is no solution to close
}

// The browse actions are brought up to date after the link was followed, so that they take account
// of where it led.
void ZorvanWindow::linkClicked(const QString &link, LinkOrigin origin)
{
    focusURL(link, origin);
    updateBrowseActions();
}

// Asks before a link is followed and returns true for Yes; an origin of LinkOrigin::Trusted skips
// the question. The argument "what" completes the sentence "Following it would ...", so it has to
// be a verb phrase.
bool ZorvanWindow::confirmLink(const QString &link, LinkOrigin origin, const QString &what)
{
    if (origin == LinkOrigin::Trusted)
        return true;
    // The text is rich text, so both parts are escaped to keep their "<" from being read as
    // markup. Giving arg() both at once replaces the markers in one pass, so a "%2F" inside the
    // link is not taken for the second marker.
    return ZorvanMessageBox::popup(
                   ZorvanMessageBox::Question, this, QString(), tr("Follow link"),
                   tr("<p>A page that the IDE did not make links to <b>%1</b>.</p>"
                      "<p>Following it would %2.  Follow it?</p>")
                           .arg(link.toHtmlEscaped(), what.toHtmlEscaped()),
                   ZorvanDialog::Yes | ZorvanDialog::DefaultButton,
                   ZorvanDialog::No | ZorvanDialog::EscapeButton)
            == ZorvanDialog::Yes;
}

// Follows the links that can be handled outside the IDE and reports the rest in the status bar. An
// empty link is ignored.
void ZorvanWindow::focusURL(const QString &link, LinkOrigin origin)
{
    if (link.isEmpty())
        return;
    // Parsed strictly here, unlike in externalBrowserShowURL: "page.html" has no scheme and is
    // reported as a link that cannot be followed, while "/tmp/page.html" counts as a local file
    // and is opened.
    const QUrl url = link.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(link)
                                                       : QUrl(link);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto") || url.isLocalFile()) {
        // The original text is handed on, not the parsed URL, so it is parsed once more there.
        externalBrowserShowURL(link);
        return;
    }
    // Without the IDE window no other kind of link has anywhere to go.
    Q_UNUSED(origin);
    showMessage(tr("Cannot follow the link \"%1\".").arg(link));
}

// Settings are kept as "name=value" texts. A stored empty value comes back as empty text; the
// default serves only for a name that is not in the list.
QString ZorvanWindow::sessionSetting(const QString &name, const QString &defaultValue) const
{
    // The "=" belongs to the prefix so that "Font" does not match "FontSize=12". What follows the
    // first one is the value, so "A=b=c" gives "b=c" for "A". A name must therefore not contain
    // "=".
    const QString prefix = name + QLatin1Char('=');
    for (const QString &entry : m_sessionSettings)
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    return defaultValue;
}

// Replaces the value in place, so the order of the list is kept, or appends a new entry.
// sessionSettingChanged is sent for a new or different value, but not when the same value is set
// again.
void ZorvanWindow::setSessionSetting(const QString &name, const QString &value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString &entry : m_sessionSettings) {
        if (!entry.startsWith(prefix))
            continue;
        if (entry.mid(prefix.size()) == value)
            return;
        // Stored before the signal, so that a slot asking for the setting reads the new value.
        entry = prefix + value;
        emit sessionSettingChanged(name, value);
        // Leaving at once matters: a slot may have changed the list, and the loop's reference and
        // position would then no longer hold.
        return;
    }
    m_sessionSettings.append(prefix + value);
    emit sessionSettingChanged(name, value);
}

// Removes each entry with this name and does so silently: sessionSettingChanged is not sent, and
// sessionSetting returns the caller's default from then on.
void ZorvanWindow::removeSessionSetting(const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    m_sessionSettings.removeIf([&prefix](const QString &entry) { return entry.startsWith(prefix); });
}

JavaScriptZorvanObject *ZorvanWindow::createPageScriptObject(ZorvanWebView *)
{
    return nullptr;
}

// Failure is reported by an exception, not by a return value, so callers must be ready to catch
// HException.
void ZorvanWindow::openSolution(const QString &path, bool)
{
    throw HException(tr("Cannot open %1: no project system.").arg(path));
}

void ZorvanWindow::reloadProject()
{
    throw HException(tr("No solution is open."));
}

void ZorvanWindow::setActiveProjectByName(const QString &) { }

void ZorvanWindow::runProjectOpenDialog(QWidget *, int) { }

QString ZorvanWindow::activeProjectName() const
{
    return QString();
}

// Looks among the holder's siblings, not its children. For the window's "Actions" object these are
// the direct children of the window, where toolbarMenuAboutToShow also puts its commands.
void activateActionByName(QObject *holder, const QString &name)
{
    QObject *parent = holder ? holder->parent() : nullptr;
    if (!parent || name.isEmpty())
        return;
    for (QObject *child : parent->children()) {
        // The class is tested by its name in the meta object, which also accepts subclasses such
        // as ZorvanAction and makes the cast below valid.
        if (child->objectName() != name || !child->inherits("Q3Action"))
            continue;
        auto *action = static_cast<Q3Action *>(child);
        // A disabled action is not activated, but it still ends the search: the first one of that
        // name decides.
        if (action->isEnabled())
            CommandGuard::run([action] { emit action->activated(); });
        // The command may have added or removed children, so the loop must not go on after it.
        return;
    }
}

void activateActionByName(const QString &name)
{
    if (mainWindow)
        activateActionByName(mainWindow->actions(), name);
}

void setTargetDeviceName(ProjectElement *project, const QString &configuration)
{
    // Cleared first, so that a missing project, project system or property class leaves the name
    // empty instead of keeping the previous project's device.
    targetDeviceName.clear();
    if (!project || !projectSystem)
        return;
    const PropertyClass *deviceClass =
        projectSystem->findPropertyClass(QStringLiteral("arm_target_device_name"));
    if (deviceClass)
        targetDeviceName = projectSystem->expandedPropertyValue(project, deviceClass, configuration);
}

bool ZorvanWindow::saveSessionFile(const QString &path)
{
    // Replaced whole or not at all: a full disk or a kill leaves the last
    // session as it was, never a cut or empty one.
    QString error;
    if (!QTx::writeFileSafely(path,
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE Quilldar_Session_File>\n<session/>\n",
                              &error)) {
        // Keeps the reason for saveSession, which puts it into its question.
        setSessionWriteError(error);
        return false;
    }
    return true;
}

// Participants are not owned. A second registration under a name replaces the first. One that is
// not a QObject cannot announce its end, so it has to live as long as its entry.
void ZorvanWindow::registerSessionParticipant(const QString &name,
                                              SessionParticipant *participant)
{
    if (!participant)
        return;
    m_sessionParticipants.insert(name, participant);
    if (auto *object = dynamic_cast<QObject *>(participant)) {
        // The pointer is compared, never followed, since the object is already being destroyed.
        // The comparison keeps the end of a replaced participant from removing its successor under
        // the same name.
        connect(object, &QObject::destroyed, this, [this, name, participant] {
            if (m_sessionParticipants.value(name) == participant)
                m_sessionParticipants.remove(name);
        });
    }
}

// Joins the solution's folder and base name: "/work" and "demo" give "/work/demo.hvSession". The
// path is empty without a solution and may change with the build configuration, because macros are
// expanded for it.
QString ZorvanWindow::sessionPath() const
{
    if (!projectSystem || !projectSystem->solution())
        return {};
    // The solution's file name may hold macros of the configuration.
    ProjectElement *solution = projectSystem->solution();
    const QString configuration = buildConfiguration();
    return ProjectSystem::elementDirPath(solution, configuration, false) + QLatin1Char('/')
        + ProjectSystem::elementBaseName(solution, configuration, true)
        + QLatin1String(".hvSession");
}

namespace {
// Null until setHistoryStoreSaver is called; saveAll then leaves this step out.
HistoryStoreSaver historyStoreSaver = nullptr;
} // namespace

void setHistoryStoreSaver(HistoryStoreSaver saver)
{
    historyStoreSaver = saver;
}

// Saves modified editors, then the history store, then the environment settings. The result speaks
// for the editors alone; the two later steps run even after an editor failed and do not affect it.
bool ZorvanWindow::saveAll()
{
    bool saved = true;
    const QList<QWidget *> editors = editorOrder();
    for (QWidget *widget : editors) {
        Edit *edit = qobject_cast<Edit *>(widget);
        // A failed save has told the user already; the others still save.
        if (edit && edit->modified() && !edit->save())
            saved = false;
    }
    if (historyStoreSaver)
        historyStoreSaver();
    if (environmentSettings)
        environmentSettings->saveSettings();
    return saved;
}

// Returns true when the file was written or there is no solution, and false when the user chose to
// ignore the failure. Cancelling throws ZorvanCancelException, so that whatever asked for the save
// is abandoned too.
bool ZorvanWindow::saveSession()
{
    if (!projectSystem || !projectSystem->solution())
        return true;
    const QString path = sessionPath();
    for (;;) {
        // Cleared on each round, so that a retry which fails without giving a reason does not show
        // the previous one.
        m_sessionWriteError.clear();
        if (saveSessionFile(path))
            return true;
        const QString heading = tr("Cannot save session file");
        emit message(heading);
        // A full disk fails the write, not the open: the question says what
        // the system said.
        const QString text = QTx::cannotWriteText(path, m_sessionWriteError);
        const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, this, QString(), heading, text.toHtmlEscaped(),
            int(ZorvanDialog::Retry) | ZorvanDialog::DefaultButton, ZorvanDialog::Ignore,
            int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
        if (answer == ZorvanDialog::Ignore)
            return false;
        // Any answer other than Retry and Ignore counts as a cancel, so an unexpected one cannot
        // keep the loop going.
        if (answer != ZorvanDialog::Retry)
            throw ZorvanCancelException();
    }
}

// The stored state is consulted beside the two queries, which answer false at this level. A state
// set through setDebugState is thus enough to give a debug context.
bool ZorvanWindow::hasDebugContext()
{
    return isDebuggerActive() || isTargetRunning() || m_debugState == TargetRunning
            || m_debugState == TargetStopped;
}

// Records the intention only; nothing is closed here.
void ZorvanWindow::setClosing(bool restart)
{
    m_restartRequested = restart;
    m_closing = true;
}

// Switches painting of the window and its children through Qt, and keeps the wish in a flag of its
// own.
void ZorvanWindow::setDisplayEnabled(bool enabled)
{
    m_displayEnabled = enabled;
    setUpdatesEnabled(enabled);
}

bool ZorvanWindow::isDebuggerActive()
{
    return false;
}

void ZorvanWindow::selectCallFrame(int) { }

void ZorvanWindow::registerScriptContext(ESContext *) { }

OutputFileInfo *ZorvanWindow::outputFileInfo(const Path &, bool)
{
    return nullptr;
}

void ZorvanWindow::releaseOutputFileInfo(OutputFileInfo *) { }

namespace {
// Null until setPropertyEditorDisposer is called.
ZorvanWindow::PropertyEditorDisposer propertyEditorDisposer = nullptr;
}

void ZorvanWindow::setPropertyEditorDisposer(PropertyEditorDisposer disposer)
{
    propertyEditorDisposer = disposer;
}

// Finds out by asking propertyEditor for an editor and then disposing of it, so the question may
// cost as much as making one. At this level propertyEditor returns null and the answer is false.
bool ZorvanWindow::hasPropertyEditor(PropertyClass *propertyClass)
{
    PropertyEditor *editor = propertyEditor(propertyClass);
    if (!editor)
        return false;
    // An editor exists only once the editors' code ran, which installs the
    // disposer; without one the editor is left to its parent.
    if (propertyEditorDisposer)
        propertyEditorDisposer(editor);
    return true;
}

PropertyEditor *ZorvanWindow::propertyEditor(PropertyClass *)
{
    return nullptr;
}

bool ZorvanWindow::querySaveModified(const QString &)
{
    return true; // nothing is modified without editors
}

bool ZorvanWindow::canEvaluate()
{
    return false;
}

QObject *ZorvanWindow::environmentOptionsDialog(const QString &)
{
    return nullptr;
}

bool ZorvanWindow::canBuild()
{
    return true;
}

// Writes the report in sections as plain text lines and returns true in each case. An empty value
// appears as "(none)", so that a missing folder or name stays visible in the report.
bool ZorvanWindow::writeSupportReport(QTextStream &stream)
{
    auto line = [&stream](const char *label, const QString &value) {
        stream << label << ": " << (value.isEmpty() ? QStringLiteral("(none)") : value) << '\n';
    };
    stream << QString::fromUtf8(productTitle()) << " support report\n\n[Product]\n";
    line("Name", QString::fromUtf8(productName()));
    line("Title", QString::fromUtf8(applicationTitle()));
    line("Version", QString::fromUtf8(fullVersionString()));
    line("Build", QString::fromUtf8(buildId()));
    line("Target family", QString::fromUtf8(targetFamilyName()));
    stream << "\n[System]\n";
    line("Operating system", QSysInfo::prettyProductName());
    line("Kernel", QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    line("Architecture", processorArchitectureName());
    line("Processors", QString::number(processorCount()));
    line("Locale", QLocale::system().name());
    line("Qt", QString::fromLatin1(qVersion()));
    stream << "\n[Folders]\n";
    line("Installation", installationDirectory());
    line("Program", executablePath());
    line("User data", userDataDirectory());
    // The installed packages are the manifests in the packages folder, each
    // with the version its package element gives.
    const QString packages = MacroExpander::instance()->systemMacros.value(QStringLiteral("PackagesDir"));
    line("Packages", packages);
    stream << "\n[Packages]\n";
    int listed = 0;
    if (!packages.isEmpty()) {
        // The manifests are looked for in a "packages" folder inside the packages directory. An
        // empty macro skips the search, as the path would otherwise become "/packages" at the root
        // of the file system.
        const QDir manifests(packages + QStringLiteral("/packages"));
        for (const QFileInfo &manifest :
             manifests.entryInfoList({ QStringLiteral("*_package.xml") }, QDir::Files, QDir::Name)) {
            // Stays empty when the manifest is 1048576 bytes or larger, cannot be opened or is not
            // well-formed XML; the package is then listed by name alone.
            QString version;
            QFile file(manifest.filePath());
            QDomDocument document;
            // A manifest is small; a forged huge one is listed without its version.
            if (manifest.size() < 1024 * 1024 && file.open(QIODevice::ReadOnly)
                && document.setContent(&file)) {
                // The package element may be the root or a direct child of it. If it is neither,
                // the element is null and its version attribute reads as empty text.
                const QDomElement package = document.documentElement().tagName() == QLatin1String("package")
                    ? document.documentElement()
                    : document.documentElement().firstChildElement(QStringLiteral("package"));
                version = package.attribute(QStringLiteral("version"));
            }
            QString name = manifest.fileName();
            // Takes the 12 characters of the suffix off, so "arm_package.xml" becomes "arm"; with
            // the version "1.2" the line reads "arm 1.2". The name filter above ensures that the
            // suffix is there.
            name.chop(int(qstrlen("_package.xml")));
            stream << name << (version.isEmpty() ? QString() : QLatin1Char(' ') + version) << '\n';
            ++listed;
        }
    }
    // Covers both an unset packages directory and a folder without manifests.
    if (!listed)
        stream << "(no package installed)\n";
    return true;
}

QString ZorvanWindow::symbolFileFilter()
{
    return tr("All Files (*)");
}

void ZorvanWindow::setDebugSearchPath(const QStringList &folders)
{
    // A stored empty list reads back as one empty text.
    if (folders.size() == 1 && folders.first().isEmpty())
        m_debugSearchPath.clear();
    else
        m_debugSearchPath = folders;
}

// Flattens the map into one list of alternating keys and values, so two mappings give four
// entries. setDebugSearchFileMap reads the same layout back, so the two have to change together.
QStringList ZorvanWindow::debugSearchFileMap() const
{
    QStringList entries;
    for (auto it = m_pathMap.fileMappings.cbegin(); it != m_pathMap.fileMappings.cend(); ++it)
        entries << it.key().toString() << it.value().toString();
    return entries;
}

void ZorvanWindow::setDebugSearchFileMap(const QStringList &entries)
{
    m_pathMap.clear();
    // Takes the entries in pairs and drops one left over: five entries give two mappings. A list
    // holding a single empty text gives none for the same reason. Testing i + 1 also keeps an
    // empty list out of the loop.
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        m_pathMap.add(Path(entries.at(i)), Path(entries.at(i + 1)), true);
}

// Stores the state without announcing it; hasDebugContext is what reads it here.
void ZorvanWindow::setDebugState(int state)
{
    m_debugState = state;
}

DebuggerInterface *ZorvanWindow::debuggerInterface()
{
    return nullptr;
}

void *ZorvanWindow::selectedFrame()
{
    return nullptr;
}

// Frame indexes can be 0, so -1 stands for no selected frame.
int ZorvanWindow::selectedFrameIndex()
{
    return -1;
}

bool ZorvanWindow::isTargetRunning()
{
    return false;
}

Path ZorvanWindow::debugFileName(const Path &, bool)
{
    return Path();
}

Path ZorvanWindow::locateSourceFile(const Path &, bool)
{
    return Path();
}

CodeEdit *ZorvanWindow::openDebugSourceFile(const QString &, const Path &, int)
{
    return nullptr;
}

CodeEdit *ZorvanWindow::newTextEditor(const QString &)
{
    return nullptr;
}

CodeEdit *ZorvanWindow::locateTextEditor(const Path &, int, int)
{
    return nullptr;
}

// Passes the column before the line, the order in which locateTextEditor is called. The result is
// null when no editor can be found, as is the case at this level.
CodeEdit *ZorvanWindow::goToBookmarkWithSnapback(const Bookmark &location)
{
    return locateTextEditor(Path(location.location()), location.column(), location.line());
}

void ZorvanWindow::showNextStatement() { }

// update() schedules the painting for the next round of the event loop, so several calls in a row
// cost one repaint.
void ZorvanWindow::updateEditor(bool)
{
    // Their margins show the breakpoints: every editor and the disassembly
    // window (the host's, found by its name) are painted again.
    for (Edit *edit : openEditors())
        if (auto *widget = dynamic_cast<QWidget *>(edit))
            widget->update();
    if (auto *disassembly = findChild<QWidget *>(QStringLiteral("DisassemblyWindow"))) {
        disassembly->update();
        // The parts are widgets of their own, so each one at any depth is asked as well.
        for (QWidget *part : disassembly->findChildren<QWidget *>())
            part->update();
    }
}

OutputFileInfo *ZorvanWindow::activeOutputFileInfo(bool)
{
    return nullptr;
}

BinaryEdit *ZorvanWindow::newBinaryEditor()
{
    return nullptr;
}

void ZorvanWindow::locateToPC(uint) { }

void ZorvanWindow::locateDisassembly(uint) { }

// Without a debugger this and the execution commands after it do nothing and report nothing, so a
// caller cannot tell from them that no target was started.
void ZorvanWindow::debugProject(ProjectElement *, const QString &, int) { }

void ZorvanWindow::runProject(ProjectElement *, const QString &) { }

void ZorvanWindow::verifyProject(ProjectElement *, const QString &) { }

void ZorvanWindow::continueExecution() { }

void ZorvanWindow::breakExecution() { }

void ZorvanWindow::autoStep(bool, bool) { }

void ZorvanWindow::stepOut(void *) { }

namespace {

// The tool bars the window's tool bar commands reach, in the window's order.
QList<QToolBar *> listedToolbars(const QMainWindow *window)
{
    QList<QToolBar *> toolbars;
    // Only direct children count, which leaves out tool bars inside dock windows or editors. A bar
    // without a title is skipped, as the menu would have no text for it, and so is a ZorvanToolBar
    // marked as not appropriate. A plain QToolBar needs just the title.
    for (QToolBar *toolbar : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly)) {
        auto *zorvanToolbar = qobject_cast<ZorvanToolBar *>(toolbar);
        if (!toolbar->windowTitle().isEmpty() && (!zorvanToolbar || zorvanToolbar->isAppropriate()))
            toolbars.append(toolbar);
    }
    return toolbars;
}

} // namespace

void ZorvanWindow::showAllToolbars()
{
    // Not muted here, so each ZorvanToolBar whose visibility changes records it for the current
    // perspective, just as when the user shows it by hand.
    for (QToolBar *toolbar : listedToolbars(this))
        toolbar->show();
}

void ZorvanWindow::hideAllToolbars()
{
    // As with showing them, the change is recorded for the current perspective unless the caller
    // has set the mute.
    for (QToolBar *toolbar : listedToolbars(this))
        toolbar->hide();
}

// Made on the first call and then kept. It starts out empty; its items are filled in each time it
// is about to show.
QMenu *ZorvanWindow::toolbarMenu()
{
    if (!m_toolbarMenu) {
        m_toolbarMenu = new ZorvanPopupMenu(this, "ToolbarMenu");
        connect(m_toolbarMenu, &QMenu::aboutToShow, this, &ZorvanWindow::toolbarMenuAboutToShow);
    }
    return m_toolbarMenu;
}

void ZorvanWindow::toolbarMenuAboutToShow()
{
    QMenu *menu = toolbarMenu();
    // Rebuilt at each opening, so that bars added, removed or renamed since then are right.
    // clear() deletes the items the menu owns, and their connections go with them.
    menu->clear();
    for (QToolBar *toolbar : listedToolbars(this)) {
        QAction *item = menu->addAction(toolbar->windowTitle());
        item->setCheckable(true);
        // The check mark shows the state on opening. Choosing the item ignores the mark and
        // reverses the bar's own hidden state.
        item->setChecked(toolbar->isVisible());
        if (auto *zorvanToolbar = qobject_cast<ZorvanToolBar *>(toolbar))
            connect(item, &QAction::triggered, zorvanToolbar, &ZorvanToolBar::toggleVisible);
        else
            connect(item, &QAction::triggered, toolbar, [toolbar] { toolbar->setVisible(toolbar->isHidden()); });
    }
    menu->addSeparator();
    // Made once, in the action holder, so that they are found by name.
    const auto command = [this](const char *name, const QString &text, void (ZorvanWindow::*slot)()) {
        // Found by object name among the window's direct children. Without this test every opening
        // of the menu would add another pair of actions with the same names.
        auto *action = findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!action) {
            action = new ZorvanAction(text, QIcon(), text, QKeySequence(), this, name);
            connect(action, &Q3Action::activated, this, slot);
        }
        return action;
    };
    command("ViewShowAllToolbars", tr("Show All Toolbars"), &ZorvanWindow::showAllToolbars)->addTo(menu);
    command("ViewHideAllToolbars", tr("Hide All Toolbars"), &ZorvanWindow::hideAllToolbars)->addTo(menu);
    // Comes last, so that it covers the tool bar items and both commands.
    ZorvanPopupMenu::removeAccels(menu);
}

// Counts the entries of the call stack selector, and gives 0 while there is no selector.
int ZorvanWindow::comboItemCount() const
{
    return m_callStackSelector ? m_callStackSelector->count() : 0;
}
