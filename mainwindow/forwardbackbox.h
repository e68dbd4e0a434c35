// A line edit between a back and a forward button, as the page views use it
// for their address or search text.
#pragma once

#include "gui/qt3/q3frame.h"

class QToolButton;
class ZorvanLineEdit;

class ForwardBackBox : public Q3Frame
{
    Q_OBJECT
public:
    explicit ForwardBackBox(QWidget *parent = nullptr, const char *name = nullptr);

    ZorvanLineEdit *lineEdit() const { return m_edit; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }

signals:
    void forwardClicked();
    void backClicked();
    void badgeClicked();

public slots:
    void clearAndFocus();

private:
    QToolButton *m_back;
    ZorvanLineEdit *m_edit;
    QToolButton *m_forward;
};
