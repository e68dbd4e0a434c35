/*
 * Stores, prints and shares the bytecode units of the script interpreter. A table gives each
 * opcode byte its mnemonic and operand kind, and both instruction lengths and listings are worked
 * out from it, so a reader can step through a unit from offset 0. Units grow byte by byte beside a
 * parallel array of source lines, while constants, names and nested functions sit in pools that
 * the operands index. Function templates are owned by a counted group: addCode fills the group of
 * the current compilation, and cloneCode passes a hold on it to the copy that will run.
 */
#include "script/escode.h"

#include "script/esatom.h"
#include "script/escontext.h"
#include "script/esobject.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

int scriptDebugOptions = 0;

namespace {

using K = ESOperandKind;

// Indexed directly by the opcode byte, so the rows must stay in the order of ESOpcode: GETG is row
// 37 because OpGetG is 37. An opcode inserted in the enumeration needs its row at the same place,
// or the instructions after it are listed and measured as their neighbours.
const ESOpcodeInfo opcodeTable[OpcodeCount] = {
    {"NUM", K::Number},
    {"NUM_0", K::None},
    {"NUM_1", K::None},
    {"NUM_2", K::None},
    {"NUM_3", K::None},
    {"NUM_4", K::None},
    {"NUM_M1", K::None},
    {"NULL", K::None},
    {"TRUE", K::None},
    {"FALSE", K::None},
    {"UNDEFINED", K::None},
    {"THIS", K::None},
    {"STR", K::Atom},
    {"NEW", K::None},
    {"NEWA", K::Count},
    {"DROP", K::None},
    {"DUP", K::None},
    {"VOID", K::None},
    {"TYPEOF", K::None},
    {"ENUM", K::None},
    {"NEXT", K::Target},
    {"CLOSURE", K::Function},
    {"MKARRAY", K::Count},
    {"NEWOBJ", K::None},
    {"WITH", K::None},
    {"ENDWITH", K::None},
    {"INITF", K::Atom},
    {"CALLW", K::AtomCount},
    {"CALLF", K::AtomCount},
    {"CALLG", K::GlobalCount},
    {"CALLA", K::VariableCount},
    {"CALLAM", K::VariableCount},
    {"CALLL", K::LocalVariableCount},
    {"CALLLM", K::LocalVariableCount},
    {"CALLX", K::Count},
    {"GETW", K::Atom},
    {"GETF", K::Atom},
    {"GETG", K::Global},
    {"GETA", K::Variable},
    {"GETL", K::LocalVariable},
    {"GETAM", K::Variable},
    {"GETLM", K::LocalVariable},
    {"GETX", K::None},
    {"PUTW", K::Atom},
    {"PUTF", K::Atom},
    {"PUTG", K::Global},
    {"PUTA", K::Variable},
    {"PUTL", K::LocalVariable},
    {"PUTAM", K::Variable},
    {"PUTLM", K::LocalVariable},
    {"PUTX", K::None},
    {"ADD", K::None},
    {"ADDX", K::None},
    {"SUB", K::None},
    {"SUBX", K::None},
    {"MUL", K::None},
    {"MULX", K::None},
    {"DIV", K::None},
    {"DIVX", K::None},
    {"MOD", K::None},
    {"MODX", K::None},
    {"BITAND", K::None},
    {"BITANDX", K::None},
    {"BITOR", K::None},
    {"BITORX", K::None},
    {"BITXOR", K::None},
    {"BITXORX", K::None},
    {"SHL", K::None},
    {"SHLX", K::None},
    {"SHR", K::None},
    {"SHRX", K::None},
    {"USHR", K::None},
    {"USHRX", K::None},
    {"INC", K::None},
    {"INCG", K::Global},
    {"INCA", K::Variable},
    {"INCL", K::LocalVariable},
    {"INCM", K::Variable},
    {"INCLM", K::LocalVariable},
    {"DEC", K::None},
    {"DECG", K::Global},
    {"DECA", K::Variable},
    {"DECL", K::LocalVariable},
    {"DECAM", K::Variable},
    {"DECLM", K::LocalVariable},
    {"PREINCX", K::None},
    {"POSTINCX", K::None},
    {"PREDECX", K::None},
    {"POSTDECX", K::None},
    {"DELETEW", K::Atom},
    {"DELETEX", K::None},
    {"LT", K::None},
    {"LE", K::None},
    {"EQ", K::None},
    {"NE", K::None},
    {"IDENTITY", K::None},
    // The listing has always printed nothing after the offset for this one.
    {"", K::None},
    {"LOGNOT", K::None},
    {"BITNOT", K::None},
    {"POS", K::None},
    {"NEG", K::None},
    {"LOGAND", K::Target},
    {"LOGOR", K::Target},
    {"J", K::Target},
    {"JT", K::Target},
    {"JF", K::Target},
    {"JT_DROP", K::Target},
    {"JLT", K::Target},
    {"RET", K::None},
    {"RETU", K::None},
    {"CALLV", K::Count},
    {"PREINCP", K::None},
    {"POSTINCP", K::None},
    {"PREDECP", K::None},
    {"POSTDECP", K::None},
    {"ARGUMENTS", K::None},
};

// Stands for bytes from OpcodeCount up. Its kind has no operand bytes, so a listing steps over
// such a byte by one and goes on.
const ESOpcodeInfo unknownOpcode = {"", K::Unknown};

// Two bytes for each 16-bit operand. The default covers the kinds with a single operand, so a new
// kind with two must be added to the cases that return 4.
int operandBytes(ESOperandKind kind)
{
    switch (kind) {
    case K::None:
    case K::Unknown:
        return 0;
    case K::AtomCount:
    case K::GlobalCount:
    case K::VariableCount:
    case K::LocalVariableCount:
        return 4;
    default:
        return 2;
    }
}

// Only the upper bound is tested because the index comes from operandAt, which gives 0 to 65535.
QString atomText(const ESCode *code, int index)
{
    if (index < int(code->atoms.size()) && code->atoms[index])
        return code->atoms[index]->text;
    return QStringLiteral("(null)");
}

QString globalText(ESObject *globalObject, int index)
{
    if (globalObject && index < int(globalObject->properties.size()) && globalObject->properties[index].name)
        return globalObject->properties[index].name->text;
    return QStringLiteral("(null)");
}

// The index counts parameters and locals together, so a caller that has a local slot adds
// parameterCount first.
QString variableText(const ESCode *code, int index)
{
    if (index >= 0 && index < code->variables.size() && code->variables[index].name)
        return code->variables[index].name->text;
    return QStringLiteral("(null)");
}

} // namespace

const ESOpcodeInfo &opcodeInfo(quint8 opcode)
{
    return opcode < OpcodeCount ? opcodeTable[opcode] : unknownOpcode;
}

int instructionLength(quint8 opcode)
{
    return 1 + operandBytes(opcodeInfo(opcode).operands);
}

ESCode::ESCode() = default;
ESCode::~ESCode() = default;

void ESCode::appendByte(quint8 byte, int line)
{
    // Both arrays grow together, to 200, 400, 800 and so on, because they share length and
    // capacity. The new ones are allocated before either old one is replaced, so a failed
    // allocation leaves the unit as it was.
    if (length == capacity) {
        const int grown = capacity == 0 ? 200 : capacity * 2;
        auto moreInstructions = std::make_unique<quint8[]>(grown);
        auto moreLines = std::make_unique<qint32[]>(grown);
        std::copy_n(instructions.get(), length, moreInstructions.get());
        std::copy_n(lines.get(), length, moreLines.get());
        instructions = std::move(moreInstructions);
        lines = std::move(moreLines);
        capacity = grown;
    }
    instructions[length] = byte;
    lines[length] = line;
    ++length;
}

void ESCode::clearInstructions()
{
    // Only the length goes back to 0; the arrays and their capacity are reused by the bytes that
    // follow.
    length = 0;
}

int ESCode::addNumber(double value)
{
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == value)
            return int(i);
    }
    numbers.push_back(value);
    return int(numbers.size()) - 1;
}

// Comparing pointers is enough, since equal texts share one atom. Entries are only appended, so
// indexes already written into instructions stay valid.
int ESCode::addAtom(ESAtom *atom)
{
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i] == atom)
            return int(i);
    }
    atoms.push_back(atom);
    return int(atoms.size()) - 1;
}

// Stores a plain pointer, not ownership: the nested template belongs to its ESCodeGroup.
int ESCode::addFunction(ESCode *function)
{
    for (size_t i = 0; i < functions.size(); ++i) {
        if (functions[i] == function)
            return int(i);
    }
    functions.push_back(function);
    return int(functions.size()) - 1;
}

QString instructionText(ESObject *globalObject, const ESCode *code, int offset)
{
    const quint8 opcode = code->instructions[offset];
    const ESOpcodeInfo &info = opcodeInfo(opcode);
    QString text = QString::asprintf("%04x:  ", offset);
    const QString mnemonic = QLatin1StringView(info.mnemonic);
    // Operand 0 starts one byte after the opcode and operand 1 two bytes later: for CALLG at
    // offset 10 they are read at 11 and 13.
    const auto operand = [&](int which) { return int(code->operandAt(offset + 1 + 2 * which)); };
    switch (info.operands) {
    case K::None:
    case K::Unknown:
        text += mnemonic;
        break;
    case K::Number: {
        const int index = operand(0);
        const double value = index < int(code->numbers.size()) ? code->numbers[index] : 0.0;
        text += QString::asprintf("NUM\t%g", value);
        break;
    }
    case K::Atom:
        text += mnemonic + QLatin1Char('\t') + atomText(code, operand(0));
        break;
    case K::Global:
        text += mnemonic + QLatin1Char('\t') + globalText(globalObject, operand(0))
                + QStringLiteral(" [idx=%1]").arg(operand(0));
        break;
    case K::Variable:
        text += mnemonic + QLatin1Char('\t') + variableText(code, operand(0));
        break;
    case K::LocalVariable:
        // A local slot counts from the first variable after the parameters: with two parameters,
        // slot 1 is variables[3].
        text += mnemonic + QLatin1Char('\t') + variableText(code, code->parameterCount + operand(0));
        break;
    case K::Count:
    case K::Function:
        text += mnemonic + QStringLiteral("\t#%1").arg(operand(0));
        break;
    case K::Target:
        // Printed in hexadecimal like the offset column, so that a target can be looked up there.
        text += mnemonic + QString::asprintf("\t%04x", operand(0));
        break;
    case K::AtomCount:
        text += mnemonic + QLatin1Char('\t') + atomText(code, operand(0)) + QStringLiteral(", #%1").arg(operand(1));
        break;
    case K::GlobalCount:
        text += mnemonic + QLatin1Char('\t') + globalText(globalObject, operand(0))
                + QStringLiteral(" [idx=%1], #%2").arg(operand(0)).arg(operand(1));
        break;
    case K::VariableCount:
        text += mnemonic + QLatin1Char('\t') + variableText(code, operand(0)) + QStringLiteral(", #%1").arg(operand(1));
        break;
    case K::LocalVariableCount:
        text += mnemonic + QLatin1Char('\t') + variableText(code, code->parameterCount + operand(0))
                + QStringLiteral(", #%1").arg(operand(1));
        break;
    }
    return text;
}

int disassembleInstruction(ESObject *globalObject, const ESCode *code, int offset)
{
    const QByteArray text = instructionText(globalObject, code, offset).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    return offset + instructionLength(code->instructions[offset]);
}

QString codeListing(ESObject *globalObject, const ESCode *code)
{
    QString text = QStringLiteral("\n\n");
    int offset = 0;
    // A line feed goes before each instruction but the first, so the text does not end in one; an
    // empty unit gives just the two leading line feeds.
    bool first = true;
    while (offset < code->length) {
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        text += instructionText(globalObject, code, offset);
        offset += instructionLength(code->instructions[offset]);
    }
    return text;
}

// --- Function templates -------------------------------------------------------------

void ESCodeDeleter::operator()(ESCode *code) const
{
    // Done here, where ESCode is a complete type, so that delete runs its destructor.
    delete code;
}

namespace {
std::atomic<qint64> liveGroups{0};
}

ESCodeGroup::ESCodeGroup()
{
    ++liveGroups;
}

ESCodeGroup::~ESCodeGroup()
{
    --liveGroups;
}

qint64 ESCodeGroup::liveCount()
{
    return liveGroups;
}

void ESCodeGroupHold::acquire()
{
    if (m_group)
        ++m_group->holds;
}

void ESCodeGroupHold::release()
{
    // The last hold to go deletes the group and with it the templates it owns. Clearing m_group
    // afterwards makes a second release do nothing.
    if (m_group && --m_group->holds == 0)
        delete m_group;
    m_group = nullptr;
}

int ESContext::addCode(ESCode *code)
{
    // The first function of a compilation makes the group; later ones join it until compile or
    // compileFunction moves the hold into the finished unit.
    if (!m_compileGroup)
        m_compileGroup = ESCodeGroupHold(new ESCodeGroup);
    // A plain back pointer rather than a hold: a template that held the group owning it would keep
    // the count above zero for good.
    code->group = m_compileGroup.get();
    m_compileGroup.get()->templates.emplace_back(code);
    return int(m_compileGroup.get()->templates.size()) - 1;
}

ESCode *ESContext::cloneCode(const ESCode *code)
{
    auto copy = new ESCode;
    copy->length = code->length;
    // Capacity equals length, so a byte appended to the copy makes its arrays grow first. For an
    // empty unit one element is allocated while capacity stays 0.
    copy->capacity = code->length;
    copy->instructions = std::make_unique<quint8[]>(size_t(std::max(code->length, 1)));
    copy->lines = std::make_unique<qint32[]>(size_t(std::max(code->length, 1)));
    std::copy_n(code->instructions.get(), code->length, copy->instructions.get());
    std::copy_n(code->lines.get(), code->length, copy->lines.get());
    copy->numbers = code->numbers;
    copy->parameterCount = code->parameterCount;
    copy->localCount = code->localCount;
    copy->argumentsFlag = code->argumentsFlag;
    copy->needsActivation = code->needsActivation;
    copy->variables = code->variables;
    copy->atoms = code->atoms;
    // Only the pointers are copied, so the copy depends on the hold taken next to keep the nested
    // templates alive.
    copy->functions = code->functions;
    // A template knows its group through the plain pointer, and the copy takes a new hold on it; a
    // unit outside any group, such as a text's top level, shares the hold it already has.
    copy->templates = code->group ? ESCodeGroupHold(code->group) : code->templates;
    return copy;
}
