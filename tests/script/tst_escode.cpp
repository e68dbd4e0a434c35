// Code units assembled by hand: the listing format of every operand kind, the
// machine on small units, cloning, and the machine's guards.
#include "script/esatom.h"
#include "script/escode.h"
#include "script/escontext.h"
#include "script/esexception.h"
#include "script/esobject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Operands take two bytes, high byte first: 0x1a is stored as 00 1a. Bits above the lower sixteen
// are lost.
void appendOperand(ESCode &code, int value)
{
    code.appendByte(quint8(value >> 8), 1);
    code.appendByte(quint8(value & 0xFF), 1);
}

class CodeUnits : public ::testing::Test
{
protected:
    std::unique_ptr<ESContext> context{initializeContext(nullptr)};
};

TEST_F(CodeUnits, ListingOffsetIsFourHexDigitsColonTwoBlanks)
{
    ESCode code;
    // Twenty-six instructions of one byte each put RETU at offset 26, which is 001a in
    // hexadecimal.
    for (int i = 0; i < 26; ++i)
        code.appendByte(OpUndefined, 1);
    code.appendByte(OpRetU, 1);
    EXPECT_EQ(instructionText(context->globalObject(), &code, 26), QStringLiteral("001a:  RETU"));
    EXPECT_EQ(instructionText(context->globalObject(), &code, 0), QStringLiteral("0000:  UNDEFINED"));
}

TEST_F(CodeUnits, ListingOfEveryOperandKind)
{
    ESObject *global = context->globalObject();
    global->appendProperty(internName(QStringLiteral("gv")), 0, ESValue());
    // The global object may already hold other properties, so the index of the new one is computed
    // and later filled into the expected text.
    const int slot = int(global->properties.size()) - 1;
    ESCode code;
    // Parameters come before locals in this list, yet each kind is numbered from 0: operand 0
    // means pa for GETA and lo for GETLM.
    code.variables.append(PropertyEntry{internName(QStringLiteral("pa")), PropertyEntry::Parameter, ESValue()});
    code.variables.append(PropertyEntry{internName(QStringLiteral("lo")), 6, ESValue()});
    code.parameterCount = 1;
    code.localCount = 1;
    code.appendByte(OpNum, 1);
    appendOperand(code, code.addNumber(2.5));
    code.appendByte(OpStr, 1);
    appendOperand(code, code.addAtom(internName(QStringLiteral("text"))));
    code.appendByte(OpGetG, 1);
    appendOperand(code, slot);
    code.appendByte(OpGetA, 1);
    appendOperand(code, 0);
    code.appendByte(OpGetLM, 1);
    appendOperand(code, 0);
    code.appendByte(OpMkArray, 1);
    appendOperand(code, 3);
    // Jump operands are absolute offsets in the unit, not distances; 001a is where CALLF starts.
    code.appendByte(OpJLt, 1);
    appendOperand(code, 0x1a);
    // Calls carry two operands, the callee and the argument count, which makes five bytes: from
    // 0015 the next instruction is at 001a.
    code.appendByte(OpCallG, 1);
    appendOperand(code, slot);
    appendOperand(code, 2);
    code.appendByte(OpCallF, 1);
    appendOperand(code, code.addAtom(internName(QStringLiteral("m"))));
    appendOperand(code, 1);
    code.appendByte(OpCallL, 1);
    appendOperand(code, 0);
    appendOperand(code, 0);
    // This opcode and the value 200 are listed with an empty name, and each still advances the
    // offset by one byte.
    code.appendByte(OpNIdentity, 1);
    code.appendByte(200, 1);
    code.appendByte(OpRetU, 1);
    const QString expected = QStringLiteral(
        "\n\n0000:  NUM\t2.5\n0003:  STR\ttext\n0006:  GETG\tgv [idx=%1]\n0009:  GETA\tpa\n000c:  GETLM\tlo\n"
        "000f:  MKARRAY\t#3\n0012:  JLT\t001a\n0015:  CALLG\tgv [idx=%1], #2\n001a:  CALLF\tm, #1\n"
        "001f:  CALLL\tlo, #0\n0024:  \n0025:  \n0026:  RETU").arg(slot);
    EXPECT_EQ(codeListing(global, &code), expected);
    EXPECT_EQ(instructionLength(OpCallG), 5);
    EXPECT_EQ(instructionLength(OpGetG), 3);
    EXPECT_EQ(instructionLength(OpAdd), 1);
}

// The pool finds entries by numeric equality. Since -0.0 equals 0.0, both share index 0 and the
// sign is not kept; NaN never equals itself, so each one is added anew, at 1 and 2. The first 7
// therefore gets 3, and the second finds it there.
TEST_F(CodeUnits, NumberPoolSharesZerosAndNeverFindsNaN)
{
    ESCode code;
    EXPECT_EQ(code.addNumber(0.0), 0);
    EXPECT_EQ(code.addNumber(-0.0), 0);
    EXPECT_EQ(code.addNumber(qQNaN()), 1);
    EXPECT_EQ(code.addNumber(qQNaN()), 2);
    EXPECT_EQ(code.addNumber(7), 3);
    EXPECT_EQ(code.addNumber(7), 3);
}

TEST_F(CodeUnits, OnePlusTwo)
{
    ESCode code;
    code.appendByte(OpNum1, 1);
    code.appendByte(OpNum2, 1);
    code.appendByte(OpAdd, 1);
    code.appendByte(OpRet, 1);
    const int top = context->stackTop();
    context->execute(&code);
    ASSERT_TRUE(context->accumulator().isNumber());
    EXPECT_EQ(context->accumulator().number, 3.0);
    // A return leaves one entry above where the unit started.
    EXPECT_EQ(context->stackTop(), top + 1);
}

TEST_F(CodeUnits, CloneIsIndependent)
{
    ESCode code;
    code.appendByte(OpNum4, 7);
    code.appendByte(OpRet, 8);
    code.addNumber(1.5);
    code.addAtom(internName(QStringLiteral("n")));
    std::unique_ptr<ESCode> clone(context->cloneCode(&code));
    // Changing the original after cloning shows whether the clone has its own instruction bytes;
    // it must still hold OpNum4.
    code.instructions[0] = OpNum3;
    ASSERT_EQ(clone->length, 2);
    EXPECT_EQ(clone->instructions[0], OpNum4);
    EXPECT_EQ(clone->lineAt(1), 8);
    EXPECT_EQ(clone->numbers, code.numbers);
    EXPECT_EQ(clone->atoms, code.atoms);
}

TEST_F(CodeUnits, UnknownOpcodeIsAnError)
{
    ESCode code;
    // Although OpInc has a name, execute() must throw for it; the unit has no further instruction
    // to run.
    code.appendByte(OpInc, 1);
    EXPECT_THROW(context->execute(&code), ESException);
}

class StoppingContext : public ESContext
{
public:
    // True for the first 999 calls and false from the 1000th on.
    bool poll() override { return ++m_polls < 1000; }
    int m_polls = 0;
};

TEST(CodeUnitPoll, FalsePollStopsAnEndlessJump)
{
    // The unique_ptr below owns the context; this pointer is kept to read the counter.
    auto *stopping = new StoppingContext;
    std::unique_ptr<ESContext> context(initializeContext(stopping));
    ESCode code;
    // The jump targets offset 0, its own position, so the unit can end only when poll() returns
    // false.
    code.appendByte(OpJ, 1);
    appendOperand(code, 0);
    const int top = context->stackTop();
    context->execute(&code);
    EXPECT_GE(stopping->m_polls, 1000);
    // Stopped units leave the shape of a return of undefined.
    EXPECT_EQ(context->stackTop(), top + 1);
    EXPECT_TRUE(context->accumulator().isUndefined());
}

} // namespace
