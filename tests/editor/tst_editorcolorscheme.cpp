/*
 * Checks the text form of editor colour schemes in both directions, then the option page that
 * edits them. A scheme is a list of strings, the name first and one entry of flags, foreground and
 * background after it, so entry n stands at index n + 1. Parsing fills gaps from the default
 * scheme and reports that through its second argument, which the tests preset to the opposite
 * value so that a parser that never writes it is noticed. The page tests compare its working
 * scheme with the built-in ones after a selection and after edits to single controls. Between
 * them, small tables cover the caret style and column guide options.
 */
#include "editor/codeeditoptions.h"
#include "editor/editorcolorscheme.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorColorScheme, EmptyOptionGivesTheDefaultSchemeAndIsCompleted)
{
    bool completed = false;
    const EditorColorScheme scheme = parseColorScheme({}, &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(scheme.name, QStringLiteral("Tamsolin Standard"));
    EXPECT_EQ(scheme, builtInColorSchemes().first());
    const QStringList written = colorSchemeToStringList(scheme);
    // The name and 36 entries. Index 4 below is therefore entry 3, and index 11 is entry 10.
    EXPECT_EQ(written.size(), 37);
    EXPECT_EQ(written.at(4), QStringLiteral("1,#000080,Automatic"));
    EXPECT_EQ(written.at(11), QStringLiteral("0,#ffffff,#ff0000"));
}

TEST(EditorColorScheme, NameOnlyTakesEveryEntryFromTheDefault)
{
    bool completed = false;
    const EditorColorScheme scheme = parseColorScheme({QStringLiteral("Mine")}, &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(scheme.name, QStringLiteral("Mine"));
    // The name given is kept even though every style had to be filled in.
    EXPECT_EQ(scheme.styles, defaultColorScheme().styles);
}

// One entry's text, the values it must parse to, and the text it must be written back as. The last
// differs from the first where parsing normalises: colours come out in lower case and missing or
// unknown ones as Automatic.
struct EntryCase
{
    const char *name;
    const char *text;
    int flags;
    QColor foreground;
    QColor background;
    const char *written;
};

class SchemeEntry : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(SchemeEntry, ReadsAndWritesBack)
{
    const EntryCase &c = GetParam();
    QStringList text = colorSchemeToStringList(defaultColorScheme());
    // Index 0 is the name, so this replaces entry 0 and leaves the other entries complete.
    text[1] = QString::fromLatin1(c.text);
    bool completed = true;
    const EditorColorScheme scheme = parseColorScheme(text, &completed);
    // A malformed or shortened entry does not count as completed. "bold,Automatic,#00ff00" gives
    // flags 0 and keeps its green background, with nothing taken from the default scheme.
    EXPECT_FALSE(completed);
    EXPECT_EQ(scheme.style(0).flags, c.flags);
    EXPECT_EQ(scheme.style(0).foreground, c.foreground);
    EXPECT_EQ(scheme.style(0).background, c.background);
    EXPECT_EQ(colorSchemeToStringList(scheme).at(1), QString::fromLatin1(c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Text, SchemeEntry,
    ::testing::Values(
        EntryCase{"RedOnAutomatic", "5,#FF0000,Automatic", 5, QColor(255, 0, 0), QColor(),
                  "5,#ff0000,Automatic"},
        EntryCase{"MissingBackground", "3,#123456", 3, QColor(0x12, 0x34, 0x56), QColor(),
                  "3,#123456,Automatic"},
        EntryCase{"FlagsOnly", "1", 1, QColor(), QColor(), "1,Automatic,Automatic"},
        EntryCase{"FlagsNotANumber", "bold,Automatic,#00ff00", 0, QColor(), QColor(0, 255, 0),
                  "0,Automatic,#00ff00"},
        EntryCase{"UnknownColourName", "0,nosuchcolour,Automatic", 0, QColor(), QColor(),
                  "0,Automatic,Automatic"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditorColorScheme, EmptyEntryIsCompletedFromTheDefault)
{
    QStringList text = colorSchemeToStringList(defaultColorScheme());
    text[19] = QString(); // entry 18, the selection
    bool completed = false;
    const EditorColorScheme scheme = parseColorScheme(text, &completed);
    // One empty entry is enough to report completion, even when the list has its full length.
    EXPECT_TRUE(completed);
    EXPECT_EQ(scheme.style(18).foreground, QColor(QStringLiteral("#ffeb9c")));
}

TEST(EditorColorScheme, BuiltInsInOrderWithTheirTellingEntries)
{
    const QList<EditorColorScheme> &schemes = builtInColorSchemes();
    ASSERT_EQ(schemes.size(), 11);
    const QStringList names = {"Tamsolin Standard", "Tamsolin Dark", "Tamsolin High Contrast",
                               "Microsoft Visual C++", "Borland C++Builder", "Borland C++ 3.x",
                               "Project Builder", "SlickEdit", "Light", "Dark", "Green"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(schemes.at(i).name, names.at(i));
    EXPECT_EQ(schemes.at(1).style(17).foreground, QColor(QStringLiteral("#1a1a1a")));
    EXPECT_EQ(schemes.at(5).style(25).foreground, QColor(QStringLiteral("#333399")));
    EXPECT_EQ(schemes.at(10).style(10).background, QColor(QStringLiteral("#000000")));
    // An invalid QColor stands for Automatic, here in the foreground of entry 10.
    EXPECT_FALSE(schemes.at(9).style(10).foreground.isValid());
    // Writing a built-in scheme and parsing it again must lose nothing and find nothing to
    // complete.
    for (const EditorColorScheme &s : schemes) {
        bool completed = true;
        EXPECT_EQ(parseColorScheme(colorSchemeToStringList(s), &completed), s) << s.name.toStdString();
        EXPECT_FALSE(completed);
    }
}

struct CaretStyleCase
{
    const char *text;
    // The shape is 0 for an underline, 1 for a block and 2 for a vertical bar, and blinking adds
    // 4: "Blinking Block" is 4 + 1 = 5. "Vertical" wins over "Block", and the match is
    // case-sensitive, so "blinking block" falls back to 0.
    int style;
};

class CaretStyle : public ::testing::TestWithParam<CaretStyleCase>
{
};

TEST_P(CaretStyle, ParsesShapeAndBlinking)
{
    EXPECT_EQ(CodeEditOptions::parseCaretStyle(QString::fromLatin1(GetParam().text)),
              GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(Text, CaretStyle,
                         ::testing::Values(CaretStyleCase{"Underline", 0},
                                           CaretStyleCase{"Block", 1},
                                           CaretStyleCase{"Blinking Block", 5},
                                           CaretStyleCase{"Blinking Vertical Bar", 6},
                                           CaretStyleCase{"Vertical Block", 2},
                                           CaretStyleCase{"blinking block", 0}));

TEST(CodeEditOptions, ColumnGuidesSplitAtEverySeparator)
{
    // Semicolon, comma and colon all separate. The empty piece between ";" and "," is dropped,
    // while "x" is kept as 0 because it is not a number.
    EXPECT_EQ(CodeEditOptions::parseColumnGuides(QStringLiteral("80;,120:x,4")),
              (QList<int> {80, 120, 0, 4}));
    EXPECT_TRUE(CodeEditOptions::parseColumnGuides(QString()).isEmpty());
}

} // namespace

#include "editor/editorcolorschemeoptions.h"
#include "gui/colorpickers.h"

#include <QCheckBox>

namespace {

TEST(EditorColorSchemeOptions, SelectingASchemeFillsTheRowsWithoutWritingHalfOfThem)
{
    EditorColorSchemeOptions page;
    // Setting a row's controls one after the other could write a half-filled row back into the
    // scheme. Comparing the whole scheme after each selection catches that, as each one starts
    // from the colours of the scheme before.
    for (int i = 0; i < builtInColorSchemes().size(); ++i) {
        page.selectColorScheme(i);
        EXPECT_EQ(page.scheme(), builtInColorSchemes().at(i)) << i;
    }
    page.selectColorScheme(1);
    EXPECT_EQ(page.row(17).foreground->color(), QColor(QStringLiteral("#1a1a1a")));
    // Null marks an entry that has no background button, so code that walks the rows has to test
    // the pointer.
    EXPECT_EQ(page.row(17).background, nullptr);
}

TEST(EditorColorSchemeOptions, EditedControlsReachTheWorkingScheme)
{
    EditorColorSchemeOptions page;
    page.selectColorScheme(0);
    // Setting the controls is enough; the working scheme is read straight afterwards without a
    // separate apply step.
    page.row(2).foreground->setColor(QColor(QStringLiteral("#123456")));
    page.row(2).italic->setChecked(true);
    EXPECT_EQ(page.scheme().style(2).foreground, QColor(QStringLiteral("#123456")));
    EXPECT_EQ(page.scheme().style(2).flags, EditorStyle::Italic);
    // An entry without a background button keeps its background and flags.
    EXPECT_EQ(page.scheme().style(18), builtInColorSchemes().at(0).style(18));
}

} // namespace
