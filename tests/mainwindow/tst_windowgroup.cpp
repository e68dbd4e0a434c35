/*
 * Checks how a WindowGroup keeps track of its members and what it shows for them: the current
 * window, title and window buttons, menus, the switcher, context strips and the empty-area
 * placeholder. Tests add windows with addWidget(), hide or delete them, or change an option, and
 * then read the group's accessors. GroupHost puts a single group in the centre of its window;
 * LayoutHost serves where the edit area and the edge docks matter together. Checks of visibility
 * or geometry need the host shown first, and those that depend on layout or queued work also let
 * events run.
 */
#include "layoutwidgets.h"
#include "editor/codeedit.h"
#include "testhostwindow.h"

#include "gui/widgetstrip.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/windowgroup.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct GroupHost : TestHostWindow
{
    GroupHost()
    {
        // Registered before the group is made, so the group starts with document buttons off.
        documentButtons = addOption(&EnvironmentSettings::documentButtons,
            QStringLiteral("Environment/Document Buttons"), PropertyClass::Integer,
            QStringLiteral("0"));
        group = new WindowGroup(this, "EditGroup");
        setCentralWidget(group);
        resize(600, 400);
    }
    // Only makes the dock window; it belongs to no group until a test adds it.
    TestDockWindow *dock(const QString &caption) { return new TestDockWindow(caption, {}, this); }
    EnvironmentPropertyValue *documentButtons;
    WindowGroup *group;
};

} // namespace

TEST(WindowGroup, HidingTheCurrentWindowFallsBackToTheOneBefore)
{
    GroupHost window;
    QWidget *a = window.dock("A");
    QWidget *b = window.dock("B");
    QWidget *c = window.dock("C");
    // Each window added as current takes over from the one before, so C ends up current.
    for (QWidget *w : { a, b, c })
        window.group->addWidget(w, WindowGroup::Current);
    ASSERT_EQ(window.group->currentWindow(), c);

    window.group->hideWidget(c);
    EXPECT_EQ(window.group->currentWindow(), b);
    EXPECT_EQ(captions(window.group->shownWindows()), QStringList({ "A", "B" }));

    // A is hidden while B is current, so the group then goes down to its last window and to none.
    // An empty group reports a null current window, titles itself "Empty Dock" and keeps no
    // buttons.
    window.group->hideWidget(a);
    window.group->hideWidget(b);
    EXPECT_EQ(window.group->currentWindow(), nullptr);
    EXPECT_EQ(window.group->titleButton()->text(), "Empty Dock");
    EXPECT_TRUE(window.group->buttons().isEmpty());
}

struct FirstStateRow
{
    const char *name;
    // The state passed to addWidget() for the new window, one of WindowGroup's states.
    int state;
    bool groupEmpty;
    // Whether the new window should also hold the keyboard focus; in each row it must become
    // current.
    bool expectFocus;
};

class WindowGroupFirstWindow : public testing::TestWithParam<FirstStateRow>
{
};

TEST_P(WindowGroupFirstWindow, IsMadeCurrentButNotFocused)
{
    const FirstStateRow row = GetParam();
    GroupHost window;
    window.show();
    window.activateWindow();
    if (!row.groupEmpty)
        window.group->addWidget(window.dock("Other"), WindowGroup::Current);
    // Puts the focus on the host itself, so if the new window has it afterwards, addWidget() gave
    // it.
    window.setFocus();
    QWidget *w = window.dock("New");

    window.group->addWidget(w, row.state);

    EXPECT_EQ(window.group->currentWindow(), w);
    // Compares two booleans, so a row also fails when focus is taken although none was expected.
    EXPECT_EQ(window.focusWidget() == w, row.expectFocus);
}

// The first window of an empty group becomes current even when only asked to be shown, but is not
// focused even when asked to be. With another window already there, Focused does move the focus.
INSTANTIATE_TEST_SUITE_P(Rows, WindowGroupFirstWindow,
    testing::Values(FirstStateRow { "ShownIntoEmpty", WindowGroup::Shown, true, false },
        FirstStateRow { "FocusedIntoEmpty", WindowGroup::Focused, true, false },
        FirstStateRow { "FocusedIntoOccupied", WindowGroup::Focused, false, true }),
    [](const auto &info) { return std::string(info.param.name); });

struct TitleRow
{
    const char *name;
    int length;
    // A caption over 30 characters keeps its first 27 and gets "...", so 31 becomes 30. One of
    // exactly 30 is left whole.
    int expectedLength;
    bool cut;
};

class DockWindowTitle : public testing::TestWithParam<TitleRow>
{
};

TEST_P(DockWindowTitle, LongCaptionsAreCut)
{
    const TitleRow row = GetParam();
    QWidget w;
    const QString caption = QString(row.length, QLatin1Char('x'));
    w.setWindowTitle(caption);
    const QString title = dockWindowTitle(&w);
    EXPECT_EQ(title.size(), row.expectedLength);
    EXPECT_EQ(title.endsWith(QLatin1String("...")), row.cut);
    // Holds for each row: left(27) returns the whole string when it is shorter, so the empty
    // caption compares empty with empty.
    EXPECT_EQ(title.left(27), caption.left(27));
}

INSTANTIATE_TEST_SUITE_P(Rows, DockWindowTitle,
    testing::Values(TitleRow { "ThirtyOne", 31, 30, true }, TitleRow { "Thirty", 30, 30, false },
        TitleRow { "Empty", 0, 0, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WindowGroup, DocumentButtonsFollowTheOption)
{
    GroupHost window;
    auto *first = new TestEdit(QStringLiteral("/src/a.c"), &window);
    auto *second = new TestEdit(QStringLiteral("/src/b.h"), &window);
    QWidget *tool = window.dock("Tool");
    window.group->addWidget(first, WindowGroup::Current);
    window.group->addWidget(second, WindowGroup::Current);
    window.group->addWidget(tool, WindowGroup::Shown);
    // With the option at 0 the two editors have no button, but the tool window does.
    ASSERT_EQ(window.group->buttons().keys(), QList<QWidget *> { tool });
    // Kept to show, at the end, that switching the option on and off leaves the tool's button the
    // same object and does not remake it.
    WindowGroupButton *toolButton = window.group->buttons().value(tool);

    window.documentButtons->setValue(QStringLiteral("1"));
    EXPECT_TRUE(window.group->buttons().contains(first));
    EXPECT_TRUE(window.group->buttons().contains(second));
    // The tooltip gives the full path, not just the file name.
    EXPECT_EQ(window.group->buttons().value(first)->toolTip(), "/src/a.c");

    window.documentButtons->setValue(QStringLiteral("0"));
    EXPECT_EQ(window.group->buttons().keys(), QList<QWidget *> { tool });
    EXPECT_EQ(window.group->buttons().value(tool), toolButton);
}

TEST(WindowGroup, ForwardAndBackWrapAround)
{
    GroupHost window;
    QWidget *a = window.dock("A");
    QWidget *b = window.dock("B");
    window.group->addWidget(a, WindowGroup::Current);
    window.group->addWidget(b, WindowGroup::Current);

    // B is current and last, so forward wraps to A; back from A, the first, wraps to B.
    window.group->windowForward();
    EXPECT_EQ(window.group->currentWindow(), a);
    window.group->windowBack();
    EXPECT_EQ(window.group->currentWindow(), b);
    window.group->windowMenuActivated(5); // outside: nothing
    EXPECT_EQ(window.group->currentWindow(), b);
}

TEST(WindowGroup, ADestroyedEditorLeavesTheGroup)
{
    GroupHost window;
    QWidget *tool = window.dock("Tool");
    auto *edit = new TestEdit(QStringLiteral("/src/gone.c"), &window);
    window.group->addWidget(tool, WindowGroup::Current);
    window.group->addWidget(edit, WindowGroup::Current);

    // Deleted directly, with no hideWidget() before, so the group has to notice by itself. Running
    // events lets any queued follow-up finish before the checks.
    delete edit;
    QCoreApplication::processEvents();

    EXPECT_EQ(window.group->members(), QList<QWidget *> { tool });
    EXPECT_TRUE(window.group->editors().isEmpty());
    EXPECT_EQ(window.group->currentWindow(), tool);
    // Stepping and filling the switcher both walk the members, so they would touch the deleted
    // editor if the group still held it. There is nothing to compare; getting through is the
    // check.
    window.group->windowForward();
    window.group->allFilesMenuAboutToShow();
}

TEST(WindowGroup, MovingAWindowTakesItOutOfItsGroup)
{
    GroupHost window;
    auto *other = new WindowGroup(&window, "RightGroup");
    QWidget *tool = window.dock("Tool");
    window.group->addWidget(tool, WindowGroup::Current);

    // Adding to another group is enough to move a window: the first group gives it up, so a window
    // is never in two groups here.
    other->addWidget(tool, WindowGroup::Current);

    EXPECT_TRUE(window.group->members().isEmpty());
    EXPECT_EQ(other->currentWindow(), tool);
    EXPECT_EQ(window.windowGroupOf(tool), other);
}

TEST(ZorvanDockWindow, ToolbarTakesTheOptionWhenMade)
{
    TestHostWindow window;
    EnvironmentPropertyValue *option = window.addOption(nullptr,
        QStringLiteral("Environment/Tool Strip"), PropertyClass::Boolean, QStringLiteral("Yes"));
    auto *dock = new TestDockWindow(QStringLiteral("Tool"), {}, &window);
    // The option has to be attached before dockToolbar() makes the strip.
    dock->setToolbarOption(option);
    window.show();
    dock->show();

    dock->hideToolbar(); // nothing to hide yet
    // The strip is made on the first call and the same one is returned after that. Although the
    // option began as "Yes", it starts hidden, because hideToolbar() was called before it existed.
    WidgetStrip *strip = dock->dockToolbar();
    EXPECT_EQ(dock->dockToolbar(), strip);
    EXPECT_EQ(strip->objectName(), "DockToolbar");
    // isHidden() tells whether the strip itself was hidden, whatever its parents do, which
    // isVisible() would mix in.
    EXPECT_TRUE(strip->isHidden());
    dock->showToolbar();
    EXPECT_FALSE(strip->isHidden());
}

TEST(WindowGroup, WindowMenuOffersTheToolbarOnlyWhenThereIsOne)
{
    GroupHost window;
    EnvironmentPropertyValue *option = window.addOption(nullptr,
        QStringLiteral("Environment/Watch Strip"), PropertyClass::Boolean, QStringLiteral("Yes"));
    TestDockWindow *plain = window.dock("Plain");
    TestDockWindow *withStrip = window.dock("Strip");
    withStrip->setToolbarOption(option);
    // Makes the strip now; the menu offers a toolbar entry for this window and none for the plain
    // one.
    withStrip->dockToolbar();
    window.show();
    const auto menuTexts = [&] {
        // The menu is filled just before it opens, so the handler is run by hand before the
        // actions are read. Each call must give a fresh set, not add to the last.
        window.group->windowMenuAboutToShow();
        QStringList texts;
        for (QAction *action : window.group->windowMenu()->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    };

    window.group->addWidget(plain, WindowGroup::Current);
    EXPECT_EQ(menuTexts(), QStringList());
    window.group->addWidget(withStrip, WindowGroup::Current);
    EXPECT_EQ(menuTexts(), QStringList { "Hide Toolbar" });
    withStrip->hideToolbar();
    EXPECT_EQ(menuTexts(), QStringList { "Show Toolbar" });
}

namespace {

// Clicks the button and returns what the menu it opens offers (its texts,
// or the switcher's entries), closing the menu again.
QStringList menuOpenedBy(QAbstractButton *button)
{
    QStringList offered;
    bool opened = false;
    // Queued before the click because an opening menu can run its own event loop and hold
    // mouseClick() until it closes. The timer then fires inside that loop, reads the menu and
    // closes it.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Separates a menu that opened with nothing in it, which gives an empty list, from no menu
        // at all, which gives "(no menu)".
        opened = true;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && !action->text().isEmpty())
                offered << action->text();
        // The switcher's entries are buttons inside the menu and not action texts, so they are
        // gathered separately.
        for (WindowButton *entry : menu->findChildren<WindowButton *>())
            offered << entry->text();
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // If the click opened nothing, the timer may still be waiting. It refers to local variables
    // here, so it must get its turn before this function returns.
    QCoreApplication::processEvents();
    return opened ? offered : QStringList { QStringLiteral("(no menu)") };
}

} // namespace

TEST(WindowGroup, TheTitleButtonOpensTheWindowMenuEveryTime)
{
    GroupHost window;
    EnvironmentPropertyValue *option = window.addOption(nullptr,
        QStringLiteral("Environment/Watch Strip"), PropertyClass::Boolean, QStringLiteral("Yes"));
    TestDockWindow *tool = window.dock("Watch");
    tool->setToolbarOption(option);
    tool->dockToolbar();
    window.group->addWidget(tool, WindowGroup::Current);
    window.show();
    ASSERT_TRUE(window.group->titleButton()->isVisible());

    EXPECT_EQ(menuOpenedBy(window.group->titleButton()), QStringList { "Hide Toolbar" });
    tool->hideToolbar();
    // The second click must open the menu again, with the entry now turned round by hideToolbar().
    EXPECT_EQ(menuOpenedBy(window.group->titleButton()), QStringList { "Show Toolbar" });
}

TEST(WindowGroup, TheSwitchButtonOpensTheAllFilesSwitcher)
{
    GroupHost window;
    window.documentButtons->setValue(QStringLiteral("1"));
    window.group->addWidget(new TestEdit(QStringLiteral("/src/b.c"), &window), WindowGroup::Current);
    window.group->addWidget(new TestEdit(QStringLiteral("/src/a.c"), &window), WindowGroup::Current);
    window.show();
    QToolButton *button = window.group->documentSwitchButton();
    ASSERT_TRUE(button->isVisible());

    // The files were added as b.c then a.c, yet are offered by name. Opening twice shows that the
    // entries are replaced and not added to.
    EXPECT_EQ(menuOpenedBy(button), QStringList({ "a.c", "b.c" }));
    EXPECT_EQ(menuOpenedBy(button), QStringList({ "a.c", "b.c" }));
}

TEST(WindowGroup, AllFilesSwitcherGroupsEditorsByType)
{
    GroupHost window;
    // The table is shared by all tests. Only "c" is named, so notes.xyz and Makefile fall under
    // "(Other Files)".
    fileTypeNames.insert(QStringLiteral("c"), QStringLiteral("C Files"));
    const QStringList paths { "/src/main.c", "/src/util.c", "/src/notes.xyz", "/src/Makefile" };
    for (const QString &path : paths)
        window.group->addWidget(new TestEdit(path, &window), WindowGroup::Current);

    window.group->allFilesMenuAboutToShow();
    QStringList headings;
    for (ZorvanLabel *label :
        window.group->allFilesMenu()->findChildren<ZorvanLabel *>("SwitchHeading"))
        headings << label->text();
    QStringList entries;
    WindowButton *mainButton = nullptr;
    // findChildren() returns children in the order they were made, so the list also checks the
    // order of the entries.
    for (WindowButton *button : window.group->allFilesMenu()->findChildren<WindowButton *>()) {
        entries << button->text();
        if (button->text() == QLatin1String("main.c"))
            mainButton = button;
    }
    // Emptied before the checks, because a failing ASSERT returns from the test at once and would
    // leave the entry behind for others.
    fileTypeNames.clear();

    EXPECT_EQ(headings, QStringList({ "(Other Files)", "C Files" }));
    EXPECT_EQ(entries, QStringList({ "Makefile", "notes.xyz", "main.c", "util.c" }));
    ASSERT_NE(mainButton, nullptr);
    EXPECT_EQ(mainButton->toolTip(), "/src/main.c");
    // Makefile was added last and is current until now, so the click has to change the current
    // window.
    mainButton->click();
    EXPECT_EQ(window.group->currentWindow()->windowTitle(), "main.c");
}

TEST(WindowGroup, PressingAWindowButtonMakesItsWindowCurrent)
{
    GroupHost window;
    QWidget *a = window.dock("A");
    QWidget *b = window.dock("B");
    window.group->addWidget(a, WindowGroup::Current);
    window.group->addWidget(b, WindowGroup::Current);
    window.show();
    WindowGroupButton *button = window.group->buttons().value(a);
    ASSERT_NE(button, nullptr);

    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(window.group->currentWindow(), a);
    EXPECT_TRUE(button->isChecked());
    // Only the current window's button is checked; B's was, until A was pressed.
    EXPECT_FALSE(window.group->buttons().value(b)->isChecked());
}

namespace {

struct StripHost : GroupHost
{
    // Records each request to fill a strip, so a test sees which strip was asked for and how
    // often.
    void fillContextStrip(WidgetStrip *, const QString &name) override { filled << name; }
    QStringList filled;
};

struct StripRow
{
    const char *name;
    bool codeEditor;
    const char *toolbarOption;
    int debugState;
    // Must match the single name recorded in filled; an empty one also means that no fill was
    // asked for and the stack stays out of sight.
    const char *expectedStrip; // empty: no strip shows
};

class ContextStrip : public testing::TestWithParam<StripRow>
{
};

} // namespace

TEST_P(ContextStrip, FollowsTheCurrentWindow)
{
    const StripRow row = GetParam();
    StripHost window;
    window.addOption(&EnvironmentSettings::editorToolbar,
        QStringLiteral("Environment/Editor Toolbar"), PropertyClass::Boolean,
        QString::fromLatin1(row.toolbarOption));
    // Option and debug state are both in place before the window is added, since adding it is what
    // picks the strip.
    window.setDebugState(row.debugState);
    QWidget *current = row.codeEditor ? static_cast<QWidget *>(new CodeEdit(&window))
                                      : window.dock(QStringLiteral("Tool"));
    // The host has to be on screen, because isVisible() is false for a child of a hidden window.
    window.show();

    window.group->addWidget(current, WindowGroup::Current);

    const QString expected = QString::fromLatin1(row.expectedStrip);
    EXPECT_EQ(window.group->contextStripStack()->isVisible(), !expected.isEmpty());
    EXPECT_EQ(window.filled, expected.isEmpty() ? QStringList() : QStringList { expected });
}

// A code editor gets the standard strip when idle and the debug strip when the target is stopped.
// Turning the option off, or having a tool window current, leaves none.
INSTANTIATE_TEST_SUITE_P(Rows, ContextStrip,
    testing::Values(StripRow { "CodeEditor", true, "Yes", ZorvanWindow::Idle, "StandardStrip" },
        StripRow { "Debugging", true, "Yes", ZorvanWindow::TargetStopped, "DebugStrip" },
        StripRow { "ToolbarOff", true, "No", ZorvanWindow::Idle, "" },
        StripRow { "ToolWindow", false, "Yes", ZorvanWindow::Idle, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// A group makes its switch button and its tool strips' stack when it first
// needs them, and puts them where they always stood: the button at the
// title bar's end, the strips right below the title bar.
TEST(WindowGroup, MakesItsSwitchButtonAndStripStackWhenFirstNeeded)
{
    StripHost window;
    window.addOption(&EnvironmentSettings::editorToolbar,
        QStringLiteral("Environment/Editor Toolbar"), PropertyClass::Boolean, QStringLiteral("Yes"));
    window.documentButtons->setValue(QStringLiteral("1"));
    WindowGroup *group = window.group;
    window.show();
    EXPECT_TRUE(group->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly).isEmpty());
    // The title bar already has one tool button before any editor is added; the switch button
    // joins it later.
    EXPECT_TRUE(group->titleBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly).size() == 1);
    EXPECT_TRUE(group->findChildren<QStackedWidget *>(Qt::FindDirectChildrenOnly).isEmpty());

    group->addWidget(new CodeEdit(&window), WindowGroup::Current);
    group->addWidget(new CodeEdit(&window), WindowGroup::Current);
    // Lets the layouts settle, as the checks below read real positions.
    QCoreApplication::processEvents();

    QToolButton *button = group->documentSwitchButton();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->parentWidget(), group->titleBar());
    QLayout *title = group->titleBar()->layout();
    EXPECT_EQ(title->indexOf(button), title->count() - 1);
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    // InstantPopup opens the menu on a press, which works only if a menu is already attached.
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_NE(button->menu(), nullptr);

    QStackedWidget *strips = group->contextStripStack();
    EXPECT_TRUE(strips->isVisible());
    EXPECT_EQ(strips->parentWidget(), group);
    QLayout *column = group->layout();
    EXPECT_EQ(column->indexOf(strips), column->indexOf(group->titleBar()) + 1);
    EXPECT_LT(strips->geometry().top(), group->widgetStack()->geometry().top());
    // QRect::bottom() is the last row inside the rectangle: a title bar with rows 0 to 23 has
    // bottom 23, and strips right below it start at 24.
    EXPECT_GE(strips->geometry().top(), group->titleBar()->geometry().bottom());
}

namespace {

// A picture of the group as shown: whether any pixel of the rectangle has
// the colour.
bool colourIn(const QImage &shot, const QRect &area, const QColor &colour)
{
    // QRect's bottom and right lie inside the rectangle, hence <=. Points outside the picture are
    // skipped, and only an exact match counts, so blended edges of letters do not.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.rect().contains(x, y) && shot.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

// The edit area with nothing open says so (and how to open a file) instead
// of a title bar naming an "Empty Dock"; a tool group docked at an edge
// hides instead. Opening a window brings the title bar back.
TEST(WindowGroup, AnEmptyEditAreaSaysNothingIsOpen)
{
    LayoutHost window;
    // The hint appears below the fixed first sentence, after a blank line.
    window.edit->setEmptyHint(QStringLiteral("Open a file with File > Open."));
    window.show();
    QCoreApplication::processEvents();
    QLabel *placeholder = window.edit->emptyPlaceholder();
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->text(), QStringLiteral("No open documents\n\nOpen a file with File > Open."));
    EXPECT_FALSE(window.edit->titleBar()->isVisible());
    EXPECT_FALSE(window.dockOf(window.bottom)->isVisible());
    // The placeholder's text is drawn where the edit area is, not the
    // title button's.
    QPalette palette = placeholder->palette();
    // A colour set just for this label's placeholder text, so finding it in the picture shows that
    // the text was really drawn.
    const QColor ink(200, 30, 30);
    palette.setColor(QPalette::PlaceholderText, ink);
    placeholder->setPalette(palette);
    const QImage shot = window.grab().toImage();
    // The label's rectangle is moved into window coordinates, because the picture is of the whole
    // window.
    EXPECT_TRUE(colourIn(shot, QRect(placeholder->mapTo(&window, QPoint(0, 0)), placeholder->size()), ink));

    auto *editor = new TestEdit(QStringLiteral("/src/main.c"), &window);
    window.edit->addWidget(editor, WindowGroup::Current);
    QCoreApplication::processEvents();
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(window.edit->titleBar()->isVisible());
    EXPECT_TRUE(editor->isVisible());
    // Hiding the only editor brings back the placeholder, just as when nothing had been opened.
    window.edit->hideWidget(editor);
    QCoreApplication::processEvents();
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(editor->isVisible());
}

// The empty edit area's label keeps the heights its layouts asked for; they
// stay those a plain word-wrapped label gives for the same text and font,
// also after the text or the font changes.
TEST(WindowGroup, TheEmptyAreaLabelsHeightsFollowItsTextAndFont)
{
    LayoutHost window;
    window.show();
    QCoreApplication::processEvents();
    QLabel *placeholder = window.edit->emptyPlaceholder();
    ASSERT_TRUE(placeholder->isVisible());
    // Builds a new label on each call from the placeholder's present text, font and alignment, so
    // the comparison stays valid after either is changed.
    const auto plainHeight = [placeholder](int width) {
        QLabel plain;
        plain.setAlignment(placeholder->alignment());
        plain.setWordWrap(true);
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(placeholder->font());
        plain.setText(placeholder->text());
        return plain.heightForWidth(width);
    };
    // 40 comes round again after 80, so a height kept for one width must not be handed out for
    // another.
    for (int width : {40, 80, 40, 800}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(placeholder->heightForWidth(width), plainHeight(width));
    }
    // Width 80 has already been asked for, so a height kept from the old text would fail the
    // checks that follow. The longer hint must need more room at this width.
    const int before = placeholder->heightForWidth(80);
    window.edit->setEmptyHint(QStringLiteral("Open a file with File > Open, or drop one here."));
    EXPECT_GT(placeholder->heightForWidth(80), before);
    EXPECT_EQ(placeholder->heightForWidth(80), plainHeight(80));
    QFont larger = placeholder->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    placeholder->setFont(larger);
    EXPECT_EQ(placeholder->heightForWidth(80), plainHeight(80));
    // Width 800 was last asked for before both the text and the font changed, so its kept height
    // must have been dropped as well.
    EXPECT_EQ(placeholder->heightForWidth(800), plainHeight(800));
}
