// A dynamic tool tip: attached to a widget, it is asked for a tip whenever Qt
// wants one for that widget, and decides by the pointer's position what to
// show and for which part of the widget.
#pragma once

#include <QObject>

class QHelpEvent;
class QPoint;
class QRect;
class QWidget;

namespace QTx {

class ToolTip : public QObject
{
public:
    explicit ToolTip(QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // Called with the request's position in the parent widget's coordinates;
    // an implementation calls tip() when something applies there.
    virtual void maybeTip(const QPoint &position) = 0;
    // Shows the text while the pointer stays inside the rectangle (parent
    // coordinates). Works only while maybeTip runs.
    void tip(const QRect &rect, const QString &text);

private:
    QWidget *parentWidget() const;

    QHelpEvent *m_currentEvent = nullptr;
};

} // namespace QTx
