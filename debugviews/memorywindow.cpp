/*
 * Shows a range of target memory and lets the user edit it. Address and size texts are evaluated
 * by the debugger, checked, and kept as numbers; refreshRange then reads the kept range with this
 * window as the receiver, so begin and addEntry collect the elements that are handed to the view.
 * Timers, width changes and access changes reread the kept range without evaluating the boxes
 * again. The choice menus share one path: a toggled entry calls a setter, which marks the entry
 * through choose and passes the value to the view.
 */
#include "debugviews/memorywindow.h"

#include "debugviews/debuggeroptions.h"
#include "debugviews/debugwindows.h"
#include "debugviews/memorywindowview.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/debugger/memoryaccessexception.h"
#include "foundation/parserexception.h"
#include "gui/commandguard.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

DebuggerInterface *memorywindowDebugger()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

bool targetConnected()
{
    return memorywindowDebugger() != nullptr;
}

bool targetRunning()
{
    return mainWindow && mainWindow->isTargetRunning();
}

// The strip's buttons on a row of their own: they wrap onto further rows
// where the window is narrower than all of them side by side, so that the
// window fits a narrow dock and no button is squeezed.
class MemoryStripFlow : public QLayout
{
public:
    MemoryStripFlow() { setSpacing(2); }
    // The layout owns its items; the widgets they wrap belong to their parent widget.
    ~MemoryStripFlow() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value gives null past the end, which is how callers of a QLayout notice that there
    // are no more items.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // The item leaves the list, so the caller owns it from here on and the destructor will not
        // delete it.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the real placement: the height asked for and the rows made later come from the
    // same code and cannot disagree.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    // All of them on one row.
    QSize sizeHint() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            // Spacing goes between items only, so the first one adds none.
            size.rwidth() += (size.width() > 0 ? spacing() : 0) + hint.width();
            size.setHeight(std::max(size.height(), hint.height()));
        }
        return size.grownBy(contentsMargins());
    }
    // The widest one alone.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items)
            if (!item->isEmpty())
                size = size.expandedTo(item->sizeHint());
        return size.grownBy(contentsMargins());
    }

private:
    // Lays the items out in rows across the rectangle (when apply); the
    // height that takes.
    int place(const QRect &rect, bool apply) const
    {
        const QRect inside = rect.marginsRemoved(contentsMargins());
        int x = inside.x();
        int y = inside.y();
        int rowHeight = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            // right() is the last pixel inside, hence the + 1. With a width of 100, a spacing of 2
            // and items 40 wide, the items start at 0 and 42; a third would end at 124 and wraps.
            // The first test keeps an item wider than the whole row where it is instead of leaving
            // an empty row above it.
            if (x > inside.x() && x + hint.width() > inside.right() + 1) {
                x = inside.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing();
            rowHeight = std::max(rowHeight, hint.height());
        }
        // y began below the top margin, so subtracting the rectangle's top includes that margin,
        // and only the bottom one has to be added.
        return y + rowHeight - rect.y() + contentsMargins().bottom();
    }

    QList<QLayoutItem *> m_items;
};

// Reads one element back after a write.
class EntryDumper : public MemoryDump
{
public:
    void begin(quint32, int) override {}
    void addEntry(int position, quint64 entry) override
    {
        if (position != 0)
            return;
        value = entry;
        // Tells a zero read from the target apart from no answer at all.
        received = true;
    }

    quint64 value = 0;
    bool received = false;
};

struct Period
{
    int milliseconds;
    const char *text;
};

// The milliseconds are stored as each menu action's data, and setRefreshPeriod finds the entry to
// mark by them; 0 stands for no periodic refresh.
constexpr Period periods[] = {
    { 0, "Refresh" },
    { 250, "Refresh Every 0.25 Seconds" },
    { 500, "Refresh Every 0.5 Seconds" },
    { 1000, "Refresh Every Second" },
    { 2000, "Refresh Every 2 Seconds" },
    { 5000, "Refresh Every 5 Seconds" },
};

// A size is mostly a number: the box is this narrow until its text needs more.
constexpr int sizeBoxWidth = 80;

} // namespace

MemoryWindow::MemoryWindow(QWidget *parent, const char *name)
    : DisplayWindow(parent, name),
      m_view(new MemoryWindowView(this)),
      m_addressBox(new QLineEdit(this)),
      m_sizeBox(new QLineEdit(this)),
      m_columnsBox(new QLineEdit(this)),
      m_spaceBox(new QComboBox(this)),
      m_refreshButton(new QToolButton(this)),
      m_periodMenu(new ZorvanPopupMenu(this)),
      m_refreshTimer(new QTimer(this)),
      m_delayTimer(new QTimer(this))
{
    setWindowTitle(tr("Memory"));
    m_addressBox->setObjectName(QStringLiteral("memory-address"));
    m_sizeBox->setObjectName(QStringLiteral("memory-size"));
    m_columnsBox->setObjectName(QStringLiteral("memory-columns"));
    m_sizeBox->setPlaceholderText(tr("Size"));
    m_columnsBox->setPlaceholderText(tr("Columns"));
    m_sizeBox->setMaximumWidth(scaledToFont(sizeBoxWidth, m_sizeBox));
    m_columnsBox->setMaximumWidth(scaledToFont(60, m_columnsBox));
    // Hidden until fillAddressSpaces finds some spaces; spaceName treats a hidden box as no space.
    m_spaceBox->hide();

    const QIcon noIcon;
    makeChoice(RadixGroup, 2, tr("Binary"), *displayBinaryIcon(), &MemoryWindow::viewBase2Toggled);
    makeChoice(RadixGroup, 8, tr("Octal"), *displayOctalIcon(), &MemoryWindow::viewBase8Toggled);
    makeChoice(RadixGroup, 10, tr("Unsigned Decimal"), *displayUnsignedIcon(), &MemoryWindow::viewBase10Toggled);
    makeChoice(RadixGroup, 11, tr("Signed Decimal"), *displayDecimalIcon(), &MemoryWindow::viewSignedBase10Toggled);
    makeChoice(RadixGroup, 16, tr("Hexadecimal"), *displayHexadecimalIcon(), &MemoryWindow::viewBase16Toggled);
    makeChoice(WidthGroup, 1, tr("8 Bit"), noIcon, &MemoryWindow::viewWidth8Toggled);
    makeChoice(WidthGroup, 2, tr("16 Bit"), noIcon, &MemoryWindow::viewWidth16Toggled);
    makeChoice(WidthGroup, 4, tr("32 Bit"), noIcon, &MemoryWindow::viewWidth32Toggled);
    makeChoice(WidthGroup, 8, tr("64 Bit"), noIcon, &MemoryWindow::viewWidth64Toggled);
    makeChoice(DataTextGroup, 0, tr("Data and Text"), noIcon, &MemoryWindow::viewDataAndTextToggled);
    makeChoice(DataTextGroup, 1, tr("Data Only"), noIcon, &MemoryWindow::viewDataOnlyToggled);
    makeChoice(DataTextGroup, 2, tr("Text Only"), noIcon, &MemoryWindow::viewTextOnlyToggled);
    makeChoice(OrderGroup, 0, tr("From Address, Ascending"), noIcon,
               &MemoryWindow::viewFromAddressAscendingToggled);
    makeChoice(OrderGroup, 1, tr("From Address, Descending"), noIcon,
               &MemoryWindow::viewFromAddressDescendingToggled);
    makeChoice(OrderGroup, 2, tr("To Address, Descending"), noIcon,
               &MemoryWindow::viewToAddressDescendingToggled);
    makeChoice(OrderGroup, 3, tr("To Address, Ascending"), noIcon,
               &MemoryWindow::viewToAddressAscendingToggled);
    m_accessAction = new ZorvanAction(tr("Access by Display Size"), noIcon, tr("&Access by Display Size"),
                                      QKeySequence(), this, nullptr, true);
    // The menu is created by the first makeChoice call for its group, so this has to follow those
    // calls. The action is not entered in m_actions, so choose leaves its check mark alone when
    // another width is picked.
    m_accessAction->addTo(m_menus[WidthGroup]);
    connect(m_accessAction, &Q3Action::toggled, this, &MemoryWindow::accessByDisplaySizeToggled);
    connect(m_buttons[RadixGroup], &QToolButton::clicked, this, &MemoryWindow::displayBaseMenu);
    connect(m_buttons[WidthGroup], &QToolButton::clicked, this, &MemoryWindow::displayWidthMenu);
    connect(m_buttons[DataTextGroup], &QToolButton::clicked, this, &MemoryWindow::displayDataTextMenu);
    connect(m_buttons[OrderGroup], &QToolButton::clicked, this, &MemoryWindow::displayAddressOrderMenu);

    for (const Period &period : periods) {
        QAction *action = m_periodMenu->addAction(tr(period.text));
        action->setData(period.milliseconds);
        connect(action, &QAction::triggered, this, [this, period] { setRefreshPeriod(period.milliseconds); });
    }
    m_refreshButton->setMenu(m_periodMenu);
    m_refreshButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_refreshButton->setAutoRaise(true);
    connect(m_refreshButton, &QToolButton::clicked, this, &DisplayWindow::refresh);

    // The address box keeps room for an address expression.
    m_addressBox->setMinimumWidth(m_addressBox->fontMetrics().horizontalAdvance(QStringLiteral("0x20000000 + 0x100"))
                                  + 12);
    m_addressRow = new QHBoxLayout;
    m_addressRow->setContentsMargins(2, 2, 2, 2);
    m_addressRow->setSpacing(2);
    m_addressRow->addWidget(m_spaceBox);
    m_addressRow->addWidget(m_addressBox, 1);
    m_addressRow->addWidget(m_sizeBox);
    m_addressRow->addWidget(m_columnsBox);
    m_buttonRow = new MemoryStripFlow;
    m_buttonRow->setContentsMargins(2, 0, 2, 2);
    buildFileMenu();
    // One row to begin with, until the first size is known.
    m_buttonsOnOwnRow = true;
    // The flag was just set to the opposite of what this width gives, so arrangeStrip does not
    // return early and the buttons enter a layout for the first time.
    arrangeStrip(std::numeric_limits<int>::max());
    mainLayout()->addLayout(m_addressRow);
    mainLayout()->addLayout(m_buttonRow);
    mainLayout()->addWidget(m_view, 1);

    connect(m_addressBox, &QLineEdit::returnPressed, this, &MemoryWindow::addressUpdated);
    // textEdited comes only from the user's typing, textChanged also from setText. A size set by
    // code therefore fits the box but does not mark an evaluation as due.
    connect(m_sizeBox, &QLineEdit::textEdited, this, &MemoryWindow::sizeChanged);
    connect(m_sizeBox, &QLineEdit::textChanged, this, &MemoryWindow::fitSizeBox);
    connect(m_sizeBox, &QLineEdit::editingFinished, this, &MemoryWindow::sizeUpdated);
    connect(m_columnsBox, &QLineEdit::editingFinished, this, &MemoryWindow::columnsUpdated);
    connect(m_spaceBox, qOverload<int>(&QComboBox::activated), this, &MemoryWindow::addressSpaceChanged);
    connect(m_view, &MemoryWindowView::entryChanged, this, &MemoryWindow::entryChanged);
    connect(m_view, &MemoryWindowView::adjustStartAddress, this, &MemoryWindow::adjustAddress);
    connect(m_view, &MemoryWindowView::delayedRefreshRequired, this, &MemoryWindow::delayedRefresh);
    // Two timers, so a delayed refresh neither stops nor is stopped by the
    // periodic one.
    connect(m_refreshTimer, &QTimer::timeout, this, &MemoryWindow::refreshRange);
    m_delayTimer->setSingleShot(true);
    m_delayTimer->setInterval(1000);
    connect(m_delayTimer, &QTimer::timeout, this, &MemoryWindow::refreshRange);

    m_view->setPowerOfTwoColumns(debuggerOptionFlag(&EnvironmentSettings::debuggerMemoryPowerOfTwoColumns));
    m_view->setAutomaticSize(true);
    setRadix(16);
    // choose only marks the menu entry and labels the button; unlike sizeInBytesSelected it reads
    // no memory.
    choose(WidthGroup, 1);
    setDataTextMode(0);
    choose(OrderGroup, 0);
    setRefreshPeriod(0);
    setMemoryWindow(this);
}

MemoryWindow::~MemoryWindow() = default;

// The width at which all controls fit on one row: the address box at its minimum, each visible box
// at its preferred width within its limits, and all buttons, with spacing and margins. It does not
// depend on where the buttons are now, so the decision in arrangeStrip cannot flip back and forth.
int MemoryWindow::stripWidthNeeded() const
{
    const int spacing = m_addressRow->spacing();
    const QMargins margins = m_addressRow->contentsMargins();
    int width = margins.left() + margins.right() + m_addressBox->minimumWidth();
    for (QWidget *widget : { static_cast<QWidget *>(m_spaceBox), static_cast<QWidget *>(m_sizeBox),
                             static_cast<QWidget *>(m_columnsBox) })
        if (!widget->isHidden())
            width += spacing
                     + std::max(widget->minimumWidth(),
                                std::min(widget->sizeHint().width(), widget->maximumWidth()));
    for (QToolButton *button : m_buttons)
        width += spacing + button->sizeHint().width();
    width += spacing + m_refreshButton->sizeHint().width() + spacing + m_fileButton->sizeHint().width();
    const QMargins outer = mainLayout()->contentsMargins();
    return width + outer.left() + outer.right();
}

void MemoryWindow::arrangeStrip(int width)
{
    // Runs on every resize, so it returns at once unless the buttons have to change rows.
    const bool ownRow = width < stripWidthNeeded();
    if (ownRow == m_buttonsOnOwnRow)
        return;
    m_buttonsOnOwnRow = ownRow;
    QList<QToolButton *> buttons(std::begin(m_buttons), std::end(m_buttons));
    buttons << m_refreshButton << m_fileButton;
    for (QToolButton *button : buttons) {
        // The buttons sit in at most one of the two layouts; removing a widget from a layout that
        // does not hold it does nothing.
        m_addressRow->removeWidget(button);
        m_buttonRow->removeWidget(button);
    }
    // Below the address boxes the buttons start at the left and wrap. Beside
    // them they must not set the window's least width (1 instead of their
    // own): the window could then never become narrow enough to move them
    // below. They get their whole width there all the same, as they only
    // sit there while the row has room for every control's.
    for (QToolButton *button : buttons) {
        button->setMinimumWidth(ownRow ? 0 : 1);
        if (ownRow)
            m_buttonRow->addWidget(button);
        else
            m_addressRow->addWidget(button);
    }
}

void MemoryWindow::fitSizeBox()
{
    // Located variables come with "sizeof name": read from its start, not
    // cut at the left. The cap is the address box's least width, so a long
    // expression never crowds out the address.
    QStyleOptionFrame option;
    option.initFrom(m_sizeBox);
    option.lineWidth = m_sizeBox->hasFrame()
                           ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_sizeBox)
                           : 0;
    const QMargins margins = m_sizeBox->textMargins() + m_sizeBox->contentsMargins();
    const QFontMetrics metrics = m_sizeBox->fontMetrics();
    // Two pixels each side are the line edit's own text margin, one more the caret.
    const QSize text(metrics.horizontalAdvance(m_sizeBox->text()) + margins.left() + margins.right() + 5,
                     metrics.height());
    const int needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, m_sizeBox).width();
    // The upper bound is raised to at least sizeBoxWidth because std::clamp needs its bounds in
    // order. A text needing 60 pixels gives 80, and one needing 130 gives 130 if the address box's
    // minimum is no less.
    const int width = std::clamp(needed, sizeBoxWidth, std::max(sizeBoxWidth, m_addressBox->minimumWidth()));
    // Only a text longer than the usual box claims a minimum width; otherwise the box may still
    // shrink with the row.
    m_sizeBox->setMinimumWidth(width > sizeBoxWidth ? width : 0);
    m_sizeBox->setMaximumWidth(width);
    // While the user types, the cursor must stay where it is.
    if (!m_sizeBox->hasFocus())
        m_sizeBox->setCursorPosition(0);
    // The row may no longer have room for the buttons beside the boxes.
    if (isVisible())
        arrangeStrip(this->width());
}

void MemoryWindow::resizeEvent(QResizeEvent *event)
{
    arrangeStrip(event->size().width());
    DisplayWindow::resizeEvent(event);
}

ZorvanAction *MemoryWindow::makeChoice(Group group, int value, const QString &text, const QIcon &icon,
                                       void (MemoryWindow::*slot)(bool))
{
    // The first choice of a group creates the group's menu and button, so the order of the calls
    // is the order of the menu entries.
    if (!m_menus[group]) {
        m_menus[group] = new ZorvanPopupMenu(this);
        m_buttons[group] = new QToolButton(this);
        m_buttons[group]->setAutoRaise(true);
        m_buttons[group]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    auto *action = new ZorvanAction(text, icon, text, QKeySequence(), this, nullptr, true);
    action->addTo(m_menus[group]);
    connect(action, &Q3Action::toggled, this, slot);
    m_actions[group].insert(value, action);
    return action;
}

void MemoryWindow::choose(Group group, int value)
{
    // A value without an entry in the group changes nothing.
    ZorvanAction *chosen = m_actions[group].value(value);
    if (!chosen)
        return;
    for (ZorvanAction *action : std::as_const(m_actions[group])) {
        // setOn would emit toggled, whose slot calls the setter that led here; blocking the signal
        // stops that loop and a needless read.
        const QSignalBlocker quiet(action);
        action->setOn(action == chosen);
    }
    m_buttons[group]->setIcon(chosen->icon());
    m_buttons[group]->setText(chosen->text());
    m_buttons[group]->setToolTip(chosen->text());
}

void MemoryWindow::popUpMenu(Group group)
{
    ZorvanPopupMenu::removeAccels(m_menus[group]);
    // Opens the menu at the lower left corner of its button.
    m_menus[group]->popup(m_buttons[group]->mapToGlobal(QPoint(0, m_buttons[group]->height())));
}

void MemoryWindow::displayBaseMenu()
{
    popUpMenu(RadixGroup);
}

void MemoryWindow::displayWidthMenu()
{
    popUpMenu(WidthGroup);
}

void MemoryWindow::displayDataTextMenu()
{
    popUpMenu(DataTextGroup);
}

void MemoryWindow::displayAddressOrderMenu()
{
    popUpMenu(OrderGroup);
}

bool MemoryWindow::accessByDisplaySize() const
{
    return m_accessAction->isOn();
}

QString MemoryWindow::spaceName() const
{
    return m_spaceBox->isHidden() || m_spaceBox->count() == 0 ? QString() : m_spaceBox->currentText();
}

// The kept size, or what fills the view when the size is 0: 20 visible rows of 16 columns with
// 4-byte elements give 1280 bytes.
quint32 MemoryWindow::rangeBytes() const
{
    if (m_size != 0)
        return m_size;
    return quint32(m_view->visibleRows()) * quint32(m_view->columns()) * quint32(m_width);
}

quint32 MemoryWindow::rangeStart() const
{
    // In these two orders the kept address is that of the last element, so the range ends with it.
    // Address 0x1000, 4-byte elements and 0x100 bytes start the read at 0xf04, and the last
    // element covers 0x1000 to 0x1003.
    if (m_order == 1 || m_order == 3)
        return m_address + quint32(m_width) - rangeBytes();
    return m_address;
}

void MemoryWindow::fillAddressSpaces()
{
    DebuggerInterface *engine = memorywindowDebugger();
    const QStringList spaces = engine ? engine->addressSpaces() : QStringList();
    const QString current = m_spaceBox->currentText();
    const QSignalBlocker quiet(m_spaceBox);
    m_spaceBox->clear();
    m_spaceBox->addItems(spaces);
    // The selected space is looked up by name, as its index may differ in the new list. If it is
    // gone, the box stays on the first entry.
    const int kept = spaces.indexOf(current);
    if (kept >= 0)
        m_spaceBox->setCurrentIndex(kept);
    // Without a debugger, or with one that names no spaces, the list is empty and the box
    // disappears.
    m_spaceBox->setVisible(!spaces.isEmpty());
}

void MemoryWindow::start(ProjectElement *, const QString &)
{
    fillAddressSpaces();
}

void MemoryWindow::onConnect()
{
    fillAddressSpaces();
}

void MemoryWindow::reset()
{
    m_view->clearElements();
    m_view->setMessage(QString(), false);
}

void MemoryWindow::showAddressStatus(const QString &text)
{
    m_addressBox->setStatusTip(text);
    m_addressBox->setToolTip(text);
}

// Evaluates an expression to 32 bits. Blank text succeeds with 0, which is how an empty size box
// comes to mean automatic size. False means no debugger or a failed evaluation; only the failure
// puts a message on the address box.
bool MemoryWindow::evaluateNumber(const QString &text, quint32 &value)
{
    value = 0;
    if (text.trimmed().isEmpty())
        return true;
    DebuggerInterface *engine = memorywindowDebugger();
    if (!engine)
        return false;
    EvaluationContext context;
    context.frame = mainWindow->selectedFrame();
    ExpressionValue result;
    QString failure;
    try {
        engine->evaluate(context, text, result);
        value = quint32(result.toUnsigned());
        return true;
    } catch (const ParserException &error) {
        failure = error.message();
    } catch (const HException &error) {
        failure = QString::fromStdString(error.message());
    }
    // A typo must not show address 0: the message goes where the user
    // looks, and the display stays as it was.
    showAddressStatus(failure.isEmpty() ? tr("Cannot evaluate \"%1\"").arg(text) : failure);
    return false;
}

// Decides whether a range may be shown, telling the user when not. Callers change the kept address
// and size only after it returns true, so a refused range leaves the earlier one in place.
bool MemoryWindow::checkRange(quint32 address, quint32 size)
{
    if (DebuggerInterface *engine = memorywindowDebugger()) {
        // A result of 0 means the address is refused. Without a debugger this test is skipped and
        // only the size is checked.
        if (engine->checkMemory(spaceName(), address) == 0) {
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, tr("Target System"),
                                    windowTitle() + tr(" address error"),
                                    tr("Address 0x%1 not in a valid memory range")
                                        .arg(address, 8, 16, QLatin1Char('0')),
                                    1);
            return false;
        }
    }
    if (size > MaxDisplayBytes) {
        // The view keeps no more than this; a larger read (4294967295 is
        // what -1 gives) would only keep the target busy for what is never
        // shown. Asked again at the next evaluation.
        m_sizeCheckPending = true;
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, tr("Target System"),
                                windowTitle() + tr(" size error"),
                                tr("A display of %1 bytes is more than the %2 bytes %3 can show.")
                                    .arg(size)
                                    .arg(MaxDisplayBytes)
                                    .arg(windowTitle().toHtmlEscaped()),
                                1);
        return false;
    }
    // The question about a large size is put once for each edit of the size; otherwise every
    // scroll step through adjustAddress would ask again.
    if (!m_sizeCheckPending)
        return true;
    m_sizeCheckPending = false;
    if (size <= LargeSize)
        return true;
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, this, tr("Target System"), tr("Excessive size in ") + windowTitle(),
        tr("You have requested a display of %1 bytes in %2.  Are you sure you want to go ahead?")
            .arg(size)
            .arg(windowTitle().toHtmlEscaped()),
        0x1003, 0x304, 0, environmentOption(&EnvironmentSettings::debuggerMemoryAskLargeSize));
    // The user declined, so the question is due again the next time this size is tried.
    if (answer == 4) {
        m_sizeCheckPending = true;
        return false;
    }
    return true;
}

// Takes over a checked range given as numbers and reads it. The address box is rewritten in
// hexadecimal, 0x2000abcd as "0x2000ABCD". The size box is rewritten only with withSize, so that
// an expression typed there survives a mere change of address.
void MemoryWindow::keep(quint32 address, quint32 size, bool withSize)
{
    m_address = address;
    m_addressBox->setText(QStringLiteral("0x") + QString::number(address, 16).toUpper());
    if (withSize) {
        m_size = size;
        m_sizeBox->setText(QString::number(size));
    }
    m_view->setAutomaticSize(m_size == 0);
    refreshRange();
}

void MemoryWindow::update(uint address)
{
    if (checkRange(address, m_size))
        keep(address, m_size, false);
}

void MemoryWindow::update(uint address, uint size)
{
    if (checkRange(address, size))
        keep(address, size, true);
}

// Takes texts as a user would type them. An address such as "buffer:name" is split at the first
// colon into the expression and an address space; a space the box does not list leaves the
// selection as it was.
void MemoryWindow::update(const QString &address, const QString &size)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        m_addressBox->setText(address);
    } else {
        m_addressBox->setText(address.left(colon));
        const int space = m_spaceBox->findText(address.mid(colon + 1), Qt::MatchExactly);
        // Setting the index from code does not emit activated, so the only evaluation is the one
        // below.
        if (space >= 0)
            m_spaceBox->setCurrentIndex(space);
    }
    m_sizeBox->setText(size);
    evaluate();
}

void MemoryWindow::update()
{
    // With a blank address nothing is evaluated and the display is left alone, whereas evaluate
    // itself would clear it.
    if (!m_addressBox->text().trimmed().isEmpty())
        evaluate();
}

void MemoryWindow::adjustAddress(int delta)
{
    // The sum wraps in 32 bits, so a negative step works too: 0x1000 with a delta of -16 gives
    // 0xff0.
    const quint32 address = m_address + quint32(delta);
    if (checkRange(address, m_size))
        keep(address, m_size, false);
}

void MemoryWindow::delayedRefresh()
{
    // A timer already running is not restarted: further requests within the second join the
    // pending refresh, and a steady stream of them cannot put it off.
    if (!m_delayTimer->isActive())
        m_delayTimer->start();
}

void MemoryWindow::selectAll()
{
    m_view->selectAll();
}

void MemoryWindow::copy()
{
    // The selection is copied only if it is active and shown; otherwise the lines are copied.
    if (m_view->selectionActive() && m_view->selectionShown())
        m_view->copySelection();
    else
        m_view->copyLines();
}

// Turns the texts of the boxes into the kept address and size and reads the range. No connection,
// a running target or a blank address clears the view; a failed evaluation or a refused range
// keeps the old display.
void MemoryWindow::evaluate()
{
    // Cleared before any message box can open: a box that takes the focus can make the size box
    // finish editing, and sizeUpdated would then evaluate a second time.
    m_evaluateRequested = false;
    if (!targetConnected() || targetRunning()) {
        reset();
        return;
    }
    if (m_addressBox->text().trimmed().isEmpty()) {
        reset();
        return;
    }
    quint32 address = 0;
    quint32 size = 0;
    // The size is not evaluated when the address fails, so the message shown is the address's own.
    if (!evaluateNumber(m_addressBox->text(), address) || !evaluateNumber(m_sizeBox->text(), size))
        return;
    // Both texts were valid, so a message from an earlier failure is removed.
    showAddressStatus(QString());
    if (!checkRange(address, size))
        return;
    // The members change only now, so a refresh by either timer keeps using the last range that
    // passed.
    m_address = address;
    m_size = size;
    m_view->setAutomaticSize(m_size == 0);
    refreshRange();
}

// Reads the kept range again, whatever is being typed in the boxes. The engine calls begin and
// addEntry on this window during the read, and the collected elements then go to the view in one
// piece.
void MemoryWindow::refreshRange()
{
    DebuggerInterface *engine = memorywindowDebugger();
    if (!engine || engine->checkMemory(spaceName(), m_address) == 0) {
        reset();
        return;
    }
    m_dump.clear();
    // A default for the start; begin replaces it with the start the engine reports.
    m_dumpStart = rangeStart();
    try {
        engine->readMemoryEntries(spaceName(), rangeStart(), rangeBytes(), m_width, accessByDisplaySize(),
                                  *this);
    } catch (const HException &) {
        // MemoryAccessException, or any other failure of the engine's read.
        m_dump.clear();
        // Elements received before the failure are dropped too, so the view does not show half a
        // range.
        m_view->clearElements();
        m_view->setMessage(tr("Memory secured or not readable"), true);
        return;
    }
    m_view->setElements(m_dumpStart, m_width, std::move(m_dump));
    // A moved-from vector has no specified content, so it is emptied explicitly before the next
    // read.
    m_dump.clear();
}

void MemoryWindow::begin(quint32 start, int count)
{
    // The count is kept within 0 to MaxElements, which bounds the allocation. Elements begin in
    // their default state, and only addEntry marks one as readable, so gaps in the engine's answer
    // remain distinguishable.
    m_dumpStart = start;
    m_dump.assign(size_t(std::clamp(count, 0, MaxElements)), MemoryElement());
}

void MemoryWindow::addEntry(int position, quint64 value)
{
    // Also drops the entries past MaxElements when begin has shortened the list.
    if (position < 0 || size_t(position) >= m_dump.size())
        return;
    m_dump[size_t(position)].value = value;
    m_dump[size_t(position)].flags |= MemoryElement::Readable;
}

// value is both input and output: it brings the number the user entered and goes back to the view
// as what the target holds after the write.
void MemoryWindow::entryChanged(uint address, uint64_t &value)
{
    DebuggerInterface *engine = memorywindowDebugger();
    if (!engine)
        return;
    // A write the target refuses (read-only or secured memory) is told in an
    // error box; the cell then shows what the target holds.
    CommandGuard::run(
            [&] { engine->writeMemoryEntry(spaceName(), address, value, m_width, accessByDisplaySize()); });
    // The byte count passed equals the element width, so this reads exactly the one element just
    // written.
    EntryDumper reader;
    try {
        engine->readMemoryEntries(spaceName(), address, quint32(m_width), m_width, accessByDisplaySize(),
                                  reader);
    } catch (const HException &) {
        // Memory that cannot be read back: the whole range is read again
        // once the view is done with the edit, and shows why.
        QMetaObject::invokeMethod(this, &MemoryWindow::refreshRange, Qt::QueuedConnection);
    }
    // If nothing could be read back, value keeps what the user entered until the queued refresh.
    if (reader.received)
        value = reader.value;
}

// Changes the element width while keeping the bytes per row, then reads again. Picking the current
// width does nothing.
void MemoryWindow::sizeInBytesSelected(int width)
{
    if (width == m_width)
        return;
    bool ok = false;
    const uint columns = m_columnsBox->text().toUInt(&ok, 10);
    if (ok && columns != 0) {
        // 16 columns of 1 byte become 4 columns of 4 bytes: 1 / 4 * 16. The division is done in
        // double, since 1 / 4 in integers is 0.
        const int rewritten = int(double(m_width) / width * columns);
        m_columnsBox->setText(QString::number(rewritten));
        m_view->setColumns(std::max(1, rewritten));
    }
    m_width = width;
    m_view->setElementWidth(width);
    choose(WidthGroup, width);
    refreshRange();
}

void MemoryWindow::addressUpdated()
{
    m_addressBox->end(false);
    evaluate();
}

void MemoryWindow::sizeUpdated()
{
    // editingFinished also comes when the box merely loses the focus; without the flag each visit
    // to the box would cause a read.
    if (m_evaluateRequested)
        evaluate();
}

void MemoryWindow::sizeChanged()
{
    // The evaluation waits for the end of the edit, as a half-typed expression would only fail.
    // The large-size question is due again for the new text.
    m_evaluateRequested = true;
    m_sizeCheckPending = true;
}

// Text that is not a positive decimal number is erased and gives the view 0 columns, as an empty
// box does.
void MemoryWindow::columnsUpdated()
{
    bool ok = false;
    uint columns = m_columnsBox->text().toUInt(&ok, 10);
    if (!ok)
        columns = 0;
    if (!m_columnsBox->text().isEmpty() && columns == 0)
        m_columnsBox->clear();
    // The cap is applied while the number is unsigned; 4000000000 converted to int first would
    // turn negative and slip under it.
    m_view->setColumns(int(std::min<uint>(columns, MemoryWindowView::MaxColumns)));
}

void MemoryWindow::requestEvaluate()
{
    // Only marks the evaluation as due; sizeUpdated carries it out when editing of the size box
    // finishes.
    m_evaluateRequested = true;
}

// As in the other choice slots below, an entry being switched off is ignored; the work is done by
// the one switched on.
void MemoryWindow::viewBase2Toggled(bool on)
{
    if (on)
        setRadix(2);
}

void MemoryWindow::viewBase8Toggled(bool on)
{
    if (on)
        setRadix(8);
}

void MemoryWindow::viewBase10Toggled(bool on)
{
    if (on)
        setRadix(10);
}

void MemoryWindow::viewSignedBase10Toggled(bool on)
{
    if (on)
        setRadix(11);
}

void MemoryWindow::viewBase16Toggled(bool on)
{
    if (on)
        setRadix(16);
}

void MemoryWindow::viewWidth8Toggled(bool on)
{
    if (on)
        sizeInBytesSelected(1);
}

void MemoryWindow::viewWidth16Toggled(bool on)
{
    if (on)
        sizeInBytesSelected(2);
}

void MemoryWindow::viewWidth32Toggled(bool on)
{
    if (on)
        sizeInBytesSelected(4);
}

void MemoryWindow::viewWidth64Toggled(bool on)
{
    if (on)
        sizeInBytesSelected(8);
}

void MemoryWindow::viewDataAndTextToggled(bool on)
{
    if (on)
        setDataTextMode(0);
}

void MemoryWindow::viewDataOnlyToggled(bool on)
{
    if (on)
        setDataTextMode(1);
}

void MemoryWindow::viewTextOnlyToggled(bool on)
{
    if (on)
        setDataTextMode(2);
}

void MemoryWindow::viewFromAddressAscendingToggled(bool on)
{
    if (on)
        setAddressOrder(0);
}

void MemoryWindow::viewFromAddressDescendingToggled(bool on)
{
    if (on)
        setAddressOrder(1);
}

void MemoryWindow::viewToAddressAscendingToggled(bool on)
{
    if (on)
        setAddressOrder(3);
}

void MemoryWindow::viewToAddressDescendingToggled(bool on)
{
    if (on)
        setAddressOrder(2);
}

void MemoryWindow::accessByDisplaySizeToggled(bool)
{
    // The address and size stay the same and only the way of reading them changes, so nothing is
    // evaluated again.
    refreshRange();
}

void MemoryWindow::addressSpaceChanged(int)
{
    // The address has to be checked against the newly chosen space, so a mere refresh is not
    // enough.
    evaluate();
}

void MemoryWindow::setDataTextMode(int mode)
{
    choose(DataTextGroup, mode);
    // The mode affects only how the view shows its elements, so memory is not read again.
    m_view->setMode(mode);
}

void MemoryWindow::setRadix(int radix)
{
    choose(RadixGroup, radix);
    // Guards the view only; choose has already ignored such a value, as no entry carries it.
    if (radix < 2)
        return;
    // The lowest bit carries the sign choice and the rest the base: 11 becomes base 10 with 1, 10
    // becomes base 10 with 0, and 16 stays 16 with 0.
    m_view->setRadix(radix & ~1, radix & 1);
}

void MemoryWindow::setAddressOrder(int order)
{
    order = std::clamp(order, 0, 3);
    choose(OrderGroup, order);
    const int old = m_order;
    m_order = order;
    m_view->setAddressOrder(order);
    // The low bit decides whether the address is the first or the last element. Going from 0 to 2
    // shows the same range in another order and needs no read, while going from 0 to 1 moves the
    // range and does.
    if ((old & 1) != (order & 1))
        evaluate();
}

// Sets the periodic refresh and makes the menu, the timer and the button agree. A period with no
// menu entry, such as 300, still runs: no entry is marked and the tool tip reads "Refresh Every
// 300 ms".
void MemoryWindow::setRefreshPeriod(int period)
{
    period = std::max(0, period);
    QAction *entry = nullptr;
    for (QAction *action : m_periodMenu->actions()) {
        // Unmarking comes before the marking below, so choosing the current period again leaves
        // its entry checked.
        if (action->data().toInt() == m_period)
            action->setChecked(false);
        if (action->data().toInt() == period)
            entry = action;
    }
    m_period = period;
    if (entry) {
        entry->setCheckable(true);
        entry->setChecked(true);
    }
    if (m_refreshTimer->isActive()) {
        if (period == 0)
            m_refreshTimer->stop();
        else
            m_refreshTimer->start(period);
    } else if (period != 0) {
        m_refreshTimer->start(period);
    }
    if (period > 0) {
        m_refreshButton->setToolTip(entry ? entry->text() : tr("Refresh Every %1 ms").arg(period));
        m_refreshButton->setIcon(*refreshPeriodIcon());
    } else {
        m_refreshButton->setToolTip(tr("Refresh"));
        m_refreshButton->setIcon(*refreshIcon());
    }
}

// Gives the text of all the view's rows, one string per row and not just the visible ones.
QStringList MemoryWindow::lines()
{
    QStringList result;
    for (int row = 0; row < m_view->totalRows(); ++row)
        result.append(m_view->lineText(row));
    return result;
}
