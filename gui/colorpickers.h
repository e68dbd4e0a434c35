// Colour choice: the palette of 40 named colours with its swatches, grid and
// drop-down button, and the strip of named gradient fills.
#pragma once

#include "gui/qt3/q3grid.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlineargradient.h"

#include <QColor>
#include <QStringList>
#include <QToolButton>

// The 40 named colours in grid order (8 columns).
const QList<QColor> &namedColors();
// Empty for a colour outside the palette.
QString colorName(const QColor &color);
// The 25 gradient fill names in fill order, and the 20 with a hue.
const QStringList &gradientColorNames();
QStringList huedGradientColorNames();

class StaticColorToolButton : public QToolButton
{
    Q_OBJECT
public:
    // An invalid colour stands for "automatic".
    explicit StaticColorToolButton(QWidget *parent = nullptr, const QColor &color = QColor());

    QColor color() const { return m_color; }
    QSize sizeHint() const override { return QSize(18, 18); }
    QSize minimumSizeHint() const override { return QSize(18, 18); }

signals:
    void colorChanged(const QColor &color);

public slots:
    void setColor(const QColor &color) { m_color = color; }
    void selected();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

class ColorGrid : public Q3Grid
{
    Q_OBJECT
public:
    explicit ColorGrid(QWidget *parent = nullptr);

    QList<StaticColorToolButton *> swatches() const;

signals:
    void colorChanged(const QColor &color);

public slots:
    void setColor(const QColor &color);
};

class ColorToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ColorToolButton(QWidget *parent = nullptr, const QColor &color = QColor());

    QColor color() const { return m_color; }
    ColorGrid *grid() const { return m_grid; }
    StaticColorToolButton *automaticButton() const { return m_automatic; }

signals:
    void colorChanged(const QColor &color);

public slots:
    void setColor(const QColor &color);
    virtual void chooseColor();
    void menuAboutToShow();
    QRect buttonRect() const;
    QRect dropdownRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    ColorGrid *m_grid = nullptr;
    StaticColorToolButton *m_automatic = nullptr;
};

class PaletteStrip : public WidgetStrip
{
    Q_OBJECT
public:
    // kind 1: the 20 hued fills in rows of 10; else all 25 in rows of 5.
    PaletteStrip(QWidget *parent = nullptr, const char *name = nullptr, int kind = 0,
                 bool withClear = false);

    // The fill number of a colour name (1 to 25), 0 for any other text.
    static int decode(const QString &name);

signals:
    void selected(ZorvanLinearGradient::Fill fill);
    void selected(const QString &name);

public slots:
    void clicked();
};
