/*
 * Gives script in a web page access to the IDE: settings, macros, the solution, the debugger, the
 * build log, files, child programs, packages and message boxes. Page calls are gated by
 * pageAllowed(), which asks the enclosing view whether it still shows an own page, and a refused
 * call gets an empty, zero or false answer. The work itself goes to global IDE objects, which are
 * checked for null where they may be absent. Methods that can show a dialog hold a ModalCall so
 * that deleteWhenIdle can postpone the deletion, while spawnAsync and openMessageBox return a
 * number at once and answer later by signal.
 */
#include "web/javascriptzorvanobject.h"

#include "debugviews/qvariantbuilder.h"
#include "downloads/releaseupdate.h"
#include "editortools/historymanager.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "foundation/productidentity.h"
#include "foundation/savefile.h"
#include "foundation/textcodecs.h"
#include "foundation/textformatting.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/settingsfile.h"
#include "gui/filedialog.h"
#include "foundation/xml/macroexpander.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/packagesystem.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "web/javascriptprocessobject.h"
#include "web/webschemes.h"
#include "web/zorvanwebview.h"
#include "web/zorvanwebviewdialog.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace {

EnvironmentPropertyValue *environmentOption(const QString &name)
{
    if (!environmentSettings)
        return nullptr;
    // An option of another kind casts to null, as a null option does, so callers treat both as no
    // such setting.
    return dynamic_cast<EnvironmentPropertyValue *>(environmentSettings->option(name));
}

ProjectElement *loadedSolution()
{
    return projectSystem ? projectSystem->solution() : nullptr;
}

// Whether a list of maximumItems entries is full at count.
bool listFull(int count, int maximumItems)
{
    // Zero or a negative maximum means no limit. Callers ask after appending, so with 3 the third
    // entry is kept and ends the list.
    return maximumItems > 0 && count >= maximumItems;
}

bool offersUpdate(const PackageInfo *package)
{
    // All three must hold: a package that is no longer offered, or offered in the same or an older
    // version, has no update.
    return package->isInstalled() && package->isOffered()
            && package->installedVersion < package->availableVersion;
}

QList<NetworkAdapter> systemAdapters()
{
    QList<NetworkAdapter> adapters;
    networkAdapters(adapters, false);
    return adapters;
}

JavaScriptZorvanObject::AdapterLister &adapterLister()
{
    // One lister serves all scripting objects. It is created on first use, so it does not depend
    // on the order in which statics are set up.
    static JavaScriptZorvanObject::AdapterLister lister = systemAdapters;
    return lister;
}

// The links of documentation rows as the generator writes them:
// <tr><td><p><a href="address">title</a></p></td></tr>, both escaped. A row
// that breaks off ends the scan.
bool appendLinks(const QString &rows, const QString &package, int maximumItems,
                 QVariantList &files)
{
    // The result is true only when the list became full, which tells the caller to stop. False
    // means the rows ran out or broke off; entries appended before that stay.
    qsizetype position = 0;
    for (;;) {
        const qsizetype href = rows.indexOf(QLatin1String("href="), position);
        if (href < 0)
            return false;
        // Skips the five characters of href= and the opening quote. For href="a.htm">Help found at
        // 0, the address runs from 6 to 11, and the title starts at 13, two past the closing
        // quote.
        const qsizetype target = href + 6;
        const qsizetype targetEnd = rows.indexOf(QLatin1String("\">"), target);
        if (targetEnd < 0)
            return false;
        const qsizetype titleEnd = rows.indexOf(QLatin1String("</a>"), target);
        // The search for the link's end starts at the address, so an end found before the address
        // closes belongs to a broken row.
        if (titleEnd < 0 || titleEnd < targetEnd)
            return false;
        const QUrl url(unescapeXmlText(rows.mid(target, targetEnd - target)));
        // A link that is not a local file keeps its title but gets an empty url.
        files.append(QVariantMap {
                { QStringLiteral("url"), url.isLocalFile() ? url.toLocalFile() : QString() },
                { QStringLiteral("title"),
                  unescapeXmlText(rows.mid(targetEnd + 2, titleEnd - targetEnd - 2)) },
                { QStringLiteral("package"), package } });
        if (listFull(int(files.size()), maximumItems))
            return true;
        // The closing tags of link, paragraph, cell and row are 4, 4, 5 and 5 characters long, 18
        // together, so the scan goes on at the next row. After the last row the search finds
        // nothing and ends.
        position = titleEnd + 18;
    }
}

// The page's paths: absolute local paths only, so that nothing depends on
// the IDE's current folder and no URL or device name slips through.
bool acceptablePath(const QString &path)
{
    // C file functions take a zero character as the end of the path, so a path holding one could
    // name another file than the text suggests.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QChar(0));
}

// The named codec, or the locale's when the name is empty or unknown; null
// only when the codecs cannot be loaded.
QTextCodec *codecNamed(const QString &encoding)
{
    QTextCodec *codec = textCodecForName(encoding.toLatin1());
    return codec ? codec : textCodecForLocale();
}

// The run of one spawned program: its output so far and the promise the
// page waits on.
struct SpawnRun
{
    QByteArray output;
    QByteArray error;
    // Set just before the kill, because a killed program ends the same way as a crashed one and
    // the finish handler has to tell them apart.
    bool timedOut = false;
    QPromise<QVariant> promise;

    void settle(const QVariantMap &result)
    {
        // A promise can be finished once; a second answer is dropped.
        if (promise.future().isFinished())
            return;
        promise.addResult(QVariant(result));
        promise.finish();
    }
};

QString decoded(const QByteArray &bytes, const QString &encoding)
{
    // Other than codecNamed, this falls back to Latin-1, in which each byte has a character, so
    // output in an unknown encoding still comes through.
    QTextCodec *codec = textCodecForName(encoding.toLatin1());
    return codec ? textCodecDecode(codec, bytes) : QString::fromLatin1(bytes);
}

} // namespace

// Counts a modal method's run, so that the object outlives it even when the
// page moves on meanwhile.
class JavaScriptZorvanObject::ModalCall
{
public:
    explicit ModalCall(JavaScriptZorvanObject *object) : m_object(object) { ++m_object->m_modalDepth; }
    ~ModalCall()
    {
        // Only the outermost call lets go: with two nested calls the depth falls from 2 to 1 to 0,
        // and the deletion is asked for at 0. It has to be deleteLater, because the method holding
        // this guard is still returning through the object.
        if (--m_object->m_modalDepth == 0 && m_object->m_deletePending)
            m_object->deleteLater();
    }
    // A copy would count down twice for one count up.
    ModalCall(const ModalCall &) = delete;
    ModalCall &operator=(const ModalCall &) = delete;

private:
    JavaScriptZorvanObject *m_object;
};

JavaScriptZorvanObject::JavaScriptZorvanObject(QObject *parent)
    : QObject(parent)
{
    // Installing and removing reach the page as the same signal, so a listener must read the
    // packages again to learn what changed.
    if (packageSystem) {
        connect(packageSystem, &PackageSystem::packageInstalled, this,
                &JavaScriptZorvanObject::installedPackagesChanged);
        connect(packageSystem, &PackageSystem::packageRemoved, this,
                &JavaScriptZorvanObject::installedPackagesChanged);
    }
}

JavaScriptZorvanObject::~JavaScriptZorvanObject()
{
    // The page that asked is gone: its boxes stay for the user to close,
    // but the view takes input again.
    if (m_openBoxes > 0 && m_heldView)
        m_heldView->setEnabled(true);
}

ZorvanWebView *JavaScriptZorvanObject::view() const
{
    // The parent is the only record of the view, so an object created or left without a web view
    // as its parent gives null here.
    return qobject_cast<ZorvanWebView *>(parent());
}

void JavaScriptZorvanObject::deleteWhenIdle()
{
    // The caller gives the object up in either case and must not touch it afterwards. With no
    // modal method on the stack it goes at once.
    if (m_modalDepth == 0) {
        delete this;
        return;
    }
    // Out of the view's hands, so that the view may go while the method is
    // still on the stack.
    m_deletePending = true;
    setParent(nullptr);
}

bool JavaScriptZorvanObject::isModalMethod(const QByteArray &name)
{
    // The names must match the methods that hold a ModalCall. The prefix covers the four choosers,
    // which all run through browse; a new modal method with another name has to be added here.
    return name == "openSolution" || name == "reloadSolution" || name == "showWarningMessageBox"
            || name == "showErrorMessageBox" || name.startsWith("browse");
}

bool JavaScriptZorvanObject::pageAllowed() const
{
    // An object outside a view is driven from C++ only.
    const ZorvanWebView *webView = view();
    return !webView || webView->showsOwnPage();
}

QString JavaScriptZorvanObject::getEnvironmentSetting(const QString &name)
{
    if (!pageAllowed())
        return QString();
    EnvironmentPropertyValue *option = environmentOption(name);
    return option ? option->value() : QString();
}

void JavaScriptZorvanObject::setEnvironmentSetting(const QString &name, const QString &value)
{
    if (!pageAllowed())
        return;
    if (EnvironmentPropertyValue *option = environmentOption(name))
        option->setValue(value);
}

QString JavaScriptZorvanObject::getUserSetting(const QString &name)
{
    if (!pageAllowed() || !environmentSettings)
        return QString();
    return environmentSettings->userSetting(name);
}

void JavaScriptZorvanObject::setUserSetting(const QString &name, const QString &value)
{
    if (pageAllowed() && environmentSettings)
        environmentSettings->setUserSetting(name, value);
}

void JavaScriptZorvanObject::removeUserSetting(const QString &name)
{
    if (pageAllowed() && environmentSettings)
        environmentSettings->removeUserSetting(name);
}

QString JavaScriptZorvanObject::getSessionSetting(const QString &name)
{
    if (!pageAllowed() || !mainWindow)
        return QString();
    // The default is the empty string, so a setting that is missing and one that is empty look the
    // same to the page.
    return mainWindow->sessionSetting(name, QString());
}

void JavaScriptZorvanObject::setSessionSetting(const QString &name, const QString &value)
{
    if (pageAllowed() && mainWindow)
        mainWindow->setSessionSetting(name, value);
}

void JavaScriptZorvanObject::removeSessionSetting(const QString &name)
{
    if (pageAllowed() && mainWindow)
        mainWindow->removeSessionSetting(name);
}

QString JavaScriptZorvanObject::getSystemMacro(const QString &name)
{
    if (!pageAllowed())
        return QString();
    const MacroMap &macros = MacroExpander::instance()->systemMacros;
    const auto it = macros.constFind(name);
    return it == macros.cend() ? QString() : it.value();
}

QString JavaScriptZorvanObject::getGlobalMacro(const QString &name)
{
    return pageAllowed() ? lookupGlobalMacro(name) : QString();
}

void JavaScriptZorvanObject::setGlobalMacro(const QString &name, const QString &value)
{
    if (!pageAllowed())
        return;
    MacroMap &macros = MacroExpander::instance()->globalMacros;
    // An empty value removes the macro instead of storing an empty one; this is how a page
    // undefines a name.
    if (value.isEmpty())
        macros.remove(name);
    else
        macros.insert(name, value);
}

QString JavaScriptZorvanObject::replaceMacros(const QString &string)
{
    if (!pageAllowed())
        return QString();
    return MacroExpander::instance()->expand(string, MacroMap(), true, true);
}

bool JavaScriptZorvanObject::openSolution(const QString &filename, bool clearBuildLog)
{
    if (!pageAllowed() || !mainWindow)
        return false;
    // Declared outside the try block, so a failed opening also counts the call out again on its
    // way back.
    ModalCall call(this);
    try {
        mainWindow->openSolution(filename, clearBuildLog);
    } catch (const HException &) {
        // The page is told only that it failed; the main window has
        // reported the reason to the user.
        return false;
    }
    return true;
}

bool JavaScriptZorvanObject::reloadSolution()
{
    if (!pageAllowed() || !mainWindow)
        return false;
    ModalCall call(this);
    try {
        mainWindow->reloadProject();
    } catch (const HException &) {
        // As for openSolution: the reason went to the user, not the page.
        return false;
    }
    return true;
}

bool JavaScriptZorvanObject::setSolutionAttribute(const QString &name, const QString &value)
{
    ProjectElement *solution = loadedSolution();
    if (!pageAllowed() || !solution)
        return false;
    // The value goes straight into the property map, so the solution has to be marked as modified
    // by hand. That happens even when the value is the same as before.
    solution->properties.insert(name, value);
    solution->modified = true;
    return true;
}

QString JavaScriptZorvanObject::getSolutionAttribute(const QString &name)
{
    const ProjectElement *solution = loadedSolution();
    if (!pageAllowed() || !solution)
        return QString();
    return solution->property(name);
}

bool JavaScriptZorvanObject::setActiveProject(const QString &name)
{
    if (!pageAllowed() || !mainWindow)
        return false;
    try {
        mainWindow->setActiveProjectByName(name);
        // Reading the name back makes true mean that the project is active now, whatever the call
        // before it did with an unknown name.
        return mainWindow->activeProjectName() == name;
    } catch (const HException &) {
        // The page only learns that the project did not become active.
        return false;
    }
}

QString JavaScriptZorvanObject::getActiveProject()
{
    if (!pageAllowed() || !mainWindow)
        return QString();
    return mainWindow->activeProjectName();
}

void JavaScriptZorvanObject::activateAction(const QString &name)
{
    if (pageAllowed())
        activateActionByName(name);
}

void JavaScriptZorvanObject::openURL(const QString &url)
{
    if (pageAllowed() && mainWindow)
        mainWindow->linkClicked(url);
}

void JavaScriptZorvanObject::closeWindow(int status)
{
    // Only a request goes out; closing the window is left to whoever is connected to the signal.
    if (pageAllowed())
        emit closeWindowRequested(status);
}

QVariant JavaScriptZorvanObject::evaluateDebuggerExpression(const QString &expression)
{
    // A refused page, a missing main window and a missing debugger all end in the same null
    // pointer and so in an invalid value.
    DebuggerInterface *debugger = pageAllowed() && mainWindow ? mainWindow->debuggerInterface()
                                                              : nullptr;
    if (!debugger)
        return QVariant();
    QVariantBuilder builder;
    try {
        // The expression is evaluated in a stack frame; without one there is nothing to resolve
        // its names in.
        void *frame = debugger->frameAddress(0);
        if (!frame)
            return QVariant();
        QVariant result;
        EvaluationContext context;
        context.frame = frame;
        context.flag = false;
        const QList<CallFrameInfo> frames = debugger->callFrames();
        // The first call frame supplies file and line. With no frames listed both keep their
        // defaults and the evaluation still goes ahead.
        if (!frames.isEmpty()) {
            context.file = frames.first().file;
            context.line = frames.first().line;
        }
        // The value is gathered in the builder; after a false return whatever it holds so far is
        // dropped.
        if (!debugger->evaluateInto(context, expression, expression, builder))
            return QVariant();
        return builder.result();
    } catch (const ParserException &) {
        // Text that does not parse gives no value either, so the page cannot tell a typing error
        // from an unreadable target.
        return QVariant();
    } catch (const HException &) {
        // A target the engine cannot read (a secured address, memory that
        // faults) is no value, never the end of the IDE.
        return QVariant();
    }
}

void JavaScriptZorvanObject::debugLocateToPC(const QVariant &address)
{
    if (!pageAllowed() || !mainWindow || !mainWindow->debuggerInterface())
        return;
    bool ok = false;
    // Text that is no number leaves ok false and the call does nothing. A number is cut to its low
    // 32 bits below: 0x120000000 becomes 0x20000000.
    const qulonglong value = address.toULongLong(&ok);
    if (ok)
        mainWindow->locateToPC(uint(quint32(value)));
}

void JavaScriptZorvanObject::clearBuildLog()
{
    if (pageAllowed() && mainBuildLog)
        mainBuildLog->clear();
}

void JavaScriptZorvanObject::beginBuildLogGroup(const QString &text)
{
    if (pageAllowed() && mainBuildLog)
        mainBuildLog->beginGroup(text, 0, -1);
}

void JavaScriptZorvanObject::endBuildLogGroup()
{
    if (!pageAllowed() || !mainBuildLog)
        return;
    // The group to end is the log's current one, so a surplus call with no group open has no
    // effect.
    BuildLogItem *group = mainBuildLog->groupItem();
    if (!group)
        return;
    mainBuildLog->endGroup(group, QString(), QString());
    // The enclosing group becomes current again, so nested groups close from the inside out. When
    // the parent is no log item the cast gives null and no group is open.
    mainBuildLog->setGroupItem(dynamic_cast<BuildLogItem *>(group->parent()));
}

void JavaScriptZorvanObject::outputBuildLogLines(const QString &text, int severity)
{
    if (!pageAllowed() || !mainBuildLog)
        return;
    // Read once before the loop, so that all lines of one text go under the same group.
    BuildLogItem *group = mainBuildLog->groupItem();
    // Empty parts are kept: "one\ntwo\n" makes three items, the last one empty.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The test below keeps a null item and the group itself from being ended; ending the group
        // would close it while the page is still writing into it.
        BuildLogItem *item = mainBuildLog->addMessage(0, group, line, severity);
        // Warnings and errors are finished results, not running steps.
        if (severity != 0 && item && item != group && !item->isCompleted())
            mainBuildLog->endGroup(item);
    }
}

void JavaScriptZorvanObject::outputBuildLogMessage(const QString &text)
{
    outputBuildLogLines(text, 0);
}

void JavaScriptZorvanObject::outputBuildLogWarning(const QString &text)
{
    outputBuildLogLines(text, Bookmark::Warning);
}

void JavaScriptZorvanObject::outputBuildLogError(const QString &text)
{
    outputBuildLogLines(text, Bookmark::Error);
}

QString JavaScriptZorvanObject::readFileToString(const QString &path, const QString &encoding)
{
    if (!pageAllowed() || !acceptablePath(path))
        return QString();
    QFile file(path);
    // A file that cannot be opened and an empty file both read as the empty string; fileExists can
    // tell a missing one apart.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Without the codecs (said once, as a warning) the machine's 8-bit text.
    QTextCodec *codec = codecNamed(encoding);
    const QByteArray bytes = file.readAll();
    QString text = codec ? textCodecDecode(codec, bytes) : QString::fromLocal8Bit(bytes);
    // The page sees plain newlines for either kind of line end; a lone carriage return stays.
    // writeStringToFile converts nothing back and writes the text as it is given.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

bool JavaScriptZorvanObject::writeStringToFile(const QString &path, const QString &str,
                                               const QString &encoding)
{
    if (!pageAllowed() || !acceptablePath(path))
        return false;
    // Replaced whole or not at all, keeping the file's mode, group and link:
    // a failure keeps the old text, the page gets false and the user reads
    // why in the build log.
    QString reason;
    // The codec is chosen as in readFileToString, and without codecs both fall back to the local
    // 8-bit text, so one encoding name means the same in both directions.
    QTextCodec *codec = codecNamed(encoding);
    if (QTx::writeFileSafely(path, codec ? textCodecEncode(codec, str) : str.toLocal8Bit(), &reason))
        return true;
    outputBuildLogError(QTx::cannotWriteText(path, reason));
    return false;
}

QWidget *JavaScriptZorvanObject::chooserOwner() const
{
    // The order matters: the active web dialog comes first, then the dialog around this page, then
    // the main window. A chooser owned by the main window could end up behind a dialog lying over
    // it.
    if (auto *dialog = qobject_cast<ZorvanWebViewDialog *>(QApplication::activeWindow()))
        return dialog;
    // The page asking may sit in a dialog that is not (yet) active.
    if (const ZorvanWebView *webView = view()) {
        if (auto *dialog = qobject_cast<ZorvanWebViewDialog *>(webView->window()))
            return dialog;
    }
    return mainWindow;
}

QStringList JavaScriptZorvanObject::browse(const QString &caption, const QString &dir,
                                           const QString &filter, bool directory, bool multiple,
                                           bool save)
{
    if (!pageAllowed())
        return {};
    ModalCall call(this);
    FileDialogRequest request;
    request.directory = directory;
    request.multiple = multiple;
    request.save = save;
    // Only a name to save under may be new; the other choosers have to return something that
    // exists.
    request.mustExist = !save;
    request.title = caption;
    // Without a starting folder the chooser opens where the last accepted choice was made. All
    // choosers of this object share that memory.
    request.folder = QDir::toNativeSeparators(dir.isEmpty() ? m_lastDirectory : dir);
    // "C files (*.c);;All files (*)" gives two filters. Without a filter text the request keeps
    // its default list.
    if (!filter.isEmpty())
        request.filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    request.owner = chooserOwner();
    const FileDialogAnswer answer = runFileDialog(request);
    // Returning here leaves the remembered folder alone, so a cancelled chooser does not change
    // where the next one opens.
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return {};
    const QString first = answer.files.first();
    // A chosen directory is remembered itself, a chosen file by its folder: /src/a.c leaves /src.
    // With several files the first one decides.
    m_lastDirectory = directory ? first : QFileInfo(first).absolutePath();
    return answer.files;
}

QString JavaScriptZorvanObject::browseExistingDirectory(const QString &caption, const QString &dir)
{
    // value(0) on an empty list gives an empty string, so a cancelled chooser and a refused call
    // look the same to the page.
    return browse(caption, dir, QString(), true, false, false).value(0);
}

QString JavaScriptZorvanObject::browseExistingFileName(const QString &caption, const QString &dir,
                                                       const QString &filter)
{
    return browse(caption, dir, filter, false, false, false).value(0);
}

QStringList JavaScriptZorvanObject::browseExistingFileNames(const QString &caption,
                                                            const QString &dir,
                                                            const QString &filter)
{
    return browse(caption, dir, filter, false, true, false);
}

QString JavaScriptZorvanObject::browseSaveFileName(const QString &caption, const QString &dir,
                                                   const QString &filter)
{
    return browse(caption, dir, filter, false, false, true).value(0);
}

bool JavaScriptZorvanObject::makeDirectory(const QString &dir)
{
    if (!pageAllowed() || !acceptablePath(dir))
        return false;
    createDirectory(dir);
    // Success is judged by what is on disk afterwards: a directory that was already there counts,
    // a plain file of that name does not.
    return QFileInfo(dir).isDir();
}

bool JavaScriptZorvanObject::removeDirectory(const QString &dir)
{
    // The leading colons choose the global function; without them the method would name itself.
    return pageAllowed() && acceptablePath(dir) && ::removeDirectory(dir);
}

// The path is cleaned before it is compared, so that /usr/.. and // are also recognised as the
// root.
bool JavaScriptZorvanObject::removeDirectoryAndContents(const QString &dir)
{
    // Never the root of the file system.
    return pageAllowed() && acceptablePath(dir) && QDir::cleanPath(dir) != QLatin1String("/")
            && removeDirectoryRecursively(dir);
}

QStringList JavaScriptZorvanObject::getDirectoryList(const QString &path, const QString &filter)
{
    if (!pageAllowed() || !acceptablePath(path))
        return {};
    // "*.c; *.h" gives two patterns, and a pattern cannot hold a space. An empty filter gives
    // none, which makes entryList return all entries, "." and ".." among them.
    static const QRegularExpression separators(QStringLiteral("[; ]+"));
    const QStringList patterns = filter.split(separators, Qt::SkipEmptyParts);
    return QDir(path).entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::System,
                                QDir::Name | QDir::IgnoreCase);
}

bool JavaScriptZorvanObject::removeFile(const QString &filename)
{
    return pageAllowed() && acceptablePath(filename) && forceRemoveFile(filename);
}

bool JavaScriptZorvanObject::fileExists(const QString &filename)
{
    // A directory of that name counts as existing too.
    return pageAllowed() && acceptablePath(filename) && QFileInfo::exists(filename);
}

QString JavaScriptZorvanObject::formatXMLString(const QString &xml, int indent,
                                                const QString &doctype)
{
    if (!pageAllowed())
        return QString();
    QDomDocument document(doctype);
    // Text that cannot be built into a document gives the empty string.
    if (!DomDocumentBuilder::build(document, xml))
        return QString();
    // QDomDocument takes an indent of -1 to mean no added whitespace at all. Negative values are
    // raised to 0, which keeps the line breaks.
    return document.toString(qMax(0, indent));
}

QFuture<QVariant> JavaScriptZorvanObject::spawn(const QString &program,
                                                const QStringList &arguments,
                                                const QString &workingDirectory,
                                                int timeoutMsecs,
                                                const QVariantMap &environmentSettings,
                                                bool inheritEnvironment, const QString &encoding)
{
    // The handlers run after this method has returned, so they share the run through the pointer.
    auto run = std::make_shared<SpawnRun>();
    QFuture<QVariant> future = run->promise.future();
    // Started before anything can answer it, so that the future already counts as running when the
    // caller gets it.
    run->promise.start();
    if (!pageAllowed()) {
        run->promise.addResult(QVariant());
        run->promise.finish();
        return future;
    }

    // The scripting object owns the program: it dies with the page.
    auto *process = new QProcess(this);
    QProcessEnvironment environment = inheritEnvironment ? QProcessEnvironment::systemEnvironment()
                                                         : QProcessEnvironment();
    // The name means the page's map here, not the IDE's settings of the same name. Its entries are
    // laid over the base, so a page's value replaces an inherited one.
    for (auto it = environmentSettings.cbegin(); it != environmentSettings.cend(); ++it)
        environment.insert(it.key(), it.value().toString());
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingDirectory);

    // QProcess drains both pipes into its own buffers as the output comes
    // (a talkative program never blocks on a full pipe); they are taken
    // once, at the end.
    connect(process, &QProcess::finished, process,
            [run, process, encoding](int exitCode, QProcess::ExitStatus status) {
                // Taken before the process is deleted, since the buffers go with it.
                run->output = process->readAllStandardOutput();
                run->error = process->readAllStandardError();
                QVariantMap result;
                // The timeout is tested first because the kill makes the end look like a crash. An
                // exit status is given only for a normal end, so the page finds either "error" or
                // "status"; the output so far comes with both.
                if (run->timedOut)
                    result.insert(QStringLiteral("error"), QStringLiteral("timeout"));
                else if (status == QProcess::CrashExit)
                    result.insert(QStringLiteral("error"), QStringLiteral("fault"));
                else
                    result.insert(QStringLiteral("status"), exitCode);
                result.insert(QStringLiteral("stdout"), decoded(run->output, encoding));
                result.insert(QStringLiteral("stderr"), decoded(run->error, encoding));
                run->settle(result);
                // The process is still sending its signal here, so it cannot be deleted on the
                // spot.
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, process, [run, process](QProcess::ProcessError error) {
        // A program that never started sends no finished signal, so it is answered here. A crash
        // is reported here as well but left to the finish handler, which also delivers the output.
        if (error != QProcess::FailedToStart)
            return;
        run->settle({ { QStringLiteral("error"), QStringLiteral("failed to start") } });
        process->deleteLater();
    });
    // The handlers are connected before this line because a missing program can fail while start()
    // is still running.
    process->start(program, arguments, QIODevice::ReadWrite);
    // -1 means no limit, and after an immediate failure there is nothing to time. The process is
    // the timer's context, so a process deleted earlier takes its timer with it.
    if (timeoutMsecs != -1 && process->state() != QProcess::NotRunning) {
        // The result waits for the killed program's end, so the program is
        // gone when the page hears "timeout".
        QTimer::singleShot(qMax(0, timeoutMsecs), process, [run, process] {
            // The program ended by itself before the limit was handled; its own result stands.
            if (process->state() == QProcess::NotRunning)
                return;
            run->timedOut = true;
            process->kill();
        });
    }
    return future;
}

int JavaScriptZorvanObject::spawnAsync(const QString &program, const QStringList &arguments,
                                       const QString &workingDirectory, int timeoutMsecs,
                                       const QVariantMap &environmentSettings,
                                       bool inheritEnvironment, const QString &encoding)
{
    // The number pairs the answer with its call when several programs run at once; the first is 1.
    const int call = ++m_lastCall;
    // With this object as the context of the continuation, the answer is dropped when the object
    // is gone before the program ends.
    spawn(program, arguments, workingDirectory, timeoutMsecs, environmentSettings,
          inheritEnvironment, encoding)
            .then(this, [this, call](const QVariant &result) { emit callFinished(call, result); });
    return call;
}

JavaScriptProcessObject *JavaScriptZorvanObject::createProcessObject(const QString &objectName,
                                                                     bool inheritEnvironment)
{
    if (!pageAllowed() || !view())
        return nullptr;
    auto *object = new JavaScriptProcessObject(this, inheritEnvironment);
    // The map records the object under the page's name; its life depends on this object, which is
    // its parent.
    m_processObjects.insert(objectName, object);
    return object;
}

QVariantList JavaScriptZorvanObject::recentEntries(const char *store, bool fileTitles,
                                                   int maximumItems)
{
    QVariantList entries;
    const HistoryManager *history = HistoryManager::find(QLatin1String(store));
    if (!pageAllowed() || !history)
        return entries;
    const QList<Bookmark> bookmarks = history->history(HistorySortKeys { 7, 0, 0 }, 9999);
    for (const Bookmark &entry : bookmarks) {
        const QString url = entry.location();
        QString title = entry.title();
        // The title becomes what follows the last slash: /src/main.c gives main.c. Without a slash
        // lastIndexOf gives -1, so the text is taken from 0, whole.
        if (fileTitles)
            title = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
        // Both dates come from the same visit: one in full, the other as a group made from the day
        // alone, by which the page can sort entries into sections.
        entries.append(QVariantMap {
                { QStringLiteral("url"), url },
                { QStringLiteral("title"), title },
                { QStringLiteral("date"), entry.lastVisited() },
                { QStringLiteral("coarse_date"), relativeDateGroup(entry.lastVisited().date()) } });
        if (listFull(int(entries.size()), maximumItems))
            break;
    }
    return entries;
}

QVariantList JavaScriptZorvanObject::getRecentSolutions(int maximumItems)
{
    return recentEntries(solutionHistoryName, false, maximumItems);
}

QVariantList JavaScriptZorvanObject::getRecentFiles(int maximumItems)
{
    return recentEntries(fileHistoryName, true, maximumItems);
}

QString JavaScriptZorvanObject::getReleaseUpdateURL()
{
    return pageAllowed() ? releaseUpdate().url : QString();
}

QString JavaScriptZorvanObject::getReleaseUpdateVersion()
{
    // An unset version is answered with the empty string, not with the text of a placeholder
    // number.
    if (!pageAllowed() || VersionRange::isUnset(releaseUpdate().version))
        return QString();
    return releaseUpdate().version.toString();
}

uint JavaScriptZorvanObject::getNumberOfPackagesInstalled()
{
    if (!pageAllowed() || !packageSystem)
        return 0;
    uint count = 0;
    for (const PackageInfo *package : packageSystem->packages.byName())
        count += package->isInstalled() ? 1 : 0;
    return count;
}

QVariantList JavaScriptZorvanObject::getPackageUpdates(int maximumItems)
{
    QVariantList updates;
    if (!pageAllowed() || !packageSystem)
        return updates;
    // Walked in title order, so a limit keeps the first titles, not the newest updates.
    for (const PackageInfo *package : packageSystem->packages.byTitle()) {
        if (!offersUpdate(package))
            continue;
        updates.append(QVariantMap {
                { QStringLiteral("name"), package->name },
                { QStringLiteral("title"), package->title },
                { QStringLiteral("version_available"), package->availableVersion.toString() },
                { QStringLiteral("version_installed"), package->installedVersion.toString() } });
        if (listFull(int(updates.size()), maximumItems))
            break;
    }
    return updates;
}

QVariantList JavaScriptZorvanObject::getPackageFiles(int maximumItems, const QString &groupFilter)
{
    QVariantList files;
    if (!pageAllowed() || !packageSystem)
        return files;
    for (const PackageInfo *package : packageSystem->packages.byTitle()) {
        if (!package->isInstalled())
            continue;
        for (auto group = package->documentationLinks.cbegin();
             group != package->documentationLinks.cend(); ++group) {
            // The filter must equal the group's whole name, upper and lower case included; an
            // empty filter takes all groups.
            if (!groupFilter.isEmpty() && group.key() != groupFilter)
                continue;
            // The same list is handed through all calls, so the limit counts links over all
            // packages together. A full list ends both loops at once.
            if (appendLinks(group.value(), package->name, maximumItems, files))
                return files;
        }
    }
    return files;
}

QVariantMap JavaScriptZorvanObject::getPackageDetails(const QString &name)
{
    QVariantMap details;
    const PackageInfo *package = pageAllowed() && packageSystem ? packageSystem->packages.find(name)
                                                                : nullptr;
    // An unknown package and a refused call both give an empty map.
    if (!package)
        return details;
    details.insert(QStringLiteral("name"), package->name);
    details.insert(QStringLiteral("title"), package->title);
    details.insert(QStringLiteral("description"), package->description);
    details.insert(QStringLiteral("type"), package->typeWord());
    // The type decides which keys exist, so a page has to test for the processor and board keys
    // and not expect empty ones.
    if (package->type == PackageInfo::Cpu) {
        details.insert(QStringLiteral("cpu_manufacturer"), package->cpuManufacturer);
        details.insert(QStringLiteral("cpu_name"), package->cpuName);
        details.insert(QStringLiteral("cpu_family"), package->cpuFamily);
    } else if (package->type == PackageInfo::Board) {
        details.insert(QStringLiteral("board_manufacturer"), package->boardManufacturer);
        details.insert(QStringLiteral("board_name"), package->boardName);
    }
    // With 1.2 installed and 1.3 offered both version keys appear, with 1.3 installed only the
    // first, and for a package not installed neither.
    if (package->isInstalled()) {
        details.insert(QStringLiteral("version_installed"), package->installedVersion.toString());
        if (offersUpdate(package))
            details.insert(QStringLiteral("update_version_available"),
                           package->availableVersion.toString());
    }
    return details;
}

void JavaScriptZorvanObject::installPackages(const QStringList &packageNames)
{
    // The package manager's commands are the IDE window's; a main window
    // without them ignores the call.
    if (pageAllowed() && mainWindow)
        QMetaObject::invokeMethod(mainWindow, "installPackages", Q_ARG(QStringList, packageNames));
}

void JavaScriptZorvanObject::updatePackages(const QStringList &packageNames)
{
    // The command is looked up by its name at run time, so renaming it in the main window would
    // break this call without a compile error.
    if (pageAllowed() && mainWindow)
        QMetaObject::invokeMethod(mainWindow, "updatePackages", Q_ARG(QStringList, packageNames));
}

void JavaScriptZorvanObject::setAdapterLister(const AdapterLister &lister)
{
    // An empty lister brings the real adapters back, so adapterLister() always holds something
    // that can be called.
    adapterLister() = lister ? lister : AdapterLister(systemAdapters);
}

QVariantList JavaScriptZorvanObject::getMACAddresses(bool globallyUnique)
{
    QVariantList adapters;
    if (!pageAllowed())
        return adapters;
    // The first brackets fetch the lister, the second run it, so the adapters are read anew on
    // each call.
    for (const NetworkAdapter &adapter : adapterLister()()) {
        if (!acceptsAdapterAddress(adapter.address, globallyUnique))
            continue;
        // Each byte is printed as two hex digits, padded with a zero: 0, 26, 43, 60, 77, 94 gives
        // 00-1A-2B-3C-4D-5E. The bytes must be unsigned, or 0xFF would widen to a negative number
        // and print as eight digits.
        const unsigned char *a = adapter.address;
        adapters.append(QVariantMap {
                { QStringLiteral("address"),
                  QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4],
                                    a[5]) },
                { QStringLiteral("name"), QString::fromLocal8Bit(adapter.description) } });
    }
    return adapters;
}

QString JavaScriptZorvanObject::getZorvanName()
{
    return pageAllowed() ? QString::fromUtf8(productTitle()) : QString();
}

QString JavaScriptZorvanObject::getZorvanVersion()
{
    return pageAllowed() ? QString::fromUtf8(fullVersionString()) : QString();
}

int JavaScriptZorvanObject::getZorvanTargetNumber()
{
    // Only the low byte goes to the page: 0x1234 would give 0x34, which is 52.
    return pageAllowed() ? (targetId() & 0xff) : 0;
}

QString JavaScriptZorvanObject::getCurrentDeviceName()
{
    return pageAllowed() ? targetDeviceName : QString();
}

bool JavaScriptZorvanObject::showWarningMessageBox(const QString &heading, const QString &message)
{
    return showMessageBox(ZorvanMessageBox::Warning, heading, message);
}

bool JavaScriptZorvanObject::showErrorMessageBox(const QString &heading, const QString &message)
{
    return showMessageBox(ZorvanMessageBox::Error, heading, message);
}

bool JavaScriptZorvanObject::showMessageBox(int level, const QString &heading,
                                            const QString &message)
{
    if (!pageAllowed())
        return false;
    ModalCall call(this);
    // The call returns once the box is closed. True means Ok; another code gives false, as a
    // refused call does.
    return ZorvanMessageBox::popup(level, mainWindow, QString(), heading, message,
                                   ZorvanDialog::Ok)
            == ZorvanDialog::Ok;
}

int JavaScriptZorvanObject::openMessageBox(int level, const QString &heading,
                                           const QString &message)
{
    // Just these two levels open a box. 0 cannot be mistaken for a ticket, because tickets are
    // counted from 1.
    if (!pageAllowed()
        || (level != ZorvanMessageBox::Warning && level != ZorvanMessageBox::Error))
        return 0;
    const int ticket = ++m_lastTicket;
    // Only the first box disables the view; further ones just raise the count, and
    // messageBoxClosed enables the view when the last one is gone.
    if (m_openBoxes++ == 0) {
        // The view is remembered, so that the one disabled here is also the one enabled again
        // later.
        m_heldView = view();
        if (m_heldView)
            m_heldView->setEnabled(false);
    }
    // The box can stay open after this object is gone. The guarded pointer is null by then and the
    // answer is dropped.
    QPointer<JavaScriptZorvanObject> self = this;
    // Without a main window the box belongs to the window around the held view, or to none when
    // there is no view.
    QWidget *parent = mainWindow ? static_cast<QWidget *>(mainWindow)
                                 : (m_heldView ? m_heldView->window() : nullptr);
    ZorvanMessageBox::showModeless(
            [self, ticket](int code) {
                if (!self)
                    return;
                // The count goes down before the signal is sent, so the view takes input again by
                // the time a slot hears the answer, unless other boxes are open.
                self->messageBoxClosed();
                emit self->messageBoxAnswered(ticket, code == ZorvanDialog::Ok);
            },
            level, parent, QString(), heading, message, ZorvanDialog::Ok);
    return ticket;
}

void JavaScriptZorvanObject::messageBoxClosed()
{
    // The held view is null when there was none or it has been destroyed meanwhile; then only the
    // count is kept.
    if (--m_openBoxes == 0 && m_heldView) {
        m_heldView->setEnabled(true);
        m_heldView.clear();
    }
}
