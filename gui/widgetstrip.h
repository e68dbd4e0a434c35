// A frame holding one or more left-aligned rows of small widgets (tool
// buttons, combo boxes, separators). Widgets go into the current row.
#pragma once

#include "gui/zorvanframe.h"

#include <QWidget>
#include <QStyleOption>

class QBoxLayout;

class WidgetStrip : public ZorvanFrame
{
    Q_OBJECT
public:
    explicit WidgetStrip(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = {});

    // Starts a new row below the previous ones; rows only grow.
    void newRow();
    void addSeparator();
    QBoxLayout *currentRow() const { return m_currentRow; }

private:
    QBoxLayout *m_outerLayout = nullptr;
    QBoxLayout *m_currentRow = nullptr;
};

// The style's tool-bar separator between the widgets of a strip.
class WidgetStripSeparator : public QWidget
{
public:
    explicit WidgetStripSeparator(QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStyleOption styleOption() const;
};
