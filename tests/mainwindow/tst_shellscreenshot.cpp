// Renders the main window's menu bar, tool bars, ribbon and windows window
// offscreen into build/artifacts so that their look can be checked by eye.
#include "layoutwidgets.h"
#include "editor/codeedit.h"

#include "common/testsupport.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/widgetstrip.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/windowswindow.h"
#include "mainwindow/zorvantoolbar.h"
#include "settings/propertyclass.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Built during static initialisation, so testsupport::sourceDir() is called before any test body
// runs.
const QString Description =
        testsupport::sourceDir() + QStringLiteral("/tests/mainwindow/data/guidescription.xml");

// Only direct children are searched, so buttons nested deeper inside a strip's other widgets are
// left out. findChildren() returns them in child order, which is why callers can compare the
// result with an ordered list.
QStringList buttonTexts(const QWidget *strip)
{
    QStringList texts;
    for (const QToolButton *button : strip->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (!button->text().isEmpty()) // not a tool bar's extension button
            texts << button->text();
    return texts;
}

// A code editor of a good size, as the groups and the windows window show it.
class StandInEditor : public CodeEdit
{
    Q_OBJECT
public:
    StandInEditor(const QString &path, QWidget *parent) : CodeEdit(parent)
    {
        setFileName(path);
    }
    // This figure and the one below are constants, so whatever asks for the editor's size gets the
    // same answer on each run, with no text loaded.
    int numberOfLines() override { return 1200; }
    int sizeOnDisk() override { return 34000; }
};

// A layout host with the two windows window options and the test description loaded. It answers
// for the editors from its own list, in the order open() added them, and the first one opened
// counts as current.
struct ShellHost : LayoutHost
{
    ShellHost()
    {
        addOption(&EnvironmentSettings::windowsArrangement,
                  QStringLiteral("Environment/Windows/Arrangement"), PropertyClass::Integer,
                  QStringLiteral("1"));
        addOption(&EnvironmentSettings::windowsDetails, QStringLiteral("Environment/Windows/Details"),
                  PropertyClass::Boolean, QStringLiteral("Yes"));
        EXPECT_TRUE(loadTestDescription(Description));
    }
    QList<QWidget *> editorOrder() override { return editors; }
    // value(0) yields a null pointer while no editor is open, where first() would be invalid on an
    // empty list.
    QWidget *currentEditor() override { return editors.value(0); }
    StandInEditor *open(const QString &path)
    {
        auto *editor = new StandInEditor(path, this);
        editors.append(editor);
        edit->addWidget(editor, WindowGroup::Current);
        return editor;
    }
    // Plain pointers that own nothing; the editors are deleted through their Qt parents.
    QList<QWidget *> editors;
};

} // namespace

TEST(ContextStrips, EditorGroupTakesTheStandardStrip)
{
    ShellHost window;
    window.show();
    window.open(QStringLiteral("/src/main.c"));
    QCoreApplication::processEvents();
    window.edit->updateContextStrip();
    // The cast gives null when the current page is of another class, and the assertion then stops
    // the test before buttonTexts() would dereference it.
    auto *strip = qobject_cast<WidgetStrip *>(window.edit->contextStripStack()->currentWidget());
    ASSERT_TRUE(strip);
    EXPECT_EQ(buttonTexts(strip), QStringList({ "FileSave", "EditCopy" }));
}

TEST(ShellScreenshot, MenuBarToolbarsRibbonAndWindowsWindow)
{
    ShellHost window;
    ASSERT_TRUE(window.builder.populate(window.menuBar(), QStringLiteral("MainMenu")));
    auto *standard = new ZorvanToolBar(QString(), &window, "StandardToolbar");
    auto *debug = new ZorvanToolBar(QString(), &window, "DebugToolbar");
    window.addToolBar(standard);
    window.addToolBar(debug);
    window.builder.populate(standard, QStringLiteral("StandardToolbar"));
    window.builder.populate(debug, QStringLiteral("DebugToolbar"));
    // The break starts a new row, so the ribbon added next lies below the two tool bars instead of
    // beside them.
    window.addToolBarBreak();
    auto *ribbonBar = new QToolBar(&window);
    ribbonBar->setMovable(false);
    auto *ribbon = new FluentRibbon(ribbonBar, "Ribbon");
    ribbonBar->addWidget(ribbon);
    window.addToolBar(ribbonBar);
    window.populateRibbon(ribbon, QStringLiteral("Ribbon"));

    auto *windows = new WindowsWindow(&window);
    window.setWindowsWindow(windows);
    // Joins its group as a hidden member; focusWindowsWindow() further down has to bring it to the
    // front, which the currentWindow() check confirms.
    window.right->addWidget(windows, WindowGroup::Hidden);
    // Three open editors account for the three rows expected in the list view at the end.
    for (const char *path : { "/src/main.c", "/src/board/startup.s", "/src/README" })
        window.open(QLatin1String(path));
    window.show();
    window.focusWindowsWindow();
    windows->refresh();
    QCoreApplication::processEvents();
    // Resizing needs docks that have already been laid out, hence the event round before it. The
    // round after it lets the new width of 280 take effect before the picture is taken.
    window.resizeDocks({ window.dockOf(window.right) }, { 280 }, Qt::Horizontal);
    QCoreApplication::processEvents();

    // grab() renders the widget into a pixmap by itself, so the window need not be visible on a
    // real screen.
    const QImage shot = window.grab().toImage();
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    // Creates missing parent folders too and succeeds when the folder already exists; save() does
    // not create folders.
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/mainwindow-shell.png")));

    EXPECT_EQ(window.menuBar()->actions().size(), 3);
    const QList<FluentPanel *> panels = ribbon->findChildren<FluentPanel *>();
    // An assertion rather than an expectation, because panels[0] is read below. The size check on
    // the buttons guards files[1] and files[2] in the same way.
    ASSERT_EQ(panels.size(), 2);
    for (FluentPanel *panel : panels) {
        EXPECT_TRUE(panel->isVisible());
        EXPECT_GT(panel->width(), 0);
    }
    EXPECT_EQ(window.right->currentWindow(), windows);
    EXPECT_TRUE(windows->isVisible());
    EXPECT_EQ(windows->listView()->childCount(), 3);
    EXPECT_EQ(buttonTexts(debug), QStringList({ "DebugGo", "DebugStop", "DebugStepInto" }));
    // The two small buttons of the first panel sit side by side.
    const QList<FluentToolButton *> files = panels[0]->findChildren<FluentToolButton *>();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[1]->y(), files[2]->y());
    EXPECT_LT(files[1]->x(), files[2]->x());
}

#include "tst_shellscreenshot.moc"
