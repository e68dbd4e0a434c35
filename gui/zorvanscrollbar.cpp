/*
 * Turns a press that can scroll no further into a stream of move signals. The press picks a kind,
 * sends the first signal at once and starts a single-shot timer, which rearms itself on each
 * timeout. Releasing the button or leaving the bar clears the kind and ends the stream.
 */
#include "gui/zorvanscrollbar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

namespace {
// While the button is held, signals come at about 0, 500, 550, 600 ms and so on.
constexpr int FirstRepeatMs = 500;
constexpr int NextRepeatMs = 50;
} // namespace

ZorvanScrollBar::ZorvanScrollBar(Qt::Orientation orientation, QWidget *parent, const char *name)
    : QScrollBar(orientation, parent), m_repeatTimer(new QTimer(this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_repeatTimer->setSingleShot(true);
    connect(m_repeatTimer, &QTimer::timeout, this, &ZorvanScrollBar::repeaterTimeout);
}

void ZorvanScrollBar::mousePressEvent(QMouseEvent *event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QPoint pos = event->position().toPoint();
    const QStyle::SubControl control
            = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, pos, this);
    const bool vertical = orientation() == Qt::Vertical;
    // Tested before the base class handles the press: a press that steps from 99 to a maximum of
    // 100 only scrolls, and the next one starts the repeat.
    if (control == QStyle::SC_ScrollBarAddLine && value() == maximum())
        startRepeat(vertical ? RepeatDown : RepeatRight);
    else if (control == QStyle::SC_ScrollBarSubLine && value() == minimum())
        startRepeat(vertical ? RepeatUp : RepeatLeft);
    else if (control == QStyle::SC_ScrollBarSlider && minimum() == maximum()) {
        // Without a range the slider has nowhere to go, so the half that was hit gives the
        // direction: on a bar 200 high, y = 101 pages down and y = 100 pages up.
        if (vertical)
            startRepeat(pos.y() > height() / 2 ? RepeatDownPage : RepeatUpPage);
        else
            startRepeat(pos.x() > width() / 2 ? RepeatRightPage : RepeatLeftPage);
    }
    QScrollBar::mousePressEvent(event);
}

void ZorvanScrollBar::startRepeat(int kind)
{
    m_repeatKind = kind;
    doEmit();
    m_repeatTimer->start(FirstRepeatMs);
}

void ZorvanScrollBar::stopRepeat()
{
    if (m_repeatKind == NoRepeat)
        return;
    m_repeatTimer->stop();
    m_repeatKind = NoRepeat;
}

void ZorvanScrollBar::repeaterTimeout()
{
    // Rearmed before the signal goes out, so that a release handled while a slot runs also stops
    // this new shot.
    m_repeatTimer->start(NextRepeatMs);
    doEmit();
}

void ZorvanScrollBar::doEmit()
{
    // A timeout that arrives while a slot is still running, say in a nested event loop, is dropped
    // rather than sent on top of it.
    if (m_emitting)
        return;
    m_emitting = true;
    switch (m_repeatKind) {
    case RepeatDown: emit moveDown(); break;
    case RepeatUp: emit moveUp(); break;
    case RepeatLeft: emit moveLeft(); break;
    case RepeatRight: emit moveRight(); break;
    case RepeatDownPage: emit moveDownPage(); break;
    case RepeatUpPage: emit moveUpPage(); break;
    case RepeatLeftPage: emit moveLeftPage(); break;
    case RepeatRightPage: emit moveRightPage(); break;
    default: break;
    }
    m_emitting = false;
}

void ZorvanScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    stopRepeat();
    QScrollBar::mouseReleaseEvent(event);
}

void ZorvanScrollBar::leaveEvent(QEvent *event)
{
    stopRepeat();
    QScrollBar::leaveEvent(event);
}

void ZorvanScrollBar::wheelEvent(QWheelEvent *event)
{
    if (m_wheelEnabled)
        QScrollBar::wheelEvent(event);
    else
        event->ignore();
}
