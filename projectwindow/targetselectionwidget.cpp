/*
 * Shows a searchable list of names under group titles and reports the one chosen. The constructor
 * only stores the entries and connects the signals; the list stays empty until refreshMatches
 * runs, called by the owner to begin with and by textChanged on each change of the search text.
 * Key presses in the search field pass through eventFilter first, and those left over can reach
 * keyPressEvent. The m_selectOnHover flag separates the popup, which closes on a choice, from a
 * chooser inside a dialog, which stays open. A title row is not a choice, so handlers test isTitle
 * before using a row.
 */
#include "projectwindow/targetselectionwidget.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/listboxtitle.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/widgetseparator.h"
#include "gui/zorvanlineedit.h"

#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr ZorvanLinearGradient::Fill TargetselectionwidgetNoMatchFill = 1 | ZorvanLinearGradient::AllBorders;

QWidget *makeTargetSelector(const QStringList &choices, const QStringList &notes,
                            QWidget *parent, const QString &text)
{
    // A framed popup sized to its rows, with the notes as group titles. It has to be filled here
    // because the constructor lists nothing.
    auto *selector = new TargetSelectionWidget(true, true, true, false, choices, notes, parent,
                                               nullptr, Qt::Popup);
    selector->refreshMatches(text);
    return selector;
}

// Adorned rows sit below this level and reach the selector through this.
[[maybe_unused]] const bool factoryInstalled = [] {
    // Runs while static objects are initialised, so the factory is set without a call from
    // elsewhere.
    AdornedListViewItem::setTargetSelectorFactory(&makeTargetSelector);
    return true;
}();

// A device row: a blank, the name, and the device picture.
class TargetRow : public Q3ListBoxPixmap
{
public:
    // The name X100 becomes the text " X100", so code that reads a row simplifies it first.
    // Without a picture the row gets an empty pixmap.
    explicit TargetRow(const QString &name)
        : Q3ListBoxPixmap(targetDevicePixmap() ? *targetDevicePixmap() : QPixmap(),
                          QLatin1Char(' ') + name)
    {
    }
};

} // namespace

TargetSelectionWidget::TargetSelectionWidget(bool framed, bool fitHeight, bool selectOnHover,
                                             bool plainList, const QStringList &names,
                                             const QStringList &groups, QWidget *parent,
                                             const char *name, Qt::WindowFlags flags)
    : ZorvanFrame(parent, name, flags)
    , m_fitHeight(fitHeight)
    , m_selectOnHover(selectOnHover)
    , m_plainList(plainList)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    if (framed) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

    m_searchBox = new SearchBox(this, nullptr,
                                selectOnHover ? SearchBox::CloseButton : SearchBox::ClearButton);
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setHintText(QStringLiteral("Search"));
    // Lets eventFilter see Tab and Escape before the line edit does.
    m_lineEdit->installEventFilter(this);
    if (framed)
        m_searchBox->setFrameStyle(QFrame::NoFrame);

    m_listBox = new ZorvanListBox(this);
    m_listBox->setFitToContents(false);
    m_listBox->setFrameStyle(QFrame::NoFrame);
    m_listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!plainList) {
        // The keys reach the list through the search field and this widget.
        m_listBox->setFocusPolicy(Qt::NoFocus);
        m_listBox->hide();
    }

    m_layout = new QVBoxLayout(this);
    if (plainList) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        m_layout->addWidget(m_searchBox);
        m_separator = new WidgetSeparator(WidgetSeparator::Horizontal, 1, this);
        m_layout->addWidget(m_separator);
        m_layout->addWidget(m_listBox);
    } else {
        m_layout->setContentsMargins(1, 1, 1, 1);
        m_layout->setSpacing(framed ? 0 : 2);
        m_layout->addWidget(m_searchBox, 0, Qt::AlignTop);
        if (framed) {
            m_separator = new WidgetSeparator(WidgetSeparator::Horizontal, 1, this);
            m_layout->addWidget(m_separator);
        }
        m_layout->addWidget(m_listBox, 100, Qt::AlignTop);
        // The stretch takes up the spare height below the list when the widget is not shrunk to
        // its rows.
        if (!fitHeight)
            m_layout->addStretch(100);
    }

    connect(m_lineEdit, &QLineEdit::textChanged, this, &TargetSelectionWidget::textChanged);
    connect(m_searchBox, &SearchBox::closeClicked, this, &TargetSelectionWidget::close);
    if (selectOnHover) {
        // A popup chooses on a single click, so double clicks are connected only where a click
        // just marks the row.
        connect(m_listBox, &Q3ListBox::onItem, this, &TargetSelectionWidget::listBoxOnItem);
    } else {
        connect(m_listBox, &Q3ListBox::doubleClicked, this,
                &TargetSelectionWidget::itemDoubleClicked);
        if (plainList) {
            m_listBox->setTakesReturn(true);
            connect(m_listBox, &Q3ListBox::returnPressed, this,
                    qOverload<Q3ListBoxItem *>(&TargetSelectionWidget::returnPressed));
        }
    }
    connect(m_listBox, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked), this,
            &TargetSelectionWidget::itemClicked);

    // Focus given to the chooser goes to the search field, so typing narrows the list at once.
    setFocusProxy(m_lineEdit);
    m_lineEdit->setStatusText(QStringLiteral("Working"));

    m_entries.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        m_entries.append({ i < groups.size() ? groups.at(i) : QString(), names.at(i) });
}

bool TargetSelectionWidget::isTitle(const Q3ListBoxItem *row)
{
    return dynamic_cast<const ListBoxTitle *>(row) != nullptr;
}

QString TargetSelectionWidget::currentName() const
{
    const Q3ListBoxItem *row = m_listBox->item(m_listBox->currentItem());
    if (!row || isTitle(row))
        return QString();
    return row->text().simplified();
}

void TargetSelectionWidget::textChanged()
{
    // No row is preferred while typing, so the first match becomes current after each change.
    refreshMatches(QString());
}

void TargetSelectionWidget::refreshMatches(const QString &preferred)
{
    const QString search = m_lineEdit->text().toLower().simplified();
    m_listBox->clear();

    QList<QPair<QString, QString>> matches;
    for (const auto &entry : std::as_const(m_entries))
        if (entry.second.toLower().contains(search))
            matches.append(entry);
    // Groups by their lower-cased text; an empty group sorts first, so the
    // ungrouped names come before every title.
    std::stable_sort(matches.begin(), matches.end(), [](const auto &a, const auto &b) {
        return a.first.toLower() < b.first.toLower();
    });

    QStringList groupNames;
    const auto flushGroup = [&] {
        // Sorts by character code, so "Z1" comes before "a1".
        std::sort(groupNames.begin(), groupNames.end());
        for (const QString &name : std::as_const(groupNames))
            m_listBox->insertItem(new TargetRow(name));
        groupNames.clear();
    };
    // Starts empty, so ungrouped names get no title. The entries (B, x2), (no group, y1) and (b,
    // x1) are listed as y1, the title B, x1, x2: groups that differ only in letter case share one
    // title, spelled as in the first match because the sort is stable.
    QString group;
    for (const auto &match : std::as_const(matches)) {
        if (match.first.toLower() != group.toLower()) {
            flushGroup();
            auto *title = new ListBoxTitle(match.first);
            title->setSelectable(false);
            m_listBox->insertItem(title);
            group = match.first;
        }
        groupNames.append(match.second);
    }
    flushGroup();

    const int count = m_listBox->count();
    int current = -1;
    const QString wanted = preferred.simplified();
    // An exact match beats a partial one higher up: for "M4" the row M4 is taken although LM4
    // stands above it. Once current is set, the later loops do not run.
    if (!wanted.isEmpty()) {
        for (int i = 0; i < count && current < 0; ++i)
            if (!isTitle(m_listBox->item(i)) && m_listBox->text(i).simplified() == wanted)
                current = i;
        for (int i = 0; i < count && current < 0; ++i)
            if (!isTitle(m_listBox->item(i))
                && m_listBox->text(i).contains(wanted, Qt::CaseInsensitive))
                current = i;
    }
    for (int i = 0; i < count && current < 0; ++i)
        if (!isTitle(m_listBox->item(i)))
            current = i;
    if (current >= 0)
        m_listBox->setCurrentItem(current);

    if (!m_plainList) {
        // Row 0 sets the height for all rows: with the default limit of 20, 50 matches at 18
        // pixels make a list 360 pixels high. Without matches rows is 0 and item(0) is not
        // touched.
        const int rows = std::min(count, m_maxVisibleRows);
        const int listHeight = rows > 0 ? rows * m_listBox->item(0)->height(m_listBox) : 0;
        m_listBox->setFixedHeight(listHeight);
        if (m_fitHeight) {
            const QMargins margins = m_layout->contentsMargins();
            setFixedHeight(m_searchBox->sizeHint().height() + margins.top() + margins.bottom()
                           + (m_separator ? m_separator->sizeHint().height() : 0) + listHeight);
        }
    }
    // Done after the resizing, since the height decides which rows are in view.
    m_listBox->ensureCurrentVisible();

    if (count > 0) {
        m_listBox->show();
        m_lineEdit->setStatusText(QString());
    } else {
        if (!m_plainList)
            m_listBox->hide();
        m_lineEdit->setStatus(QStringLiteral("No match"), TargetselectionwidgetNoMatchFill, TargetselectionwidgetNoMatchFill);
    }
}

void TargetSelectionWidget::moveToSelectableRow(int index, int direction)
{
    const int count = m_listBox->count();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    const int step = direction <= 0 ? -1 : 1;
    // With the rows title, a, title, b, going down from a tests row 2, a title, and ends on b;
    // going up from a tests row 0, runs to -1 and leaves a current.
    while (index >= 0 && index < count && isTitle(m_listBox->item(index)))
        index += step;
    if (index < 0 || index >= count)
        return;
    m_listBox->setCurrentItem(index);
    m_listBox->ensureCurrentVisible();
}

void TargetSelectionWidget::closeOnChoice()
{
    if (m_selectOnHover)
        close();
}

void TargetSelectionWidget::matchActivated(int index)
{
    itemClicked(m_listBox->item(index));
}

void TargetSelectionWidget::itemClicked(Q3ListBoxItem *row)
{
    if (!row || isTitle(row))
        return;
    // The row and this widget are still used after closing, so close must not delete either at
    // once.
    closeOnChoice();
    m_choice = row->text().simplified();
    if (m_selectOnHover)
        emit selected(m_choice);
}

void TargetSelectionWidget::itemDoubleClicked(Q3ListBoxItem *row)
{
    if (!row || isTitle(row))
        return;
    closeOnChoice();
    // Simplified, so that the row's leading blank never reaches a value.
    m_choice = row->text().simplified();
    // Sent whatever the hover flag says, unlike in itemClicked: inside a dialog the double click
    // is what chooses.
    emit selected(m_choice);
    emit doubleClicked(m_choice);
}

// Connected only for a plain list; it reports through the signal of the same name and does not
// emit selected.
void TargetSelectionWidget::returnPressed(Q3ListBoxItem *row)
{
    if (!row || isTitle(row))
        return;
    m_choice = row->text().simplified();
    emit returnPressed(m_choice);
}

void TargetSelectionWidget::syncItem(int)
{
}

void TargetSelectionWidget::listBoxOnItem(Q3ListBoxItem *row)
{
    // Over a title, the row that was current stays current.
    if (row && !isTitle(row))
        m_listBox->setCurrentItem(row);
}

void TargetSelectionWidget::close()
{
    // This slot hides QWidget::close, which is not virtual, so a call through a QWidget pointer
    // would bypass it.
    closeWidgetAndPopup(this);
}

void TargetSelectionWidget::pageBy(int rows)
{
    const int count = m_listBox->count();
    if (count == 0)
        return;
    // View and current row move by the same page: with 50 rows, 10 visible, top 0 and current 3,
    // one page down gives top 10 and current 13. Both stop at the ends, and a page is at least one
    // row.
    const int page = std::max(1, m_listBox->numItemsVisible());
    const int top = std::clamp(m_listBox->topItem() + rows * page, 0, count - 1);
    m_listBox->setTopItem(top);
    const int current = std::clamp(m_listBox->currentItem() + rows * page, 0, count - 1);
    moveToSelectableRow(current, rows);
}

void TargetSelectionWidget::keyPressEvent(QKeyEvent *event)
{
    // A plain list handles its own keys; accepting the event keeps it from travelling on to the
    // parent.
    if (m_plainList) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (isListNavigationKey(key))
        m_lineEdit->setStatusText(QString());
    const int current = m_listBox->currentItem();
    const int count = m_listBox->count();
    switch (key) {
    case Qt::Key_Up:
        moveToSelectableRow(current - 1, -1);
        break;
    case Qt::Key_Down:
        moveToSelectableRow(current + 1, 1);
        break;
    case Qt::Key_Home:
        // While the search field has the focus, Home and End are left to its text cursor.
        if (!m_lineEdit->hasFocus())
            moveToSelectableRow(0, 1);
        break;
    case Qt::Key_End:
        if (!m_lineEdit->hasFocus())
            moveToSelectableRow(count - 1, -1);
        break;
    case Qt::Key_PageDown:
        pageBy(1);
        break;
    case Qt::Key_PageUp:
        pageBy(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        Q3ListBoxItem *row = m_listBox->item(current);
        // Inside a dialog this only records the choice; selected is emitted for the popup alone.
        if (row && !isTitle(row)) {
            closeOnChoice();
            m_choice = row->text().simplified();
            if (m_selectOnHover)
                emit selected(m_choice);
        }
        break;
    }
    case Qt::Key_Alt:
        if (m_selectOnHover)
            close();
        else
            event->ignore();
        break;
    default:
        event->ignore();
        break;
    }
}

bool TargetSelectionWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the search field go further, which also makes the cast below valid.
    if (m_plainList || watched != m_lineEdit || event->type() != QEvent::KeyPress)
        return ZorvanFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Only a popup closes on Escape: inside a dialog the key cancels the
    // dialog, and closing the chooser would leave an empty page behind.
    if (key == Qt::Key_Escape && m_selectOnHover) {
        close();
        return true;
    }
    // In a dialog Tab goes on to the next control; the chooser of a popup
    // steps through its entries with it.
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || qobject_cast<QDialog *>(window()))
        return false;
    const int count = m_listBox->count();
    if (count > 0) {
        const int next = tabWrappedRow(m_listBox->currentItem(), count, key == Qt::Key_Tab);
        m_listBox->setCurrentItem(next);
        m_listBox->ensureCurrentVisible();
        syncItem(next);
    }
    // Tab is swallowed even when there are no rows, so the focus stays in the search field.
    return true;
}
