/*
 * Exercises the language features of the editor: going to definitions, finding references, skipped
 * preprocessor ranges, diagnostic pop-ups and marks, and syntax checks. LanguageTest puts a fake
 * code model behind the global codeModel and makes an editor on main.c. A request is answered by
 * polling, so a test sets the fake's answer, calls the editor, runs settle to let the polls go by,
 * and then reads what the recording windows were told. SyntaxTest adds a fake checker, and
 * ProjectCompilerTest adds a project whose compiler really runs. Positions in the editor are
 * 0-based, while bookmarks and compiler messages are 1-based.
 */
#include "editor/codeedit.h"
#include "editor/codemodel.h"
#include "editor/debugwindowinterface.h"
#include "editor/syntaxchecker.h"
#include "foundation/bookmark.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"

#include "common/qtprinters.h"
#include "editortesthost.h"
#include "project/host/projecthost.h"
#include "settings/environmentpropertyvalue.h"
#include "editortestsupport.h"
#include "fakecodemodel.h"
#include "fakesyntaxchecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Kept outside the unnamed namespace: GoogleTest finds PrintTo by argument-dependent lookup, which
// searches the namespace of the type.
void PrintTo(const SourceRange &r, std::ostream *os)
{
    *os << r.startLine << ':' << r.startColumn << '-' << r.endLine << ':' << r.endColumn;
}

namespace {

using CodeeditlanguagePos = CodeEditBufferPosition;

// A main window that records where the editor sends the user, and opens a
// second editor for every go-to into another file.
class RecordingWindow : public ZorvanWindow
{
public:
    CodeEdit *locateTextEditor(const Path &file, int column, int line) override
    {
        // Recorded before the check of opens, so a jump counts even when no editor is handed back.
        // The column comes before the line in this call but after it in Bookmark.
        jumps.append(Bookmark(file, line, column));
        if (!opens)
            return nullptr;
        auto edit = std::make_unique<CodeEdit>();
        edit->setFileName(file.toString());
        opened.push_back(std::move(edit));
        // The window keeps ownership; the pointer is good for as long as the window lives.
        return opened.back().get();
    }
    bool isCParsed(CodeEdit *) override { return true; }
    void locateBookmark(const Bookmark &location) override { located.append(location); }
    void externalBrowserShowURL(const QString &link) override { links.append(link); }
    void runScript(const Path &file, const QString &script) override
    {
        scripts.append({file.toString(), script});
    }

    bool opens = true;
    QList<QStringList> scripts;
    QList<Bookmark> jumps;
    QList<Bookmark> located;
    QStringList links;
    std::vector<std::unique_ptr<CodeEdit>> opened;
};

// The source browser and references window as the editor reaches them.
class FakeWindows : public DebugWindowInterface
{
public:
    // Installs itself for its own lifetime, so a test needs no more than a local object, and only
    // one should be alive at a time.
    FakeWindows() { DebugWindowInterface::install(this); }
    ~FakeWindows() override { DebugWindowInterface::install(nullptr); }

    int breakpointState(const Path &, int, bool *tracepoint) override
    {
        *tracepoint = false;
        return 1;
    }
    // The empty overrides here just complete the interface; the tests look at the index state, the
    // source browser and the references.
    void setBreakpoint(const Path &, int, int) override { }
    void setExpressionBreakpoint(const Path &, int, const QString &) override { }
    void editBreakpoint(const Path &, int) override { }
    void addWatch(const Path &, int, const QString &, bool) override { }
    void removeWatch(const Path &, int, const QString &) override { }
    void quickWatch(const Path &, int, const QString &) override { }
    void locateMemory(const QString &, const QString &) override { }
    // Read afresh on each call, so a test can move indexState on while a request is waiting.
    int sourceIndexState() override { return indexState; }
    bool sourceBrowserLocation(const QString &uniqueName, const QString &spelling,
                               const QString &prefix, Bookmark *place) override
    {
        // Noted before the answer is decided, so lookups that find nothing are listed too. place
        // is written only on success.
        lookups.append({uniqueName, spelling, prefix});
        if (!browserPlace)
            return false;
        *place = *browserPlace;
        return true;
    }
    void showSourceBrowser() override { ++browserShown; }
    void findReferences(const QString &uniqueName, const QString &name) override
    {
        references.append({uniqueName, name});
    }

    // In these tests 0 leads to the question whether to index the project, 1 keeps an answer
    // waiting, and 2 lets the lookup go ahead.
    int indexState = 0;
    // Empty means that the source browser does not know the name.
    std::optional<Bookmark> browserPlace;
    QList<QStringList> lookups;
    int browserShown = 0;
    QList<QStringList> references;
};

// Answers every message box with one button code and records the texts.
class Answer : public MessageBoxAnswerProvider
{
public:
    // Takes over message boxes from here until the destructor, so a box shown meanwhile does not
    // wait for a user.
    explicit Answer(int code) : m_code(code) { ZorvanMessageBox::setAnswerProvider(this); }
    ~Answer() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        // The text is read first, because done ends the box.
        texts.append(box->messageLabel()->text());
        box->done(m_code);
    }
    QStringList texts;

private:
    int m_code;
};

ReferencedEntity entity(const QString &spelling, const QString &file, int line, int column,
                        bool definition, int kind = 8)
{
    ReferencedEntity e;
    e.spelling = spelling;
    // Built from the spelling so that a test can tell the value beforehand: total gives
    // c:@F@total.
    e.uniqueName = QStringLiteral("c:@F@") + spelling;
    e.linkName = spelling;
    e.fileName = file;
    e.line = line;
    e.column = column;
    e.isDefinition = definition;
    e.kind = kind;
    return e;
}

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global model is set before the editor exists, so the editor cannot meet a null or
        // stale model while it is being made.
        codeModel = &model;
        ASSERT_TRUE(folder.isValid());
        // Without shading the editor does not ask for skipped ranges at all, and the range tests
        // would have nothing to look at.
        options.shadeSkippedRanges = true;
        options.skippedRangeOpacity = 40;
        CodeEdit::environmentOptions() = options;
        edit = std::make_unique<CodeEdit>();
        edit->setFileName(folder.filePath(QStringLiteral("main.c")));
        edit->resize(600, 400);
        edit->show();
    }
    void TearDown() override
    {
        // The editor goes while the model is still installed; the statics it may have filled are
        // cleared after it.
        edit.reset();
        // The pop-up is static and not owned by one editor, so an open one would be carried into
        // the next test.
        CodeEdit::closeDiagnosticPopup();
        codeModel = nullptr;
        // Names the editor whose request is pending. Left set, it would make editors in later
        // tests wait for a request that no longer exists.
        CodeModel::skippedRangesRequester = nullptr;
        CodeEdit::environmentOptions() = CodeEditOptions();
    }
    void setLines(const QStringList &lines) { edit->setText(lines.join(QLatin1Char('\n'))); }
    // Runs the event loop until nothing more is posted (the polls).
    static void settle()
    {
        // A fixed number of rounds, not a wait for an empty queue: while the index is being made
        // the polls go on without end. Poll counts given to the fake have to stay well below it.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool press = true)
    {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, k, mods);
        // Sent straight to the editor, so the test does not depend on which window has the focus.
        // The caller gives the modifiers, as no real keyboard state stands behind the event.
        QCoreApplication::sendEvent(edit.get(), &event);
    }

    QTemporaryDir folder;
    FakeCodeModel model;
    // The test's own copy. A change here counts only after it is stored in environmentOptions and
    // settingChanged is called.
    CodeEditOptions options;
    std::unique_ptr<CodeEdit> edit;
};

// ---------------------------------------------------------------------------
// Going to definitions and declarations

TEST_F(LanguageTest, DefinitionOnAnIncludeLineOpensThatFileAtLineOne)
{
    RecordingWindow window;
    FakeWindows windows;
    windows.indexState = 2;
    setLines({"int a;", "", "#include \"board.h\"", "int b;"});
    // The include list counts lines from 0, so 2 is the #include line. The full path comes from
    // here, since the line itself says just board.h.
    edit->includeList() = {{2, QStringLiteral("/src/board.h")}};
    edit->setCaret({2, 12});
    edit->goToDefinition();
    ASSERT_EQ(window.jumps.size(), 1);
    EXPECT_EQ(window.jumps[0].location(), QStringLiteral("/src/board.h"));
    EXPECT_EQ(window.jumps[0].line(), 1);
    // The include list was enough; the code model was not asked.
    EXPECT_TRUE(model.referencedRequests.isEmpty());
    // The new editor remembers the file the user came from.
    EXPECT_EQ(window.opened.back()->includingFile(), edit->fileName().toString());

    // Any other line asks the code model, 1-based, for the definition.
    edit->setCaret({3, 4});
    edit->goToDefinition();
    ASSERT_EQ(model.referencedRequests.size(), 1);
    EXPECT_EQ(model.referencedRequests[0].line, 4);
    EXPECT_EQ(model.referencedRequests[0].column, 5);
    EXPECT_TRUE(model.referencedRequests[0].definition);
    // Lets the outstanding polls run out while the window objects of this test are still alive.
    settle();
}

struct GoToCase
{
    const char *name;
    bool wantDefinition;
    // What the model says about the entity it found, as against wantDefinition, which is what the
    // user asked for.
    bool answerIsDefinition;
    int kind;
    QString spelling;
    bool goes;
};

class GoToTable : public LanguageTest, public ::testing::WithParamInterface<GoToCase>
{
};

TEST_P(GoToTable, TheAnswerIsTakenWhenItIsOfTheWantedKind)
{
    const GoToCase &c = GetParam();
    RecordingWindow window;
    FakeWindows windows;
    windows.indexState = 2;
    setLines({"int x = total(3);"});
    // Column 9 lies inside "total", which starts at column 8; that word is the one the editor
    // looks for.
    edit->setCaret({0, 9});
    // The answer is held back for a few polls, so that the check below can see the time before it
    // arrives.
    model.pollsUntilReady = 3;
    model.referenced = entity(c.spelling, QStringLiteral("/src/total.c"), 12, 5,
                              c.answerIsDefinition, c.kind);
    if (c.wantDefinition)
        edit->goToDefinition();
    else
        edit->goToDeclaration();
    EXPECT_TRUE(window.jumps.isEmpty()); // the answer is polled for
    settle();
    if (c.goes) {
        ASSERT_EQ(window.jumps.size(), 1);
        EXPECT_EQ(window.jumps[0].location(), QStringLiteral("/src/total.c"));
        EXPECT_EQ(window.jumps[0].line(), 12);
        EXPECT_EQ(window.jumps[0].column(), 5);
        EXPECT_EQ(window.opened.back()->includingFile(), edit->fileName().toString());
        // The opened editor also marks the occurrences of the word that led there.
        EXPECT_TRUE(window.opened.back()->occurrencePattern().match(QStringLiteral("total")).hasMatch());
        EXPECT_TRUE(window.located.isEmpty());
    } else {
        EXPECT_TRUE(window.jumps.isEmpty());
        ASSERT_EQ(window.located.size(), 1);
        EXPECT_EQ(window.located[0].title(), QStringLiteral("Symbol 'total' not found"));
        EXPECT_EQ(window.located[0].severity(), int(Bookmark::Warning));
        EXPECT_EQ(window.located[0].line(), 1);
        EXPECT_EQ(window.located[0].column(), 10);
    }
}

// An answer is taken when its kind matches the wish. The two macro rows are not flagged as
// definitions: one is accepted because its spelling is the caret word, the other refused because
// "totals" is not "total".
INSTANTIATE_TEST_SUITE_P(
    Language, GoToTable,
    ::testing::Values(GoToCase{"DefinitionFound", true, true, 8, "total", true},
                      GoToCase{"DeclarationFound", false, false, 8, "total", true},
                      GoToCase{"DeclarationWantedDefinitionGiven", false, true, 8, "total", false},
                      GoToCase{"MacroDefinitionOfTheWord", true, false, 501, "total", true},
                      GoToCase{"MacroOfAnotherName", true, false, 501, "totals", false}),
    [](const ::testing::TestParamInfo<GoToCase> &info) { return std::string(info.param.name); });

TEST_F(LanguageTest, ADeclarationAnswerLooksTheDefinitionUpInTheCompleteIndex)
{
    RecordingWindow window;
    FakeWindows windows;
    windows.indexState = 2;
    windows.browserPlace = Bookmark(Path(QStringLiteral("/src/total.c")), 40, 1);
    setLines({"int x = total(3);"});
    edit->setCaret({0, 9});
    model.referenced = entity(QStringLiteral("total"), QStringLiteral("/src/total.h"), 3, 5, false);
    edit->goToDefinition();
    settle();
    ASSERT_EQ(windows.lookups.size(), 1);
    // Unique name, spelling and prefix, in the order of the call.
    EXPECT_EQ(windows.lookups[0], QStringList({"c:@F@total", "total", "total"}));
    ASSERT_EQ(window.jumps.size(), 1);
    EXPECT_EQ(window.jumps[0].location(), QStringLiteral("/src/total.c"));
    // The place from the index wins over the declaration that the model gave.
    EXPECT_EQ(window.jumps[0].line(), 40);
}

TEST_F(LanguageTest, WithoutAnIndexTheUserIsAskedToIndexTheProject)
{
    RecordingWindow window;
    FakeWindows windows;
    windows.indexState = 0;
    // Made before the go-to, so that the question is answered as soon as it opens.
    Answer yes(3);
    setLines({"int x = total(3);"});
    edit->setCaret({0, 9});
    edit->goToDefinition();
    settle();
    ASSERT_EQ(yes.texts.size(), 1);
    // The question names the word at the caret.
    EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("'total'")));
    // Agreeing opens the source browser and does not jump, as there is no index to look in yet.
    EXPECT_EQ(windows.browserShown, 1);
    EXPECT_TRUE(window.jumps.isEmpty());
}

TEST_F(LanguageTest, TheIndexQuestionIsAnsweredNoOnceTheUserTurnedItOff)
{
    EditorTestHost host;
    // The setting belongs to the host, so the host must live for as long as this pointer is used.
    EnvironmentPropertyValue *ask = host.settings.editorOptions.askToIndexProject;
    ASSERT_NE(ask, nullptr);
    RecordingWindow window;
    FakeWindows windows;
    Answer yes(3);
    setLines({"int x = total(3);"});
    edit->setCaret({0, 9});
    // With the setting off the go-to counts as answered with no: no box comes up and the source
    // browser stays closed.
    ask->setValue(false);
    edit->goToDefinition();
    settle();
    EXPECT_TRUE(yes.texts.isEmpty());
    EXPECT_EQ(windows.browserShown, 0);

    ask->setValue(true);
    edit->goToDefinition();
    settle();
    // One text in all, from this second go-to; the first added none.
    EXPECT_EQ(yes.texts.size(), 1);
    EXPECT_EQ(windows.browserShown, 1);
}

TEST_F(LanguageTest, WhileTheIndexIsMadeTheAnswerIsKeptUntilItIsComplete)
{
    RecordingWindow window;
    FakeWindows windows;
    windows.indexState = 1;
    setLines({"int x = total(3);"});
    edit->setCaret({0, 9});
    model.referenced = entity(QStringLiteral("total"), QStringLiteral("/src/total.h"), 3, 5, false);
    edit->goToDefinition();
    settle();
    // Neither a jump nor a warning: the request is still open, not given up.
    EXPECT_TRUE(window.jumps.isEmpty());
    EXPECT_TRUE(window.located.isEmpty());
    // The place is filled in before the state changes, so the first poll that sees a complete
    // index finds it.
    windows.browserPlace = Bookmark(Path(QStringLiteral("/src/total.c")), 40, 1);
    windows.indexState = 2;
    // No second go-to is needed; the kept answer is taken up again by the polls.
    settle();
    ASSERT_EQ(window.jumps.size(), 1);
    EXPECT_EQ(window.jumps[0].line(), 40);
}

TEST_F(LanguageTest, FindReferencesHandsTheEntityToTheReferencesWindow)
{
    RecordingWindow window;
    FakeWindows windows;
    // indexState keeps its 0 here, and the entity is handed over all the same: the references
    // window does not wait for a complete index.
    setLines({"int x = total(3);"});
    edit->setCaret({0, 9});
    model.referenced = entity(QStringLiteral("total"), QStringLiteral("/src/total.h"), 3, 5, false);
    edit->findReferences();
    settle();
    ASSERT_EQ(windows.references.size(), 1);
    EXPECT_EQ(windows.references[0], QStringList({"c:@F@total", "total"}));

    // No entity: a warning at the caret.
    model.referenced.reset();
    edit->findReferences();
    settle();
    // Still the one entry from before, so the failed search passed nothing on.
    EXPECT_EQ(windows.references.size(), 1);
    ASSERT_EQ(window.located.size(), 1);
    EXPECT_EQ(window.located[0].title(), QStringLiteral("Symbol 'total' not found"));
}

TEST_F(LanguageTest, NothingIsAskedWithoutAUsableCodeModel)
{
    setLines({"int x = total(3);"});
    edit->setCaret({0, 9});
    // A busy model is not queued for: the go-to and the reference search are dropped at once.
    model.busy = true;
    edit->goToDefinition();
    edit->findReferences();
    model.busy = false;
    CodeEdit text;
    // With a .txt name the model is idle again, yet the file is not one it can answer for.
    text.setFileName(folder.filePath(QStringLiteral("notes.txt")));
    text.setText(QStringLiteral("total"));
    text.goToDefinition();
    text.getSkippedRanges();
    EXPECT_TRUE(model.referencedRequests.isEmpty());
    EXPECT_TRUE(model.skippedRangesRequests.isEmpty());
    settle();
}

// ---------------------------------------------------------------------------
// Skipped ranges

TEST_F(LanguageTest, SkippedRangesReplaceTheListsWhenTheModelIsReady)
{
    setLines({"#if 0", "a", "b", "#endif", "int f(void);", "#include <x.h>"});
    // An old range, set so that the test can see it vanish when the request starts.
    edit->setSkippedRanges({{1, 3}});
    model.pollsUntilReady = 2;
    // Skipped ranges count lines from 1 and name the directive lines: #if is 1 and #endif is 4.
    // The include and function lists below count from 0, so "int f(void);" is 4 and the #include
    // is 5.
    model.skippedRanges = {{1, 4}};
    model.includes = {{5, QStringLiteral("/usr/include/x.h")}};
    model.functions = {{4, QStringLiteral("f")}};
    edit->getSkippedRanges();
    ASSERT_EQ(model.skippedRangesRequests.size(), 1);
    // While the request is pending nothing is shaded.
    EXPECT_TRUE(edit->skippedRanges().isEmpty());
    settle();
    EXPECT_EQ(edit->skippedRanges(), (QList<QPair<int, int>>{{1, 4}}));
    ASSERT_EQ(edit->includeList().size(), 1);
    EXPECT_EQ(edit->includeList()[0].name, QStringLiteral("/usr/include/x.h"));
    ASSERT_EQ(edit->functionList().size(), 1);
    EXPECT_EQ(edit->functionList()[0].line, 4);
    // The slot is free again, so another editor may ask.
    EXPECT_EQ(CodeModel::skippedRangesRequester, nullptr);
}

TEST_F(LanguageTest, ASecondEditorWaitsUntilTheFirstHasItsRanges)
{
    CodeEdit other;
    other.setFileName(folder.filePath(QStringLiteral("other.c")));
    // Several polls long, so that the second editor asks while the first request is still pending.
    model.pollsUntilReady = 5;
    model.skippedRanges = {{2, 5}};
    edit->getSkippedRanges();
    other.getSkippedRanges();
    // The model serves one request at a time; the second editor has not reached it yet.
    EXPECT_EQ(model.skippedRangesRequests, QStringList({edit->fileName().toString()}));
    settle();
    // Once the first request is done, the waiting editor asks without a further call.
    EXPECT_EQ(model.skippedRangesRequests,
              QStringList({edit->fileName().toString(), other.fileName().toString()}));
    EXPECT_EQ(edit->skippedRanges(), (QList<QPair<int, int>>{{2, 5}}));
    EXPECT_EQ(other.skippedRanges(), (QList<QPair<int, int>>{{2, 5}}));
}

TEST_F(LanguageTest, AnEditCancelsThePendingRequestAndWaitsASecond)
{
    setLines({"a", "b"});
    model.pollsUntilReady = 5;
    edit->getSkippedRanges();
    // The test needs a request under way, or the edit below would have nothing to cancel.
    ASSERT_NE(CodeModel::skippedRangesRequester, nullptr);
    edit->setCaret({0, 1});
    edit->enter();
    EXPECT_EQ(model.skippedRangesCancels, 1);
    EXPECT_EQ(CodeModel::skippedRangesRequester, nullptr);
    EXPECT_TRUE(edit->skippedRangesRefreshPending());
    settle();
    // The cancelled request's polls stop; the timer asks again.
    EXPECT_EQ(model.skippedRangesRequests.size(), 1);
    // Called directly in place of waiting for the timer to run out.
    edit->skippedRangesRefreshTimeout();
    EXPECT_EQ(model.skippedRangesRequests.size(), 2);
    settle();
}

TEST_F(LanguageTest, WithoutShadingTheRangesAreClearedAndNotAskedFor)
{
    edit->setSkippedRanges({{1, 4}});
    options.shadeSkippedRanges = false;
    CodeEdit::environmentOptions() = options;
    // This call makes the editor drop the ranges it already holds.
    edit->settingChanged();
    EXPECT_TRUE(edit->skippedRanges().isEmpty());
    EXPECT_TRUE(model.skippedRangesRequests.isEmpty());
}

struct LinesCase
{
    const char *name;
    // The edit: the caret line, then Enter (insert) or Delete Line.
    int line;
    bool insert;
    QList<QPair<int, int>> expected;
};

class SkippedLinesTable : public LanguageTest, public ::testing::WithParamInterface<LinesCase>
{
};

TEST_P(SkippedLinesTable, EditsMoveTheRanges)
{
    const LinesCase &c = GetParam();
    QStringList lines;
    // Fifteen lines leave one after the last range, which ends at 14, for the row that edits
    // behind every range.
    for (int i = 1; i <= 15; ++i)
        lines << QStringLiteral("line %1").arg(i);
    setLines(lines);
    edit->setSkippedRanges({{3, 5}, {7, 10}, {12, 14}});
    edit->setCaret({c.line, 0});
    if (c.insert)
        edit->enter();
    else
        edit->deleteLine();
    EXPECT_EQ(edit->skippedRanges(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Language, SkippedLinesTable,
    ::testing::Values(
        // Inside the second range: its end and every later range move.
        LinesCase{"InsertInsideARange", 7, true, {{3, 5}, {7, 11}, {13, 15}}},
        LinesCase{"InsertAfterEveryRange", 14, true, {{3, 5}, {7, 10}, {12, 14}}},
        LinesCase{"InsertBeforeEveryRange", 0, true, {{4, 6}, {8, 11}, {13, 15}}},
        // Line 4 is the only line between 3 and 5: that range goes.
        LinesCase{"DeleteTheLastLineBetween", 3, false, {{6, 9}, {11, 13}}},
        LinesCase{"DeleteInsideALongerRange", 7, false, {{3, 5}, {7, 9}, {11, 13}}}),
    [](const ::testing::TestParamInfo<LinesCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The diagnostic pop-up and marks

QString popupText()
{
    // Null when no pop-up is open; the helper then gives an empty text, so a failed expectation
    // does not crash the test.
    WidgetStrip *popup = CodeEdit::diagnosticPopup();
    if (!popup)
        return QString();
    auto *label = popup->findChild<QLabel *>(QStringLiteral("DiagnosticText"));
    return label ? label->text() : QString();
}

QString popupOption()
{
    WidgetStrip *popup = CodeEdit::diagnosticPopup();
    // Found by its object name. A missing button gives an empty string, which is also what the
    // rows without an option expect.
    auto *button = popup ? popup->findChild<QToolButton *>(QStringLiteral("tool-no-background"))
                         : nullptr;
    return button ? button->text() : QString();
}

struct PopupCase
{
    const char *name;
    const char *title;
    // Decides whether the pop-up shows: in the rows below 2, 3 and 4 do, 0 and 1 do not.
    int severity;
    bool shown;
    const char *text;
    const char *option;
};

class PopupTable : public LanguageTest, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(PopupTable, ABracketedOptionGoesOnItsOwnButton)
{
    const PopupCase &c = GetParam();
    setLines({"int x;"});
    edit->showDiagnostic(Bookmark(edit->fileName(), 1, 5, QString::fromUtf8(c.title), c.severity));
    // An ASSERT, since the checks below use the pop-up.
    ASSERT_EQ(CodeEdit::diagnosticPopup() != nullptr, c.shown);
    if (!c.shown)
        return;
    EXPECT_EQ(popupText(), QString::fromUtf8(c.text));
    EXPECT_EQ(popupOption(), QString::fromUtf8(c.option));
    WidgetStrip *popup = CodeEdit::diagnosticPopup();
    EXPECT_EQ(popup->objectName(), QStringLiteral("DiagnosticPopup"));
    // The pop-up must not take the focus, or the user's next keys would go to it and not to the
    // text.
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
}

// The bracketed end of a title is split off: "unused x [-Wunused]" gives the text "unused x"
// without the space behind it, and the button "-Wunused" without its brackets.
INSTANTIATE_TEST_SUITE_P(
    Language, PopupTable,
    ::testing::Values(PopupCase{"OptionSplitOff", "unused x [-Wunused]", 3, true, "unused x", "-Wunused"},
                      PopupCase{"NoBrackets", "expected ';'", 4, true, "expected ';'", ""},
                      PopupCase{"NoteShows", "declared here", 2, true, "declared here", ""},
                      PopupCase{"FindResultDoesNot", "found", 1, false, "", ""},
                      PopupCase{"NoSeverityDoesNot", "plain", 0, false, "", ""}),
    [](const ::testing::TestParamInfo<PopupCase> &info) { return std::string(info.param.name); });

TEST_F(LanguageTest, ThePopupIsOffWithItsOptionAndKeysHandleIt)
{
    setLines({"int x;"});
    // Kept in a variable so that the same diagnostic is tried with the option off and then on.
    const Bookmark warning(edit->fileName(), 1, 5, QStringLiteral("unused x"), Bookmark::Warning);
    options.showDiagnosticPopups = false;
    CodeEdit::environmentOptions() = options;
    edit->settingChanged();
    edit->showDiagnostic(warning);
    EXPECT_EQ(CodeEdit::diagnosticPopup(), nullptr);

    options.showDiagnosticPopups = true;
    CodeEdit::environmentOptions() = options;
    edit->settingChanged();
    edit->showDiagnostic(warning);
    ASSERT_NE(CodeEdit::diagnosticPopup(), nullptr);
    key(Qt::Key_Control, Qt::ControlModifier);
    // Holding Ctrl makes the pop-up nearly transparent so that the text behind it can be read. The
    // tolerance is needed because QWidget keeps the opacity in 255 steps.
    EXPECT_NEAR(CodeEdit::diagnosticPopup()->windowOpacity(), 0.15, 0.01);
    // The release event carries no modifier, and it brings the full opacity back.
    key(Qt::Key_Control, Qt::NoModifier, false);
    EXPECT_NEAR(CodeEdit::diagnosticPopup()->windowOpacity(), 1.0, 0.01);
    // A key other than Ctrl closes the pop-up.
    key(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(CodeEdit::diagnosticPopup(), nullptr);
}

TEST_F(LanguageTest, BuildDiagnosticsOfTheFileMarkItsLines)
{
    // The main log is a global; it is saved here and put back at the end because the log below is
    // local to this test.
    BuildLog *before = mainBuildLog;
    BuildLog log;
    mainBuildLog = &log;
    setLines({"a", "b", "c", "d"});
    const Path file = edit->fileName();
    log.addResult(Bookmark(file, 2, 1, QStringLiteral("w"), Bookmark::Warning), 0);
    log.addResult(Bookmark(file, 3, 1, QStringLiteral("e"), Bookmark::Error), 0);
    // A note is listed in the log but leaves no mark on its line.
    log.addResult(Bookmark(file, 4, 1, QStringLiteral("n"), Bookmark::Note), 0);
    log.addResult(Bookmark(Path(QStringLiteral("/elsewhere.c")), 1, 1, QStringLiteral("e"),
                           Bookmark::Error), 0);
    log.addResult(Bookmark(file, 0, 1, QStringLiteral("e"), Bookmark::Error), 0);
    // A leftover mark: the refresh has to clear old marks as well as set new ones.
    edit->buffer().getLine(0)->setFlags(CodeEditLine::ErrorMark);
    edit->refreshDiagnosticMarks();
    const auto flags = [this](int line) {
        return edit->buffer().lineAt(line)->flags()
            & (CodeEditLine::ErrorMark | CodeEditLine::WarningMark);
    };
    EXPECT_EQ(flags(0), 0);
    EXPECT_EQ(flags(1), int(CodeEditLine::WarningMark));
    EXPECT_EQ(flags(2), int(CodeEditLine::ErrorMark));
    EXPECT_EQ(flags(3), 0);
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even when
    // one of them fails.
    mainBuildLog = before;
}

using Stretch = QPair<CodeeditlanguagePos, CodeeditlanguagePos>;

TEST_F(LanguageTest, ADiagnosticOfTheFileUnderlinesItsStretchesUntilAnEdit)
{
    setLines({"int a = b + c;", "int d;"});
    Bookmark diagnostic(edit->fileName(), 1, 9, QStringLiteral("bad operands"), Bookmark::Error);
    // Each stretch is start line, start column, end line, end column, counted from 1 with the end
    // outside it. {1, 9, 1, 10} is the "b" at column 8 and {1, 13, 1, 14} the "c" at column 12.
    diagnostic.setRanges({{1, 9, 1, 10}, {1, 13, 1, 14}});
    // Marked even with the pop-up off.
    options.showDiagnosticPopups = false;
    CodeEdit::environmentOptions() = options;
    edit->settingChanged();
    edit->showDiagnostic(diagnostic);
    EXPECT_EQ(edit->diagnosticRanges(),
              QList<Stretch>({{CodeeditlanguagePos(0, 8), CodeeditlanguagePos(0, 9)}, {CodeeditlanguagePos(0, 12), CodeeditlanguagePos(0, 13)}}));

    // One of another file leaves them; an edit takes them away.
    Bookmark elsewhere(Path(QStringLiteral("/elsewhere.c")), 2, 1, QStringLiteral("x"),
                       Bookmark::Error);
    elsewhere.setRanges({{2, 1, 2, 2}});
    edit->showDiagnostic(elsewhere);
    EXPECT_EQ(edit->diagnosticRanges().size(), 2);
    edit->setCaret({1, 0});
    // Moving the caret alone does not remove them.
    EXPECT_EQ(edit->diagnosticRanges().size(), 2);
    edit->core().beginTransaction(0, 2);
    edit->core().insertAtCaret(QStringLiteral("x"));
    edit->core().endTransaction();
    // The insertion was on the second line, yet the stretches of the first are gone too: an edit
    // drops the whole list.
    EXPECT_TRUE(edit->diagnosticRanges().isEmpty());
}

TEST_F(LanguageTest, AChosenCompletionDiagnosticShowsItsStretchesInPlaceOfTheBoxes)
{
    setLines({"f(a, b);", "g();", "h();"});
    Bookmark twoLines(edit->fileName(), 1, 3, QStringLiteral("spans"), Bookmark::Warning);
    // A stretch past the text's end stops at its last line's end.
    twoLines.setRanges({{1, 3, 2, 2}, {3, 1, 9, 1}});
    edit->showDiagnosticRanges(twoLines);
    // The delimiter boxes give way, so that two kinds of marks do not lie over each other.
    EXPECT_FALSE(edit->delimiterMatch().shown);
    EXPECT_EQ(edit->diagnosticRanges(),
              QList<Stretch>({{CodeeditlanguagePos(0, 2), CodeeditlanguagePos(1, 1)}, {CodeeditlanguagePos(2, 0), CodeeditlanguagePos(2, 4)}}));
    // A bookmark without stretches clears the ones shown before.
    edit->showDiagnosticRanges(Bookmark(edit->fileName(), 1, 1));
    EXPECT_TRUE(edit->diagnosticRanges().isEmpty());
}

// ---------------------------------------------------------------------------
// Syntax checks

class SyntaxTest : public LanguageTest
{
protected:
    void TearDown() override
    {
        // The registry holds a plain pointer to the fake, which dies with the fixture. Tests that
        // never registered it come through here as well.
        SyntaxChecker::unregister(&fake);
        LanguageTest::TearDown();
    }
    // Runs one check to its end and gives the message it finished with, for tests that do not care
    // about the time between.
    QString check() { return runSyntaxCheck(edit.get()); }
    FakeSyntaxChecker fake;
};

TEST_F(SyntaxTest, CheckersAreChosenByTheLowerCasedExtension)
{
    // Registered in upper case and found for both Main.c and main.C, so the case of either side
    // makes no difference.
    SyntaxChecker::registerExtension(QStringLiteral("C"), &fake);
    EXPECT_EQ(SyntaxChecker::checkerForFile(QStringLiteral("/src/Main.c")), &fake);
    EXPECT_EQ(SyntaxChecker::checkerForFile(QStringLiteral("/src/main.C")), &fake);
    // The last extension decides, which is txt here; makefile has none and gets no checker.
    EXPECT_EQ(SyntaxChecker::checkerForFile(QStringLiteral("/src/main.c.txt")), nullptr);
    EXPECT_EQ(SyntaxChecker::checkerForFile(QStringLiteral("/src/makefile")), nullptr);
    EXPECT_TRUE(edit->canCheckSyntax());
    CodeEdit text;
    text.setFileName(folder.filePath(QStringLiteral("notes.txt")));
    EXPECT_FALSE(text.canCheckSyntax());
    SyntaxChecker::unregister(&fake);
    // The answer follows the registry at once; the editor does not remember an earlier one.
    EXPECT_FALSE(edit->canCheckSyntax());
}

TEST_F(SyntaxTest, AFailedCheckReportsAndPutsTheCaretAtThePlace)
{
    SyntaxChecker::registerExtension(QStringLiteral("c"), &fake);
    // The fake takes its result from the text itself: an #error-at line gives the place and the
    // message to report.
    setLines({"int a;", "int bad;", "#error-at 2:5 bad thing"});
    QStringList errors;
    QObject::connect(edit.get(), &CodeEdit::error, [&errors](const QString &t) { errors << t; });
    edit->checkSyntax();
    // The check reports later, from the event loop.
    EXPECT_TRUE(edit->syntaxCheckRunning());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(0, 0));
    settle();
    EXPECT_EQ(errors, QStringList({"Syntax error: bad thing"}));
    // Place 2:5 is caret (1, 4).
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(1, 4));
    // The checker gets the whole text of the editor, which has not been saved to disk.
    EXPECT_EQ(fake.texts, QStringList({"int a;\nint bad;\n#error-at 2:5 bad thing"}));

    setLines({"int a;"});
    EXPECT_EQ(check(), QStringLiteral("No syntax errors detected"));
}

TEST_F(SyntaxTest, AFailedCheckUnderlinesTheErrorsStretchAndAPassTakesItAway)
{
    SyntaxChecker::registerExtension(QStringLiteral("c"), &fake);
    // Columns 11 to 12 with the end outside cover the single "x" at column 10 of the second line.
    setLines({"int a;", "int bad = x;", "#error-at 2:11-2:12 'x' undeclared"});
    EXPECT_EQ(check(), QStringLiteral("Syntax error: 'x' undeclared"));
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(1, 10));
    EXPECT_EQ(edit->diagnosticRanges(), QList<Stretch>({{CodeeditlanguagePos(1, 10), CodeeditlanguagePos(1, 11)}}));
    // The place alone marks nothing.
    edit->setText(QStringLiteral("int a;\n#error-at 1:2 plain"));
    EXPECT_EQ(check(), QStringLiteral("Syntax error: plain"));
    EXPECT_TRUE(edit->diagnosticRanges().isEmpty());
    edit->setText(QStringLiteral("int a;\n#error-at 1:1-1:4 again"));
    check();
    ASSERT_EQ(edit->diagnosticRanges().size(), 1);
    edit->setText(QStringLiteral("int a;"));
    EXPECT_EQ(check(), QStringLiteral("No syntax errors detected"));
    EXPECT_TRUE(edit->diagnosticRanges().isEmpty());
}

TEST_F(SyntaxTest, TheCompilersJsonMessagesCarryTheStretch)
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    // These tests run the real gcc, so a machine without it fails here and does not skip.
    ASSERT_FALSE(gcc.isEmpty());
    // The source comes through standard input, named by the last "-". That has no extension, so
    // "-x c" has to state the language.
    ProgramSyntaxChecker compiler(gcc, {"-fdiagnostics-format=json", "-fsyntax-only", "-x", "c",
                                        "-"});
    SyntaxChecker::registerExtension(QStringLiteral("c"), &compiler);
    setLines({"void f(void) {}", "int g(void)", "{", "    return f() + 1;", "}"});
    EXPECT_EQ(check(), QStringLiteral("Syntax error: void value not ignored as it ought to be"));
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(3, 11));
    // "f()" is the stretch.
    EXPECT_EQ(edit->diagnosticRanges(), QList<Stretch>({{CodeeditlanguagePos(3, 11), CodeeditlanguagePos(3, 14)}}));
}

TEST_F(SyntaxTest, TheCompilerFindsAnUndeclaredName)
{
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    ASSERT_FALSE(gcc.isEmpty());
    // The same check with gcc's plain text output, which the checker has to read as well as JSON.
    ProgramSyntaxChecker compiler(gcc, {"-fsyntax-only", "-x", "c", "-"});
    SyntaxChecker::registerExtension(QStringLiteral("c"), &compiler);
    setLines({"int main(void)", "{", "    return x;", "}"});
    EXPECT_EQ(check(), QStringLiteral("Syntax error: 'x' undeclared (first use in this function)"));
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(2, 11));

    setLines({"int main(void)", "{", "    return 0;", "}"});
    EXPECT_EQ(check(), QStringLiteral("No syntax errors detected"));
}

TEST_F(SyntaxTest, AProgramThatCannotRunOrDoesNotEndFails)
{
    setLines({"int a;"});
    ProgramSyntaxChecker missing(folder.filePath(QStringLiteral("no-such-checker")), {});
    SyntaxChecker::registerExtension(QStringLiteral("c"), &missing);
    // Just the start is compared, as the rest depends on the folder and the system.
    EXPECT_TRUE(check().startsWith(QStringLiteral("Syntax error: cannot run ")));
    // A failure without a place leaves the caret alone.
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(0, 0));

    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    // The limit of 50 runs out before the sixty seconds of sleep, so the check has to end the wait
    // itself.
    ProgramSyntaxChecker endless(sleep, {"60"}, 50);
    // Registering the same extension again replaces the earlier checker.
    SyntaxChecker::registerExtension(QStringLiteral("c"), &endless);
    EXPECT_TRUE(check().contains(QStringLiteral("did not finish within")));
}

struct OutputCase
{
    const char *name;
    const char *line;
    // Empty when the message is about the checked text itself, under whichever name the compiler
    // used for it.
    const char *file;
    int lineNumber;
    int column;
    int severity;
    const char *message;
};

class OutputTable : public ::testing::TestWithParam<OutputCase>
{
};

TEST_P(OutputTable, CompilerLinesBecomeDiagnostics)
{
    const OutputCase &c = GetParam();
    // The added "In function" line has neither a line number nor a severity, so it must not become
    // a second diagnostic.
    const QList<SyntaxDiagnostic> found = ProgramSyntaxChecker::parseDiagnostics(
        QString::fromUtf8(c.line) + QStringLiteral("\n<stdin>: In function 'main':\n"),
        QStringLiteral("/src/main.c"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].file, QString::fromUtf8(c.file));
    EXPECT_EQ(found[0].line, c.lineNumber);
    EXPECT_EQ(found[0].column, c.column);
    EXPECT_EQ(found[0].severity, c.severity);
    EXPECT_EQ(found[0].message, QString::fromUtf8(c.message));
}

// "<stdin>", "-" and the path of the checked file all become an empty file name, while a header
// keeps its path. A missing column is 0. Note, warning, error and fatal error give the severities
// 2, 3, 4 and 5. The message starts after the severity, so "x.h: No such file" keeps its own
// colon.
INSTANTIATE_TEST_SUITE_P(
    Language, OutputTable,
    ::testing::Values(
        OutputCase{"ErrorOnStandardInput", "<stdin>:3:12: error: 'x' undeclared", "", 3, 12, 4,
                   "'x' undeclared"},
        OutputCase{"WarningWithoutColumn", "/src/main.c:7: warning: unused", "", 7, 0, 3, "unused"},
        OutputCase{"FatalInAHeader", "/src/board.h:2:10: fatal error: x.h: No such file",
                   "/src/board.h", 2, 10, 5, "x.h: No such file"},
        OutputCase{"Note", "-:1:1: note: declared here", "", 1, 1, 2, "declared here"}),
    [](const ::testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

struct RangeCase
{
    const char *name;
    const char *output;
    // Notes attached to a diagnostic count as diagnostics of their own.
    int diagnostics;
    // The stretches of the first diagnostic only, each with its end outside.
    QList<SourceRange> firstRanges;
    const char *firstFile;
};

class RangeTable : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(RangeTable, StretchesAreReadFromTextAndJsonMessages)
{
    const RangeCase &c = GetParam();
    const QList<SyntaxDiagnostic> found = ProgramSyntaxChecker::parseDiagnostics(
        QString::fromUtf8(c.output), QStringLiteral("/src/main.c"));
    // An ASSERT, so that found[0] is not read from an empty list.
    ASSERT_EQ(found.size(), c.diagnostics);
    EXPECT_EQ(found[0].ranges, c.firstRanges);
    EXPECT_EQ(found[0].file, QString::fromUtf8(c.firstFile));
    EXPECT_EQ(found[0].severity, 4);
}

// Text ranges are taken as they stand, and no more than two are kept. In JSON, finish is the last
// column inside the stretch, so 1 is added: start 2 and finish 9 give 2 to 10. Without a start the
// caret begins the stretch, 12 and 14 giving 12 to 15, and a caret alone covers one column, 36 to
// 37. Where byte-column is present it is used in place of column.
INSTANTIATE_TEST_SUITE_P(
    Language, RangeTable,
    ::testing::Values(
        RangeCase{"TextRanges", "<stdin>:2:30:{2:28-2:29}{2:32-2:33}: error: invalid operands\n", 1,
                  {{2, 28, 2, 29}, {2, 32, 2, 33}}, ""},
        RangeCase{"AtMostTwo", "<stdin>:1:1:{1:1-1:2}{1:3-1:4}{1:5-1:6}: error: many\n", 1,
                  {{1, 1, 1, 2}, {1, 3, 1, 4}}, ""},
        RangeCase{"TextWithout", "<stdin>:1:1: error: none\n", 1, {}, ""},
        RangeCase{"JsonStartAndFinish",
                  R"([{"kind": "error", "message": "bad", "children": [], "locations": [)"
                  R"({"caret": {"file": "<stdin>", "line": 3, "column": 5},)"
                  R"( "start": {"file": "<stdin>", "line": 3, "column": 2},)"
                  R"( "finish": {"file": "<stdin>", "line": 3, "column": 9}}]}])",
                  1, {{3, 2, 3, 10}}, ""},
        RangeCase{"JsonCaretAndFinish",
                  R"([{"kind": "error", "message": "bad", "locations": [)"
                  R"({"caret": {"file": "/src/main.c", "line": 4, "column": 12},)"
                  R"( "finish": {"file": "/src/main.c", "line": 4, "column": 14}}]}])",
                  1, {{4, 12, 4, 15}}, ""},
        // gcc's "column" counts display columns (a tab as 8, a two-byte letter as 1);
        // byte columns are what the editor turns into characters.
        RangeCase{"JsonByteColumns",
                  R"([{"kind": "error", "message": "bad", "locations": [)"
                  R"({"caret": {"file": "<stdin>", "line": 3, "byte-column": 32,)"
                  R"( "display-column": 38, "column": 38},)"
                  R"( "finish": {"file": "<stdin>", "line": 3, "byte-column": 34,)"
                  R"( "display-column": 40, "column": 40}}]}])",
                  1, {{3, 32, 3, 35}}, ""},
        RangeCase{"JsonCaretAloneAndAChildNote",
                  R"([{"kind": "error", "message": "undeclared", "locations": [)"
                  R"({"caret": {"file": "/src/board.h", "line": 1, "column": 36}}],)"
                  R"( "children": [{"kind": "note", "message": "once", "locations": []}]}])",
                  2, {{1, 36, 1, 37}}, "/src/board.h"}),
    [](const ::testing::TestParamInfo<RangeCase> &info) { return std::string(info.param.name); });

TEST(SyntaxResult, JsonCaretColumnIsTheByteColumn)
{
    const QList<SyntaxDiagnostic> found = ProgramSyntaxChecker::parseDiagnostics(
        QStringLiteral(R"([{"kind": "error", "message": "bad", "locations": [)"
                       R"({"caret": {"file": "<stdin>", "line": 3, "byte-column": 32,)"
                       R"( "display-column": 38, "column": 38}}]}])"),
        QString());
    ASSERT_EQ(found.size(), 1);
    // 32 is the byte column; the display column 38 would put the caret too far to the right on a
    // line with a tab.
    EXPECT_EQ(found[0].column, 32);
}

// A compiler's byte column names a character of the line's UTF-8 text.
struct ByteColumnCase
{
    const char *name;
    QString line;
    int byteColumn;
    // Both columns count from 1, with 0 for none. Characters are the UTF-16 units of QString, so a
    // surrogate pair counts as two.
    int characterColumn;
};

class ByteColumns : public ::testing::TestWithParam<ByteColumnCase>
{
};

TEST_P(ByteColumns, NameTheCharacter)
{
    EXPECT_EQ(characterColumnOfByteColumn(GetParam().line, GetParam().byteColumn),
              GetParam().characterColumn);
}

// In the second row the é fills bytes 6 and 7, so byte 11 is character 10. The euro sign fills
// bytes 1 to 3, which makes byte 5 character 3. A byte inside a character names that character:
// byte 3 of "a€b" gives 2. Past the end each byte counts as one column: "é" ends at byte 2, so
// byte 5 gives 1 + 3 = 4.
INSTANTIATE_TEST_SUITE_P(
    Language, ByteColumns,
    ::testing::Values(
        ByteColumnCase{"Ascii", QStringLiteral("int x = y;"), 9, 9},
        ByteColumnCase{"AfterTwoByteCharacter", QStringLiteral("s = \"\u00e9\"; y"), 11, 10},
        ByteColumnCase{"AfterThreeByteCharacter", QStringLiteral("\u20ac y"), 5, 3},
        ByteColumnCase{"AfterSurrogatePair", QString::fromUtf8("\xF0\x9F\x98\x80 y"), 6, 4},
        ByteColumnCase{"InsideACharacter", QStringLiteral("a\u20acb"), 3, 2},
        ByteColumnCase{"TabIsOneByte", QStringLiteral("\ty"), 2, 2},
        ByteColumnCase{"PastTheEnd", QStringLiteral("\u00e9"), 5, 4},
        ByteColumnCase{"NotGiven", QStringLiteral("abc"), 0, 0}),
    [](const ::testing::TestParamInfo<ByteColumnCase> &info) { return std::string(info.param.name); });

TEST(SyntaxResult, BrokenJsonIsReadAsText)
{
    const QList<SyntaxDiagnostic> found = ProgramSyntaxChecker::parseDiagnostics(
        QStringLiteral("[{\"kind\": \n<stdin>:2:1: error: after\n"), QString());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].message, QStringLiteral("after"));
}

// ---------------------------------------------------------------------------
// The project's compiler

class ProjectCompilerTest : public SyntaxTest
{
protected:
    void SetUp() override
    {
        SyntaxTest::SetUp();
        // Symbolic links are resolved, as the tests compare this path with the one in the compiler
        // command.
        root = QDir(folder.path()).canonicalPath();
        ProjectElement *solution = host.newSolution(root + QStringLiteral("/app.hvProject"),
                                                    QStringLiteral("app"));
        ProjectElement *project = ProjectHost::addProject(solution, QStringLiteral("fw"));
        file = ProjectHost::addFile(project, QStringLiteral("main.c"));
        // Called once the project and its file are in place, so that the mapping includes them.
        host.mapProjects();
        host.compiler = QStandardPaths::findExecutable(QStringLiteral("gcc"));
        // A definition that exists nowhere else, so a test can tell from the source whether the
        // project's options reached the compiler.
        host.compilerArguments = {QStringLiteral("-DFROM_PROJECT=1")};
        write(QStringLiteral("board.h"), "#define BOARD 2\n");
        // Moves the editor to the path of the file that the project holds; with another path no
        // project would be found for it.
        edit->setFileName(root + QStringLiteral("/main.c"));
    }
    void write(const QString &name, const QByteArray &text)
    {
        QFile out(root + QLatin1Char('/') + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is flushed and closed when out goes out of scope, before a compiler can read
        // it.
        out.write(text);
    }

    ProjectHost host;
    QString root;
    ProjectElement *file = nullptr;
};

TEST_F(ProjectCompilerTest, AFileWithoutACheckerIsCheckedWithItsProjectsCompiler)
{
    ASSERT_FALSE(host.compiler.isEmpty());
    const CompilerCommand command = ProjectSyntaxChecker::projectOnly().commandFor(edit->fileName().toString());
    EXPECT_EQ(command.program, host.compiler);
    // The project's arguments come first, then those of the check. The language follows from the
    // extension, and "-iquote" names the file's folder for quoted includes, as the text itself
    // arrives through standard input.
    EXPECT_EQ(command.arguments,
              QStringList({"-DFROM_PROJECT=1", "-fsyntax-only", "-x", "c", "-iquote", root, "-"}));
    EXPECT_EQ(command.workingDirectory, root);

    EXPECT_TRUE(edit->canCheckSyntax());
    // The project's definition and the file's folder both reach the compiler.
    setLines({"#include \"board.h\"", "#if !FROM_PROJECT", "#error not the project's options",
              "#endif", "int x = BOARD;"});
    EXPECT_EQ(check(), QStringLiteral("No syntax errors detected"));
    setLines({"#include \"board.h\"", "int x = BOARD + y;"});
    EXPECT_EQ(check(), QStringLiteral("Syntax error: 'y' undeclared here (not in a function)"));
    // The "y" stands at column 16 of the second line; BOARD comes from the header on disk and is
    // not reported.
    EXPECT_EQ(edit->caret(), CodeeditlanguagePos(1, 16));
}

TEST_F(ProjectCompilerTest, FilesNoProjectBuildsCannotBeChecked)
{
    // Not in the solution.
    CodeEdit loose;
    // The file would lie in the project's own folder; being there is not enough, it has to belong
    // to the project.
    loose.setFileName(root + QStringLiteral("/loose.c"));
    EXPECT_FALSE(loose.canCheckSyntax());
    // Asked all the same, the editor starts no check.
    loose.checkSyntax();
    EXPECT_FALSE(loose.syntaxCheckRunning());
    // Excluded from the build.
    ProjectHost::setValue(file, commonConfiguration(),
                          host.roleClass(ProjectSystem::ExcludeFromBuildRole),
                          QStringLiteral("Yes"));
    EXPECT_FALSE(edit->canCheckSyntax());
    ProjectHost::setValue(file, commonConfiguration(),
                          host.roleClass(ProjectSystem::ExcludeFromBuildRole), QStringLiteral("No"));
    // Back to a file that can be checked, so that the next refusal comes from the missing compiler
    // alone.
    EXPECT_TRUE(edit->canCheckSyntax());
    // The host names no compiler.
    host.compiler.clear();
    EXPECT_FALSE(edit->canCheckSyntax());
    // A checker that needs a project but has none fails when asked anyway.
    ProjectSyntaxChecker needsProject;
    SyntaxChecker::registerExtension(QStringLiteral("c"), &needsProject);
    EXPECT_FALSE(edit->canCheckSyntax());
    QString said;
    // Started directly, past the editor's canCheckSyntax, to see what the checker itself does.
    SyntaxCheck *job = needsProject.start(QStringLiteral("int a;"), edit->fileName().toString(),
                                         edit.get());
    // Connecting after start is early enough, because the result is reported later from the event
    // loop.
    QObject::connect(job, &SyntaxCheck::finished,
                     [&said](const SyntaxCheckResult &r) { said = r.message; });
    settle();
    EXPECT_EQ(said, QStringLiteral("no compiler builds main.c"));
}

TEST_F(ProjectCompilerTest, WithoutAProjectTheFallbackCompilerChecks)
{
    // With no compiler from the host, the command has to come from the fallback.
    host.compiler.clear();
    const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
    ProjectSyntaxChecker withFallback(gcc, {QStringLiteral("-fdiagnostics-format=json")});
    SyntaxChecker::registerExtension(QStringLiteral("cpp"), &withFallback);
    edit->setFileName(root + QStringLiteral("/tool.cpp"));
    // The fallback's own arguments take the place of the project's, so FROM_PROJECT is absent, and
    // .cpp selects c++.
    EXPECT_EQ(withFallback.commandFor(edit->fileName().toString()).arguments,
              QStringList({"-fdiagnostics-format=json", "-fsyntax-only", "-x", "c++", "-iquote",
                           root, "-"}));
    EXPECT_TRUE(edit->canCheckSyntax());
    // A template compiles only as C++, so a pass also proves that the language was chosen
    // correctly.
    setLines({"template <class T> T twice(T v) { return v * 2; }", "int x = twice(3);"});
    EXPECT_EQ(check(), QStringLiteral("No syntax errors detected"));
}

// The fallback named by program is looked up on the PATH when a check first
// needs it, not when the checker is made; a name the PATH lacks gives none.
TEST(ProjectSyntaxCheckerFallback, IsFoundOnThePathWhenFirstNeeded)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // The PATH belongs to the whole process, so the old value is kept and put back below.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    // At this moment the folder is still empty; a lookup made here would find nothing.
    auto checker = ProjectSyntaxChecker::withFallbackOnPath(
        QStringLiteral("late-cc"), {QStringLiteral("-fdiagnostics-format=json")});
    QFile program(bin.filePath(QStringLiteral("late-cc")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 0\n");
    program.close();
    // The execute permission is needed, since a search for a program passes over files that cannot
    // be run.
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto missing = ProjectSyntaxChecker::withFallbackOnPath(
        QStringLiteral("no-such-cc"), {QStringLiteral("-fdiagnostics-format=json")});

    const QString file = bin.filePath(QStringLiteral("tool.c"));
    EXPECT_TRUE(checker->canCheck(file));
    // Worked out while the PATH still points at the temporary folder, so that the old value can be
    // put back before the checks.
    const CompilerCommand command = checker->commandFor(file);
    qputenv("PATH", path);
    EXPECT_EQ(command.program, program.fileName());
    // value gives an empty string when the list is too short, where at would stop the program.
    EXPECT_EQ(command.arguments.value(0), QStringLiteral("-fdiagnostics-format=json"));
    EXPECT_EQ(command.arguments.value(1), QStringLiteral("-fsyntax-only"));
    EXPECT_FALSE(missing->canCheck(file));
    EXPECT_TRUE(missing->commandFor(file).isEmpty());
}

TEST(SyntaxResult, AnErrorInAnotherFileFailsWithoutAPlace)
{
    const SyntaxCheckResult header = ProgramSyntaxChecker::resultOf(
        1, QStringLiteral("/src/board.h:2:10: error: bad\n"), QStringLiteral("/src/main.c"));
    EXPECT_FALSE(header.ok);
    EXPECT_EQ(header.line, 0);
    // The message names the file and line instead, as the caret cannot show them.
    EXPECT_EQ(header.message, QStringLiteral("/src/board.h:2: bad"));
    // Warnings alone pass; a non-zero exit without a message fails.
    EXPECT_TRUE(ProgramSyntaxChecker::resultOf(0, QStringLiteral("<stdin>:1:1: warning: w\n"),
                                               QString()).ok);
    const SyntaxCheckResult silent = ProgramSyntaxChecker::resultOf(2, QString(), QString());
    EXPECT_FALSE(silent.ok);
    EXPECT_EQ(silent.message, QStringLiteral("the checker ended with code 2"));
}

// ---------------------------------------------------------------------------
// Small commands

TEST_F(LanguageTest, QueriesCarryThePercentEncodedSelection)
{
    RecordingWindow window;
    setLines({"call a b&c?d", "max_len"});
    // Columns 5 to 12 take "a b&c?d". The space, & and ? are encoded, or they would break up the
    // address; the "&x=1" behind the placeholder belongs to the address and stays.
    edit->setSelection({0, 5}, {0, 12});
    edit->executeQuery(QStringLiteral("https://search.example/?q=%1&x=1"));
    // Without a selection the caret word is taken.
    edit->deselect();
    // The caret stands inside max_len, and the underscore counts as part of the word.
    edit->setCaret({1, 2});
    edit->executeQuery(QStringLiteral("https://search.example/?q=%1"));
    EXPECT_EQ(window.links, QStringList({"https://search.example/?q=a%20b%26c%3Fd&x=1",
                                         "https://search.example/?q=max_len"}));
}

TEST_F(LanguageTest, RunScriptHandsTheWholeUnsavedTextToTheWindow)
{
    RecordingWindow window;
    setLines({"var a = 1;", "a + 1"});
    edit->runScript();
    // The text reaches the window as it stands in the editor, line breaks included, with the name
    // of a file that was never written.
    EXPECT_EQ(window.scripts, QList<QStringList>({{edit->fileName().toString(),
                                                  QStringLiteral("var a = 1;\na + 1")}}));
}

TEST_F(LanguageTest, HelpAsksForTheCaretWord)
{
    setLines({"printf(x);"});
    edit->setCaret({0, 2});
    QStringList asked;
    // qOverload picks the signal that carries the word, since help is also the name of the call
    // without arguments.
    QObject::connect(edit.get(), qOverload<const QString &>(&CodeEdit::help),
                     [&asked](const QString &word) { asked << word; });
    edit->help();
    EXPECT_EQ(asked, QStringList({"printf"}));
}

} // namespace
