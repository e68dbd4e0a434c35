// The large heading of dialog headers and message boxes, with an optional
// icon drawn at its left.
#pragma once

#include "gui/zorvanlabel.h"

#include <QPixmap>

class MessageBoxTitleLabel : public ZorvanLabel
{
public:
    MessageBoxTitleLabel(const QString &text, QWidget *parent, bool bold);

    // The heading text starts 20 pixels after the icon.
    void setTitlePixmap(const QPixmap &pixmap);
    QPixmap titlePixmap() const { return m_titlePixmap; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_titlePixmap;
};
