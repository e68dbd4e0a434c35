/*
 * Checks the text search with tables: a row of UTF-8 literals is turned into QStrings, run through
 * the search functions and compared with the answer it carries. A searching row first has its find
 * text and options built into a QRegularExpression, then that pattern is run over a single line
 * from a start index, so the outcome depends on both steps. Indexes count UTF-16 units, and -1
 * stands for no match. Later suites expand captures into a replacement, name the chosen options
 * and split wildcard lists. The tests share no state, so a row can be added or run alone.
 */
#include "foundation/findparameters.h"
#include "foundation/textsearch.h"

#include <gtest/gtest.h>

namespace {

// Unscoped with int beneath, so that the names can be or-ed straight into a row's int flags
// without casts.
enum : int {
    Rx = FindParameters::RegularExpression,
    Word = FindParameters::WholeWord,
    Case = FindParameters::MatchCase,
    Back = FindParameters::Backwards,
    Greedy = FindParameters::Greedy,
};

// ---- building and searching ---------------------------------------------------

struct FindCase
{
    // Becomes the googletest name through the lambda closing the table, so it must be unique in
    // the suite and hold only ASCII letters, digits and underscores.
    const char *name;
    const char *pattern;
    int flags;
    const char *line;
    int from;
    int expected;
    const char *matched; // "untouched" when nothing may be written
};

// googletest finds this by argument-dependent lookup, so it must stay in FindCase's namespace;
// without it a row would be shown as a dump of its bytes.
void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class FindRules : public ::testing::TestWithParam<FindCase>
{
};

// Whole words reject candidates that the pattern finds: in "id grid idx" backwards from 10, the id
// at 8 has an x after it and the one at 5 an r before it, so the answer is 0. An underscore
// belongs to a word here but é does not, although \w in an expression matches all of "été".
TEST_P(FindRules, FindsWhatTheOptionsSay)
{
    const FindCase &c = GetParam();
    FindParameters options;
    options.flags = c.flags;
    const QRegularExpression pattern = regExpFromFindString(QString::fromUtf8(c.pattern), options);
    // A marker, not an empty string, so that an output cleared by a failed search is told from one
    // left alone.
    QString matched = QStringLiteral("untouched");
    // A backward match must start at or before the start index but may run past it: "aa" in "aaa"
    // from 0 gives 0. Candidates may overlap, so from 2 the answer is 1, which a walk over
    // separate matches from the left would miss. A start inside a surrogate pair is allowed:
    // backwards from 3 in "😀😀x" finds the pair at 2.
    EXPECT_EQ(searchWithFindFlags(pattern, QString::fromUtf8(c.line), c.from, options, &matched),
              c.expected);
    EXPECT_EQ(matched, QString::fromUtf8(c.matched));
}

// The accepted syntax is wider than PCRE's own: \x0041 means A, where PCRE would read \x00 and
// then the text 41, so escapes are translated before compiling. {,3} reads as {0,3}, but a brace
// inside a class or after a backslash stays text. Matches of no length are not reported: x* in
// "abc" gives -1.
INSTANTIATE_TEST_SUITE_P(
    Search, FindRules,
    ::testing::Values(
        FindCase{"LiteralDotIsADot", "a.b", 0, "axb a.b", 0, 4, "a.b"},
        FindCase{"RegexDotIsAnyCharacter", "a.b", Rx, "axb a.b", 0, 0, "axb"},
        FindCase{"LiteralParentheses", "f(x)", 0, "y = f(x);", 0, 4, "f(x)"},
        FindCase{"LiteralComma", "a,b", 0, "(a,b)", 0, 1, "a,b"},
        FindCase{"LiteralBackslashAndBraces", "\\{,3}", 0, "x\\{,3}", 0, 1, "\\{,3}"},
        FindCase{"LiteralIgnoresCaseByDefault", "ABC", 0, "xabc", 0, 1, "abc"},
        FindCase{"MatchCaseTellsCaseApart", "ABC", Case, "xabc", 0, -1, "untouched"},
        FindCase{"RegexMinimalByDefault", "a.*b", Rx, "aXbYb", 0, 0, "aXb"},
        FindCase{"RegexGreedyWhenAsked", "a.*b", Rx | Greedy, "aXbYb", 0, 0, "aXbYb"},
        FindCase{"GreedyAloneKeepsLiteral", "a.*b", Greedy, "aXbYb a.*b", 0, 6, "a.*b"},
        FindCase{"OmittedMinimumIsZero", "a{,3}", Rx | Greedy, "aaaa", 0, 0, "aaa"},
        FindCase{"OpenRangeIsAtLeastZero", "ba{,}", Rx | Greedy, "baaa", 0, 0, "baaa"},
        FindCase{"BraceInClassStaysText", "[{,]", Rx, "x{", 0, 1, "{"},
        FindCase{"EscapedBraceStaysText", "\\{,2}", Rx, "a{,2}", 0, 1, "{,2}"},
        FindCase{"FourDigitHexEscape", "\\x0041", Rx | Case, "zA", 0, 1, "A"},
        FindCase{"OctalEscape", "\\0101", Rx | Case, "zA", 0, 1, "A"},
        FindCase{"HexEscapeInClass", "[\\x0041-\\x0043]+", Rx | Case | Greedy, "zABCD", 0, 1,
                 "ABC"},
        FindCase{"WordCharactersAreUnicode", "\\w+", Rx | Greedy, "(été)", 0, 1, "été"},
        FindCase{"InvalidPatternFindsNothing", "a(b", Rx, "a(b", 0, -1, "untouched"},
        FindCase{"CaretMatchesOnlyEmpty", "^", Rx, "abc", 0, -1, "untouched"},
        FindCase{"EmptyOnlyMatchFindsNothing", "x*", Rx, "abc", 0, -1, "untouched"},
        FindCase{"WholeWordSkipsInsideWord", "id", Word, "grid id", 0, 5, "id"},
        FindCase{"UnderscoreIsPartOfAWord", "id", Word, "_id", 0, -1, "untouched"},
        FindCase{"AccentedLetterIsABoundary", "id", Word, "éid", 0, 1, "id"},
        FindCase{"BackwardsFindsEarlierMatch", "abc", Back, "abcabc", 3, 3, "abc"},
        FindCase{"BackwardsStartsAtOrBefore", "abc", Back, "abcabc", 2, 0, "abc"},
        FindCase{"BackwardsFromZeroMissesLater", "bc", Back, "abcabc", 0, -1, "untouched"},
        FindCase{"BackwardsPastTheEndIsTheLine", "abc", Back, "abcabc", 99, 3, "abc"},
        FindCase{"BackwardsWholeWordSkipsRejected", "id", Back | Word, "id grid idx", 10, 0,
                 "id"},
        FindCase{"BackwardsFindsOverlappingLiteral", "aa", Back, "aaa", 2, 1, "aa"},
        FindCase{"BackwardsFindsOverlappingExpression", "a.a", Rx | Back, "aXaYa", 4, 2, "aYa"},
        FindCase{"BackwardsOverlapBeyondFromIsNotTaken", "aa", Back, "aaa", 0, 0, "aa"},
        FindCase{"BackwardsSurrogatePairs", "😀", Back, "😀😀x", 3, 2, "😀"},
        FindCase{"RejectedMatchBeforeSurrogatePair", "😀", Word, "a😀 😀", 0, 4, "😀"},
        FindCase{"StartInsideSurrogatePair", "x", 0, "😀x", 1, 2, "x"},
        FindCase{"FromMinusOneFindsNothing", "a", 0, "a", -1, -1, "untouched"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- counting -----------------------------------------------------------------

struct CountCase
{
    const char *name;
    const char *pattern;
    int flags;
    const char *line;
    int from;
    // Picks the side of the start index to count: in "a a a", forwards from 1 takes the matches at
    // 2 and 4, backwards from 2 those at 2 and 0.
    bool forwards;
    int expected;
};

class CountRules : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CountRules, CountsWhatTheSearchAccepts)
{
    const CountCase &c = GetParam();
    FindParameters options;
    options.flags = c.flags;
    EXPECT_EQ(countMatches(regExpFromFindString(QString::fromUtf8(c.pattern), options),
                           QString::fromUtf8(c.line), c.from, c.forwards, c.flags & Word),
              c.expected);
}

// Unlike the backward search, counting takes separate matches: "aa" in "aaaa" gives 2, not 3. A
// rejected candidate does not end the count: "id grid id_ id" passes over those at 5 and 8 and
// counts 0 and 12.
INSTANTIATE_TEST_SUITE_P(
    Search, CountRules,
    ::testing::Values(CountCase{"NoOverlap", "aa", 0, "aaaa", 0, true, 2},
                      CountCase{"FromMinusOne", "a", 0, "aaaa", -1, true, 0},
                      CountCase{"EmptyMatchesNotCounted", "x*", Rx, "abc", 0, true, 0},
                      CountCase{"WholeWordsOnly", "id", Word, "id grid id_ id", 0, true, 2},
                      CountCase{"FromTheMiddle", "a", 0, "a a a", 1, true, 2},
                      CountCase{"BackwardsAtOrBefore", "a", 0, "a a a", 2, false, 2},
                      CountCase{"InvalidPattern", "(", Rx, "(((", 0, true, 0},
                      CountCase{"PastRejectedSurrogatePair", "😀", Word, "a😀 😀 😀", 0, true, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- literal and expression searches agree ------------------------------------

// A find text without expression characters is searched as plain text; the
// same text wrapped in a group goes through the expression engine. Both must
// answer alike from every start, both ways, with and without whole words.
struct AgreementCase
{
    const char *name;
    const char *text;
    bool matchCase;
    const char *line;
};

class LiteralAgreesWithExpression : public ::testing::TestWithParam<AgreementCase>
{
};

TEST_P(LiteralAgreesWithExpression, FromEveryStartBothWays)
{
    const AgreementCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QString line = QString::fromUtf8(c.line);
    const QRegularExpression literal = buildFindRegExp(text, false, c.matchCase, false);
    // Wrapped after building, since parentheses in the find text itself would be escaped as
    // literals. Reusing the pattern and its options leaves the group as the one difference between
    // the two searches.
    const QRegularExpression grouped(QStringLiteral("(?:") + literal.pattern()
                                         + QLatin1Char(')'),
                                     literal.patternOptions());
    ASSERT_TRUE(grouped.isValid());
    // Two searches that both find nothing also agree, so hits are summed to keep a row from
    // passing without testing anything.
    int found = 0;
    // Runs one step beyond both ends and through the middle of surrogate pairs: a line of 10 units
    // is searched from -1 to 11, 13 starts in all.
    for (int from = -1; from <= line.size() + 1; ++from) {
        for (const bool forwards : {true, false}) {
            for (const bool wholeWords : {false, true}) {
                SCOPED_TRACE(testing::Message() << "from " << from << (forwards ? " forwards" : " backwards")
                                                << (wholeWords ? " whole words" : ""));
                QString literalText = QStringLiteral("untouched");
                QString groupedText = QStringLiteral("untouched");
                const int index = searchRegExp(literal, line, from, forwards, wholeWords, &literalText);
                EXPECT_EQ(index, searchRegExp(grouped, line, from, forwards, wholeWords, &groupedText));
                EXPECT_EQ(literalText, groupedText);
                EXPECT_EQ(countMatches(literal, line, from, forwards, wholeWords),
                          countMatches(grouped, line, from, forwards, wholeWords));
                found += index >= 0;
            }
        }
    }
    EXPECT_GT(found, 0) << "a row must find something somewhere";
}

// Rows need no expected index, since each search checks the other. The non-ASCII ones matter most
// where case is ignored: 𐐀 and 𐐨 are a case pair of two units each, so folding unit by unit would
// not bring them together.
INSTANTIATE_TEST_SUITE_P(
    Search, LiteralAgreesWithExpression,
    ::testing::Values(
        AgreementCase{"Word", "limit", false, "limit(x) + LIMIT + delimit + limit_ + Limit"},
        AgreementCase{"MatchCase", "Limit", true, "limit Limit LIMIT xLimit Limit"},
        AgreementCase{"Overlapping", "aa", false, "aaaa a aa"},
        AgreementCase{"EscapedCharacters", "f(x)[1].y{,2}|z^$*+?\\", false,
                      "f(x)[1].y{,2}|z^$*+?\\ and F(X)[1].Y{,2}|Z^$*+?\\"},
        AgreementCase{"SurrogatePairs", "😀x", false, "😀😀x 😀X a😀x"},
        AgreementCase{"SurrogatePairCase", "𐐀𐐁", false, "𐐨𐐩 𐐀𐐩 x𐐀𐐁"},
        AgreementCase{"SurrogatePairMatchCase", "𐐀", true, "𐐨 𐐀 𐐨𐐀"},
        AgreementCase{"KelvinSign", "k", false, "K k K"},
        AgreementCase{"LongS", "s", false, "ſ s S"},
        AgreementCase{"Sigma", "σ", false, "Σ ς σ"},
        AgreementCase{"DottedCapitalI", "i", false, "İ ı I i"},
        AgreementCase{"SharpS", "ß", false, "ẞ ß ss"},
        AgreementCase{"Accents", "été", false, "ÉTÉ été Été"},
        AgreementCase{"Spaces", "a b", false, " a b a  b A B"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- replacement captures -----------------------------------------------------

struct CaptureCase
{
    const char *name;
    const char *pattern;
    const char *line;
    const char *replacement;
    const char *expected;
};

class ExpandCaptures : public ::testing::TestWithParam<CaptureCase>
{
};

TEST_P(ExpandCaptures, ExpandsOnceLeftToRight)
{
    const CaptureCase &c = GetParam();
    const QRegularExpression pattern =
        buildFindRegExp(QString::fromUtf8(c.pattern), true, true, true);
    QRegularExpressionMatch match;
    // Stops the test on a miss, as the expansion below needs a real match; the text output is
    // declined with nullptr and the match object taken instead.
    ASSERT_GE(searchRegExp(pattern, QString::fromUtf8(c.line), 0, true, false, nullptr, &match),
              0);
    QString replacement = QString::fromUtf8(c.replacement);
    expandCaptures(match, replacement);
    EXPECT_EQ(replacement, QString::fromUtf8(c.expected));
}

// A reference is a backslash and a single digit, so \10 is group 1 followed by 0: 7 becomes 70. A
// doubled backslash is no escape: in \\1 the first stays as text and the second still starts \1,
// giving \42. Inserted text is not scanned again, so a captured "a\2" keeps its \2. Groups that
// took no part or do not exist give nothing, and other escapes or a final backslash stay as
// written.
INSTANTIATE_TEST_SUITE_P(
    Replace, ExpandCaptures,
    ::testing::Values(
        CaptureCase{"Group", "(\\d+)", "x42", "<\\1>", "<42>"},
        CaptureCase{"WholeMatch", "x(\\d)", "x42", "[\\0]", "[x4]"},
        CaptureCase{"DoubledBackslash", "(\\d+)", "x42", "\\\\1", "\\42"},
        CaptureCase{"CapturedEscapeStaysText", "(\\S+) (\\S+)", "a\\2 b", "\\2 \\1", "b a\\2"},
        CaptureCase{"TenIsOneThenZero", "(\\d)", "7", "\\10", "70"},
        CaptureCase{"AbsentGroupIsEmpty", "(a)|(b)", "b", "[\\1|\\2]", "[|b]"},
        CaptureCase{"GroupBeyondPatternIsEmpty", "(a)", "a", "\\5.", "."},
        CaptureCase{"OtherEscapesStay", "(a)", "a", "\\n\\t\\", "\\n\\t\\"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- options summary ----------------------------------------------------------

struct OptionsTextCase
{
    const char *name;
    int flags;
    const char *expected;
};

class OptionsText : public ::testing::TestWithParam<OptionsTextCase>
{
};

TEST_P(OptionsText, NamesTheChosenOptions)
{
    FindParameters parameters;
    parameters.flags = GetParam().flags;
    EXPECT_EQ(parameters.optionsText(), QString::fromUtf8(GetParam().expected));
}

// The summary has its own fixed order, whatever the order of the flags, and leaves out Greedy and
// Back, so an empty text does not prove that the flags are 0.
INSTANTIATE_TEST_SUITE_P(
    Find, OptionsText,
    ::testing::Values(
        OptionsTextCase{"None", 0, ""},
        OptionsTextCase{"CaseAndRegex", Rx | Case, "match case, regexp"},
        OptionsTextCase{"All", Rx | Word | Case | FindParameters::IncludeDependencies | Greedy,
                        "match case, whole word, regexp, dependencies"},
        OptionsTextCase{"GreedyNotNamed", Greedy | Back, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- wildcard lists -----------------------------------------------------------

struct WildcardCase
{
    const char *name;
    const char *pattern;
    // Number of patterns left once blank parts are dropped: "*.c; ;*.h" gives 2.
    int count;
    const char *text;
    bool matches;
};

class WildcardList : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(WildcardList, SplitsAndMatchesWholeTexts)
{
    const WildcardCase &c = GetParam();
    const QList<QRegularExpression> patterns = wildcardListFromPattern(QString::fromUtf8(c.pattern));
    EXPECT_EQ(patterns.size(), c.count);
    EXPECT_EQ(matchesAnyWildcard(patterns, QString::fromUtf8(c.text)), c.matches);
}

// Semicolons and spaces separate, commas do not: "*.c, *.h" splits into "*.c," and "*.h", so
// "main.c" fails while "main.c," matches. A list left empty matches nothing, not even an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Find, WildcardList,
    ::testing::Values(WildcardCase{"Semicolons", "*.c; *.h", 2, "main.h", true},
                      WildcardCase{"Spaces", "*.c *.h", 2, "main.c", true},
                      WildcardCase{"CommaStaysInPattern", "*.c, *.h", 2, "main.c", false},
                      WildcardCase{"CommaPatternMatchesItsText", "*.c, *.h", 2, "main.c,", true},
                      WildcardCase{"SingleSpace", " ", 0, " ", false},
                      WildcardCase{"Empty", "", 0, "", false},
                      WildcardCase{"BlankPartDropped", "*.c; ;*.h", 2, "", false},
                      WildcardCase{"IgnoresCase", "*.TXT", 1, "notes.txt", true},
                      WildcardCase{"StarSpansFolders", "*.TXT", 1, "/home/a/b/notes.txt", true},
                      WildcardCase{"WholeTextOnly", "*.c", 1, "main.cpp", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The tests above set just the flags of a fresh record and rely on the rest starting out empty.
TEST(FindParametersRecord, StartsEmpty)
{
    const FindParameters parameters;
    EXPECT_EQ(parameters.flags, 0);
    EXPECT_EQ(parameters.lookIn, 0);
    EXPECT_TRUE(parameters.findText.isEmpty() && parameters.replaceText.isEmpty()
                && parameters.fileTypes.isEmpty() && parameters.folder.isEmpty());
}

} // namespace
