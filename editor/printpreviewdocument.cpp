#include "editor/printpreviewdocument.h"

#include "editor/printinterface.h"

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
    const QRect full = m_layout.fullRectPixels(Resolution);
    const QRect text = m_layout.paintRectPixels(Resolution);
    PrintPageLayout page;
    page.pageWidth = full.width();
    page.pageHeight = full.height();
    page.left = text.left();
    page.top = text.top();
    page.right = text.right();
    page.bottom = text.bottom();
    m_printable->beginPrintLayout(page);
}

void PrintPreviewDocument::finish()
{
    m_printable->endPrint();
    PrintContext none;
    m_printable->setupPrintFonts(none);
}

QImage PrintPreviewDocument::renderPage(int page)
{
    QImage sheet = blankSheet();
    QPainter painter(&sheet);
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
