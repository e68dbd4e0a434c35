// A category switch of the trace window: a label and a button showing a
// green tick while the category is shown and a red cross while it is not.
#pragma once

#include "gui/qt3/q3frame.h"

class QToolButton;

class TraceFilterBox : public Q3Frame
{
    Q_OBJECT
public:
    TraceFilterBox(QWidget *parent, const QString &text, bool on);

    bool filter() const { return m_filter; }
    QToolButton *button() const { return m_button; }

signals:
    void filterFlipped();
    void badgeClicked();

public slots:
    void flipFilter();

private:
    void showState();

    bool m_filter;
    QToolButton *m_button;
};
