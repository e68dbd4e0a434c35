/*
 * Plays the main window for the debugger views. They ask it for the engine, the selected frame and
 * the running state, and it answers from public fields that can be set from outside. Requests to
 * open, show or locate something are mostly not carried out but appended as text to requests, and
 * the text editor calls answer null. A change to the wording or argument order of those lines
 * changes what a test sees.
 */
#include "debughostwindow.h"

#include "foundation/bookmark.h"

#include "simdebugger.h"

#include "binaryedit/binaryedit.h"
#include "debugviews/debuggeroptions.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

namespace {

// Pads to eight hex digits: 0x401000 becomes 0x00401000.
QString hex(uint address)
{
    return QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0'));
}

QString widgetName(QWidget *window)
{
    return window ? window->objectName() : QStringLiteral("null");
}

} // namespace

// Creates one environment option per spec; only a spec with a list of choices also gets an
// enumeration.
DebugHostWindow::DebugHostWindow()
{
    for (const DebuggerOptionSpec &spec : debuggerOptionSpecs()) {
        EnvironmentPropertyValue *option = addOption(spec.member, spec.key, spec.type, spec.defaultText);
        if (!spec.choices.isEmpty())
            option->propertyClass()->setEnumerates(spec.choices);
    }
}

// Defined here because destroying binaryEditors needs the complete BinaryEdit type, which the
// header only forward-declares.
DebugHostWindow::~DebugHostWindow() = default;

// The session's engine wins over the idle one; the result is null when neither is set. A non-null
// answer therefore doesn't mean that a session is active.
DebuggerInterface *DebugHostWindow::debuggerInterface()
{
    if (debugger)
        return debugger;
    return idleDebugger;
}

bool DebugHostWindow::isDebuggerActive()
{
    return debugger != nullptr;
}

void DebugHostWindow::selectCallFrame(int frame)
{
    requests.append(QStringLiteral("selectCallFrame %1").arg(frame));
    // The index must be stored before the signal, since connected views may read the selected
    // frame while handling it.
    frameIndex = frame;
    emit invalidateDisplayWindows();
}

// A frame is given only while a session is stopped; otherwise the answer is null here and -1 from
// selectedFrameIndex.
void *DebugHostWindow::selectedFrame()
{
    return debugger && !targetRunning ? debugger->frameAddress(frameIndex) : nullptr;
}

int DebugHostWindow::selectedFrameIndex()
{
    return debugger && !targetRunning ? frameIndex : -1;
}

bool DebugHostWindow::isTargetRunning()
{
    return targetRunning;
}

// Drops the folder, so src/main.c and test/main.c both give main.c. An empty path stays empty.
Path DebugHostWindow::debugFileName(const Path &localFile, bool)
{
    return localFile.isEmpty() ? Path() : Path(QFileInfo(localFile.toString()).fileName());
}

Path DebugHostWindow::locateSourceFile(const Path &debugFile, bool ask)
{
    requests.append(QStringLiteral("locateSourceFile %1 %2").arg(debugFile.toString()).arg(ask));
    return debugFile;
}

CodeEdit *DebugHostWindow::openDebugSourceFile(const QString &context, const Path &file, int line)
{
    requests.append(QStringLiteral("openDebugSourceFile %1 %2 %3").arg(context, file.toString()).arg(line));
    return nullptr;
}

CodeEdit *DebugHostWindow::openTextFile(const Path &file, int, const QString &,
                                        const QPixmap &, WindowGroup *)
{
    requests.append(QStringLiteral("openTextFile %1").arg(file.toString()));
    return nullptr;
}

CodeEdit *DebugHostWindow::newTextEditor(const QString &namePattern)
{
    requests.append(QStringLiteral("newTextEditor %1").arg(namePattern));
    return nullptr;
}

CodeEdit *DebugHostWindow::locateTextEditor(const Path &file, int column, int line)
{
    requests.append(QStringLiteral("locateTextEditor %1 %2 %3").arg(file.toString()).arg(column).arg(line));
    return nullptr;
}

void DebugHostWindow::showNextStatement()
{
    requests.append(QStringLiteral("showNextStatement"));
}

void DebugHostWindow::locateBookmark(const Bookmark &location)
{
    requests.append(QStringLiteral("locateBookmark %1 %2").arg(location.location()).arg(location.line()));
}

void DebugHostWindow::registerScriptContext(ESContext *)
{
    requests.append(QStringLiteral("registerScriptContext"));
}

void DebugHostWindow::updateEditor(bool all)
{
    requests.append(QStringLiteral("updateEditor %1").arg(all));
}

OutputFileInfo *DebugHostWindow::activeOutputFileInfo(bool force)
{
    requests.append(QStringLiteral("activeOutputFileInfo %1").arg(force));
    return outputFile;
}

// The window owns the editor; the caller gets a plain pointer that stays valid when the vector
// grows, because only the unique_ptr moves.
BinaryEdit *DebugHostWindow::newBinaryEditor()
{
    requests.append(QStringLiteral("newBinaryEditor"));
    binaryEditors.push_back(std::make_unique<BinaryEdit>());
    return binaryEditors.back().get();
}

void DebugHostWindow::focusWindow(QWidget *window)
{
    requests.append(QStringLiteral("focusWindow %1").arg(widgetName(window)));
}

void DebugHostWindow::showWindow(QWidget *window)
{
    requests.append(QStringLiteral("showWindow %1").arg(widgetName(window)));
}

// The extra field tells this overload's lines from those of the one-argument version.
void DebugHostWindow::showWindow(QWidget *window, bool andFocus)
{
    requests.append(QStringLiteral("showWindow %1 %2").arg(widgetName(window)).arg(andFocus));
}

void DebugHostWindow::locateToPC(uint address)
{
    requests.append(QStringLiteral("locateToPC %1").arg(hex(address)));
}

void DebugHostWindow::locateDisassembly(uint address)
{
    requests.append(QStringLiteral("locateDisassembly %1").arg(hex(address)));
}
