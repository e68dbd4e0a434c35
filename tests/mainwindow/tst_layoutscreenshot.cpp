// Renders a laid-out main window offscreen into build/artifacts so that its
// look can be checked by eye, and checks that each group shows its window.
#include "layoutwidgets.h"

#include "common/testsupport.h"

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
