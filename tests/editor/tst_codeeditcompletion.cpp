/*
 * Tests snippet expansion and code completion in the editor, with a fake code model giving the
 * answers. A typical completion test sets a line, starts a request, polls until it is no longer
 * pending and then reads the popup, the recorded requests or the text. Snippet tests call
 * expandTemplate directly or go through a menu built from a description. The model pointer, the
 * options, the current editor and the popup are global, so whoever sets them must put them back
 * before the editor or the model is destroyed.
 */
#include "editor/codeedit.h"
#include "editor/codemodel.h"
#include "editor/keyboardmacro.h"
#include "editor/suggestionboxtext.h"
#include "editor/suggestionpopup.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/texticonlabel.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/guibuilder.h"

#include "common/qtprinters.h"
#include "editortestsupport.h"
#include "fakecodemodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CodeeditcompletionPos = CodeEditBufferPosition;

// Builds one answer for the fake model. The last argument is an index into the signature parts,
// and -1 goes with an empty signature.
CompletionResult result(const QString &name, const QString &insert, int kind = 6,
                        const QStringList &signature = {}, int current = -1)
{
    CompletionResult r;
    r.name = name;
    r.insertText = insert;
    r.kind = kind;
    r.signatureParts = signature;
    r.currentPart = current;
    return r;
}

class TemplateTest : public ::testing::Test
{
protected:
    void SetUp() override { edit.resize(600, 400); }
    void setLines(const QStringList &lines) { edit.setText(lines.join(QLatin1Char('\n'))); }
    QStringList lines() const { return edit.text().split(QLatin1Char('\n')); }
    // The prefix counts the characters before the caret that the expansion replaces; a | in the
    // expansion marks where the caret goes.
    static Suggestion snippet(const QString &expansion, int prefix = 0, int suffix = 0)
    {
        Suggestion s;
        s.expansion = expansion;
        s.prefixLength = prefix;
        s.suffixLength = suffix;
        return s;
    }

    CodeEdit edit;
};

TEST_F(TemplateTest, ArgumentDigitsExtendTheCountAndZeroCancelsSilently)
{
    QStringList said;
    QObject::connect(&edit, &CodeEdit::message, [&said](const QString &t) { said << t; });
    edit.setArgument3();
    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QCoreApplication::sendEvent(&edit, &two);
    // The typed digit is appended to the count: 3 * 10 + 2.
    EXPECT_EQ(edit.core().argument(), 32);
    EXPECT_EQ(said, QStringList({"Argument: 3"}));
    edit.setArgument0();
    EXPECT_EQ(edit.core().argument(), 0);
    EXPECT_EQ(said.size(), 1);
}

TEST_F(TemplateTest, MultiLineSnippetIsIndentedToTheStartColumn)
{
    setLines({"    "});
    edit.setCaret({0, 4});
    // False here, while a marker directly between two brackets gives true: the result tells the
    // caller whether to ask for completion again.
    EXPECT_FALSE(edit.expandTemplate(snippet(QStringLiteral("for (|;;)\n{\n}\n"))));
    // Later lines get the 4 blanks of the start column, but the empty one after the last line feed
    // gets none. The marker at offset 5 puts the caret at 4 + 5 = 9.
    EXPECT_EQ(lines(), QStringList({"    for (;;)", "    {", "    }", ""}));
    EXPECT_EQ(edit.caret(), CodeeditcompletionPos(0, 9));
    // One undo step takes it all back.
    edit.undo();
    EXPECT_EQ(lines(), QStringList({"    "}));
}

TEST_F(TemplateTest, CallWithMarkerBetweenBracketsAsksForCompletionAgain)
{
    setLines({"x = "});
    edit.setCaret({0, 4});
    EXPECT_TRUE(edit.expandTemplate(snippet(QStringLiteral("f(|)"))));
    EXPECT_EQ(edit.text(), QStringLiteral("x = f()"));
    EXPECT_EQ(edit.caret(), CodeeditcompletionPos(0, 6));
}

TEST_F(TemplateTest, KeyTypedAtColumnEightIsReplaced)
{
    setLines({"    abc fori"});
    edit.setCaret({0, 12});
    QString said;
    QObject::connect(&edit, &CodeEdit::message, [&said](const QString &t) { said = t; });
    Suggestion s = snippet(QStringLiteral("for (|)"), 4);
    s.label = QStringLiteral("for loop");
    edit.expandTemplate(s);
    EXPECT_EQ(edit.text(), QStringLiteral("    abc for ()"));
    // The four replaced characters began at column 8, and the marker is at offset 5: 8 + 5 = 13.
    EXPECT_EQ(edit.caret(), CodeeditcompletionPos(0, 13));
    EXPECT_EQ(said, QStringLiteral("Expanded template 'for loop'"));
}

TEST_F(TemplateTest, MarkerAtLineStartLeavesCaretAfterTheText)
{
    setLines({""});
    edit.expandTemplate(snippet(QStringLiteral("a\n|b")));
    EXPECT_EQ(lines(), QStringList({"a", "b"}));
    // A marker in the first column of a line is not honoured: the caret goes behind "b", not
    // before it.
    EXPECT_EQ(edit.caret(), CodeeditcompletionPos(1, 1));
}

TEST_F(TemplateTest, BlockSelectionTypesTheSnippetOnEveryLine)
{
    setLines({"ab", "cd", "ef"});
    edit.core().setSelectionMode(CodeEditCore::BlockSelection);
    edit.core().setAnchors({0, 1}, {2, 1});
    edit.expandTemplate(snippet(QStringLiteral("<|>")));
    EXPECT_EQ(lines(), QStringList({"a<>b", "c<>d", "e<>f"}));
}

TEST_F(TemplateTest, TemplatesMenuExpandsIntoTheCurrentEditorAsOneStep)
{
    GUIBuilder builder;
    ASSERT_TRUE(builder.setDescription(
        "<gui><defineTest name=\"Test\"><template name=\"loop\"><key>lp</key>"
        "<expansion>while (|)</expansion></template></defineTest></gui>"));
    CodeEdit::installTemplateRunner();
    ZorvanPopupMenu menu;
    builder.populate(&menu, QStringLiteral("Test"));
    setLines({"abc"});
    edit.setSelection({0, 0}, {0, 3});
    // The menu action expands into the current editor, so this must be set before trigger() and
    // cleared while the editor still exists.
    CodeEdit::setCurrentCodeEdit(&edit);
    ASSERT_FALSE(menu.actions().isEmpty());
    menu.actions().first()->trigger();
    CodeEdit::setCurrentCodeEdit(nullptr);
    EXPECT_FALSE(edit.selecting());
    EXPECT_EQ(edit.text(), QStringLiteral("abcwhile ()"));
    // The selection is dropped, not replaced, so the text goes in at column 3 and the marker at
    // offset 7 puts the caret at 10.
    EXPECT_EQ(edit.caret(), CodeeditcompletionPos(0, 10));
    edit.undo();
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

class CompletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        codeModel = &model;
        ASSERT_TRUE(folder.isValid());
        edit.setFileName(folder.filePath(QStringLiteral("main.c")));
        edit.resize(600, 400);
        edit.show();
        // Templates are off so that the rows come from the model alone; the test for template keys
        // turns them on again.
        options.suggestCodeTemplates = false;
        options.suggestionAcceptKey = QStringLiteral("Tab");
        CodeEdit::environmentOptions() = options;
        edit.settingChanged();
    }
    void TearDown() override
    {
        // The popup is closed and the model pointer cleared while the fixture's members still
        // exist, as they are destroyed only after this.
        CodeEdit::closeSuggestionPopup();
        codeModel = nullptr;
        CodeEdit::environmentOptions() = CodeEditOptions();
    }
    void type(const QString &line)
    {
        edit.setText(line);
        edit.setCaret({0, int(line.size())});
    }
    // Runs the request and the polls to the end.
    void complete()
    {
        edit.findSuggestions();
        // Bounded, so a request that never finishes ends the loop instead of hanging the test.
        for (int i = 0; i < 100 && edit.completionPending(); ++i)
            edit.pollCodeCompletion();
    }
    // Gives an empty list when there is no popup. Row texts start with two blanks, which the
    // expected values include.
    QStringList rows() const
    {
        QStringList texts;
        if (SuggestionPopup *popup = CodeEdit::suggestionPopup())
            for (int i = 0; i < popup->suggestionList()->count(); ++i)
                texts << popup->suggestionList()->text(i);
        return texts;
    }
    void key(int k, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sent to the editor even while the popup is open, because the popup takes no focus;
        // sendEvent returns only after the key is handled.
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(&edit, &press);
    }

    QTemporaryDir folder;
    FakeCodeModel model;
    CodeEditOptions options;
    // Declared last and so destroyed first, while the model, the options and the folder still
    // exist.
    CodeEdit edit;
};

// A line typed up to the caret, and the request it makes.
struct RequestCase
{
    const char *name;
    const char *line;
    bool requested;
    // Counted from 1, at the start of the prefix: "p->na" gives 4. A blank before the prefix is
    // left out, so "x = ab" also gives 4, right behind the =, though "ab" begins at 5.
    int column;
    const char *prefix;
    bool member;
};

class CompletionRequest : public CompletionTest, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(CompletionRequest, AsksTheModelWithPrefixAndContext)
{
    const RequestCase &row = GetParam();
    type(QString::fromUtf8(row.line));
    complete();
    ASSERT_EQ(model.requests.size(), row.requested ? 1 : 0);
    if (!row.requested)
        return;
    const FakeCodeModel::Request &r = model.requests.first();
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.column, row.column);
    EXPECT_EQ(r.prefix, QString::fromUtf8(row.prefix));
    EXPECT_EQ(r.memberContext, row.member);
}

// In these rows a request follows a member operator, an opening bracket or a prefix that does not
// begin with a digit; the last two rows have none of these.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompletionRequest,
    ::testing::Values(RequestCase {"AfterDot", "s.", true, 3, "", true},
                      RequestCase {"AfterArrow", "p->na", true, 4, "na", true},
                      RequestCase {"AfterScope", "std::", true, 6, "", true},
                      RequestCase {"AfterBracket", "f(", true, 3, "", false},
                      RequestCase {"AssignmentAndSpace", "x = ab", true, 4, "ab", false},
                      RequestCase {"NothingTyped", "x = ", false, 0, "", false},
                      RequestCase {"DigitLedPrefix", "x = 1ab", false, 0, "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompletionTest, MemberContextListsSuggestionsSorted)
{
    model.completions = {result("size", "size()", 8), result("data", "data", 6)};
    type(QStringLiteral("s."));
    complete();
    EXPECT_EQ(rows(), QStringList({"  data", "  size"}));
}

TEST_F(CompletionTest, AfterBracketOnlySignaturesAreShown)
{
    // Part 1 of the signature, "int a", is the current argument. Behind an opening bracket the
    // signature bar shows and the list stays hidden.
    model.completions = {result("f", "f()", 8, {"int f(", "int a", ")"}, 1)};
    type(QStringLiteral("f("));
    complete();
    SuggestionPopup *popup = CodeEdit::suggestionPopup();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->signatureBar()->isHidden());
    EXPECT_TRUE(popup->suggestionList()->isHidden());
    EXPECT_EQ(popup->signatureLabel()->segmentText(1), QStringLiteral("int a"));
}

TEST_F(CompletionTest, DigitLedPrefixClosesThePopup)
{
    model.completions = {result("size", "size", 6)};
    type(QStringLiteral("s."));
    complete();
    ASSERT_TRUE(CodeEdit::suggestionPopup());
    type(QStringLiteral("x = 1a"));
    complete();
    // Carries out deletions put off with deleteLater, since no event loop runs inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(CodeEdit::suggestionPopup());
}

TEST_F(CompletionTest, SameNameTwiceGivesOneRowAndTwoSignatures)
{
    // Equal names share a row, while each overload keeps its signature. Stepping wraps both ways:
    // 0, 1, 0 and back to 1.
    model.completions = {result("f", "f()", 8, {"f(", "int", ")"}, 1),
                         result("f", "f()", 8, {"f(", "char", ")"}, 1)};
    type(QStringLiteral("x = f"));
    complete();
    SuggestionPopup *popup = CodeEdit::suggestionPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(rows(), QStringList({"  f"}));
    popup->nextPrototype();
    EXPECT_EQ(popup->signatureIndex(), 1);
    EXPECT_EQ(popup->signatureLabel()->segmentText(1), QStringLiteral("char"));
    popup->nextPrototype();
    EXPECT_EQ(popup->signatureIndex(), 0);
    popup->prevPrototype();
    EXPECT_EQ(popup->signatureIndex(), 1);
}

TEST_F(CompletionTest, BestRowIsWhereThePrefixStandsEarliestAndTabAcceptsIt)
{
    // "len" stands at offset 3 in "my_len" and at 0 in "length", which wins. Accepting replaces
    // the text from column 4, and the marker at offset 7 puts the caret at 11.
    model.completions = {result("my_len", "my_len", 6), result("length", "length(|)", 8),
                         result("other", "other", 6)};
    type(QStringLiteral("x = len"));
    complete();
    SuggestionPopup *popup = CodeEdit::suggestionPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->suggestionList()->currentText(), QStringLiteral("  length"));
    key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(edit.text(), QStringLiteral("x = length()"));
    EXPECT_EQ(edit.caret(), CodeeditcompletionPos(0, 11));
}

TEST_F(CompletionTest, MovedCaretRepeatsTheRequestAtTheNewPlace)
{
    model.completions = {result("alpha", "alpha", 6)};
    // Delays the answer, so that the text changes while the first request is still pending;
    // polling then finds the caret moved and asks again with "alp".
    model.pollsUntilReady = 2;
    type(QStringLiteral("x = al"));
    edit.findSuggestions();
    edit.setText(QStringLiteral("x = alp"));
    edit.setCaret({0, 7});
    for (int i = 0; i < 100 && edit.completionPending(); ++i)
        edit.pollCodeCompletion();
    ASSERT_EQ(model.requests.size(), 2);
    EXPECT_EQ(model.requests.at(1).prefix, QStringLiteral("alp"));
}

TEST_F(CompletionTest, TemplateKeyAtLineStartIsOfferedButNotAfterALetter)
{
    options.suggestCodeTemplates = true;
    options.codeTemplateMinimumPrefix = 2;
    CodeEdit::environmentOptions() = options;
    edit.settingChanged();
    GUIBuilder builder;
    ASSERT_TRUE(builder.setDescription(
        "<gui><defineTest name=\"Test\"><template name=\"for loop\"><key>for</key>"
        "<expansion>for (|)</expansion></template><template name=\"include\"><key>#inc</key>"
        "<expansion>#include &lt;|&gt;</expansion></template></defineTest></gui>"));
    ZorvanPopupMenu menu;
    builder.populate(&menu, QStringLiteral("Test"));
    type(QStringLiteral("fo"));
    edit.presentSuggestions();
    EXPECT_EQ(rows(), QStringList({"  for loop"}));
    // The x makes the typed letters part of a longer word. A key starting with # has no such
    // limit, so "x#in" still offers its template.
    type(QStringLiteral("xfo"));
    edit.presentSuggestions();
    EXPECT_TRUE(rows().isEmpty());
    type(QStringLiteral("x#in"));
    edit.presentSuggestions();
    EXPECT_EQ(rows(), QStringList({"  include"}));
}

TEST_F(CompletionTest, IncludeCompletionAlsoReplacesTheClosingBracket)
{
    options.completeWholeIdentifier = true;
    CodeEdit::environmentOptions() = options;
    edit.settingChanged();
    // The inserted text brings its own bracket, so the one behind the caret has to be replaced
    // along with "st" or there would be two.
    model.completions = {result("stdio.h", "stdio.h>", 501)};
    edit.setText(QStringLiteral("#include <st>"));
    edit.setCaret({0, 12});
    complete();
    key(Qt::Key_Down);
    key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(edit.text(), QStringLiteral("#include <stdio.h>"));
}

TEST_F(CompletionTest, AnyOtherKeyClosesThePopupAndTypes)
{
    model.completions = {result("size", "size", 6)};
    type(QStringLiteral("s."));
    complete();
    ASSERT_TRUE(CodeEdit::suggestionPopup());
    // Not the accept key, so the row is not inserted and the semicolon goes into the text.
    key(Qt::Key_Semicolon, QStringLiteral(";"));
    EXPECT_FALSE(CodeEdit::suggestionPopup());
    EXPECT_EQ(edit.text(), QStringLiteral("s.;"));
}

struct DeleteBackCase
{
    const char *name;
    bool popupShown;
    bool recordingMacro;
    int requests; // after the delete
};

class CompletionAfterDeleteBack : public CompletionTest,
                                  public ::testing::WithParamInterface<DeleteBackCase>
{
protected:
    void TearDown() override
    {
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
        // The override replaces the base version, which still has to close the popup and clear the
        // model.
        CompletionTest::TearDown();
    }
};

TEST_P(CompletionAfterDeleteBack, LooksUpAgainOnlyWhileSuggestionsAreOnOffer)
{
    const DeleteBackCase &c = GetParam();
    model.completions = {result("alpha", "alpha", 6)};
    type(QStringLiteral("x = alp"));
    if (c.popupShown) {
        complete();
        ASSERT_TRUE(CodeEdit::suggestionPopup());
    }
    if (c.recordingMacro)
        keyboardMacroState = KeyboardMacroRecording;
    key(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit.text(), QStringLiteral("x = al"));
    // Idle again before events run: recording at the moment of the key press is what must stop the
    // look-up.
    keyboardMacroState = KeyboardMacroIdle;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (int i = 0; i < 100 && edit.completionPending(); ++i)
        edit.pollCodeCompletion();
    ASSERT_EQ(model.requests.size(), c.requests);
    // Two requests mean that the last one was made after the delete, with "al"; a single one is
    // still the first, with "alp".
    if (c.requests > 0)
        EXPECT_EQ(model.requests.last().prefix, QString::fromLatin1(c.requests > 1 ? "al" : "alp"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CompletionAfterDeleteBack,
    ::testing::Values(DeleteBackCase {"PopupOpen", true, false, 2},
                      DeleteBackCase {"PopupOpenWhileRecording", true, true, 1},
                      DeleteBackCase {"NoPopup", false, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompletionTest, PopupNeverTakesFocus)
{
    model.completions = {result("size", "size", 6)};
    type(QStringLiteral("s."));
    complete();
    SuggestionPopup *popup = CodeEdit::suggestionPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(popup->objectName(), QStringLiteral("SuggestionPopup"));
}

} // namespace
