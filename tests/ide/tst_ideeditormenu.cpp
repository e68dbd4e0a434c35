// The code editor's context menu as the IDE window gives it: what it offers
// while the code model is busy, the sub-menus a host without finds or tools
// would leave empty, the word in the debugger's commands and the text-size
// strip.
#include "fakecodemodel.h"
#include "kindparser.h"
#include "testidewindow.h"

#include "simdebugger.h"

#include "common/menuentries.h"
#include "common/whenmodal.h"

#include "debugviews/debugwindows.h"
#include "debugviews/quickwatchdialog.h"
#include "debugviews/watchwindow.h"

#include "editor/codeedit.h"
#include "editor/codemodel.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanslider.h"
#include "mainwindow/tool.h"
#include "mainwindow/zorvanaction.h"
#include "settings/propertyclass.h"
#include "editor/codeedit_p.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Lists the menu's entries ("Sub/Entry" inside sub-menus, separators and
// widget rows left out) and keeps what the text-size strip shows, while the
// menu is up.
class MenuReader : public PopupMenuChooser
{
public:
    MenuReader() { setCodeEditMenuChooser(this); }
    ~MenuReader() override { setCodeEditMenuChooser(nullptr); }

    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        entries.clear();
        walkMenu(menu, [this](QAction *action, const QString &path) {
            if (auto *row = qobject_cast<QWidgetAction *>(action)) {
                if (auto *strip = qobject_cast<ZorvanSlider *>(row->defaultWidget()))
                    if (strip->objectName() == QLatin1String("TextSizeSlider"))
                        readTextSize(strip);
                return;
            }
            entries << path;
            if (QMenu *sub = action->menu(); sub && sub->actions().isEmpty())
                emptySubMenus << path;
        });
        return -1;
    }

    QStringList entries;
    QStringList emptySubMenus;
    bool keepShown = false;
    QString keepToolTip;
    qint64 smallerIcon = 0;
    qint64 largerIcon = 0;
    QMargins stripMargins;

private:
    void readTextSize(ZorvanSlider *strip)
    {
        stripMargins = strip->contentsMargins();
        smallerIcon = strip->decreaseButton()->icon().cacheKey();
        largerIcon = strip->increaseButton()->icon().cacheKey();
        auto *keep = strip->findChild<QToolButton *>(QStringLiteral("KeepTextSize"));
        if (!keep)
            return;
        keepToolTip = keep->toolTip();
        // Something to see: a picture that draws, or text.
        const QPixmap picture = keep->icon().pixmap(16, 16);
        bool drawn = false;
        const QImage image = picture.toImage();
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) != 0;
        keepShown = drawn || !keep->text().isEmpty();
    }
};

class IdeEditorMenu : public ::testing::Test
{
protected:
    // Opens the file; cSettings: whether the host keeps a settings record of
    // the C family (most do, some keep none).
    explicit IdeEditorMenu(const char *file = "main.c", bool cSettings = true)
        : debugger(SimTarget(SimTarget::defaultFixture()))
    {
        if (cSettings)
            settings.settings.languageOptions[1].tabSize = settings.addOption(
                nullptr, QStringLiteral("C Tab Size"), PropertyClass::Integer, QStringLiteral("4"));
        codeModel = &model;
        edit = window.openTextFile(Path(window.writeFile(QLatin1String(file),
                                       "int counter;\nint main(void) { return counter; }\n")),
            0);
    }
    ~IdeEditorMenu() override { codeModel = nullptr; }

    void openMenuOn(int line, int column)
    {
        edit->setCaret({line, column});
        edit->resize(400, 200);
        const QPoint at(edit->gutterWidth() + 20, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
    }
    bool offers(const QString &entry) const { return reader.entries.contains(entry); }

    IdeTestSettings settings;
    RegisteredKindParsers parsers;
    FakeCodeModel model;
    SimDebugger debugger;
    // The window names the debugger it hands out.
    class Window : public TestIdeWindow
    {
    public:
        SimDebugger *engine = nullptr;
        DebuggerInterface *debuggerInterface() override { return engine; }
        bool isDebuggerActive() override { return engine != nullptr; }
    } window;
    MenuReader reader;
    CodeEdit *edit = nullptr;
};

} // namespace

struct MenuCodeModelRow
{
    const char *name;
    const char *file;
    bool cSettings;
    bool busy;
    bool highlighted; // false: the user switched syntax highlighting off
    bool offered;
};

class CodeModelEntries : public ::testing::WithParamInterface<MenuCodeModelRow>,
                         public IdeEditorMenu
{
protected:
    CodeModelEntries()
        : IdeEditorMenu(GetParam().file, GetParam().cSettings)
    { }
};

// The menu offers the code model's entries exactly when the window enables
// its own go-to command: a free model and a file the C parser reads.
TEST_P(CodeModelEntries, AreOfferedWhenTheWindowEnablesGoToDefinition)
{
    const MenuCodeModelRow &row = GetParam();
    ASSERT_NE(edit, nullptr);
    // The host's code-model commands, as its GUI description makes them.
    for (const char *name : {"EditGoToDefinition", "EditGoToDeclaration", "EditFindReferences"})
        new ZorvanAction(QLatin1String(name), QIcon(), QLatin1String(name), QKeySequence(), &window,
                         name);
    window.setAction(137, window.findChild<ZorvanAction *>(QStringLiteral("EditGoToDefinition")));
    model.busy = row.busy;
    if (!row.highlighted)
        edit->setSyntaxHighlight(CodeEditParser::noParser);
    window.updateGUI(edit);
    EXPECT_EQ(window.action(137)->isEnabled(), row.offered);
    openMenuOn(0, 5);
    for (const char *entry : {"EditGoToDefinition", "EditGoToDeclaration", "EditFindReferences",
                              "Go to &Included File", "Go to &Function"})
        EXPECT_EQ(offers(QLatin1String(entry)), row.offered)
            << entry << ": " << reader.entries.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(IdeEditorMenu, CodeModelEntries,
    ::testing::Values(MenuCodeModelRow { "Free", "main.c", true, false, true, true },
        // A busy model takes no request: its entries would do nothing.
        MenuCodeModelRow { "Busy", "main.c", true, true, true, false },
        MenuCodeModelRow { "NoCSettingsRecord", "main.c", false, false, true, true },
        MenuCodeModelRow { "HighlightingOff", "main.c", true, false, false, false },
        MenuCodeModelRow { "AssemblyFile", "start.s", true, false, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

struct MenuToolsRow
{
    const char *name;
    bool withTool;
};

class ToolSubMenus : public IdeEditorMenu, public ::testing::WithParamInterface<MenuToolsRow>
{
};

TEST_P(ToolSubMenus, AreOfferedOnlyWithSomethingInThem)
{
    ASSERT_NE(edit, nullptr);
    if (GetParam().withTool)
        window.addTool(new Tool(QStringLiteral("Lint"), QStringLiteral("&Lint"), QKeySequence(),
                                &window, "Lint"));
    openMenuOn(0, 5);
    // (The go-to sub-menus fill themselves as they open.)
    for (const char *menu : {"Find E&xtras", "&Tools"})
        EXPECT_FALSE(reader.emptySubMenus.contains(QLatin1String(menu))) << menu;
    EXPECT_EQ(offers(QStringLiteral("Find E&xtras")), GetParam().withTool);
    EXPECT_EQ(offers(QStringLiteral("&Tools")), GetParam().withTool);
    if (GetParam().withTool) {
        EXPECT_TRUE(offers(QStringLiteral("&Tools/&Lint")));
        EXPECT_TRUE(offers(QStringLiteral("Find E&xtras/&Lint")));
    }
}

INSTANTIATE_TEST_SUITE_P(IdeEditorMenu, ToolSubMenus,
                         ::testing::Values(MenuToolsRow {"NoTools", false}, MenuToolsRow {"ATool", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IdeEditorMenu, LocateMemoryNamesTheWordAndTheViewsMenusDoNot)
{
    ASSERT_NE(edit, nullptr);
    window.engine = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    ZorvanAction *locate = window.debugCommand("DebugLocateMemory");
    ASSERT_NE(locate, nullptr);
    openMenuOn(0, 6);
    EXPECT_TRUE(offers(QStringLiteral("Locate Memory \"counter\"")))
        << reader.entries.join(QLatin1Char('|')).toStdString();
    // Elsewhere (the variable views' menus, the main menu) it names nothing.
    EXPECT_EQ(locate->menuText(), QStringLiteral("Locate Memory"));
    EXPECT_EQ(locate->text(), QStringLiteral("Locate Memory"));
    window.setDebugState(ZorvanWindow::Idle);
    window.engine = nullptr;
}

// Nothing asked for the debugger's commands before the menu opened in a
// stopped session: the menu offers them all the same.
TEST_F(IdeEditorMenu, AStoppedSessionsCommandsAreOfferedThoughNothingMadeThemBefore)
{
    ASSERT_NE(edit, nullptr);
    window.engine = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    openMenuOn(0, 6);
    for (const char *entry : {"Run To Cursor", "Set Next Statement", "Show Next Statement",
                              "Locate Memory \"counter\""})
        EXPECT_TRUE(offers(QLatin1String(entry))) << entry << ": " << reader.entries.join(QLatin1Char('|')).toStdString();
    window.setDebugState(ZorvanWindow::Idle);
    window.engine = nullptr;
}

// The editor's watch commands, chosen with the mouse in its real context
// menu on "counter": Add Watch makes it a row of the watch window, Quick
// Watch opens its dialog on it; in a stopped session and without one.
struct WatchEntryRow
{
    const char *name;
    bool session;
    bool quick; // Quick Watch, else Add Watch
    const char *entry;
};

class WatchEntries : public IdeEditorMenu, public ::testing::WithParamInterface<WatchEntryRow>
{
};

TEST_P(WatchEntries, ChosenInTheMenuActOnTheWord)
{
    const WatchEntryRow &row = GetParam();
    ASSERT_NE(edit, nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QCoreApplication::processEvents();
    if (row.session) {
        window.engine = &debugger;
        window.setDebugState(ZorvanWindow::TargetStopped);
    }
    setCodeEditMenuChooser(nullptr); // the menu runs as the user meets it
    QStringList offered;
    bool clicked = false;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || clicked)
            return;
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->text() == QLatin1String(row.entry) && action->isEnabled()) {
                clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
    });
    chooser.start(5);
    QString quickExpression;
    WhenModal<QuickWatchDialog> quickWatch([&quickExpression](QuickWatchDialog *dialog) {
        quickExpression = dialog->expressionEdit()->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    openMenuOn(0, 6);
    QCoreApplication::processEvents();
    chooser.stop();
    EXPECT_TRUE(clicked) << offered.join(QLatin1Char('|')).toStdString();
    if (row.quick) {
        EXPECT_EQ(quickWatch.seen, 1);
        EXPECT_EQ(quickExpression, QStringLiteral("counter"));
    } else {
        EXPECT_EQ(quickWatch.seen, 0);
        WatchWindow *watches = watchWindow();
        ASSERT_NE(watches, nullptr);
        const QStringList rows = watches->lines();
        EXPECT_TRUE(!rows.isEmpty() && rows.first().startsWith(QStringLiteral("counter")))
            << rows.join(QLatin1Char('|')).toStdString();
    }
    // Elsewhere the commands name nothing.
    ZorvanAction *command = window.debugCommand(row.quick ? "DebugQuickWatch" : "DebugAddWatch");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->menuText(), row.quick ? QStringLiteral("Quick Watch...") : QStringLiteral("Add Watch"));
    window.setDebugState(ZorvanWindow::Idle);
    window.engine = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    IdeEditorMenu, WatchEntries,
    ::testing::Values(WatchEntryRow { "AddWatchInASession", true, false, "Add Watch \"counter\"" },
                      WatchEntryRow { "AddWatchWithoutASession", false, false, "Add Watch \"counter\"" },
                      WatchEntryRow { "QuickWatchInASession", true, true, "Quick Watch \"counter\"..." },
                      WatchEntryRow { "QuickWatchWithoutASession", false, true,
                                      "Quick Watch \"counter\"..." }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IdeEditorMenu, TheTextSizeStripShowsItsButtonsInTheWindowsPictures)
{
    ASSERT_NE(edit, nullptr);
    // The host's own smaller- and larger-text commands, as its GUI
    // description makes them.
    const auto picture = [](Qt::GlobalColor colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    };
    auto *smaller = new ZorvanAction(QStringLiteral("Smaller Text"), picture(Qt::red),
                                     QStringLiteral("Smaller Text"), QKeySequence(), &window,
                                     "ViewSmallerText");
    auto *larger = new ZorvanAction(QStringLiteral("Larger Text"), picture(Qt::blue),
                                    QStringLiteral("Larger Text"), QKeySequence(), &window,
                                    "ViewLargerText");
    openMenuOn(0, 5);
    EXPECT_TRUE(reader.keepShown);
    EXPECT_EQ(reader.keepToolTip, QStringLiteral("Make text size change permanent"));
    EXPECT_EQ(reader.smallerIcon, smaller->icon().cacheKey());
    EXPECT_EQ(reader.largerIcon, larger->icon().cacheKey());
    EXPECT_EQ(reader.stripMargins, QMargins(2, 2, 2, 2));
}
