// A label that shows a picture with links; only its signals are used here.
#pragma once

#include <QWidget>

class PixmapLabel : public QWidget
{
    Q_OBJECT
public:
    explicit PixmapLabel(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

signals:
    void linkClicked(const QString &link);
    void linkHighlighted(const QString &link);
    void contextMenuRequested(const QPoint &globalPosition);
};
