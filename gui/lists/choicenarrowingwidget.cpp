/*
 * Narrows a list while the user types: a change in the search field runs the match iterator again,
 * refills the list and picks its current row. Keyboard focus stays in the field, so the arrow
 * keys, Enter and Tab work on the list from there, through keyPressEvent and the event filter.
 * Clicks and Enter both end in itemClicked, which is empty here and left to derived classes. The
 * free functions at the end hold the row movement and work on whatever list and field they are
 * given.
 */
#include "gui/lists/choicenarrowingwidget.h"

#include "gui/activemenu.h"
#include "gui/lists/match.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"

#include <QDialog>
#include <QKeyEvent>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int MostRowsShown = 20;
constexpr ZorvanLinearGradient::Fill NoMatchFill = 1 | ZorvanLinearGradient::AllBorders;
} // namespace

ChoiceNarrowingWidget::ChoiceNarrowingWidget(MatchIterator *iterator, QWidget *parent,
                                             const char *name, Qt::WindowFlags flags, bool popup)
    : ZorvanFrame(parent, name, flags), m_iterator(iterator), m_popup(popup)
{
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    m_searchBox = new SearchBox(this, nullptr,
                                popup ? SearchBox::CloseButton : SearchBox::ClearButton);
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setHintWhileFocused(true);
    m_lineEdit->installEventFilter(this);

    m_listBox = new ZorvanListBox(this);
    m_listBox->setFitToContents(false);
    // Clicking a row must not take the focus from the search field, or typing would stop narrowing
    // the list.
    m_listBox->setFocusPolicy(Qt::NoFocus);
    if (popup) {
        m_listBox->setFrameStyle(QFrame::NoFrame);
        m_listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_listBox->hide();
    } else {
        m_listBox->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_listBox->setLineWidth(1);
    }

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(popup ? 4 : 0, popup ? 4 : 0, popup ? 4 : 0, popup ? 4 : 0);
    m_layout->setSpacing(popup ? 0 : 5);
    m_layout->addWidget(m_searchBox, 0, Qt::AlignTop);
    m_layout->addWidget(m_listBox);

    connect(m_lineEdit, &QLineEdit::textChanged, this, &ChoiceNarrowingWidget::textChanged);
    if (popup) {
        connect(m_searchBox, &SearchBox::closeClicked, this, &ChoiceNarrowingWidget::close);
        connect(m_listBox, &Q3ListBox::onItem, this, &ChoiceNarrowingWidget::listBoxOnItem);
    }
    connect(m_listBox, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked), this,
            &ChoiceNarrowingWidget::itemClicked);
    setFocusProxy(m_lineEdit);
    // Construction does not fill the list. That takes a text change or a call of refreshMatches,
    // which clears this status or replaces it with noMatchText.
    m_lineEdit->setStatusText(QStringLiteral("Working"));
}

// Defined here because the header only forward-declares MatchIterator, and unique_ptr needs the
// complete type to delete it.
ChoiceNarrowingWidget::~ChoiceNarrowingWidget() = default;

void ChoiceNarrowingWidget::textChanged()
{
    refreshMatches(true);
}

// Without an iterator the list ends up empty, while the height and the status stay as they were.
// With duplicates off, the first entry of each text is kept and later ones are skipped.
void ChoiceNarrowingWidget::refreshMatches(bool allowDuplicates)
{
    const QString searchText = m_lineEdit->text().toLower().simplified();
    m_listBox->clear();
    if (!m_iterator)
        return;
    QSet<QString> listed;
    int current = -1;
    const QList<Match> matches = m_iterator->matches(searchText);
    for (const Match &match : matches) {
        if (!allowDuplicates) {
            if (listed.contains(match.text))
                continue;
            listed.insert(match.text);
        }
        auto *item = new MatchListBoxItem(match);
        item->setCustomHighlighting(false);
        m_listBox->insertItem(item);
        // The first entry that begins with the search text becomes current, and row 0 if there is
        // none.
        if (current < 0 && match.text.startsWith(searchText))
            current = m_listBox->count() - 1;
    }
    if (current < 0 && m_listBox->count() > 0)
        current = 0;

    // 35 matches with rows 16 pixels high give 20 rows and a listHeight of 320; the others are
    // reached by scrolling. Row 0 stands for the height of every row, and is not asked for when
    // the list is empty.
    const int rows = std::min(m_listBox->count(), MostRowsShown);
    const int listHeight = rows > 0 ? rows * m_listBox->item(0)->height(m_listBox) : 0;
    if (m_popup)
        m_listBox->setFixedHeight(listHeight + 1);
    if (current >= 0)
        m_listBox->setCurrentItem(current);
    m_listBox->ensureCurrentVisible();
    // A popup has a fixed height, so it must be set again whenever the number of rows changes. An
    // embedded chooser leaves its height to the layout.
    if (m_popup) {
        const QMargins margins = m_layout->contentsMargins();
        setFixedHeight(m_searchBox->sizeHint().height() + margins.top() + margins.bottom()
                       + listHeight);
    }

    if (m_listBox->count() > 0) {
        if (m_popup)
            m_listBox->show();
        m_lineEdit->setStatusText(QString());
    } else {
        if (m_popup)
            m_listBox->hide();
        m_lineEdit->setStatus(noMatchText, NoMatchFill, NoMatchFill);
    }
}

// The count comes back whether or not the text was found, so it says nothing about success. When
// it is not found, the current row stays.
int ChoiceNarrowingWidget::setSelected(const QString &text)
{
    int found = -1;
    for (int i = 0; i < m_listBox->count(); ++i) {
        if (auto *item = dynamic_cast<MatchListBoxItem *>(m_listBox->item(i));
            item && item->match().text == text)
            found = i;
    }
    if (found >= 0)
        m_listBox->setCurrentItem(found);
    return m_listBox->count();
}

void ChoiceNarrowingWidget::matchActivated(int index)
{
    itemClicked(m_listBox->item(index));
}

// Q3ListBox emits clicked with a null item when the click misses the rows, so an override has to
// check its argument.
void ChoiceNarrowingWidget::itemClicked(Q3ListBoxItem *)
{
}

void ChoiceNarrowingWidget::syncItem(int)
{
}

void ChoiceNarrowingWidget::listBoxOnItem(Q3ListBoxItem *item)
{
    if (dynamic_cast<MatchListBoxItem *>(item))
        m_listBox->setCurrentItem(item);
}

void ChoiceNarrowingWidget::close()
{
    ZorvanFrame::close();
    if (parentWidget() && parentWidget()->inherits("Q3PopupMenu"))
        ActiveMenu::hide();
}

// Receives the keys that the field leaves unhandled, since Qt passes an ignored key to the parent
// widget. Keys ignored here travel on in the same way.
void ChoiceNarrowingWidget::keyPressEvent(QKeyEvent *event)
{
    if (moveListRow(m_listBox, m_lineEdit, event))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Nothing to choose in an empty list.
        if (Q3ListBoxItem *item = m_listBox->item(m_listBox->currentItem()))
            itemClicked(item);
        break;
    case Qt::Key_Alt:
        if (m_popup)
            close();
        else
            event->ignore();
        break;
    default:
        event->ignore();
        break;
    }
}

// Tab has to be caught before the field sees it, because QWidget::event turns it into a focus
// change ahead of keyPressEvent. Escape returns false, so the field still gets that key after the
// chooser has closed.
bool ChoiceNarrowingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit || event->type() != QEvent::KeyPress)
        return ZorvanFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape && m_popup) {
        close();
        return false;
    }
    const int count = m_listBox->count();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    // In a dialog Tab goes on to the next control; a chooser of its own (a
    // popup, a menu's) steps through its entries with it.
    if (qobject_cast<QDialog *>(window()))
        return false;
    // An empty list has nothing to step to; the key is still the chooser's.
    if (count == 0)
        return true;
    const int next = tabWrappedRow(m_listBox->currentItem(), count, key == Qt::Key_Tab);
    m_listBox->setCurrentItem(next);
    // Tab reports the new row to derived choosers; the arrow keys in moveListRow change the row
    // without this call.
    syncItem(next);
    return true;
}

// QWidget::close is not virtual, so the call below does not reach ChoiceNarrowingWidget::close,
// and the menu has to be hidden here as well.
void closeWidgetAndPopup(QWidget *widget)
{
    widget->close();
    if (widget->parentWidget() && widget->parentWidget()->inherits("Q3PopupMenu"))
        ActiveMenu::hide();
}

bool isListNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool moveListRow(ZorvanListBox *list, ZorvanLineEdit *field, const QKeyEvent *event)
{
    const int key = event->key();
    if (!isListNavigationKey(key))
        return false;
    field->setStatusText(QString());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int current = list->currentItem();
    const int count = list->count();
    int row = -1;
    switch (key) {
    case Qt::Key_Up:
        row = current - 1;
        break;
    case Qt::Key_Down:
        row = current + 1;
        break;
    case Qt::Key_Home:
        if (ctrl || !field->hasFocus())
            row = 0;
        break;
    case Qt::Key_End:
        if (ctrl || !field->hasFocus())
            row = count - 1;
        break;
    case Qt::Key_PageDown:
        listBoxPageDown(list);
        return true;
    default:
        listBoxPageUp(list);
        return true;
    }
    // Up and Down stop at the ends: with 5 rows, Down from row 4 asks for row 5 and nothing moves.
    // A plain Home or End in a focused field leaves row at -1, which is dropped too, yet the key
    // counts as handled.
    if (row >= 0 && row < count)
        list->setCurrentItem(row);
    return true;
}

// With 3 rows, forward from 2 gives 0 and backward from 0 gives 2. With no current row (-1),
// forward gives 0 and backward 2. The count must be above zero, as no row is valid otherwise.
int tabWrappedRow(int current, int count, bool forward)
{
    if (forward)
        return current + 1 >= count ? 0 : current + 1;
    return current <= 0 ? count - 1 : current - 1;
}

