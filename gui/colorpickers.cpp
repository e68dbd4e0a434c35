/*
 * Lets the user pick a plain colour from a grid in a button's popup, or a named gradient fill from
 * a strip of swatches. A click on a swatch travels as colorChanged from the swatch to the grid and
 * on to the ColorToolButton, which stores the colour and passes it back to the grid so that the
 * check marks agree. An invalid colour stands for "Automatic" all along this path. The strip
 * instead identifies its fills by button text, and turns a name into a number by its position in
 * the name list.
 */
#include "gui/colorpickers.h"

#include "gui/fontscale.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanpopupmenu.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

struct NamedColor
{
    const char *name;
    int red, green, blue;
};

// The order here is the order of the swatches in ColorGrid; the 40 entries make five full groups
// of its eight.
constexpr NamedColor colorTable[] = {
    {"Black", 0, 0, 0}, {"Brown", 153, 51, 0}, {"Olive Green", 51, 51, 0},
    {"Dark Green", 0, 51, 0}, {"Dark Teal", 0, 51, 102}, {"Dark Blue", 0, 0, 128},
    {"Indigo", 51, 51, 153}, {"Gray-80%", 51, 51, 51}, {"Dark Red", 128, 0, 0},
    {"Orange", 255, 102, 0}, {"Dark Yellow", 128, 128, 0}, {"Green", 0, 128, 0},
    {"Teal", 0, 128, 128}, {"Blue", 0, 0, 255}, {"Blue-Gray", 102, 102, 153},
    {"Grey-50%", 128, 128, 128}, {"Red", 255, 0, 0}, {"Light Orange", 255, 153, 0},
    {"Lime", 153, 204, 0}, {"Sea Green", 51, 153, 102}, {"Aqua", 51, 204, 204},
    {"Light Blue", 51, 102, 255}, {"Violet", 128, 0, 128}, {"Gray-40%", 153, 153, 153},
    {"Pink", 255, 0, 255}, {"Gold", 255, 204, 0}, {"Yellow", 255, 255, 0},
    {"Bright Green", 0, 255, 0}, {"Turquoise", 0, 255, 255}, {"Sky Blue", 0, 204, 255},
    {"Plum", 153, 51, 102}, {"Grey-25%", 192, 192, 192}, {"Rose", 255, 153, 204},
    {"Tan", 255, 204, 153}, {"Light Yellow", 255, 255, 153}, {"Light Green", 204, 255, 204},
    {"Light Turquoise", 204, 255, 255}, {"Pale Blue", 153, 204, 255},
    {"Lavender", 204, 153, 255}, {"White", 255, 255, 255}};

// Keyed by opaque RGB. QColor::rgb() also reports full opacity, so a translucent colour finds the
// name of its opaque form.
const QHash<QRgb, QString> &namesByColor()
{
    static const QHash<QRgb, QString> names = [] {
        QHash<QRgb, QString> map;
        for (const NamedColor &entry : colorTable)
            map.insert(qRgb(entry.red, entry.green, entry.blue), QString::fromLatin1(entry.name));
        return map;
    }();
    return names;
}

// Numbers start at 1, from "Red" = 1 to "Dark Maroon" = 25, which leaves 0 for a name that is not
// found and for "Clear". Reordering gradientColorNames() therefore changes the number of every
// name that moves.
const QHash<QString, int> &fillsByName()
{
    static const QHash<QString, int> fills = [] {
        QHash<QString, int> map;
        const QStringList &names = gradientColorNames();
        for (int i = 0; i < names.size(); ++i)
            map.insert(names.at(i), i + 1);
        return map;
    }();
    return fills;
}

// Closes the popup a swatch or grid sits in, and nothing else.
void closePopupParent(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    // The visibility and parent tests let setColor run on a grid that is still being set up
    // without closing anything. The class is matched by name, so either kind of menu will do.
    if (widget->isVisible() && parent
        && (parent->inherits("Q3PopupMenu") || parent->inherits("QMenu")))
        parent->close();
}

constexpr int DropdownWidth = 9;

// A valid colour fills the swatch; automatic (invalid) is white with black
// hatching.
void paintSwatch(QWidget *widget, const QRect &swatch, const QColor &color)
{
    QPainter painter(widget);
    if (color.isValid()) {
        painter.fillRect(swatch, color);
    } else {
        painter.fillRect(swatch, Qt::white);
        painter.fillRect(swatch, QBrush(Qt::black, Qt::BDiagPattern));
    }
    painter.setPen(widget->palette().color(QPalette::Dark));
    painter.drawRect(swatch);
}

} // namespace

const QList<QColor> &namedColors()
{
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        for (const NamedColor &entry : colorTable)
            list << QColor(entry.red, entry.green, entry.blue);
        return list;
    }();
    return colors;
}

// Empty for an invalid colour and for one that is not in the table.
QString colorName(const QColor &color)
{
    return color.isValid() ? namesByColor().value(color.rgb()) : QString();
}

const QStringList &gradientColorNames()
{
    static const QStringList names {
        "Red", "Orange", "Peach", "Yellow", "Green", "Teal", "Olive", "Blue", "Purple",
        "Maroon", "Steel", "Dark Steel", "Gray", "Dark Gray", "Charcoal", "Dark Red",
        "Dark Orange", "Dark Peach", "Dark Yellow", "Dark Green", "Dark Teal", "Dark Olive",
        "Dark Blue", "Dark Purple", "Dark Maroon"};
    return names;
}

// Works on a copy of the full list. removeAll compares whole strings, so "Dark Red" stays while
// the five greys go, leaving 20 names.
QStringList huedGradientColorNames()
{
    QStringList names = gradientColorNames();
    for (const char *grey : {"Steel", "Dark Steel", "Gray", "Dark Gray", "Charcoal"})
        names.removeAll(QString::fromLatin1(grey));
    return names;
}

StaticColorToolButton::StaticColorToolButton(QWidget *parent, const QColor &color)
    : QToolButton(parent), m_color(color)
{
    setAutoRaise(true);
    // A click toggles the check mark before clicked is emitted, so clicking the current swatch
    // would uncheck it. The receivers of colorChanged set the mark again from the colour.
    setCheckable(true);
    connect(this, &QToolButton::clicked, this, &StaticColorToolButton::selected);
}

// Inside a ColorGrid the parent is the grid and not a menu, so the close here does nothing and the
// grid closes the popup itself.
void StaticColorToolButton::selected()
{
    emit colorChanged(m_color);
    closePopupParent(this);
}

void StaticColorToolButton::paintEvent(QPaintEvent *)
{
    // The button's frame only: the colour is the face, and its text (the
    // hexadecimal form, for finding and reading aloud) would show as clipped
    // glyphs around the swatch.
    {
        // The inner scope ends this painter before paintSwatch opens its own, since a widget can
        // have only one active painter at a time.
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
    // Both corners are inclusive, which leaves three pixels of frame on each side: at a width of
    // 20 the swatch covers columns 3 to 16.
    paintSwatch(this, QRect(QPoint(3, 3), QPoint(width() - 4, height() - 4)), m_color);
}

ColorGrid::ColorGrid(QWidget *parent)
    : Q3Grid(8, parent)
{
    for (const QColor &color : namedColors()) {
        auto *swatch = new StaticColorToolButton(this, color);
        swatch->setText(color.name());
        // The palette's name for the colour, and its hexadecimal form.
        swatch->setToolTip(colorName(color) + QLatin1String(" (") + color.name() + QLatin1Char(')'));
        connect(swatch, &StaticColorToolButton::colorChanged, this, &ColorGrid::setColor);
    }
}

QList<StaticColorToolButton *> ColorGrid::swatches() const
{
    return findChildren<StaticColorToolButton *>(Qt::FindDirectChildrenOnly);
}

// Serves clicks and calls from ColorToolButton alike, and emits even when the colour is unchanged;
// the receiver has to stop the echo. An invalid colour matches no swatch and so clears all the
// marks.
void ColorGrid::setColor(const QColor &color)
{
    closePopupParent(this);
    for (StaticColorToolButton *swatch : swatches())
        swatch->setChecked(swatch->color() == color);
    emit colorChanged(color);
}

ColorToolButton::ColorToolButton(QWidget *parent, const QColor &color)
    : QToolButton(parent), m_color(color)
{
    auto *menu = new ZorvanPopupMenu(this);
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    // The popup's contents are built when it is first about to show, so a button that is never
    // opened creates no swatches.
    connect(menu, &QMenu::aboutToShow, this, &ColorToolButton::menuAboutToShow);
}

void ColorToolButton::menuAboutToShow()
{
    // The grid doubles as the "already built" mark; without this test each opening would add the
    // entries again.
    if (m_grid)
        return;
    QMenu *popup = menu();
    m_grid = new ColorGrid;
    connect(m_grid, &ColorGrid::colorChanged, this, &ColorToolButton::setColor);
    // Only sets the marks: the grid has no parent yet, so no popup closes, and the colorChanged it
    // emits returns early in setColor because the colour equals m_color.
    m_grid->setColor(m_color);
    m_grid->setMargin(5);
    popup->addAction(new QTx::SingleWidgetAction(m_grid, popup));
    m_automatic = new StaticColorToolButton(nullptr, QColor());
    m_automatic->setText(tr("Automatic"));
    m_automatic->setToolTip(tr("Automatic"));
    m_automatic->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_automatic->setMinimumHeight(scaledToFont(20, m_automatic));
    m_automatic->setChecked(!m_color.isValid());
    connect(m_automatic, &StaticColorToolButton::colorChanged, this, &ColorToolButton::setColor);
    popup->addAction(new QTx::SingleWidgetAction(m_automatic, popup));
    popup->addSeparator();
    auto *more = new QToolButton;
    more->setAutoRaise(true);
    more->setText(tr("More Colors..."));
    connect(more, &QToolButton::clicked, this, &ColorToolButton::chooseColor);
    popup->addAction(new QTx::SingleWidgetAction(more, popup));
}

void ColorToolButton::chooseColor()
{
    if (menu())
        menu()->close();
    // The dialog needs a valid start colour, so Automatic opens it on white. Cancelling gives an
    // invalid colour, which setColor would take as Automatic, hence the test below.
    const QColor chosen = QColorDialog::getColor(m_color.isValid() ? m_color : Qt::white,
                                                 window());
    if (chosen.isValid())
        setColor(chosen);
}

void ColorToolButton::setColor(const QColor &color)
{
    // Has to come before the early return: clicking Automatic when it is already chosen has just
    // unchecked it, and the colour is the same, so nothing further down would check it again.
    if (m_automatic)
        m_automatic->setChecked(!color.isValid());
    if (color == m_color)
        return;
    // Stored before the grid is told. The grid's setColor emits colorChanged straight back into
    // this method, and the comparison above ends that round only if m_color already holds the new
    // colour.
    m_color = color;
    if (m_grid)
        m_grid->setColor(color);
    if (!text().isEmpty()) {
        // Only a button with a text and a QMainWindow among its ancestors gets the colour added to
        // its tool tip.
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (ancestor->inherits("QMainWindow")) {
                setToolTip(text() + QLatin1String(" (") + color.name() + QLatin1Char(')'));
                break;
            }
        }
    }
    update();
    emit colorChanged(color);
}

QRect ColorToolButton::buttonRect() const
{
    QRect rect = this->rect();
    // With dropdownRect this splits the button without a gap or overlap: at a width of 40 the
    // right edge moves from 39 to 30, and the dropdown covers 31 to 39.
    if (menu() && popupMode() == QToolButton::InstantPopup)
        rect.setRight(rect.right() - DropdownWidth);
    return rect;
}

QRect ColorToolButton::dropdownRect() const
{
    if (menu() && popupMode() == QToolButton::InstantPopup)
        return QRect(width() - DropdownWidth, 0, DropdownWidth, height());
    return QRect();
}

void ColorToolButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    // Painted after the base class so that the swatch lies on top of the button's face.
    paintSwatch(this, buttonRect().adjusted(4, 4, -4, -4), m_color);
}

PaletteStrip::PaletteStrip(QWidget *parent, const char *name, int kind, bool withClear)
    : WidgetStrip(parent, name)
{
    setFrameStyle(QFrame::NoFrame);
    if (layout())
        layout()->setContentsMargins(2, 2, 2, 2);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    const QStringList names = kind == 1 ? huedGradientColorNames() : gradientColorNames();
    // Both counts give full rows: 20 hued names in two rows of ten, or all 25 in five rows of
    // five.
    const int perRow = kind == 1 ? 10 : 5;
    for (int i = 0; i < names.size(); ++i) {
        // The first swatch goes into the row that is already there, so no row is started at index
        // 0.
        if (i > 0 && i % perRow == 0)
            newRow();
        auto *swatch = new QToolButton(this);
        swatch->setAutoRaise(true);
        swatch->setToolButtonStyle(Qt::ToolButtonIconOnly);
        if (const QPixmap *icon = fillIcon(decode(names.at(i))))
            swatch->setIcon(*icon);
        // Not displayed in the icon-only style, but clicked() reads it to tell which fill was
        // chosen.
        swatch->setText(names.at(i));
        swatch->setToolTip(names.at(i));
        currentRow()->addWidget(swatch);
        connect(swatch, &QToolButton::clicked, this, &PaletteStrip::clicked);
    }
    if (withClear) {
        newRow();
        auto *clear = new QToolButton(this);
        clear->setAutoRaise(true);
        clear->setText(tr("Clear"));
        clear->setToolTip(tr("Clear"));
        clear->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        currentRow()->addWidget(clear, 100);
        connect(clear, &QToolButton::clicked, this, &PaletteStrip::clicked);
    }
}

// Gives 0 for an unknown name, as QHash::value falls back to a default int.
int PaletteStrip::decode(const QString &name)
{
    return fillsByName().value(name);
}

void PaletteStrip::clicked()
{
    // All the strip's buttons share this slot, so the sender tells them apart; a direct call has
    // no sender and does nothing.
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    const QString text = button->text();
    // Announces the choice twice, first as a fill number and then as the button's text, before any
    // popup closes.
    emit selected(ZorvanLinearGradient::Fill(text == QLatin1String("Clear") ? 0 : decode(text)));
    emit selected(text);
    // Only a popup closes: a strip in a dialog or the main window stays.
    QWidget *top = window();
    // Qt::Popup contains the Window bit, so a plain & would be non-zero for a dialog too;
    // comparing with the whole value keeps a dialog open.
    if (top != this && (top->windowFlags() & Qt::Popup) == Qt::Popup)
        top->close();
}
