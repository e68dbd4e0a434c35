/*
 * Checks page navigation and painting of PrintPreviewDialog against a fake document with a fixed
 * page count. A test builds the document first, passes its address to the dialog, may move by
 * setter, slot, slider or button, and then reads the state back from the dialog and its widgets.
 * Page numbers are zero-based in the calls and one-based in the label. For painting, the fake
 * document itself records which pages it was asked to draw.
 */
#include "gui/previewdocument.h"
#include "gui/printpreviewdialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Pages that record which of them were painted.
class CountedDocument : public PreviewDocument
{
public:
    explicit CountedDocument(int pages) : m_pages(pages) { }
    int pageCount() const override { return m_pages; }
    QSizeF pageSize() const override { return QSizeF(595, 842); }
    void paintPage(QPainter *painter, int page, const QRectF &target) override
    {
        // One entry per call, in call order, so a repainted page appears again and the last entry
        // is the most recent one.
        painted << page;
        painter->drawText(target, QString::number(page + 1));
    }

    QList<int> painted;

private:
    int m_pages;
};

struct ButtonState
{
    bool first, previous, next, last;
};

void expectButtons(const PrintPreviewDialog &dialog, ButtonState state)
{
    EXPECT_EQ(dialog.firstPageButton()->isEnabled(), state.first);
    EXPECT_EQ(dialog.previousPageButton()->isEnabled(), state.previous);
    EXPECT_EQ(dialog.nextPageButton()->isEnabled(), state.next);
    EXPECT_EQ(dialog.lastPageButton()->isEnabled(), state.last);
}

struct PageRow
{
    const char *name;
    int from;
    int to;
    int shown;
    ButtonState buttons;
    const char *label;
};

class PageNumber : public ::testing::TestWithParam<PageRow>
{
};

TEST_P(PageNumber, KeepsTheTargetWithinTheDocument)
{
    const PageRow &row = GetParam();
    CountedDocument document(5);
    PrintPreviewDialog dialog(&document);
    // Starting elsewhere gives the second call something to change: in BelowTheFirst the dialog
    // stands on page 3, and a target of -4 must bring it to 0.
    dialog.setPageNumber(row.from);
    dialog.setPageNumber(row.to);
    EXPECT_EQ(dialog.currentPage(), row.shown);
    EXPECT_EQ(dialog.pageSlider()->value(), row.shown);
    expectButtons(dialog, row.buttons);
    EXPECT_EQ(dialog.pageLabel()->text(), QString::fromLatin1(row.label));
}

INSTANTIATE_TEST_SUITE_P(
        Pages, PageNumber,
        ::testing::Values(PageRow { "ThreeToOne", 2, 0, 0, { false, false, true, true }, "Page 1 of 5" },
                          PageRow { "Middle", 0, 2, 2, { true, true, true, true }, "Page 3 of 5" },
                          PageRow { "BeyondTheLast", 0, 9, 4, { true, true, false, false }, "Page 5 of 5" },
                          PageRow { "BelowTheFirst", 3, -4, 0, { false, false, true, true }, "Page 1 of 5" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PrintPreviewDialog, NavigationSlots)
{
    CountedDocument document(5);
    PrintPreviewDialog dialog(&document);
    dialog.lastPage();
    EXPECT_EQ(dialog.currentPage(), 4);
    // A refresh of the label would overwrite this marker, so finding it after nextPage on the last
    // page shows that the label was left alone.
    dialog.pageLabel()->setText(QStringLiteral("untouched"));
    dialog.nextPage();
    EXPECT_EQ(dialog.currentPage(), 4);
    EXPECT_EQ(dialog.pageLabel()->text(), QStringLiteral("untouched")) << "the same page changes nothing";
    dialog.previousPage();
    EXPECT_EQ(dialog.currentPage(), 3);
    dialog.pageSlider()->setValue(1);
    EXPECT_EQ(dialog.currentPage(), 1) << "the slider moves the page";
    dialog.firstPage();
    EXPECT_EQ(dialog.currentPage(), 0);
    dialog.nextPageButton()->click();
    EXPECT_EQ(dialog.currentPage(), 1);
}

TEST(PrintPreviewDialog, PaintsTheCurrentPage)
{
    CountedDocument document(3);
    PrintPreviewDialog dialog(&document);
    dialog.setPageNumber(2);
    dialog.pageView()->resize(300, 400);
    // Grabbing renders the view at once, so the document is painted without showing the dialog.
    dialog.pageView()->grab();
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(document.painted.isEmpty());
    EXPECT_EQ(document.painted.last(), 2);
}

TEST(PrintPreviewDialog, SinglePageHasNoWhereToGo)
{
    CountedDocument document(1);
    PrintPreviewDialog dialog(&document);
    expectButtons(dialog, { false, false, false, false });
    EXPECT_EQ(dialog.pageLabel()->text(), QStringLiteral("Page 1 of 1"));
}

} // namespace
