// What a shown dialog cuts under the font it runs with: a size below its
// size hint, texts that need more room than they have, lists that show
// fewer than a few whole rows. And the application font of a test, set for
// the test's length, so that a dialog is seen in a larger font than the
// machine's.
#pragma once

#include "common/picturechecks.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>

namespace testsupport {

// The application's font in the point size given (0: as it is), until the
// object goes.
class ApplicationFontSize
{
public:
    explicit ApplicationFontSize(int pointSize)
        : m_saved(QApplication::font())
    {
        if (pointSize > 0) {
            QFont font = m_saved;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
    }
    ~ApplicationFontSize() { QApplication::setFont(m_saved); }
    ApplicationFontSize(const ApplicationFontSize &) = delete;
    ApplicationFontSize &operator=(const ApplicationFontSize &) = delete;

private:
    QFont m_saved;
};

// The point sizes a dialog is seen in (0: the machine's font as it is), and
// their rows' names.
inline constexpr int dialogFontSizes[] = { 0, 16 };
inline std::string fontRowName(int pointSize)
{
    return pointSize == 0 ? std::string("ApplicationFont") : std::to_string(pointSize) + "Points";
}

// The rows of a view that fit its viewport whole.
inline int wholeRowsShown(const Q3ListView *view)
{
    int row = view->fontMetrics().height() + 2 * view->itemMargin();
    if (const Q3ListViewItem *first = view->firstChild())
        row = std::max(row, first->height());
    return row > 0 ? view->viewport()->height() / row : 0;
}

// The faults of a shown dialog: smaller than its hint (within the screen),
// texts cut, and lists showing fewer than rows whole rows (where the screen
// gives the dialog its hint).
inline QStringList dialogFaults(const QWidget *dialog, int rows = 4)
{
    QStringList faults;
    const QSize wanted = dialog->sizeHint();
    QSize hint = wanted;
    if (const QScreen *screen = dialog->screen())
        hint = hint.boundedTo(screen->availableGeometry().size());
    // A screen smaller than the dialog wants (the test platform's 800 by 600
    // pixels at a scale of 2 and a large font) leaves the lists less room.
    const bool screenTooSmall = hint != wanted;
    if (dialog->width() < hint.width() || dialog->height() < hint.height())
        faults << QStringLiteral("the dialog is %1x%2, below its hint of %3x%4")
                          .arg(dialog->width())
                          .arg(dialog->height())
                          .arg(hint.width())
                          .arg(hint.height());
    faults << cutTexts(dialog);
    for (const Q3ListView *view : dialog->findChildren<Q3ListView *>()) {
        if (!view->isVisibleTo(dialog) || screenTooSmall)
            continue;
        const int shown = wholeRowsShown(view);
        if (shown < rows)
            faults << QStringLiteral("%1 \"%2\" shows %3 whole rows")
                              .arg(QString::fromLatin1(view->metaObject()->className()))
                              .arg(view->objectName())
                              .arg(shown);
    }
    return faults;
}

// Saves the dialog's picture as build/artifacts/name.png, for a person to
// look at.
inline void saveDialogPicture(QWidget *dialog, const QString &name)
{
    dialog->grab().toImage().save(artifactFile(name + QStringLiteral(".png")));
}

// The widget drawn as on a screen at a scale of 2: twice its size in pixels.
inline QImage pictureAtScaleTwo(QWidget *widget)
{
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

// Whether the picture shows the drawing as it is at the origin (in the
// picture's pixels): the number of the drawing's opaque pixels, and how many
// of them the picture shows otherwise.
struct DrawingShown
{
    int opaque = 0;
    int different = 0;
};

inline DrawingShown drawingShown(const QImage &picture, QPoint origin, const QImage &drawing)
{
    DrawingShown shown;
    const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() != 255)
                continue;
            ++shown.opaque;
            if (!picture.rect().contains(origin + QPoint(x, y))
                || !coloursNear(picture.pixelColor(origin + QPoint(x, y)), pixel, 8))
                ++shown.different;
        }
    return shown;
}

} // namespace testsupport
