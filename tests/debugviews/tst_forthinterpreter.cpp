/*
 * Runs Forth text through ForthInterpreter and checks what it leaves behind: the data stack, the
 * returned error text, the compile state and the words it can find. Tests of whole lines use a
 * helper that installs the console words, feeds one line at a time and renders the stack as text.
 * Stack cells and an open definition carry over from one line to the next within a test. Other
 * tests use a bare interpreter, a pcode node or a ForthException directly, to check the search
 * order, the rules for appending to a definition and the error messages.
 */
#include "debugviews/forthconsolewords.h"
#include "debugviews/forthentry.h"
#include "debugviews/forthinterpreter.h"
#include "debugviews/forthoutput.h"
#include "debugviews/pcode.h"
#include "debugviews/source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps errors and typed text apart, so a test can check that a message went to the error channel
// and not into the normal output.
class RecordingOutput : public ForthOutput
{
public:
    void error(const QString &text) override { errors.append(text); }
    void type(const QString &text) override { typed += text; }
    QStringList errors;
    QString typed;
};

// An interpreter with the console words, run one line at a time.
class Forth
{
public:
    Forth()
    {
        words.install(forth);
        forth.setOutput(&output);
    }
    // Returns the error text of the line, empty on success. The source lives on this function's
    // stack, so the interpreter must let go of it before the return. Nothing else is reset, which
    // lets a definition opened in one call be finished in the next.
    QString run(const QString &line)
    {
        StringSource source(line);
        forth.setSource(&source);
        const QString result = forth.interpret();
        forth.setSource(nullptr);
        return result;
    }
    // The data stack, bottom first, integers as numbers and floats with a
    // trailing "f".
    QString stack() const
    {
        QStringList texts;
        for (const ForthCell &cell : forth.stack())
            texts.append(cell.kind == ForthCell::Float
                                 ? QString::number(cell.floating) + QLatin1Char('f')
                                 : QString::number(cell.integer));
        return texts.join(QLatin1Char(' '));
    }

    // Members are destroyed in reverse order, so the words installed into the interpreter outlive
    // it.
    ForthConsoleWords words;
    ForthInterpreter forth;
    RecordingOutput output;
};

// One line of input with the stack and the error expected after it. The stack column uses the
// format of the helper's stack(), so a float ends in "f" and infinity reads "inff".
struct NumberRow
{
    const char *name;
    const char *line;
    const char *stack;
    const char *error;
};

class ForthNumbers : public testing::TestWithParam<NumberRow>
{
};

} // namespace

TEST_P(ForthNumbers, ConvertsWordsToNumbers)
{
    const NumberRow &row = GetParam();
    Forth f;
    // Qt treats a null and an empty QString as equal, so an empty error column matches either.
    EXPECT_EQ(f.run(QString::fromUtf8(row.line)), QString::fromUtf8(row.error));
    // The stack is compared after errors too: "1 XY 2" leaves 1, because the cell pushed before
    // the unknown word stays and the rest of the line is not run.
    EXPECT_EQ(f.stack(), QString::fromUtf8(row.stack));
}

// Interpreted integers keep their low 32 bits, read as signed: $80000000 becomes -2147483648 and
// $100000000 becomes 0. Decimal digits end at the first character that does not fit, so 12XY gives
// 12, but a point makes the whole word undefined. An exponent makes a float even without digits
// around it: 2E is 2 and E5 is 0. Integer division drops the remainder: 7 3 - 4 * 5 / is 16 / 5,
// which gives 3. A division by zero has already taken both operands, while an underflow leaves the
// single cell in place.
INSTANTIATE_TEST_SUITE_P(
        Words, ForthNumbers,
        testing::Values(
                NumberRow { "Prefixes", "$1F %11 -#9 +7", "31 3 -9 7", "" },
                NumberRow { "MorePrefixes", "$ff %101 #42 -$10", "255 5 42 -16", "" },
                NumberRow { "InterpretedKeeps32Bits", "$80000000", "-2147483648", "" },
                NumberRow { "AllOnesIsMinusOne", "$FFFFFFFF", "-1", "" },
                NumberRow { "TwoToThe32IsZero", "$100000000", "0", "" },
                NumberRow { "TrailingLettersIgnored", "12XY", "12", "" },
                NumberRow { "CommaEndsTheNumber", "1,5E2", "1", "" },
                NumberRow { "Exponent", "1E2", "100f", "" },
                NumberRow { "BareExponent", "2E", "2f", "" },
                NumberRow { "NegativeExponent", "1e-3", "0.001f", "" },
                NumberRow { "ExponentWithoutDigits", "E5", "0f", "" },
                NumberRow { "PastTheLargestDoubleIsInfinity", "1e999", "inff", "" },
                NumberRow { "NegativePastTheLargestDouble", "-1e999", "-inff", "" },
                NumberRow { "BelowTheSmallestDoubleIsZero", "1e-999", "0f", "" },
                NumberRow { "HexWithoutDigits", "$G", "", "undefined word: $G" },
                NumberRow { "Point", "1.5", "", "undefined word: 1.5" },
                NumberRow { "TwoPoints", "1.5.6", "", "undefined word: 1.5.6" },
                NumberRow { "SignAfterPrefix", "$-10", "", "undefined word: $-10" },
                NumberRow { "StopsAtTheFirstError", "1 XY 2", "1", "undefined word: XY" },
                NumberRow { "Blanks", "   \t  ", "", "" },
                NumberRow { "Empty", "", "", "" },
                NumberRow { "Arithmetic", "7 3 - 4 * 5 /", "3", "" },
                NumberRow { "SwapDupDrop", "1 2 SWAP DUP DROP", "2 1", "" },
                NumberRow { "MixedArithmetic", "1 1E0 +", "2f", "" },
                NumberRow { "DivideByZero", "1 0 /", "", "divide by zero" },
                NumberRow { "Underflow", "1 +", "1", "stack underflow" },
                NumberRow { "LowerCaseWords", "2 dup *", "4", "" },
                NumberRow { "SemicolonWhileInterpreting", ";", "",
                            "interpreting a compile-only word: ;" }),
        [](const testing::TestParamInfo<NumberRow> &info) { return info.param.name; });

// The same $80000000 that gives -2147483648 when interpreted must stay 2147483648 when compiled
// into a definition, and $100000000 must not shrink to 0.
TEST(ForthInterpreter, CompiledLiteralsKeepAll64Bits)
{
    Forth f;
    EXPECT_EQ(f.run(": BIG $80000000 $100000000 ; BIG"), QString());
    EXPECT_EQ(f.stack(), "2147483648 4294967296");
}

TEST(ForthInterpreter, DefinitionsSpanLinesAndRun)
{
    Forth f;
    EXPECT_EQ(f.run(": SQ DUP"), QString());
    // A nonzero state at the end of the line means the definition is still open, so the next line
    // is compiled into it until the semicolon returns the state to 0.
    EXPECT_NE(f.forth.state(), 0);
    EXPECT_EQ(f.run("* ;"), QString());
    EXPECT_EQ(f.forth.state(), 0);
    EXPECT_EQ(f.run("7 SQ ."), QString());
    EXPECT_EQ(f.output.typed, "49 ");
    EXPECT_EQ(f.stack(), "");
}

TEST(ForthInterpreter, ErrorWhileCompilingReturnsToInterpreting)
{
    Forth f;
    f.run("5");
    // The rest of the line is dropped along with the definition. Were it interpreted after the
    // error, the 2 would land on the stack and the semicolon would raise a second error.
    EXPECT_EQ(f.run(": BAD 1 NOPE 2 ;"), "undefined word: NOPE");
    EXPECT_EQ(f.forth.state(), 0);
    EXPECT_EQ(f.forth.currentDefinition(), nullptr);
    EXPECT_EQ(f.output.errors, QStringList { "undefined word: NOPE" });
    // The stack keeps what it had; the unfinished word was never entered.
    EXPECT_EQ(f.stack(), "5");
    EXPECT_EQ(f.run("BAD"), "undefined word: BAD");
}

// Fills the stack exactly, then pushes once more. The refused push must leave the depth at 512,
// neither growing the stack nor losing a cell.
TEST(ForthInterpreter, StackHolds512Cells)
{
    Forth f;
    QString line;
    for (int i = 0; i < 512; ++i)
        line += QStringLiteral("1 ");
    EXPECT_EQ(f.run(line), QString());
    EXPECT_EQ(f.forth.depth(), 512);
    EXPECT_EQ(f.run("2"), "stack overflow");
    EXPECT_EQ(f.forth.depth(), 512);
}

// Guards against fixed-size buffers for words and lines. The definition takes 207 characters, 28
// rounds of "1 DROP " bring the line to 403, and the 200-character name at its end makes 603. A
// name or line cut short would make that last word undefined or lose it, and the 3 would be
// missing.
TEST(ForthInterpreter, LongWordsAndLinesAreReadWhole)
{
    Forth f;
    const QString longName = QString(200, QLatin1Char('W'));
    QString line = QStringLiteral(": ") + longName + QStringLiteral(" 3 ; ");
    while (line.size() < 400)
        line += QStringLiteral("1 DROP ");
    line += longName;
    EXPECT_EQ(f.run(line), QString());
    EXPECT_EQ(f.stack(), "3");
    // A number far beyond 64 bits must be accepted without an error; the value it leaves is not
    // checked.
    EXPECT_EQ(f.run(QString(300, QLatin1Char('9'))), QString());
}

// With no word list installed the lookup of "-" fails, and a sign without digits does not pass as
// a number, so nothing is pushed.
TEST(ForthInterpreter, WithoutWordsALoneMinusIsUndefined)
{
    ForthInterpreter forth;
    StringSource source(QStringLiteral("-"));
    forth.setSource(&source);
    EXPECT_EQ(forth.interpret(), "undefined word: -");
    EXPECT_EQ(forth.depth(), 0);
}

// A name mapped to null counts as not found in that list, so the search carries on to the list
// holding the real entry. A name in neither list gives null.
TEST(ForthInterpreter, NullEntryDoesNotHideALaterWordList)
{
    ForthInterpreter forth;
    ForthEntry word(QStringLiteral("FOO"));
    const ForthWordList first { { QStringLiteral("FOO"), &word } };
    const ForthWordList second { { QStringLiteral("FOO"), nullptr } };
    forth.addWordList(&first);
    forth.addWordList(&second);
    EXPECT_EQ(forth.findWord(QStringLiteral("FOO")), &word);
    EXPECT_EQ(forth.findWord(QStringLiteral("BAR")), nullptr);
}

TEST(ForthInterpreter, SearchOrderHoldsEightLists)
{
    ForthInterpreter forth;
    const ForthWordList list;
    // The same list may be added repeatedly and takes a place each time, which is enough to fill
    // the search order.
    for (int i = 0; i < ForthInterpreter::SearchOrderSize; ++i)
        forth.addWordList(&list);
    try {
        forth.addWordList(&list);
        // Reached if the ninth list is accepted; FAIL also returns from the test.
        FAIL() << "a ninth list was added";
    } catch (const ForthException &exception) {
        EXPECT_EQ(forthErrorText(exception), "search order overflow");
    }
}

// Appending is refused in two cases with different messages: when there is no current definition,
// and when the current one is sealed. The second message carries the definition's name.
TEST(ForthInterpreter, AppendingNeedsAnOpenDefinition)
{
    ForthInterpreter forth;
    try {
        appendToDefinition(forth, std::make_unique<PLiteralChild>(ForthCell::fromInteger(1)));
        FAIL();
    } catch (const ForthException &exception) {
        EXPECT_EQ(forthErrorText(exception), "no current definition");
    }
    ForthColonDefinition definition(QStringLiteral("DONE"));
    // Sealed by hand, so the check is reached without compiling a word first.
    definition.sealed = true;
    forth.setCurrentDefinition(&definition);
    try {
        appendToDefinition(forth, std::make_unique<PLiteralChild>(ForthCell::fromInteger(1)));
        FAIL();
    } catch (const ForthException &exception) {
        EXPECT_EQ(forthErrorText(exception), "sealed definition: DONE");
    }
}

namespace {

struct ErrorRow
{
    const char *name;
    int code;
    // Null selects the ForthException constructor that takes the code alone, which is not the same
    // case as an empty text.
    const char *text;
    const char *message;
};

class ForthErrorText : public testing::TestWithParam<ErrorRow>
{
};

} // namespace

TEST_P(ForthErrorText, MakesTheMessage)
{
    const ErrorRow &row = GetParam();
    const ForthException exception = row.text ? ForthException(row.code, QString::fromUtf8(row.text))
                                              : ForthException(row.code);
    EXPECT_EQ(forthErrorText(exception), QString::fromUtf8(row.message));
}

// A known code gives its fixed message, with any text added after a colon: -13 with XY reads
// "undefined word: XY". Code -2 is different, as its text is the whole message. An unknown code is
// printed as a number before "THROW undefined", with the text again after a colon.
INSTANTIATE_TEST_SUITE_P(
        Codes, ForthErrorText,
        testing::Values(ErrorRow { "UnknownCode", -42, nullptr, "-42 THROW undefined" },
                        ErrorRow { "UnknownCodeWithText", 7, "x", "7 THROW undefined: x" },
                        ErrorRow { "NoStore", -268, "RAM", "no store method defined: RAM" },
                        ErrorRow { "AbortWithText", -2, "bye", "bye" },
                        ErrorRow { "AbortAlone", -1, nullptr, "abort thrown" },
                        ErrorRow { "Underflow", -3, nullptr, "stack underflow" },
                        ErrorRow { "Overflow", -4, nullptr, "stack overflow" },
                        ErrorRow { "Undefined", -13, "XY", "undefined word: XY" },
                        ErrorRow { "HostExecution", -265, "N",
                                   "host execution of this word not supported: N" }),
        [](const testing::TestParamInfo<ErrorRow> &info) { return info.param.name; });

TEST(ForthNode, BaseOperationsThrowTheirErrors)
{
    ForthInterpreter forth;
    pcode node(QStringLiteral("RAM"));
    // Turns a call into the text of the ForthException it throws. A call that returns normally
    // yields "nothing thrown", so a missing exception shows up as a plain text mismatch in the
    // check.
    const auto message = [](auto &&call) {
        try {
            call();
        } catch (const ForthException &exception) {
            return forthErrorText(exception);
        }
        return QStringLiteral("nothing thrown");
    };
    EXPECT_EQ(message([&] { node.execute(forth); }),
              "host execution of this word not supported: RAM");
    EXPECT_EQ(message([&] { node.pfa(); }), "RAMdoes not have a PFA");
    EXPECT_EQ(message([&] { node.cfa(); }), "no CFA");
    EXPECT_EQ(message([&] { node.store(forth, ForthCell()); }), "no store method defined: RAM");
}
