// Counts the paint events a widget gets, installed as its event filter.
#pragma once

#include <QEvent>
#include <QObject>

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};
