/*
 * Builds a combo box from a frame drawn by the style, a list box in a popup window and, when
 * editable, a line edit over the text field. The list box holds the entries and the current index;
 * the text of an editable box comes from the line edit instead. Choices made by click, Return or
 * arrow key go through choose, which closes the list, selects the entry and emits activated,
 * whereas setCurrentItem selects without that signal. An event filter catches keys that arrive at
 * the list or the line edit.
 */
#include "gui/qt3/q3combobox.h"

#include "gui/qt3/q3listbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

Q3ComboBox::Q3ComboBox(QWidget *parent, const char *name)
    : Q3ComboBox(false, parent, name)
{ }

Q3ComboBox::Q3ComboBox(bool readWrite, QWidget *parent, const char *name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);

    // As a Qt::Popup window the list can extend beyond the box, though it remains the box's child
    // and is deleted with it.
    m_listBox = new Q3ListBox(this, "in-combo", Qt::Popup);
    m_listBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_listBox->setLineWidth(1);
    m_listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox->installEventFilter(this);
    m_listBox->viewport()->installEventFilter(this);
    m_listBox->hide();
    connect(m_listBox, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked), this,
            [this](Q3ListBoxItem *item) {
                // A click that hits no entry brings a null item and leaves the list open.
                if (item)
                    choose(m_listBox->index(item));
            });
    connect(m_listBox, qOverload<int>(&Q3ListBox::highlighted), this,
            &Q3ComboBox::listHighlighted);

    if (readWrite) {
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->setFrame(false);
        // Focus given to the box lands in the line edit, so keys arrive there first and
        // eventFilter has to pass some of them back.
        setFocusProxy(m_lineEdit);
        m_lineEdit->installEventFilter(this);
        placeLineEdit();
    }
}

Q3ComboBox::~Q3ComboBox() = default;

int Q3ComboBox::count() const
{
    return m_listBox->count();
}

void Q3ComboBox::insertItem(const QString &text, int index)
{
    // Read before the insertion: the first entry of an empty box becomes current, while later ones
    // leave the selection alone.
    const bool wasEmpty = count() == 0;
    m_listBox->insertItem(text, index);
    if (wasEmpty)
        setCurrentItem(0);
    updateGeometry();
}

void Q3ComboBox::insertStringList(const QStringList &texts, int index)
{
    const bool wasEmpty = count() == 0;
    m_listBox->insertStringList(texts, index);
    // The given list may itself be empty, and then there is no entry to select.
    if (wasEmpty && count() > 0)
        setCurrentItem(0);
    updateGeometry();
}

void Q3ComboBox::removeItem(int index)
{
    m_listBox->removeItem(index);
    update();
}

void Q3ComboBox::clear()
{
    m_listBox->clear();
    if (m_lineEdit)
        m_lineEdit->clear();
    update();
}

QString Q3ComboBox::text(int index) const
{
    return m_listBox->text(index);
}

int Q3ComboBox::currentItem() const
{
    return m_listBox->currentItem();
}

QString Q3ComboBox::currentText() const
{
    // Typed text need not match an entry, so it can differ from the text of the current row.
    if (m_lineEdit)
        return m_lineEdit->text();
    return m_listBox->currentText();
}

void Q3ComboBox::setCurrentItem(int index)
{
    if (index < 0 || index >= count())
        return;
    // Without the blocker, a highlighted signal caused by this move while the list is open would
    // be passed on as the user's browsing.
    const QSignalBlocker quiet(m_listBox);
    m_listBox->setCurrentItem(index);
    if (m_lineEdit)
        m_lineEdit->setText(text(index));
    update();
}

void Q3ComboBox::setEditText(const QString &text)
{
    if (m_lineEdit) {
        m_lineEdit->setText(text);
        m_lineEdit->selectAll();
    }
}

bool Q3ComboBox::popupShown() const
{
    return m_listBox->isVisible();
}

void Q3ComboBox::popup()
{
    if (count() == 0)
        return;
    const int frame = 2 * m_listBox->frameWidth();
    // With a limit of 10 and 25 entries, the first ten rows give the height, and room for a
    // vertical scroll bar is added to the width below.
    const int rows = qMin(count(), m_sizeLimit);
    int height = frame;
    for (int row = 0; row < rows; ++row)
        height += m_listBox->itemHeight(row);
    int width = m_listBox->maxItemWidth() + frame;
    if (count() > rows)
        width += m_listBox->verticalScrollBar()->sizeHint().width();
    width = qMax(width, this->width());

    QPoint at = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        width = qMin(width, available.width());
        // The list goes above the box only if it would pass the bottom of the screen and fits
        // above. With the box at 900, 30 high, a list of 200 and a screen from 0 to 1039, it would
        // end at 1130 below, so it opens at 700. If neither side has room it stays below.
        if (at.y() + height > available.bottom() && mapToGlobal(QPoint()).y() - height >= available.top())
            at.setY(mapToGlobal(QPoint()).y() - height);
        at.setX(qBound(available.left(), at.x(), available.right() - width));
    }
    m_listBox->setGeometry(QRect(at, QSize(width, height)));
    m_listBox->show();
    m_listBox->raise();
    m_listBox->setFocus();
    // Comes last because which rows are visible depends on the size just set.
    m_listBox->ensureCurrentVisible();
}

void Q3ComboBox::hidePopup()
{
    m_listBox->hide();
}

void Q3ComboBox::choose(int index)
{
    // Closed before the signals go out, so a slot that opens a dialog does not run under an open
    // popup. An invalid index, such as -1 for no current row, only closes the list.
    hidePopup();
    if (index < 0 || index >= count())
        return;
    setCurrentItem(index);
    emit activated(index);
    emit activated(text(index));
}

void Q3ComboBox::listHighlighted(int index)
{
    // Only the user's browsing of the open list; setCurrentItem is silent.
    if (!popupShown() || index < 0)
        return;
    emit highlighted(index);
    emit highlighted(text(index));
}

bool Q3ComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_listBox || watched == m_listBox->viewport())
        && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hidePopup();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Accepting the row that is already current still emits activated.
            choose(m_listBox->currentItem());
            return true;
        default:
            break;
        }
    }
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // These keys work the box, and returning true keeps them from the line edit; other keys go
        // on to it for typing.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_F4) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Q3ComboBox::initStyleOption(QStyleOptionComboBox *option) const
{
    option->initFrom(this);
    option->editable = editable();
    option->frame = true;
    // An editable box leaves this empty, since the line edit shows the text itself.
    option->currentText = editable() ? QString() : m_listBox->currentText();
    option->subControls = QStyle::SC_All;
    if (popupShown())
        option->state |= QStyle::State_On;
}

void Q3ComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (!editable())
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void Q3ComboBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLineEdit();
}

void Q3ComboBox::placeLineEdit()
{
    // resizeEvent comes here for read-only boxes too, which have no line edit to place.
    if (!m_lineEdit)
        return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_lineEdit->setGeometry(
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void Q3ComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (popupShown())
        hidePopup();
    else
        popup();
}

void Q3ComboBox::keyPressEvent(QKeyEvent *event)
{
    const int current = currentItem();
    switch (event->key()) {
    case Qt::Key_F4:
        popup();
        return;
    case Qt::Key_Up:
        // Alt opens the list; without it the previous entry is chosen at once, with its signals.
        // On the first entry nothing happens, and the key is still used up.
        if (event->modifiers() & Qt::AltModifier)
            popup();
        else if (current > 0)
            choose(current - 1);
        return;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier)
            popup();
        else if (current + 1 < count())
            choose(current + 1);
        return;
    case Qt::Key_Space:
        // In an editable box a space is text, so it does not open the list.
        if (!editable()) {
            popup();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

QSize Q3ComboBox::sizeHint() const
{
    // Wide enough for a typical entry; measuring every row would make a
    // box of many self-painting rows slow to lay out.
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Twenty letters x in the box's font give the contents width, to which the style adds its
    // frame and arrow.
    const QSize contents(metrics.horizontalAdvance(QLatin1Char('x')) * 20, metrics.height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

QSize Q3ComboBox::minimumSizeHint() const
{
    return sizeHint();
}
