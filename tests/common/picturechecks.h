// Checks that screenshot tests make on what a user would see: texts that
// do not fit the widget showing them, list columns narrower than their
// cells, text running into a picture's edge, colours at known points. Each
// check returns a description of every fault it found (empty when none), so
// that a failing test names what is cut.
#pragma once

#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// The text a label shows, without markup.
inline QString shownLabelText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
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
            const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                      int(label->alignment()) | Qt::TextWordWrap, text);
            if (needed.height() > room.height() || needed.width() > room.width())
                faults << describedWidget(label, text)
                                + QStringLiteral(": needs %1x%2, has %3x%4")
                                          .arg(needed.width())
                                          .arg(needed.height())
                                          .arg(room.width())
                                          .arg(room.height());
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

} // namespace testsupport
