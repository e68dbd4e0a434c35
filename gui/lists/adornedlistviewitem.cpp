/*
 * Puts editors on a list row: a line edit, a button, or both over column 1, and a popup below the
 * row to choose from. The create functions make the widgets as children of the viewport, and each
 * paintCell moves them to where the row now is. The button calls editProperty; a popup's choice or
 * typed text arrives at setValue, and these functions do nothing in this class. The row is also
 * the event filter of its editors and popups, and m_entered and m_swallowPress carry the state of
 * a mouse gesture from one event to the next.
 */
#include "gui/lists/adornedlistviewitem.h"

#include "gui/lists/zorvanlistbox.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listview.h"
#include "gui/zorvanlineedit.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QApplication>
#include <QBitmap>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// Shared by all rows. While it is null, openTargetSelector does nothing.
AdornedListViewItem::TargetSelectorFactory targetSelectorFactory = nullptr;

// A small two-colour picture: "#" transparent, "." black.
QIcon iconFromRows(const QStringList &rows)
{
    // The first row sets the width, so the list must not be empty and no row may be longer than
    // the first.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixelColor(x, y, rows[y][x] == u'.' ? QColor(Qt::black) : QColor(Qt::transparent));
    return QIcon(QPixmap::fromImage(image));
}

const QIcon &dropDownIcon()
{
    // Made on the first call rather than at load time, because a QPixmap needs the application
    // object to exist.
    static const QIcon icon = iconFromRows({ "##......##", "###....###", "####..####" });
    return icon;
}

const QIcon &ellipsisIcon()
{
    static const QIcon icon = iconFromRows({ "..##..##..", "..##..##.." });
    return icon;
}

void deleteLaterAndForget(QPointer<QWidget> widget)
{
    // The pointer is null if the viewport has already deleted its child. Deletion is deferred
    // because this can run while the widget is still handling an event.
    if (widget)
        widget->deleteLater();
}

} // namespace

void AdornedListViewItem::setTargetSelectorFactory(TargetSelectorFactory factory)
{
    targetSelectorFactory = factory;
}

AdornedListViewItem::AdornedListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{
}

AdornedListViewItem::AdornedListViewItem(Q3ListView *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{
}

AdornedListViewItem::~AdornedListViewItem()
{
    // An open popup filters its events through this row: close it first, so
    // that it never filters into a deleted row.
    closePopups();
    deleteLaterAndForget(m_editButton.data());
    deleteLaterAndForget(m_lineEdit.data());
}

void AdornedListViewItem::showAdornments()
{
}

void AdornedListViewItem::hideAdornments()
{
    deleteLaterAndForget(m_editButton.data());
    deleteLaterAndForget(m_lineEdit.data());
    // Cleared at once, so that layoutAdornments and eventFilter stop using widgets that are still
    // waiting to be deleted.
    m_editButton = nullptr;
    m_lineEdit = nullptr;
}

void AdornedListViewItem::focusEditor()
{
    if (m_lineEdit)
        m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void AdornedListViewItem::setValue()
{
}

void AdornedListViewItem::setValue(const QString &)
{
}

void AdornedListViewItem::editProperty()
{
}

QToolButton *AdornedListViewItem::makeEditButton(bool dropDown)
{
    auto *button = new QToolButton(listView()->viewport());
    button->setObjectName(QStringLiteral("edit-toolbutton:flat"));
    // A starting size only; layoutAdornments fits the button to the row's height.
    button->setFixedSize(14, 14);
    // Part of its cell: Tab goes from the grid to the dialog's next control.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(dropDown ? dropDownIcon() : ellipsisIcon());
    m_editButton = button;
    return button;
}

void AdornedListViewItem::createDropDownButton()
{
    QToolButton *button = makeEditButton(true);
    // Reacts to the press, not the click, so that one press, drag and release can open the list
    // and pick an entry. The filter on the button is needed for m_swallowPress.
    connect(button, &QToolButton::pressed, this, &AdornedListViewItem::editProperty);
    button->installEventFilter(this);
}

void AdornedListViewItem::createEllipsisButton()
{
    QToolButton *button = makeEditButton(false);
    connect(button, &QToolButton::clicked, this, &AdornedListViewItem::editProperty);
}

void AdornedListViewItem::createLineEdit()
{
    m_lineEdit = new ZorvanLineEdit(listView()->viewport(), "edit-lineedit:flat");
    // A click gives it the focus but Tab does not, as with the button.
    m_lineEdit->setFocusPolicy(Qt::ClickFocus);
    m_lineEdit->installEventFilter(this);
}

void AdornedListViewItem::createLineEditWithButton()
{
    createLineEdit();
    // Emitted for each change, including a text set by code, so setting the text after this point
    // also calls setValue.
    connect(m_lineEdit.data(), &QLineEdit::textChanged, this,
            qOverload<const QString &>(&AdornedListViewItem::setValue));
    createEllipsisButton();
}

// Runs from paintCell, so the editors follow scrolling and changed column widths without any
// signal of their own.
void AdornedListViewItem::layoutAdornments()
{
    Q3ListView *view = listView();
    if ((!m_lineEdit && !m_editButton) || !view || !view->isVisible())
        return;
    QRect row = view->itemRect(this);
    // An empty rectangle is taken as a row out of view, so the list is scrolled to it and asked
    // again.
    if (row.isEmpty()) {
        view->ensureItemVisible(this);
        row = view->itemRect(this);
    }
    // The editors sit on the viewport, so they are placed in its
    // coordinates: column 1, the button at its right end.
    const int left = view->header()->sectionSize(0) + 2 - view->contentsX();
    const int right = left + view->header()->sectionSize(1);
    const int top = row.top();
    const int rowHeight = row.height() - 1;
    int width = right - left + 1;
    if (m_editButton) {
        const int side = rowHeight + 2;
        m_editButton->setFixedSize(side, side);
        m_editButton->move(left + width - side - 2, top - 1);
        m_editButton->show();
        m_editButton->raise();
        width -= side;
    }
    if (m_lineEdit) {
        m_lineEdit->setFixedHeight(rowHeight);
        m_lineEdit->setFixedWidth(width);
        m_lineEdit->move(left, top);
        m_lineEdit->show();
    }
}

void AdornedListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column,
                                    int width, int alignment)
{
    layoutAdornments();
    ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
}

// Must run before the popup is shown. The popup is a window of its own, so the corner goes from
// viewport to list to screen coordinates. Adding the first column's width and taking off
// row.left() puts it under column 1.
void AdornedListViewItem::placePopup(QWidget *popup)
{
    Q3ListView *view = listView();
    popup->installEventFilter(this);
    popup->setFixedWidth(view->header()->sectionSize(1) + 1);
    const QRect row = view->itemRect(this);
    QPoint corner = view->viewport()->mapTo(view, row.bottomLeft());
    corner.rx() += view->header()->sectionSize(0) - row.left();
    popup->move(view->mapToGlobal(corner));
}

void AdornedListViewItem::openListBox(const QStringList &entries, int current)
{
    // The pointer has not been over the new popup yet; filterPopupEvent uses this to tell the
    // release that belongs to the opening press from a later one.
    m_entered = false;
    auto *box = new ZorvanListBox(listView(), nullptr, Qt::Popup);
    m_listBox = box;
    box->insertStringList(entries);
    box->setCurrentItem(current);
    box->setSelected(current, true);
    box->setTakesReturn(true);
    placePopup(box);
    // Mouse events of a scroll area arrive at its viewport, keys at the box itself, so both are
    // filtered.
    box->viewport()->installEventFilter(this);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setMouseTracking(true);
    box->show();
    box->setFocus();
    // Connected last, so nothing emitted during the set-up reaches setValue.
    connect(box, qOverload<const QString &>(&Q3ListBox::selected), this,
            qOverload<>(&AdornedListViewItem::setValue));
}

// A null value, or one without a property class, gives the selector empty lists. The factory may
// return null, and then no popup opens.
void AdornedListViewItem::openTargetSelector(const PropertyValue *value, const QString &text)
{
    if (!targetSelectorFactory)
        return;
    m_entered = false;
    const PropertyClass *propertyClass = value ? value->propertyClass() : nullptr;
    const QStringList choices = propertyClass ? propertyClass->enumerates() : QStringList();
    const QStringList notes = propertyClass ? propertyClass->enumerateNotes() : QStringList();
    QWidget *selector = targetSelectorFactory(choices, notes, listView(), text);
    if (!selector)
        return;
    m_targetSelector = selector;
    placePopup(selector);
    if (auto *frame = qobject_cast<QFrame *>(selector)) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    }
    selector->ensurePolished();
    selector->show();
    selector->setFocus();
    // The selector's class lives above this level, so its signal is
    // reached by name.
    connect(selector, SIGNAL(selected(QString)), this, SLOT(setValue()));
}

void AdornedListViewItem::closeListBox()
{
    if (!m_listBox)
        return;
    ZorvanListBox *box = m_listBox;
    // Forgotten before it is hidden, so that a nested call caused by hiding returns at once. The
    // box is deleted later because filterPopupEvent can close it in the middle of one of its own
    // events.
    m_listBox = nullptr;
    box->removeEventFilter(this);
    box->viewport()->removeEventFilter(this);
    box->hide();
    box->deleteLater();
    // The button was pressed to open the popup, and its pressed look has to end with it.
    if (m_editButton)
        m_editButton->setDown(false);
}

void AdornedListViewItem::closeTargetSelector()
{
    if (!m_targetSelector)
        return;
    QWidget *selector = m_targetSelector;
    // Same order as in closeListBox, for the same reasons.
    m_targetSelector = nullptr;
    selector->removeEventFilter(this);
    selector->hide();
    selector->deleteLater();
    if (m_editButton)
        m_editButton->setDown(false);
}

void AdornedListViewItem::closePopups()
{
    closeListBox();
    closeTargetSelector();
}

bool AdornedListViewItem::eventFilter(QObject *watched, QEvent *event)
{
    if (m_editButton && watched == m_editButton.data()) {
        // Set when a press on the button has just closed the popup. If that press is then
        // delivered to the button too, it is dropped here, or it would open the popup again.
        if (event->type() == QEvent::MouseButtonPress && m_swallowPress) {
            m_swallowPress = false;
            return true;
        }
        return false;
    }
    if (m_lineEdit && watched == m_lineEdit.data()) {
        // Return ends the edit in the cell (what was typed is stored as it
        // is typed) and gives the focus back to the list; it does not go on
        // to the dialog, whose default button would close it.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (Q3ListView *view = listView())
                    view->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        return false;
    }
    if (m_listBox && (watched == m_listBox.data() || watched == m_listBox->viewport()))
        return filterPopupEvent(m_listBox, watched, event);
    if (m_targetSelector && watched == m_targetSelector.data())
        return filterPopupEvent(m_targetSelector, watched, event);
    return QObject::eventFilter(watched, event);
}

// Handles the mouse and Escape for either popup. Returning true keeps the event from the popup.
// Positions are compared in screen coordinates because watched can be the viewport rather than the
// popup.
bool AdornedListViewItem::filterPopupEvent(QWidget *popup, QObject *watched, QEvent *event)
{
    auto *watchedWidget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(global)))
            return false;
        // Noted before closing; a press anywhere else outside the popup clears the flag.
        m_swallowPress = m_editButton && m_editButton->isVisible()
                && m_editButton->rect().contains(m_editButton->mapFromGlobal(global));
        closePopups();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(global))) {
            // Press, drag and release picks the entry under the pointer.
            QMouseEvent doubleClick(QEvent::MouseButtonDblClick, mouse->position(),
                                    mouse->globalPosition(), mouse->button(), mouse->buttons(),
                                    mouse->modifiers());
            // The sent event passes through this filter again, where a double click inside the
            // popup is let through. The choice may close the popup, so nothing here uses it
            // afterwards.
            QCoreApplication::sendEvent(watchedWidget, &doubleClick);
            return true;
        }
        // A release outside before the pointer has entered belongs to the press that opened the
        // popup, so the popup stays open.
        if (m_entered)
            closePopups();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_entered) {
            // Moves with a button held go on unchanged. This also stops the recursion, since the
            // event sent below claims the left button and comes back through here.
            if (mouse->buttons() != Qt::NoButton)
                return false;
            if (m_listBox && watched == m_listBox->viewport()) {
                // The list box gets a plain hover as a move with the left button held, so it
                // treats it like a drag over its entries.
                QMouseEvent held(QEvent::MouseMove, mouse->position(), mouse->globalPosition(),
                                 Qt::NoButton, Qt::LeftButton, mouse->modifiers());
                QCoreApplication::sendEvent(watchedWidget, &held);
                return true;
            }
            return false;
        }
        // The first move inside only sets the flag; resending starts with the next one.
        if (popup->rect().contains(popup->mapFromGlobal(mouse->globalPosition().toPoint())))
            m_entered = true;
        return false;
    }
    case QEvent::KeyPress:
        // Escape closes the popup without calling setValue; other keys go on to the popup.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            closePopups();
            return true;
        }
        return false;
    default:
        return false;
    }
}
