// Renders a laid-out main window offscreen into build/artifacts so that its
// look can be checked by eye, and checks that each group shows its window.
#include "layoutwidgets.h"

#include "common/picturechecks.h"
#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "gui/lists/zorvanlistview.h"
#include "mainwindow/outputwindow.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"
#include "gui/zorvanwidgetstack.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A tool window filled with one colour, so its pixels can be found again.
QWidget *fill(ZorvanDockWindow *window, const QColor &colour)
{
    auto *content = new QWidget(window);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, colour);
    content->setPalette(palette);
    window->mainLayout()->addWidget(content);
    return content;
}

QPoint centreIn(QWidget *widget, QWidget *window)
{
    return widget->mapTo(window, widget->rect().center());
}

} // namespace

TEST(LayoutScreenshot, GroupsAroundTheEditGroup)
{
    LayoutHost window;
    const QColor leftColour(200, 40, 40);
    const QColor rightColour(40, 160, 40);
    const QColor bottomColour(40, 40, 200);
    const QColor editColour(230, 220, 120);
    QWidget *leftContent
        = fill(window.tool("Project", { { "Standard", "^LeftGroup" } }), leftColour);
    fill(window.tool("Symbols", { { "Standard", "*LeftGroup" } }), Qt::gray);
    QWidget *rightContent
        = fill(window.tool("Watch", { { "Standard", "^RightGroup" } }), rightColour);
    QWidget *bottomContent
        = fill(window.tool("Output", { { "Standard", "^BottomGroup" } }), bottomColour);
    fill(window.tool("Find Results", { { "Standard", "*BottomGroup" } }), Qt::gray);
    auto *editor = new TestEdit(QStringLiteral("/src/main.c"), &window);
    editor->setAutoFillBackground(true);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Window, editColour);
    editor->setPalette(palette);
    window.edit->addWidget(editor, WindowGroup::Current);
    window.show();
    window.setPerspective(QStringLiteral("Standard"));
    QCoreApplication::processEvents();
    // Plain tool windows ask for no size of their own.
    window.resizeDocks(
        { window.dockOf(window.left), window.dockOf(window.right) }, { 200, 180 }, Qt::Horizontal);
    window.resizeDocks({ window.dockOf(window.bottom) }, { 180 }, Qt::Vertical);
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/mainwindow-groups.png")));

    EXPECT_EQ(QColor(shot.pixel(centreIn(leftContent, &window))), leftColour);
    EXPECT_EQ(QColor(shot.pixel(centreIn(rightContent, &window))), rightColour);
    EXPECT_EQ(QColor(shot.pixel(centreIn(bottomContent, &window))), bottomColour);
    EXPECT_EQ(QColor(shot.pixel(centreIn(editor, &window))), editColour);
    // The left group sits left of the edit group, the bottom one below it.
    EXPECT_LT(centreIn(leftContent, &window).x(), centreIn(editor, &window).x());
    EXPECT_GT(centreIn(rightContent, &window).x(), centreIn(editor, &window).x());
    EXPECT_GT(centreIn(bottomContent, &window).y(), centreIn(editor, &window).y());
}

namespace {

// The content of a tool window that asks for a size, filled with one colour.
class HintedToolContent : public QWidget
{
public:
    HintedToolContent(QWidget *parent, QSize hint, const QColor &colour)
        : QWidget(parent), m_hint(hint)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
    }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

HintedToolContent *hintedTool(LayoutHost &window, const char *caption, const char *group,
                              QSize hint, const QColor &colour)
{
    TestDockWindow *tool = window.tool(QString::fromLatin1(caption),
                                       { { QStringLiteral("Standard"), QStringLiteral("^") + QLatin1String(group) } });
    auto *content = new HintedToolContent(tool, hint, colour);
    tool->mainLayout()->addWidget(content);
    return content;
}

} // namespace

// A docked window opens at the size it asks for: a help window as wide as
// its hint, not squeezed to its title bar.
TEST(LayoutScreenshot, DocksOpenAtTheirWindowsSizeHints)
{
    LayoutHost window;
    const QColor helpColour(200, 40, 40);
    HintedToolContent *help = hintedTool(window, "Help", "LeftGroup", QSize(269, 300), helpColour);
    auto *editor = new TestEdit(QStringLiteral("/src/main.c"), &window);
    window.edit->addWidget(editor, WindowGroup::Current);
    window.show();
    window.setPerspective(QStringLiteral("Standard"));
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/mainwindow-docks-at-size-hints.png")));

    const int helpWidth = testsupport::colourRunThrough(shot, centreIn(help, &window), helpColour, Qt::Horizontal);
    EXPECT_GE(helpWidth, 269 - 12) << "the help window is " << helpWidth << " pixels wide";
}

struct OutputDockCase
{
    const char *name;
    // When the host chooses the perspective: 0 never, 1 before the window
    // shows, 2 after.
    int perspective;
};

class OutputDockAtItsHint : public ::testing::TestWithParam<OutputDockCase>
{
};

// The real Output window with the build log attached opens as tall as it
// asks for, whether or not the host chose a perspective, and whenever.
TEST_P(OutputDockAtItsHint, OpensAsTallAsItsHint)
{
    LayoutHost window;
    auto *output = new OutputWindow(&window, "Output");
    window.bottom->addWidget(output, WindowGroup::Current);
    window.setOutputWindow(output);
    auto *log = new BuildLog(output, "BuildLog");
    window.attachLog(log, QStringLiteral("&Build"));
    auto *editor = new TestEdit(QStringLiteral("/src/main.c"), &window);
    window.edit->addWidget(editor, WindowGroup::Current);
    if (GetParam().perspective == 1)
        window.setPerspective(QStringLiteral("Standard"));
    window.show();
    if (GetParam().perspective == 2)
        window.setPerspective(QStringLiteral("Standard"));
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/mainwindow-output-dock-%1.png").arg(GetParam().name)));

    const int hint = output->sizeHint().height();
    // A dock squeezed to its title bar is under 50 pixels tall; the log's
    // list alone asks for 150.
    ASSERT_GT(hint, 150) << "the output window asks for too little to tell";
    EXPECT_GE(output->height(), hint) << "the output window is " << output->height()
                                      << " pixels tall, its hint " << hint;
    // The empty log's background, through its middle, takes what the
    // window's own controls leave.
    const QPoint middle = log->listView()->viewport()->mapTo(
            &window, log->listView()->viewport()->rect().center());
    ASSERT_TRUE(shot.rect().contains(middle));
    const int logHeight
            = testsupport::colourRunThrough(shot, middle, shot.pixelColor(middle), Qt::Vertical);
    EXPECT_GE(logHeight, hint - 80) << "the build log shows " << logHeight << " pixels of rows";
}

INSTANTIATE_TEST_SUITE_P(Perspectives, OutputDockAtItsHint,
                         ::testing::Values(OutputDockCase { "NoPerspective", 0 },
                                           OutputDockCase { "PerspectiveBeforeShow", 1 },
                                           OutputDockCase { "PerspectiveAfterShow", 2 }),
                         [](const auto &info) { return std::string(info.param.name); });

struct ShownToolCase
{
    const char *name;
    const char *group;
    Qt::Orientation across;
};

class ShownToolGetsItsHint : public ::testing::TestWithParam<ShownToolCase>
{
};

// A docked group opens at the hint of its current window; a window behind it
// that asks for more (the find window with its results behind the Output
// window) gets what it asks for when the program shows it, and its
// content is not squeezed to a cut row. Its group's button, the user's
// choice, keeps the dock's size.
TEST_P(ShownToolGetsItsHint, WhenTheProgramShowsIt)
{
    LayoutHost window;
    window.resize(1280, 800);
    const bool across = GetParam().across == Qt::Horizontal;
    WindowGroup *group = QByteArray(GetParam().group) == "BottomGroup" ? window.bottom : window.left;
    const QSize small = across ? QSize(150, 100) : QSize(300, 120);
    const QSize large = across ? QSize(420, 100) : QSize(300, 380);
    auto *shortTool = window.tool(QStringLiteral("Output"), {});
    shortTool->mainLayout()->addWidget(new HintedToolContent(shortTool, small, QColor(40, 40, 200)));
    auto *tallTool = window.tool(QStringLiteral("Find In Files"), {});
    const QColor resultsColour(40, 160, 40);
    auto *results = new HintedToolContent(tallTool, large, resultsColour);
    tallTool->mainLayout()->addWidget(results);
    group->addWidget(shortTool, WindowGroup::Current);
    group->addWidget(tallTool, WindowGroup::Shown);
    auto *editor = new TestEdit(QStringLiteral("/src/main.c"), &window);
    window.edit->addWidget(editor, WindowGroup::Current);
    window.show();
    QCoreApplication::processEvents();
    QDockWidget *dock = window.dockOf(group);
    const auto extent = [&](const QWidget *widget) { return across ? widget->width() : widget->height(); };
    const int opened = extent(dock);
    ASSERT_LT(opened, across ? large.width() : large.height()) << "the dock opens too large to tell";

    // The user's click on the group's button keeps the dock as it is.
    group->buttons().value(tallTool)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(extent(dock), opened);
    group->buttons().value(shortTool)->click();
    QCoreApplication::processEvents();

    window.showWindow(tallTool);
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/mainwindow-shown-tool-%1.png").arg(GetParam().name)));
    EXPECT_GE(extent(tallTool), extent(results) - 1);
    const int shown = testsupport::colourRunThrough(shot, centreIn(results, &window), resultsColour,
                                                    GetParam().across);
    const int asked = across ? large.width() : large.height();
    EXPECT_GE(shown, asked - 12) << "the results show " << shown << " pixels of " << asked;

    // Shown again when it already has the room, the dock stays as it is.
    const int grown = extent(dock);
    window.showWindow(shortTool);
    window.showWindow(tallTool);
    QCoreApplication::processEvents();
    EXPECT_EQ(extent(dock), grown);
    // Made smaller by the user while in front, it stays so when the program
    // shows the same window again (a second search).
    window.resizeDocks({ dock }, { opened }, GetParam().across);
    QCoreApplication::processEvents();
    ASSERT_EQ(extent(dock), opened);
    window.showWindow(tallTool);
    QCoreApplication::processEvents();
    EXPECT_EQ(extent(dock), opened);
}

INSTANTIATE_TEST_SUITE_P(Edges, ShownToolGetsItsHint,
                         ::testing::Values(ShownToolCase { "Bottom", "BottomGroup", Qt::Vertical },
                                           ShownToolCase { "Left", "LeftGroup", Qt::Horizontal }),
                         [](const auto &info) { return std::string(info.param.name); });

// A size the session stored wins over the hint when the perspective comes back.
TEST(LayoutScreenshot, DocksKeepTheSizeTheSessionStored)
{
    LayoutHost window;
    const QColor outputColour(40, 40, 200);
    HintedToolContent *output = hintedTool(window, "Output", "BottomGroup", QSize(400, 220), outputColour);
    auto *editor = new TestEdit(QStringLiteral("/src/main.c"), &window);
    window.edit->addWidget(editor, WindowGroup::Current);
    window.show();
    window.setPerspective(QStringLiteral("Standard"));
    QCoreApplication::processEvents();
    window.resizeDocks({ window.dockOf(window.bottom) }, { 320 }, Qt::Vertical);
    QCoreApplication::processEvents();
    const int stored = window.dockOf(window.bottom)->height();
    window.setPerspective(QStringLiteral("Debug"));
    QCoreApplication::processEvents();
    window.setPerspective(QStringLiteral("Standard"));
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(testsupport::binaryDir() + QStringLiteral("/artifacts/mainwindow-docks-stored-size.png")));
    EXPECT_NEAR(window.dockOf(window.bottom)->height(), stored, 2);
    const int outputHeight
            = testsupport::colourRunThrough(shot, centreIn(output, &window), outputColour, Qt::Vertical);
    // Taller than the 220 pixels it asks for, which it would have had the
    // hint won (the group's title and buttons, as tall as their font needs,
    // take the rest of the stored 320).
    EXPECT_GT(outputHeight, output->sizeHint().height() + 10)
            << "the output window is " << outputHeight << " pixels tall";
}

// The docked Output window names itself on its group's title and window
// button, as the other tool windows do, without the host naming it.
TEST(LayoutScreenshot, TheOutputWindowNamesItselfInItsGroup)
{
    LayoutHost window;
    auto *output = new OutputWindow(&window, "Output");
    window.bottom->addWidget(output, WindowGroup::Current);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(output->windowTitle(), QStringLiteral("Output"));
    EXPECT_EQ(window.bottom->titleButton()->text(), QStringLiteral("Output"));
    const QList<WindowGroupButton *> buttons = window.bottom->findChildren<WindowGroupButton *>();
    const auto own = std::find_if(buttons.cbegin(), buttons.cend(), [output](auto *button) {
        return button->target() == output;
    });
    ASSERT_NE(own, buttons.cend());
    EXPECT_EQ((*own)->text(), QStringLiteral("Output"));
}

// A window built while hidden (groups docked, tool windows added) lays its
// groups out when it shows: each window fills its group's stack, with the
// title bar above and the window buttons below, whether the group was
// filled before or after it was docked.
TEST(LayoutScreenshot, AWindowBuiltHiddenIsLaidOutWhenItShows)
{
    LayoutHost window;
    auto *late = new WindowGroup(&window, "LateGroup");
    QWidget *project = window.tool(QStringLiteral("Project"), {});
    QWidget *output = window.tool(QStringLiteral("Output"), {});
    QWidget *watch = window.tool(QStringLiteral("Watch"), {});
    window.left->addWidget(project, WindowGroup::Current);
    window.bottom->addWidget(output, WindowGroup::Current);
    late->addWidget(watch, WindowGroup::Current);
    window.addWindowGroup(late, Qt::RightDockWidgetArea);
    window.show();
    QCoreApplication::processEvents();

    for (auto [group, tool] : { std::pair { window.left, project }, std::pair { window.bottom, output },
                                std::pair { late, watch } }) {
        SCOPED_TRACE(group->objectName().toStdString());
        QWidget *stack = group->widgetStack();
        ASSERT_TRUE(tool->isVisible());
        EXPECT_EQ(stack->width(), group->width());
        EXPECT_EQ(tool->size(), stack->size());
        WindowGroupButton *button = group->buttons().value(tool);
        ASSERT_NE(button, nullptr);
        const QRect buttonArea(button->mapTo(group, QPoint(0, 0)), button->size());
        EXPECT_GE(buttonArea.top(), stack->geometry().bottom());
        EXPECT_GE(button->width(), button->sizeHint().width());
        QWidget *title = group->titleButton();
        EXPECT_GE(title->width(), title->sizeHint().width());
        EXPECT_GT(title->height(), 0);
    }
}
