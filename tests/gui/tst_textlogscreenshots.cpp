// Renders a text log (colours, a selection, both bars, the cursor), a plain
// text view and a console with prompt and input offscreen into
// build/artifacts/textlog.png, and checks the painted colours.
#include "gui/textlog/consolewidget.h"
#include "gui/textlog/textlogwidget.h"
#include "gui/textlog/textview.h"
#include "common/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QString Esc = QString(QChar(27));

bool anyPixel(const QImage &image, QRect area, const std::function<bool(QColor)> &test)
{
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

TEST(Screenshots, TextLogViewAndConsole)
{
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // the cursor stays on: no blink phase to catch

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *log = new TextLogWidget(&window);
    auto *view = new TextView(&window);
    auto *console = new ConsoleWidget(&window);
    layout->addWidget(log, 3);
    layout->addWidget(view, 2);
    layout->addWidget(console, 1);
    window.resize(420, 420);

    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("gcc -c src/file%1.c -o obj/file%1.o -O2 -Wall -Wextra -Werror").arg(i);
    lines << Esc + "[1;31merror:" + Esc + "[0m something " + Esc + "[32mwent" + Esc
                 + "[0m " + Esc + "[4mwrong" + Esc + "[0m";
    log->append(lines.join('\n') + "\nbuilding ");
    view->append("--- a/file.c\n+++ b/file.c\n" + Esc + "[36m@@ -1,3 +1,3 @@" + Esc
                 + "[0m\n unchanged\n-removed\n+added\n" + Esc + "[31m differing" + Esc + "[30m");
    console->append("x = 42\n42");
    console->startInput(">");
    console->setInputString("print(x)");

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    log->activateWindow();
    log->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->hasFocus(); }, 60000));
    log->selectLineRange(28, 30);
    log->setTopLine(log->lineCount());
    QApplication::processEvents();

    EXPECT_TRUE(log->horizontalBar()->isVisible());
    EXPECT_TRUE(log->verticalBar()->isVisible());
    EXPECT_TRUE(log->cornerBox()->isVisible());
    EXPECT_TRUE(view->horizontalBar()->isVisible());
    EXPECT_TRUE(log->isCursorShown());

    const QImage shot = window.grab().toImage();
    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/textlog.png"));

    const QImage image = log->grab().toImage();
    const int ls = log->lineSpacing();
    const auto rowRect = [&](int line) {
        return QRect(0, 2 + (line - log->topLine()) * ls, image.width(), ls);
    };
    // The error line: bold red (the bold table entry) and green text.
    EXPECT_TRUE(anyPixel(image, rowRect(30), [](QColor c) {
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }));
    EXPECT_TRUE(anyPixel(image, rowRect(30), [](QColor c) {
        return c.green() > 150 && c.red() < 60 && c.blue() < 60;
    }));
    // The selected lines are painted in the highlight colour.
    const QColor highlight = log->palette().color(QPalette::Highlight);
    EXPECT_TRUE(anyPixel(image, rowRect(28), [&](QColor c) { return c.rgb() == highlight.rgb(); }));
    EXPECT_FALSE(anyPixel(image, rowRect(27), [&](QColor c) { return c.rgb() == highlight.rgb(); }));
    // The underline cursor after "building ".
    const TextPosition cursor = log->visualPosition(log->cursorPosition());
    const QPoint under(2 + (cursor.column - log->leftColumn()) * log->characterWidth() + 1,
                       2 + (cursor.line - log->topLine()) * ls + ls - 1);
    EXPECT_EQ(image.pixelColor(under).rgb(), log->palette().color(QPalette::Mid).rgb());
    // The console's last line holds the prompt and the input.
    EXPECT_EQ(console->lineText(console->lineCount() - 1), ">print(x)");

    QApplication::setCursorFlashTime(flash);
}

} // namespace
