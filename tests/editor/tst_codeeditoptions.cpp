/*
 * Follows editor options between the host's settings, the option record shared by all editors and
 * the CodeEdit objects that read it. Changing a setting reaches editors that already exist, and a
 * change made through an editor is written back to the settings. The shared record outlives a
 * test, so the code puts it back to its defaults after use.
 */
#include "editor/codeedit.h"
#include "editor/codeeditoptions.h"
#include "editor/editorcolorscheme.h"
#include "editortesthost.h"
#include "settings/environmentpropertyvalue.h"

#include <gtest/gtest.h>

namespace {

class EditorOptionsTest : public ::testing::Test
{
protected:
    // environmentOptions() gives access to one static record, so values left in it would be what
    // the next test's editors start from.
    void TearDown() override { CodeEdit::environmentOptions() = CodeEditOptions(); }
    EditorTestHost host;
};

TEST_F(EditorOptionsTest, NewEditorTakesTheEnvironmentsOptions)
{
    CodeEdit edit;
    EXPECT_EQ(edit.lineNumberingMode(), 2);
    EXPECT_TRUE(edit.options().showMargin);
    EXPECT_EQ(edit.options().insertCaretStyle,
              CodeEditOptions::VerticalCaret | CodeEditOptions::caretBlinking);
    EXPECT_EQ(edit.options().ctrlLeftClickAction, QStringLiteral("Go To Definition"));
    EXPECT_EQ(edit.skippedTextAlpha(), 102);
}

TEST_F(EditorOptionsTest, EmptySchemeOptionIsRewrittenWithTheDefaultScheme)
{
    CodeEdit edit;
    const QStringList stored = host.settings.editorOptions.editorColorScheme->toStringList();
    EXPECT_EQ(stored.size(), 37);
    EXPECT_EQ(stored.value(0), QStringLiteral("Tamsolin Standard"));
    EXPECT_EQ(currentColorScheme(), defaultColorScheme());
}

TEST_F(EditorOptionsTest, ChangedOptionReachesEveryEditor)
{
    CodeEdit first;
    CodeEdit second;
    // A width above 0 beforehand shows that the 0 below comes from the changed option. Neither
    // editor is told of the change by a call here.
    EXPECT_GT(second.gutterWidth(), 0);
    host.settings.editorOptions.showMargin->setValue(false);
    EXPECT_EQ(first.gutterWidth(), 0);
    EXPECT_EQ(second.gutterWidth(), 0);
}

TEST_F(EditorOptionsTest, ViewWhitespaceAndLineNumberingAreStored)
{
    CodeEdit edit;
    edit.viewWhitespace();
    EXPECT_TRUE(host.settings.editorOptions.showWhitespace->toBool());
    edit.setLineNumberingMode(4);
    EXPECT_EQ(host.settings.editorOptions.lineNumbering->toInt(), 4);
    EXPECT_EQ(edit.lineNumberingMode(), 4);
    // An editor of addresses keeps its mode.
    edit.setLineNumberingModeDirect(CodeEdit::addressNumbering);
    // The value differs from the stored 4, so the editor cannot be keeping its mode merely because
    // nothing changed.
    host.settings.editorOptions.lineNumbering->setValue(1);
    EXPECT_EQ(edit.lineNumberingMode(), CodeEdit::addressNumbering);
}

TEST_F(EditorOptionsTest, TheDiagnosticPopupsOptionsReachEveryEditor)
{
    CodeEdit edit;
    EXPECT_TRUE(edit.options().showDiagnosticPopups);
    EXPECT_FALSE(edit.options().boldDiagnosticPopupText);
    host.settings.editorOptions.showDiagnosticPopups->setValue(false);
    host.settings.editorOptions.boldDiagnosticPopupText->setValue(true);
    EXPECT_FALSE(edit.options().showDiagnosticPopups);
    EXPECT_TRUE(edit.options().boldDiagnosticPopupText);
    // The pop-up stays away while its option is off.
    edit.showDiagnostic(Bookmark(edit.fileName(), 1, 1, QStringLiteral("e"), Bookmark::Error));
    EXPECT_EQ(CodeEdit::diagnosticPopup(), nullptr);
}

TEST_F(EditorOptionsTest, LanguageRecordComesFromItsOptions)
{
    CodeEdit edit;
    // The name alone picks the language record; no file is loaded. A .c name gives tab size 4, the
    // .txt name further down gives 8.
    edit.setFileName(QStringLiteral("/src/main.c"));
    EXPECT_EQ(edit.tabSize(), 4);
    EXPECT_EQ(edit.columnGuides(), QList<int> {80});
    edit.toggleColumnGuide(); // the caret's column 0
    // Column 0 was not among the guides, so the toggle adds it. It goes after 80: the list keeps
    // the order of adding and is not sorted.
    EXPECT_EQ(host.settings.languageOptions[1].columnGuides->toString(), QStringLiteral("80,0"));
    edit.setFileName(QStringLiteral("/src/notes.txt"));
    EXPECT_EQ(edit.tabSize(), 8);
}

} // namespace

namespace {

// Without a host's options every editor works with the options' defaults: a
// margin with its icon column and every line numbered, so a click there sets
// a breakpoint.
TEST(EditorOptionDefaults, OptionsTheHostDidNotMakeTakeTheirDefaults)
{
    // This test has no fixture, so it must restore the global pointer and the shared options
    // itself. The checks are EXPECT ones, which carry on after a failure and so still reach the
    // restoring lines.
    EnvironmentSettings *const saved = environmentSettings;
    environmentSettings = nullptr;
    const CodeEditOptions defaults = CodeEditOptions::fromEnvironment();
    EXPECT_TRUE(defaults.showMargin);
    EXPECT_EQ(defaults.lineNumbering, 2);
    EXPECT_TRUE(defaults.showDiagnosticIcons);
    EXPECT_TRUE(defaults.detectUtf8);
    EXPECT_EQ(defaults.editorFontPitch, QStringLiteral("Auto"));
    EXPECT_EQ(defaults.skippedRangeOpacity, 50);
    EXPECT_EQ(defaults.insertCaretStyle, CodeEditOptions::VerticalCaret | CodeEditOptions::caretBlinking);
    EXPECT_EQ(defaults.typingUndoGrouping, 1);
    EXPECT_EQ(defaults.defaultLineEnding, 1);
    // fromEnvironment() only returns a record; the editor below sees it once it is assigned here.
    CodeEdit::environmentOptions() = defaults;
    {
        // The inner block destroys the editor before the options and the settings pointer are put
        // back.
        CodeEdit edit;
        edit.setText(QStringLiteral("a\nb"));
        EXPECT_EQ(edit.lineNumberingMode(), 2);
        EXPECT_GE(edit.gutterWidth(), CodeEdit::iconColumnWidth + 5);
    }
    CodeEdit::environmentOptions() = CodeEditOptions();
    environmentSettings = saved;
}

} // namespace
