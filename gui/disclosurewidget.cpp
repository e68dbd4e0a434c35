/*
 * Builds a row from a title label and a tool button, and keeps the widgets registered with it
 * hidden or shown to match m_concealed. Presses on the row, button clicks and the mnemonic end in
 * toggle(), which picks reveal() or conceal(). Those two bring the icon, widgets, title, tool tip
 * and linked option into step and then signal. The registered widgets are held through guarded
 * pointers, so one destroyed elsewhere simply drops out of the result of disclosedWidgets().
 */
#include "gui/disclosurewidget.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3accel.h"
#include "gui/titlelabel.h"
#include "settings/propertyvalue.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

DisclosureWidget::DisclosureWidget(const QString &text, QWidget *parent, int buttonPlacement,
                                   double titleScale)
    : QWidget(parent)
    , m_buttonPlacement(buttonPlacement)
{
    // init() has to run first, because setText() uses the accelerator and the title label it
    // creates. Virtual calls made during construction reach this class's versions, not a
    // subclass's override.
    init(titleScale);
    setText(text);
}

void DisclosureWidget::init(double titleScale)
{
    m_concealed = true;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleLabel = new TitleLabel(QString(), this, titleScale);

    m_accelerator = new Q3Accel(this);
    connect(m_accelerator, &Q3Accel::activated, this, &DisclosureWidget::toggle);

    m_toggleButton = new QToolButton(this);
    m_toggleButton->setObjectName(QStringLiteral("disclosure-no-background"));
    m_toggleButton->setAutoRaise(true);
    m_toggleButton->setAutoFillBackground(false);

    if (m_buttonPlacement == ButtonAfterTitle) {
        // The stretch of 100 gives the title the spare width, which pushes the button to the far
        // end of the row.
        layout->addWidget(m_titleLabel, 100);
        layout->addWidget(m_toggleButton);
        layout->addSpacing(5);
        layout->setSpacing(5);
    } else {
        m_toggleButton->setFixedWidth(6);
        layout->addWidget(m_toggleButton);
        layout->addWidget(m_titleLabel, 100);
    }

    m_revealedIcon = QIcon(*collapsePixmap());
    m_concealedIcon = QIcon(*expandPixmap());
    const QPixmap &current = m_concealed ? *expandPixmap() : *collapsePixmap();
    m_toggleButton->setIcon(m_concealed ? m_concealedIcon : m_revealedIcon);
    // The size is taken in device-independent pixels: a 32x32 pixmap with a device pixel ratio of
    // 2 gives a 16x16 icon.
    m_toggleButton->setIconSize(current.deviceIndependentSize().toSize());
    m_toggleButton->setVisible(isUnderMouse());

    connect(m_toggleButton, &QToolButton::clicked, this, &DisclosureWidget::toggle);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    const int collapseHeight = collapsePixmap()->height();
    // The row is at least 22 high and grows with the label or the pixmap: a label of 18 and a
    // pixmap of 16 give 22, a label of 30 gives 30.
    setMinimumHeight(std::max(m_titleLabel->height(), collapseHeight <= 22 ? 22 : collapseHeight));

    m_toggleButton->setVisible(isUnderMouse());
    // No widget is registered and no option linked yet, so this settles the icon, title and tool
    // tip without writing a setting.
    conceal();
}

// Asks for the topmost widget at the pointer, so a row covered by another of the application's
// windows does not count. The result is null when the pointer is over none of them.
bool DisclosureWidget::isUnderMouse() const
{
    const QWidget *under = QApplication::widgetAt(QCursor::pos());
    return under && (under == this || under == m_titleLabel || under == m_toggleButton);
}

QList<QWidget *> DisclosureWidget::disclosedWidgets() const
{
    QList<QWidget *> widgets;
    for (const auto &widget : m_disclosedWidgets)
        if (widget)
            widgets.append(widget);
    return widgets;
}

// Brings the new widget into line with the current state at once, so it can be added while
// concealed or revealed. Null and already registered widgets are ignored.
void DisclosureWidget::addDisclosedWidget(QWidget *widget)
{
    if (!widget || disclosedWidgets().contains(widget))
        return;
    m_disclosedWidgets.append(widget);
    if (m_concealed) {
        m_toggleButton->setIcon(m_concealedIcon);
        widget->hide();
    } else {
        m_toggleButton->setIcon(m_revealedIcon);
        widget->show();
    }
    refreshToolTip();
}

void DisclosureWidget::setText(const QString &text)
{
    // The old mnemonic is dropped first, so a title without one leaves no shortcut behind.
    m_accelerator->clear();
    const QKeySequence key = Q3Accel::shortcutKey(text);
    if (!key.isEmpty())
        m_accelerator->insertItem(key, 0);
    m_titleLabel->setTitle(text);
}

void DisclosureWidget::setConcealTooltip(const QString &text)
{
    m_concealTip = text;
    refreshToolTip();
}

void DisclosureWidget::setRevealTooltip(const QString &text)
{
    m_revealTip = text;
    refreshToolTip();
}

void DisclosureWidget::refreshToolTip()
{
    // The tip names what the next click will do: the reveal tip while concealed, the conceal tip
    // while revealed.
    m_toggleButton->setToolTip(m_concealed ? m_revealTip : m_concealTip);
}

void DisclosureWidget::setConcealed(bool concealed)
{
    if (concealed)
        conceal();
    else
        reveal();
}

void DisclosureWidget::toggle()
{
    if (m_concealed)
        reveal();
    else
        conceal();
}

// The state flag must change before refreshToolTip(), which reads it, and the signal comes last so
// that listeners find everything updated. There is no check for being concealed already: a
// repeated call writes the option and signals again.
void DisclosureWidget::conceal()
{
    m_toggleButton->setIcon(m_concealedIcon);
    for (QWidget *widget : disclosedWidgets())
        widget->hide();
    m_concealed = true;
    // A panel's trailing summary shows only while its content is hidden.
    if (!m_titleLabel->m_showTrailingText) {
        m_titleLabel->m_showTrailingText = true;
        m_titleLabel->update();
    }
    refreshToolTip();
    if (m_linkedOption)
        m_linkedOption->setValue(0);
    emit concealed();
}

void DisclosureWidget::reveal()
{
    m_toggleButton->setIcon(m_revealedIcon);
    for (QWidget *widget : disclosedWidgets())
        widget->show();
    m_concealed = false;
    if (m_titleLabel->m_showTrailingText) {
        m_titleLabel->m_showTrailingText = false;
        m_titleLabel->update();
    }
    refreshToolTip();
    if (m_linkedOption)
        m_linkedOption->setValue(1);
    emit revealed();
}

void DisclosureWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggle();
    QWidget::mousePressEvent(event);
}

void DisclosureWidget::enterEvent(QEnterEvent *event)
{
    m_toggleButton->show();
    QWidget::enterEvent(event);
}

void DisclosureWidget::leaveEvent(QEvent *event)
{
    // A leave event that arrives while the pointer is still on the label or the button must not
    // make the button vanish.
    if (!isUnderMouse())
        m_toggleButton->hide();
    QWidget::leaveEvent(event);
}
