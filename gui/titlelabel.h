// A group title: an optional icon, the title, a grey trailing text and a rule
// line to the right edge. Used by disclosure panels and options pages.
#pragma once

#include "gui/zorvanlineargradient.h"

#include <QLabel>
#include <QPixmap>

class TitleLabel : public QLabel
{
    Q_OBJECT
public:
    enum PixmapPlace { BeforeTitle = 1, AtRightEnd = 2 };

    // A scale other than exactly 1.0 multiplies the font's point size.
    TitleLabel(const QString &text, QWidget *parent, double scale = 1.0);

    virtual void setLineColor(const QColor &color);
    void setTitle(const QString &title);

    QSize sizeHint() const override;

    // Read and written directly by the owner; repaint after changing them.
    QPixmap m_pixmap;
    QString m_title;
    QString m_trailingText;
    QColor m_titleColor; // invalid: the palette's foreground
    int m_pixmapPlace = BeforeTitle;
    int m_pixmapSpacing = 0;
    bool m_showTrailingText = true;
    ZorvanLinearGradient m_gradient;
    bool m_paintGradient = false;
    QColor m_lineColor; // invalid: no rule line

protected:
    void paintEvent(QPaintEvent *event) override;
};
