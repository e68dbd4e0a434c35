// The code generator of ESCompiler: walks the parser's tree and writes the
// bytecode of ESCode units, resolving every name to a global slot, a
// parameter or local slot, or a lookup by name at run time.
#include "script/escompiler.h"

#include "script/esatom.h"
#include "script/escode.h"
#include "script/escontext.h"
#include "script/esexception.h"
#include "script/esnode.h"
#include "script/esobject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ESToken;

namespace {

constexpr int NoPatch = ESNode::NoPatch;
// Operands and code offsets are 16 bits; 0xFFFF ends a patch list.
constexpr int MaxOperand = 0xFFFF;
// The highest offset is thus 0xFFFE, so no operand position can be mistaken for the mark that ends
// a patch list.
constexpr int MaxCodeLength = 0xFFFF;

bool isLoop(int kind)
{
    return kind == While || kind == For || kind == ForIn || kind == Do;
}

} // namespace

// Keeps the line of the node being generated for every byte it emits, and
// restores the enclosing node's line for the bytes emitted after it.
class ESCompiler::LineScope
{
public:
    // A null node, or one without a line, leaves the enclosing node's line in force.
    LineScope(ESCompiler *compiler, const ESNode *node) : m_compiler(compiler), m_saved(compiler->m_genLine)
    {
        if (node && node->line > 0)
            compiler->m_genLine = node->line;
    }
    ~LineScope() { m_compiler->m_genLine = m_saved; }

private:
    ESCompiler *m_compiler;
    int m_saved;
};

// --- Emitting -----------------------------------------------------------------

void ESCompiler::emitByte(int byte)
{
    // Checked before the byte is added, so a unit holds at most 65535 bytes and each offset in it
    // fits an operand.
    if (m_genCode->length >= MaxCodeLength)
        syntaxError(QStringLiteral("compiler error: code unit too large (more than %1 bytes)").arg(MaxCodeLength));
    m_genCode->appendByte(quint8(byte), m_genLine);
}

void ESCompiler::emitOperand(int value, const char *what)
{
    // The range is tested before either byte is written, since the conversion to quint8 would
    // silently cut a larger value. 0x1234 goes out as 0x12, 0x34, the order operandAt reads.
    if (value < 0 || value > MaxOperand)
        syntaxError(QStringLiteral("compiler error: too many %1 in one code unit").arg(QLatin1StringView(what)));
    emitByte(value >> 8);
    emitByte(value & 0xFF);
}

void ESCompiler::emitOp(int opcode)
{
    emitByte(opcode);
}

void ESCompiler::emitOp(int opcode, int operand, const char *what)
{
    emitByte(opcode);
    emitOperand(operand, what);
}

void ESCompiler::emitOp(int opcode, int operand, int count, const char *what)
{
    emitByte(opcode);
    emitOperand(operand, what);
    emitOperand(count, "arguments");
}

void ESCompiler::emitAtom(int opcode, ESAtom *atom)
{
    emitOp(opcode, m_genCode->addAtom(atom), "names");
}

// Emits a jump whose target is not known yet. Until patch fills it in, the operand holds the
// previous head of the list, so the pending jumps form a chain inside the bytecode itself. Jumps
// emitted at 10 and 20 store 0xFFFF at 11 and 11 at 21, and the head becomes 21.
void ESCompiler::emitJump(int opcode, int *listHead)
{
    emitByte(opcode);
    const int operandOffset = m_genCode->length;
    if (operandOffset >= MaxOperand)
        syntaxError(QStringLiteral("compiler error: code unit too large (more than %1 bytes)").arg(MaxCodeLength));
    emitByte(*listHead >> 8);
    emitByte(*listHead & 0xFF);
    *listHead = operandOffset;
}

// For jumps back to code already emitted, whose offset is known and needs no patch list.
void ESCompiler::emitJumpTo(int opcode, int target)
{
    emitByte(opcode);
    emitOperand(target, "bytes of code");
}

// Writes the target into each jump that emitJump chained to this head; an empty list changes
// nothing. The head is passed by value and still names the old offsets afterwards, so a list that
// could be used again must be set to NoPatch by the caller.
void ESCompiler::patch(int listHead, int target)
{
    if (target >= MaxOperand)
        syntaxError(QStringLiteral("compiler error: code unit too large (more than %1 bytes)").arg(MaxCodeLength));
    while (listHead != NoPatch) {
        // The link has to be read before the target overwrites it. From head 21 the walk goes to
        // 11 and then meets the end mark.
        const int next = m_genCode->operandAt(listHead);
        m_genCode->instructions[listHead] = quint8(target >> 8);
        m_genCode->instructions[listHead + 1] = quint8(target & 0xFF);
        listHead = next;
    }
}

// Clears heads left on the nodes by the first pass. A stale one would chain the second pass's
// jumps to offsets of bytecode that has been discarded.
void ESCompiler::resetPatchLists(ESNode *node)
{
    // Iterative: statement chains can be long.
    std::vector<ESNode *> pending{node};
    while (!pending.empty()) {
        ESNode *n = pending.back();
        pending.pop_back();
        if (!n)
            continue;
        n->breakList = NoPatch;
        n->continueList = NoPatch;
        // A nested function literal's body is generated on its own.
        if (n->kind == Function)
            continue;
        pending.push_back(n->first);
        pending.push_back(n->second);
        pending.push_back(n->third);
        pending.push_back(n->fourth);
    }
}

// --- Names ----------------------------------------------------------------------

int ESCompiler::declareGenerated(ESAtom *name, int flags)
{
    // At top level the result is a property index of the global object; inside a function it is an
    // index into variables, parameters included, from which parameterCount must be subtracted to
    // get a local slot.
    if (!m_genFunction) {
        ESObject *global = m_context->globalObject();
        int index = global->propertyIndex(name);
        if (index < 0) {
            global->appendProperty(name, quint32(flags), ESValue());
            index = int(global->properties.size()) - 1;
        }
        return index;
    }
    // Appends without looking for an earlier variable of that name, so callers test with
    // findVariable where one may exist. A local added at the end leaves the slots already used in
    // instructions unchanged.
    m_genCode->variables.append(PropertyEntry{name, quint32(flags), ESValue()});
    if (flags & PropertyEntry::Parameter)
        ++m_genCode->parameterCount;
    else
        ++m_genCode->localCount;
    return int(m_genCode->variables.size()) - 1;
}

// Marks the current unit and the functions around it, since a lookup by name may need variables of
// any of them. The flag makes accessOpcode choose the activation forms. It does not alter
// instructions already emitted, which is why genFunctionBody runs a second pass for a marked unit.
static void setActivationOutward(ESCode *code, ESNode *function)
{
    if (code)
        code->needsActivation = 1;
    for (ESNode *f = function; f; f = f->enclosingFunction) {
        if (f->code)
            f->code->needsActivation = 1;
    }
}

static int findVariable(const ESCode *code, const ESAtom *name)
{
    const int n = int(code->variables.size());
    for (int i = 0; i < n; ++i) {
        if (code->variables[i].name == name)
            return i;
    }
    return -1;
}

// Decides how a name is reached, trying in order: lookup by name inside a with body, a parameter
// or local of this function, a variable of an enclosing function, and last a global slot. It may
// declare variables and set flags on the way, so it is more than a query.
ESCompiler::ResolvedName ESCompiler::resolveName(ESAtom *name)
{
    // What is declared and flagged here survives clearInstructions, so the second pass finds it in
    // place and need not repeat it.
    if (m_genFunction && m_pass == 1) {
        if (name == atomArguments) {
            setActivationOutward(m_genCode, m_genFunction);
            // Our arguments object is made at entry (see the ARGUMENTS
            // instruction); a parameter of that name keeps precedence.
            m_genCode->argumentsFlag = 1;
            if (findVariable(m_genCode, name) < 0)
                declareGenerated(name, PropertyEntry::DontEnum);
        } else if (name == atomEval) {
            if (findVariable(m_genCode, atomArguments) < 0)
                declareGenerated(atomArguments, PropertyEntry::DontEnum);
            if (m_genFunction->enclosingFunction && m_genFunction->enclosingFunction->code)
                m_genFunction->enclosingFunction->code->argumentsFlag = 1;
        }
    }
    // Tested before the function's own variables: the object of a with statement may have a
    // property of any name, so even a local must be looked up at run time.
    if (m_genWithDepth > 0) {
        setActivationOutward(m_genCode, m_genFunction);
        return {Dynamic, 0};
    }
    if (m_genFunction) {
        const int index = findVariable(m_genCode, name);
        if (index >= 0) {
            if (m_genCode->variables[index].flags & PropertyEntry::Parameter)
                return {ParameterSlot, index};
            // Local slots start after the parameters: with two parameters, variables[3] is local
            // slot 1.
            return {LocalSlot, index - m_genCode->parameterCount};
        }
        // A variable of an enclosing function has no slot in this unit, so finding one there only
        // settles that the name is looked up at run time.
        for (ESNode *f = m_genFunction->enclosingFunction; f; f = f->enclosingFunction) {
            if (f->code && findVariable(f->code, name) >= 0) {
                setActivationOutward(m_genCode, m_genFunction);
                return {Dynamic, 0};
            }
        }
    }
    ESObject *global = m_context->globalObject();
    int index = global->propertyIndex(name);
    // A name found nowhere becomes a global property as soon as code that mentions it is compiled,
    // even if it is only read, so that the instruction has a slot to refer to.
    if (index < 0) {
        global->appendProperty(name, 0, ESValue());
        index = int(global->properties.size()) - 1;
    }
    // A console that has made more than 65,535 globals reaches the newer
    // ones by name: the slot would not fit its operand.
    if (index > MaxOperand)
        return {Dynamic, 0};
    return {GlobalSlot, index};
}

namespace {

// The values are the row numbers of accessTable, so the two must keep the same order.
enum AccessKind { AccessRead, AccessWrite, AccessCall, AccessIncrement, AccessDecrement };

// The -1 entries say that no instruction increments or decrements a variable by name; genIncrement
// tests for a Dynamic name before it asks for an opcode.
const int accessTable[5][6] = {
    // global, argument, argument (activation), local, local (activation), by name
    {OpGetG, OpGetA, OpGetAM, OpGetL, OpGetLM, OpGetW},
    {OpPutG, OpPutA, OpPutAM, OpPutL, OpPutLM, OpPutW},
    {OpCallG, OpCallA, OpCallAM, OpCallL, OpCallLM, OpCallW},
    {OpIncG, OpIncA, OpIncM, OpIncL, OpIncLM, -1},
    {OpDecG, OpDecA, OpDecAM, OpDecL, OpDecLM, -1},
};

} // namespace

// Reads needsActivation as it is now, so resolveName, which may set it, has to run first. Slots
// used before the flag was set have the plain opcodes until the second pass emits them again.
int ESCompiler::accessOpcode(const ResolvedName &resolved, int access) const
{
    int column = 5;
    switch (resolved.nameClass) {
    case GlobalSlot:
        column = 0;
        break;
    case ParameterSlot:
        column = m_genCode->needsActivation ? 2 : 1;
        break;
    case LocalSlot:
        column = m_genCode->needsActivation ? 4 : 3;
        break;
    default:
        break;
    }
    return accessTable[access][column];
}

void ESCompiler::emitVariable(ESAtom *name, int access)
{
    const ResolvedName resolved = resolveName(name);
    const int opcode = accessOpcode(resolved, access);
    // A Dynamic result carries 0 as a mere filler index, so the operand must come from the name
    // itself.
    if (resolved.nameClass == Dynamic)
        emitAtom(opcode, name);
    else
        emitOp(opcode, resolved.index, "variables");
}

// --- Expressions ------------------------------------------------------------------

bool ESCompiler::hasSideEffects(const ESNode *node)
{
    // Walked with a list of its own: initialiser and argument lists can be
    // long chains.
    std::vector<const ESNode *> pending{node};
    while (!pending.empty()) {
        const ESNode *n = pending.back();
        pending.pop_back();
        if (!n)
            continue;
        // One assignment, increment, decrement, delete, call or new anywhere in the tree decides
        // the answer. Without one, genExpression emits nothing for an unwanted value: the
        // statement x + 1 disappears, while x + f() is evaluated and its result dropped.
        switch (n->kind) {
        case Function:
            continue; // its body runs only when called
        case Assign:
        case AndAssign:
        case OrAssign:
        case XorAssign:
        case ShlAssign:
        case ShrAssign:
        case UShrAssign:
        case AddAssign:
        case SubAssign:
        case MulAssign:
        case DivAssign:
        case ModAssign:
        case Increment:
        case Decrement:
        case PostIncrement:
        case PostDecrement:
        case Delete:
        case Call:
        case New:
            return true;
        default:
            break;
        }
        pending.push_back(n->first);
        pending.push_back(n->second);
        pending.push_back(n->third);
        pending.push_back(n->fourth);
    }
    return false;
}

// Ends the compilation with a syntax error. Callers rely on it not returning: genAssignment, for
// one, would otherwise go on from a plain assignment into the compound case.
void ESCompiler::notLhs()
{
    syntaxError(QStringLiteral("not lsh?"));
}

// Takes an operator or its assignment form, so a + b and a += b both give ADD. Other kinds give
// -1, which is no opcode; callers pass only kinds that have a case here.
static int binaryOpcode(int kind)
{
    switch (kind) {
    case '+':
    case AddAssign:
        return OpAdd;
    case '-':
    case SubAssign:
        return OpSub;
    case '*':
    case MulAssign:
        return OpMul;
    case '/':
    case DivAssign:
        return OpDiv;
    case '%':
    case ModAssign:
        return OpMod;
    case '&':
    case AndAssign:
        return OpBitAnd;
    case '|':
    case OrAssign:
        return OpBitOr;
    case '^':
    case XorAssign:
        return OpBitXor;
    case Shl:
    case ShlAssign:
        return OpShl;
    case Shr:
    case ShrAssign:
        return OpShr;
    case UShr:
    case UShrAssign:
        return OpUShr;
    case '<':
        return OpLt;
    case LessEqual:
        return OpLe;
    case Equal:
        return OpEq;
    case NotEqual:
        return OpNe;
    case StrictEqual:
        return OpIdentity;
    case StrictNotEqual:
        return OpNIdentity;
    default:
        return -1;
    }
}

// The X form of an operator (ADDX for ADD, ...) directly follows it.
static int propertyFormOf(int opcode)
{
    // Holds only from OpAdd to OpUShr, where each X form has the next number: OpAdd is 51 and
    // OpAddX 52. For a comparison the next number is a different operator, OpLe after OpLt.
    return opcode + 1;
}

int ESCompiler::argumentList(ESNode *arguments)
{
    // Source-order links: first = the argument, second = the next link.
    int count = 0;
    // Arguments are pushed from left to right. A link that is not a Comma is itself the last
    // argument, and a null second also ends the list.
    for (ESNode *link = arguments; link;) {
        if (link->kind == Comma) {
            genExpression(link->first, true);
            link = link->second;
        } else {
            genExpression(link, true);
            link = nullptr;
        }
        ++count;
    }
    return count;
}

void ESCompiler::genCall(ESNode *node)
{
    ESNode *callee = node->first;
    // Arguments are generated before the callee, so they lie beneath it on the stack and their
    // side effects come first.
    const int count = argumentList(node->second);
    if (callee->kind == Identifier) {
        const ResolvedName resolved = resolveName(callee->atom);
        const int opcode = accessOpcode(resolved, AccessCall);
        if (resolved.nameClass == Dynamic)
            emitOp(opcode, m_genCode->addAtom(callee->atom), count, "names");
        else
            emitOp(opcode, resolved.index, count, "variables");
    } else if (callee->kind == Member) {
        // Only the object is pushed. CALLF names the property itself, so o.f(x) needs no separate
        // GETF and the call still has the object at hand.
        genExpression(callee->first, true);
        emitOp(OpCallF, m_genCode->addAtom(callee->second->atom), count, "names");
    } else if (callee->kind == Index) {
        genExpression(callee->first, true);
        genExpression(callee->second, true);
        emitOp(OpCallX, count, "arguments");
    } else {
        // Any other callee, (function(){})() or f()(): its value is called
        // with the global object as this.
        genExpression(callee, true);
        emitOp(OpCallV, count, "arguments");
    }
}

// A store uses up the value, so a wanted result is duplicated before it. For a.b = c used as a
// value the order is c, DUP, a, PUTF b: the right side is evaluated before the object.
void ESCompiler::genAssignment(ESNode *node, bool wantValue)
{
    ESNode *target = node->first;
    if (node->kind == Assign) {
        switch (target->kind) {
        case Identifier:
            genExpression(node->second, true);
            if (wantValue)
                emitOp(OpDup);
            emitVariable(target->atom, AccessWrite);
            return;
        case Member:
            genExpression(node->second, true);
            if (wantValue)
                emitOp(OpDup);
            genExpression(target->first, true);
            emitAtom(OpPutF, target->second->atom);
            return;
        case Index:
            genExpression(node->second, true);
            if (wantValue)
                emitOp(OpDup);
            genExpression(target->first, true);
            genExpression(target->second, true);
            emitOp(OpPutX);
            return;
        default:
            notLhs();
        }
    }
    const int opcode = binaryOpcode(node->kind);
    switch (target->kind) {
    case Identifier:
        // A variable is read, combined and written by separate instructions, so in x += f() the
        // old x is read before f runs.
        emitVariable(target->atom, AccessRead);
        genExpression(node->second, true);
        emitOp(opcode);
        if (wantValue)
            emitOp(OpDup);
        emitVariable(target->atom, AccessWrite);
        return;
    case Member:
        // The X form reads, combines and stores the property in one instruction, so object and key
        // are evaluated once: a[i++] += 1 advances i by one only. Here the right side comes first,
        // then the object, then the key.
        genExpression(node->second, true);
        genExpression(target->first, true);
        emitAtom(OpStr, target->second->atom);
        emitOp(propertyFormOf(opcode));
        break;
    case Index:
        genExpression(node->second, true);
        genExpression(target->first, true);
        genExpression(target->second, true);
        emitOp(propertyFormOf(opcode));
        break;
    default:
        notLhs();
    }
    // The X forms leave the result on the stack, unlike the stores used for variables.
    if (!wantValue)
        emitOp(OpDrop);
}

void ESCompiler::genIncrement(ESNode *node, bool wantValue)
{
    const bool increment = node->kind == Increment || node->kind == PostIncrement;
    const bool prefix = node->kind == Increment || node->kind == Decrement;
    ESNode *target = node->first;
    if (!target)
        notLhs();
    if (target->kind == Identifier) {
        const ResolvedName resolved = resolveName(target->atom);
        // A variable with a slot is changed in place by an instruction that leaves no value. A
        // wanted value is read separately, before the change for i++ and after it for ++i, and an
        // unwanted one costs nothing.
        if (resolved.nameClass != Dynamic) {
            const int opcode = accessOpcode(resolved, increment ? AccessIncrement : AccessDecrement);
            if (wantValue && !prefix)
                emitVariable(target->atom, AccessRead);
            emitOp(opcode, resolved.index, "variables");
            if (wantValue && prefix)
                emitVariable(target->atom, AccessRead);
            return;
        }
        // With no slot to name, the variable's name is pushed as a string for an instruction that
        // finds it at run time.
        emitAtom(OpStr, target->atom);
        emitOp(prefix ? (increment ? OpPreIncX : OpPreDecX) : (increment ? OpPostIncX : OpPostDecX));
    } else if (target->kind == Member || target->kind == Index) {
        // Object and property name are pushed once, and the P forms used here read and store
        // through that pair.
        genExpression(target->first, true);
        if (target->kind == Member)
            emitAtom(OpStr, target->second->atom);
        else
            genExpression(target->second, true);
        emitOp(prefix ? (increment ? OpPreIncP : OpPreDecP) : (increment ? OpPostIncP : OpPostDecP));
    } else {
        notLhs();
    }
    if (!wantValue)
        emitOp(OpDrop);
}

void ESCompiler::genNumber(double value)
{
    // The comparison with 0 is true for -0 as well, so the sign bit is tested to keep NUM_0 for
    // +0. The short forms take one byte instead of three and no entry in the constant pool.
    if (value == 0 && !std::signbit(value))
        emitOp(OpNum0);
    else if (value == 1)
        emitOp(OpNum1);
    else if (value == 2)
        emitOp(OpNum2);
    else if (value == 3)
        emitOp(OpNum3);
    else if (value == 4)
        emitOp(OpNum4);
    else if (value == -1)
        emitOp(OpNumM1);
    else
        emitOp(OpNum, m_genCode->addNumber(value), "number constants");
}

// Leaves one value on the stack when wantValue is set and none otherwise. Cases that deal with an
// unwanted value themselves return; those that break have produced a value, which the end of the
// function drops. A new case must follow one of the two ways.
void ESCompiler::genExpression(ESNode *node, bool wantValue)
{
    if (!node) {
        if (wantValue)
            emitOp(OpUndefined);
        return;
    }
    if (!wantValue && !hasSideEffects(node))
        return;
    LineScope lineScope(this, node);
    switch (node->kind) {
    case Elision:
        emitOp(OpUndefined);
        break;
    case Number: {
        // The node holds the constant's index in the unit the parser filled,
        // which is the unit being generated.
        const int index = int(node->number);
        // An index outside the pool gives 0 rather than a read past its end.
        genNumber(index >= 0 && index < int(m_genCode->numbers.size()) ? m_genCode->numbers[index] : 0.0);
        break;
    }
    case String:
        emitAtom(OpStr, node->atom);
        break;
    case This:
        emitOp(OpThis);
        break;
    case True:
        emitOp(OpTrue);
        break;
    case False:
        emitOp(OpFalse);
        break;
    case Null:
        emitOp(OpNull);
        break;
    case Identifier:
        emitVariable(node->atom, AccessRead);
        break;
    case Function:
        // Only a reference to the template is emitted; the body has a unit of its own, filled by
        // genFunctionBody.
        emitOp(OpClosure, m_genCode->addFunction(node->code), "functions");
        break;
    case Comma:
        genExpression(node->first, false);
        genExpression(node->second, wantValue);
        return;
    case Assign:
    case AndAssign:
    case OrAssign:
    case XorAssign:
    case ShlAssign:
    case ShrAssign:
    case UShrAssign:
    case AddAssign:
    case SubAssign:
    case MulAssign:
    case DivAssign:
    case ModAssign:
        genAssignment(node, wantValue);
        return;
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '&':
    case '|':
    case '^':
    case Shl:
    case Shr:
    case UShr:
    case '<':
    case LessEqual:
    case Equal:
    case NotEqual:
    case StrictEqual:
    case StrictNotEqual:
        genExpression(node->first, true);
        genExpression(node->second, true);
        emitOp(binaryOpcode(node->kind));
        break;
    // a > b is b < a, with the operands evaluated in the other order.
    case '>':
        genExpression(node->second, true);
        genExpression(node->first, true);
        emitOp(OpLt);
        break;
    case GreaterEqual:
        genExpression(node->second, true);
        genExpression(node->first, true);
        emitOp(OpLe);
        break;
    case '!':
        genExpression(node->first, true);
        // An unwanted negation gets here only when its operand has side effects, so the operand is
        // evaluated and dropped and LOGNOT left out.
        if (!wantValue) {
            emitOp(OpDrop);
            return;
        }
        emitOp(OpLogNot);
        break;
    case '~':
        genExpression(node->first, true);
        if (!wantValue) {
            emitOp(OpDrop);
            return;
        }
        emitOp(OpBitNot);
        break;
    case UnaryMinus:
        genExpression(node->first, true);
        emitOp(OpNeg);
        break;
    case UnaryPlus:
        genExpression(node->first, true);
        emitOp(OpPos);
        break;
    case Typeof:
        genExpression(node->first, true);
        emitOp(OpTypeof);
        break;
    case Void:
        // An operand without side effects needs no code: void 0 becomes a single UNDEFINED.
        if (!hasSideEffects(node->first)) {
            if (wantValue)
                emitOp(OpUndefined);
            return;
        }
        if (!wantValue) {
            genExpression(node->first, false);
            return;
        }
        genExpression(node->first, true);
        emitOp(OpVoid);
        break;
    case Delete: {
        ESNode *target = node->first;
        if (!target)
            notLhs();
        if (target->kind == Identifier) {
            const ResolvedName resolved = resolveName(target->atom);
            // Variables with a slot are never deleted, so the result is the constant false and no
            // delete instruction is emitted.
            if (resolved.nameClass != Dynamic) {
                if (wantValue)
                    emitOp(OpFalse);
                return;
            }
            emitAtom(OpDeleteW, target->atom);
        } else if (target->kind == Member) {
            genExpression(target->first, true);
            emitAtom(OpStr, target->second->atom);
            emitOp(OpDeleteX);
        } else if (target->kind == Index) {
            genExpression(target->first, true);
            genExpression(target->second, true);
            emitOp(OpDeleteX);
        } else {
            notLhs();
        }
        break;
    }
    case Increment:
    case Decrement:
    case PostIncrement:
    case PostDecrement:
        genIncrement(node, wantValue);
        return;
    // Each branch is generated with the same wantValue, so both reach the end with the same stack
    // depth. With a global c, c ? 1 : 2 gives GETG at 0, JF at 3, NUM_1 at 6, J at 7 and NUM_2 at
    // 10; JF is patched to 10 and J to 11. It returns because a DROP at the end would be one too
    // many.
    case Conditional: {
        int elseList = NoPatch;
        int endList = NoPatch;
        genExpression(node->first, true);
        emitJump(OpJF, &elseList);
        genExpression(node->second, wantValue);
        emitJump(OpJ, &endList);
        patch(elseList, m_genCode->length);
        genExpression(node->third, wantValue);
        patch(endList, m_genCode->length);
        return;
    }
    case LogicalOr:
    case LogicalAnd: {
        int endList = NoPatch;
        genExpression(node->first, true);
        emitJump(node->kind == LogicalOr ? OpLogOr : OpLogAnd, &endList);
        // Generated with a value even when the result is unwanted, so that both ways to the end
        // leave one value for the DROP below.
        genExpression(node->second, true);
        patch(endList, m_genCode->length);
        break;
    }
    case Member:
        genExpression(node->first, true);
        emitAtom(OpGetF, node->second->atom);
        break;
    case Index:
        genExpression(node->first, true);
        genExpression(node->second, true);
        emitOp(OpGetX);
        break;
    case Call:
        genCall(node);
        break;
    case New: {
        ESNode *operand = node->first;
        // For new F(a) the operand is a Call node, which is taken apart here. Generating it as an
        // expression would call F and then construct from its result.
        if (operand && operand->kind == Call) {
            const int count = argumentList(operand->second);
            genExpression(operand->first, true);
            emitOp(OpNewA, count, "arguments");
        } else {
            genExpression(operand, true);
            emitOp(OpNew);
        }
        break;
    }
    case ArrayInit: {
        const std::vector<ESNode *> elements = ESNode::chainItems(node->first, Comma);
        for (ESNode *element : elements)
            genExpression(element, true);
        // chainItems skips absent items; the parser marks omitted elements
        // with elision nodes, so none are lost.
        emitOp(OpMkArray, int(elements.size()), "elements");
        break;
    }
    case ObjectInit: {
        emitOp(OpNewObj);
        // Properties are chained backwards: first = the earlier properties.
        std::vector<ESNode *> properties;
        // Collected from last to first, then reversed, so that values are evaluated in source
        // order and a repeated name is set last by its last value. NEWOBJ is emitted once, so each
        // INITF has to leave the object on the stack for the next.
        for (ESNode *property = node->first; property && property->kind == Property; property = property->first)
            properties.push_back(property);
        std::reverse(properties.begin(), properties.end());
        for (ESNode *property : properties) {
            genExpression(property->second, true);
            emitAtom(OpInitF, property->atom);
        }
        break;
    }
    default:
        syntaxError(QStringLiteral("expected an expression, found %1").arg(tokenName(node->kind)));
    }
    if (!wantValue)
        emitOp(OpDrop);
}

// --- Statements ------------------------------------------------------------------

// Leaving `with` bodies by a jump: the generated code removes their scope cells
// so that the code after the jump sees the scope chain it started with.
void ESCompiler::emitWithExits(ESNode *target)
{
    // Goes from the innermost open statement outwards until it meets the target. For while (a)
    // with (b) with (c) break; two ENDWITH precede the jump. m_genWithDepth stays as it is,
    // because the code generated after the jump still lies inside those bodies.
    for (auto it = m_statementStack.rbegin(); it != m_statementStack.rend() && *it != target; ++it) {
        if ((*it)->kind == With)
            emitOp(OpEndWith);
    }
}

ESNode *ESCompiler::findLabelTarget(ESAtom *label)
{
    // Only statements still open are on the stack, so a label can be used just from within the
    // statement it marks; the innermost match wins.
    for (auto it = m_statementStack.rbegin(); it != m_statementStack.rend(); ++it) {
        ESNode *node = *it;
        if (node->kind == Label && node->atom == label) {
            // Several labels may mark one statement: in a: b: while (x) both lead to the loop,
            // whose lists collect the jumps. The result is null when the label marks an empty
            // statement.
            ESNode *target = node->first;
            while (target && target->kind == Label)
                target = target->first;
            return target;
        }
    }
    syntaxError(QStringLiteral("can't find label %1").arg(label ? label->text : QString()));
}

void ESCompiler::genBreak(ESNode *node)
{
    ESNode *target = nullptr;
    if (node->atom) {
        target = findLabelTarget(node->atom);
    } else {
        for (auto it = m_statementStack.rbegin(); it != m_statementStack.rend(); ++it) {
            // A switch ends the search too, whereas genContinue passes over it, so that continue
            // inside a switch reaches the loop around it.
            if (isLoop((*it)->kind) || (*it)->kind == Switch) {
                target = *it;
                break;
            }
        }
        if (!target)
            syntaxError(QStringLiteral("'break' not in a 'for' or 'while' loop"));
    }
    if (!target)
        return; // a label on an empty statement: nothing to leave
    emitWithExits(target);
    // The target is open, so its end is unknown; genStatement patches this list once the whole
    // statement is out.
    emitJump(OpJ, &target->breakList);
}

void ESCompiler::genContinue(ESNode *node)
{
    ESNode *target = nullptr;
    if (node->atom) {
        target = findLabelTarget(node->atom);
        // Stricter than break, which may name any labelled statement: only a loop has a place to
        // continue from.
        if (!target || !isLoop(target->kind))
            syntaxError(QStringLiteral("labeled 'continue' doesn't mark a loop"));
    } else {
        for (auto it = m_statementStack.rbegin(); it != m_statementStack.rend(); ++it) {
            if (isLoop((*it)->kind)) {
                target = *it;
                break;
            }
        }
        // Outside a loop an unlabelled continue emits nothing, while an unlabelled break outside
        // loops and switches is a syntax error.
        if (!target)
            return;
    }
    emitWithExits(target);
    emitJump(OpJ, &target->continueList);
}

void ESCompiler::genForIn(ESNode *node)
{
    // The enumeration is kept in a hidden variable, not on the stack, so break, continue and
    // return can leave the body without removing anything. It is a local in a function and a
    // global property at top level.
    ESAtom *hidden = freshHiddenName();
    declareGenerated(hidden, PropertyEntry::DontEnum | PropertyEntry::DontDelete);
    ESNode *target = node->first;
    if (!target || (target->kind != Identifier && target->kind != Member && target->kind != Index))
        notLhs();
    genExpression(node->second, true);
    emitOp(OpEnum);
    emitVariable(hidden, AccessWrite);
    int testList = NoPatch;
    // Jumps over the body to the test first, so an enumeration without names never runs the body.
    // The layout is ENUM, jump, body, test, with NEXT jumping back to bodyStart.
    emitJump(OpJ, &testList);
    const int bodyStart = m_genCode->length;
    // NEXT arrives here with a name as its value, so the store needs no push of its own. For a
    // member target the object follows the value, the order genAssignment uses as well.
    switch (target->kind) {
    case Identifier:
        emitVariable(target->atom, AccessWrite);
        break;
    case Member:
        genExpression(target->first, true);
        emitAtom(OpPutF, target->second->atom);
        break;
    default:
        genExpression(target->first, true);
        genExpression(target->second, true);
        emitOp(OpPutX);
        break;
    }
    genStatement(node->fourth, false);
    const int test = m_genCode->length;
    patch(testList, test);
    // A continue goes to the test, which fetches the next name; a break goes behind NEXT, through
    // the patch in genStatement.
    patch(node->continueList, test);
    node->continueList = NoPatch;
    emitVariable(hidden, AccessRead);
    emitJumpTo(OpNext, bodyStart);
}

void ESCompiler::genSwitch(ESNode *node)
{
    // Clauses are chained backwards (first = the previous clause).
    std::vector<ESNode *> clauses;
    for (ESNode *clause = node->third; clause; clause = clause->first)
        clauses.push_back(clause);
    std::reverse(clauses.begin(), clauses.end());
    // A default clause that is missing from the chain is put last; one already on it keeps its
    // place in the source.
    if (node->second && std::find(clauses.begin(), clauses.end(), node->second) == clauses.end())
        clauses.push_back(node->second);

    genExpression(node->first, true);
    for (ESNode *clause : clauses) {
        if (clause->kind != Case)
            continue;
        LineScope lineScope(this, clause);
        // The switch value is duplicated for each comparison, since IDENTITY uses up both
        // operands. On a match JT_DROP has to remove the remaining original, because the clause
        // bodies start without it.
        emitOp(OpDup);
        genExpression(clause->second, true);
        emitOp(OpIdentity);
        // A clause is no loop, so its continueList is free to collect the jumps that enter its
        // body.
        emitJump(OpJTDrop, &clause->continueList);
    }
    // Reached when no case matched: the switch value is still there and must go, as it does on a
    // match.
    emitOp(OpDrop);
    int noMatchList = NoPatch;
    ESNode *defaultClause = nullptr;
    for (ESNode *clause : clauses) {
        if (clause->kind == Default)
            defaultClause = clause;
    }
    // Emitted behind all the tests, so a default written between two cases is still chosen only
    // after each case has failed.
    emitJump(OpJ, defaultClause ? &defaultClause->continueList : &noMatchList);
    // Bodies follow one another in source order with no jump between them, which gives the
    // fall-through from one clause into the next.
    for (ESNode *clause : clauses) {
        patch(clause->continueList, m_genCode->length);
        clause->continueList = NoPatch;
        genStatement(clause->third, false);
    }
    patch(noMatchList, m_genCode->length);
}

void ESCompiler::genStatement(ESNode *node, bool wantValue)
{
    if (!node) {
        if (wantValue)
            emitOp(OpUndefined);
        return;
    }
    LineScope lineScope(this, node);
    // The stack of open statements is what break, continue and emitWithExits search, so each push
    // needs its pop. The cases below therefore end in break, not return.
    m_statementStack.push_back(node);
    bool isExpression = false;
    switch (node->kind) {
    case Sequence:
        for (ESNode *item : ESNode::chainItems(node, Sequence))
            genStatement(item, false);
        break;
    case If: {
        int elseList = NoPatch;
        genExpression(node->first, true);
        emitJump(OpJF, &elseList);
        genStatement(node->second, false);
        if (node->third) {
            int endList = NoPatch;
            emitJump(OpJ, &endList);
            patch(elseList, m_genCode->length);
            genStatement(node->third, false);
            patch(endList, m_genCode->length);
        } else {
            patch(elseList, m_genCode->length);
        }
        break;
    }
    case While: {
        const int top = m_genCode->length;
        genExpression(node->first, true);
        // The exit of a false condition joins the break list, since both lead to the instruction
        // behind the loop.
        emitJump(OpJF, &node->breakList);
        genStatement(node->second, false);
        emitJumpTo(OpJ, top);
        patch(node->continueList, top);
        node->continueList = NoPatch;
        break;
    }
    case Do: {
        const int top = m_genCode->length;
        genStatement(node->first, false);
        // In a do loop continue must still evaluate the condition, so it goes here and not to the
        // top.
        const int test = m_genCode->length;
        genExpression(node->second, true);
        emitJumpTo(OpJT, top);
        patch(node->continueList, test);
        node->continueList = NoPatch;
        break;
    }
    case For: {
        genExpression(node->first, false);
        int testList = NoPatch;
        // Laid out as start, jump, body, update, test, so that after the first jump each round
        // takes a single one, from the test back to the body. The test is thus generated after the
        // body although it runs before it.
        emitJump(OpJ, &testList);
        const int body = m_genCode->length;
        genStatement(node->fourth, false);
        const int update = m_genCode->length;
        genExpression(node->third, false);
        patch(testList, m_genCode->length);
        ESNode *test = node->second;
        // For a test such as i < 10, JLT compares and jumps in one instruction. Other tests leave
        // a value for JT, and a missing test gives an unconditional jump.
        if (test && test->kind == '<') {
            LineScope testLine(this, test);
            genExpression(test->first, true);
            genExpression(test->second, true);
            emitJumpTo(OpJLt, body);
        } else if (test) {
            genExpression(test, true);
            emitJumpTo(OpJT, body);
        } else {
            emitJumpTo(OpJ, body);
        }
        // A continue must not skip the update expression, or a counting loop would never advance.
        patch(node->continueList, update);
        node->continueList = NoPatch;
        break;
    }
    case ForIn:
        genForIn(node);
        break;
    case Break:
        genBreak(node);
        break;
    case Continue:
        genContinue(node);
        break;
    case With:
        // The object is evaluated before the depth rises, so names in it are resolved as outside
        // this statement; only those in the body are looked up by name on its account.
        genExpression(node->first, true);
        emitOp(OpWith);
        ++m_genWithDepth;
        genStatement(node->second, false);
        --m_genWithDepth;
        emitOp(OpEndWith);
        break;
    case Return:
        if (node->first) {
            genExpression(node->first, true);
            emitOp(OpRet);
        } else {
            emitOp(OpRetU);
        }
        break;
    case Switch:
        genSwitch(node);
        break;
    case Label:
        genStatement(node->first, false);
        break;
    default:
        isExpression = true;
        genExpression(node, wantValue);
        break;
    }
    m_statementStack.pop_back();
    // Done for each kind of statement, not just loops, so that a labelled block or if can be left
    // by break as well.
    patch(node->breakList, m_genCode->length);
    node->breakList = NoPatch;
    // An expression has already left its value; any other statement gives undefined, so a caller
    // that wants a value finds exactly one.
    if (wantValue && !isExpression)
        emitOp(OpUndefined);
}

// --- Units ------------------------------------------------------------------------

void ESCompiler::listCode(const ESCode *code)
{
    if (!(scriptDebugOptions & ScriptDebugListing))
        return;
    const QByteArray text = codeListing(m_context->globalObject(), code).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

// Generates one function, in two passes where needed. Whether it needs activations or an arguments
// object may show only near its end: in function f(a) { g(a); return arguments.length; } the first
// pass emits GETA for a before arguments sets the flag, and the second emits GETAM.
void ESCompiler::genFunctionBody(ESNode *function, ESNode *body, bool forceSecondPass)
{
    ESCode *code = function->code;
    m_genFunction = function;
    m_genCode = code;
    m_genWithDepth = 0;
    m_statementStack.clear();
    m_pass = 1;
    code->clearInstructions();
    genStatement(body, false);
    {
        LineScope endLine(this, nullptr);
        // The closing RETU, for a body that runs off its end, gets the line the parser had reached
        // at the end of the text. The scope around it restores the previous line.
        m_genLine = m_endLine;
        emitOp(OpRetU);
    }
    if (forceSecondPass || code->needsActivation || code->argumentsFlag) {
        m_pass = 2;
        // Both must be cleared together: the list heads are offsets into the instructions that are
        // being thrown away.
        resetPatchLists(body);
        code->clearInstructions();
        m_statementStack.clear();
        if (code->argumentsFlag) {
            LineScope entryLine(this, body);
            // The flag can be set without the variable being there, because eval in a nested
            // function sets it on the enclosing unit; the slot is then declared now.
            int slot = findVariable(code, atomArguments);
            if (slot < 0)
                slot = declareGenerated(atomArguments, PropertyEntry::DontEnum);
            // Comes before the body, so the variable is filled when the first statement runs. Only
            // this pass emits it, when the flag is known, and it moves the offsets of the whole
            // body, hence the fresh start.
            emitOp(OpArguments);
            const ResolvedName resolved = (code->variables[slot].flags & PropertyEntry::Parameter)
                                              ? ResolvedName{ParameterSlot, slot}
                                              : ResolvedName{LocalSlot, slot - code->parameterCount};
            emitOp(accessOpcode(resolved, AccessWrite), resolved.index, "variables");
        }
        genStatement(body, false);
        LineScope endLine(this, nullptr);
        m_genLine = m_endLine;
        emitOp(OpRetU);
    }
    listCode(code);
}

void ESCompiler::genPendingFunctions()
{
    // Inner functions come before the functions that contain them.
    std::vector<ESNode *> functions = functionList();
    // The order matters: resolving names in an inner function may mark the functions around it
    // with needsActivation, and they must have the mark before their own slots are chosen.
    for (ESNode *function : functions)
        genFunctionBody(function, function->first, false);
    clearFunctionList();
}

// Parses the text, then generates the nested functions and last the top level, whose code leaves
// the value of the last statement for RET. The caller owns the returned unit; until release the
// unique_ptr frees it if an error is thrown.
ESCode *ESCompiler::compile()
{
    auto topLevel = std::make_unique<ESCode>();
    clearFunctionList();
    ESNode *root = parseText(topLevel.get());
    m_endLine = line();
    genPendingFunctions();

    // With no current function, names resolve to global slots or lookups by name. One pass is
    // enough, as the activation flag does not affect either kind.
    m_genFunction = nullptr;
    m_genCode = topLevel.get();
    m_genWithDepth = 0;
    m_statementStack.clear();
    m_pass = 1;
    m_genLine = 1;
    // The completion value is the value of the last statement: walk down the
    // last items of the sequences, generating everything before them
    // without value.
    ESNode *last = root;
    // In a; { b; c } the walk generates a and b without value and stops at c. A sequence with no
    // items leaves last null, so that an empty text gives undefined.
    while (last && last->kind == Sequence) {
        std::vector<ESNode *> items = ESNode::chainItems(last, Sequence);
        if (items.empty()) {
            last = nullptr;
            break;
        }
        for (size_t i = 0; i + 1 < items.size(); ++i)
            genStatement(items[i], false);
        last = items.back();
    }
    genStatement(last, true);
    emitOp(OpRet);
    listCode(topLevel.get());
    freeTree();
    // The unit takes the hold on its function templates from the context, so the templates its
    // CLOSURE operands name stay alive with it.
    topLevel->templates = std::move(m_context->m_compileGroup);
    return topLevel.release();
}

// Builds one function from a parameter text such as "a, b" and a body text. There is no
// surrounding unit: the function node made here stands in as the root for both texts.
ESCode *ESCompiler::compileFunction(const QString &parameters, const QString &body)
{
    auto code = std::make_unique<ESCode>();
    clearFunctionList();
    ESNode *function = newNode(Function);
    function->code = code.get();
    setCurrentFunction(function);
    setCurrentCode(code.get());

    setSource(parameters);
    // Each round reads a name and then a comma or the end. An empty text ends at once with no
    // parameters, while "a," is an error because a name must follow the comma.
    for (;;) {
        int token = nextToken();
        if (token == End)
            break;
        if (token != Identifier)
            syntaxError(QStringLiteral("expected %1 found %2").arg(tokenName(Identifier), tokenName(token)));
        // Parameters are declared before the body is parsed, so they come first in variables, as
        // the slot arithmetic in resolveName requires.
        declareVariable(tokenAtom(), PropertyEntry::DontDelete | PropertyEntry::Parameter, true);
        token = nextToken();
        if (token == End)
            break;
        if (token != ',')
            syntaxError(QStringLiteral("expected %1 found %2").arg(tokenName(','), tokenName(token)));
        // A comma needs a name after it: read it as the loop's next token.
        if (peekToken() == End)
            syntaxError(QStringLiteral("expected %1 found %2").arg(tokenName(Identifier), tokenName(End)));
    }

    setSource(body);
    setCurrentFunction(function);
    setCurrentCode(code.get());
    setFunctionDepth(1);
    function->first = parseProgram(End);
    m_endLine = line();
    // Functions inside the body are generated first, for the same reason as in compile: they may
    // mark this unit.
    genPendingFunctions();
    // The last argument makes this unit go through both passes whatever its flags say.
    genFunctionBody(function, function->first, true);
    freeTree();
    code->templates = std::move(m_context->m_compileGroup);
    return code.release();
}
