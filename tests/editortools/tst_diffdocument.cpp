#include "editortools/diffdocument.h"

#include "common/testsupport.h"
#include "editortools/diffdialog.h"
#include "editortools/diffdisplaywidget.h"
#include "editortools/difftextview.h"
#include "gui/fileselectorcombobox.h"
#include "gui/zorvanlineedit.h"
#include "gui/messageboxtitlelabel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

struct ReadCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

class ReadLines : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadLines, SplitsAtLineFeedsKeepingEmptyParts)
{
    QTemporaryDir dir;
    QStringList lines{"stale"};
    ASSERT_TRUE(DiffDocument::readLines(testsupport::writeFile(dir.filePath("f"), GetParam().bytes), &lines));
    EXPECT_EQ(lines, GetParam().lines);
    // Every line ends in a null, as any string's characters do, for callers
    // that hand them to C interfaces.
    for (const QString &line : std::as_const(lines))
        EXPECT_EQ(line.utf16()[line.size()], 0) << qPrintable(line);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadLines,
    ::testing::Values(ReadCase{"Empty", "", {}}, ReadCase{"NoFinalBreak", "a\nb", {"a", "b"}},
        ReadCase{"FinalBreak", "a\n", {"a", ""}}, ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b", ""}},
        // Carriage returns go wherever they stand; a file of nothing else has no lines.
        ReadCase{"LoneReturn", "a\rb\n", {"ab", ""}}, ReadCase{"OnlyReturns", "\r\r", {}},
        ReadCase{"ReturnsThenFeed", "\r\n", {"", ""}},
        ReadCase{"ReturnsBeforeFeed", "a\r\r\nb\r\rc\r", {"a", "bc"}},
        // A UTF-8 byte order mark opening the file is no character; later it is one.
        ReadCase{"Utf8Mark", "\xEF\xBB\xBFx\n", {"x", ""}}, ReadCase{"OnlyUtf8Mark", "\xEF\xBB\xBF", {}},
        ReadCase{"LaterUtf8Mark", "x\n\xEF\xBB\xBFy\n\xEF\xBB\xBF\xEF\xBB\xBF",
            {"x", QStringLiteral(u"\uFEFFy"), QStringLiteral(u"\uFEFF\uFEFF")}},
        ReadCase{"Utf16Mark", QByteArray("\xFF\xFE" "a\0\n\0b\0", 8), {"a", "b"}},
        ReadCase{"NonAscii", "\xC3\xA9\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n\xC3\xA9",
            {QStringLiteral(u"\u00E9"), QStringLiteral(u"\u00E9t\u00E9 \u20AC"), QStringLiteral(u"\u00E9")}},
        ReadCase{"InvalidBytes", "\xC3\n\xFF", {QStringLiteral(u"\uFFFD"), QStringLiteral(u"\uFFFD")}},
        // A character cut off at the end of the file is shown as one that
        // cannot be read, not dropped (two such files are not the same).
        ReadCase{"CutCharacter", "a\n\xE2\x82", {"a", QStringLiteral(u"\uFFFD\uFFFD")}},
        ReadCase{"NulByte", QByteArray("a\0b\n", 4), {QStringLiteral(u"a\0b"), ""}},
        // Short lines that repeat are shared; lines whose hashes agree stay apart.
        ReadCase{"Repeated", "{\n}\n{\n\n}\nelse\n{", {"{", "}", "{", "", "}", "else", "{"}},
        ReadCase{"SameHash", "Aa\nBB\nAa\nBB", {"Aa", "BB", "Aa", "BB"}},
        // Lines of eight to fifteen bytes and of more than sixteen take their
        // last bytes as one overlapping piece; a character outside ASCII there
        // is still decoded.
        ReadCase{"OverlappingTails", "abcdefghi\nabcdefghijklmnopq\nabcdefg\xC3\xA9\nabcdefghijklmnopq\xC3\xA9r",
            {"abcdefghi", "abcdefghijklmnopq", QStringLiteral(u"abcdefg\u00E9"),
                QStringLiteral(u"abcdefghijklmnopq\u00E9r")}},
        ReadCase{"LongAndShort", "a long line of more than sixteen bytes\nab\na long line of more than sixteen bytes",
            {"a long line of more than sixteen bytes", "ab", "a long line of more than sixteen bytes"}}),
    [](const auto &info) { return std::string(info.param.name); });

#if defined(__GLIBC__)
// A comparison's first run in a process pays a page fault for every page
// its lines fill: the lines of a file hold little more than their
// characters and the list's own entries, not a block of their own each.
TEST(ReadLinesMemory, LinesHoldLittleMoreThanTheirCharacters)
{
    QTemporaryDir dir;
    constexpr int count = 20000;
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "    value_" + QByteArray::number(100000 + i) + " = compute(1, 2);\n";
    const QString path = testsupport::writeFile(dir.filePath("f"), text);
    // Blocks from the heap and blocks mapped on their own alike.
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const size_t before = inUse();
    QStringList lines;
    ASSERT_TRUE(DiffDocument::readLines(path, &lines));
    const size_t held = inUse() - before;
    ASSERT_EQ(lines.size(), count + 1);
    const qsizetype characters = text.size();
    // Two bytes a character and one null a line, the list's entry a line,
    // and a little for the list and the blocks themselves.
    const size_t expected = size_t(characters) * 2 + size_t(lines.size()) * sizeof(QString);
    EXPECT_LE(held, expected + expected / 20) << held << " bytes held, " << expected << " expected";
}
#endif

// A line changed by its holder is that line's copy: the others, which share
// the text they were read from, stay as read.
TEST(ReadLinesSharing, ChangingOneLineLeavesTheOthersAsRead)
{
    QTemporaryDir dir;
    QStringList lines;
    ASSERT_TRUE(DiffDocument::readLines(
        testsupport::writeFile(dir.filePath("f"), "first\nsecond\nthird"), &lines));
    QString first = lines.at(0);
    lines.clear();
    QStringList again;
    ASSERT_TRUE(DiffDocument::readLines(
        testsupport::writeFile(dir.filePath("g"), "alpha\nbeta\ngamma"), &again));
    QString beta = again.at(1);
    beta.append(QStringLiteral(" and more"));
    EXPECT_EQ(again, QStringList({"alpha", "beta", "gamma"}));
    again.clear();
    // Now the last holder of its text: changed in place or copied, the
    // result is the same.
    first.append(QStringLiteral("!"));
    first[0] = QLatin1Char('F');
    EXPECT_EQ(first, "First!");
    EXPECT_EQ(beta, "beta and more");
}

class DiffDocumentTest : public ::testing::Test
{
protected:
    QString file(const char *name, const QByteArray &bytes)
    {
        return testsupport::writeFile(dir.filePath(name), bytes);
    }
    QTemporaryDir dir;
    DiffDocument document;
};

TEST_F(DiffDocumentTest, FileWithItselfIsIdentical)
{
    QSignalSpy notes(&document, &DiffDocument::note);
    const QString a = file("a", "x\ny\n");
    document.setLeftFileName(a);
    document.setRightFileName(a);
    document.recompare();
    EXPECT_EQ(document.display()->summaryLabel()->text(), "Files are identical");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), "Files are identical");
}

TEST_F(DiffDocumentTest, SwappingTurnsInsertedLinesIntoDeletedOnes)
{
    QSignalSpy messages(&document, &DiffDocument::message);
    document.setLeftFileName(file("a", "a\nc\n"));
    document.setRightFileName(file("b", "a\nb\nc\n"));
    document.recompare();
    QCoreApplication::processEvents();
    EXPECT_EQ(document.display()->rightPane()->lineText(1), "   2 \x1b[32mb\x1b[30m");
    document.swapFiles();
    QCoreApplication::processEvents();
    EXPECT_EQ(document.display()->leftPane()->lineText(1), "   2 \x1b[34mb\x1b[30m");
    EXPECT_EQ(document.display()->rightPane()->lineText(1), "");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Lines inserted");
    EXPECT_EQ(messages.at(1).at(0).toString(), "Lines deleted");
}

TEST_F(DiffDocumentTest, ReturnInTheSecondSelectorGoesBackToTheFirstAndCompares)
{
    document.show();
    document.setLeftFileName(file("a", "1\n"));
    document.setRightFileName(file("b", "2\n"));
    document.rightSelector()->lineEdit()->setFocus();
    emit document.rightSelector()->lineEdit()->returnPressed();
    QWidget *focus = document.focusWidget();
    EXPECT_TRUE(focus == document.leftSelector() || document.leftSelector()->isAncestorOf(focus));
    EXPECT_EQ(document.display()->differenceCount(), 1);
}

TEST_F(DiffDocumentTest, UnreadableFileClearsTheOldComparisonAndSaysSo)
{
    QSignalSpy notes(&document, &DiffDocument::note);
    document.setLeftFileName(file("a", "1\n"));
    document.setRightFileName(file("b", "2\n"));
    document.recompare();
    ASSERT_EQ(document.display()->differenceCount(), 1);
    const QString missing = dir.filePath("gone");
    document.setRightFileName(missing);
    document.recompare();
    EXPECT_EQ(document.display()->differenceCount(), 0);
    EXPECT_EQ(document.display()->leftPane()->lineText(0), "");
    EXPECT_EQ(document.display()->summaryLabel()->text(), "");
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.last().at(0).toString(), "Can't open " + missing + " for reading");

    // An empty name is not a comparison: nothing happens.
    notes.clear();
    document.setRightFileName(QString());
    document.recompare();
    EXPECT_TRUE(notes.isEmpty());
}

TEST(DiffDialog, ShowsTheComparisonAndStepsWithoutClosing)
{
    DiffDialog dialog(nullptr, "left (in editor)", {"a", "b", "c", "d"}, "left (on disk)",
        {"b", "c", "e", "d"}, "Comparing editor copy of left and disk copy");
    EXPECT_TRUE(dialog.windowTitle().contains("File Difference"));
    EXPECT_EQ(dialog.headerLabel()->text(), "Comparing editor copy of left and disk copy");
    EXPECT_EQ(dialog.display()->differenceCount(), 2);
    ASSERT_EQ(dialog.button(0)->text(), "< &Prev");
    ASSERT_EQ(dialog.button(1)->text(), "&Next >");
    ASSERT_EQ(dialog.button(2)->text(), "OK");
    dialog.show();
    dialog.button(1)->click();
    EXPECT_EQ(dialog.display()->currentDifference(), 1);
    dialog.button(1)->click(); // the last: stays
    EXPECT_EQ(dialog.display()->currentDifference(), 1);
    dialog.button(0)->click();
    dialog.button(0)->click();
    EXPECT_EQ(dialog.display()->currentDifference(), 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.button(2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
