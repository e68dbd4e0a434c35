// The simulated debug target the debugger-view tests run against: memory
// regions with access rules, the program's types, globals, call frames with
// locals, registers and the stops a session goes through, read from a JSON
// fixture (tests/debugviews/data/target.json, or an object a test patched).
#pragma once

#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/registerdescriptor.h"
#include "foundation/path.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

// A type of the simulated program. Types live as long as their target.
struct SimType
{
    enum Kind { Scalar, Pointer, Array, Struct };
    enum Scalars { Integer, Boolean, Floating };

    struct Member
    {
        QString name;
        const SimType *type = nullptr;
        quint32 offset = 0;
        // A bit-field: its lowest bit within the member's unit, and width.
        int bitOffset = 0;
        int bitWidth = 0;
    };

    Kind kind = Scalar;
    QString text;
    quint32 size = 0;
    // Scalars.
    Scalars scalar = Integer;
    bool isSigned = false;
    // Pointers (the target) and arrays (the element).
    const SimType *target = nullptr;
    quint32 count = 0;
    QList<Member> members;

    bool isAggregate() const { return kind == Array || kind == Struct; }
};

struct SimVariable
{
    QString name;
    const SimType *type = nullptr;
    quint32 address = 0;
};

struct SimFrame
{
    QString function;
    Path file;
    int line = 0;
    quint32 callAddress = 0;
    quint32 stackPointer = 0;
    qint32 frameSize = -1;
    qint32 stackUsed = -1;
    QList<SimVariable> locals;
    // The names the frame's current line uses; the locals when not given.
    QStringList autos;
};

struct SimRegister
{
    QString name;
    int size = 4;
    quint64 value = 0;
};

struct SimMemoryRegion
{
    enum Access { ReadWrite, ReadOnly, Secured, IgnoresWrites };

    QString name;
    QString space;
    quint32 start = 0;
    QByteArray bytes;
    Access access = ReadWrite;

    bool contains(quint32 address, quint32 count) const
    {
        return address >= start && quint64(address) + count <= quint64(start) + quint64(bytes.size());
    }
};

// A register group of the fixture: primary, selectable or both.
struct SimRegisterGroup
{
    QString name;
    bool primary = true;
    bool selectable = true;
    RegisterDescriptorList registers;
};

struct SimStop
{
    quint32 pc = 0;
    QList<SimFrame> frames;
    // Bytes written into memory when the target stops here (the changes,
    // then the bytes given with the frames' locals).
    QList<QPair<quint32, QByteArray>> memory;
    QHash<QString, quint64> registers;
};

class SimTarget
{
public:
    // Caps on what a fixture may declare.
    static constexpr int MaxEntries = 4096;
    static constexpr quint32 MaxRegionSize = 16u << 20;
    static constexpr int MaxTypeDepth = 32;

    // Throws HException with a message naming what is wrong.
    explicit SimTarget(const QJsonObject &fixture);
    static SimTarget fromFile(const QString &path);
    // The fixture in tests/debugviews/data/target.json.
    static QJsonObject defaultFixture();

    SimTarget(SimTarget &&) = default;

    // The type of a type text: a base type, a fixture type, "T *", "T[N]";
    // null when unknown.
    const SimType *type(const QString &text);
    const SimType *pointerTo(const SimType *target);
    const SimType *arrayOf(const SimType *element, quint32 count);
    bool hasTypeName(const QString &name) const;

    // Reading and writing obey the regions' access: MemoryAccessException
    // for secured or unmapped memory and for writes to read-only regions; a
    // region that ignores writes keeps its bytes.
    QByteArray read(const QString &space, quint32 address, quint32 count) const;
    void write(const QString &space, quint32 address, const QByteArray &bytes);
    // Whether every byte can be read.
    bool canRead(const QString &space, quint32 address, quint32 count) const;

    // The fixture's "addressSpaces": the first names the regions given
    // without a space.
    const QStringList &addressSpaces() const { return m_spaces; }
    const QList<SimVariable> &globals() const { return m_globals; }
    const SimVariable *global(const QString &name) const;
    QList<SimFrame> &frames() { return m_frames; }
    QList<SimRegister> &registers() { return m_registers; }
    SimRegister *registerNamed(const QString &name);
    const QList<SimRegisterGroup> &registerGroups() const { return m_registerGroups; }
    const QList<SimStop> &stops() const { return m_stops; }
    quint32 pc() const { return m_pc; }

    // Moves the target to a stop: its PC, frames, registers and memory.
    void applyStop(int index);

    // The fixture's "breakpoints" section (line table, trigger types,
    // actions, hardware comparators, exceptions); the engine reads it.
    const QJsonObject &breakpointData() const { return m_breakpointData; }
    // The fixture's "code" section (start, bytes, symbols); the engine's
    // disassembly reads it.
    const QJsonObject &codeData() const { return m_codeData; }
    // The fixture's "outputFile" section (segments and sections), which
    // SimOutputFileInfo reads.
    const QJsonObject &outputFileData() const { return m_outputFileData; }
    // The fixture's "executionCounts" and "trace" (kind: the record's
    // category bit, 1 for an executed instruction).
    const QList<ExecutionCount> &executionCounts() const { return m_executionCounts; }
    QList<ExecutionCount> &executionCounts() { return m_executionCounts; }
    const QList<TraceRecord> &traceRecords() const { return m_trace; }
    // The executables' symbol tables and call graphs.
    const QJsonObject &symbolTableData() const { return m_symbolTableData; }

private:
    const SimType *parseType(const QString &text, int depth);
    const SimType *addType(std::unique_ptr<SimType> type);
    void readTypes(const QJsonObject &types);
    using MemoryChanges = QList<QPair<quint32, QByteArray>>;
    // Bytes given with a variable are written at once, or kept in deferred.
    SimVariable readVariable(const QJsonObject &object, MemoryChanges *deferred);
    SimFrame readFrame(const QJsonObject &object, MemoryChanges *deferred);
    QString inSpace(const QString &space) const;
    SimMemoryRegion *region(const QString &space, quint32 address, quint32 count);
    const SimMemoryRegion *region(const QString &space, quint32 address, quint32 count) const;

    std::deque<std::unique_ptr<SimType>> m_types;
    QHash<QString, const SimType *> m_typeByText;
    QJsonObject m_typeDefinitions;
    QList<SimMemoryRegion> m_regions;
    QStringList m_spaces;
    QList<SimVariable> m_globals;
    QList<SimFrame> m_frames;
    QList<SimRegister> m_registers;
    QList<SimRegisterGroup> m_registerGroups;
    QList<SimStop> m_stops;
    quint32 m_pc = 0;
    QJsonObject m_breakpointData;
    QJsonObject m_codeData;
    QJsonObject m_outputFileData;
    QList<ExecutionCount> m_executionCounts;
    QList<TraceRecord> m_trace;
    QJsonObject m_symbolTableData;
};

// A number of the fixture: a JSON number or a C literal text ("0x40021000").
quint64 simNumber(const QJsonValue &value);
