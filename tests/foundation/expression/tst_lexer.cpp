/*
 * Feeds text to CStyleLexer and checks what comes out of its pull interface: setText reads the
 * first token at once, currentKind, currentText and tokenName describe it, and next replaces it
 * until TOKEN_EOL. Text that fits no token raises ParserException, from setText when it comes
 * first and from next when it comes later. Tables supply the plain cases, while two subclasses
 * override expandIdentifier and scanBuiltin to reach identifier expansion and the regular
 * expressions behind the scanner.
 */
#include "foundation/expression/cstylelexer.h"
#include "foundation/parserexception.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An expected token; the text is the exact source spelling, so a string literal includes its
// quotes.
struct Token
{
    int kind;
    const char *text;
};

struct LexerCase
{
    const char *name;
    const char *input;
    std::vector<Token> tokens; // up to, not including, TOKEN_EOL
};

// GoogleTest picks this up by argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const LexerCase &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<std::pair<QByteArray, QString>> readAll(Lexer &lexer, const QString &text)
{
    std::vector<std::pair<QByteArray, QString>> tokens;
    lexer.setText(text);
    // The guard bounds a lexer that stops advancing: the loop then ends with 10000 tokens and the
    // size check fails, where otherwise the test would hang.
    for (int guard = 0; lexer.currentKind() != TOKEN_EOL && guard < 10000; ++guard) {
        // Name and text must be taken before next(), which replaces the current token.
        tokens.emplace_back(lexer.tokenName(), lexer.currentText());
        lexer.next();
    }
    return tokens;
}

class LexerTokens : public ::testing::TestWithParam<LexerCase> {};

TEST_P(LexerTokens, CutsTextIntoTokens)
{
    const LexerCase &c = GetParam();
    CStyleLexer lexer;
    const auto tokens = readAll(lexer, QString::fromUtf8(c.input));
    // An assertion, not an expectation, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Comparing names rather than numeric kinds lets a failure show which token was read.
        EXPECT_EQ(tokens[i].first, Lexer::tokenName(c.tokens[i].kind)) << "token " << i;
        EXPECT_EQ(tokens[i].second, QString::fromUtf8(c.tokens[i].text)) << "token " << i;
    }
}

// The longest operator wins, so ">>>=" is one token and "&&&" is "&&" then "&". A float needs
// digits on both sides of the dot: "1." and ".5" each give two tokens. There is no exponent form,
// so "1e5" ends the number before "e5". A number also ends at the first digit its base lacks, as
// "0b12" does at the 2, yet "0x" without digits still counts as a hexadecimal integer.
INSTANTIATE_TEST_SUITE_P(
        Table, LexerTokens,
        ::testing::Values(
                LexerCase{"empty", "", {}},
                LexerCase{"white_space_only", " \t\n ", {}},
                LexerCase{"plus_assign", "a+=1", {{TOKEN_IDENT, "a"}, {TOKEN_PLUS_ASSIGN, "+="}, {TOKEN_INTEGER, "1"}}},
                LexerCase{"arithmetic_shift_assign", "a>>>=b", {{TOKEN_IDENT, "a"}, {TOKEN_ARSHIFT_ASSIGN, ">>>="}, {TOKEN_IDENT, "b"}}},
                LexerCase{"decrement_greater", "a-->b", {{TOKEN_IDENT, "a"}, {TOKEN_DECREMENT, "--"}, {TOKEN_GT, ">"}, {TOKEN_IDENT, "b"}}},
                LexerCase{"float", "1.5", {{TOKEN_FLOAT, "1.5"}}},
                LexerCase{"integer_dot", "1.", {{TOKEN_INTEGER, "1"}, {TOKEN_DOT, "."}}},
                LexerCase{"dot_integer", ".5", {{TOKEN_DOT, "."}, {TOKEN_INTEGER, "5"}}},
                LexerCase{"no_exponent", "1e5", {{TOKEN_INTEGER, "1"}, {TOKEN_IDENT, "e5"}}},
                LexerCase{"hex_without_digits", "0x", {{TOKEN_HEXINTEGER, "0x"}}},
                LexerCase{"binary_stops_at_two", "0b12", {{TOKEN_BININTEGER, "0b1"}, {TOKEN_INTEGER, "2"}}},
                LexerCase{"integer_suffix", "10UL", {{TOKEN_INTEGER, "10UL"}}},
                LexerCase{"register_alone", "@", {{TOKEN_REGISTER, "@"}}},
                LexerCase{"register", "@r0", {{TOKEN_REGISTER, "@r0"}}},
                LexerCase{"string_across_lines", "\"a\nb\" x", {{TOKEN_STRING, "\"a\nb\""}, {TOKEN_IDENT, "x"}}},
                LexerCase{"scope_and_colon", "a::b:c", {{TOKEN_IDENT, "a"}, {TOKEN_COLONCOLON, "::"}, {TOKEN_IDENT, "b"}, {TOKEN_COLON, ":"}, {TOKEN_IDENT, "c"}}},
                LexerCase{"not_equal_and_not", "!=!", {{TOKEN_NE, "!="}, {TOKEN_LOGNOT, "!"}}},
                LexerCase{"logical_and_bit_and", "&&&", {{TOKEN_LOGAND, "&&"}, {TOKEN_BITAND, "&"}}},
                LexerCase{"dollar_identifier", "$x_1", {{TOKEN_IDENT, "$x_1"}}},
                LexerCase{"comma_assign", ",=", {{TOKEN_COMMA, ","}, {TOKEN_ASSIGN, "="}}},
                LexerCase{"pointsat", "p->q", {{TOKEN_IDENT, "p"}, {TOKEN_POINTSAT, "->"}, {TOKEN_IDENT, "q"}}}),
        [](const auto &info) { return std::string(info.param.name); });

// A higher number binds tighter, from 9 for "*" down to -4 for ",". An identifier and the end of
// the text both give 10, above the operators tried here.
TEST(Lexer, PrecedenceOfOperators)
{
    CStyleLexer lexer;
    lexer.setText(QStringLiteral("*"));
    EXPECT_EQ(lexer.currentPrecedence(), 9);
    lexer.setText(QStringLiteral("||"));
    EXPECT_EQ(lexer.currentPrecedence(), 0);
    lexer.setText(QStringLiteral(","));
    EXPECT_EQ(lexer.currentPrecedence(), -4);
    lexer.setText(QStringLiteral("x"));
    EXPECT_EQ(lexer.currentPrecedence(), 10);
    lexer.next();
    EXPECT_EQ(lexer.currentKind(), TOKEN_EOL);
    EXPECT_EQ(lexer.currentPrecedence(), 10);
}

// The message holds a fixed prefix and then the whole rest of the text, starting at the character
// that could not be read.
struct UnrecognisedCase
{
    const char *name;
    const char *input;
    const char *message;
};

void PrintTo(const UnrecognisedCase &c, std::ostream *os)
{
    *os << c.name;
}

class LexerUnrecognised : public ::testing::TestWithParam<UnrecognisedCase> {};

// Depending on the case the exception leaves readAll from setText or from next. "'c'" fails on its
// first character, whereas "1 ? 2 : 3" first yields the 1 and fails on the following step.
TEST_P(LexerUnrecognised, RaisesWithRestOfText)
{
    const UnrecognisedCase &c = GetParam();
    CStyleLexer lexer;
    try {
        readAll(lexer, QString::fromUtf8(c.input));
        // Reached when the whole text was read without an error; FAIL records that and returns
        // from the test.
        FAIL() << "no exception";
    } catch (const ParserException &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
}

// Blanks before the bad character are skipped and do not show in the message. An unclosed string
// is reported from its opening quote, not from the end of the text.
INSTANTIATE_TEST_SUITE_P(
        Table, LexerUnrecognised,
        ::testing::Values(
                UnrecognisedCase{"question_mark", "1 ? 2 : 3", "unrecognised token: ? 2 : 3"},
                UnrecognisedCase{"hash", "a #b", "unrecognised token: #b"},
                UnrecognisedCase{"quote", "'c'", "unrecognised token: 'c'"},
                UnrecognisedCase{"backquote", "x`", "unrecognised token: `"},
                UnrecognisedCase{"unclosed_string", "1 + \"abc", "unrecognised token: \"abc"}),
        [](const auto &info) { return std::string(info.param.name); });

// Expands identifiers by a fixed map, as a preprocessor lexer would.
class ExpandingLexer : public CStyleLexer
{
public:
    explicit ExpandingLexer(QHash<QString, QString> map) : m_map(std::move(map)) {}
    // A name missing from the map gives a null string, which the lexer treats as "no expansion".
    QString expandIdentifier(const QString &name) override { return m_map.value(name); }

private:
    QHash<QString, QString> m_map;
};

// The replacement is plain text without added parentheses: "y*3" is read as 1 + 2 * 3, five
// tokens, so the multiplication takes the 2 alone.
TEST(Lexer, ExpansionIsReadInPlaceOfIdentifier)
{
    ExpandingLexer lexer({ { QStringLiteral("y"), QStringLiteral("1 + 2") } });
    const auto tokens = readAll(lexer, QStringLiteral("y*3"));
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].first, "TOKEN_INTEGER");
    EXPECT_EQ(tokens[1].first, "TOKEN_PLUS");
    EXPECT_EQ(tokens[2].first, "TOKEN_INTEGER");
    EXPECT_EQ(tokens[3].first, "TOKEN_STAR");
    EXPECT_EQ(tokens[4].first, "TOKEN_INTEGER");
}

// Both an expansion equal to the name and an empty one leave the identifier standing. In
// particular an empty expansion does not delete the name from the text.
TEST(Lexer, IdentityAndEmptyExpansionKeepIdentifier)
{
    ExpandingLexer lexer({ { QStringLiteral("x"), QStringLiteral("x") },
                           { QStringLiteral("z"), QString() } });
    const auto tokens = readAll(lexer, QStringLiteral("x z"));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].first, "TOKEN_IDENT");
    EXPECT_EQ(tokens[1].first, "TOKEN_IDENT");
}

// The text grows from x to x+1, x+1+1 and so on. After 100 expansions the x is accepted as an
// identifier, which leaves 1 + 2 * 100 = 201 tokens. Without the limit the first token would never
// be found.
TEST(Lexer, SelfReferringExpansionStopsAfterHundred)
{
    ExpandingLexer lexer({ { QStringLiteral("x"), QStringLiteral("x+1") } });
    const auto tokens = readAll(lexer, QStringLiteral("x"));
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].first, "TOKEN_IDENT");
    EXPECT_EQ(tokens[0].second, QStringLiteral("x"));
    // every nested expansion leaves its "+1" behind
    EXPECT_EQ(tokens.size(), 1u + 2u * 100u);
}

// Two blanks and "ab" put the position at 4; the next blank and "+" move it to 6. Leading blanks
// count, trailing ones are not yet consumed.
TEST(Lexer, PositionIsBehindCurrentToken)
{
    CStyleLexer lexer;
    lexer.setText(QStringLiteral("  ab + 1"));
    EXPECT_EQ(lexer.position(), 4);
    lexer.next();
    EXPECT_EQ(lexer.position(), 6);
}

// The same object is used again after the exception, so setText must drop whatever the failed read
// left behind.
TEST(Lexer, SetTextStartsAfreshAfterError)
{
    CStyleLexer lexer;
    EXPECT_THROW(lexer.setText(QStringLiteral("#")), ParserException);
    lexer.setText(QStringLiteral("7"));
    EXPECT_EQ(lexer.currentKind(), TOKEN_INTEGER);
}

// The table's regular expressions alone, without the hand-written scanner.
class TableOnlyLexer : public CStyleLexer
{
protected:
    // The -1 reports that nothing was scanned, which sends the lexer on to the expressions.
    int scanBuiltin(QStringView, qsizetype *) const override { return -1; }
};

// Kind, text and precedence of every token, or the error that stopped it.
QStringList tokensWithPrecedence(Lexer &lexer, const QString &text)
{
    // The error is appended behind the tokens already read, so two lexers must agree on the point
    // of failure as well as on the message.
    QStringList out;
    try {
        lexer.setText(text);
        for (int guard = 0; lexer.currentKind() != TOKEN_EOL && guard < 1000; ++guard) {
            out << QString::fromLatin1(lexer.tokenName()) + QLatin1Char(' ') + lexer.currentText()
                    + QLatin1Char(' ') + QString::number(lexer.currentPrecedence());
            lexer.next();
        }
    } catch (const ParserException &e) {
        out << QStringLiteral("error ") + e.message();
    }
    return out;
}

// Random texts go through both lexers, and the table serves as the reference for the scanner. A
// change to one of them has to be matched in the other.
TEST(Lexer, ScannerCutsLikeTheTable)
{
    // Every character class of the table, Unicode digits and blanks, and
    // characters no token takes.
    const QString alphabet = QStringLiteral("0123456789abfxXULul_$@.\"+-*/%<>=!&|^~:;,()[]{}? \t\u00A0\u0660\u0669"
                                            "\u180E\u0085\u2028\u00E9`")
        + QString::fromUcs4(U"\U0001D7CE");
    CStyleLexer scanner;
    TableOnlyLexer table;
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(45);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // bounded(12) yields 0 to 11, hence lengths of 1 to 12 picks.
        const int length = 1 + int(rng.bounded(12));
        for (int i = 0; i < length; ++i) {
            const qsizetype at = rng.bounded(alphabet.size());
            // The last character of the alphabet occupies two UTF-16 units. Hitting either half
            // appends the whole pair, so the texts hold no lone surrogate.
            if (alphabet.at(at).isSurrogate())
                text += QString::fromUcs4(U"\U0001D7CE");
            else
                text += alphabet.at(at);
        }
        ASSERT_EQ(tokensWithPrecedence(scanner, text), tokensWithPrecedence(table, text)) << qPrintable(text);
    }
}

} // namespace
