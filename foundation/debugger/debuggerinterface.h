// The debug engine as the IDE's windows see it. The host supplies the engine
// (ZorvanWindow::debuggerInterface gives the running session's, or null);
// calls are synchronous, addresses 32-bit, and -1 means all ones.
//
// Failures: evaluation throws ParserException or HException, reads and
// writes of memory the target refuses throw MemoryAccessException, setting a
// breakpoint throws DebuggerBreakpointFailure.
#pragma once

#include "foundation/debugger/registerdescriptor.h"
#include "foundation/expression/expressionvalue.h"
#include "foundation/path.h"

#include <QList>
#include <QString>
#include <QStringList>

class DebuggerBreakpoint;
class MemoryDump;
class OutputFileInfo;
class VariableListBuilder;
struct EvaluationContext;

// One call frame of the stopped target, innermost first.
struct CallFrameInfo
{
    QString text;
    quint32 callAddress = 0;
    Path file;
    int line = 0;
    quint32 stackPointer = 0;
    // Bytes; -1 when unknown.
    qint32 frameSize = -1;
    qint32 stackUsed = -1;
};

// One record of the target's execution trace.
struct TraceRecord
{
    int kind = 0;
    quint32 address = 0;
    // The columns the engine gives for the record.
    QStringList texts;
};

// How often the instruction at an address ran.
struct ExecutionCount
{
    quint32 address = 0;
    quint64 count = 0;
    QString text;
};

class DebuggerInterface
{
public:
    static constexpr quint32 NoAddress = 0xffffffffu;

    DebuggerInterface();
    virtual ~DebuggerInterface();
    DebuggerInterface(const DebuggerInterface &) = delete;
    DebuggerInterface &operator=(const DebuggerInterface &) = delete;

    // Unique within the process, so a view can tell a new session from the
    // one it last showed even when the engine object's address is reused.
    quint64 sessionId() const { return m_sessionId; }

    // The context handle of a call frame, 0 the innermost; null when the
    // target has no such frame.
    virtual void *frameAddress(int frame) = 0;

    virtual QStringList disassemblyModes() = 0;
    virtual void setDisassemblyMode(const QString &name) = 0;
    virtual void refreshDisassembly() = 0;
    virtual QStringList disassemblyLines() = 0;
    virtual void moveDisassemblyWindow(bool up) = 0;
    // 1-based line, or -1.
    virtual int lineOfDisassemblyAddress(quint32 address) = 0;
    // NoAddress for a line without one.
    virtual quint32 addressOfDisassemblyLine(int line) = 0;
    // True when address lies in a source line spanning [start, end).
    virtual bool lineOfAddress(quint32 address, QString &text, Path &file, int &line,
                               quint32 &start, quint32 &end) = 0;
    virtual bool symbolOfAddress(quint32 address, QString &name, quint32 &start) = 0;
    virtual void setDisassemblyAddress(quint32 address) = 0;

    // One value per registerNames entry: show the target as a thread with
    // these registers would be, until restoreRegisterSet.
    virtual void useRegisterSet(const QList<quint64> &values) = 0;
    virtual void restoreRegisterSet() = 0;

    virtual QStringList symbolTableNames() = 0;
    virtual QStringList sourceFiles(const QString &table) = 0;
    virtual void breakpointableLines(const QString &table, const QString &file,
                                     QList<int> &lines) = 0;
    virtual QStringList symbols(const QString &table, bool functions) = 0;
    // The engine keeps it; null for an unknown table.
    virtual OutputFileInfo *symbolTable(const QString &name) = 0;

    virtual QStringList breakpointTriggerTypes() = 0;
    virtual QStringList breakpointActions() = 0;
    virtual QStringList hardwareBreakpointResources(const QString &action) = 0;
    // The engine keeps the breakpoint until deleteBreakpoint; null when it
    // made none.
    virtual DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &context,
                                                        const QString &expression,
                                                        const QString &triggerType,
                                                        int ignoreCount, bool hardware,
                                                        bool temporary, const QString &action,
                                                        const QString &resource) = 0;
    virtual DebuggerBreakpoint *setSourceBreakpoint(const QString &scope, const Path &file,
                                                    int line, int ignoreCount, bool hardware,
                                                    bool temporary, const QString &action,
                                                    const QString &resource) = 0;
    virtual void deleteBreakpoint(DebuggerBreakpoint *breakpoint) = 0;

    // Bytes of the target's int.
    virtual int targetIntSize() = 0;
    // The breakpoint address of the line, or NoAddress.
    virtual quint32 addressOfSourceLine(const QString &scope, const Path &file, int line) = 0;

    virtual void clearExecutionCounts() = 0;
    virtual void resetTrace() = 0;
    virtual void setTraceEnabled(bool on) = 0;
    virtual bool isTraceEnabled() = 0;
    virtual bool supportsListDisplay() = 0;

    virtual void evaluate(const EvaluationContext &context, const QString &text,
                          ExpressionValue &value) = 0;
    // Reports the value of text to the builder under name; true when
    // something was delivered.
    virtual bool evaluateInto(const EvaluationContext &context, const QString &name,
                              const QString &text, VariableListBuilder &builder) = 0;
    virtual void assign(const EvaluationContext &context, const QString &text,
                        const ExpressionValue &value) = 0;

    // The names of the target's address spaces, the default first; empty
    // for a target with one space, which the calls below name "".
    virtual QStringList addressSpaces();
    // Non-zero when the address can be read.
    virtual int checkMemory(const QString &space, quint32 address) = 0;
    // Elements of width bytes from address; byWidth accesses the target in
    // elements of that width rather than bytes.
    virtual void readMemoryEntries(const QString &space, quint32 address, quint32 bytes,
                                   int width, bool byWidth, MemoryDump &dump) = 0;
    virtual void writeMemory(const QString &space, quint32 address, quint32 bytes,
                             const char *data) = 0;
    virtual void writeMemoryEntry(const QString &space, quint32 address, quint64 value,
                                  int width, bool byWidth) = 0;
    virtual void readMemory(const QString &space, quint32 address, quint32 bytes,
                            char *buffer) = 0;

    // Shows the target at the program counter (the call frames and the
    // source follow it); by default the engine already does.
    virtual void locatePC(quint32 pc);
    // The source of a call frame handle: the file name as the debug
    // information gives it, that name as a path, the line and the program
    // counter. False (and empty answers) when the frame has no source.
    virtual bool sourceLocation(void *frame, QString &debugFile, Path &source, int &line,
                                quint32 &pc);

    virtual void loadSymbols(const Path &file, int flags) = 0;
    virtual void unloadSymbols(const Path &file) = 0;

    virtual QStringList exceptionCategories() = 0;
    virtual QStringList exceptions(const QString &category) = 0;
    virtual bool isExceptionEnabledByDefault(const QString &name) = 0;
    virtual void setExceptionEnabled(const QString &name, bool on) = 0;

    virtual void registerNames(QStringList &names) = 0;
    virtual void primaryGroupNames(QStringList &names) = 0;
    // The engine keeps the lists; null for a group without one.
    virtual const RegisterDescriptorList *primaryGroupRegisters(const QString &group) = 0;
    virtual void selectableGroupNames(QStringList &names) = 0;
    virtual const RegisterDescriptorList *selectableGroupRegisters(const QString &group) = 0;

    virtual bool canExpandPointer(quint64 value) = 0;

    // What the views need beyond the operations above.
    virtual QList<CallFrameInfo> callFrames() = 0;
    // The expressions of a frame's locals, of the names the current line
    // uses, and of the globals, for the variable windows.
    virtual QStringList localExpressions(void *frame) = 0;
    virtual QStringList autoExpressions(void *frame) = 0;
    virtual QStringList globalExpressions() = 0;
    // Records first .. first + count - 1 whose kind bit is set in mask.
    virtual QList<TraceRecord> traceRecords(int first, int count, quint32 mask) = 0;
    virtual int traceRecordCount() = 0;
    virtual QList<ExecutionCount> executionCounts() = 0;

private:
    quint64 m_sessionId;
};
