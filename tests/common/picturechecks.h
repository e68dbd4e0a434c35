// Checks that screenshot tests make on what a user would see: texts that
// do not fit the widget showing them, list columns narrower than their
// cells, text running into a picture's edge, colours at known points; on a
// grabbed picture, where something is drawn (the "ink", pixels that differ
// from the background) inside an area and whether a text was drawn whole or
// cut at an area's edge; and where the pictures go. The widget checks return
// a description of every fault they found (empty when none), so that a
// failing test names what is cut.
#pragma once

#include "common/testsupport.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRadioButton>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace testsupport {

// The text a label shows, without markup; a label with a buddy shows its
// mnemonic underlined, without the '&'.
inline QString shownLabelText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()))) {
        if (!label->buddy())
            return label->text();
        QString shown;
        const QString text = label->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            shown += text[i];
        }
        return shown;
    }
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A widget's name for a fault report: its class, object name and text.
inline QString describedWidget(const QWidget *widget, const QString &text)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// Labels, buttons and check boxes shown below root whose text needs more
// room than they have: a one-line text wider than the label's contents, a
// wrapped text taller than the label, a button narrower than its text needs,
// or a text widget reaching past root's edge. Measured from the texts in the
// widgets' own fonts, not from what the widgets say they need.
inline QStringList cutTexts(const QWidget *root)
{
    QStringList faults;
    const QRect bounds = root->rect();
    const auto outside = [&](const QWidget *widget) {
        const QRect placed(widget->mapTo(root, QPoint(0, 0)), widget->size());
        return !bounds.contains(placed);
    };
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        const QString text = shownLabelText(label);
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            // The height the label's own layout of its lines takes at its
            // width (a rich text's document lays out a pixel or two shorter
            // than the font's bounding rectangle of the plain text), and
            // whether a line runs past its width.
            const int height = label->heightForWidth(label->width());
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                      int(label->alignment()) | Qt::TextWordWrap, text);
            if (height > label->height() || needed.width() > room.width())
                faults << describedWidget(label, text)
                                + QStringLiteral(": needs %1x%2, has %3x%4")
                                          .arg(needed.width())
                                          .arg(height)
                                          .arg(room.width())
                                          .arg(label->height());
        } else {
            int widest = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            if (widest > room.width())
                faults << describedWidget(label, text)
                                + QStringLiteral(": needs %1 pixels, has %2").arg(widest).arg(room.width());
        }
        if (outside(label))
            faults << describedWidget(label, text) + QStringLiteral(": reaches past the window's edge");
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(root) || button->text().isEmpty())
            continue;
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        // The text, the picture and a check box's or radio button's mark
        // beside it (the button's frame and margins are left out).
        int needed = QFontMetrics(button->font()).horizontalAdvance(text);
        if (!button->icon().isNull())
            needed += button->iconSize().width();
        const QStyle *style = button->style();
        if (qobject_cast<const QCheckBox *>(button))
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                      + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        else if (qobject_cast<const QRadioButton *>(button))
            needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button)
                      + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        if (needed > button->width())
            faults << describedWidget(button, text)
                            + QStringLiteral(": needs %1 pixels, has %2").arg(needed).arg(button->width());
        if (outside(button))
            faults << describedWidget(button, text) + QStringLiteral(": reaches past the window's edge");
    }
    return faults;
}

// Columns of a list view narrower than a cell's text or the column's title:
// each cell's text in the view's font, after the tree's indentation in the
// first column and the cell's picture, against the column's width.
inline QStringList narrowColumns(const Q3ListView *view)
{
    QStringList faults;
    const QFontMetrics metrics(view->font());
    for (int column = 0; column < view->columns(); ++column) {
        const int width = view->columnWidth(column);
        if (width == 0)
            continue; // a hidden column
        const int title = metrics.horizontalAdvance(view->columnText(column));
        if (title > width)
            faults << QStringLiteral("column %1 (\"%2\") is %3 pixels, its title needs %4")
                              .arg(column)
                              .arg(view->columnText(column))
                              .arg(width)
                              .arg(title);
        for (const Q3ListViewItem *item = view->firstChild(); item; item = item->itemBelow()) {
            const QString text = item->text(column);
            if (text.isEmpty())
                continue;
            int needed = metrics.horizontalAdvance(text);
            if (const QPixmap *picture = item->pixmap(column))
                needed += picture->width();
            if (column == 0)
                needed += view->treeStepSize() * (item->depth() + (view->rootIsDecorated() ? 1 : 0));
            if (needed > width)
                faults << QStringLiteral("column %1 (\"%2\") is %3 pixels, the cell \"%4\" needs %5")
                                  .arg(column)
                                  .arg(view->columnText(column))
                                  .arg(width)
                                  .arg(text)
                                  .arg(needed);
        }
    }
    return faults;
}

// Whether two colours are within the tolerance in each channel.
inline bool coloursNear(const QColor &actual, const QColor &expected, int tolerance = 24)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// How many rows of the area hold ink (pixels far from the background) in the
// area's last columns: text that runs into the right edge of what shows it.
inline int inkRowsAtRightEdge(const QImage &image, const QRect &area, const QColor &background,
                              int columns = 2, int tolerance = 64)
{
    int rows = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = std::max(inside.left(), inside.right() - columns + 1); x <= inside.right(); ++x)
            if (!coloursNear(image.pixelColor(x, y), background, tolerance)) {
                ++rows;
                break;
            }
    return rows;
}


// Where a screenshot test saves its picture: build/artifacts/name.
inline QString artifactFile(const QString &name)
{
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Whether the pixel differs from the background by more than the tolerance
// in any channel.
inline bool isInk(const QColor &pixel, const QColor &background, int tolerance = 40)
{
    return std::abs(pixel.red() - background.red()) > tolerance
        || std::abs(pixel.green() - background.green()) > tolerance
        || std::abs(pixel.blue() - background.blue()) > tolerance;
}

// The bounding box of the ink inside the area (clipped to the image); an
// empty rectangle when there is none.
inline QRect inkBounds(const QImage &image, const QRect &area, const QColor &background,
                       int tolerance = 40)
{
    const QRect clipped = area & image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (isInk(image.pixelColor(x, y), background, tolerance)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// How many pixels of the area are ink.
inline int inkCount(const QImage &image, const QRect &area, const QColor &background,
                    int tolerance = 40)
{
    const QRect clipped = area & image.rect();
    int count = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            count += isInk(image.pixelColor(x, y), background, tolerance) ? 1 : 0;
    return count;
}

// What a text drawn in a cell looks like: the text was drawn whole (its ink
// is about as wide as the font says the text is, so neither cut off nor
// shortened with an ellipsis) and stays clear of the cell's right edge.
struct TextInCell
{
    bool whole = false;
    bool clearOfRightEdge = false;
    int inkWidth = 0;
    int textWidth = 0;
};

// The cell is in the picture's coordinates; the background is read at its
// top-left corner pixel unless given.
inline TextInCell textInCell(const QImage &image, const QRect &cell, const QString &text,
                             const QFontMetrics &metrics, QColor background = QColor())
{
    if (!background.isValid())
        background = image.pixelColor(cell.topLeft());
    TextInCell result;
    const QRect ink = inkBounds(image, cell, background);
    result.inkWidth = ink.isEmpty() ? 0 : ink.width();
    // The glyphs' ink is narrower than their advance by the side bearings.
    result.textWidth = metrics.horizontalAdvance(text);
    result.whole = result.inkWidth >= result.textWidth - metrics.averageCharWidth();
    result.clearOfRightEdge = !ink.isEmpty() && ink.right() < cell.right() - 1;
    return result;
}

// How many separate runs of columns with ink the area holds, left to right:
// two signs side by side make two runs, one sign one.
inline int inkColumnRuns(const QImage &image, const QRect &area, const QColor &background,
                         int tolerance = 40)
{
    const QRect clipped = area & image.rect();
    int runs = 0;
    bool inRun = false;
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
        bool ink = false;
        for (int y = clipped.top(); y <= clipped.bottom() && !ink; ++y)
            ink = isInk(image.pixelColor(x, y), background, tolerance);
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

// How far the colour runs through the point, across the picture in the
// orientation given (0 when the point is not of that colour).
inline int colourRunThrough(const QImage &image, QPoint through, const QColor &colour,
                            Qt::Orientation orientation)
{
    if (!image.rect().contains(through) || image.pixelColor(through) != colour)
        return 0;
    const QPoint step = orientation == Qt::Horizontal ? QPoint(1, 0) : QPoint(0, 1);
    QPoint low = through;
    while (image.rect().contains(low - step) && image.pixelColor(low - step) == colour)
        low -= step;
    QPoint high = through;
    while (image.rect().contains(high + step) && image.pixelColor(high + step) == colour)
        high += step;
    return orientation == Qt::Horizontal ? high.x() - low.x() + 1 : high.y() - low.y() + 1;
}

// A size in pixels a test chose for the font every test runs under by
// default (DejaVu Sans at 9 points), in proportion for the font given:
// widths by the fonts' average character widths, heights by their line
// spacings. Under the default font it is the size itself, so a test keeps
// its pictures; under a larger or wider font the window it sizes keeps its
// proportions to its text.
inline QSize sizeForFont(QSize reference, const QFont &font)
{
    const QFontMetricsF base(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QFontMetricsF metrics(font);
    return QSize(qRound(reference.width() * metrics.averageCharWidth() / base.averageCharWidth()),
                 qRound(reference.height() * metrics.lineSpacing() / base.lineSpacing()));
}
inline int widthForFont(int reference, const QFont &font)
{
    return sizeForFont(QSize(reference, 0), font).width();
}

// The widget's rectangle in the coordinates of the picture of top.
inline QRect rectIn(const QWidget *widget, const QWidget *top)
{
    return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size());
}

} // namespace testsupport
