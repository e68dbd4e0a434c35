// The ribbon and its fluent panels: framed groups of large and small command
// buttons laid out in columns and rows, with a caption underneath. The
// caption label and the buttons have classes of their own so that style
// sheets can address them by class name.
#pragma once

#include "gui/qt3/q3frame.h"
#include "gui/zorvantoolbutton.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QWidget>

// The ribbon: its panels side by side in the order they are made.
class FluentRibbon : public QWidget
{
    Q_OBJECT
public:
    explicit FluentRibbon(QWidget *parent = nullptr, const char *name = nullptr);

    QBoxLayout *panelLayout() const { return m_layout; }

private:
    QHBoxLayout *m_layout;
};

class FluentPanelLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FluentPanelLabel(const QString &text, QWidget *parent = nullptr);
};

class FluentToolButton : public ZorvanToolButton
{
    Q_OBJECT
public:
    explicit FluentToolButton(QWidget *parent = nullptr, const char *name = nullptr);
};

class FluentPanel : public Q3Frame
{
    Q_OBJECT
public:
    // Appends itself to the ribbon's panels (a null ribbon leaves it free).
    FluentPanel(const QString &caption, FluentRibbon *ribbon);

    // Into the current row when there is one, else into the current column
    // (made first when there is none), aligned left.
    void addButton(QWidget *button);
    // A new column becomes current; the current row stays current, so
    // buttons keep going into it until the next row starts.
    void startColumn();
    // A new row in the current column (made first when there is none).
    void startRow();

    // Invalid: the palette's mid colour.
    QColor frameColor() const { return m_frameColor; }
    void setFrameColor(const QColor &color);

    FluentPanelLabel *captionLabel() const { return m_label; }
    QBoxLayout *columnsRow() const { return m_columns; }
    QBoxLayout *currentColumn() const { return m_currentColumn; }
    QBoxLayout *currentRow() const { return m_currentRow; }

protected:
    void drawFrame(QPainter *painter) override;

private:
    QVBoxLayout *m_mainLayout;
    QHBoxLayout *m_columns;
    QVBoxLayout *m_currentColumn = nullptr;
    QHBoxLayout *m_currentRow = nullptr;
    QColor m_frameColor;
    FluentPanelLabel *m_label;
};
