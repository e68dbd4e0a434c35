// Qt Svg behind the SVG pictures; built as libzorvan_svg.so
// (gui/images/svgrenderer.h).
#include "gui/images/svgrenderer.h"

#include <QPainter>
#include <QSvgRenderer>

// The image is cleared first, so each early return leaves the caller a null image.
extern "C" Q_DECL_EXPORT void zorvanRenderSvg(const QByteArray &svg, const QSize &size, QImage *image)
{
    *image = QImage();
    QSvgRenderer renderer(svg);
    QSize target = renderer.defaultSize();
    // A 32x16 drawing asked for at 16x16 is scaled to 16x8.
    if (!target.isEmpty())
        target.scale(size, Qt::KeepAspectRatio);
    if (target.isEmpty())
        return;

    QImage drawn(target, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return;
    drawn.fill(0);
    QPainter painter(&drawn);
    renderer.render(&painter);
    // The painter must let go of the image before it is moved out.
    painter.end();
    *image = std::move(drawn);
}
