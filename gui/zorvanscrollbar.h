// A scroll bar that keeps asking its owner to move on while the user pushes
// against the end of its range (an arrow held at the end, or the slider of a
// bar without range): the code editor extends its text that way.
#pragma once

#include <QScrollBar>

class QTimer;

class ZorvanScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    // The repeated signals, by the number the bar keeps while repeating.
    enum RepeatKind {
        NoRepeat = 0,
        RepeatDown = 1,
        RepeatUp = 2,
        RepeatLeft = 3,
        RepeatRight = 4,
        RepeatDownPage = 5,
        RepeatUpPage = 6,
        RepeatLeftPage = 7,
        RepeatRightPage = 8
    };

    ZorvanScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr,
                    const char *name = nullptr);

    int repeatKind() const { return m_repeatKind; }
    // While off, wheel events go to the parent.
    void setWheelEnabled(bool enabled) { m_wheelEnabled = enabled; }
    bool wheelEnabled() const { return m_wheelEnabled; }

signals:
    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void moveUpPage();
    void moveDownPage();
    void moveLeftPage();
    void moveRightPage();

public slots:
    void repeaterTimeout();
    void doEmit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void startRepeat(int kind);
    void stopRepeat();

    QTimer *m_repeatTimer;
    int m_repeatKind = NoRepeat;
    bool m_wheelEnabled = true;
    bool m_emitting = false;
};
