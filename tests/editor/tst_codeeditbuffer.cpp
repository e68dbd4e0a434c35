/*
 * Runs the editor's line buffer against a plain list and against tables of fixed cases. In the
 * random test a seeded script picks the edits, both sides get the same ones, and the two are
 * compared after each step. The list keeps only text and marks, so parser states are worked out
 * afresh by walking it from the top. Other tests give the buffer a parser that logs its lines,
 * which shows how far a sweep went. The last test uses a registry shared through static calls and
 * has to take its own entries out again.
 */
#include "editor/codeeditbuffer.h"

#include "editortestsupport.h"
#include "testparsers.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

namespace {

using CodeeditbufferPos = CodeEditBufferPosition;
using editortest::fill;
using editortest::textsOf;

// The plain list the block buffer must behave like, written straight from
// the rules of the line buffer.
struct ReferenceLine
{
    QString text;
    // Holds only the marks set through setFlags; the block markers are not modelled and expectSame
    // masks them off.
    int flags = 0;
};

struct Reference
{
    std::vector<ReferenceLine> lines;

    int size() const { return int(lines.size()); }
    QString textOf(int n) const { return n >= 0 && n < size() ? lines[n].text : QString(); }

    int longest() const
    {
        int longest = 0;
        for (const ReferenceLine &l : lines)
            longest = std::max(longest, int(l.text.size()));
        return longest;
    }

    // The index equal to size() adds a line; -1 or anything larger is ignored. With three lines, 3
    // appends and 4 does nothing.
    void setLine(int n, const QString &text)
    {
        if (n == size())
            lines.push_back({});
        if (n >= 0 && n < size())
            lines[n].text = text;
    }

    // Returns the position just behind the inserted text, which the test compares with the
    // buffer's answer. Invalid positions and empty text give the position back unchanged.
    CodeeditbufferPos insert(CodeeditbufferPos p, const QString &text)
    {
        if (text.isEmpty() || !p.isValid())
            return p;
        QStringList pieces = text.split(QLatin1Char('\n'));
        // Only a return at the end of a piece is dropped, so "a\r\nb" gives a and b while "a\rb"
        // stays one piece. The last piece is trimmed too, although no line feed follows it.
        for (QString &piece : pieces) {
            if (piece.endsWith(QLatin1Char('\r')))
                piece.chop(1);
        }
        if (pieces.size() == 1) {
            const QString old = textOf(p.line);
            // A column past the end of the line adds no blanks, yet the returned column counts
            // from p.column: "x" at column 4 of "ab" gives "abx" and column 5.
            setLine(p.line, old.left(p.column) + pieces[0] + old.mid(p.column));
            return {p.line, p.column + int(pieces[0].size())};
        }
        const CodeeditbufferPos end(p.line + int(pieces.size()) - 1, int(pieces.last().size()));
        if (p.line >= size()) {
            for (const QString &piece : pieces)
                lines.push_back({piece, 0});
            return end;
        }
        // A copy, because the next line shortens the stored text before the tail is taken from it.
        const QString old = lines[p.line].text;
        lines[p.line].text = old.left(p.column) + pieces[0];
        std::vector<ReferenceLine> added;
        for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
            added.push_back({pieces[i], 0});
        added.push_back({pieces.last() + old.mid(p.column), 0});
        // Split at column 0 the line moves whole, with its marks.
        if (p.column == 0) {
            added.back().flags = lines[p.line].flags;
            lines[p.line].flags = 0;
        }
        lines.insert(lines.begin() + p.line + 1, added.begin(), added.end());
        return end;
    }

    // Takes out the text from start up to, but not including, end. An invalid or reversed range,
    // or a start past the last line, changes nothing.
    void remove(CodeeditbufferPos start, CodeeditbufferPos end)
    {
        if (!start.isValid() || !end.isValid() || end < start || start.line >= size())
            return;
        const QString first = lines[start.line].text;
        if (start.line == end.line) {
            lines[start.line].text = first.left(start.column) + first.mid(end.column);
            return;
        }
        // textOf gives an empty string for a line past the end, so the range {0, 2} to {5, 0} over
        // "abcd" and "efgh" leaves "ab".
        lines[start.line].text = first.left(start.column) + textOf(end.line).mid(end.column);
        // From column 0 the first line goes whole; the last line's rest keeps
        // its marks.
        if (start.column == 0 && end.line < size())
            lines[start.line].flags = lines[end.line].flags;
        const int last = std::min(end.line, size() - 1);
        if (last > start.line)
            lines.erase(lines.begin() + start.line + 1, lines.begin() + last + 1);
    }

    // Entering states of a full walk from the first line.
    std::vector<std::pair<int, QString>> states() const
    {
        CLikeTestParser parser;
        std::vector<std::pair<int, QString>> result;
        QString out;
        for (const ReferenceLine &l : lines) {
            // Stored before the line is parsed, so an entry reflects only the lines above it and
            // the first is the parser's starting state.
            result.emplace_back(parser.state, parser.stateText);
            int delta = 0;
            out.clear();
            parser.colourLine(l.text, out, delta);
        }
        return result;
    }
};

// Supplies the random input. The same seed gives the same draws in the same order, so a failing
// seed can be run again; adding or moving a draw changes what follows it.
class Script
{
public:
    explicit Script(quint32 seed) : m_rng(seed) { }

    // Gives 0 to n - 1, and 0 for an empty range, so callers may pass the size of an empty list.
    int below(int n) { return n > 0 ? int(m_rng.bounded(n)) : 0; }

    QString lineText()
    {
        // Braces and the characters of comment marks are frequent here, so that random lines
        // change the parser's state and depth. About one line in eight is 60 to 139 characters
        // long, the others 0 to 19.
        static const QString alphabet = QStringLiteral("ab{}/* \t");
        const int length = below(8) == 0 ? 60 + below(80) : below(20);
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(below(int(alphabet.size())));
        return text;
    }

    QString insertion()
    {
        static const char *const breaks[] = {"\n", "\r\n", "\r"};
        // About one insertion in ten has 100 to 499 pieces, which can add hundreds of lines at
        // once; the rest have 1 to 4.
        const int pieces = below(10) == 0 ? 100 + below(400) : 1 + below(4);
        QString text;
        for (int i = 0; i < pieces; ++i) {
            if (i > 0)
                text += QLatin1String(breaks[below(3)]);
            text += lineText();
        }
        return text;
    }

    // Reaches a little past the text: lines run to size() + 1 and columns to two past the line's
    // length. About one position in 40 has a negative line, which both sides must refuse.
    CodeeditbufferPos position(const Reference &ref)
    {
        if (below(40) == 0)
            return {-1 - below(3), below(3)};
        const int line = below(ref.size() + 2);
        return {line, below(int(ref.textOf(line).size()) + 3)};
    }

private:
    QRandomGenerator m_rng;
};

void expectSame(CodeEditBuffer &buffer, const Reference &ref, const char *step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(buffer.lineCount(), ref.size());
    ASSERT_EQ(buffer.longestLineLength(), ref.longest());
    int n = 0;
    for (const CodeEditLine *l = buffer.getFirstLine(); l; l = buffer.getNextLine(), ++n) {
        // Stops a walk that runs too long before ref.lines is read out of bounds.
        ASSERT_LT(n, ref.size());
        ASSERT_EQ(l->text(), ref.lines[n].text) << "line " << n;
        ASSERT_EQ(l->flags() & ~CodeEditLine::BlockMarkerMask, ref.lines[n].flags) << "line " << n;
    }
    ASSERT_EQ(n, ref.size());
}

class BufferModel : public ::testing::TestWithParam<quint32>
{
};

// Out of 100 steps, about 30 insert, 25 delete, 10 each set a line, append or set marks, 12 sweep,
// 2 ask for a coloured line and 1 clears. Edits therefore pile up between sweeps, and one sweep
// can meet several dirty stretches.
TEST_P(BufferModel, AgreesWithPlainListOnRandomEdits)
{
    Script script(GetParam());
    CodeEditBuffer buffer;
    CLikeTestParser parser;
    buffer.setParser(&parser);
    Reference ref;
    for (int i = 0; i < 700; ++i) {
        const QString text = script.lineText();
        buffer.append(text);
        ref.lines.push_back({text, 0});
    }
    expectSame(buffer, ref, "load");

    for (int step = 0; step < 1500; ++step) {
        const int op = script.below(100);
        const char *name = "";
        if (op < 30) {
            name = "insert";
            const CodeeditbufferPos p = script.position(ref);
            const QString text = script.insertion();
            ASSERT_EQ(buffer.insertText(p, text), ref.insert(p, text)) << step;
        } else if (op < 55) {
            name = "delete";
            CodeeditbufferPos a = script.position(ref);
            // One end in three lies up to 399 lines below the start, to cross many lines or pass
            // the end of the buffer.
            CodeeditbufferPos b = script.below(3) == 0
                ? CodeeditbufferPos(a.line + script.below(400), script.below(10))
                : script.position(ref);
            // Reversed pairs are put in order about nine times out of ten; the rest stay reversed
            // to check that both sides then do nothing.
            if (script.below(10) && b < a)
                std::swap(a, b);
            buffer.deleteText(a, b);
            ref.remove(a, b);
        } else if (op < 65) {
            name = "setLine";
            // Runs from -1 to size() + 1. With five lines, 5 appends and both -1 and 6 must be
            // ignored.
            const int n = script.below(ref.size() + 3) - 1;
            const QString text = script.lineText();
            buffer.setLine(n, text);
            ref.setLine(n, text);
        } else if (op < 75) {
            name = "append";
            const QString text = script.lineText();
            buffer.append(text);
            ref.lines.push_back({text, 0});
        } else if (op < 85) {
            name = "flags";
            const int n = script.below(ref.size());
            // On an empty list below() gives 0 and the buffer has no such line, so the list is not
            // indexed either.
            if (CodeEditLine *l = buffer.getLine(n)) {
                const int flags = script.below(2) ? CodeEditLine::Bookmark : CodeEditLine::ErrorMark;
                l->setFlags(flags);
                ref.lines[n].flags = flags;
            }
        } else if (op < 97) {
            name = "sweep";
            buffer.sweep();
            ASSERT_EQ(buffer.firstDirtyLine(), -1);
            const auto states = ref.states();
            int n = 0;
            for (const CodeEditLine *l = buffer.getFirstLine(); l; l = buffer.getNextLine(), ++n) {
                ASSERT_EQ(l->state(), states[n].first) << "line " << n << " step " << step;
                ASSERT_EQ(l->stateText(), states[n].second) << "line " << n;
                ASSERT_FALSE(l->isDirty()) << "line " << n;
            }
        } else if (op < 99) {
            name = "coloured";
            const int n = script.below(ref.size());
            if (const QString *coloured = buffer.colouredLine(n, 4, false))
                ASSERT_FALSE(coloured->isNull() && !ref.textOf(n).isEmpty());
            int firstDirty = -1;
            // Going downwards, the last hit is the smallest index: with 4 and 7 dirty it is set to
            // 7 and then to 4.
            for (int i = ref.size() - 1; i >= 0; --i) {
                if (buffer.lineAt(i)->isDirty())
                    firstDirty = i;
            }
            ASSERT_EQ(buffer.firstDirtyLine(), firstDirty);
            // Colouring line n settles the lines up to n, so what is still dirty must lie below
            // it.
            ASSERT_TRUE(firstDirty < 0 || firstDirty > n);
        } else {
            name = "clear";
            buffer.clear();
            ref.lines.clear();
        }
        expectSame(buffer, ref, name);
        const int probe = script.below(ref.size() + 1);
        ASSERT_EQ(buffer.lineText(probe), ref.textOf(probe));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BufferModel, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u),
                         [](const auto &info) { return "seed" + std::to_string(info.param); });

struct InsertCase
{
    const char *name;
    QStringList before;
    CodeeditbufferPos at;
    QString text;
    QStringList after;
    CodeeditbufferPos end;
};

class BufferInsert : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P(BufferInsert, SplitsLinesAndReturnsTheEnd)
{
    const InsertCase &c = GetParam();
    CodeEditBuffer buffer;
    fill(buffer, c.before);
    EXPECT_EQ(buffer.insertText(c.at, c.text), c.end);
    EXPECT_EQ(textsOf(buffer), c.after);
    // Holds for the rows that insert nothing too, as the filled lines have not been swept yet.
    EXPECT_TRUE(buffer.needsSweep());
}

// A return counts as a break only before a line feed: loneCrStaysInTheLine adds three characters
// at column 1 and ends at column 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferInsert,
    ::testing::Values(
        InsertCase {"crLfEndsALine", {"xy"}, {0, 1}, "a\r\nb", {"xa", "by"}, {1, 1}},
        InsertCase {"loneCrStaysInTheLine", {"xy"}, {0, 1}, "a\rb", {"xa\rby"}, {0, 4}},
        InsertCase {"lineFeedIntoEmptyBuffer", {}, {0, 0}, "\n", {"", ""}, {1, 0}},
        InsertCase {"onePastTheLastLine", {"a"}, {1, 0}, "b", {"a", "b"}, {1, 1}},
        InsertCase {"severalLinesPastTheEnd", {"a"}, {1, 0}, "b\nc", {"a", "b", "c"}, {2, 1}},
        InsertCase {"middleLinesKept", {"xy"}, {0, 1}, "1\n\n2\n3", {"x1", "", "2", "3y"}, {3, 1}},
        InsertCase {"negativeLine", {"a"}, {-1, 0}, "b", {"a"}, {-1, 0}},
        InsertCase {"negativeColumn", {"a"}, {0, -2}, "b\nc", {"a"}, {0, -2}},
        InsertCase {"emptyText", {"a"}, {0, 1}, "", {"a"}, {0, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

struct DeleteCase
{
    const char *name;
    QStringList before;
    CodeeditbufferPos start;
    CodeeditbufferPos end;
    QStringList after;
};

class BufferDelete : public ::testing::TestWithParam<DeleteCase>
{
};

TEST_P(BufferDelete, RemovesTheRange)
{
    const DeleteCase &c = GetParam();
    CodeEditBuffer buffer;
    fill(buffer, c.before);
    buffer.deleteText(c.start, c.end);
    EXPECT_EQ(textsOf(buffer), c.after);
}

// The end column is not part of the range: inOneLine takes columns 1 and 2 of "abcd" and leaves
// "ad".
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferDelete,
    ::testing::Values(
        DeleteCase {"acrossThreeLines", {"abcd", "efgh", "ijkl"}, {0, 2}, {2, 1}, {"abjkl"}},
        DeleteCase {"inOneLine", {"abcd"}, {0, 1}, {0, 3}, {"ad"}},
        DeleteCase {"endPastTheBuffer", {"abcd", "efgh"}, {0, 2}, {5, 0}, {"ab"}},
        DeleteCase {"reversedRange", {"abcd", "efgh"}, {1, 1}, {0, 1}, {"abcd", "efgh"}},
        DeleteCase {"negativeLine", {"abcd", "efgh"}, {-1, 0}, {1, 1}, {"abcd", "efgh"}},
        DeleteCase {"negativeColumn", {"abcd"}, {0, -1}, {0, 2}, {"abcd"}},
        DeleteCase {"startPastTheBuffer", {"abcd"}, {3, 0}, {4, 0}, {"abcd"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct TextCase
{
    const char *name;
    CodeeditbufferPos start;
    CodeeditbufferPos end;
    QString text;
};

class BufferText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(BufferText, JoinsLinesWithLineFeeds)
{
    CodeEditBuffer buffer;
    fill(buffer, {"abcd", "efgh"});
    EXPECT_EQ(buffer.text(GetParam().start, GetParam().end), GetParam().text);
}

// An end past the buffer stops after the last character with no extra line feed, while a reversed
// or negative range or a start out of range gives an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, BufferText,
                         ::testing::Values(TextCase {"samePosition", {0, 1}, {0, 1}, ""},
                                           TextCase {"acrossLines", {0, 2}, {1, 2}, "cd\nef"},
                                           TextCase {"pastTheEnd", {0, 2}, {4, 2}, "cd\nefgh"},
                                           TextCase {"reversed", {1, 2}, {0, 2}, ""},
                                           TextCase {"negative", {0, -1}, {0, 2}, ""},
                                           TextCase {"startOutOfRange", {3, 0}, {4, 0}, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BufferLines, OutOfRangeReadsGiveNothingAndMoveTheCursorHome)
{
    CodeEditBuffer buffer;
    fill(buffer, {"a", "b"});
    EXPECT_EQ(buffer.lineText(2), QString());
    EXPECT_EQ(buffer.lineText(-1), QString());
    EXPECT_EQ(buffer.getLine(5), nullptr);
    // The failed getLine(5) has put the cursor on the first line, so one step reaches the second
    // and another finds nothing.
    ASSERT_NE(buffer.getNextLine(), nullptr);
    EXPECT_EQ(buffer.getNextLine(), nullptr);
    EXPECT_EQ(buffer.colouredLine(2, 4, false), nullptr);
    buffer.setLine(3, QStringLiteral("x"));
    EXPECT_EQ(buffer.lineCount(), 2);
    buffer.clear();
    EXPECT_EQ(buffer.getFirstLine(), nullptr);
    EXPECT_EQ(buffer.longestLineLength(), 0);
}

TEST(BufferLines, NewAndChangedLinesAreDirtyAndKeepTheirFlags)
{
    CodeEditBuffer buffer;
    fill(buffer, {"one", "two"});
    CodeEditLine *line = buffer.getLine(1);
    EXPECT_TRUE(line->isDirty());
    // A state of -1 stands for a line that no sweep has reached yet.
    EXPECT_EQ(line->state(), -1);
    CLikeTestParser parser;
    buffer.setParser(&parser);
    buffer.sweep();
    EXPECT_FALSE(buffer.getLine(1)->isDirty());
    buffer.getLine(1)->setFlags(CodeEditLine::Bookmark);
    buffer.setLine(1, QStringLiteral("changed"));
    EXPECT_TRUE(buffer.getLine(1)->isDirty());
    EXPECT_EQ(buffer.getLine(1)->flags() & CodeEditLine::Bookmark, CodeEditLine::Bookmark);
    EXPECT_EQ(buffer.firstDirtyLine(), 1);
}

// A sweep goes on past the changed line only while the state entering the next line differs from
// the one stored there, so "d" and "e" are not parsed again.
TEST(BufferSweep, ChangedFirstLineReparsesOnlyUntilAStateAgrees)
{
    CodeEditBuffer buffer;
    fill(buffer, {"x", "a", "*/", "c", "d", "e"});
    LoggingTestParser parser;
    buffer.setParser(&parser);
    buffer.sweep();
    EXPECT_EQ(parser.parsed.size(), 6);
    parser.parsed.clear();

    buffer.setLine(0, QStringLiteral("/*"));
    buffer.sweep();
    // "/*" opens a comment that "*/" closes; "c" enters in code, as before.
    EXPECT_EQ(parser.parsed, QStringList({"/*", "a", "*/"}));
    EXPECT_EQ(buffer.getLine(1)->state(), 1);
    EXPECT_EQ(buffer.getLine(3)->state(), 0);
    EXPECT_FALSE(buffer.needsSweep());
}

TEST(BufferSweep, ALaterDirtyLineStartsFromTheLineAbove)
{
    CodeEditBuffer buffer;
    fill(buffer, {"a", "b", "c", "d", "e"});
    LoggingTestParser parser;
    buffer.setParser(&parser);
    buffer.sweep();
    parser.parsed.clear();
    buffer.setLine(3, QStringLiteral("D"));
    buffer.sweep();
    EXPECT_EQ(parser.parsed, QStringList({"c", "D"}));
}

TEST(BufferSweep, ColouredLineSweepsNoFurtherThanItsLine)
{
    CodeEditBuffer buffer;
    QStringList lines;
    for (int i = 0; i < 600; ++i)
        lines << QStringLiteral("line %1 {").arg(i);
    fill(buffer, lines);
    LoggingTestParser parser;
    buffer.setParser(&parser);
    const QString *coloured = buffer.colouredLine(2, 4, false);
    ASSERT_NE(coloured, nullptr);
    // Lines 0 to 2 for their states, then line 2 again for its colours.
    EXPECT_EQ(parser.parsed.size(), 4);
    EXPECT_TRUE(coloured->startsWith(QChar(CodeEditParser::switchChar)));
    EXPECT_TRUE(buffer.needsSweep());
    buffer.sweep();
    // Line 2 once more for the state entering line 3, then the rest.
    EXPECT_EQ(parser.parsed.size(), 4 + 1 + 597);
    // Each of the 599 lines above opens one block that nothing closes.
    EXPECT_EQ(buffer.getLine(599)->depth(), 599);
    EXPECT_EQ(buffer.getLine(599)->flags() & CodeEditLine::BlockMarkerMask,
              CodeEditLine::BlockOpens);
}

TEST(BufferSweep, ParserOutputGrowsPastFourTimesTheLine)
{
    CodeEditBuffer buffer;
    const QString line(500, QLatin1Char('x'));
    fill(buffer, {line});
    VerboseTestParser parser;
    buffer.setParser(&parser);
    const QString *coloured = buffer.colouredLine(0, 4, false);
    ASSERT_NE(coloured, nullptr);
    // The parser's output comes to 41 characters for each of 500, 20500 in all, where four times
    // the line would be 2000; none may be cut off.
    EXPECT_EQ(coloured->size(), 500 * 41);
}

struct ExpandCase
{
    const char *name;
    QString text;
    bool showWhitespace;
    QString display;
};

class BufferExpand : public ::testing::TestWithParam<ExpandCase>
{
};

TEST_P(BufferExpand, TabsReachTheNextStop)
{
    const ExpandCase &c = GetParam();
    EXPECT_EQ(CodeEditBuffer::expandTabs(c.text, 4, c.showWhitespace), c.display);
}

// A tab fills up to the next multiple of 4, so at the start it takes four columns and after "abc"
// just one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferExpand,
    ::testing::Values(ExpandCase {"tabAtStart", "\tab", false, "    ab"},
                      ExpandCase {"tabAfterThree", "abc\td", false, "abc d"},
                      ExpandCase {"shownWhitespace", "a b\tc", true, QString::fromUtf8("a·b»c")},
                      ExpandCase {"noTabsUnchanged", "a b", false, "a b"}),
    [](const auto &info) { return std::string(info.param.name); });

// Registration is global and keeps pointers to the two local parsers, so both are unregistered
// before the test returns.
TEST(ParserRegistry, ChoosesByFileNameThenLowerCaseExtension)
{
    CLikeTestParser c;
    LoggingTestParser special;
    CodeEditParser::registerParser(QStringLiteral("zz C test"), &c);
    CodeEditParser::registerExtension(QStringLiteral("CTEST"), &c);
    CodeEditParser::registerFileName(QStringLiteral("Special.ctest"), &special);
    EXPECT_EQ(CodeEditParser::parserForFile(QStringLiteral("/tmp/x/main.CTest")), &c);
    // The full name wins although the extension belongs to the other parser.
    EXPECT_EQ(CodeEditParser::parserForFile(QStringLiteral("/tmp/x/Special.ctest")), &special);
    EXPECT_EQ(CodeEditParser::parserForFile(QStringLiteral("/tmp/x/readme")), nullptr);
    const int index = int(CodeEditParser::parserNames().indexOf(QStringLiteral("zz C test")));
    EXPECT_EQ(CodeEditParser::parserByIndex(index), &c);
    EXPECT_EQ(CodeEditParser::parserByIndex(CodeEditParser::noParser), nullptr);
    CodeEditParser::unregister(&c);
    CodeEditParser::unregister(&special);
    EXPECT_EQ(CodeEditParser::parserForFile(QStringLiteral("main.ctest")), nullptr);
}

} // namespace
