/*
 * Plays a debugger engine from a fixture: expressions, memory, registers, frames, breakpoints and
 * trace are answered out of a SimTarget instead of a live one. Operations pass through enter(),
 * which writes the journal line and then applies the failure or refusal a test has set; a refused
 * operation that returns something mostly gives a neutral answer. Evaluation calls prepare()
 * first, parses with the shared parser and hands the result either to lasting(), for a value the
 * host may keep, or to report(), which walks the type and feeds a builder. Breakpoints, symbol
 * tables and kept aggregates belong to the engine, and the host gets plain pointers to them.
 */
#include "simdebugger.h"

#include <algorithm>

#include "foundation/xml/xmlelement.h"

#include "foundation/debugger/debuggerbreakpoint.h"
#include "foundation/debugger/debuggerbreakpointfailure.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/debugger/memoryaccessexception.h"
#include "foundation/debugger/memorydump.h"
#include "foundation/debugger/pointerdisplaymode.h"
#include "foundation/debugger/variablelistbuilder.h"
#include "foundation/parserexception.h"
#include "foundation/xml/xmlelement.h"

#include <QJsonArray>

#include <cstring>

namespace {

// Lower-case digits without padding, so 255 gives 0xff. The journal, the descriptions and the
// expanded list expressions all use this form.
QString hexOfAddress(quint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The expression as an operand of a member or subscript: simple names and
// member chains stand as they are, anything else goes in parentheses.
QString operand(const QString &expression)
{
    // "s.items[2]" passes unchanged, while "*(p)" holds a star and comes back as "(*(p))", so that
    // a following ".x" applies to the whole of it. An arrow counts as foreign too: "p->x" is
    // wrapped.
    for (QChar c : expression)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.')
            && c != QLatin1Char('[') && c != QLatin1Char(']') && c != QLatin1Char('@'))
            return QLatin1Char('(') + expression + QLatin1Char(')');
    return expression;
}

// The deepest level that report() still expands. Pointers shown by value can lead back to
// themselves, and without a limit the recursion would not end.
constexpr int MaxReportDepth = 64;

} // namespace

// A breakpoint the simulated engine made: set at an address, or not set with
// the reason; refresh is journalled so tests can see it asked for.
class SimBreakpoint : public DebuggerBreakpoint
{
public:
    SimBreakpoint(QStringList &journal, int number) : m_journal(journal), m_number(number) {}

    // The error text is the whole state: an empty one means the breakpoint was set.
    bool isSet() override { return m_error.isEmpty(); }
    QString errorMessage() override { return m_error; }
    int firstNumber() override { return m_number; }
    void description(QString &text) override { text = m_description; }
    QString addressText() override
    {
        // A breakpoint that could not be set carries NoAddress, which shows as empty text and not
        // as a number.
        return m_address == DebuggerInterface::NoAddress ? QString() : hexOfAddress(m_address);
    }
    int secondNumber() override { return 0; }
    bool targetFlag() override { return m_hardware; }
    void refresh() override { m_journal.append(QStringLiteral("refresh(#%1)").arg(m_number)); }

    // The engine's own journal, held by reference, so a breakpoint must not be used after its
    // engine is gone.
    QStringList &m_journal;
    int m_number;
    // These fields start as an unset address without error; addBreakpoint() fills them in before
    // the breakpoint is handed out.
    quint32 m_address = DebuggerInterface::NoAddress;
    bool m_hardware = false;
    QString m_description;
    QString m_error;
};

// The parsers and the disassembly are built from m_target and not from the argument, which has
// been moved from by then. Members are initialised in the order of their declaration, so m_target
// has to be declared ahead of them.
SimDebugger::SimDebugger(SimTarget target)
    : m_target(std::move(target)), m_parser(m_target), m_disassembly(m_target.codeData()),
      m_lastingParser(std::make_unique<SimExpressionParser>(m_target))
{
    readBreakpointData();
    const QJsonArray executables = m_target.symbolTableData().value(QStringLiteral("executables")).toArray();
    // The size is checked before the first table is built, so an oversized fixture fails at once
    // with an exception from the constructor.
    if (executables.size() > SimTarget::MaxEntries)
        throw HException(QStringLiteral("too many executables in the fixture"));
    for (const QJsonValue &executable : executables)
        m_symbolTables.push_back(std::make_unique<SimOutputFile>(executable.toObject()));
}

void SimDebugger::readBreakpointData()
{
    const QJsonObject data = m_target.breakpointData();
    // Hands the array back when its size is within the limit and throws otherwise. A key missing
    // from the fixture gives an empty array, which passes and leaves the list in question empty.
    const auto capped = [](const QJsonArray &array, const char *what) {
        if (array.size() > SimTarget::MaxEntries)
            throw HException(QStringLiteral("too many %1 in the fixture").arg(QLatin1String(what)));
        return array;
    };
    for (const QJsonValue &value : capped(data.value(QStringLiteral("lines")).toArray(), "lines")) {
        const QJsonObject line = value.toObject();
        m_sourceLines.append({ line.value(QStringLiteral("file")).toString(),
                               line.value(QStringLiteral("line")).toInt(),
                               quint32(simNumber(line.value(QStringLiteral("start")))),
                               quint32(simNumber(line.value(QStringLiteral("end")))) });
    }
    for (const QJsonValue &value :
         capped(data.value(QStringLiteral("triggerTypes")).toArray(), "trigger types"))
        m_triggerTypes.append(value.toString());
    for (const QJsonValue &value : capped(data.value(QStringLiteral("actions")).toArray(), "actions"))
        m_actions.append(value.toString());
    // An object with one array per action; its keys are what hardwareBreakpointResources() is
    // asked with.
    const QJsonObject resources = data.value(QStringLiteral("resources")).toObject();
    for (auto it = resources.begin(); it != resources.end(); ++it)
        for (const QJsonValue &value : capped(it.value().toArray(), "resources"))
            m_resources[it.key()].append(value.toString());
    // Held between 0 and 64. A fixture without the key has no comparators, so a hardware
    // breakpoint that could otherwise be set fails there.
    m_comparators = qBound(0, data.value(QStringLiteral("comparators")).toInt(), 64);
    for (const QJsonValue &value :
         capped(data.value(QStringLiteral("exceptions")).toArray(), "exception categories")) {
        const QJsonObject category = value.toObject();
        const QString name = category.value(QStringLiteral("category")).toString();
        // The names are nested under their category in the fixture but stored flat, each with its
        // category, in fixture order.
        for (const QJsonValue &entry :
             capped(category.value(QStringLiteral("names")).toArray(), "exceptions")) {
            const QJsonObject exception = entry.toObject();
            m_exceptions.append({ name, exception.value(QStringLiteral("name")).toString(),
                                  exception.value(QStringLiteral("default")).toBool() });
        }
    }
}

// Finds the first entry with this line and exactly this file text; paths are not normalised. The
// result points into m_sourceLines and is null when the line has no code.
const SimDebugger::SourceLine *SimDebugger::sourceLine(const QString &file, int line) const
{
    for (const SourceLine &entry : m_sourceLines)
        if (entry.line == line && entry.file == file)
            return &entry;
    return nullptr;
}

// Makes the breakpoint, gives it the next number and keeps it. A non-empty error makes one that is
// not set, which is still returned and numbered so the host can show the reason. The pointer stays
// owned by the engine and is good until deleteBreakpoint().
DebuggerBreakpoint *SimDebugger::addBreakpoint(bool hardware, quint32 address,
                                               const QString &description, const QString &error,
                                               const QString &action)
{
    // The callers have already put the action into the journal; it has no effect on the breakpoint
    // itself.
    Q_UNUSED(action);
    const bool set = error.isEmpty();
    // Only a breakpoint that is really set takes a comparator. With two comparators the third such
    // request throws, before a number is used up or anything is stored.
    if (hardware && set) {
        if (m_comparatorsUsed >= m_comparators)
            throw DebuggerBreakpointFailure(QStringLiteral("No free hardware comparator"));
        ++m_comparatorsUsed;
    }
    auto breakpoint = std::make_unique<SimBreakpoint>(journal, m_nextBreakpoint++);
    breakpoint->m_address = address;
    // True exactly when a comparator was taken, because deleteBreakpoint() gives one back on the
    // strength of this field.
    breakpoint->m_hardware = hardware && set;
    breakpoint->m_description = description;
    breakpoint->m_error = error;
    m_breakpoints.push_back(std::move(breakpoint));
    return m_breakpoints.back().get();
}

SimDebugger::~SimDebugger() = default;

// Makes each later call of the operation throw, until clearKnobs(). A second failure for the same
// operation replaces the first.
void SimDebugger::fail(const QString &operation, Failure failure, const QString &message)
{
    m_failures.insert(operation, { failure, message });
}

// Lifts the refusals and failures only. The journal and the state of the target stay as they are.
void SimDebugger::clearKnobs()
{
    m_refused.clear();
    m_failures.clear();
}

// The gate in front of the operations. It journals the call, throws if a failure is set for it,
// and otherwise tells whether the operation may go on; false means a test has refused it. Since a
// failure is looked at before a refusal, an operation that has both throws.
bool SimDebugger::enter(const QString &operation, const QStringList &arguments)
{
    // Written before anything can throw, so failed and refused calls appear in the journal too. A
    // call with two arguments reads "name(first, second)".
    journal.append(operation + QLatin1Char('(') + arguments.join(QStringLiteral(", "))
                   + QLatin1Char(')'));
    const auto failure = m_failures.constFind(operation);
    if (failure != m_failures.constEnd()) {
        const QString &message = failure->second;
        switch (failure->first) {
        case Failure::Parser:
            throw ParserException(message);
        case Failure::Error:
            throw HException(message);
        case Failure::MemoryAccess:
            throw MemoryAccessException(message);
        case Failure::Breakpoint:
            throw DebuggerBreakpointFailure(message);
        }
    }
    return !m_refused.contains(operation);
}

namespace {

// A frame's handle: its address with bit 47 flipped, never dereferenced.
// A process's own addresses lie below bit 47, so every handle needs all 64
// bits of a pointer: a host that kept 32 of them hands back another one.
void *frameHandle(const SimFrame &frame)
{
    return reinterpret_cast<void *>(reinterpret_cast<quintptr>(&frame) ^ (quintptr(1) << 47));
}

} // namespace

// Turns a handle back into the index of its frame by making the handle of each frame again and
// comparing, so an unknown handle is never followed; it gives -1. Handles come from the place of
// the frames in memory, so they stop matching once the list is reallocated.
int SimDebugger::frameIndex(const void *frame) const
{
    const QList<SimFrame> &frames = const_cast<SimTarget &>(m_target).frames();
    for (qsizetype i = 0; i < frames.size(); ++i)
        if (frameHandle(frames.at(i)) == frame)
            return int(i);
    return -1;
}

namespace {

// Gives "frame 0 main.c:12", or just "frame 0" when the context has no file. A frame that is not
// known reads "frame -1".
QString contextText(const EvaluationContext &context, int frame)
{
    QString text = QStringLiteral("frame %1").arg(frame);
    if (!context.file.isEmpty())
        text += QLatin1Char(' ') + context.file.toString() + QLatin1Char(':')
                + QString::number(context.line);
    return text;
}

} // namespace

// Has to run before the parse of each request, so that the expression is evaluated in the frame of
// this context and not in that of the request before. It is not called while report() is at work,
// whose symbols come from the same parser. An unknown frame is passed on as -1.
void SimDebugger::prepare(const EvaluationContext &context)
{
    m_parser.reset();
    m_parser.setFrame(frameIndex(context.frame));
}

void *SimDebugger::frameAddress(int frame)
{
    if (!enter(QStringLiteral("frameAddress"), { QString::number(frame) }))
        return nullptr;
    const QList<SimFrame> &frames = m_target.frames();
    // An index outside the list gives null, the same answer as a refusal.
    if (frame < 0 || frame >= frames.size())
        return nullptr;
    return frameHandle(frames.at(frame));
}

QStringList SimDebugger::disassemblyModes()
{
    if (!enter(QStringLiteral("disassemblyModes")))
        return {};
    return m_disassembly.modes();
}

void SimDebugger::setDisassemblyMode(const QString &name)
{
    if (enter(QStringLiteral("setDisassemblyMode"), { name }))
        m_disassembly.setMode(name);
}

void SimDebugger::refreshDisassembly()
{
    // Nothing is cached on this side, so the journal line is the whole effect, apart from a
    // failure set by the test.
    enter(QStringLiteral("refreshDisassembly"));
}

QStringList SimDebugger::disassemblyLines()
{
    if (!enter(QStringLiteral("disassemblyLines")))
        return {};
    return m_disassembly.lines();
}

void SimDebugger::moveDisassemblyWindow(bool up)
{
    if (enter(QStringLiteral("moveDisassemblyWindow"), { flag(up) }))
        m_disassembly.move(up);
}

int SimDebugger::lineOfDisassemblyAddress(quint32 address)
{
    if (!enter(QStringLiteral("lineOfDisassemblyAddress"), { hexOfAddress(address) }))
        return -1;
    return m_disassembly.lineOfAddress(address);
}

quint32 SimDebugger::addressOfDisassemblyLine(int line)
{
    if (!enter(QStringLiteral("addressOfDisassemblyLine"), { QString::number(line) }))
        return NoAddress;
    return m_disassembly.addressOfLine(line);
}

// Finds the source line whose code covers the address. On false none of the output arguments has
// been written.
bool SimDebugger::lineOfAddress(quint32 address, QString &text, Path &file, int &line, quint32 &start,
                                quint32 &end)
{
    if (!enter(QStringLiteral("lineOfAddress"), { hexOfAddress(address) }))
        return false;
    // The end is exclusive: with a start of 0x100 and an end of 0x108, address 0x107 belongs to
    // the line and 0x108 does not. The first entry that matches wins.
    for (const SourceLine &entry : m_sourceLines)
        if (address >= entry.start && address < entry.end) {
            text = QStringLiteral("%1:%2").arg(entry.file).arg(entry.line);
            file = Path(entry.file);
            line = entry.line;
            start = entry.start;
            end = entry.end;
            return true;
        }
    return false;
}

bool SimDebugger::symbolOfAddress(quint32 address, QString &name, quint32 &start)
{
    if (!enter(QStringLiteral("symbolOfAddress"), { hexOfAddress(address) }))
        return false;
    // The disassembly is asked first; the globals count only when it knows no symbol for the
    // address.
    if (m_disassembly.symbolOf(address, name, start))
        return true;
    // The offset is compared with the size, instead of the address with an end, because the end
    // can wrap: a 4-byte global at 0xfffffffc would end at 0. An address inside a global finds it
    // as well, and start then tells where the global begins.
    for (const SimVariable &global : m_target.globals())
        if (address >= global.address && address - global.address < global.type->size) {
            name = global.name;
            start = global.address;
            return true;
        }
    return false;
}

void SimDebugger::setDisassemblyAddress(quint32 address)
{
    if (enter(QStringLiteral("setDisassemblyAddress"), { hexOfAddress(address) }))
        m_disassembly.setAddress(address);
}

// Puts another set of values in place of the target's registers, for instance to look at the
// program from another point, until restoreRegisterSet() brings the first ones back.
void SimDebugger::useRegisterSet(const QList<quint64> &values)
{
    QStringList texts;
    for (quint64 value : values)
        texts.append(hexOfAddress(value));
    if (!enter(QStringLiteral("useRegisterSet"), texts))
        return;
    QList<SimRegister> &registers = m_target.registers();
    // Saved only when nothing is saved yet. Two sets in a row without a restore would otherwise
    // save the first set and lose the real registers.
    if (m_savedRegisters.isEmpty())
        m_savedRegisters = registers;
    // Values are matched by position, in the order registerNames() lists the registers. Surplus
    // values are ignored, and registers without a value keep what they hold.
    for (qsizetype i = 0; i < registers.size() && i < values.size(); ++i)
        registers[i].value = values.at(i);
}

void SimDebugger::restoreRegisterSet()
{
    if (!enter(QStringLiteral("restoreRegisterSet")))
        return;
    // An empty list means that no set is in use, so a restore without a set before it changes
    // nothing.
    if (!m_savedRegisters.isEmpty())
        m_target.registers() = m_savedRegisters;
    // Emptying the list lets the next useRegisterSet() save the registers afresh.
    m_savedRegisters.clear();
}

QStringList SimDebugger::symbolTableNames()
{
    if (!enter(QStringLiteral("symbolTableNames")))
        return {};
    QStringList names;
    for (const auto &table : m_symbolTables)
        names.append(table->filePath().toString());
    return names;
}

QStringList SimDebugger::sourceFiles(const QString &table)
{
    QStringList files;
    if (!enter(QStringLiteral("sourceFiles"), { table }))
        return files;
    // A list given by the test goes out as it is, unsorted, and before symbolsAnswer() is
    // consulted.
    if (!sourceFileList.isEmpty())
        return sourceFileList;
    if (!symbolsAnswer())
        return files;
    // There is one entry per line of code, so a file turns up many times and is taken once.
    for (const SourceLine &entry : std::as_const(m_sourceLines))
        if (!files.contains(entry.file))
            files.append(entry.file);
    files.sort();
    return files;
}

// Adds to the caller's list and then sorts all of it, including what was there before. The table
// is only journalled and does not narrow the lines.
void SimDebugger::breakpointableLines(const QString &table, const QString &file, QList<int> &lines)
{
    if (!enter(QStringLiteral("breakpointableLines"), { table, file }) || !symbolsAnswer())
        return;
    for (const SourceLine &entry : std::as_const(m_sourceLines))
        if (entry.file == file)
            lines.append(entry.line);
    std::sort(lines.begin(), lines.end());
}

QStringList SimDebugger::symbols(const QString &table, bool functions)
{
    QStringList names;
    if (!enter(QStringLiteral("symbols"), { table, flag(functions) }) || !symbolsAnswer())
        return names;
    // Functions come from the disassembly and variables from the globals; the table name selects
    // nothing here.
    if (functions)
        return m_disassembly.symbolNames();
    for (const SimVariable &global : m_target.globals())
        names.append(global.name);
    return names;
}

// Finds a table by the exact text symbolTableNames() gives for it. The engine keeps the ownership,
// and an unknown name gives null.
OutputFileInfo *SimDebugger::symbolTable(const QString &name)
{
    if (!enter(QStringLiteral("symbolTable"), { name }))
        return nullptr;
    for (const auto &table : m_symbolTables)
        if (table->filePath().toString() == name)
            return table.get();
    return nullptr;
}

QStringList SimDebugger::breakpointTriggerTypes()
{
    return enter(QStringLiteral("breakpointTriggerTypes")) ? m_triggerTypes : QStringList();
}

QStringList SimDebugger::breakpointActions()
{
    return enter(QStringLiteral("breakpointActions")) ? m_actions : QStringList();
}

QStringList SimDebugger::hardwareBreakpointResources(const QString &action)
{
    // An action the fixture doesn't mention has no resources and gives an empty list.
    return enter(QStringLiteral("hardwareBreakpointResources"), { action })
               ? m_resources.value(action)
               : QStringList();
}

DebuggerBreakpoint *SimDebugger::setExpressionBreakpoint(const EvaluationContext &context,
                                                         const QString &expression,
                                                         const QString &triggerType,
                                                         int ignoreCount, bool hardware,
                                                         bool temporary, const QString &action,
                                                         const QString &resource)
{
    enter(QStringLiteral("setExpressionBreakpoint"),
          { contextText(context, frameIndex(context.frame)), expression, triggerType,
            QString::number(ignoreCount), flag(hardware), flag(temporary), action, resource });
    bool ok = false;
    // Base 0 reads the prefix: "0x10" is 16, "16" is 16 and "010" is octal 8. Text that is no such
    // number, or doesn't fit 32 bits, is looked up as the name of a global.
    quint32 address = expression.toUInt(&ok, 0);
    if (!ok) {
        // Only the bare name of a global is known here; the expression parser is not used. Any
        // other text gives a breakpoint that carries an error, not a null pointer.
        if (const SimVariable *variable = m_target.global(expression))
            address = variable->address;
        else
            return addBreakpoint(hardware, NoAddress, QString(),
                                 QStringLiteral("Unknown symbol %1").arg(expression), action);
    }
    return addBreakpoint(hardware, address,
                         QStringLiteral("%1 (%2) at %3").arg(expression, triggerType, hexOfAddress(address)),
                         QString(), action);
}

DebuggerBreakpoint *SimDebugger::setSourceBreakpoint(const QString &scope, const Path &file,
                                                     int line, int ignoreCount, bool hardware,
                                                     bool temporary, const QString &action,
                                                     const QString &resource)
{
    if (!enter(QStringLiteral("setSourceBreakpoint"),
               { scope, file.toString(), QString::number(line), QString::number(ignoreCount),
                 flag(hardware), flag(temporary), action, resource }))
        return nullptr;
    // A line without code still yields a breakpoint object, unset and with the reason, so null is
    // left to mean that the operation was refused.
    const SourceLine *entry = sourceLine(file.toString(), line);
    if (!entry)
        return addBreakpoint(hardware, NoAddress, QString(),
                             QStringLiteral("No code at line %1 of %2").arg(line).arg(file.toString()),
                             action);
    return addBreakpoint(hardware, entry->start,
                         QStringLiteral("%1, line %2 at %3").arg(file.toString()).arg(line)
                             .arg(hexOfAddress(entry->start)),
                         QString(), action);
}

// Looks the pointer up among the engine's own breakpoints and deletes the match.
void SimDebugger::deleteBreakpoint(DebuggerBreakpoint *breakpoint)
{
    for (auto it = m_breakpoints.begin(); it != m_breakpoints.end(); ++it) {
        // Only the pointers are compared. What the caller passed is never dereferenced, so a stale
        // or foreign one does no harm.
        if (it->get() != breakpoint)
            continue;
        // Journalled before the removal, as the number is gone afterwards. A failure set for this
        // operation throws here, while the breakpoint and its comparator are still in place.
        enter(QStringLiteral("deleteBreakpoint"), { QStringLiteral("#%1").arg((*it)->m_number) });
        if ((*it)->m_hardware)
            --m_comparatorsUsed;
        // This destroys the breakpoint and makes the iterator invalid, so the loop must not go on.
        m_breakpoints.erase(it);
        return;
    }
    // Not one of this engine's: a caller handing back another session's handle.
    enter(QStringLiteral("deleteBreakpoint"), { QStringLiteral("unknown") });
}

int SimDebugger::targetIntSize()
{
    // An int of the simulated target has 4 bytes; -1 stands for a refusal.
    return enter(QStringLiteral("targetIntSize")) ? 4 : -1;
}

quint32 SimDebugger::addressOfSourceLine(const QString &scope, const Path &file, int line)
{
    if (!enter(QStringLiteral("addressOfSourceLine"), { scope, file.toString(), QString::number(line) }))
        return NoAddress;
    const SourceLine *entry = sourceLine(file.toString(), line);
    return entry ? entry->start : NoAddress;
}

void SimDebugger::clearExecutionCounts()
{
    if (enter(QStringLiteral("clearExecutionCounts")))
        m_target.executionCounts().clear();
}

void SimDebugger::resetTrace()
{
    enter(QStringLiteral("resetTrace"));
}

void SimDebugger::setTraceEnabled(bool on)
{
    if (enter(QStringLiteral("setTraceEnabled"), { flag(on) }))
        m_traceEnabled = on;
}

bool SimDebugger::isTraceEnabled()
{
    return enter(QStringLiteral("isTraceEnabled")) && m_traceEnabled;
}

bool SimDebugger::supportsListDisplay()
{
    // There is no state behind the answer: it is yes unless a test refuses the operation.
    return enter(QStringLiteral("supportsListDisplay"));
}

// Shows a linked list as an array with one child per node. The template has two patterns: "Data"
// gives the expression to show for a node, and "Next" the one whose value is the address of the
// node after it. The walk starts at the value of the pointer.
void SimDebugger::reportList(VariableListBuilder &builder, const QString &name,
                             const QString &expression, SimSymbol *pointer, const XMLElement &list,
                             int depth)
{
    const SimType *type = pointer->type;
    const QString pointerType = type->text;
    // Fills in a pattern for one node. With the pointer type "Node *" and the address 0x20000010,
    // "*($(T))CURRENT" becomes "*(Node *)0x20000010".
    auto expand = [&](const QByteArray &pattern, quint32 current) {
        QString text = QString::fromLatin1(pattern);
        text.replace(QLatin1String("$(T)"), pointerType);
        text.replace(QLatin1String("CURRENT"), hexOfAddress(current));
        return text;
    };
    void *handle = builder.beginArray(name, expression,
                                      ExpressionValue::fromUnsigned(pointer->number(), int(type->size)),
                                      pointerType, pointer->addressText(), 0);
    quint64 current = pointer->number();
    // Addresses already shown. A ring, or a node linked to itself, ends when it comes back to one
    // of them and does not fill the array up to MaxElements.
    QSet<quint64> visited;
    for (int i = 0; current != 0 && i < MaxElements && !visited.contains(current); ++i) {
        visited.insert(current);
        // Asked before the parse, so that a link into unreadable memory ends the list and the
        // nodes before it stay visible.
        if (!m_target.canRead(QString(), quint32(current), 1))
            break;
        const QString data = expand(list.attribute("Data"), quint32(current));
        // Only something with a place in the target can be reported as a node; a plain value ends
        // the list.
        const ExpressionValue node = m_parser.parseAndEvaluate(data);
        if (!node.isSymbol() || !node.symbol())
            break;
        // The depth grows with each level, so a node that itself leads to lists still runs into
        // MaxReportDepth.
        report(builder, QStringLiteral("[%1]").arg(i), data, SimExpressionParser::simSymbol(node.symbol()),
               depth + 1);
        // Evaluated for the same node. The resolved value is the next address, and 0 ends the
        // loop.
        ExpressionValue next = m_parser.parseAndEvaluate(expand(list.attribute("Next"), quint32(current)));
        next.resolve();
        current = next.toUnsigned();
    }
    // The breaks above all arrive here, so the array is closed even when the list was cut short.
    builder.endArray(handle);
}

// Turns a symbol of the request's parser into a value that can be kept. Anything but an aggregate
// is decoded into a plain value. An aggregate has to stay a symbol, so a copy is made that is
// bound to m_lastingParser, which prepare() does not reset.
ExpressionValue SimDebugger::lasting(SimSymbol *symbol)
{
    if (!symbol->type->isAggregate())
        return m_parser.decode(*symbol);
    // Type, place and address together identify an aggregate. A Point at 0x20000000 in place 0
    // gets the key "Point@0:536870912". The type is needed because a struct and its first member
    // can share an address.
    const QString key = symbol->type->text + QLatin1Char('@') + QString::number(int(symbol->place))
            + QLatin1Char(':') + QString::number(symbol->address);
    // A reference to the slot in the map, which is empty the first time, so the assignment below
    // stores the new copy there. Asking again for the same aggregate returns the same symbol.
    std::unique_ptr<SimSymbol> &kept = m_aggregates[key];
    if (!kept) {
        kept = std::make_unique<SimSymbol>(m_lastingParser.get(), symbol->type, symbol->place);
        kept->address = symbol->address;
        kept->temporary = symbol->temporary;
    }
    // The symbol remains the property of m_aggregates.
    return ExpressionValue::fromSymbol(kept.get());
}

// Evaluates one expression into a value. A refusal empties the value; when the parser throws, the
// exception passes through and the caller's value is left as it was.
void SimDebugger::evaluate(const EvaluationContext &context, const QString &text,
                           ExpressionValue &value)
{
    if (!enter(QStringLiteral("evaluate"), { contextText(context, frameIndex(context.frame)), text })) {
        value = ExpressionValue();
        return;
    }
    prepare(context);
    ExpressionValue result = m_parser.parseAndEvaluate(text);
    // A symbol belongs to the parser that the next request resets, so it is exchanged before it
    // leaves.
    if (result.isSymbol() && result.symbol())
        result = lasting(SimExpressionParser::simSymbol(result.symbol()));
    value = result;
}

// Reads characters up to a zero byte, the limit, MaxStringLength or the first unreadable byte,
// whichever comes first. The zero byte is not part of the result, and an unreadable start gives an
// empty string.
QString SimDebugger::readString(quint32 address, quint32 limit)
{
    QByteArray bytes;
    for (quint32 i = 0; i < limit && i < quint32(MaxStringLength); ++i) {
        // Checked for each byte, so a string that runs to the edge of readable memory yields the
        // part before it.
        if (!m_target.canRead(QString(), address + i, 1))
            break;
        const char c = m_target.read(QString(), address + i, 1).at(0);
        if (c == '\0')
            break;
        bytes.append(c);
    }
    return QString::fromLatin1(bytes);
}

// Describes a symbol to the builder by the kind of its type and calls itself for members, elements
// and pointer targets. The name is what a row shows; the expression is built so that it can be
// evaluated again by itself. Each handle from a begin call goes back in the matching end call,
// after the children.
void SimDebugger::report(VariableListBuilder &builder, const QString &name,
                         const QString &expression, SimSymbol *symbol, int depth)
{
    const SimType *type = symbol->type;
    const QString address = symbol->addressText();
    // Levels 0 to 64 are shown in full. On the next one the row still appears, with its type and
    // address but an empty value, and the recursion stops.
    if (depth > MaxReportDepth) {
        builder.addPrimitive(name, expression, ExpressionValue(), type->text, address);
        return;
    }
    switch (type->kind) {
    case SimType::Scalar:
        builder.addPrimitive(name, expression, m_parser.decode(*symbol), type->text, address);
        return;
    case SimType::Struct: {
        void *handle = builder.beginStruct(name, expression, lasting(symbol), type->text, address,
                                           int(type->size));
        // Members are reached through operand(): "s" gives "s.x", and "*(p)" gives "(*(p)).x",
        // since "*(p).x" would take the member before the star.
        for (const SimType::Member &member : type->members)
            report(builder, member.name, operand(expression) + QLatin1Char('.') + member.name,
                   m_parser.memberOf(symbol, member), depth + 1);
        builder.endStruct(handle);
        return;
    }
    case SimType::Array: {
        // Goes in as the declared length, and the builder may change it to the number of elements
        // it wants.
        unsigned count = type->count;
        const int mode = builder.getArrayDisplayMode(expression, type->text, count);
        // The builder can shorten the array but not lengthen it: for an int[10], a wish for 50 is
        // cut to 10. MaxElements limits very long arrays.
        count = std::min({ count, type->count, unsigned(MaxElements) });
        // Text is read within the declared length and not within the count the builder asked for.
        if (mode == PointerDisplayMode::String) {
            builder.addPrimitive(name, expression,
                                 ExpressionValue::fromString(readString(symbol->address, type->count)),
                                 type->text, address);
        } else if (mode == PointerDisplayMode::Default) {
            // A single row for the whole array, without children. Its value is the kept aggregate.
            builder.addPrimitive(name, expression, lasting(symbol), type->text, address);
        } else {
            // Every other mode lists the elements.
            void *handle = builder.beginArray(name, expression, lasting(symbol), type->text, address,
                                              int(type->size));
            for (unsigned i = 0; i < count; ++i) {
                const QString index = QStringLiteral("[%1]").arg(i);
                report(builder, index, operand(expression) + index, m_parser.elementOf(symbol, i),
                       depth + 1);
            }
            builder.endArray(handle);
        }
        return;
    }
    case SimType::Pointer: {
        // The number stored in the pointer, which is the address it points to; the row itself is
        // shown at the address of the pointer.
        const quint64 pointer = symbol->number();
        const ExpressionValue value = ExpressionValue::fromUnsigned(pointer, int(type->size));
        // A pointer doesn't tell how many elements it leads to, so the count starts at 0 and comes
        // from the builder.
        int count = 0;
        const int mode = builder.getPointerDisplayMode(expression, type->target->text, pointer, count);
        // A list template overrides the mode. It is asked for only after the mode, so the builder
        // gets both questions for every pointer.
        if (const XMLElement *list = builder.getListTemplate(expression)) {
            reportList(builder, name, expression, symbol, *list, depth);
            return;
        }
        switch (mode) {
        // The pointer becomes a struct with the target as its one child: "p" gets a child named
        // "*p" with the expression "*(p)". The parentheses keep the star in front of the whole
        // expression.
        case PointerDisplayMode::Value: {
            void *handle = builder.beginStruct(name, expression, value, type->text, address,
                                               int(type->size));
            report(builder, QLatin1Char('*') + name, QStringLiteral("*(") + expression + QLatin1Char(')'),
                   m_parser.dereferenced(symbol), depth + 1);
            builder.endStruct(handle);
            return;
        }
        case PointerDisplayMode::Array: {
            // The byte size is passed as 0 here, whereas a declared array passes the size of its
            // type.
            void *handle = builder.beginArray(name, expression, value, type->text, address, 0);
            // A negative count becomes 0 and gives an array without children; the upper end is the
            // same limit as for declared arrays.
            count = std::clamp(count, 0, MaxElements);
            for (int i = 0; i < count; ++i) {
                const QString index = QStringLiteral("[%1]").arg(i);
                report(builder, index, QLatin1Char('(') + expression + QLatin1Char(')') + index,
                       m_parser.elementOf(symbol, i), depth + 1);
            }
            builder.endArray(handle);
            return;
        }
        case PointerDisplayMode::String:
            // The row keeps the type and address of the pointer, and only its value is replaced by
            // the text found at the target.
            builder.addPrimitive(name, expression,
                                 ExpressionValue::fromString(readString(quint32(pointer), MaxStringLength)),
                                 type->text, address);
            return;
        // A mode not handled above shows the pointer as a plain number.
        default:
            builder.addPrimitive(name, expression, value, type->text, address);
            return;
        }
    }
    }
}

// Evaluates an expression and describes the result to the builder. False means that it was refused
// or that the expression has no value; errors in the expression or in memory leave as a
// ParserException.
bool SimDebugger::evaluateInto(const EvaluationContext &context, const QString &name,
                               const QString &text, VariableListBuilder &builder)
{
    if (!enter(QStringLiteral("evaluateInto"),
               { contextText(context, frameIndex(context.frame)), name, text }))
        return false;
    prepare(context);
    // The builder has to know the context before it gets the first row. Its answer is not used.
    builder.setEvaluationContext(context);
    try {
        const ExpressionValue value = m_parser.parseAndEvaluate(text);
        if (value.kind() == ExpressionValue::None)
            return false;
        if (value.isSymbol() && value.symbol()) {
            // The text the user gave is the root of the expressions below it, at depth 0.
            report(builder, name, text, SimExpressionParser::simSymbol(value.symbol()), 0);
        } else {
            // Indexed by the kind of the value, so the order must follow the enumeration in
            // ExpressionValue, and a kind added there needs an entry here. Such a result lies
            // nowhere in the target, which is why its address is empty.
            static const char *const kindTypes[] = { "bool", "long long", "unsigned long long",
                                                     "char *", "", "double", "" };
            builder.addPrimitive(name, text, value, QLatin1String(kindTypes[value.kind()]), QString());
        }
    } catch (const MemoryAccessException &error) {
        // Builders hear of failures as parser errors only.
        throw ParserException(error.text());
    }
    return true;
}

// Stores a value where the expression points. The expression must name a place in the target; one
// that yields a plain value is turned down with a parser error before anything is written.
void SimDebugger::assign(const EvaluationContext &context, const QString &text,
                         const ExpressionValue &value)
{
    if (!enter(QStringLiteral("assign"),
               { contextText(context, frameIndex(context.frame)), text, value.toText() }))
        return;
    prepare(context);
    const ExpressionValue target = m_parser.parseAndEvaluate(text);
    if (!target.isSymbol() || !target.symbol())
        throw ParserException(QStringLiteral("bad expression type"));
    m_parser.store(*SimExpressionParser::simSymbol(target.symbol()), value);
}

QStringList SimDebugger::addressSpaces()
{
    if (!enter(QStringLiteral("addressSpaces")))
        return {};
    return m_target.addressSpaces();
}

int SimDebugger::checkMemory(const QString &space, quint32 address)
{
    if (!enter(QStringLiteral("checkMemory"), { space, hexOfAddress(address) }))
        return 0;
    // Tests the single byte at the address and says nothing about the ones after it.
    return m_target.canRead(space, address, 1) ? 1 : 0;
}

// Fills a dump with units of the given width, read as unsigned numbers.
void SimDebugger::readMemoryEntries(const QString &space, quint32 address, quint32 bytes, int width,
                                    bool byWidth, MemoryDump &dump)
{
    if (!enter(QStringLiteral("readMemoryEntries"),
               { space, hexOfAddress(address), QString::number(bytes), QString::number(width), flag(byWidth) }))
        return;
    // Any other width is treated as single bytes. The journal has already taken the width as it
    // was asked for.
    if (width != 1 && width != 2 && width != 4 && width != 8)
        width = 1;
    // Whole units only: 10 bytes with a width of 4 make 2 entries, and the last 2 bytes are left
    // out. The limit bounds the loop for very large requests.
    const quint32 count = std::min(bytes / quint32(width), quint32(SimTarget::MaxRegionSize));
    dump.begin(address, int(count));
    for (quint32 i = 0; i < count; ++i) {
        const quint32 at = address + i * quint32(width);
        // An unreadable unit leaves a gap. The units after it keep their index, so they still
        // match their addresses.
        if (!m_target.canRead(space, at, quint32(width)))
            continue;
        const QByteArray data = m_target.read(space, at, quint32(width));
        quint64 value = 0;
        // The target is little-endian, so the loop starts at the highest byte: the bytes 34 12
        // give 0x1234.
        for (int b = width - 1; b >= 0; --b)
            value = (value << 8) | quint8(data.at(b));
        dump.addEntry(int(i), value);
    }
}

void SimDebugger::writeMemory(const QString &space, quint32 address, quint32 bytes, const char *data)
{
    if (!enter(QStringLiteral("writeMemory"), { space, hexOfAddress(address), QString::number(bytes) }))
        return;
    // The data is copied into the array, so the caller's buffer has to hold the stated number of
    // bytes and is free again after the call.
    m_target.write(space, address, QByteArray(data, qsizetype(bytes)));
}

void SimDebugger::writeMemoryEntry(const QString &space, quint32 address, quint64 value, int width,
                                   bool byWidth)
{
    if (!enter(QStringLiteral("writeMemoryEntry"),
               { space, hexOfAddress(address), hexOfAddress(value), QString::number(width), flag(byWidth) }))
        return;
    // Kept to 1 to 8 bytes, which also keeps the shift below within the 64 bits of the value.
    QByteArray data(std::clamp(width, 1, 8), '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((value >> (8 * i)) & 0xff);
    m_target.write(space, address, data);
}

void SimDebugger::readMemory(const QString &space, quint32 address, quint32 bytes, char *buffer)
{
    if (!enter(QStringLiteral("readMemory"), { space, hexOfAddress(address), QString::number(bytes) }))
        return;
    const QByteArray data = m_target.read(space, address, bytes);
    // The buffer must have room for what was asked. On a refusal it is not touched, so the caller
    // can't take its content for target memory.
    std::memcpy(buffer, data.constData(), size_t(data.size()));
}

void SimDebugger::locatePC(quint32 pc)
{
    enter(QStringLiteral("locatePC"), { hexOfAddress(pc) });
}

// Tells where a frame stands in the source. The pc is filled in for any known frame, even when the
// result is false because the frame has no file.
bool SimDebugger::sourceLocation(void *frame, QString &debugFile, Path &source, int &line,
                                 quint32 &pc)
{
    DebuggerInterface::sourceLocation(frame, debugFile, source, line, pc);
    const int index = frameIndex(frame);
    // The index is tested after enter(), so a call with an unknown handle is journalled too, as
    // "frame -1".
    if (!enter(QStringLiteral("sourceLocation"), { QStringLiteral("frame %1").arg(index) }) || index < 0)
        return false;
    const SimFrame &found = m_target.frames().at(index);
    pc = found.callAddress;
    if (found.file.isEmpty())
        return false;
    debugFile = found.file.toString();
    source = found.file;
    line = found.line;
    return true;
}

void SimDebugger::loadSymbols(const Path &file, int flags)
{
    // No file is read; the path and the flags only go into the journal.
    if (enter(QStringLiteral("loadSymbols"), { file.toString(), QString::number(flags) }))
        m_symbolsLoaded = true;
}

void SimDebugger::unloadSymbols(const Path &file)
{
    if (enter(QStringLiteral("unloadSymbols"), { file.toString() }))
        m_symbolsLoaded = false;
}

QStringList SimDebugger::exceptionCategories()
{
    QStringList categories;
    if (!enter(QStringLiteral("exceptionCategories")))
        return categories;
    // Categories come out once each, in the order in which the fixture first names them.
    for (const Exception &exception : m_exceptions)
        if (!categories.contains(exception.category))
            categories.append(exception.category);
    return categories;
}

QStringList SimDebugger::exceptions(const QString &category)
{
    QStringList names;
    if (!enter(QStringLiteral("exceptions"), { category }))
        return names;
    for (const Exception &exception : m_exceptions)
        if (exception.category == category)
            names.append(exception.name);
    return names;
}

bool SimDebugger::isExceptionEnabledByDefault(const QString &name)
{
    if (!enter(QStringLiteral("isExceptionEnabledByDefault"), { name }))
        return false;
    // The category plays no part, so of two exceptions with the same name the first decides. An
    // unknown name counts as not enabled.
    for (const Exception &exception : m_exceptions)
        if (exception.name == name)
            return exception.enabledByDefault;
    return false;
}

void SimDebugger::setExceptionEnabled(const QString &name, bool on)
{
    // Only journalled: what isExceptionEnabledByDefault() answers stays the default from the
    // fixture.
    enter(QStringLiteral("setExceptionEnabled"), { name, flag(on) });
}

// Adds to the names the caller already has. The order is the one in which useRegisterSet() takes
// its values.
void SimDebugger::registerNames(QStringList &names)
{
    if (!enter(QStringLiteral("registerNames")))
        return;
    for (const SimRegister &reg : m_target.registers())
        names.append(reg.name);
}

void SimDebugger::primaryGroupNames(QStringList &names)
{
    if (!enter(QStringLiteral("primaryGroupNames")))
        return;
    for (const SimRegisterGroup &group : m_target.registerGroups())
        if (group.primary)
            names.append(group.name);
}

// The list belongs to the target, so the pointer is good only while its register groups stay in
// place. A group that exists but is not primary gives null, like an unknown one.
const RegisterDescriptorList *SimDebugger::primaryGroupRegisters(const QString &group)
{
    if (!enter(QStringLiteral("primaryGroupRegisters"), { group }))
        return nullptr;
    for (const SimRegisterGroup &candidate : m_target.registerGroups())
        if (candidate.primary && candidate.name == group)
            return &candidate.registers;
    return nullptr;
}

void SimDebugger::selectableGroupNames(QStringList &names)
{
    if (!enter(QStringLiteral("selectableGroupNames")))
        return;
    for (const SimRegisterGroup &group : m_target.registerGroups())
        if (group.selectable)
            names.append(group.name);
}

// The counterpart for selectable groups. The two marks are independent, so one group can be found
// through both methods.
const RegisterDescriptorList *SimDebugger::selectableGroupRegisters(const QString &group)
{
    if (!enter(QStringLiteral("selectableGroupRegisters"), { group }))
        return nullptr;
    for (const SimRegisterGroup &candidate : m_target.registerGroups())
        if (candidate.selectable && candidate.name == group)
            return &candidate.registers;
    return nullptr;
}

bool SimDebugger::canExpandPointer(quint64 value)
{
    if (!enter(QStringLiteral("canExpandPointer"), { hexOfAddress(value) }))
        return false;
    // The range is tested before the value is narrowed: 0x100000010 would otherwise be checked as
    // 0x10. Null is refused even where address 0 can be read.
    return value != 0 && value <= 0xffffffffu && m_target.canRead(QString(), quint32(value), 1);
}

// Copies the frames in the target's order, so a position in this list is the index frameAddress()
// expects.
QList<CallFrameInfo> SimDebugger::callFrames()
{
    QList<CallFrameInfo> frames;
    if (!enter(QStringLiteral("callFrames")))
        return frames;
    for (const SimFrame &frame : m_target.frames()) {
        CallFrameInfo info;
        info.text = frame.function;
        info.callAddress = frame.callAddress;
        info.file = frame.file;
        info.line = frame.line;
        info.stackPointer = frame.stackPointer;
        info.frameSize = frame.frameSize;
        info.stackUsed = frame.stackUsed;
        frames.append(info);
    }
    return frames;
}

QStringList SimDebugger::localExpressions(void *frame)
{
    QStringList names;
    // Looked up before enter() because the journal line names the frame.
    const int index = frameIndex(frame);
    if (!enter(QStringLiteral("localExpressions"), { QStringLiteral("frame %1").arg(index) }) || index < 0)
        return names;
    for (const SimVariable &local : m_target.frames().at(index).locals)
        names.append(local.name);
    return names;
}

QStringList SimDebugger::autoExpressions(void *frame)
{
    const int index = frameIndex(frame);
    if (!enter(QStringLiteral("autoExpressions"), { QStringLiteral("frame %1").arg(index) }) || index < 0)
        return {};
    return m_target.frames().at(index).autos;
}

QStringList SimDebugger::globalExpressions()
{
    QStringList names;
    if (!enter(QStringLiteral("globalExpressions")))
        return names;
    for (const SimVariable &global : m_target.globals())
        names.append(global.name);
    return names;
}

// Returns a window of the records whose kind shares a bit with the mask. Both first and count
// refer to the records that pass the mask: for the kinds 1, 2, 1, 1 with mask 1, first 1 and count
// 1, the result is the third record.
QList<TraceRecord> SimDebugger::traceRecords(int first, int count, quint32 mask)
{
    QList<TraceRecord> records;
    if (!enter(QStringLiteral("traceRecords"), { QString::number(first), QString::number(count), hexOfAddress(mask) }))
        return records;
    int index = 0;
    for (const TraceRecord &record : m_target.traceRecords()) {
        if (!(quint32(record.kind) & mask))
            continue;
        // Written as a difference because first + count could overflow when a caller asks for
        // everything with a very large count.
        if (index >= first && index - first < count)
            records.append(record);
        // Reached only by records that passed the mask, which is what makes the index count those
        // alone.
        ++index;
    }
    return records;
}

int SimDebugger::traceRecordCount()
{
    if (!enter(QStringLiteral("traceRecordCount")))
        return 0;
    // A total of 0 or more set by the test replaces the real number, so a long trace can be
    // announced without records to match. No mask is applied to the count.
    return traceTotal >= 0 ? traceTotal : int(m_target.traceRecords().size());
}

QList<ExecutionCount> SimDebugger::executionCounts()
{
    if (!enter(QStringLiteral("executionCounts")))
        return {};
    return m_target.executionCounts();
}
