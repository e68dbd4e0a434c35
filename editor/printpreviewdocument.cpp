/*
 * Renders an editor's pages to images through its print interface. Every use of the printable is a
 * full round: fonts and layout on a fresh sheet's painter, then a page count or one page drawn,
 * then the end of the print.
 */
#include "editor/printpreviewdocument.h"

#include "editor/printinterface.h"
#include "editor/printpagelayout.h"

#include <QPainter>

PrintPreviewDocument::PrintPreviewDocument(PrintInterface *printable, const QPageLayout &layout)
    : m_printable(printable)
    , m_layout(layout)
{
    QImage sheet = blankSheet();
    QPainter painter(&sheet);
    layOut(&painter);
    m_pageCount = m_printable->pageCount();
    painter.end();
    finish();
}

PrintPreviewDocument::~PrintPreviewDocument() = default;

QSizeF PrintPreviewDocument::pageSize() const
{
    return m_layout.fullRect(QPageLayout::Point).size();
}

QImage PrintPreviewDocument::blankSheet() const
{
    QImage sheet(m_layout.fullRectPixels(Resolution).size(), QImage::Format_RGB32);
    // An inch is 0.0254 m, so 96 dots per inch become 3779.5, rounded to 3780.
    const int dotsPerMeter = qRound(Resolution / 0.0254);
    sheet.setDotsPerMeterX(dotsPerMeter);
    sheet.setDotsPerMeterY(dotsPerMeter);
    sheet.fill(Qt::white);
    return sheet;
}

void PrintPreviewDocument::layOut(QPainter *painter)
{
    PrintContext context;
    context.painter = painter;
    m_printable->setupPrintFonts(context);
    m_printable->beginPrintLayout(printPageLayout(m_layout, Resolution));
}

void PrintPreviewDocument::finish()
{
    // The print ends before the empty context replaces the painter pointer, which refers to a
    // local of the caller.
    m_printable->endPrint();
    PrintContext none;
    m_printable->setupPrintFonts(none);
}

QImage PrintPreviewDocument::renderPage(int page)
{
    QImage sheet = blankSheet();
    QPainter painter(&sheet);
    // Laid out again for each page, because finish() ended the previous round.
    layOut(&painter);
    m_printable->printPage(page);
    painter.end();
    finish();
    return sheet;
}

void PrintPreviewDocument::paintPage(QPainter *painter, int page, const QRectF &target)
{
    painter->drawImage(target, renderPage(page));
}
