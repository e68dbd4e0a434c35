// An on/off/partial switch drawn as a picture at the right of its text.
#pragma once

#include <QToolButton>

class CheckSlider : public QToolButton
{
public:
    enum State { Off = 0, On = 1, Partial = 2 };

    CheckSlider(const QString &text, QWidget *parent = nullptr);

    int state() const { return m_state; }
    void setState(int state)
    {
        m_state = state;
        update();
    }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_state = Off;
};
