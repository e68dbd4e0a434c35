/*
 * Adds to QComboBox a placeholder for an empty list, a popup width taken from the items and a
 * choice of tool tip. showPopup() and clear() share m_popupWidthFixed: the first popup measures
 * the items and sets it, and later popups keep that width until clear() resets it. Tool tip
 * requests pass from event() to currentToolTip(), which decides at that moment which text applies.
 */
#include "gui/zorvancombobox.h"

#include "gui/zorvanlineedit.h"
#include "settings/guitexttable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include <algorithm>

ZorvanComboBox::ZorvanComboBox(bool editable, QWidget *parent, const char *name)
    : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (editable) {
        setEditable(true);
        m_lineEdit = new ZorvanLineEdit(this);
        // The combo box takes ownership and deletes the line edit that setEditable(true) made.
        setLineEdit(m_lineEdit);
        if (name) {
            // A name such as "font:2" gives the key "font.description", so boxes that differ only
            // after the colon share a hint.
            const QString key = QString::fromLatin1(name).section(u':', 0, 0) + ".description";
            m_lineEdit->setHintText(GuiTextTable::lookup(key));
        }
    }
    setMouseTracking(true);
}

ZorvanComboBox::ZorvanComboBox(QWidget *parent, const char *name)
    : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void ZorvanComboBox::clear()
{
    QComboBox::clear();
    m_popupWidthFixed = false;
}

QString ZorvanComboBox::currentToolTip() const
{
    if (!m_elideTip)
        return m_toolTipText;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    int fieldWidth
            = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                      this)
                      .width();
    // With a 16 pixel wide icon, a 100 pixel field leaves 78 for the text; text of exactly that
    // width still counts as fitting.
    if (!itemIcon(currentIndex()).isNull())
        fieldWidth -= iconSize().width() + 6;
    return fontMetrics().horizontalAdvance(currentText()) > fieldWidth ? currentText()
                                                                        : m_toolTipText;
}

bool ZorvanComboBox::event(QEvent *event)
{
    // The test is for null, not empty: a null text sends the request to QComboBox even when
    // m_elideTip is set.
    if (event->type() == QEvent::ToolTip && !m_toolTipText.isNull()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), currentToolTip(), this);
        return true;
    }
    return QComboBox::event(event);
}

void ZorvanComboBox::keyPressEvent(QKeyEvent *event)
{
    // Return with the whole text selected would otherwise replace the text
    // by the completion; the user meant to accept it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEditable()
        && lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text())
        lineEdit()->deselect();
    QComboBox::keyPressEvent(event);
}

void ZorvanComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (count() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(this);
    // Both corners are inclusive: a box of 100 by 24 gives x 4 to 80 and y 2 to 21, which keeps 19
    // pixels free on the right.
    const QRect area(QPoint(4, 2), QPoint(width() - 20, height() - 3));
    if (m_emptyTextFill.m_kind & 0xFF) {
        const QPixmap badge = m_emptyTextFill.textPixmap(m_emptyText, font(), 15, 0, 7);
        QRect target(QPoint(0, 0), badge.deviceIndependentSize().toSize());
        target.moveCenter(area.center());
        painter.drawPixmap(target.topLeft(), badge);
    } else {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_emptyText);
    }
}

void ZorvanComboBox::showPopup()
{
    if (!m_popupWidthFixed) {
        const QFontMetrics metrics(view()->font());
        int widest = 0;
        bool anyIcon = false;
        for (int i = 0; i < count(); ++i) {
            widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
            anyIcon = anyIcon || !itemIcon(i).isNull();
        }
        if (count() > maxVisibleItems())
            widest += QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (anyIcon)
            widest += iconSize().width() + 6;
        // Items up to 120 wide with 16 pixel icons need 142; in a box 100 wide the list gets at
        // least 150, in one 200 wide at least 208.
        view()->setMinimumWidth(std::max(widest, width()) + 8);
        m_popupWidthFixed = true;
    }
    QComboBox::showPopup();
}
