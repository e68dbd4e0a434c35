// The simulated debug engine: a DebuggerInterface over a SimTarget, answering
// synchronously and deterministically. Every call appends a line to the
// journal (the operation and its arguments); a test can make any operation
// refuse (answer empty, -1, false or null) or throw.
#pragma once

#include "simdisassembly.h"
#include "simexpressionparser.h"
#include "simoutputfile.h"
#include "simtarget.h"

#include "foundation/debugger/debuggerinterface.h"

#include <QHash>
#include <QSet>
#include <QMap>
#include <QStringList>

#include <map>
#include <memory>

class SimBreakpoint;
class XMLElement;

class SimDebugger : public DebuggerInterface
{
public:
    enum class Failure { Parser, Error, MemoryAccess, Breakpoint };

    explicit SimDebugger(SimTarget target);
    ~SimDebugger() override;

    SimTarget &target() { return m_target; }
    const SimDisassembly &disassembly() const { return m_disassembly; }
    // "operation(argument, argument)" per call, in order.
    QStringList journal;
    // The operation answers as if the engine had nothing.
    void refuse(const QString &operation) { m_refused.insert(operation); }
    // The operation throws, with the message.
    void fail(const QString &operation, Failure failure, const QString &message);
    void clearKnobs();
    // Set while a SimDebugSession runs. Source files, their lines and the
    // symbols answer then, or after loadSymbols while nothing is debugged.
    bool debugging = false;
    // When not negative, the trace total reported instead of the fixture's.
    int traceTotal = -1;
    // When not empty, what sourceFiles answers, whatever the table.
    QStringList sourceFileList;

    void *frameAddress(int frame) override;
    QStringList disassemblyModes() override;
    void setDisassemblyMode(const QString &name) override;
    void refreshDisassembly() override;
    QStringList disassemblyLines() override;
    void moveDisassemblyWindow(bool up) override;
    int lineOfDisassemblyAddress(quint32 address) override;
    quint32 addressOfDisassemblyLine(int line) override;
    bool lineOfAddress(quint32 address, QString &text, Path &file, int &line, quint32 &start,
                       quint32 &end) override;
    bool symbolOfAddress(quint32 address, QString &name, quint32 &start) override;
    void setDisassemblyAddress(quint32 address) override;
    void useRegisterSet(const QList<quint64> &values) override;
    void restoreRegisterSet() override;
    QStringList symbolTableNames() override;
    QStringList sourceFiles(const QString &table) override;
    void breakpointableLines(const QString &table, const QString &file, QList<int> &lines) override;
    QStringList symbols(const QString &table, bool functions) override;
    OutputFileInfo *symbolTable(const QString &name) override;
    QStringList breakpointTriggerTypes() override;
    QStringList breakpointActions() override;
    QStringList hardwareBreakpointResources(const QString &action) override;
    DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &context,
                                                const QString &expression,
                                                const QString &triggerType, int ignoreCount,
                                                bool hardware, bool temporary,
                                                const QString &action,
                                                const QString &resource) override;
    DebuggerBreakpoint *setSourceBreakpoint(const QString &scope, const Path &file, int line,
                                            int ignoreCount, bool hardware, bool temporary,
                                            const QString &action, const QString &resource) override;
    void deleteBreakpoint(DebuggerBreakpoint *breakpoint) override;
    int targetIntSize() override;
    quint32 addressOfSourceLine(const QString &scope, const Path &file, int line) override;
    void clearExecutionCounts() override;
    void resetTrace() override;
    void setTraceEnabled(bool on) override;
    bool isTraceEnabled() override;
    bool supportsListDisplay() override;
    void evaluate(const EvaluationContext &context, const QString &text,
                  ExpressionValue &value) override;
    bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &text,
                      VariableListBuilder &builder) override;
    void assign(const EvaluationContext &context, const QString &text,
                const ExpressionValue &value) override;
    QStringList addressSpaces() override;
    int checkMemory(const QString &space, quint32 address) override;
    void readMemoryEntries(const QString &space, quint32 address, quint32 bytes, int width,
                           bool byWidth, MemoryDump &dump) override;
    void writeMemory(const QString &space, quint32 address, quint32 bytes, const char *data) override;
    void writeMemoryEntry(const QString &space, quint32 address, quint64 value, int width,
                          bool byWidth) override;
    void readMemory(const QString &space, quint32 address, quint32 bytes, char *buffer) override;
    void locatePC(quint32 pc) override;
    // A frame's file and line from the fixture, its call address as the
    // program counter.
    bool sourceLocation(void *frame, QString &debugFile, Path &source, int &line,
                        quint32 &pc) override;
    void loadSymbols(const Path &file, int flags) override;
    void unloadSymbols(const Path &file) override;
    QStringList exceptionCategories() override;
    QStringList exceptions(const QString &category) override;
    bool isExceptionEnabledByDefault(const QString &name) override;
    void setExceptionEnabled(const QString &name, bool on) override;
    void registerNames(QStringList &names) override;
    void primaryGroupNames(QStringList &names) override;
    const RegisterDescriptorList *primaryGroupRegisters(const QString &group) override;
    void selectableGroupNames(QStringList &names) override;
    const RegisterDescriptorList *selectableGroupRegisters(const QString &group) override;
    bool canExpandPointer(quint64 value) override;
    QList<CallFrameInfo> callFrames() override;
    QStringList localExpressions(void *frame) override;
    QStringList autoExpressions(void *frame) override;
    QStringList globalExpressions() override;
    QList<TraceRecord> traceRecords(int first, int count, quint32 mask) override;
    int traceRecordCount() override;
    QList<ExecutionCount> executionCounts() override;

    // Longest string read for the string display mode, and most elements
    // reported for one array, so a wild pointer cannot run away.
    static constexpr int MaxStringLength = 4096;
    static constexpr int MaxElements = 1 << 20;

    // Breakpoints the engine holds now (set or not).
    int breakpointCount() const { return int(m_breakpoints.size()); }
    // Hardware comparators in use.
    int comparatorsUsed() const { return m_comparatorsUsed; }

private:
    // Journals the call; throws when a test asked for a failure; false when
    // the operation is refused.
    bool enter(const QString &operation, const QStringList &arguments = {});
    // The index of a frame handle of frameAddress; -1 for null or unknown.
    int frameIndex(const void *frame) const;
    void prepare(const EvaluationContext &context);
    void report(VariableListBuilder &builder, const QString &name, const QString &expression,
                SimSymbol *symbol, int depth);
    // A value that stays valid after the evaluation: scalars resolved, an
    // aggregate as a symbol the engine keeps (one per type and address).
    ExpressionValue lasting(SimSymbol *symbol);
    // A pointer walked as a linked list through the builder's template:
    // "$(T)" is the pointer's type and "CURRENT" each node's address.
    void reportList(VariableListBuilder &builder, const QString &name, const QString &expression,
                    SimSymbol *pointer, const XMLElement &list, int depth);
    QString readString(quint32 address, quint32 limit);

    SimTarget m_target;
    SimExpressionParser m_parser;
    SimDisassembly m_disassembly;
    // The executables of the fixture's symbol table, by path.
    std::vector<std::unique_ptr<SimOutputFile>> m_symbolTables;
    QSet<QString> m_refused;
    QHash<QString, QPair<Failure, QString>> m_failures;
    std::map<QString, std::unique_ptr<SimSymbol>> m_aggregates;
    // The parser that made the lasting aggregate symbols; never reset.
    std::unique_ptr<SimExpressionParser> m_lastingParser;
    QList<SimRegister> m_savedRegisters;
    bool m_traceEnabled = false;

    struct SourceLine
    {
        QString file;
        int line = 0;
        quint32 start = 0;
        quint32 end = 0;
    };
    struct Exception
    {
        QString category;
        QString name;
        bool enabledByDefault = false;
    };
    void readBreakpointData();
    const SourceLine *sourceLine(const QString &file, int line) const;
    DebuggerBreakpoint *addBreakpoint(bool hardware, quint32 address, const QString &description,
                                      const QString &error, const QString &action);

    QList<SourceLine> m_sourceLines;
    bool m_symbolsLoaded = false;
    bool symbolsAnswer() const { return debugging || m_symbolsLoaded; }
    QStringList m_triggerTypes;
    QStringList m_actions;
    QHash<QString, QStringList> m_resources;
    QList<Exception> m_exceptions;
    int m_comparators = 0;
    int m_comparatorsUsed = 0;
    int m_nextBreakpoint = 1;
    std::vector<std::unique_ptr<SimBreakpoint>> m_breakpoints;
};
