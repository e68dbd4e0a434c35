// The program's colour scheme value: a linear gradient with up to four border
// colours and a text colour. Headers, selections, badges and bars are all
// painted from one, chosen by a numbered preset (a Fill code word).
#pragma once

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;

class ZorvanLinearGradient
{
public:
    // Code word: bits 0-7 the preset number (1 to 62), plus border bits.
    // Travels through signals and settings as a plain integer.
    using Fill = qint32;

    enum BorderBits : int {
        TopBorder = 0x100,
        BottomBorder = 0x200,
        LeftBorder = 0x400,
        RightBorder = 0x800,
        AllBorders = 0xF00
    };

    ZorvanLinearGradient() = default;
    ZorvanLinearGradient(Fill fill); // NOLINT: code words convert implicitly on purpose
    ZorvanLinearGradient(const ZorvanLinearGradient &other) = default;
    ZorvanLinearGradient &operator=(const ZorvanLinearGradient &other) = default;

    // The kind is deliberately left out: two presets that look alike are alike.
    bool operator!=(const ZorvanLinearGradient &other) const;
    bool operator==(const ZorvanLinearGradient &other) const { return !(*this != other); }

    void setColorAt(float position, const QColor &color);
    void setBorderColors(int bits, const QColor &color);
    void setGradient(Fill fill);

    void paintRoundedRect(QPainter *painter, const QRectF &rect, bool vertical, int radius) const;
    QRect paintText(QPainter *painter, const QString &text, const QFont &font, const QRect &area,
        int alignment, int hMargin, int vMargin, int radius, double progress,
        int minimumWidth) const;
    QPixmap textPixmap(
        const QString &text, const QFont &font, int hMargin, int vMargin, int radius) const;

    // Public on purpose: list items, labels and buttons read the text colour
    // and clear border colours directly.
    Fill m_kind = 0;
    QMap<float, QColor> m_stops;
    QColor m_leftBorder;
    QColor m_rightBorder;
    QColor m_topBorder;
    QColor m_bottomBorder;
    QColor m_textColor;

private:
    bool hasUniformBorder() const;
    QColor effectiveTextColor() const;
};

// Background of a list item; the three underlying gradients are made once.
ZorvanLinearGradient selectionGradient(bool listHasFocus, bool selected, bool current);
