// The code editor used in the IDE window as a person uses it, with the test
// host's settings, which make none of the editor's options: find, smart
// indentation, the margin, bookmarks of a reopened file, read-only files.
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "editortools/bookmarkswindow.h"
#include "editortools/codeeditfinddialog.h"
#include "editortools/findcombobox.h"
#include "gui/lists/zorvanlistview.h"
#include "foundation/bookmark.h"
#include "project/gccdiagnosticparser.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/windowgroup.h"
#include "project/buildlog.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool lineBookmarked(CodeEdit *edit, int line)
{
    const CodeEditLine *record = edit->core().buffer().lineAt(line);
    return record && (record->flags() & CodeEditLine::Bookmark);
}

// The find dialog searches for what is typed into it, whether or not the
// host keeps a find history; Mark All marks the lines and highlights every
// match, and Find Next goes on with the typed text after the dialog closed.
TEST(IdeEditorUse, FindDialogSearchesForTheTypedTextWithoutAHistory)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    const QString file = window.writeFile(
        QStringLiteral("find.c"), "int a;\nint needle = 1;\nint b;\nint needle2 = needle;\n");
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setCaret({0, 0});

    QString foundAfterNext;
    int lineAfterNext = -1;
    QString patternAfterMarkAll;
    WhenModal<CodeEditFindDialog> typist([&](CodeEditFindDialog *dialog) {
        QLineEdit *field = dialog->findCombo()->comboBox()->lineEdit();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("needle"));
        dialog->nextButton()->click();
        foundAfterNext = edit->selectedText();
        lineAfterNext = edit->caret().line;
        dialog->markAllButton()->click();
        patternAfterMarkAll = edit->occurrencePattern().pattern();
        dialog->reject();
    });
    edit->find();
    ASSERT_EQ(typist.seen, 1);

    EXPECT_EQ(foundAfterNext, QStringLiteral("needle"));
    EXPECT_EQ(lineAfterNext, 1);
    EXPECT_TRUE(lineBookmarked(edit, 1));
    EXPECT_FALSE(lineBookmarked(edit, 2));
    EXPECT_TRUE(lineBookmarked(edit, 3));
    ASSERT_FALSE(patternAfterMarkAll.isEmpty());
    // The highlight covers every match, two of them on the last line.
    int matches = 0;
    for (auto it = edit->occurrencePattern().globalMatch(edit->lineText(3)); it.hasNext(); it.next())
        ++matches;
    EXPECT_EQ(matches, 2);

    edit->findNext();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("needle"));
    EXPECT_EQ(edit->caret().line, 3);
}

// Smart indentation with only the auto-indent mode and the indent size made
// by the host: Enter indents after a statement, an open brace, a closing
// brace, a label and a control keyword, reading the lines above as far as the
// default look-back.
struct SmartEnterRow
{
    const char *name;
    const char *text; // the caret stands at the end of the last line
    int column;       // the caret's column after Enter
};

class SmartEnter : public testing::TestWithParam<SmartEnterRow>
{
};

TEST_P(SmartEnter, IndentsTheNewLine)
{
    IdeTestSettings settings;
    // The C family's record: mode 2 and an indent of 4, nothing else.
    EnvironmentSettings::LanguageOptions &c = settings.settings.languageOptions[1];
    c.autoIndent = settings.addOption(nullptr, QStringLiteral("C Auto Indent"),
                                      PropertyClass::Integer, QStringLiteral("2"));
    c.indentSize = settings.addOption(nullptr, QStringLiteral("C Indent Size"),
                                      PropertyClass::Integer, QStringLiteral("4"));
    c.useTabs = settings.addOption(nullptr, QStringLiteral("C Use Tabs"), PropertyClass::Integer,
                                   QStringLiteral("0"));
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    const QString file = window.writeFile(QStringLiteral("smart.c"), GetParam().text);
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    const int last = edit->numberOfLines() - 1;
    edit->setCaret({last, int(edit->lineText(last).size())});
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->caret().line, last + 1);
    EXPECT_EQ(edit->caret().column, GetParam().column);
    EXPECT_EQ(edit->lineText(last + 1), QString(GetParam().column, QLatin1Char(' ')));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SmartEnter,
    testing::Values(
        SmartEnterRow {"AfterAStatement", "void f()\n{\n    x = 1;", 4},
        SmartEnterRow {"AfterAnOpenBrace", "void f()\n{", 4},
        SmartEnterRow {"AfterAClosingBrace", "void f()\n{\n    if (a) {\n        y();\n    }", 4},
        SmartEnterRow {"AfterALabel", "void f()\n{\n    x = 1;\n  again:", 2},
        SmartEnterRow {"AfterAControlKeyword", "void f()\n{\n    x = 1;\n    if (a)", 8}),
    [](const testing::TestParamInfo<SmartEnterRow> &info) { return info.param.name; });

// Without any of the editor's options the margin shows, and a click in it
// sets a breakpoint on the line.
TEST(IdeEditorUse, MarginClickSetsABreakpointWithoutOptions)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    BreakpointWindow breakpoints;
    window.show();
    const QString file
        = window.writeFile(QStringLiteral("margin.c"), QByteArray("x;\n").repeated(6));
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    ASSERT_GE(edit->gutterWidth(), 30);
    const int row = 3 - edit->topLine();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, row * edit->lineHeight() + edit->lineHeight() / 2));
    EXPECT_NE(breakpoints.find(Path(file), 4), nullptr);
}

// Return on a row of the Bookmarks window, and a double-click on one, put
// the caret on the bookmarked line in its editor, with nothing connected by
// the host.
TEST(IdeEditorUse, ABookmarksRowChosenByReturnOrDoubleClickMovesTheCaretToItsLine)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    auto *bookmarks = new BookmarksWindow(&window);
    bookmarks->resize(400, 200);
    window.show();
    const QString file = window.writeFile(QStringLiteral("marks.c"), "a\nb\nc\nd\ne\nf\n");
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setCaret({3, 0});
    edit->bookmarkToggle();
    ASSERT_EQ(bookmarks->items().size(), 1);
    bookmarks->show();
    ZorvanListView *list = bookmarks->listView();
    Q3ListViewItem *row = list->firstChild();
    ASSERT_NE(row, nullptr);

    edit->setCaret({0, 0});
    list->setFocus();
    list->setCurrentItem(row);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(edit->caret().line, 3);

    edit->setCaret({0, 0});
    list->ensureItemVisible(row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->itemRect(row).center());
    EXPECT_EQ(edit->caret().line, 3);
}

// A file's bookmarks outlive its editor: opened again, its lines are marked.
TEST(IdeEditorUse, ReopenedFileShowsItsBookmarks)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    BookmarksWindow bookmarks(&window);
    window.show();
    const QString file = window.writeFile(QStringLiteral("marks.c"), "a\nb\nc\nd\n");
    QPointer<CodeEdit> edit = window.openTextFile(Path(file), 0);
    ASSERT_TRUE(edit);
    edit->setCaret({2, 0});
    edit->bookmarkToggle();
    ASSERT_TRUE(lineBookmarked(edit, 2));
    ASSERT_EQ(bookmarks.bookmarkList(Path(file)).size(), 1);
    ASSERT_TRUE(edit->close(false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(edit);

    CodeEdit *again = window.openTextFile(Path(file), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(lineBookmarked(again, 2));
    EXPECT_FALSE(lineBookmarked(again, 1));

    // A bookmark the window holds for a file never opened marks it too.
    const QString other = window.writeFile(QStringLiteral("other.c"), "a\nb\n");
    bookmarks.setBookmark(Path(other), 1, -1, 0, 3);
    CodeEdit *fresh = window.openTextFile(Path(other), 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(lineBookmarked(fresh, 1));
}

// A file without write bits stays read-only when the window looks at its
// editors' files again, also for a process running as root.
TEST(IdeEditorUse, FileWithoutWriteBitsStaysReadOnly)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("locked.c"), "a\n");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->readOnly());
    window.refreshEditors();
    EXPECT_TRUE(edit->readOnly());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    window.refreshEditors();
    EXPECT_FALSE(edit->readOnly());
}

// A file whose bytes the chosen encoding cannot read opens in ISO-8859-1
// after a warning that goes through the message-box answers, also while
// the window is not shown.
TEST(IdeEditorUse, UndecodableFileWarnsThroughTheAnswersWithoutAShownWindow)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    ASSERT_FALSE(window.isVisible());
    const QString file = window.writeFile(QStringLiteral("latin.c"), "caf\xE9\n");
    ScriptedAnswers answers("OK");
    CodeEdit *edit = window.openTextFile(Path(file), 0, QStringLiteral("UTF-8"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(answers.headings, QStringList({"Undecodable characters"}));
    EXPECT_EQ(edit->codecName(), QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(edit->lineText(0), QStringLiteral("caf\u00e9"));
}

// A compiler counts a message's column in bytes of the line's UTF-8 text;
// going to the message puts the caret on the character it names.
TEST(IdeEditorUse, CompilerMessageColumnNamesItsCharacterAfterUtf8Text)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("utf8.c"),
                                          "const char *s = \"\xC3\xA9\"; int x = y;\n");
    // Byte 31 is the y; it is character 30 (the e-acute takes two bytes).
    const Bookmark message(file, 1, 31, QStringLiteral("'y' undeclared"), Bookmark::Error);
    window.locateBookmark(message);
    CodeEdit *edit = window.findCodeEdit(Path(file));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->caret(), CodeEditBufferPosition(0, 29));
    EXPECT_EQ(edit->lineText(0).at(edit->caret().column), QLatin1Char('y'));
}

struct ColumnUnitCase
{
    const char *name;
    Bookmark::ColumnUnit unit;
    const char *line; // UTF-8; the message is about its "y"
    int column;       // as the compiler prints it
};

class CompilerColumnUnit : public ::testing::TestWithParam<ColumnUnitCase>
{
};

// A build's message, clicked in the Output window's build log, puts the
// caret on the character the compiler named, whichever unit its parser says
// the compiler counts in.
TEST_P(CompilerColumnUnit, AClickedMessageLandsOnItsCharacter)
{
    const ColumnUnitCase &c = GetParam();
    IdeTestSettings settings;
    TestIdeWindow window;
    OutputWindow output(&window, "Output");
    window.setOutputWindow(&output);
    GccDiagnosticParser parser(c.unit);
    auto *log = new BuildLog(&output, "BuildLog");
    log->setDiagnosticParser(&parser);
    window.attachLog(log, QStringLiteral("Build"));
    const QString file = window.writeFile(QStringLiteral("columns.c"),
                                          QByteArray("int a;\n") + c.line + "\n");
    log->processOutput(QStringLiteral("%1:2:%2: error: 'y' undeclared").arg(file).arg(c.column),
                       true);
    log->locateNext();
    CodeEdit *edit = window.findCodeEdit(Path(file));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->caret().line, 1);
    ASSERT_LT(edit->caret().column, edit->lineText(1).size());
    EXPECT_EQ(edit->lineText(1).at(edit->caret().column), QLatin1Char('y'))
        << "caret at " << edit->caret().column;
}

INSTANTIATE_TEST_SUITE_P(
    Units, CompilerColumnUnit,
    ::testing::Values(
        // gcc 11 and later: each e-acute is one cell, a tab reaches the next
        // multiple of 8, a CJK character takes two cells, a combining accent none.
        ColumnUnitCase { "DisplayAfterTwoAccents", Bookmark::DisplayColumns,
                         "s = \"\xC3\xA9\xC3\xA9\"; y;", 11 },
        ColumnUnitCase { "DisplayAfterATab", Bookmark::DisplayColumns, "\ty = 1;", 9 },
        ColumnUnitCase { "DisplayAfterTabsMidStop", Bookmark::DisplayColumns, "ab\t\ty;", 17 },
        ColumnUnitCase { "DisplayAfterAWideCharacter", Bookmark::DisplayColumns,
                         "s = \"\xE4\xB8\xAD\"; y;", 11 },
        ColumnUnitCase { "DisplayAfterACombiningMark", Bookmark::DisplayColumns,
                         "s = \"e\xCC\x81\"; y;", 10 },
        ColumnUnitCase { "DisplayAfterAnAstralWideCharacter", Bookmark::DisplayColumns,
                         "s = \"\xF0\x9F\x98\x80\"; y;", 11 },
        // Older compilers, and -fdiagnostics-column-unit=byte.
        ColumnUnitCase { "BytesAfterTwoAccents", Bookmark::ByteColumns,
                         "s = \"\xC3\xA9\xC3\xA9\"; y;", 13 },
        ColumnUnitCase { "BytesAfterATab", Bookmark::ByteColumns, "\ty = 1;", 2 },
        ColumnUnitCase { "CharactersAfterTwoAccents", Bookmark::CharacterColumns,
                         "s = \"\xC3\xA9\xC3\xA9\"; y;", 11 }),
    [](const auto &info) { return std::string(info.param.name); });

// A column guide toggled in an editor opened before others is the C
// family's: every C editor shows it, also one opened later and after a
// setting changed, whether or not the host stores the guides (a host that
// does not keeps them for the session).
struct ColumnGuideRow
{
    const char *name;
    bool stored; // the host keeps a column-guides option for C
    const char *other; // the file opened after the first
};

class EarlierEditorColumnGuide : public ::testing::TestWithParam<ColumnGuideRow>
{
protected:
    // What a session keeps must not reach the next test's host.
    ~EarlierEditorColumnGuide() override { CodeEdit::languageSettings().clear(); }
};

TEST_P(EarlierEditorColumnGuide, IsKeptForTheLanguage)
{
    const ColumnGuideRow &row = GetParam();
    IdeTestSettings settings;
    EnvironmentSettings::LanguageOptions &c = settings.settings.languageOptions[1];
    c.tabSize = settings.addOption(nullptr, QStringLiteral("C Tab Size"), PropertyClass::Integer,
                                   QStringLiteral("4"));
    if (row.stored)
        c.columnGuides = settings.addOption(nullptr, QStringLiteral("C Column Guides"),
                                            PropertyClass::Text, QStringLiteral("80"));
    settings.settings.languageOptions[3].tabSize = settings.addOption(
        nullptr, QStringLiteral("Assembly Tab Size"), PropertyClass::Integer, QStringLiteral("8"));
    EnvironmentPropertyValue *unrelated = settings.addOption(
        nullptr, QStringLiteral("Unrelated"), PropertyClass::Integer, QStringLiteral("0"));
    TestIdeWindow window;
    window.show();
    const QByteArray text = "int counter = 0;\n";
    CodeEdit *first = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"), text)), 0);
    CodeEdit *other
        = window.openTextFile(Path(window.writeFile(QLatin1String(row.other), text)), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    const bool otherIsC = QLatin1String(row.other).endsWith(QLatin1String(".c"));
    const QList<int> before = row.stored ? QList<int> {80} : QList<int> {};
    const QList<int> toggled = row.stored ? QList<int> {80, 6} : QList<int> {6};

    first->setCaret({0, 6});
    first->toggleColumnGuide();
    EXPECT_EQ(first->columnGuides(), toggled);
    EXPECT_EQ(other->columnGuides(), otherIsC ? toggled : QList<int> {});
    EXPECT_EQ(CodeEdit::languageSettings().value(1).columnGuides,
              row.stored ? QStringLiteral("80,6") : QStringLiteral("6"));
    EXPECT_TRUE(CodeEdit::languageSettings().value(3).columnGuides.isEmpty());
    if (row.stored)
        EXPECT_EQ(c.columnGuides->toString(), QStringLiteral("80,6"));

    CodeEdit *later = window.openTextFile(Path(window.writeFile(QStringLiteral("c.c"), text)), 0);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->columnGuides(), toggled);
    unrelated->setValue(QStringLiteral("1"));
    EXPECT_EQ(first->columnGuides(), toggled);
    EXPECT_EQ(later->columnGuides(), toggled);

    // Toggled off again in the first editor, it goes from every C editor.
    first->toggleColumnGuide();
    EXPECT_EQ(first->columnGuides(), before);
    EXPECT_EQ(later->columnGuides(), before);
    EXPECT_EQ(other->columnGuides(), otherIsC ? before : QList<int> {});
    if (row.stored)
        EXPECT_EQ(c.columnGuides->toString(), QStringLiteral("80"));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, EarlierEditorColumnGuide,
    ::testing::Values(ColumnGuideRow {"StoredAfterAnotherCFile", true, "b.c"},
                      ColumnGuideRow {"UnstoredAfterAnotherCFile", false, "b.c"},
                      ColumnGuideRow {"StoredAfterAnAssemblyFile", true, "start.s"},
                      ColumnGuideRow {"UnstoredAfterAnAssemblyFile", false, "start.s"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A new C editor indents alike whether the host keeps no record for the C
// family or a record with only some other member set.
struct IndentRecordRow
{
    const char *name;
    EnvironmentPropertyValue *EnvironmentSettings::LanguageOptions::*member; // null: no record
    const char *value;
};

class IndentWithoutUseTabs : public ::testing::TestWithParam<IndentRecordRow>
{
protected:
    ~IndentWithoutUseTabs() override { CodeEdit::languageSettings().clear(); }
};

TEST_P(IndentWithoutUseTabs, TabIndentsWithTheSameWhiteSpace)
{
    const IndentRecordRow &row = GetParam();
    IdeTestSettings settings;
    if (row.member)
        settings.settings.languageOptions[1].*row.member = settings.addOption(
            nullptr, QStringLiteral("C %1").arg(QLatin1String(row.name)), PropertyClass::Integer,
            QLatin1String(row.value));
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(QStringLiteral("indent.c"), "\nx;\n")), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setCaret({0, 0});
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->lineText(0), QStringLiteral("  "));
}

INSTANTIATE_TEST_SUITE_P(
    Records, IndentWithoutUseTabs,
    ::testing::Values(IndentRecordRow {"NoRecord", nullptr, ""},
                      IndentRecordRow {"TabSizeOnly", &EnvironmentSettings::LanguageOptions::tabSize, "2"},
                      IndentRecordRow {"LookBackOnly", &EnvironmentSettings::LanguageOptions::lookBackLines, "40"},
                      IndentRecordRow {"AutoIndentOnly", &EnvironmentSettings::LanguageOptions::autoIndent, "1"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
