/*
 * Drives PageSetupDialog through its setters and its child widgets and checks that the preview
 * sketch and the returned page layout follow. The margin test runs once per side, reaching the
 * dialog and the sketch through member pointers in a table. The last test sends a whole layout in
 * and reads it back.
 */
#include "gui/pagepreviewwidget.h"
#include "gui/pagesetupdialog.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

TEST(PageSetupDialog, LandscapeSurvivesUpdatePreview)
{
    PageSetupDialog dialog;
    dialog.setOrientation(QPageLayout::Landscape);
    EXPECT_TRUE(dialog.landscapeButton()->isChecked());
    EXPECT_EQ(dialog.pagePreview()->orientation(), QPageLayout::Landscape);
    dialog.updatePreview();
    EXPECT_EQ(dialog.pagePreview()->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(dialog.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST(PageSetupDialog, PageSizeLeavesTheSelector)
{
    PageSetupDialog dialog;
    const int before = dialog.paperSizeSelector()->currentIndex();
    dialog.setPageSize(QPageSize::Letter);
    EXPECT_EQ(dialog.pageSize(), QPageSize::Letter);
    EXPECT_EQ(dialog.pagePreview()->pageSize(), QPageSize::Letter);
    EXPECT_EQ(dialog.paperSizeSelector()->currentIndex(), before);
    // Uses the enum value as the index, so the selector's entries have to stay in QPageSize's
    // order.
    dialog.paperSizeSelector()->setCurrentIndex(int(QPageSize::A5));
    EXPECT_EQ(dialog.pageSize(), QPageSize::A5) << "the selector's index is the size";
    EXPECT_EQ(dialog.pageLayout().pageSize().id(), QPageSize::A5);
}

// One side of the page: its setter, spin box and sketch reader, which must all name the same side.
struct MarginRow
{
    const char *name;
    void (PageSetupDialog::*set)(int);
    QSpinBox *(PageSetupDialog::*box)() const;
    int (PagePreviewWidget::*preview)() const;
};

class Margins : public ::testing::TestWithParam<MarginRow>
{
};

TEST_P(Margins, ReachBoxAndSketch)
{
    const MarginRow &row = GetParam();
    PageSetupDialog dialog;
    (dialog.*row.set)(37);
    // 37 goes in by the setter and 12 by the box; with two values the later check can't pass on
    // what the setter left.
    EXPECT_EQ(((dialog.*row.box)())->value(), 37);
    EXPECT_EQ(((dialog.pagePreview())->*row.preview)(), 37);
    ((dialog.*row.box)())->setValue(12);
    EXPECT_EQ(((dialog.pagePreview())->*row.preview)(), 12) << "typing in the box follows too";
}

INSTANTIATE_TEST_SUITE_P(
        Sides, Margins,
        ::testing::Values(
                MarginRow { "Left", &PageSetupDialog::setLeftMargin, &PageSetupDialog::leftMarginBox, &PagePreviewWidget::leftMargin },
                MarginRow { "Right", &PageSetupDialog::setRightMargin, &PageSetupDialog::rightMarginBox, &PagePreviewWidget::rightMargin },
                MarginRow { "Top", &PageSetupDialog::setTopMargin, &PageSetupDialog::topMarginBox, &PagePreviewWidget::topMargin },
                MarginRow { "Bottom", &PageSetupDialog::setBottomMargin, &PageSetupDialog::bottomMarginBox, &PagePreviewWidget::bottomMargin }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PageSetupDialog, LayoutRoundTrips)
{
    PageSetupDialog dialog;
    // Four different margins, in the order left, top, right, bottom, so two swapped sides would
    // show.
    const QPageLayout layout(QPageSize(QPageSize::Legal), QPageLayout::Landscape,
                             QMarginsF(5, 6, 7, 8), QPageLayout::Millimeter);
    dialog.setPageLayout(layout);
    const QPageLayout read = dialog.pageLayout();
    EXPECT_EQ(read.pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(read.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(read.margins(QPageLayout::Millimeter), QMarginsF(5, 6, 7, 8));
    dialog.pagePreview()->resize(160, 200);
    // grab() paints the widget without showing it, which runs its paint code at the size just
    // given.
    EXPECT_FALSE(dialog.pagePreview()->grab().isNull());
}

} // namespace
