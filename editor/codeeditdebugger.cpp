// The code editor's side of debugging: the breakpoint state of each line as
// the margin draws it (cached per line until the breakpoints change), the
// breakpoint, watch, memory and disassembly commands on the caret line, and
// the tool tips over the margin and the text.
#include "editor/codeedit.h"

#include "editor/codeeditline.h"
#include "editor/codemodel.h"
#include "editor/debugwindowinterface.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/hexception.h"
#include "mainwindow/zorvanwindow.h"

#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

namespace {

// The numeric order matters: toggleBreakpoint treats values below 2 as no breakpoint, and
// canToggleBreakpointEnable treats values above 1 as an existing one. Zero is also in use,
// returned by breakpointStateQuery for a code line that has no breakpoint.
constexpr int codeeditdebuggerNoBreakpoint = 1;
constexpr int codeeditdebuggerEnabledBreakpoint = 2;
constexpr int codeeditdebuggerDisabledBreakpoint = 3;
// Must match the position of CodeEditLine::BreakpointStateMask, since the state shares one integer
// with the line's other flags: state 3 is stored as 0x300.
constexpr int stateShift = 8;

// The arrow is left out because "-" and ">" are operators on their own; tipExpression accepts them
// only as a pair.
bool isChainChar(QChar c)
{
    return CodeEditCore::isIdentifierChar(c) || c == QLatin1Char('.');
}

} // namespace

// ---------------------------------------------------------------------------
// The tool-tip filter

CodeEditTip::CodeEditTip(CodeEdit *editor) : QObject(editor), m_editor(editor)
{
    editor->installEventFilter(this);
}

bool CodeEditTip::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is what makes the cast to QHelpEvent valid. Returning true consumes the
    // event, so the widget's own tool-tip handling does not run as well.
    if (watched == m_editor && event->type() == QEvent::ToolTip) {
        m_editor->tipAt(static_cast<QHelpEvent *>(event)->pos());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// What the editor asks of the debugger

DebuggerInterface *CodeEdit::debugger() const
{
    // Null without a main window, so callers test the result before each use.
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

bool CodeEdit::hasDebugContext() const
{
    return mainWindow && mainWindow->hasDebugContext();
}

Path CodeEdit::debugFileName() const
{
    return mainWindow ? mainWindow->debugFileName(m_path, false) : m_path;
}

qint64 CodeEdit::lineAddress(int line)
{
    DebuggerInterface *engine = debugger();
    if (!engine || line < 0)
        return -1;
    const quint32 address = engine->addressOfSourceLine(QString(), debugFileName(), line + 1);
    return address == DebuggerInterface::NoAddress ? -1 : qint64(address);
}

bool CodeEdit::isCodeLine()
{
    return lineAddress(caret().line) >= 0;
}

// Despite its name this sets a breakpoint, and does so directly in the engine rather than through
// the debug window as setBreakpointState does. True means that the engine returned a breakpoint; a
// null result and an HException both give false.
bool CodeEdit::breakpointAtCaret()
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return false;
    try {
        return engine->setSourceBreakpoint(QString(), debugFileName(), caret().line + 1, 0, true,
                                           true, QString(), QString())
            != nullptr;
    } catch (const HException &) {
        // The engine refused the line: no breakpoint was set.
        return false;
    }
}

// Works out the state without the cache, and is called by breakpointState when the line's record
// is stale. It can also clear the execution marker, so asking for a state is not free of side
// effects.
int CodeEdit::breakpointStateQuery(int line, bool *tracepoint)
{
    *tracepoint = false;
    DebugWindowInterface *windows = DebugWindowInterface::installed();
    if (hasDebugContext()) {
        // Line numbers of edited text no longer correspond to the debug information, so no address
        // is looked up and the plain query at the end answers instead.
        if (modified()) {
            // The marker no longer matches the text.
            setExecutionLine(-1);
        } else if (lineAddress(line) >= 0) {
            const int state = windows ? windows->breakpointState(m_path, line + 1, tracepoint)
                                      : codeeditdebuggerNoBreakpoint;
            // An address was found but no breakpoint, so 1 becomes 0 and the caller can tell a
            // line with code from one without. Both values count as no breakpoint when toggling.
            if (state == codeeditdebuggerNoBreakpoint)
                return 0;
            if (state != -1)
                return state;
        }
    }
    if (!windows)
        return codeeditdebuggerNoBreakpoint;
    return windows->breakpointState(m_path, line + 1, tracepoint);
}

int CodeEdit::breakpointState(int line)
{
    bool tracepoint = false;
    return breakpointState(line, &tracepoint);
}

// The cached answer counts only if the line's flag is set and its generation is the current one.
// The flag lets setBreakpointState drop a single line, the generation lets invalidateBreakpoints
// drop all of them. A line that does not exist reports no breakpoint and caches nothing.
int CodeEdit::breakpointState(int line, bool *tracepoint)
{
    CodeEditLine *record = m_core.buffer().getLine(line);
    if (!record) {
        *tracepoint = false;
        return codeeditdebuggerNoBreakpoint;
    }
    const int flags = record->flags();
    if ((flags & CodeEditLine::BreakpointCached)
        && record->breakpointGeneration() == m_breakpointGeneration) {
        *tracepoint = flags & CodeEditLine::BreakpointExtra;
        return (flags & CodeEditLine::BreakpointStateMask) >> stateShift;
    }
    const int state = breakpointStateQuery(line, tracepoint);
    // The old state bits have to go before the new ones are merged in: an old 1 combined with a
    // new 2 would read back as 3, a disabled breakpoint.
    int stored = flags & ~(CodeEditLine::BreakpointStateMask | CodeEditLine::BreakpointExtra);
    stored |= CodeEditLine::BreakpointCached | ((state << stateShift) & CodeEditLine::BreakpointStateMask);
    if (*tracepoint)
        stored |= CodeEditLine::BreakpointExtra;
    record->setFlags(stored);
    record->setBreakpointGeneration(m_breakpointGeneration);
    return state;
}

// A new generation makes every cached state stale at once; only when the
// counter comes round again are the lines cleared one by one.
void CodeEdit::invalidateBreakpoints()
{
    if (++m_breakpointGeneration == 0) {
        CodeEditBuffer &buffer = m_core.buffer();
        for (int line = 0; line < buffer.lineCount(); ++line) {
            CodeEditLine *record = buffer.getLine(line);
            record->setFlags(record->flags() & ~CodeEditLine::BreakpointCached);
        }
        // Lines stamped 1 long ago would match this value again, which is why the loop above had
        // to clear their flags first.
        m_breakpointGeneration = 1;
    }
    update(viewRect());
}

bool CodeEdit::canToggleBreakpointEnable()
{
    return breakpointState(caret().line) > codeeditdebuggerNoBreakpoint;
}

// Only the cached flag is cleared and the requested state is not stored, so the next
// breakpointState call asks the debug window what actually holds. Without an installed debug
// window no breakpoint changes.
void CodeEdit::setBreakpointState(int line, int state)
{
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->setBreakpoint(m_path, line + 1, state);
    // The line shows its new state at once, before the main window
    // refreshes every editor.
    if (CodeEditLine *record = m_core.buffer().getLine(line))
        record->setFlags(record->flags() & ~CodeEditLine::BreakpointCached);
}

// ---------------------------------------------------------------------------
// Commands on the caret line

void CodeEdit::toggleBreakpoint()
{
    const int line = caret().line;
    // States 0 and 1 become enabled, 2 and 3 become none: toggling a disabled breakpoint removes
    // it and does not enable it.
    setBreakpointState(line, breakpointState(line) < codeeditdebuggerEnabledBreakpoint ? codeeditdebuggerEnabledBreakpoint
                                                                        : codeeditdebuggerNoBreakpoint);
    update(viewRect());
}

void CodeEdit::toggleBreakpointEnable()
{
    const int line = caret().line;
    // Enabled becomes disabled and every other state becomes enabled, so on a line without a
    // breakpoint this would request a new one. canToggleBreakpointEnable tells whether there is
    // one to switch.
    setBreakpointState(line, breakpointState(line) == codeeditdebuggerEnabledBreakpoint ? codeeditdebuggerDisabledBreakpoint
                                                                         : codeeditdebuggerEnabledBreakpoint);
    update(viewRect());
}

void CodeEdit::deleteBreakpoint()
{
    setBreakpointState(caret().line, codeeditdebuggerNoBreakpoint);
    update(viewRect());
}

void CodeEdit::editBreakpoint()
{
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->editBreakpoint(m_path, caret().line + 1);
}

void CodeEdit::setExpressionBreakpoint()
{
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->setExpressionBreakpoint(m_path, caret().line + 1, getCaretWordOrSelection());
}

void CodeEdit::addToWatch()
{
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->addWatch(m_path, caret().line + 1, getCaretWordOrSelection(), hasDebugContext());
}

void CodeEdit::removeFromWatch()
{
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->removeWatch(m_path, caret().line + 1, getCaretWordOrSelection());
}

void CodeEdit::quickWatch()
{
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->quickWatch(m_path, caret().line + 1, getCaretWordOrSelection());
}

void CodeEdit::locateMemory()
{
    // For the word "count" the debug window receives the address expression "&count" and the size
    // expression "sizeof count".
    const QString word = getCaretWordOrSelection();
    if (DebugWindowInterface *windows = DebugWindowInterface::installed())
        windows->locateMemory(QLatin1Char('&') + word, QLatin1String("sizeof ") + word);
}

void CodeEdit::locateDisassembly()
{
    const qint64 address = lineAddress(caret().line);
    // The test also keeps -1 out of the cast, which would turn it into a large address.
    if (address >= 0 && mainWindow)
        mainWindow->locateDisassembly(uint(address));
}

// ---------------------------------------------------------------------------
// Tips

void CodeEdit::appendTipText(const QString &text)
{
    // Lets several receivers of one tip request add a line each. tipAt empties the text before it
    // emits the request, so nothing is left over from an earlier tip.
    if (m_tipText.isEmpty())
        m_tipText = text;
    else
        m_tipText += QLatin1Char('\n') + text;
}

// The member-access chain under the column: identifiers joined by "." and
// "->"; empty over anything else, the ">" of an arrow included.
QString CodeEdit::tipExpression(const QString &text, int column, int *start)
{
    // A column equal to the length lies behind the last character and gives no expression; start
    // is left untouched then.
    if (column < 0 || column >= text.size())
        return QString();
    const auto arrowBefore = [&text](int i) {
        return i >= 2 && text.at(i - 2) == QLatin1Char('-') && text.at(i - 1) == QLatin1Char('>');
    };
    // In "a->b.c" with column 5, the walk passes "." and "b", jumps the arrow from 3 to 1 and
    // stops at 0. The arrow is taken in one step so that a lone "-" or ">" ends the chain.
    int from = column;
    while (from > 0) {
        if (isChainChar(text.at(from - 1)))
            --from;
        else if (arrowBefore(from))
            from -= 2;
        else
            break;
    }
    if (!CodeEditCore::isIdentifierChar(text.at(from)))
        return QString();
    // The chain also grows to the right, so hovering "b" in "a->b.c" evaluates the whole chain and
    // not just the part up to "b".
    int to = column;
    while (to < text.size()) {
        if (isChainChar(text.at(to)))
            ++to;
        else if (to + 1 < text.size() && text.at(to) == QLatin1Char('-')
                 && text.at(to + 1) == QLatin1Char('>'))
            to += 2;
        else
            break;
    }
    if (start)
        *start = from;
    return text.mid(from, to - from);
}

void CodeEdit::tipAt(const QPoint &point)
{
    // The lower bound of 1 prevents a division by zero when the line height is not set.
    const int row = point.y() / std::max(m_lineHeight, 1);
    if (point.x() < gutterWidth()) {
        const int line = m_topLine + row;
        m_tipText.clear();
        // The receivers must fill in the text through appendTipText during the emit, because it is
        // read immediately afterwards.
        emit marginTipRequested(this, line);
        if (!m_tipText.isEmpty())
            QToolTip::showText(mapToGlobal(point), m_tipText, this,
                               QRect(0, row * m_lineHeight, gutterWidth(), m_lineHeight));
        return;
    }
    const CodeEditBufferPosition at = positionAt(point);
    if (at.line < 0 || at.line >= m_core.buffer().lineCount())
        return;
    const QString &text = m_core.lineTextRef(at.line);
    if (hasDebugContext()) {
        m_tipText.clear();
        QString expression;
        int start = at.column;
        // A selection on one line wins over the chain under the pointer, so an expression such as
        // "a + b", which tipExpression cannot return, can be evaluated by selecting it.
        if (selecting() && !selectionSpansLines() && insideSelection(at)) {
            expression = selectedText();
            start = m_core.selectionFirst().column;
        } else {
            expression = tipExpression(text, at.column, &start);
        }
        if (expression.isEmpty())
            return;
        emit dataTipRequested(this, at.line, expression);
        if (m_tipText.isEmpty())
            return;
        // Both ends are converted separately because buffer columns and display columns can
        // differ. The tip disappears when the pointer leaves this rectangle.
        const int left = gutterWidth() + columnX(m_core.displayPosition({at.line, start}));
        const int right = gutterWidth()
            + columnX(m_core.displayPosition({at.line, start + int(expression.size())}));
        QToolTip::showText(mapToGlobal(point), m_tipText, this,
                           QRect(left, row * m_lineHeight, right - left, m_lineHeight));
        return;
    }
    // Reached only without a debug context; a debug session never falls back to these tips. A busy
    // code model means no tip rather than a wait.
    if (!codeModel || codeModel->isBusy() || !m_options.showCodeModelTips || !isCParsed())
        return;
    if (at.column >= text.size() || !CodeEditCore::isIdentifierChar(text.at(at.column)))
        return;
    // Only the identifier is outlined here, not the chain: in "foo.bar" with column 5 the range is
    // 4 to 7.
    int from = at.column;
    while (from > 0 && CodeEditCore::isIdentifierChar(text.at(from - 1)))
        --from;
    int to = at.column;
    while (to < text.size() && CodeEditCore::isIdentifierChar(text.at(to)))
        ++to;
    const int left = gutterWidth() + columnX(m_core.displayPosition({at.line, from}));
    const int right = gutterWidth() + columnX(m_core.displayPosition({at.line, to}));
    // The answer arrives after this method has returned, so the place and the text live in members
    // for pollCursorEvaluateCompleted. The text is reset to null before the request, which keeps
    // the previous answer from being shown when none comes.
    m_hoverPoint = point;
    m_hoverRect = QRect(left, row * m_lineHeight, right - left, m_lineHeight);
    m_hoverText = QString();
    codeModel->requestCursorInfo(m_path.toString(), at.line + 1, at.column + 1,
                                 unsavedParserBuffers(), parserArguments(), &m_hoverText);
    QTimer::singleShot(0, this, &CodeEdit::pollCursorEvaluateCompleted);
}

void CodeEdit::pollCursorEvaluateCompleted()
{
    if (!codeModel)
        return;
    // Rearms itself through the event loop instead of blocking, so the editor keeps handling input
    // meanwhile. With the editor as the timer's context, no call comes after its destruction.
    if (!codeModel->cursorInfoReady()) {
        QTimer::singleShot(0, this, &CodeEdit::pollCursorEvaluateCompleted);
        return;
    }
    if (!m_hoverText.isNull())
        QToolTip::showText(mapToGlobal(m_hoverPoint), m_hoverText, this, m_hoverRect);
}
