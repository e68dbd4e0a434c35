// What the code editor asks of the window (the C parser's arguments and
// unsaved buffers, the formatter's log), the compare commands, and switching
// between a header and its source.
#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditparser.h"
#include "editor/codeeditoptions.h"
#include "editortools/diffdocument.h"
#include "editortools/verifydiffdialog.h"
#include "gui/images/imagecatalogue.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/tool.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <cstring>

void IdeWindow::addTool(Tool *tool)
{
    // The base class adds the tool first, so that codeFormatterTool() can find it if it is the
    // formatter. The log is set again after each tool, which makes the order of adding them
    // irrelevant.
    ZorvanWindow::addTool(tool);
    CodeEdit::setFormatterLog(codeFormatterTool());
}

// --- The C parser's input ---

bool IdeWindow::isCParsed(CodeEdit *edit)
{
    // No editor and an editor without a parser both count as not C.
    const CodeEditParser *parser = edit ? edit->core().buffer().parser() : nullptr;
    return parser && parser->kind() == CodeEditParser::CKind;
}

// Wider than isCParsed: assembly files count here as well, while only C files are offered to the
// parser as unsaved buffers.
bool IdeWindow::hasSkippedRanges(CodeEdit *edit)
{
    const CodeEditParser *parser = edit ? edit->core().buffer().parser() : nullptr;
    return parser
        && (parser->kind() == CodeEditParser::CKind
            || parser->kind() == CodeEditParser::AssemblyKind);
}

namespace {

// Whether the element is built in the configuration: the file property
// that also switches completion off reads "No" (with no such property,
// nothing is excluded).
bool builtInConfiguration(ProjectElement *element, const QString &configuration)
{
    // A missing element counts as not built, so parserArguments treats a file outside the project
    // and an excluded one alike.
    if (!element || !projectSystem)
        return false;
    const PropertyClass *excluded = projectSystem->roleClass(ProjectSystem::ExcludeFromBuildRole);
    // Any value other than "No" excludes the file, an empty one too.
    return !excluded
        || projectSystem->propertyValue(element, excluded, configuration) == QLatin1String("No");
}

ProjectElement *fileElement(ProjectElement *project, const QString &configuration,
                            const Path &file)
{
    // With a project window the file is looked up there, and the given project and configuration
    // play no part; they count only for the search without one.
    if (projectWindow)
        return projectWindow->findFileElement(file.toString());
    return projectSystem ? ProjectSystem::findElementForFile(project, configuration, file)
                         : nullptr;
}

// A heap copy with a terminating zero, released with free().
char *heapCopy(const QByteArray &bytes)
{
    // Must come from malloc, because freeParserBuffers releases names and contents alike with
    // free(). The extra byte holds the zero: "a.cpp" takes 6 bytes. Null is returned when memory
    // runs out.
    auto *copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy) {
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        copy[bytes.size()] = '\0';
    }
    return copy;
}

} // namespace

// The caller's arguments stay in front; the options of the project or file, the working directory
// and the file follow in that order. Without an editor, a project system or a source for the
// options, the arguments come back unchanged.
QStringList IdeWindow::parserArguments(const QStringList &arguments, CodeEdit *edit)
{
    QStringList result = arguments;
    if (!edit || !projectSystem)
        return result;
    const QString configuration = buildConfiguration();
    const Path file = edit->fileName();
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    // During a debug session the project being debugged replaces the active one, so the code is
    // parsed with the options of the program under the debugger.
    if ((isDebuggerActive() || debugState() == TargetRunning || debugState() == TargetStopped)
        && m_debuggedProject)
        project = m_debuggedProject;

    ProjectElement *element = project
        ? ProjectSystem::findElementForFile(project, configuration, file)
        : nullptr;
    if (!builtInConfiguration(element, configuration)) {
        // A header outside the project takes the options of the file it was
        // opened from. Two editors opened from each other must not walk for
        // ever: an editor already visited ends the walk.
        element = nullptr;
        QSet<CodeEdit *> visited;
        // The walk begins with the editor itself, because fileElement can find it where the search
        // in one project did not. If a.h was opened from b.h and that from main.c, it tries a.h,
        // b.h and main.c and stops at the first that is built. It also ends when the including
        // file has no open code editor.
        for (CodeEdit *current = edit; current && !visited.contains(current);) {
            visited.insert(current);
            element = fileElement(project, configuration, current->fileName());
            if (builtInConfiguration(element, configuration))
                break;
            const QString from = current->includingFile();
            // A file with no including file, or one that names itself, has nowhere further to go.
            if (from.isEmpty() || Path(from) == current->fileName())
                break;
            current = dynamic_cast<CodeEdit *>(findEditor(Path(from)));
        }
    }
    // element holds the result of the last lookup, even one excluded from the build. Only when
    // that found nothing do the project's own options apply.
    ProjectElement *source = element ? element : project;
    if (!source)
        return result;
    result += projectSystem->parserArguments(source, configuration);
    // Relative paths among the options are resolved from the folder of the element they came from.
    result.append(QStringLiteral("-working-directory=") + ProjectSystem::elementDirectory(source));
    // The file parsed is always the editor's own, even when the options belong to another file.
    result.append(file.toString());
    return result;
}

// Entry 0 is the given editor; the others are the remaining modified C editors. The array belongs
// to the window, so the caller must not free it but call freeParserBuffers. That is also needed
// before another editor's turn, since entry 0 keeps the file name it was first given.
ParserBuffer *IdeWindow::parserBuffers(CodeEdit *edit, unsigned *count)
{
    // An unmodified editor matches its file, so no buffers are passed, not even those of other
    // modified editors.
    if (!edit || !edit->modified()) {
        if (count)
            *count = 0;
        return nullptr;
    }
    if (!m_parserBuffers) {
        // The other editors are copied only when the array is built; what is typed in them later
        // is not seen until freeParserBuffers has run.
        QList<CodeEdit *> others;
        for (CodeEdit *other : CodeEdit::openEditors())
            if (other != edit && other->modified() && isCParsed(other))
                others.append(other);
        m_parserBufferCount = unsigned(others.size()) + 1;
        // The parentheses zero the entries, so the free() of entry 0's contents below gets a null
        // pointer on the first call, which it ignores.
        m_parserBuffers = new ParserBuffer[m_parserBufferCount]();
        m_parserBuffers[0].fileName
            = heapCopy(edit->fileName().toString().toUtf8());
        for (int i = 0; i < others.size(); ++i) {
            ParserBuffer &entry = m_parserBuffers[i + 1];
            entry.fileName = heapCopy(others.at(i)->fileName().toString().toUtf8());
            int length = 0;
            entry.contents = others.at(i)->toAsciiBuffer(&length);
            // A text that could not be fetched gets length 0, so that no length goes with a null
            // pointer.
            entry.length = entry.contents ? unsigned(length) : 0;
        }
    }
    // The editor's own text is taken afresh on every call.
    std::free(const_cast<char *>(m_parserBuffers[0].contents));
    int length = 0;
    m_parserBuffers[0].contents = edit->toAsciiBuffer(&length);
    m_parserBuffers[0].length = m_parserBuffers[0].contents ? unsigned(length) : 0;
    if (count)
        *count = m_parserBufferCount;
    return m_parserBuffers;
}

// Each piece is released the way it was made: names and contents with free(), the array with
// delete[]. toAsciiBuffer must therefore return memory from malloc.
void IdeWindow::freeParserBuffers()
{
    if (!m_parserBuffers)
        return;
    for (unsigned i = 0; i < m_parserBufferCount; ++i) {
        std::free(const_cast<char *>(m_parserBuffers[i].contents));
        std::free(const_cast<char *>(m_parserBuffers[i].fileName));
    }
    delete[] m_parserBuffers;
    // The null pointer is what makes the next parserBuffers call build the array anew.
    m_parserBuffers = nullptr;
    m_parserBufferCount = 0;
}

// --- Compare commands ---

void IdeWindow::binaryCompare()
{
    // The comparison asks for both files and reports one that cannot be
    // read in a box; nothing it meets leaves this slot.
    VerifyDiffDialog::compareBinaryFiles(this);
}

void IdeWindow::toolDiffClicked()
{
    auto *document = new DiffDocument(this, "FileComparison");
    // Every call makes a new document; this attribute deletes it when it is closed, instead of
    // keeping it until its parent window goes.
    document->setAttribute(Qt::WA_DeleteOnClose);
    if (const QPixmap *picture = fileComparisonPixmap())
        document->setWindowIcon(QIcon(*picture));
    document->setWindowTitle(tr("File Comparison"));
    addEditor(document, nullptr);
    connect(document, &DiffDocument::message, zorvanStatusBar(), &ZorvanStatusBar::present);
    connect(document, &DiffDocument::note, zorvanStatusBar(), &ZorvanStatusBar::note);
}

// --- Header and source ---

namespace {

// The counterpart suffixes tried, in order, for a file of the extension
// (lower case); none for an extension that is neither.
QStringList counterpartSuffixes(const QString &extension)
{
    static const QStringList headers { QStringLiteral("h"), QStringLiteral("hpp"),
                                       QStringLiteral("hxx"), QStringLiteral("hh"),
                                       QStringLiteral("i"), QStringLiteral("inc") };
    static const QStringList sources { QStringLiteral("c"), QStringLiteral("cpp"),
                                       QStringLiteral("cxx"), QStringLiteral("cc"),
                                       QStringLiteral("s"), QStringLiteral("asm") };
    // The order decides when several counterparts exist: for util.h, util.c is taken before
    // util.cpp. The suffixes carry their dot, while the extension comes without one.
    if (headers.contains(extension))
        return { QStringLiteral(".c"), QStringLiteral(".cpp"), QStringLiteral(".s"),
                 QStringLiteral(".asm") };
    if (sources.contains(extension))
        return { QStringLiteral(".h"), QStringLiteral(".hpp") };
    return {};
}

} // namespace

// The tracked focus widget wins, so the command acts on the editor last worked in even if a menu
// has the focus. After it come the current code editor and then the current window of the focused
// group.
CodeEdit *IdeWindow::headerSourceEditor()
{
    if (auto *edit = qobject_cast<CodeEdit *>(trackedFocusWidget()))
        return edit;
    if (CodeEdit *last = CodeEdit::currentCodeEdit())
        return last;
    const WindowGroup *group = WindowGroup::of(QApplication::focusWidget());
    return group ? qobject_cast<CodeEdit *>(group->currentWindow()) : nullptr;
}

CodeEdit *IdeWindow::goToHeader(WindowGroup *group)
{
    if (CodeEdit *edit = headerSourceEditor()) {
        const QString path = edit->fileName().toString();
        const QString name = QFileInfo(path).fileName();
        const QString folder = edit->fileName().dirPath();
        // The base ends at the first dot and the extension starts after the last: widget.test.cpp
        // gives widget and cpp, so widget.h and widget.hpp are tried. A name without a dot has an
        // empty extension and no candidates.
        const QString base = name.section(QLatin1Char('.'), 0, 0);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
        for (const QString &suffix : counterpartSuffixes(extension)) {
            const QString candidate = folder + QLatin1Char('/') + base + suffix;
            // The first candidate that exists decides. If it cannot be opened, the search stops
            // there instead of taking a later suffix.
            if (!QFileInfo::exists(candidate))
                continue;
            if (CodeEdit *opened = openTextFile(Path(candidate), 0, QString(), QPixmap(), group))
                return opened;
            break;
        }
    }
    // Reached on every failure: no editor, no known extension, no existing counterpart, or one
    // that did not open.
    showMessage(GUIBuilder::lookupText(QStringLiteral("messages.zorvan.cant_find_header")));
    return nullptr;
}

CodeEdit *IdeWindow::goToHeader()
{
    CodeEdit *edit = headerSourceEditor();
    // The counterpart opens in the group of the editor it belongs to; without an editor the group
    // is null and only the message follows.
    return goToHeader(edit ? WindowGroup::of(edit) : nullptr);
}

void IdeWindow::goToHeaderOpposite()
{
    // The target is settled before the file opens, since opening can move the focus. Focus in the
    // main editor group leads to the opposite one; focus anywhere else, or nowhere, leads to the
    // main one.
    WindowGroup *focused = WindowGroup::of(QApplication::focusWidget());
    WindowGroup *target = focused && focused == mainEditorGroup() ? oppositeEditorGroup()
                                                                  : mainEditorGroup();
    CodeEdit *opened = goToHeader(target);
    // An editor that came back in another group is moved over below; one already in the target
    // needs nothing more.
    if (!opened || !target || WindowGroup::of(opened) == target)
        return;
    target->addWidget(opened, WindowGroup::Focused);
    focusWindow(opened);
}

void IdeWindow::windowMoveOpposite()
{
    // Only a code editor that itself has the focus is moved; there is no fallback to a tracked or
    // current editor as in headerSourceEditor.
    auto *edit = qobject_cast<CodeEdit *>(QApplication::focusWidget());
    if (!edit)
        return;
    WindowGroup *group = WindowGroup::of(edit);
    WindowGroup *target = group && group == mainEditorGroup() ? oppositeEditorGroup()
                                                              : mainEditorGroup();
    // Nothing moves when there is no target group or the editor is in it already.
    if (!target || target == group)
        return;
    target->addWidget(edit, WindowGroup::Focused);
    focusWindow(edit);
}
