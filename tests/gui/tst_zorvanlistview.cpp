// The base list view and item: render styles and their heights, sort ranks,
// alternating rows and grid lines, check boxes, hyperlink rows, the
// empty-view message, column widths kept as environment options, the
// header's user resize signal, the cell drawing routines, and a screenshot.
#include "common/picturechecks.h"
#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "foundation/xml/settingsfile.h"
#include "gui/lists/shapedtextcache.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/qt3/q3header.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates the artifacts directory on demand, so a caller can save to the returned path at once.
// The result of mkpath is not looked at; a directory that can't be made shows up as a failed save,
// which the callers assert on.
QString zorvanlistviewArtifactPath(const QString &name)
{
    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

void zorvanlistviewSendMouse(
    QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::NoButton)
{
    // Qt defines buttons() as the state after the event, so a release no longer lists the button
    // that caused it, while a press or double-click does. A move is sent here as a plain hover
    // with nothing held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
        ? Qt::MouseButtons()
        : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
        QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and a test can
    // check the effect on its very next line.
    QApplication::sendEvent(widget, &event);
}

// Follows only the siblings of the first item, so children of open rows are left out. The order is
// the one the view currently keeps, which is what the sorting test compares.
QStringList zorvanlistviewTopLevelTexts(Q3ListView &view)
{
    QStringList texts;
    for (Q3ListViewItem *item = view.firstChild(); item; item = item->nextSibling())
        texts << item->text(0);
    return texts;
}

// Compares channel by channel and ignores alpha. With the default tolerance, 224 against 230 still
// passes and 224 against 231 does not.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected)
{
    // Returns an AssertionResult instead of a bool so that a failing EXPECT_TRUE prints both
    // colours and not just "false".
    if (near(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name().toStdString()
                                         << " is not near " << expected.name().toStdString();
}

// An item with badges and a link area, as derived items make them.
class BadgeItem : public ZorvanListViewItem
{
public:
    using ZorvanListViewItem::ZorvanListViewItem;
    // One text for each badge index. An index outside the list gives an empty string through
    // value(), not an assertion.
    QStringList badges = { QString(), QString(), QString() };
    QRect linkArea;
    // Stays -1 until activateLink runs, so a test can tell "no link was activated" from any index
    // linkAt hands out.
    int activated = -1;

    QString badgeText(int column, int index) const override
    {
        return column == 0 ? badges.value(index) : QString();
    }
    bool linkAt(const QPoint &point, int &index) const override
    {
        // The index is written only on a hit. The 7 is an arbitrary marker: finding it in
        // activated proves that the index travelled from linkAt to activateLink unchanged.
        if (!linkArea.contains(point))
            return false;
        index = 7;
        return true;
    }
    void activateLink(int index) override { activated = index; }
};

// Gives each test a fresh view with three columns at x 0 to 159, 160 to 259 and 260 to 339. The
// fixed positions in the tests depend on these widths: x 30 lies in the first column, x 200 in the
// second and x 300 in the third.
class ZorvanListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.addColumn("Name", 160);
        view.addColumn("Value", 100);
        view.addColumn("Type", 80);
        // A negative column turns sorting off, so rows stay where the "after" argument of their
        // constructor puts them.
        view.setSorting(-1);
        view.setAllColumnsShowFocus(true);
        view.resize(360, 240);
    }

    // Shows the view before grabbing, so that it is laid out at its final size. The tests use
    // viewport coordinates directly as pixel positions, which holds for a grab with a device pixel
    // ratio of 1.
    QImage render()
    {
        view.show();
        return view.viewport()->grab().toImage();
    }

    // Items made with this view or one of its items as parent belong to it, which is why the tests
    // create them with new and never delete them.
    ZorvanListView view;
};

} // namespace

// All three items ask for the same automatic style, and renderStyle() answers with the style that
// results from the depth: title at the top level, heading one level down, normal row below that.
// The getter therefore does not return the value that was set.
TEST_F(ZorvanListViewTest, AutomaticStyleMakesTitleHeadingAndNormalRowsByDepth)
{
    auto *title = new ZorvanListViewItem(&view, nullptr, "Title");
    auto *heading = new ZorvanListViewItem(title, nullptr, "Heading");
    auto *row = new ZorvanListViewItem(heading, nullptr, "Row", "1", "int");
    title->setRenderStyle(ZorvanListViewItem::AutomaticHeading);
    heading->setRenderStyle(ZorvanListViewItem::AutomaticHeading);
    row->setRenderStyle(ZorvanListViewItem::AutomaticHeading);
    title->setOpen(true);
    heading->setOpen(true);
    view.show();
    const int fontHeight = view.fontMetrics().height();

    EXPECT_EQ(title->renderStyle(), ZorvanListViewItem::TitleRow);
    EXPECT_EQ(heading->renderStyle(), ZorvanListViewItem::GroupHeading);
    EXPECT_EQ(row->renderStyle(), ZorvanListViewItem::NormalRow);
    // The cast cuts the fraction off. With a font height of 15 the title is 37 high (from 37.5),
    // the heading 17 and the row 15.
    EXPECT_EQ(title->height(), int(2.5 * fontHeight));
    EXPECT_EQ(heading->height(), fontHeight + 2);
    EXPECT_EQ(row->height(), fontHeight); // item margin 0: the base height
    EXPECT_FALSE(title->isSelectable());
    EXPECT_FALSE(heading->isSelectable());
    EXPECT_TRUE(row->isSelectable());
}

// The styles are set explicitly on four top-level items, so depth plays no part here. Samples are
// taken at x 300, in the third column, where none of the rows has text: the pixel shows pure
// background and also proves that the style is painted across the columns.
TEST_F(ZorvanListViewTest, RenderStylesPaintTheirBackgrounds)
{
    auto *title = new ZorvanListViewItem(&view, nullptr, "Title");
    title->setRenderStyle(ZorvanListViewItem::TitleRow);
    auto *heading = new ZorvanListViewItem(&view, title, "Heading");
    heading->setRenderStyle(ZorvanListViewItem::GroupHeading);
    auto *sub = new ZorvanListViewItem(&view, heading, "Sub");
    sub->setRenderStyle(ZorvanListViewItem::SubHeading);
    auto *row = new ZorvanListViewItem(&view, sub, "Row", "1");
    const QImage image = render();

    // itemPos counts from the top of the contents. That equals the viewport's y only because the
    // view is not scrolled.
    const int titleY = view.itemPos(title);
    const int headingY = view.itemPos(heading);
    const int subY = view.itemPos(sub);
    const int rowY = view.itemPos(row);
    // Title: base colour with the grid line along its bottom, across columns.
    EXPECT_TRUE(colorNear(image.pixelColor(300, titleY + 2), Qt::white));
    EXPECT_TRUE(
        colorNear(image.pixelColor(300, titleY + title->height() - 1), QColor(224, 224, 224)));
    // Group heading: blue gradient, darker bottom line, white top line.
    EXPECT_TRUE(
        colorNear(image.pixelColor(300, headingY + heading->height() - 1), QColor(158, 182, 206)));
    EXPECT_TRUE(colorNear(image.pixelColor(300, headingY), Qt::white));
    // A gradient has no single colour to compare with, so only its character is checked: clearly
    // darker than white in red, and more blue than red.
    const QColor middle = image.pixelColor(300, headingY + heading->height() / 2);
    EXPECT_LT(middle.red(), 245);
    EXPECT_GT(middle.blue(), middle.red());
    // Sub-heading: pale band.
    EXPECT_TRUE(colorNear(image.pixelColor(300, subY + sub->height() / 2), QColor(235, 242, 247)));
    EXPECT_TRUE(colorNear(image.pixelColor(300, subY + sub->height() - 1), QColor(207, 216, 235)));
    // Normal row: white.
    EXPECT_TRUE(colorNear(image.pixelColor(300, rowY + row->height() / 2), Qt::white));
}

// Ranks order the rows first and the column text decides only among equal ranks: -1 gives y, z,
// then 0 gives a, c, then 5 gives b, d. The rows are added in a mixed order so that insertion
// order can't pass for a sorted one.
TEST_F(ZorvanListViewTest, SortRanksComeBeforeTheColumnTexts)
{
    struct Row
    {
        const char *text;
        int rank;
    };
    for (const Row &r : { Row { "d", 5 }, Row { "a", 0 }, Row { "z", -1 }, Row { "c", 0 },
             Row { "b", 5 }, Row { "y", -1 } }) {
        auto *item = new ZorvanListViewItem(&view, nullptr, r.text);
        item->setSortRank(r.rank);
    }
    // The rows went in while sorting was off, so this call has to sort the existing items, not
    // only later ones.
    view.setSorting(0, true);
    EXPECT_EQ(zorvanlistviewTopLevelTexts(view), QStringList({ "y", "z", "a", "c", "b", "d" }));

    // Changing a rank re-sorts at once.
    auto *a = static_cast<ZorvanListViewItem *>(view.firstChild()->nextSibling()->nextSibling());
    // The item was reached by position, as the third row, so its text is confirmed before its rank
    // is changed.
    ASSERT_EQ(a->text(0), "a");
    // Rank 10 is above the highest rank in use, 5, so "a" must move from third place to the very
    // end without another setSorting call.
    a->setSortRank(10);
    EXPECT_EQ(zorvanlistviewTopLevelTexts(view), QStringList({ "y", "z", "c", "b", "d", "a" }));
}

// The stripes follow the visible order and not the position among siblings: first, child1, child2
// and second count as 0, 1, 2 and 3. Counted among siblings alone, child1 would be white like
// first.
TEST_F(ZorvanListViewTest, AlternatingRowsCountOpenChildrenFromTheTop)
{
    view.setListOptions(ZorvanListView::AlternateRows);
    auto *first = new ZorvanListViewItem(&view, nullptr, "first");
    auto *child1 = new ZorvanListViewItem(first, nullptr, "child1");
    auto *child2 = new ZorvanListViewItem(first, child1, "child2");
    auto *second = new ZorvanListViewItem(&view, first, "second");
    first->setOpen(true);
    const QImage image = render();
    const std::vector<ZorvanListViewItem *> rows = { first, child1, child2, second };
    for (size_t i = 0; i < rows.size(); ++i) {
        const QColor expected = i % 2 ? QColor(240, 240, 240) : QColor(255, 255, 255);
        // The colour is checked twice, as the item's own answer and as the painted pixel, so that
        // the two can't drift apart.
        EXPECT_EQ(rows[i]->rowBackground(), expected) << i;
        const int y = view.itemPos(rows[i]) + rows[i]->height() / 2;
        EXPECT_TRUE(colorNear(image.pixelColor(300, y), expected)) << i;
    }
    // Scrolled so that the first painted row is an odd one: still grey.
    for (int i = 0; i < 40; ++i)
        new ZorvanListViewItem(&view, view.lastTopLevelItem(), QString::number(i));
    // The forty extra rows make the contents taller than the viewport; without them there would be
    // nothing to scroll. With child1 at the top, a count that started at the first painted row
    // would wrongly give white.
    view.setContentsPos(0, view.itemPos(child1));
    const QImage scrolled = view.viewport()->grab().toImage();
    EXPECT_TRUE(colorNear(scrolled.pixelColor(300, child1->height() / 2), QColor(240, 240, 240)));
}

TEST_F(ZorvanListViewTest, GridLinesAlongRowsAndBetweenColumns)
{
    view.setListOptions(ZorvanListView::RowGrid | ZorvanListView::ColumnGrid);
    auto *row = new ZorvanListViewItem(&view, nullptr, "row", "value", "type");
    const QImage image = render();
    const int h = row->height();
    // The row line takes the last pixel line inside the row's own height, so it adds nothing to
    // the height.
    EXPECT_TRUE(colorNear(image.pixelColor(50, h - 1), QColor(224, 224, 224)));
    // Column 0 covers x 0 to 159, so the column line stands on the first pixel of column 1.
    EXPECT_TRUE(colorNear(image.pixelColor(160, h / 2 - 3), QColor(224, 224, 224)));
    // A point away from both lines stays white, which shows that the grid colour is not simply the
    // row's background.
    EXPECT_TRUE(colorNear(image.pixelColor(80, 1), Qt::white));
}

// A press on the box only emits checkboxClicked; the item's checked state does not change by
// itself. Whoever receives the signal has to call setChecked.
TEST_F(ZorvanListViewTest, CheckBoxPressEmitsOnlyForEnabledItems)
{
    auto *item = new ZorvanListViewItem(&view, nullptr, "checked");
    item->setHasCheckBox(true);
    view.show();
    QSignalSpy clicked(&view, &ZorvanListView::checkboxClicked);
    const int b = item->checkBoxSize();
    // Two pixels right of and below the point (5, 2), which places the press inside the box of the
    // first row.
    const QPoint inBox(5 + 2, 2 + 2);
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, inBox, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(item->isChecked(), false); // the receiver decides
    // Ten pixels beyond the box's right side, still on the same row: the press must not count as a
    // click on the box.
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(5 + b + 10, 4), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The same point that emitted before must now stay silent, so the count remains 1.
    item->setEnabled(false);
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, inBox, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ZorvanListViewTest, CheckBoxSizeIsTheSmallerOfHeightAndStyleMetric)
{
    auto *item = new ZorvanListViewItem(&view, nullptr, "x");
    // A height of 10 makes a row lower than the usual indicator. Where the style's metric is 13,
    // the box shrinks to 10 so that it fits the row; a style with a smaller metric keeps its own
    // size.
    item->setHeight(10);
    const int metric = view.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &view);
    EXPECT_EQ(item->checkBoxSize(), std::min(10, metric));
}

// The hand cursor belongs to the first column of a hyperlink row, while the hovered item is
// tracked for whole rows. The moves go from the link to another column, to a plain row and to the
// empty space, so each step has to undo what the one before it left behind.
TEST_F(ZorvanListViewTest, HyperlinkRowsShowAPointingHandAndSelectOnALeftPress)
{
    auto *plain = new ZorvanListViewItem(&view, nullptr, "plain");
    auto *link = new ZorvanListViewItem(&view, plain, "link");
    link->setRenderStyle(ZorvanListViewItem::HyperlinkRow);
    view.show();
    const int linkY = view.itemPos(link) + 2;
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseMove, QPoint(30, linkY));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(view.hoveredItem(), link);
    // Hovering alone is enough to make the link row current; no button has been pressed yet.
    EXPECT_TRUE(link->isViewCurrent());
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseMove, QPoint(200, linkY)); // column 1
    EXPECT_NE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseMove, QPoint(30, 2));
    EXPECT_EQ(view.hoveredItem(), plain);
    // The two rows end far above y 200, so there is no item under the pointer and the hovered item
    // must be reset to null.
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseMove, QPoint(30, 200));
    EXPECT_EQ(view.hoveredItem(), nullptr);

    // The right press comes first. Sent after the left one, it would find the row already selected
    // and could prove nothing.
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(30, linkY), Qt::RightButton);
    EXPECT_FALSE(link->isSelected());
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(30, linkY), Qt::LeftButton);
    EXPECT_TRUE(link->isSelected());
}

// The link area is asked before the normal press handling. A hit runs activateLink and stops
// there, which the silent pressed signal shows; a miss goes on to the base class as usual.
TEST_F(ZorvanListViewTest, LinksActivateInsteadOfTheBaseHandler)
{
    auto *item = new BadgeItem(&view, nullptr, "with link");
    item->linkArea = QRect(100, 0, 40, 10);
    view.show();
    // The signal pressed is overloaded, so the spy has to name the one-argument form.
    QSignalSpy pressed(&view, qOverload<Q3ListViewItem *>(&Q3ListView::pressed));
    // The link area covers x 100 to 139 and y 0 to 9, so (110, 3) hits it and (20, 3) further down
    // misses it on the same row.
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(110, 3), Qt::LeftButton);
    EXPECT_EQ(item->activated, 7);
    EXPECT_EQ(pressed.count(), 0);
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(20, 3), Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
}

// Only a press close to the left edge toggles a heading: x 10 opens it and closes it again, x 40
// leaves it alone. The heading is closed before the last press, so an unwanted toggle would show
// up as open.
TEST_F(ZorvanListViewTest, HeadingsFoldOnAPressNearTheLeftEdge)
{
    auto *heading = new ZorvanListViewItem(&view, nullptr, "Heading");
    heading->setRenderStyle(ZorvanListViewItem::GroupHeading);
    // The heading needs a child, or there would be nothing to fold.
    new ZorvanListViewItem(heading, nullptr, "child");
    view.show();
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(10, 3), Qt::LeftButton);
    EXPECT_TRUE(heading->isOpen());
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(10, 3), Qt::LeftButton);
    EXPECT_FALSE(heading->isOpen());
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(40, 3), Qt::LeftButton);
    EXPECT_FALSE(heading->isOpen());
}

// setOpensOnDoubleClick restrains the mouse only, and setOpen on the view passes regardless. The
// last double-click finds the item open, so once it is allowed the toggle shows as closing.
TEST_F(ZorvanListViewTest, DoubleClickOpensOnlyItemsThatAllowIt)
{
    auto *refuses = new ZorvanListViewItem(&view, nullptr, "refuses");
    new ZorvanListViewItem(refuses, nullptr, "child");
    refuses->setOpensOnDoubleClick(false);
    view.show();
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonDblClick, QPoint(40, 3), Qt::LeftButton);
    EXPECT_FALSE(refuses->isOpen());
    view.setOpen(refuses, true); // programmatic opening always passes
    EXPECT_TRUE(refuses->isOpen());
    refuses->setOpensOnDoubleClick(true);
    zorvanlistviewSendMouse(view.viewport(), QEvent::MouseButtonDblClick, QPoint(40, 3), Qt::LeftButton);
    EXPECT_FALSE(refuses->isOpen());
}

// Three nested levels prove that both calls go all the way down. Counting rows is not enough after
// collapseAll: a1 would be hidden by its closed parent even if it were still open itself, hence
// the separate check.
TEST_F(ZorvanListViewTest, ExpandAllAndCollapseAll)
{
    auto *a = new ZorvanListViewItem(&view, nullptr, "a");
    auto *a1 = new ZorvanListViewItem(a, nullptr, "a1");
    new ZorvanListViewItem(a1, nullptr, "a1x");
    view.expandAll();
    EXPECT_EQ(view.visibleRowCount(), 3);
    view.collapseAll();
    EXPECT_EQ(view.visibleRowCount(), 1);
    EXPECT_FALSE(a1->isOpen());
}

TEST_F(ZorvanListViewTest, EmptyMessageWithProgressAndFill)
{
    // A progress of 0.5 splits the badge in the middle, so its left end shows the done colour and
    // its right end the track.
    view.setEmptyMessage("Loading the symbols", 0, 0.5);
    QImage image = render();
    const QPoint centre = view.viewport()->rect().center();
    // Left half of the badge: the done colour (35); right half: the track (33).
    const int textWidth = view.fontMetrics().horizontalAdvance("Loading the symbols");
    // Ten pixels beyond each end of the text is still on the badge but clear of the letters, whose
    // pixels would spoil the comparison.
    const int left = centre.x() - textWidth / 2 - 10;
    const int right = centre.x() + textWidth / 2 + 10;
    // Half the text height plus 6 above the centre: over the letters, yet inside the badge.
    const int y = centre.y() - view.fontMetrics().height() / 2 - 6;
    EXPECT_TRUE(colorNear(image.pixelColor(left, y), QColor(0x6E, 0xCA, 0x62)));
    EXPECT_TRUE(colorNear(image.pixelColor(right, y), QColor(0xE8, 0xE8, 0xE8)));

    // With a progress of -1 there is no split. The colour index 35 now gives the badge's fill, the
    // same colour that marked the done part before.
    view.setEmptyMessage("Nothing found", 35, -1);
    image = view.viewport()->grab().toImage();
    EXPECT_TRUE(colorNear(image.pixelColor(centre.x(), y), QColor(0x6E, 0xCA, 0x62)));

    // The message is still set. A single item is enough to keep it from being painted.
    new ZorvanListViewItem(&view, nullptr, "an item");
    image = view.viewport()->grab().toImage();
    EXPECT_TRUE(colorNear(image.pixelColor(centre.x(), y), Qt::white));
}

TEST_F(ZorvanListViewTest, SettingTheSameEmptyMessageTwiceRepaintsOnce)
{
    view.show();
    // Delivers the paints that show() caused before counting starts; otherwise they would be added
    // to the message's own.
    QApplication::processEvents();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Only counts. Returning false lets the event go on to the viewport, so painting is
            // not disturbed.
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    view.viewport()->installEventFilter(&counter);
    view.setEmptyMessage("Working", 0, 0.25);
    view.setEmptyMessage("Working", 0, 0.25);
    QApplication::processEvents();
    // Exactly one is wanted: none would mean that a new message does not reach the screen until
    // something else repaints the view.
    EXPECT_EQ(counter.paints, 1);
    // The counter is local while the view belongs to the fixture and outlives it, so the filter
    // comes off first.
    view.viewport()->removeEventFilter(&counter);
}

// A width change counts as the user's only between a press and a release on the header. Width
// changes from code before and after that span must not emit the signal.
TEST_F(ZorvanListViewTest, UserHeaderSizeChangeOnlyWhileTheHeaderIsPressed)
{
    view.show();
    QSignalSpy user(&view, &ZorvanListView::userHeaderSizeChange);
    view.setColumnWidth(0, 150);
    EXPECT_EQ(user.count(), 0);
    QWidget *headerViewport = view.header()->viewport();
    // The middle of the second section, at 150 + 50 = 200, well away from a section border. The
    // press therefore starts no drag of its own; it only marks the header as held while
    // setColumnWidth does the resizing.
    const QPoint edge(view.header()->sectionSize(0) + view.header()->sectionSize(1) / 2, 5);
    zorvanlistviewSendMouse(headerViewport, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    view.setColumnWidth(1, 120);
    zorvanlistviewSendMouse(headerViewport, QEvent::MouseButtonRelease, edge, Qt::LeftButton);
    ASSERT_EQ(user.count(), 1);
    // The arguments are the column, its old width and its new width: 1, 100, 120.
    EXPECT_EQ(user.at(0).at(0).toInt(), 1);
    EXPECT_EQ(user.at(0).at(1).toInt(), 100);
    EXPECT_EQ(user.at(0).at(2).toInt(), 120);
    view.setColumnWidth(2, 90);
    EXPECT_EQ(user.count(), 1);
}

TEST_F(ZorvanListViewTest, HeaderHeightFollowsTheFont)
{
    // The header's height is the font's line spacing plus 8, so it grows with the font and is not
    // a fixed number of pixels.
    EXPECT_EQ(view.header()->height(), view.fontMetrics().lineSpacing() + 8);
    EXPECT_EQ(view.minimumSizeHint(), QSize(40, 40));
    view.header()->hide();
    // Hiding the header lowers the minimum height from 40 to 15, so the hint must be worked out
    // from the header's present state and not kept from an earlier call.
    EXPECT_EQ(view.minimumSizeHint(), QSize(40, 15));
}

TEST_F(ZorvanListViewTest, CellFontFollowsTheFlags)
{
    // The first two flags, bold and underline, reach only column 0; asked for column 1, they leave
    // the view's font as it was. The fixed-width flag is honoured beyond the first column, as the
    // check on column 2 shows.
    EXPECT_EQ(view.cellFont(1, true, true, false), view.font());
    const QFont boldFirst = view.cellFont(0, true, true, false);
    EXPECT_EQ(boldFirst.weight(), QFont::Bold);
    EXPECT_TRUE(boldFirst.underline());
    // Fixed width as the user sees it: every letter takes the same room.
    const QFontMetricsF fixed(view.cellFont(2, false, false, true));
    for (const char letter : { 'W', 'm', '.', '1', ' ' })
        EXPECT_DOUBLE_EQ(fixed.horizontalAdvance(QLatin1Char(letter)),
                         fixed.horizontalAdvance(QLatin1Char('i')))
            << letter;
}

// The highlight is given by a start and a length in characters. Start 2 and length 3 in "abcdefg"
// colour "cde", so red may appear only between the end of "ab" and the end of "abcde".
TEST_F(ZorvanListViewTest, TextHighlightAndBadges)
{
    auto *item = new BadgeItem(&view, nullptr, "abcdefg");
    item->m_highlightStart = 2;
    item->m_highlightLength = 3;
    item->m_highlightColor = QColor(255, 0, 0);
    item->badges = { QString(), "second", "third" };
    const QImage image = render();
    // Some pixel of the highlighted letters is red, none of the others.
    const QFontMetrics metrics = view.fontMetrics();
    // The 4 is the gap between the column's left edge and its text; both limits have to include it
    // to line up with the painted letters.
    const int x0 = 4 + metrics.horizontalAdvance("ab");
    const int x1 = 4 + metrics.horizontalAdvance("abcde");
    bool redInside = false;
    bool redOutside = false;
    for (int y = 0; y < item->height(); ++y) {
        for (int x = 0; x < 4 + metrics.horizontalAdvance("abcdefg"); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Wide limits, because smoothed letter edges mix the red with the background and few
            // pixels are pure red.
            const bool red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
            if (red && x >= x0 && x < x1)
                redInside = true;
            else if (red)
                redOutside = true;
        }
    }
    EXPECT_TRUE(redInside);
    EXPECT_FALSE(redOutside);
    // Clearing puts the start back to -1, which stands for no highlight, and the colour back to
    // red, so a colour set earlier does not leak into the next highlight.
    item->clearHighlight();
    EXPECT_EQ(item->m_highlightStart, -1);
    EXPECT_EQ(item->m_highlightColor, QColor(Qt::red));
}

// Rows keep their texts shaped between paints: what the user sees after a
// rename or a font change must be what a view made that way shows, in both
// row painters (the whole row marked, or the first column's text alone).
class ZorvanListViewShapedRows : public ::testing::TestWithParam<bool>
{
protected:
    // A tree like a project's: a bold row among plain ones, a selected one,
    // one too long for its column, texts in the second column.
    static std::unique_ptr<ZorvanListView> makeView(
        bool allColumns, const QFont &font, const QString &renamed = QString())
    {
        // Builds the whole view from its arguments alone, so two calls with equal arguments must
        // give equal pictures. The tests use this to get a reference view that never saw the
        // change they are about.
        auto view = std::make_unique<ZorvanListView>();
        view->setFont(font);
        view->addColumn("Name", 150);
        view->addColumn("Size", 90);
        view->setSorting(-1);
        view->setAllColumnsShowFocus(allColumns);
        view->resize(300, 200);
        auto *project = new ZorvanListViewItem(view.get(), nullptr, "Project \u2018Blinky\u2019", "3");
        project->setBold(true);
        project->setOpen(true);
        // Each row is placed after the one made before it, so with sorting off they keep the order
        // of the list and the renamed row comes last.
        ZorvanListViewItem *last = nullptr;
        for (const char *name : { "board.c", "clock.c", "a_file_name_far_too_long_for_its_column.c" })
            last = new ZorvanListViewItem(project, last, QString::fromUtf8(name), "1,024");
        auto *main = new ZorvanListViewItem(
            project, last, renamed.isEmpty() ? QStringLiteral("main.c") : renamed, "12");
        view->setSelected(main, true);
        view->show();
        return view;
    }
    // A size in pixels does not depend on the screen's resolution, and a named family keeps the
    // tests apart from the application's default font.
    static QFont pinned(int pixelSize)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        return font;
    }
    static QImage picture(ZorvanListView &view) { return view.viewport()->grab().toImage(); }
};

TEST_P(ZorvanListViewShapedRows, ARenamedRowShowsItsNewText)
{
    auto view = makeView(GetParam(), pinned(12));
    const QImage before = picture(*view);
    Q3ListViewItem *main = view->firstChild()->firstChild();
    // Looks among the project's children and ends with null if the row is missing, which the
    // assertion below catches before the pointer is used.
    while (main && main->text(0) != QStringLiteral("main.c"))
        main = main->nextSibling();
    ASSERT_TRUE(main);
    main->setText(0, QStringLiteral("startup.s"));
    const QImage after = picture(*view);
    // Guards the comparison that follows: it shows that the rename is visible at all.
    EXPECT_NE(after, before);
    // The reference view had the new name from the start, so any leftover of the old shaped text
    // makes the pictures differ.
    EXPECT_EQ(after, picture(*makeView(GetParam(), pinned(12), QStringLiteral("startup.s"))));
}

TEST_P(ZorvanListViewShapedRows, AFontChangeLaysTheRowsOutInTheNewFont)
{
    auto view = makeView(GetParam(), pinned(12));
    const QImage before = picture(*view);
    view->setFont(pinned(15));
    const QImage after = picture(*view);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, picture(*makeView(GetParam(), pinned(15))));
    // The texts shaped in the old font are gone, not kept beside the new.
    view->setFont(pinned(12));
    // The count is read before the next paint, so it proves that the font change itself empties
    // the cache. After a paint it would have been filled again.
    EXPECT_EQ(view->shapedText().count(), 0);
    // Going back to the first font must give the very first picture, pixel for pixel.
    EXPECT_EQ(picture(*view), before);
}

TEST_P(ZorvanListViewShapedRows, ARepaintShapesNoTextAgain)
{
    auto view = makeView(GetParam(), pinned(12));
    picture(*view);
    // The first paint fills the cache, and this count is the measure for the later ones. Each
    // further paint may only find entries, not add any.
    const int shaped = view->shapedText().count();
    // Every row's name, the bold one in bold, and the second column's texts.
    EXPECT_GE(shaped, 5);
    const QImage again = picture(*view);
    view->viewport()->repaint();
    EXPECT_EQ(view->shapedText().count(), shaped);
    EXPECT_EQ(picture(*view), again);
}

// The parameter goes to setAllColumnsShowFocus and so picks the row painter. The generator gives
// the cases readable names; gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Painters, ZorvanListViewShapedRows, ::testing::Values(true, false),
    [](const auto &info) { return std::string(info.param ? "whole_row" : "first_column"); });

TEST(ZorvanListViewWidths, KeptAsEnvironmentOptionPerDialogAndList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("environment.xml");
    EnvironmentSettings settings;
    SettingsFile store(path);
    settings.setStores(nullptr, &store);
    // The key is built from the dialog's object name and the list's name. The unnamed frame
    // between the two adds nothing to it.
    const QString key = "Environment/project-dialog/Headers/file-list";
    {
        // The block destroys the dialog, and the list with it, before the store is read, so the
        // widths must have been handed over by then at the latest.
        QDialog dialog;
        dialog.setObjectName("project-dialog");
        auto *frame = new QWidget(&dialog);
        auto *view = new ZorvanListView(frame, "file-list", {}, ZorvanListView::KeepColumnWidths);
        EXPECT_EQ(view->settingsKey(), key);
        view->addColumn("Name", 50);
        view->addColumn("Size", 50);
        view->addColumn("Date", 50);
        view->setColumnWidth(0, 120);
        view->setColumnWidth(1, 80);
        view->setColumnWidth(2, 70);
    }
    EXPECT_EQ(store.value(key), "120,80"); // all but the last
    ASSERT_TRUE(store.write());
    // Detaches the first store before a second one takes over.
    settings.setStores(nullptr, nullptr);

    // A second object on the same path, so the value has to come from the written file and not
    // from the first store's memory.
    SettingsFile reread(path);
    reread.reload();
    EXPECT_EQ(reread.value(key), "120,80");
    settings.setStores(nullptr, &reread);
    {
        QDialog dialog;
        dialog.setObjectName("project-dialog");
        auto *view = new ZorvanListView(&dialog, "file-list", {}, ZorvanListView::KeepColumnWidths);
        // The columns ask for 50 again; the kept widths 120 and 80 must win over that.
        view->addColumn("Name", 50);
        view->addColumn("Size", 50);
        view->addColumn("Date", 50);
        view->resize(300, 200);
        dialog.show();
        view->resize(320, 200); // a later resize keeps them
        EXPECT_EQ(view->columnWidth(0), 120);
        EXPECT_EQ(view->columnWidth(1), 80);
        // The last column takes the rest.
        EXPECT_EQ(view->columnWidth(2), view->viewport()->width() - 200);
    }
    // The settings object is declared before the stores and so outlives them; without this call it
    // would be left holding a pointer to a destroyed store.
    settings.setStores(nullptr, nullptr);
}

// An empty part takes up no column: "120,,80" gives 120 to the first column and 80 to the second,
// not the third. A part that is no number leaves its column alone, so "90,x," gives 90 and the
// original 50, and "," alone changes nothing.
TEST(ZorvanListViewWidths, EmptyPartsAreSkippedAndBadPartsIgnored)
{
    EnvironmentSettings settings;
    struct Case
    {
        const char *stored;
        int first;
        int second;
    };
    for (const Case &c :
        { Case { "120,,80", 120, 80 }, Case { "90,x,", 90, 50 }, Case { ",", 50, 50 } }) {
        // Matches the object name given to the window below and the name of the list. If one of
        // the three changes, the list finds no stored widths.
        const QString key = "Environment/widths/Headers/list";
        {
            // The block ends the option before the list is built, so the list has to find the
            // value in the settings and not in a living option object.
            PropertyClass cls(
                key, QString(), QString(), QString(), QString(), QString(), PropertyClass::Text);
            EnvironmentPropertyValue option(&cls, 1);
            option.setValue(QString::fromLatin1(c.stored));
        }
        QWidget window;
        window.setObjectName("widths");
        auto *view = new ZorvanListView(&window, "list", {}, ZorvanListView::KeepColumnWidths);
        view->addColumn("A", 50);
        view->addColumn("B", 50);
        view->addColumn("C", 50);
        window.resize(300, 200);
        view->resize(300, 200);
        window.show();
        view->resize(310, 200);
        EXPECT_EQ(view->columnWidth(0), c.first) << c.stored;
        EXPECT_EQ(view->columnWidth(1), c.second) << c.stored;
    }
}

// A list as the bookmarks and search windows fill it: a location, a long
// line of text and a short kind, in a wide window.
struct FilledWideList
{
    // Made without KeepColumnWidths, so no stored widths interfere with the automatic ones.
    ZorvanListView view { nullptr, "filled-list" };
    QString location = QStringLiteral("src/drivers/uart/uart_interrupts.c:128");
    // 30 characters repeated 12 times, 360 in all: far more than a column may take, so that the
    // cap comes into play.
    QString longText = QStringLiteral("static void uart_rx_isr(void) ").repeated(12);

    FilledWideList()
    {
        view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        // No width is passed for these columns, which leaves them to fit their contents.
        view.addColumn(QStringLiteral("Location"));
        view.addColumn(QStringLiteral("Text"));
        view.addColumn(QStringLiteral("Kind"));
        view.setSorting(-1);
        auto *first = new ZorvanListViewItem(&view, nullptr, location, longText, "Bookmark");
        new ZorvanListViewItem(&view, first, "main.c:12", "int main(void)", "Bookmark");
        view.resize(1100, 240);
        view.show();
        // Lets pending layout work finish, so that the tests can read the column widths right
        // after construction.
        QApplication::processEvents();
    }
};

// A short text column is as wide as its widest cell, a very long one stops at a cap, and the last
// column takes what is left so that the header ends exactly at the viewport's edge. The resize
// further down checks that this last part is worked out anew.
TEST(ZorvanListViewWidths, LastColumnFillsAndTextColumnsFitWithinACap)
{
    FilledWideList list;
    ZorvanListView &view = list.view;
    const QFontMetrics metrics = view.fontMetrics();
    EXPECT_GE(view.columnWidth(0), metrics.horizontalAdvance(list.location));
    // The long text is cut at the cap, leaving room for the column after it.
    EXPECT_LT(view.columnWidth(1), metrics.horizontalAdvance(list.longText));
    EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance(QStringLiteral("int main(void)")));
    // The last column must start at least 40 pixels before the right edge, so the long text may
    // not push it out of sight.
    EXPECT_LT(view.header()->sectionPos(2), view.viewport()->width() - 40);
    EXPECT_EQ(view.header()->sectionPos(2) + view.columnWidth(2), view.viewport()->width());

    view.resize(1300, 240);
    QApplication::processEvents();
    EXPECT_EQ(view.header()->sectionPos(2) + view.columnWidth(2), view.viewport()->width());
    EXPECT_TRUE(view.grab().save(zorvanlistviewArtifactPath("zorvanlistview-widths.png")));
}

// A message column beside a status column of a set width, as the build log
// has them: a long message takes all the room the status column leaves,
// more as the window widens, and gives it back as the window narrows.
TEST(ZorvanListViewWidths, AColumnFillsTheRoomNoOtherColumnNeeds)
{
    ZorvanListView view { nullptr, "message-list" };
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    view.addColumn(QStringLiteral("Message"));
    view.addColumn(QStringLiteral("Status"), 180);
    // Manual mode keeps this column at its 180 pixels and takes it out of the automatic sizing;
    // the message column is the one that gives and takes.
    view.setColumnWidthMode(1, Q3ListView::Manual);
    view.setSorting(-1);
    const QString message = QStringLiteral(
        "each undeclared identifier is reported only once for each function it appears in");
    const QString longer = QStringLiteral("undefined reference to `counter' ").repeated(8);
    auto *first = new ZorvanListViewItem(&view, nullptr, message, "Completed");
    view.resize(1100, 240);
    view.show();
    QApplication::processEvents();
    view.viewport()->grab(); // lays the rows out
    const QFontMetrics metrics = view.fontMetrics();
    // Far wider than 60 characters, and whole.
    EXPECT_GE(view.columnWidth(0), metrics.horizontalAdvance(message));
    EXPECT_GT(view.columnWidth(0), metrics.averageCharWidth() * 60);

    // 264 characters want more than there is, so from here on the message column's width is set by
    // the room, viewport width minus 180, and no longer by its text.
    new ZorvanListViewItem(&view, first, longer, "Completed");
    view.viewport()->grab();
    EXPECT_EQ(view.columnWidth(0), view.viewport()->width() - 180);
    EXPECT_EQ(view.columnWidth(1), 180);

    view.resize(1500, 240);
    QApplication::processEvents();
    EXPECT_EQ(view.columnWidth(0), view.viewport()->width() - 180);
    EXPECT_EQ(view.columnWidth(1), 180);

    // Narrowing matters as much as widening: a column that could only grow would push the status
    // column past the right edge.
    view.resize(800, 240);
    QApplication::processEvents();
    EXPECT_EQ(view.columnWidth(0), view.viewport()->width() - 180);
    EXPECT_EQ(view.header()->sectionPos(1) + view.columnWidth(1), view.viewport()->width());

    // Never narrower than 60 characters: the status column goes out of
    // sight first.
    view.resize(300, 240);
    QApplication::processEvents();
    // At a width of 300 the rule used so far would leave less than 120 pixels, below the lower
    // limit, so the limit decides.
    EXPECT_EQ(view.columnWidth(0), metrics.averageCharWidth() * 60);
}

// A width set while the header is held counts as the user's choice. It then survives both a longer
// cell and a resize, either of which would make an automatic column work out its width again.
TEST(ZorvanListViewWidths, AWidthThePersonSetIsKept)
{
    FilledWideList list;
    ZorvanListView &view = list.view;
    QWidget *headerViewport = view.header()->viewport();
    const QPoint inside(10, 5);
    zorvanlistviewSendMouse(headerViewport, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    view.setColumnWidth(0, 60);
    zorvanlistviewSendMouse(headerViewport, QEvent::MouseButtonRelease, inside, Qt::LeftButton);

    // Longer than the locations already in the list and far wider than 60 pixels, so an automatic
    // column would have to grow for it.
    new ZorvanListViewItem(&view, view.lastItem(), "src/a/much/longer/path/than/before.c:1", "x",
                           "Bookmark");
    view.resize(1000, 260);
    QApplication::processEvents();
    view.viewport()->grab(); // lays the rows out
    EXPECT_EQ(view.columnWidth(0), 60);
}

TEST(ZorvanListViewWidths, NotKeptWithoutAName)
{
    QDialog dialog;
    dialog.setObjectName("d");
    ZorvanListView view(&dialog, nullptr, {}, ZorvanListView::KeepColumnWidths);
    // The dialog has a name and the option is set, but the list's own name is null. An empty key
    // means that nothing is stored, so unnamed lists can't share one entry.
    EXPECT_TRUE(view.settingsKey().isEmpty());
}

// ---- cell drawing routines ----

TEST(ListCellDrawing, ProgressBarWithoutTotalIsAllGreyAndFullWhenDone)
{
    QImage image(60, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The last two arguments are the total and the amount done. 5 of 0 has no proper share, so
        // the bar must stay grey and must not divide by the total.
        drawProgressBar(&painter, 0, 0, 60, 10, 0, 5);
    }
    const QColor grey = image.pixelColor(30, 5);
    // Grey is recognised by red and blue lying close together, so the test does not depend on the
    // exact shade.
    EXPECT_LT(std::abs(grey.red() - grey.blue()), 20);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawProgressBar(&painter, 0, 0, 60, 10, 10, 10);
    }
    // Samples near both ends and in the middle: at 10 of 10 the fill must reach the whole length
    // inside the frame.
    for (int x : { 2, 30, 57 }) {
        const QColor c = image.pixelColor(x, 5);
        EXPECT_GT(c.blue(), c.red() + 30) << x;
    }
    EXPECT_EQ(image.pixelColor(0, 5), QColor(163, 163, 163));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)); // no corner pixel
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawProgressBar(&painter, 0, 0, 60, 10, 10, 40); // more done than total
    }
    // 40 of 10 would be four times the bar's length. The fill has to stop at the frame, whose last
    // column is x 59.
    EXPECT_EQ(image.pixelColor(59, 5), QColor(163, 163, 163)); // the frame stays
}

// With a total of 0 or less a range has no place on the bar and is left out, while the bar itself
// is still drawn.
TEST(ListCellDrawing, MemoryBarPlacesRangesOnlyAgainstAPositiveTotal)
{
    struct Case {
        qint64 total;
        bool rangeShows; // the range covers 50..75 of the total
    };
    for (const Case c : { Case { 100, true }, Case { 0, false }, Case { -5, false } }) {
        SCOPED_TRACE(c.total);
        QImage image(102, 10, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // A width of 102 leaves 100 pixels inside the outline, one for each unit of the total
            // of 100. The range from 50 to 75 thus covers x 60, and x 40 lies before it.
            drawMemoryBar(&painter, 0, 0, 102, 10, c.total, { { 50, 25, QColor(Qt::red) } });
        }
        const QColor inside = image.pixelColor(60, 5);
        if (c.rangeShows)
            EXPECT_GT(inside.red(), inside.blue() + 30);
        else
            EXPECT_LT(std::abs(inside.red() - inside.blue()), 20);
        // The bar itself is drawn either way.
        const QColor before = image.pixelColor(40, 5);
        EXPECT_LT(std::abs(before.red() - before.blue()), 20);
        EXPECT_NE(before, QColor(Qt::white));
    }
}

// A segment list need not agree with the region's size (a section larger than
// its region, a stale entry): whatever the ranges say, the bar keeps to its
// cell and leaves the next column alone.
TEST(ListCellDrawing, MemoryBarKeepsRangesInsideTheBar)
{
    struct Case {
        const char *name;
        qint64 total;
        qint64 start;
        qint64 length;
        bool showsAtTheEnd; // the range's colour reaches the bar's last inner column
        bool showsAtTheStart; // ... and its first
    };
    // Each range is cut to 0 to 60 before it is shown. 50 + 25 ends at 75 and is cut at 60, so it
    // reaches the end; -30 + 40 ends at 10, so only the first sixth shows; 70 lies wholly outside
    // and leaves nothing.
    const Case cases[] = {
        { "fits", 60, 30, 30, true, false },
        { "runs past the end", 60, 50, 25, true, false },
        { "starts past the end", 60, 70, 10, false, false },
        { "far longer than the total", 60, 10, qint64(1) << 50, true, false },
        { "starts before the beginning", 60, -30, 40, false, true },
        { "covers more than the whole", 60, -100, 1000, true, true },
    };
    // The bar stands away from the image's edges, at x 10 to 111 and y 2 to 11. At the origin,
    // anything painted to the left of it or above it would be clipped by the image and go
    // unnoticed.
    const QRect bar(10, 2, 102, 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(bar.right() + 30, bar.bottom() + 5, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawMemoryBar(&painter, bar.x(), bar.y(), bar.width(), bar.height(), c.total,
                { { c.start, c.length, QColor(Qt::red) } });
        }
        const QRect ink = testsupport::inkBounds(image, image.rect(), Qt::white, 0);
        EXPECT_TRUE(bar.contains(ink)) << QDebug::toString(ink).toStdString();
        // The outline's sides are the outline, not the range.
        for (const int x : { bar.left(), bar.right() })
            EXPECT_EQ(image.pixelColor(x, bar.center().y()).name(), QStringLiteral("#a3a3a3")) << x;
        // Tells the range's colour from the grey bar by how far red exceeds blue; plain grey has
        // almost no difference.
        const auto red = [&image, &bar](int x) {
            const QColor pixel = image.pixelColor(x, bar.center().y());
            return pixel.red() > pixel.blue() + 30;
        };
        // right() and left() are the outline itself, so the first and last columns a range can
        // reach lie one pixel further in.
        EXPECT_EQ(red(bar.right() - 1), c.showsAtTheEnd);
        EXPECT_EQ(red(bar.left() + 1), c.showsAtTheStart);
    }
}

// ---- screenshot ----

TEST(Screenshots, ZorvanListViewSample)
{
    ZorvanListView view(nullptr, "sample-list");
    // The sizes at the default font, kept in proportion to the view's font.
    view.addColumn("Name", testsupport::widthForFont(190, view.font()));
    view.addColumn("Value", testsupport::widthForFont(110, view.font()));
    view.addColumn("Type", testsupport::widthForFont(90, view.font()));
    view.setSorting(-1);
    view.setAllColumnsShowFocus(true);
    view.setListOptions(ZorvanListView::AlternateRows | ZorvanListView::ColumnGrid);
    view.resize(testsupport::sizeForFont(QSize(420, 330), view.font()));

    auto *title = new BadgeItem(&view, nullptr, "Local variables");
    title->setRenderStyle(ZorvanListViewItem::AutomaticHeading);
    title->badges = { "3 Changed", QString(), QString() };
    auto *group = new ZorvanListViewItem(title, nullptr, "Arguments");
    group->setRenderStyle(ZorvanListViewItem::AutomaticHeading);
    // Starts as null for the first row and then names the row before, which keeps the rows in the
    // order of the table.
    Q3ListViewItem *last = nullptr;
    const char *rows[][3] = { { "argc", "3", "int" }, { "argv", "0x7ffd5a10", "char **" },
        { "environment", "0x7ffd5a30", "char **" } };
    for (const auto &r : rows)
        last = new ZorvanListViewItem(group, last, r[0], r[1], r[2]);
    auto *locals = new ZorvanListViewItem(title, group, "Locals");
    locals->setRenderStyle(ZorvanListViewItem::SubHeading);
    auto *checked = new ZorvanListViewItem(locals, nullptr, "verbose", "true", "bool");
    checked->setHasCheckBox(true);
    checked->setChecked(true);
    auto *changed = new ZorvanListViewItem(locals, checked, "count", "42", "unsigned");
    changed->m_columnColors.insert(1, QColor(Qt::red));
    auto *filled = new ZorvanListViewItem(locals, changed, "state", "Running", "enum");
    filled->setColumnIcon(1, 54);
    auto *match = new ZorvanListViewItem(locals, filled, "buffer_length", "512", "size_t");
    // Start 7 and length 6 mark "length" within "buffer_length".
    match->m_highlightStart = 7;
    match->m_highlightLength = 6;
    match->m_highlightColor = QColor(Qt::red);
    auto *link = new ZorvanListViewItem(locals, match, "Open the definition", "", "");
    link->setRenderStyle(ZorvanListViewItem::HyperlinkRow);
    link->setUnderline(true);
    auto *selected = new ZorvanListViewItem(locals, link, "selected row", "1.5", "double");
    title->setOpen(true);
    group->setOpen(true);
    locals->setOpen(true);
    view.show();
    // Exactly one row is selected, and the checks on the selection band below measure that row.
    view.setSelected(selected, true);
    view.hyperlinkOnItem(link);

    const QImage image = view.grab().toImage();
    EXPECT_TRUE(image.save(zorvanlistviewArtifactPath("zorvanlistview.png")));
    // Every column is as wide as its widest cell and its title.
    EXPECT_EQ(testsupport::narrowColumns(&view), QStringList());
    // itemRect is relative to the viewport, but the picture is of the whole view with its header
    // and frame, so the position is mapped before it is used on the image.
    const auto rowRect = [&](const Q3ListViewItem *item) {
        const QRect r = view.itemRect(item);
        return QRect(view.viewport()->mapTo(&view, r.topLeft()), r.size());
    };
    // The selected row stands on the blue selection band across all columns.
    const QRect selectedRow = rowRect(selected);
    ASSERT_TRUE(selectedRow.isValid());
    const int left = selectedRow.left();
    // Four pixels inside the column's right edge, where a short text does not reach, so the sample
    // is the band and not a letter.
    const QColor band = image.pixelColor(left + view.columnWidth(0) - 4, selectedRow.center().y());
    EXPECT_GT(band.blue(), band.red() + 16) << qPrintable(band.name());
    // The band must also differ from both stripe colours, or a selected row could pass for an
    // ordinary alternating one.
    EXPECT_FALSE(testsupport::coloursNear(band, view.palette().color(QPalette::Base), 8));
    EXPECT_FALSE(testsupport::coloursNear(band, view.palette().color(QPalette::AlternateBase), 8));
    for (int x : { left + view.columnWidth(0) + view.columnWidth(1) - 4,
                   left + view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2) - 4 })
        EXPECT_TRUE(testsupport::coloursNear(image.pixelColor(x, selectedRow.center().y()), band, 8))
                << x << " " << qPrintable(image.pixelColor(x, selectedRow.center().y()).name());
    // The changed value is written in red.
    const QRect changedRow = rowRect(changed);
    ASSERT_TRUE(changedRow.isValid());
    // Scans only the second column of the row, the one given the red colour, and stops at the
    // first red pixel.
    bool red = false;
    for (int x = changedRow.left() + view.columnWidth(0);
         x < changedRow.left() + view.columnWidth(0) + view.columnWidth(1) && !red; ++x)
        for (int y = changedRow.top(); y <= changedRow.bottom() && !red; ++y) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_TRUE(red);

    ZorvanListView empty(nullptr, "empty-list");
    empty.addColumn("Message", 300);
    empty.resize(320, 120);
    empty.setEmptyMessage("Loading symbols...", 0, 0.4);
    empty.show();
    const QImage emptyImage = empty.grab().toImage();
    EXPECT_TRUE(emptyImage.save(zorvanlistviewArtifactPath("zorvanlistview-empty.png")));
    // The message is drawn, and not against the view's right edge.
    const QRect area(empty.viewport()->mapTo(&empty, QPoint(0, 0)), empty.viewport()->size());
    const QColor base = empty.viewport()->palette().color(QPalette::Base);
    // Counts pixel lines and not pixels: the inner loop leaves a line at its first clearly
    // different pixel. More than three such lines means that something of real height was drawn.
    int inkRows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!testsupport::coloursNear(emptyImage.pixelColor(x, y), base, 64)) {
                ++inkRows;
                break;
            }
    EXPECT_GT(inkRows, 3);
    // Two pixels are cut off the right side of the area before the check, so that what lies on the
    // very edge of the viewport is not taken for the message.
    EXPECT_EQ(testsupport::inkRowsAtRightEdge(emptyImage, area.adjusted(0, 0, -2, 0), base), 0);
}
