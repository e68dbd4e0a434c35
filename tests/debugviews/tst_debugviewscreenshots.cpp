// Debugger views as a user sees them on the simulated engine, grabbed
// offscreen into build/artifacts and checked on the picture: the memory
// window's tool strip, the symbols window at a narrow width, the breakpoint
// window's columns and the registers window's expanders.
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"
#include "simoutputfile.h"

#include "common/picturechecks.h"
#include "debugviews/breakpointgroupitem.h"
#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/memorywindow.h"
#include "debugviews/registerswindow.h"
#include "debugviews/registerswindowlistview.h"
#include "debugviews/symbolswindow.h"
#include "debugviews/watchwindow.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "settings/environmentpropertyvalue.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QFont debugviewshotFont(QStringLiteral("DejaVu Sans"), 9);

// The shots' font made the application's while a test lives, so that a
// window measures its controls in it from the start (under a larger
// application font a window built first would keep what it measured then).
struct DebugviewshotApplicationFont
{
    DebugviewshotApplicationFont() { QApplication::setFont(debugviewshotFont); }
    ~DebugviewshotApplicationFont() { QApplication::setFont(saved); }
    const QFont saved = QApplication::font();
};

// Shows the window at the size, lets it lay out and grabs it.
QImage debugviewshotGrab(QWidget *window, const QSize &size, const QString &name)
{
    window->setFont(debugviewshotFont);
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(name)));
    return image;
}

// The header section's title is drawn whole inside the view's visible width.
void debugviewshotExpectHeaderShown(const QImage &image, QWidget *window, Q3ListView *view, int column)
{
    const QRect header = testsupport::rectIn(view->header(), window);
    const int left = view->header()->sectionPos(column) - view->header()->offset();
    const int width = view->header()->sectionSize(column);
    const QString title = view->columnText(column);
    EXPECT_GE(left, 0) << title.toStdString();
    EXPECT_LE(left + width, view->viewport()->width()) << title.toStdString() << " reaches past the view's edge";
    const QRect cell(header.left() + left, header.top() + 2, std::min(width, view->viewport()->width() - left),
                     header.height() - 4);
    const testsupport::TextInCell drawn = testsupport::textInCell(
            image, cell.adjusted(2, 0, -2, 0), title, view->header()->fontMetrics(),
            image.pixelColor(cell.left() + 3, cell.top() + 1));
    EXPECT_TRUE(drawn.whole) << title.toStdString() << ": " << drawn.inkWidth << " of " << drawn.textWidth
                             << " pixels drawn";
}

} // namespace

// The memory window takes the width it is given, from a 1400 pixel window
// down to a narrow dock, and its strip holds every control whole, "File"
// included: on the address box's row when there is room, else on rows of
// their own below it. The address box shows a typed address whole.
TEST(DebugViewShots, MemoryStripFitsItsWindow)
{
    const DebugviewshotApplicationFont font;
    DebugHostWindow host;
    SimDebugger debugger { SimTarget(SimTarget::defaultFixture()) };
    SimDebugSession session(host, debugger);
    session.start();
    struct Case {
        int width;
        bool oneRow; // the buttons beside the address box
    };
    for (const Case c : { Case { 1400, true }, Case { 760, false }, Case { 700, false }, Case { 420, false },
                          Case { 300, false } }) {
        SCOPED_TRACE(c.width);
        MemoryWindow window;
        connectDisplayWindow(&host, &window);
        auto *address = window.findChild<QLineEdit *>(QStringLiteral("memory-address"));
        ASSERT_NE(address, nullptr);
        const QString typed = QStringLiteral("0x20000400 + 0x80");
        address->setText(typed);
        address->setCursorPosition(0);
        const QImage image = debugviewshotGrab(&window, QSize(c.width, 300),
                                               QStringLiteral("memorywindow-%1.png").arg(c.width));
        EXPECT_EQ(window.width(), c.width) << "the window refuses the width";
        const QRect addressPlaced = testsupport::rectIn(address, &window);
        QList<QToolButton *> buttons;
        for (QToolButton *button : window.findChildren<QToolButton *>())
            if (button->isVisible())
                buttons.append(button);
        ASSERT_GE(buttons.size(), 6);
        bool file = false;
        for (QToolButton *button : buttons) {
            const QRect placed = testsupport::rectIn(button, &window);
            EXPECT_TRUE(window.rect().contains(placed)) << button->text().toStdString() << " reaches past the window";
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString() << " is squeezed";
            EXPECT_EQ(placed.top() < addressPlaced.bottom(), c.oneRow) << button->text().toStdString();
            for (QToolButton *other : buttons)
                EXPECT_TRUE(other == button || !placed.intersects(testsupport::rectIn(other, &window)))
                        << button->text().toStdString() << " overlaps " << other->text().toStdString();
            file = file || button->text() == QLatin1String("File");
            if (!button->text().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly) {
                const QRect ink = testsupport::inkBounds(image, placed.adjusted(2, 2, -2, -2),
                                                         image.pixelColor(placed.left() + 1, placed.top() + 1));
                EXPECT_FALSE(ink.isEmpty()) << button->text().toStdString();
            }
        }
        EXPECT_TRUE(file);
        const testsupport::TextInCell shown = testsupport::textInCell(
                image, addressPlaced.adjusted(3, 3, -3, -3), typed, address->fontMetrics());
        EXPECT_TRUE(shown.whole && shown.clearOfRightEdge)
                << "the address box shows " << shown.inkWidth << " of " << shown.textWidth << " pixels of an address";
    }
}

// At 300 pixels the symbols window still shows Size and Section beside the
// names, which give up room instead.
TEST(DebugViewShots, SymbolsKeepSizeAndSectionAtANarrowWidth)
{
    const DebugviewshotApplicationFont font;
    DebugHostWindow host;
    SimOutputFile table(SimTarget::defaultFixture()
                                .value("symbolTable")
                                .toObject()
                                .value("executables")
                                .toArray()
                                .at(1)
                                .toObject());
    host.outputFile = &table;
    SymbolsWindow window;
    // The columns a user gets at first: Range, Size and Section.
    for (int column = 0; column < SymbolsWindow::ColumnCount; ++column)
        window.columnSetting(SymbolsWindow::Column(column))
                ->setValue(column == SymbolsWindow::Range || column == SymbolsWindow::Size
                           || column == SymbolsWindow::Section);
    window.groupingSetting()->setValue(int(SymbolsWindow::NoGrouping));
    window.setUpColumns();
    window.setUpGrouping();
    window.setFont(debugviewshotFont);
    window.resize(300, 400);
    window.show();
    window.update();
    const QImage image = debugviewshotGrab(&window, QSize(300, 400), QStringLiteral("symbolswindow-300.png"));
    ZorvanListView *list = window.listView();
    ASSERT_NE(list->firstChild(), nullptr);
    ASSERT_EQ(list->columns(), 4);
    for (int column = 1; column < list->columns(); ++column)
        debugviewshotExpectHeaderShown(image, &window, list, column);
    // The name column keeps a useful width.
    EXPECT_GE(list->columnWidth(0), 80);
    window.groupingSetting()->setValue(int(SymbolsWindow::BySourceFile));
}

// The breakpoint window shows the breakpoint, its kind, ignore count and
// state in columns of their own, each title and cell whole.
TEST(DebugViewShots, BreakpointsShowTheirColumns)
{
    DebugHostWindow host;
    SimDebugger debugger { SimTarget(SimTarget::defaultFixture()) };
    BreakpointWindow window;
    BreakpointGroupItem *group = window.createGroup(QStringLiteral("Breakpoints"));
    const Path led("/src/led.c");
    for (const int line : { 12, 30 }) {
        auto *item = new BreakpointListItem(group, true);
        item->path = led;
        item->line = line;
        item->ignoreCount = line == 30 ? 3 : 0;
        window.changeState(item, line == 30 ? BreakpointListItem::Disabled : BreakpointListItem::Set);
    }
    const QImage image
            = debugviewshotGrab(&window, QSize(520, 260), QStringLiteral("breakpointwindow-columns.png"));
    ZorvanListView *list = window.listView();
    ASSERT_GE(list->columns(), 3);
    QStringList titles;
    for (int column = 0; column < list->columns(); ++column) {
        titles.append(list->columnText(column));
        debugviewshotExpectHeaderShown(image, &window, list, column);
    }
    EXPECT_EQ(titles, QStringList({ "Breakpoint", "Kind", "Ignore Count", "State" }));
    EXPECT_EQ(testsupport::narrowColumns(list).join(QLatin1Char('|')), QString());
    const Q3ListViewItem *first = group->firstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(1), QStringLiteral("Software"));
    EXPECT_EQ(first->text(3), QStringLiteral("Enabled"));
    EXPECT_EQ(first->nextSibling()->text(2), QStringLiteral("3"));
    EXPECT_EQ(first->nextSibling()->text(3), QStringLiteral("Disabled"));
    // The state column's text is drawn.
    const QRect viewport = testsupport::rectIn(list->viewport(), &window);
    const QRect row = list->itemRect(first);
    const QRect cell(viewport.left() + list->header()->sectionPos(3) - list->contentsX(), viewport.top() + row.top(),
                     list->header()->sectionSize(3), row.height());
    const testsupport::TextInCell drawn
            = testsupport::textInCell(image, cell, first->text(3), list->fontMetrics(),
                                      list->palette().color(QPalette::Base));
    EXPECT_TRUE(drawn.whole && drawn.clearOfRightEdge) << drawn.inkWidth << " of " << drawn.textWidth;
}

// The registers window draws an expander only beside a row that has
// something to show under it.
TEST(DebugViewShots, RegistersShowExpandersOnlyWhereRowsHaveChildren)
{
    DebugHostWindow host;
    SimDebugger debugger { SimTarget(SimTarget::defaultFixture()) };
    SimDebugSession session(host, debugger);
    MemoryWindow memory;
    WatchWindow watch;
    RegistersWindow window;
    connectDisplayWindow(&host, &window);
    session.start();
    const QImage image = debugviewshotGrab(&window, QSize(420, 900), QStringLiteral("registerswindow-expanders.png"));
    Q3ListView *tree = window.tree();
    const QRect viewport = testsupport::rectIn(tree->viewport(), &window);
    const QColor base = tree->palette().color(QPalette::Base);
    int withChildren = 0;
    int without = 0;
    int titles = 0;
    for (Q3ListViewItemIterator it(tree); it.current(); ++it) {
        Q3ListViewItem *item = it.current();
        if (!item->isVisible())
            continue;
        if (!item->parent()) {
            // A group is a title row: one sign, its own, and none beside it.
            const QRect row = tree->itemRect(item);
            if (!row.isValid())
                continue;
            const int indent = tree->treeStepSize() * (tree->rootIsDecorated() ? 1 : 0);
            const QRect left(viewport.left() - tree->contentsX(), viewport.top() + row.top(), indent + 24,
                             row.height());
            EXPECT_EQ(testsupport::inkColumnRuns(image, left.adjusted(0, 2, 0, -3), image.pixelColor(left.left(), left.top() + 2)), 1)
                    << item->text(0).toStdString() << " shows a second expander beside its own";
            ++titles;
            continue;
        }
        bool shownChild = false;
        for (Q3ListViewItem *child = item->firstChild(); child && !shownChild; child = child->nextSibling())
            shownChild = child->isVisible();
        const QRect row = tree->itemRect(item);
        if (!row.isValid())
            continue; // scrolled out of sight
        const int indent = tree->treeStepSize() * (item->depth() + (tree->rootIsDecorated() ? 1 : 0));
        const int step = tree->treeStepSize();
        const QRect branch(viewport.left() + tree->header()->sectionPos(0) - tree->contentsX() + indent - step,
                           viewport.top() + row.top(), step, row.height());
        const int ink = testsupport::inkCount(image, branch, base);
        if (shownChild) {
            ++withChildren;
            EXPECT_GT(ink, 0) << item->text(0).toStdString() << " has rows under it but no expander";
        } else {
            ++without;
            EXPECT_EQ(ink, 0) << item->text(0).toStdString() << " shows an expander without rows under it";
        }
    }
    EXPECT_GT(withChildren, 0);
    EXPECT_GT(without, 0);
    EXPECT_EQ(titles, 6);
}
