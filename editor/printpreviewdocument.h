// An editor's printout as the print preview shows it: the editor lays out
// and draws each page on a sheet of the chosen paper, at a fixed resolution,
// and the preview scales that sheet into its page view.
#pragma once

#include "gui/previewdocument.h"

#include <QImage>
#include <QPageLayout>

class PrintInterface;

class PrintPreviewDocument : public PreviewDocument
{
public:
    // The printable must outlive the document; its page count is taken now.
    PrintPreviewDocument(PrintInterface *printable, const QPageLayout &layout);
    ~PrintPreviewDocument() override;

    static constexpr int Resolution = 96;

    int pageCount() const override { return m_pageCount; }
    QSizeF pageSize() const override;
    void paintPage(QPainter *painter, int page, const QRectF &target) override;

    // The page as printed at Resolution dots per inch.
    QImage renderPage(int page);

private:
    QImage blankSheet() const;
    // Gives the printable the painter and the page's text area.
    void layOut(QPainter *painter);
    // Leaves the printable without the painter that is about to go.
    void finish();

    PrintInterface *m_printable;
    QPageLayout m_layout;
    int m_pageCount = 0;
};
