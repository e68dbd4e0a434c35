// What a print preview shows: a document that knows how many pages it has
// and paints any one of them. The editors' printing adapts to it.
#pragma once

#include <QRectF>
#include <QSizeF>

class QPainter;

class PreviewDocument
{
public:
    virtual ~PreviewDocument();

    virtual int pageCount() const = 0;
    // The paper's size in points; the preview keeps its proportions.
    virtual QSizeF pageSize() const = 0;
    // Paints page (0-based) into target, which has the paper's proportions.
    virtual void paintPage(QPainter *painter, int page, const QRectF &target) = 0;
};
