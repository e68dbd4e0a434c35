// A label that can carry a gradient background and reports double clicks and
// context-menu requests. Base of the dialog headings and segment labels.
#pragma once

#include "gui/zorvanlineargradient.h"

#include <QLabel>

class ZorvanLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZorvanLabel(const QString &text = QString(), QWidget *parent = nullptr,
                         const char *name = nullptr, Qt::WindowFlags flags = {});

    // Also makes the label's text take the gradient's text colour.
    void setGradient(const ZorvanLinearGradient &gradient);
    const ZorvanLinearGradient &gradient() const { return m_gradient; }

signals:
    void contextMenuRequested(const QPoint &globalPosition);
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // Fills the contents rectangle left to right; nothing for kind 0.
    void paintGradient(QPainter *painter) const;

private:
    ZorvanLinearGradient m_gradient;
};
