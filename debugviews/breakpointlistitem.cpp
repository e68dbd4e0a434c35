/*
 * Carries one breakpoint or exception between its stored record, its row and the debugger.
 * Requests go through setState, which acts on the target while a debug session is active, stores
 * the state reached, and then either redraws the row or hands the item over to the window as
 * removed. The engine handles live in targetEntries, one per session, and only the entry of the
 * current session is used or dropped. The window's lookup index depends on the row's text, path
 * and line, so changes here invalidate it.
 */
#include "breakpointlistitem.h"

#include "debugviews/breakpointgroupitem.h"
#include "debugviews/breakpointwindow.h"
#include "foundation/debugger/debuggerbreakpoint.h"
#include "foundation/debugger/debuggerbreakpointfailure.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/parserexception.h"
#include "gui/images/imagecatalogue.h"
#include "mainwindow/zorvanwindow.h"

namespace {

// A debugger interface can exist without a debug context, so this is asked separately from
// currentInterface.
bool debuggingActive()
{
    return mainWindow && mainWindow->hasDebugContext();
}

DebuggerInterface *currentInterface()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

// Counts upwards and is raised before use, so the first item gets serial 1 and no item gets 0.
quint64 lastSerial = 0;

} // namespace

BreakpointListItem::BreakpointListItem(BreakpointGroupItem *group, bool isBreakpoint)
    : ZorvanListViewItem(group, ZorvanListViewItem::lastChildItem(group)),
      isBreakpoint(isBreakpoint), serial(++lastSerial), m_window(group->window())
{
    m_window->invalidateIndex();
}

BreakpointListItem::~BreakpointListItem()
{
    // The index holds plain pointers to items, so it must not be used again once one of them is
    // gone.
    m_window->invalidateIndex();
}

int BreakpointListItem::rtti() const
{
    return RTTI;
}

void BreakpointListItem::paintCell(QPainter *painter, const QPalette &palette, int column,
                                   int width, int alignment)
{
    // The bold flag is copied from the record at paint time, so whoever changes highlighted needs
    // a repaint but no further call.
    setBold(highlighted);
    ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
}

QString BreakpointListItem::text(int column) const
{
    switch (column) {
    case 1:
        if (!isBreakpoint)
            return QStringLiteral("Exception");
        if (isTracepoint())
            return QStringLiteral("Tracepoint");
        return hardware ? QStringLiteral("Hardware") : QStringLiteral("Software");
    case 2:
        return isBreakpoint ? QString::number(ignoreCount) : QString();
    case 3:
        switch (state) {
        case Set:
            return isBreakpoint ? QStringLiteral("Enabled") : QStringLiteral("On");
        case Disabled:
            return isBreakpoint ? QStringLiteral("Disabled") : QStringLiteral("Off");
        case NotAccepted:
            return errorText.isEmpty() ? QStringLiteral("Not set")
                                       : QStringLiteral("Not set: ") + errorText.simplified();
        default:
            return QString();
        }
    default:
        return ZorvanListViewItem::text(column);
    }
}

bool BreakpointListItem::isTracepoint() const
{
    // Decided by the action's text alone, case-sensitively: whatever contains "Trace" gets the
    // tracepoint kind and icons.
    return action.contains(QLatin1String("Trace"));
}

void BreakpointListItem::setTriggerType(const QString &type)
{
    triggerType = type == QLatin1String("Default") ? QString() : type;
}

DebuggerBreakpoint *BreakpointListItem::entryForCurrentTarget() const
{
    DebuggerInterface *debugger = currentInterface();
    if (!debugger)
        return nullptr;
    for (const TargetEntry &entry : targetEntries)
        if (entry.session == debugger->sessionId())
            return entry.handle;
    return nullptr;
}

void BreakpointListItem::copyRecordFrom(const BreakpointListItem &other)
{
    ignoreCount = other.ignoreCount;
    path = other.path;
    line = other.line;
    hardware = other.hardware;
    isFunction = other.isFunction;
    expression = other.expression;
    action = other.action;
    triggerType = other.triggerType;
    hardwareResource = other.hardwareResource;
}

void BreakpointListItem::updateText()
{
    QString text;
    if (!expression.isEmpty())
        text = expression;
    else if (path.isEmpty())
        text = QStringLiteral("disassembly");
    else
        text = QStringLiteral("%1, line %2").arg(path.fileName()).arg(line);
    if (hardware) {
        if (!action.isEmpty())
            text += QStringLiteral(" - ") + action;
        if (!hardwareResource.isEmpty())
            text += QStringLiteral(" - ") + hardwareResource;
    }
    setText(0, text);
    m_window->invalidateIndex();
}

void BreakpointListItem::lineMoved()
{
    if (state == NotAccepted && isBreakpoint) {
        if (debuggingActive()) {
            // The old handle has to go first: applyOnTarget merely refreshes a handle it finds,
            // which would leave the breakpoint on the old line. NotAccepted then acts as a request
            // to set it again.
            takeEntryForCurrentTarget(true);
            setState(NotAccepted);
        } else {
            errorText.clear();
        }
    }
    updateText();
}

void BreakpointListItem::takeEntryForCurrentTarget(bool deleteOnTarget)
{
    DebuggerInterface *debugger = currentInterface();
    if (!debugger)
        return;
    for (qsizetype i = 0; i < targetEntries.size(); ++i) {
        if (targetEntries.at(i).session != debugger->sessionId())
            continue;
        DebuggerBreakpoint *handle = targetEntries.at(i).handle;
        // The entry leaves the list before the debugger deletes the handle, so the list does not
        // keep a deleted pointer. The removal shifts the later indexes, which is harmless because
        // the loop ends here.
        targetEntries.removeAt(i);
        if (deleteOnTarget)
            debugger->deleteBreakpoint(handle);
        return;
    }
}

// Puts the breakpoint on the current target, or refreshes it when this session already has a
// handle, and reports Set or NotAccepted through result. Exceptions from the engine end here as
// NotAccepted with their text kept in errorText.
void BreakpointListItem::applyOnTarget(BreakpointState &result)
{
    DebuggerInterface *debugger = currentInterface();
    DebuggerBreakpoint *handle = entryForCurrentTarget();
    if (handle) {
        handle->refresh();
    } else if (debugger) {
        try {
            const Path debugFile = mainWindow->debugFileName(path, false);
            // A file breakpoint needs a file and an empty expression. With neither file nor
            // expression no call is made, the handle stays null and the result is NotAccepted.
            if (!debugFile.isEmpty() && expression.isEmpty()) {
                handle = debugger->setSourceBreakpoint(QString(), debugFile, line, ignoreCount,
                                                       hardware, false, action,
                                                       hardwareResource);
            } else if (!expression.isEmpty()) {
                EvaluationContext context;
                context.frame = mainWindow->selectedFrame();
                context.file = debugFile;
                context.line = line;
                handle = debugger->setExpressionBreakpoint(context, expression, triggerType,
                                                           ignoreCount, hardware, false, action,
                                                           hardwareResource);
            }
        } catch (const HException &error) {
            // DebuggerBreakpointFailure is an HException: both leave their
            // message for the margin tip and the properties.
            errorText = error.text();
            result = NotAccepted;
            return;
        } catch (const ParserException &error) {
            // An expression the engine cannot evaluate.
            errorText = error.message();
            result = NotAccepted;
            return;
        }
        if (handle) {
            reportedFlag = handle->targetFlag();
            // The handle is stored even if the target has not set it, so a later call refreshes it
            // instead of asking for a second one.
            targetEntries.append({ debugger->sessionId(), handle });
        }
    }
    if (!handle) {
        result = NotAccepted;
        return;
    }
    if (handle->isSet()) {
        errorText.clear();
        result = Set;
    } else {
        errorText = handle->errorMessage();
        result = NotAccepted;
    }
}

// Outside a debug session this just records the state. Inside one, Disabled deletes the handle
// from the target, while Set and NotAccepted both try to set it, so a refused breakpoint gets
// another chance each time its own state is applied again.
void BreakpointListItem::setState(BreakpointState newState)
{
    BreakpointState result = newState;
    if (debuggingActive()) {
        DebuggerInterface *debugger = currentInterface();
        switch (newState) {
        case Removed:
            if (!isBreakpoint)
                return;
            takeEntryForCurrentTarget(true);
            break;
        case Disabled:
            if (!isBreakpoint) {
                if (debugger)
                    debugger->setExceptionEnabled(expression, false);
                // Kept in step with the debugger because updateExceptions takes the enabled names
                // from this list when it rebuilds the exception groups.
                m_window->enabledExceptions.removeAll(expression);
            } else {
                takeEntryForCurrentTarget(true);
            }
            break;
        case Set:
        case NotAccepted:
            if (!isBreakpoint) {
                if (debugger)
                    debugger->setExceptionEnabled(expression, true);
                if (!m_window->enabledExceptions.contains(expression))
                    m_window->enabledExceptions.append(expression);
            } else {
                applyOnTarget(result);
            }
            break;
        default:
            break;
        }
    }
    state = result;
    if (state == Removed) {
        // An item already removed has no parent. The window applies Removed again to such items to
        // clear their handles, and this return keeps them from being handed over twice.
        Q3ListViewItem *group = parent();
        if (!group)
            return;
        // Checked while this item is still a child: a count of 1 means the group is about to
        // become empty.
        if (group->text(0) == QLatin1String("Breakpoints") && group->childCount() == 1)
            group->setVisible(false);
        // takeItem detaches the item without deleting it, and itemRemoved then makes the window
        // its owner. The item has to live on while other sessions still have handles in
        // targetEntries.
        group->takeItem(this);
        m_window->itemRemoved(this);
        return;
    }
    showState();
}

void BreakpointListItem::showState()
{
    // The default group is hidden while it is empty, so a child that shows its state makes it
    // visible again.
    if (Q3ListViewItem *group = parent())
        group->setVisible(true);
    const bool trace = isTracepoint();
    const QPixmap *icon = nullptr;
    switch (state) {
    case Set:
        icon = trace ? tracepointPixmap() : breakpointPixmap();
        break;
    case Disabled:
        icon = trace ? tracepointHollowPixmap() : breakpointHollowPixmap();
        break;
    case NotAccepted:
        icon = trace ? tracepointUnknownPixmap() : breakpointUnknownPixmap();
        break;
    default:
        break;
    }
    if (icon)
        setPixmap(0, *icon);
    updateText();
}
