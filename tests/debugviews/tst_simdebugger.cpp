/*
 * Checks the simulated debugger: evaluating C expressions, reading and writing memory regions,
 * journalling calls, failing on request and moving to another stop. Expression tests pass a frame,
 * or none for globals, and read an ExpressionValue back. The protocol tests at the end use
 * evaluateInto instead, where the debugger walks a type and reports each part to a builder, which
 * records the calls as text. Each test builds its own debugger, so a write in one is not seen by
 * another.
 */
#include "recordingbuilder.h"
#include "simdebugger.h"

#include "foundation/debugger/evaluationcontext.h"
#include "foundation/debugger/memoryaccessexception.h"
#include "foundation/debugger/memorydump.h"
#include "foundation/parserexception.h"

#include <QJsonArray>

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

SimDebugger makeDebugger()
{
    return SimDebugger(SimTarget(SimTarget::defaultFixture()));
}

struct EvaluateRow
{
    const char *name;
    const char *expression;
    // -1: globals only; else the frame's index.
    int frame;
    const char *text;
    ExpressionValue::Kind kind;
    int size;
};

class SimEvaluate : public testing::TestWithParam<EvaluateRow>
{
};

} // namespace

TEST_P(SimEvaluate, GivesTheValueOfTheTarget)
{
    const EvaluateRow &row = GetParam();
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    EvaluationContext context;
    // A null frame limits the lookup to globals, so x is the int 1 there, while with frame 0 the
    // two-byte local 9 hides it.
    context.frame = row.frame >= 0 ? debugger.frameAddress(row.frame) : nullptr;
    ExpressionValue value;
    debugger.evaluate(context, QString::fromLatin1(row.expression), value);
    EXPECT_EQ(value.toText(), QString::fromLatin1(row.text));
    EXPECT_EQ(value.kind(), row.kind);
    EXPECT_EQ(value.size(), row.size);
}

// Addresses come out in decimal: &buf gives 536870928, which is 0x20000010. arr is an int array at
// 0x20000024, so arr + 2 moves eight bytes to 0x2000002c. sizeof takes the array as a whole, 16
// bytes, not as a pointer. The x=5 row doesn't upset the next one, which still reads 1 from a
// fresh target.
INSTANTIATE_TEST_SUITE_P(
        Expressions, SimEvaluate,
        testing::Values(
                EvaluateRow { "CastAddressToPointer", "*(unsigned short *)0x40021000", -1, "4660",
                              ExpressionValue::Unsigned, 2 },
                EvaluateRow { "Register", "@R0", -1, "4660", ExpressionValue::Unsigned, 4 },
                EvaluateRow { "AddressOfArray", "&buf", -1, "536870928", ExpressionValue::Unsigned, 4 },
                EvaluateRow { "SizeOfArray", "sizeof buf", -1, "16", ExpressionValue::Unsigned, 4 },
                EvaluateRow { "Assignment", "x=5", -1, "5", ExpressionValue::Signed, 4 },
                EvaluateRow { "GlobalWithoutFrame", "x", -1, "1", ExpressionValue::Signed, 4 },
                EvaluateRow { "LocalHidesGlobal", "x", 0, "9", ExpressionValue::Signed, 2 },
                EvaluateRow { "MemberOfElementOfMember", "packet.samples[1].y", -1, "4",
                              ExpressionValue::Signed, 4 },
                EvaluateRow { "PointerChain", "head->next->value", -1, "20", ExpressionValue::Signed, 4 },
                EvaluateRow { "BitField", "packet.flags.mode", -1, "5", ExpressionValue::Unsigned, 4 },
                EvaluateRow { "InnerDimension", "matrix[2][1]", -1, "6", ExpressionValue::Signed, 4 },
                EvaluateRow { "Double", "ratio", -1, "-1.5", ExpressionValue::Floating, 8 },
                EvaluateRow { "PointerArithmetic", "*(arr + 2)", -1, "6", ExpressionValue::Signed, 4 }),
        [](const testing::TestParamInfo<EvaluateRow> &info) { return info.param.name; });

TEST(SimDebugger, AssignmentChangesTheTargetsMemory)
{
    SimDebugger debugger = makeDebugger();
    ExpressionValue value;
    debugger.evaluate({}, "x=5", value);
    // Read in a second call, because the value of the assignment alone wouldn't show that memory
    // changed.
    debugger.evaluate({}, "x", value);
    EXPECT_EQ(value.toSigned(), 5);
    // ready and mode share one word, so clearing ready has to leave the other bits of that word
    // alone and mode at 5.
    debugger.evaluate({}, "packet.flags.ready = 0", value);
    debugger.evaluate({}, "packet.flags.mode", value);
    EXPECT_EQ(value.toUnsigned(), 5u) << "a bit-field write keeps its neighbours";
    debugger.evaluate({}, "packet.flags.ready", value);
    EXPECT_EQ(value.toSigned(), 0);
}

TEST(SimDebugger, SecuredMemoryThrowsAMemoryAccessError)
{
    SimDebugger debugger = makeDebugger();
    ExpressionValue value;
    EXPECT_THROW(debugger.evaluate({}, "secret", value), MemoryAccessException);
    char buffer[4];
    EXPECT_THROW(debugger.readMemory(QString(), 0x50000000, 4, buffer), MemoryAccessException);
    // checkMemory answers 0 for the same address that made readMemory throw, so a caller can ask
    // first without handling an exception.
    EXPECT_EQ(debugger.checkMemory(QString(), 0x50000000), 0);
    EXPECT_NE(debugger.checkMemory(QString(), 0x20000000), 0);
}

TEST(SimDebugger, UnknownNamesThrowAParserError)
{
    SimDebugger debugger = makeDebugger();
    ExpressionValue value;
    // Written out as try and catch because the message is compared too; it must name the missing
    // symbol.
    try {
        debugger.evaluate({}, "nosuch + 1", value);
        FAIL() << "no exception";
    } catch (const ParserException &error) {
        EXPECT_EQ(error.message(), "nosuch symbol not found");
    }
    EXPECT_THROW(debugger.evaluate({}, "@R99", value), ParserException);
    EXPECT_THROW(debugger.evaluate({}, "origin.z", value), ParserException);
}

TEST(SimDebugger, WritesObeyTheRegionsAccess)
{
    SimDebugger debugger = makeDebugger();
    ExpressionValue value;
    // There are two ways of refusing a write: this region throws, while the byte at 0x40022000
    // takes the write without complaint and still reads 0xaa.
    EXPECT_THROW(debugger.evaluate({}, "*(int *)0x08000000 = 1", value), MemoryAccessException);
    debugger.evaluate({}, "*(unsigned char *)0x40022000 = 1", value);
    debugger.evaluate({}, "*(unsigned char *)0x40022000", value);
    EXPECT_EQ(value.toUnsigned(), 0xaau) << "the latch ignores writes";
    const char bytes[] = { 1, 2 };
    debugger.writeMemory(QString(), 0x20000100, 2, bytes);
    // The target is little-endian: the bytes 1 and 2, lowest address first, read as 0x0201.
    debugger.evaluate({}, "*(unsigned short *)0x20000100", value);
    EXPECT_EQ(value.toUnsigned(), 0x0201u);
}

TEST(SimDebugger, JournalsEveryCallAndHonoursItsKnobs)
{
    SimDebugger debugger = makeDebugger();
    ExpressionValue value;
    debugger.evaluate({}, "counter", value);
    debugger.refuse("checkMemory");
    EXPECT_EQ(debugger.checkMemory(QString(), 0x20000000), 0);
    debugger.fail("callFrames", SimDebugger::Failure::Error, "lost the target");
    EXPECT_THROW(debugger.callFrames(), HException);
    // Compared before the knobs are cleared, since the next callFrames() adds an entry. The
    // refused and the failing call are both in the list, and an evaluation without a frame is
    // logged as frame -1.
    EXPECT_EQ(debugger.journal,
              QStringList({ "evaluate(frame -1, counter)", "checkMemory(, 0x20000000)", "callFrames()" }));
    debugger.clearKnobs();
    EXPECT_EQ(debugger.callFrames().size(), 2);
}

TEST(SimDebugger, StopsMoveTheTarget)
{
    SimDebugger debugger = makeDebugger();
    debugger.target().applyStop(1);
    EXPECT_EQ(debugger.target().pc(), 0x08000120u);
    ExpressionValue value;
    debugger.evaluate({}, "counter", value);
    EXPECT_EQ(value.toSigned(), 43);
    EvaluationContext context;
    // The frame address is taken after the stop, so it belongs to the new stack. The stop changes
    // registers as well as memory: R0 goes from 4660 to 7.
    context.frame = debugger.frameAddress(0);
    debugger.evaluate(context, "i", value);
    EXPECT_EQ(value.toSigned(), 4);
    debugger.evaluate(context, "@R0", value);
    EXPECT_EQ(value.toSigned(), 7);
    const QList<CallFrameInfo> frames = debugger.callFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0).line, 13);
    EXPECT_EQ(debugger.localExpressions(debugger.frameAddress(0)), QStringList({ "i", "x" }));
}

// A frame handle taken before the call stack is first read still names
// its frame: the stopped frame is located through it as the views refresh.
TEST(SimDebugger, FrameHandlesOutliveReadingTheCallStack)
{
    SimDebugger debugger = makeDebugger();
    void *frame = debugger.frameAddress(0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(debugger.callFrames().size(), 2);
    QString debugFile;
    Path source;
    int line = 0;
    quint32 pc = 0;
    ASSERT_TRUE(debugger.sourceLocation(frame, debugFile, source, line, pc));
    EXPECT_EQ(source.fileName(), QStringLiteral("main.c"));
    EXPECT_EQ(line, 12);
}

TEST(SimDebugger, FixtureErrorsAreReportedNotCrashed)
{
    QJsonObject fixture = SimTarget::defaultFixture();
    QJsonArray globals = fixture.value("globals").toArray();
    globals.append(QJsonObject { { "name", "bad" }, { "type", "Missing" }, { "address", 0 } });
    fixture.insert("globals", globals);
    // The target needs a name here: SimTarget(fixture) as a statement would declare a variable
    // called fixture.
    EXPECT_THROW(SimTarget target(fixture), HException);
}

TEST(SimDebugger, SessionsHaveDistinctIdentities)
{
    SimDebugger first = makeDebugger();
    SimDebugger second = makeDebugger();
    EXPECT_NE(first.sessionId(), second.sessionId());
}

namespace {

// Turns the callbacks into lines to compare. Positions are entry numbers, in decimal; the start
// and the values are in hex.
class RecordingDump : public MemoryDump
{
public:
    void begin(quint32 start, int count) override
    {
        lines.append(QStringLiteral("begin %1 %2").arg(start, 0, 16).arg(count));
    }
    void addEntry(int position, quint64 value) override
    {
        lines.append(QStringLiteral("%1=%2").arg(position).arg(value, 0, 16));
    }
    QStringList lines;
};

} // namespace

TEST(SimDebugger, MemoryEntriesSkipWhatCannotBeRead)
{
    SimDebugger debugger = makeDebugger();
    RecordingDump dump;
    // The last two words of the tail region, then unmapped memory.
    debugger.readMemoryEntries(QString(), 0x30000000, 12, 4, true, dump);
    // 12 bytes in units of 4 make three entries, and begin announces all three. The third, at
    // 0x30000008, can't be read, so no entry comes for it and nothing is thrown.
    EXPECT_EQ(dump.lines, QStringList({ "begin 30000000 3", "0=b", "1=c" }));
}

// ----------------------------------------------------------------- protocol

TEST(SimDebuggerProtocol, AStructInAnArrayInAStructNestsThreeDeep)
{
    SimDebugger debugger = makeDebugger();
    RecordingBuilder builder;
    ASSERT_TRUE(debugger.evaluateInto({}, "packet", "packet", builder));
    // A begin line gives name, path, type, size and a running number, which the matching end
    // repeats. The sizes add up: id takes 4 bytes, two Points 16 and flags 4, in all 24, so flags
    // lies at 0x20000054. Both of its bit fields report that same word's address. arrayMode comes
    // before beginArray because the builder decides how the array is shown.
    EXPECT_EQ(builder.calls,
              QStringList({
                      "context",
                      "beginStruct packet packet Packet 24 #1",
                      "addPrimitive id packet.id 7 int 0x20000040",
                      "arrayMode packet.samples Point[2] 2",
                      "beginArray samples packet.samples Point[2] 16 #2",
                      "beginStruct [0] packet.samples[0] Point 8 #3",
                      "addPrimitive x packet.samples[0].x 1 int 0x20000044",
                      "addPrimitive y packet.samples[0].y 2 int 0x20000048",
                      "endStruct #3",
                      "beginStruct [1] packet.samples[1] Point 8 #4",
                      "addPrimitive x packet.samples[1].x 3 int 0x2000004c",
                      "addPrimitive y packet.samples[1].y 4 int 0x20000050",
                      "endStruct #4",
                      "endArray #2",
                      "beginStruct flags packet.flags Flags 4 #5",
                      "addPrimitive mode packet.flags.mode 5 unsigned int 0x20000054",
                      "addPrimitive ready packet.flags.ready 1 unsigned int 0x20000054",
                      "endStruct #5",
                      "endStruct #1",
              }));
}

// The third int of edge lies at 0x30000008, past the readable memory. The first two are already
// reported by then and there is no endStruct, so a builder has to cope with a struct left open
// when the exception arrives.
TEST(SimDebuggerProtocol, AFailureAfterTwoMembersLeavesThem)
{
    SimDebugger debugger = makeDebugger();
    RecordingBuilder builder;
    EXPECT_THROW(debugger.evaluateInto({}, "edge", "edge", builder), ParserException);
    EXPECT_EQ(builder.calls,
              QStringList({ "context", "beginStruct edge edge Triple 12 #1",
                            "addPrimitive a edge.a 11 int 0x30000000",
                            "addPrimitive b edge.b 12 int 0x30000004" }));
}

namespace {

struct ModeRow
{
    const char *name;
    const char *expression;
    // For pointers 0 is the plain address, 1 the pointee, 2 an array of count elements and 3 a
    // string; for arrays 0 is collapsed and 3 a string.
    int mode;
    int count;
    QStringList calls;
};

class SimDebuggerModes : public testing::TestWithParam<ModeRow>
{
};

} // namespace

TEST_P(SimDebuggerModes, ReportEachPointerAndArrayAsAsked)
{
    const ModeRow &row = GetParam();
    SimDebugger debugger = makeDebugger();
    RecordingBuilder builder;
    const QString expression = QString::fromLatin1(row.expression);
    // Modes are keyed by expression, so the one set for head doesn't apply to (*(head)).next. That
    // pointer is reported as a plain address, and a linked list opens one node at a time. The mode
    // goes into both maps, which lets one test body serve pointers and arrays.
    builder.pointerModes.insert(expression, { row.mode, row.count });
    builder.arrayModes.insert(expression, row.mode);
    ASSERT_TRUE(debugger.evaluateInto({}, expression, expression, builder));
    builder.calls.removeFirst(); // the context
    EXPECT_EQ(builder.calls, row.calls);
}

// message holds 536870928, the address of buf, so both string rows give hello; the text ends at
// the terminator, not at the 16th char. In PointerValue #1 is the pointer itself, 4 bytes, and #2
// the node it points to. That node's next, 536871032, is 0x20000078, right after its own 8 bytes.
INSTANTIATE_TEST_SUITE_P(
        Modes, SimDebuggerModes,
        testing::Values(
                ModeRow { "PointerDefault", "message", 0, 0,
                          { "pointerMode message char", "addPrimitive message message 536870928 char * 0x20000064" } },
                ModeRow { "PointerValue", "head", 1, 0,
                          { "pointerMode head Node", "beginStruct head head Node * 4 #1",
                            "beginStruct *head *(head) Node 8 #2",
                            "addPrimitive value (*(head)).value 10 int 0x20000070",
                            "pointerMode (*(head)).next Node",
                            "addPrimitive next (*(head)).next 536871032 Node * 0x20000074",
                            "endStruct #2", "endStruct #1" } },
                ModeRow { "PointerArray", "message", 2, 2,
                          { "pointerMode message char", "beginArray message message char * 0 #1",
                            "addPrimitive [0] (message)[0] 104 char 0x20000010",
                            "addPrimitive [1] (message)[1] 101 char 0x20000011", "endArray #1" } },
                ModeRow { "PointerString", "message", 3, 0,
                          { "pointerMode message char", "addPrimitive message message hello char * 0x20000064" } },
                ModeRow { "ArrayCollapsed", "arr", 0, 0,
                          { "arrayMode arr int[3] 3", "addPrimitive arr arr 0x20000024 int[3] 0x20000024" } },
                ModeRow { "ArrayString", "buf", 3, 0,
                          { "arrayMode buf char[16] 16", "addPrimitive buf buf hello char[16] 0x20000010" } }),
        [](const testing::TestParamInfo<ModeRow> &info) { return info.param.name; });
