// A compiled code unit of the script interpreter: the bytecode of one function
// body or of one top-level text, with a source line for every byte, the number
// constants, the variable templates, and the names and nested functions its
// operands refer to. The code generator fills it, ESContext::execute runs it.
#pragma once

#include "script/esobject.h"

#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

class ESContext;
struct ESAtom;
struct ESCodeGroup;

// The instruction set. Instructions are one opcode byte followed by zero, one
// or two 16-bit operands, high byte first.
enum ESOpcode : quint8 {
    OpNum = 0, // n
    OpNum0,
    OpNum1,
    OpNum2,
    OpNum3,
    OpNum4,
    OpNumM1,
    OpNull,
    OpTrue,
    OpFalse,
    OpUndefined, // 10
    OpThis,
    OpStr, // a
    OpNew,
    OpNewA, // k
    OpDrop,
    OpDup,
    OpVoid,
    OpTypeof,
    OpEnum,
    OpNext, // 20, t
    OpClosure, // c
    OpMkArray, // k
    OpNewObj,
    OpWith,
    OpEndWith,
    OpInitF, // a
    OpCallW, // a, k
    OpCallF, // a, k
    OpCallG, // g, k
    OpCallA, // 30, i, k
    OpCallAM,
    OpCallL,
    OpCallLM,
    OpCallX, // k
    OpGetW, // a
    OpGetF, // a
    OpGetG, // g
    OpGetA, // i
    OpGetL,
    OpGetAM, // 40
    OpGetLM,
    OpGetX,
    OpPutW, // a
    OpPutF, // a
    OpPutG, // g
    OpPutA, // i
    OpPutL,
    OpPutAM,
    OpPutLM,
    OpPutX, // 50
    OpAdd,
    OpAddX,
    OpSub,
    OpSubX,
    OpMul,
    OpMulX,
    OpDiv,
    OpDivX,
    OpMod,
    OpModX, // 60
    OpBitAnd,
    OpBitAndX,
    OpBitOr,
    OpBitOrX,
    OpBitXor,
    OpBitXorX,
    OpShl,
    OpShlX,
    OpShr,
    OpShrX, // 70
    OpUShr,
    OpUShrX,
    OpInc, // reserved
    OpIncG, // g
    OpIncA, // i
    OpIncL,
    OpIncM,
    OpIncLM,
    OpDec, // reserved
    OpDecG, // 80, g
    OpDecA, // i
    OpDecL,
    OpDecAM,
    OpDecLM,
    OpPreIncX,
    OpPostIncX,
    OpPreDecX,
    OpPostDecX,
    OpDeleteW, // a
    OpDeleteX, // 90
    OpLt,
    OpLe,
    OpEq,
    OpNe,
    OpIdentity,
    OpNIdentity,
    OpLogNot,
    OpBitNot,
    OpPos,
    OpNeg, // 100
    OpLogAnd, // t
    OpLogOr, // t
    OpJ, // t
    OpJT, // t
    OpJF, // t
    OpJTDrop, // t
    OpJLt, // t
    OpRet,
    OpRetU,
    // Our additions for what the original instruction set cannot express:
    OpCallV, // 110, k: call the value in the accumulator, this = the global object
    OpPreIncP, // object on the stack, property name in the accumulator
    OpPostIncP,
    OpPreDecP,
    OpPostDecP,
    OpArguments, // push; accumulator = the arguments object of the running call

    OpcodeCount
};

// How the operands of an opcode are printed and how long the instruction is.
enum class ESOperandKind : quint8 {
    None,
    Number, // n
    Atom, // a
    Global, // g
    Variable, // i, an argument slot
    LocalVariable, // i, a local slot
    Count, // k
    Function, // c
    Target, // t
    AtomCount, // a, k
    GlobalCount, // g, k
    VariableCount, // i, k (argument)
    LocalVariableCount, // i, k (local)
    Unknown,
};

struct ESOpcodeInfo
{
    const char *mnemonic;
    ESOperandKind operands;
};

// Information on an opcode byte; unknown codes give the kind Unknown.
const ESOpcodeInfo &opcodeInfo(quint8 opcode);
// Length in bytes of an instruction: 1, 3 or 5.
int instructionLength(quint8 opcode);

struct ESCode
{
    ESCode();
    ~ESCode();
    ESCode(const ESCode &) = delete;
    ESCode &operator=(const ESCode &) = delete;

    // Appends one byte with the source line of the node that emitted it. The
    // arrays double when full, starting at 200 bytes.
    void appendByte(quint8 byte, int line);
    // Forgets the instructions, keeping constants, names and templates (the
    // generator's second pass starts from here).
    void clearInstructions();
    // Index of the number in the constant pool, appending it when missing;
    // NaN is never found, +0 and -0 share an entry.
    int addNumber(double value);
    // Index of the atom (or nested function) in this unit's own pool, which
    // the instruction operands refer to, appending it when missing.
    int addAtom(ESAtom *atom);
    int addFunction(ESCode *function);

    quint16 operandAt(int offset) const { return quint16(instructions[offset] << 8 | instructions[offset + 1]); }
    int lineAt(int offset) const { return offset >= 0 && offset < length ? lines[offset] : 0; }

    std::unique_ptr<quint8[]> instructions;
    int length = 0;
    int capacity = 0;
    std::unique_ptr<qint32[]> lines;
    std::vector<double> numbers;
    int parameterCount = 0;
    int localCount = 0;
    quint8 argumentsFlag = 0;
    quint8 needsActivation = 0;
    // Parameters first (flag 8), then the other variables.
    QList<PropertyEntry> variables;

    // The names (STR, GETF, GETW, ...) and nested functions (CLOSURE) the
    // operands index. Kept per unit rather than as indexes into the
    // process-wide atom table or a context-wide table of templates, which
    // could grow without bound in a long-running console and would outgrow
    // 16-bit operands.
    std::vector<ESAtom *> atoms;
    std::vector<ESCode *> functions;

    // A function template belongs to the group of the text it was compiled
    // from. A unit that runs (a text's top level, a closure's copy of a
    // template, the Function constructor's unit) shares its text's group, so
    // the templates its CLOSURE operands name live exactly as long as some
    // unit that can reach them.
    ESCodeGroup *group = nullptr;
    ESCodeGroupHold templates;
};

// The function templates of one compiled text, and the holds on them.
struct ESCodeGroup
{
    ESCodeGroup();
    ~ESCodeGroup();
    ESCodeGroup(const ESCodeGroup &) = delete;
    ESCodeGroup &operator=(const ESCodeGroup &) = delete;

    std::vector<std::unique_ptr<ESCode>> templates;
    int holds = 0;

    // Groups alive in the process (for tests and figures).
    static qint64 liveCount();
};

// Prints the instruction at the offset ("001a:  GETG\tx [idx=3]") to standard
// output without a line feed and returns the offset of the next instruction.
int disassembleInstruction(ESObject *globalObject, const ESCode *code, int offset);
// The same text as a string.
QString instructionText(ESObject *globalObject, const ESCode *code, int offset);
// The whole unit as the generator's listing prints it: two line feeds, then
// the instructions separated by single line feeds.
QString codeListing(ESObject *globalObject, const ESCode *code);

// Debug options of the compiler; bit 2 prints the listing of every code unit
// after it is generated.
extern int scriptDebugOptions;
constexpr int ScriptDebugListing = 2;
