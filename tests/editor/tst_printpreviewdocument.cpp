/*
 * Compares the page count of the print preview with the editor's own count of lines per page. A
 * helper lays the editor out on an off-screen image with the preview's resolution and margins, and
 * the expected number of pages follows from its result. Further checks cover the page size, the
 * rendered images, the dialog's page label and the effect of landscape paper.
 */
#include "editor/codeedit.h"
#include "editor/printpreviewdocument.h"
#include "gui/printpreviewdialog.h"

#include <QLabel>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QPageLayout a4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

// Lines per page of the editor on that paper, as the editor counts them.
int linesPerPage(CodeEdit &edit, const QPageLayout &layout)
{
    QImage sheet(layout.fullRectPixels(PrintPreviewDocument::Resolution).size(), QImage::Format_RGB32);
    // An inch is 0.0254 m, so 300 dots per inch would give 11811. The image needs this because
    // fonts sized in points scale with the resolution of the device they are painted on.
    const int dotsPerMeter = qRound(PrintPreviewDocument::Resolution / 0.0254);
    sheet.setDotsPerMeterX(dotsPerMeter);
    sheet.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&sheet);
    PrintContext context;
    context.painter = &painter;
    edit.setupPrintFonts(context);
    const QRect text = layout.paintRectPixels(PrintPreviewDocument::Resolution);
    PrintPageLayout page;
    page.top = text.top();
    page.bottom = text.bottom();
    page.left = text.left();
    page.right = text.right();
    const int lines = edit.beginPrintLayout(page);
    // A context that was given no painter replaces the one set up above, whose painter ends with
    // this function.
    PrintContext none;
    edit.setupPrintFonts(none);
    return lines;
}

TEST(PrintPreviewDocument, PagesFollowTheEditorsLayout)
{
    CodeEdit edit;
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("line %1").arg(i);
    edit.setText(lines);
    const QPageLayout layout = a4(QPageLayout::Portrait);
    const int perPage = linesPerPage(edit, layout);
    ASSERT_GT(perPage, 1);
    PrintPreviewDocument document(&edit, layout);
    // Rounds up, so a partly filled last page counts: 60 lines per page would give 559 / 60 = 9
    // pages.
    EXPECT_EQ(document.pageCount(), (500 + perPage - 1) / perPage);
    // Points, at 72 to the inch: A4 is 210 by 297 mm, and 210 / 25.4 * 72 = 595.3.
    EXPECT_NEAR(document.pageSize().width(), 595.3, 1.0);
    EXPECT_NEAR(document.pageSize().height(), 841.9, 1.0);

    const QImage first = document.renderPage(0);
    const QImage last = document.renderPage(document.pageCount() - 1);
    EXPECT_NE(first, last);
    QImage blank(first.size(), first.format());
    blank.fill(Qt::white);
    EXPECT_NE(first, blank) << "the page has ink";

    PrintPreviewDialog dialog(&document);
    dialog.lastPage();
    // arg() replaces both %1 markers with the same number, as the last page's number equals the
    // page count.
    EXPECT_EQ(dialog.pageLabel()->text(),
              QStringLiteral("Page %1 of %1").arg(document.pageCount()));
}

TEST(PrintPreviewDocument, LandscapeHasFewerLinesPerPage)
{
    CodeEdit edit;
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QStringLiteral("x");
    edit.setText(lines);
    PrintPreviewDocument portrait(&edit, a4(QPageLayout::Portrait));
    PrintPreviewDocument landscape(&edit, a4(QPageLayout::Landscape));
    EXPECT_GT(landscape.pageCount(), portrait.pageCount());
    EXPECT_GT(landscape.pageSize().width(), landscape.pageSize().height());
}

} // namespace
