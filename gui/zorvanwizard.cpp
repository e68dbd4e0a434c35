/*
 * Keeps an ordered list of page records beside a widget stack and drives title, buttons and
 * shortcuts from one current record. showPage() is the way onto a page: it raises the widget,
 * makes its record current, lays out the header and button row, applies the page's flags and emits
 * selected() last. back() and next() choose their target by the appropriate flags and then call
 * showPage(). Removal, whether asked for or noticed through the event filter, goes through
 * forgetPage(), so that records and stack stay in step.
 */
#include "gui/zorvanwizard.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3accel.h"
#include "gui/qt3/q3widgetstack.h"
#include "gui/zorvanframe.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// One page's record. The defaults suit a first page: no way back, a way on, no finish yet.
struct Page
{
    QWidget *widget = nullptr;
    QString title;
    bool backEnabled = false;
    bool nextEnabled = true;
    bool finishEnabled = false;
    bool appropriate = true;
    bool nextShownDisabled = false;
};

} // namespace

class ZorvanWizardPrivate
{
public:
    // Points at a record owned by pages. The records are held by pointer, so inserting or erasing
    // others does not move it. Null until a page is shown and after the current page is removed.
    Page *current = nullptr;
    Q3WidgetStack *stack = nullptr;
    std::vector<std::unique_ptr<Page>> pages;
    QLabel *titleLabel = nullptr;
    QToolButton *backArrow = nullptr;
    QPushButton *back = nullptr;
    QPushButton *next = nullptr;
    QPushButton *finish = nullptr;
    QPushButton *cancel = nullptr;
    Q3Accel *accel = nullptr;
    // Ids returned by insertItem(); they tell the two keys apart when one fires and switch each
    // key on and off with its button.
    int backKey = 0;
    int nextKey = 0;

    // Null for an unknown page. No record holds a null widget, so a null argument also finds
    // nothing.
    Page *find(const QWidget *widget) const
    {
        for (const auto &page : pages) {
            if (page->widget == widget)
                return page.get();
        }
        return nullptr;
    }
};

ZorvanWizard::ZorvanWizard(QWidget *parent, const char *name, bool modal,
                           const char *geometryName, const QSize &defaultSize,
                           Qt::WindowFlags flags)
    : ZorvanDialog(parent, name, modal, geometryName, defaultSize, flags),
      d(std::make_unique<ZorvanWizardPrivate>())
{
    QFrame *header = headerFrame();
    d->titleLabel = new QLabel(header);
    d->titleLabel->setObjectName(QStringLiteral("wizard-title-label"));
    // Measured before the font is enlarged below: a font of 16 pixels gives a minimum height of
    // 40.
    d->titleLabel->setMinimumHeight(int(2.5 * QFontInfo(d->titleLabel->font()).pixelSize()));
    QFont titleFont = d->titleLabel->font();
    // The fraction is cut: 10 points become 15, 9 points become 13.
    titleFont.setPointSize(int(titleFont.pointSizeF() * 1.5));
    d->titleLabel->setFont(titleFont);

    d->backArrow = new QToolButton(header);
    d->backArrow->setObjectName(QStringLiteral("wizard-back-no-background"));
    d->backArrow->setAutoRaise(true);
    QIcon arrow;
    arrow.addPixmap(*backPixmap(), QIcon::Normal);
    arrow.addPixmap(*backActivePixmap(), QIcon::Active);
    arrow.addPixmap(*backDisabledPixmap(), QIcon::Disabled);
    d->backArrow->setIcon(arrow);
    d->backArrow->setIconSize(backPixmap()->size());
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 8, 8, 8);
    headerLayout->addWidget(d->backArrow);
    headerLayout->addSpacing(6);
    headerLayout->addWidget(d->titleLabel, 100);

    d->stack = new Q3WidgetStack(mainFrame(), "wizard-widget-stack");
    auto *contentLayout = new QVBoxLayout(mainFrame());
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(d->stack, 10);
    // Lets eventFilter() notice a page that leaves the stack without a call to removePage().
    d->stack->installEventFilter(this);

    ZorvanFrame *buttons = buttonFrame(true);
    auto makeButton = [&](const char *objectName, const char *text) {
        auto *button = new QPushButton(tr(text), buttons);
        button->setObjectName(QString::fromLatin1(objectName));
        return button;
    };
    d->back = makeButton("wizard-back2", "Back");
    d->next = makeButton("wizard-next", "Next");
    d->finish = makeButton("wizard-finish", "Finish");
    d->cancel = makeButton("wizard-cancel", "Cancel");
    // Enter goes to the default button alone (see chooseDefaultButton), so
    // a button that has the focus does not take it over.
    for (QPushButton *button : {d->back, d->next, d->finish, d->cancel})
        button->setAutoDefault(false);
    // Only the starting state; chooseDefaultButton() decides again whenever the buttons change.
    d->next->setDefault(true);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(10, 10, 10, 10);
    buttonLayout->setSpacing(12);
    buttonLayout->addStretch(100);
    for (QPushButton *button : {d->back, d->next, d->finish, d->cancel})
        buttonLayout->addWidget(button);

    d->accel = new Q3Accel(this, "arrow-key accel");
    d->backKey = d->accel->insertItem(QKeySequence(Qt::ALT | Qt::Key_Left));
    d->nextKey = d->accel->insertItem(QKeySequence(Qt::ALT | Qt::Key_Right));
    // The keys run the same slots as the buttons. Those slots do not test the page's enabled
    // flags, so updateButtons() has to disable each key together with its button.
    connect(d->accel, &Q3Accel::activated, this, [this](int id) {
        if (id == d->backKey)
            back();
        else if (id == d->nextKey)
            next();
    });
    connect(d->backArrow, &QToolButton::clicked, this, &ZorvanWizard::back);
    connect(d->back, &QPushButton::clicked, this, &ZorvanWizard::back);
    connect(d->next, &QPushButton::clicked, this, &ZorvanWizard::next);
    connect(d->finish, &QPushButton::clicked, this, &ZorvanWizard::accept);
    connect(d->cancel, &QPushButton::clicked, this, &ZorvanWizard::reject);
}

ZorvanWizard::~ZorvanWizard()
{
    // The stack's children go after this point; no page is removed then.
    d->stack->removeEventFilter(this);
}

// Position in page order, which is the order back() and next() follow; -1 for an unknown page.
int ZorvanWizard::indexOf(const QWidget *page) const
{
    for (size_t i = 0; i < d->pages.size(); ++i) {
        if (d->pages[i]->widget == page)
            return int(i);
    }
    return -1;
}

// Looks only at pages before the index, so 0 and -1 both give false.
bool ZorvanWizard::earlierAppropriate(int index) const
{
    for (int i = index - 1; i >= 0; --i) {
        if (d->pages[size_t(i)]->appropriate)
            return true;
    }
    return false;
}

// Appends a page; a null or already added widget is ignored. The former last page gets its Next
// enabled because a page now follows it, and the new page allows Back unless it is the first.
// Nothing is shown here.
void ZorvanWizard::addPage(QWidget *page, const QString &title)
{
    if (!page || d->find(page))
        return;
    if (!d->pages.empty())
        d->pages.back()->nextEnabled = true;
    auto record = std::make_unique<Page>();
    record->widget = page;
    record->title = title;
    record->backEnabled = !d->pages.empty();
    d->stack->addWidget(page, int(d->pages.size()));
    d->pages.push_back(std::move(record));
}

// An index outside the list means append: with 3 pages, -1, 3 and 7 all put the new page last and
// enable Next on the former last page. Index 0 puts it first with Back off. Unlike in addPage(), a
// page inserted last starts with Next disabled.
void ZorvanWizard::insertPage(QWidget *page, const QString &title, int index)
{
    if (!page || d->find(page))
        return;
    const int count = int(d->pages.size());
    if (index < 0 || index > count)
        index = count;
    if (index == count && count > 0)
        d->pages.back()->nextEnabled = true;
    auto record = std::make_unique<Page>();
    record->widget = page;
    record->title = title;
    record->backEnabled = index > 0;
    record->nextEnabled = index < count;
    d->stack->addWidget(page, index);
    d->pages.insert(d->pages.begin() + index, std::move(record));
}

void ZorvanWizard::removePage(QWidget *page)
{
    forgetPage(page, false);
}

// Drops a page's record and, if that page was on view or current, moves to a neighbour. The
// destroyed flag means that the child has already left the stack, and its widget must then be used
// as a pointer value only.
void ZorvanWizard::forgetPage(QWidget *page, bool destroyed)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    const bool wasVisible = d->stack->visibleWidget() == page;
    // Read before the erase below frees the record; current is cleared for the same reason, so
    // that it does not point at freed memory.
    const bool wasCurrent = d->current == d->pages[size_t(index)].get();
    if (wasCurrent)
        d->current = nullptr;
    // Erased before the stack lets go of the widget, so a ChildRemoved event raised by that step
    // finds no record and does not come back here.
    d->pages.erase(d->pages.begin() + index);
    // A widget being destroyed is half gone: the stack's layout drops it by
    // itself, and nothing may touch it any more.
    if (!destroyed)
        d->stack->removeWidget(page);
    if (d->pages.empty()) {
        // With no page left this blanks the title, hides Next and shows Finish.
        layOut();
        return;
    }
    if (!wasVisible && !wasCurrent)
        return;
    // Removing index 2 leads to index 1; removing index 0 leads to the page that moved up into its
    // place. The neighbour is taken whether it is appropriate or not.
    QWidget *previous = d->pages[size_t(index > 0 ? index - 1 : 0)]->widget;
    if (!destroyed) {
        showPage(previous);
        return;
    }
    // Put off to the event loop because the removed child may still be in its destructor. The
    // target may itself be deleted or removed by then, hence the guarded pointer and the second
    // find().
    QMetaObject::invokeMethod(this, [this, previous = QPointer<QWidget>(previous)] {
        if (previous && d->find(previous))
            showPage(previous);
    }, Qt::QueuedConnection);
}

// Shows a page whatever its appropriate flag says. For a null or unknown page the current page
// stays, title and buttons are refreshed, and selected() carries an empty title.
void ZorvanWizard::showPage(QWidget *page)
{
    if (Page *record = d->find(page)) {
        // A first state from the page order alone; updateButtons() below then applies the page's
        // own backEnabled and nextEnabled.
        const bool backPossible = earlierAppropriate(indexOf(page));
        d->backArrow->setEnabled(backPossible);
        d->back->setEnabled(backPossible);
        d->accel->setItemEnabled(d->backKey, backPossible);
        d->next->setEnabled(true);
        d->accel->setItemEnabled(d->nextKey, true);
        d->next->show();
        d->stack->raiseWidget(page);
        // Set before layOut() and updateButtons(), as both work from the current record.
        d->current = record;
        layOut();
        updateButtons();
        emit selected(record->title);
        return;
    }
    layOut();
    updateButtons();
    emit selected(QString());
}

// An unknown page counts as appropriate.
bool ZorvanWizard::appropriate(QWidget *page) const
{
    const Page *record = d->find(page);
    return record ? record->appropriate : true;
}

// Refreshes the buttons even when the changed page is not on view: Back depends on the pages
// before the current one, the default button on those after it.
void ZorvanWizard::setAppropriate(QWidget *page, bool appropriate)
{
    if (Page *record = d->find(page)) {
        record->appropriate = appropriate;
        updateButtons();
    }
}

// Permission alone does not enable Back; updateButtons() also wants an earlier appropriate page.
void ZorvanWizard::setBackEnabled(QWidget *page, bool enabled)
{
    if (Page *record = d->find(page)) {
        record->backEnabled = enabled;
        updateButtons();
    }
}

void ZorvanWizard::setNextEnabled(QWidget *page, bool enabled)
{
    if (Page *record = d->find(page)) {
        record->nextEnabled = enabled;
        updateButtons();
    }
}

void ZorvanWizard::setFinishEnabled(QWidget *page, bool enabled)
{
    if (Page *record = d->find(page)) {
        record->finishEnabled = enabled;
        updateButtons();
    }
}

void ZorvanWizard::setFinish(QWidget *, bool) { }

QWidget *ZorvanWizard::page(int index) const
{
    return index >= 0 && index < int(d->pages.size()) ? d->pages[size_t(index)]->widget : nullptr;
}

int ZorvanWizard::pageCount() const
{
    return int(d->pages.size());
}

QWidget *ZorvanWizard::currentPage() const
{
    return d->current ? d->current->widget : nullptr;
}

QWidget *ZorvanWizard::pageParent() const
{
    return d->stack;
}

QString ZorvanWizard::title(QWidget *page) const
{
    const Page *record = d->find(page);
    return record ? record->title : QString();
}

void ZorvanWizard::setBackArrowVisible(bool visible)
{
    d->backArrow->setVisible(visible);
}

void ZorvanWizard::setNextShownWhileDisabled(QWidget *page, bool shown)
{
    Page *record = d->find(page);
    if (!record)
        return;
    record->nextShownDisabled = shown;
    if (record == d->current)
        layOut();
    updateButtons();
}

QPushButton *ZorvanWizard::backButton() const { return d->back; }
QPushButton *ZorvanWizard::nextButton() const { return d->next; }
QPushButton *ZorvanWizard::finishButton() const { return d->finish; }
QPushButton *ZorvanWizard::cancelButton() const { return d->cancel; }

// Goes to the nearest earlier appropriate page. From page 3, with 1 and 2 not appropriate, it
// lands on 0; with no such page it stays where it is.
void ZorvanWizard::back()
{
    if (!d->current)
        return;
    for (int i = indexOf(d->current->widget) - 1; i >= 0; --i) {
        if (d->pages[size_t(i)]->appropriate) {
            showPage(d->pages[size_t(i)]->widget);
            return;
        }
    }
}

void ZorvanWizard::next()
{
    if (d->pages.empty())
        return;
    // Without a current page the search starts at index 1, as if the first page were showing.
    const int start = d->current ? indexOf(d->current->widget) + 1 : 1;
    for (int i = start; i < int(d->pages.size()); ++i) {
        if (d->pages[size_t(i)]->appropriate) {
            showPage(d->pages[size_t(i)]->widget);
            return;
        }
    }
    // No later page is appropriate, so the last one is shown whatever its flag.
    showPage(d->pages.back()->widget);
}

void ZorvanWizard::setTitle(QWidget *page, const QString &title)
{
    Page *record = d->find(page);
    if (!record)
        return;
    record->title = title;
    if (record == d->current)
        d->titleLabel->setText(title);
}

void ZorvanWizard::layOut()
{
    d->titleLabel->setText(d->current ? d->current->title : QString());
    layOutButtonRow();
}

// Chooses which of Next and Finish are in view; whether they are enabled is left to
// updateButtons().
void ZorvanWizard::layOutButtonRow()
{
    const Page *last = d->pages.empty() ? nullptr : d->pages.back().get();
    const Page *current = d->current;
    // True when a page before the last allows finishing: of 3 pages, 0 and 1 are tested. Adding to
    // i rather than subtracting from size() keeps an empty list from wrapping around to a huge
    // unsigned bound.
    bool earlyFinish = false;
    for (size_t i = 0; i + 1 < d->pages.size(); ++i)
        earlyFinish = earlyFinish || d->pages[i]->finishEnabled;
    if (earlyFinish && current != last) {
        d->next->setVisible(current && (current->nextEnabled || current->nextShownDisabled));
        d->finish->show();
    } else if (current && !current->finishEnabled && current != last) {
        // A page before the last, with no early finish anywhere, offers only the way on.
        d->next->setVisible(current->nextEnabled || current->nextShownDisabled);
        d->finish->hide();
    } else {
        // Reached on the last page, or with no current page.
        d->next->hide();
        d->finish->show();
    }
    // When the last page is not appropriate, the one before it acts as the end: with 4 pages and
    // page 3 not appropriate, page 2 gets Finish in place of Next.
    if (last && !last->appropriate && d->pages.size() >= 2
        && current == d->pages[d->pages.size() - 2].get()) {
        d->next->hide();
        d->finish->show();
    }
    d->cancel->show();
    chooseDefaultButton();
}

void ZorvanWizard::chooseDefaultButton()
{
    // Enter presses Next while it leads to another page, else Finish, which
    // does nothing while disabled; never Back or Cancel.
    bool laterPage = false;
    if (d->current) {
        // Starts behind the current page: on index 1 of 4, pages 2 and 3 are tested.
        for (size_t i = size_t(indexOf(d->current->widget)) + 1; i < d->pages.size(); ++i)
            laterPage = laterPage || d->pages[i]->appropriate;
    }
    // isHidden() reports the button's own state, whereas isVisible() would be false for as long as
    // the dialog is not on screen.
    const bool nextLeads = laterPage && !d->next->isHidden() && d->next->isEnabled();
    d->next->setDefault(nextLeads);
    d->finish->setDefault(!nextLeads);
}

// Applies the current page's flags; without a current page the buttons keep their state. The
// header arrow, the Back button and its key share one state.
void ZorvanWizard::updateButtons()
{
    const Page *current = d->current;
    if (!current)
        return;
    // Both conditions must hold: on page 1 with Back allowed, Back is still disabled while page 0
    // is not appropriate.
    const bool backPossible = current->backEnabled && earlierAppropriate(indexOf(current->widget));
    d->backArrow->setEnabled(backPossible);
    d->back->setEnabled(backPossible);
    d->accel->setItemEnabled(d->backKey, backPossible);
    d->next->setEnabled(current->nextEnabled);
    d->accel->setItemEnabled(d->nextKey, current->nextEnabled);
    d->next->setVisible(current->nextEnabled || current->nextShownDisabled);
    d->finish->setEnabled(current->finishEnabled);
    d->finish->setVisible(current->finishEnabled);
    // isVisible() is also false while a parent is hidden, so before the dialog is on screen a
    // wanted button leads to a full layOut() here.
    if ((current->finishEnabled && !d->finish->isVisible())
        || (current->nextEnabled && !d->next->isVisible()))
        layOut();
    chooseDefaultButton();
}

// Handles a page that was deleted or given another parent. The event still goes on to the base
// class.
bool ZorvanWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->stack && event->type() == QEvent::ChildRemoved) {
        auto *childEvent = static_cast<QChildEvent *>(event);
        // Compared as a pointer only: the child may be half destroyed.
        for (const auto &page : d->pages) {
            if (static_cast<QObject *>(page->widget) == childEvent->child()) {
                // The loop must end after this call, because it erases from the vector being
                // walked.
                forgetPage(page->widget, true);
                break;
            }
        }
    }
    return ZorvanDialog::eventFilter(watched, event);
}

// Choosing the first page this late lets pages be added after construction. A page already chosen
// through showPage() is kept.
void ZorvanWizard::showEvent(QShowEvent *event)
{
    if (!d->current)
        showPage(d->pages.empty() ? nullptr : d->pages.front()->widget);
    ZorvanDialog::showEvent(event);
}
