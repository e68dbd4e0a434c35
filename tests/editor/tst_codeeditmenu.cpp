/*
 * Context menu events are sent to CodeEdit widgets, and an installed chooser receives the
 * resulting menu, records its item paths and can trigger one of them. A test prepares an edit with
 * settingChanged(), may put a path in chooser.choice, opens the menu, then checks the recorded
 * texts or the effect of the triggered action. The chooser and the environment options are shared
 * beyond a single edit, so the fixture sets them before each test and resets them afterwards. The
 * menu name cases need no menu and call the static function directly.
 */
#include "editor/codeedit.h"
#include "editor/codeeditencoding.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "editortesthost.h"
#include "common/menuentries.h"
#include "editor/codeedit_p.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records the menu as texts ("Sub/Item" for the items of a sub-menu) and
// chooses the item at a path, if any.
class RecordingChooser : public PopupMenuChooser
{
public:
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        // Each menu replaces the last record, so a test can open several in turn. The choice is
        // not cleared and applies to later menus too.
        texts.clear();
        walkMenu(menu, [this](QAction *action, const QString &path) {
            texts << path;
            // Sub-menu titles are recorded but never triggered. The match is exact, so a choice
            // must include the ampersands and any tab text, as in "&Unix\t(LF)".
            if (!action->menu() && path == choice)
                action->trigger();
        });
        return -1;
    }
    QStringList texts;
    QString choice;
};

class CodeeditmenuDebuggingEdit : public CodeEdit
{
protected:
    bool hasDebuggerInterface() const override { return true; }
};

class CodeEditMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CodeEditOptions o;
        o.defaultLineEnding = CodeEditEncoding::Lf;
        o.defaultTextEncoding = QStringLiteral("UTF-8");
        CodeEdit::environmentOptions() = o;
        // The chooser is a member of the fixture, so TearDown must unregister this pointer before
        // the fixture is destroyed.
        setCodeEditMenuChooser(&chooser);
    }
    void TearDown() override
    {
        setCodeEditMenuChooser(nullptr);
        CodeEdit::environmentOptions() = CodeEditOptions();
    }
    void openMenu(CodeEdit &edit)
    {
        edit.resize(400, 200);
        // Twenty pixels right of the gutter, so the event lands on the text and not on the margin,
        // which has its own menu.
        const QPoint at(edit.gutterWidth() + 20, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit.mapToGlobal(at));
        // sendEvent delivers synchronously: the texts are filled and the choice has run by the
        // time this returns.
        QApplication::sendEvent(&edit, &event);
    }

    RecordingChooser chooser;
};

TEST_F(CodeEditMenuTest, NoWordAtTheCaretNoFindExtras)
{
    CodeEdit edit;
    edit.settingChanged();
    edit.setText(QStringLiteral("   "));
    // The caret has a blank on both sides here, so there is no word to take.
    edit.setCaret({0, 1});
    openMenu(edit);
    EXPECT_FALSE(chooser.texts.contains(QStringLiteral("Find E&xtras")));
    EXPECT_TRUE(chooser.texts.contains(QStringLiteral("Compare To Dis&k Copy")));
    EXPECT_TRUE(chooser.texts.contains(QStringLiteral("Option&s/Line &Endings/&Unix\t(LF)")));
    EXPECT_TRUE(chooser.texts.contains(QStringLiteral("Option&s/Text Encoding/HP-Roman8")));
    // With a word but no window to find with, the sub-menu would be empty:
    // the whole menu's test has it with the window's finds.
    edit.setText(QStringLiteral("word"));
    edit.setCaret({0, 1});
    openMenu(edit);
    EXPECT_FALSE(chooser.texts.contains(QStringLiteral("Find E&xtras")));
}

TEST_F(CodeEditMenuTest, EditBreakpointNeedsADebugger)
{
    CodeEdit plain;
    plain.settingChanged();
    openMenu(plain);
    EXPECT_FALSE(chooser.texts.contains(QStringLiteral("Edit Breakpoint...")));
    CodeeditmenuDebuggingEdit debugging;
    debugging.settingChanged();
    openMenu(debugging);
    EXPECT_TRUE(chooser.texts.contains(QStringLiteral("Edit Breakpoint...")));
}

TEST_F(CodeEditMenuTest, OptionsOffersTheEditorsBooleanOptions)
{
    EditorTestHost host;
    GUIBuilder builder;
    CodeEdit edit;
    edit.settingChanged();
    PropertyValue *highlight = host.settings.editorOptions.highlightSelectedText;
    ASSERT_NE(highlight, nullptr);
    const QString item = QStringLiteral("Option&s/") + highlight->propertyClass()->shortText();
    // Comparing with the value read beforehand makes the test independent of the option's default.
    const bool before = highlight->toBool();
    chooser.choice = item;
    openMenu(edit);
    EXPECT_TRUE(chooser.texts.contains(item)) << chooser.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(highlight->toBool(), before);
}

TEST_F(CodeEditMenuTest, MarginMenuHoldsTheDescribedCommands)
{
    GUIBuilder builder;
    // The item name matches the name given to the action below, which supplies the text and
    // receives the trigger.
    ASSERT_TRUE(builder.setDescription(
        "<gui><defineMenu name=\"CodeEditMarginMenu\" caption=\"Margin\">"
        "<item name=\"MarginToggleBreakpoint\"/></defineMenu></gui>"));
    QObject owner;
    ZorvanAction command(QStringLiteral("Toggle Breakpoint"), QIcon(),
                         QStringLiteral("Toggle Breakpoint"), QKeySequence(), &owner,
                         "MarginToggleBreakpoint");
    int runs = 0;
    QObject::connect(&command, &Q3Action::activated, [&runs] { ++runs; });
    CodeEditOptions options;
    options.showMargin = true;
    CodeEdit::environmentOptions() = options;
    CodeEdit edit;
    edit.settingChanged();
    // The edit took its options in settingChanged(), so its margin must outlast this reset; the
    // gutter assertion below checks that.
    CodeEdit::environmentOptions() = CodeEditOptions();
    edit.resize(400, 200);
    chooser.choice = QStringLiteral("Toggle Breakpoint");
    const QPoint inMargin(2, 5);
    ASSERT_LT(inMargin.x(), edit.gutterWidth());
    QContextMenuEvent event(QContextMenuEvent::Mouse, inMargin, edit.mapToGlobal(inMargin));
    QApplication::sendEvent(&edit, &event);
    EXPECT_EQ(chooser.texts, QStringList{QStringLiteral("Toggle Breakpoint")});
    EXPECT_EQ(runs, 1);
}

struct NameCase
{
    const char *name;
    QString text;
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class MenuName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(MenuName, IsShortenedAndQuoted)
{
    EXPECT_EQ(CodeEdit::menuDisplayName(GetParam().text), GetParam().shown);
}

// Twenty characters is the longest text kept whole. The 25 letters a to y are cut after t, the
// twentieth, and the dots go inside the quotes. Empty text gets no quotes.
INSTANTIATE_TEST_SUITE_P(Words, MenuName, ::testing::Values(
    NameCase{"Empty", QString(), QString()},
    NameCase{"Short", QStringLiteral("count"), QStringLiteral("\"count\"")},
    NameCase{"Twenty", QString(20, QLatin1Char('a')), QLatin1Char('"') + QString(20, QLatin1Char('a')) + QLatin1Char('"')},
    NameCase{"TwentyFive", QStringLiteral("abcdefghijklmnopqrstuvwxy"),
             QStringLiteral("\"abcdefghijklmnopqrst...\"")},
    NameCase{"WhiteSpaceSimplified", QStringLiteral("  a \t b "), QStringLiteral("\"a b\"")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeEditMenuTest, UnixLineEndingChangesOnlyTheNextSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    {
        // The scope closes the file, flushing its bytes before the edit loads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\r\nb");
    }
    CodeEdit edit;
    edit.settingChanged();
    ASSERT_TRUE(edit.load(Path(path)));
    chooser.choice = QStringLiteral("Option&s/Line &Endings/&Unix\t(LF)");
    openMenu(edit);
    EXPECT_EQ(edit.lineEnding(), CodeEditEncoding::Lf);
    // Choosing a line ending leaves the edit unmodified and the file as it was, yet save() must
    // still write: four bytes on disk become three once the carriage return goes.
    EXPECT_FALSE(edit.modified());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb"));
    // QFile refuses to open while already open, so it is closed before the second read.
    f.close();
    ASSERT_TRUE(edit.save());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\nb"));
}

} // namespace
