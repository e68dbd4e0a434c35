/*
 * Reads a range of trace records from the debugger into list rows and steps through them. The
 * slider, the two text fields and the category switches change the range or the mask and then ask
 * for a guarded update, while update() rebuilds all rows from those values. A step first searches
 * from the selected row for a target, and showRow() then locates its address and selects it. Row
 * pointers last only until the next rebuild.
 */
#include "debugviews/tracewindow.h"

#include "debugviews/tlistviewitem.h"
#include "debugviews/tracefilterbox.h"
#include "debugviews/tracefocusbutton.h"
#include "foundation/debugger/debuggerinterface.h"
#include "gui/fontscale.h"
#include "gui/lists/listviewtextexporter.h"
#include "gui/lists/zorvanlistview.h"
#include "mainwindow/zorvanwindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace {

// Asked for anew at each use, so no debugger pointer is kept; the result can be null.
DebuggerInterface *tracewindowEngine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

// One filter category. Its bits are switched together: 0x118 for exceptions covers 0x100, 0x10 and
// 0x8.
struct CategorySpec
{
    const char *text;
    quint32 bits;
};

// In the order of the window's Category enumeration.
constexpr CategorySpec categories[] = {
    { "Instructions", TraceWindow::ExecutionBits },   { "Errors", TraceWindow::ErrorBits },
    { "Exceptions", TraceWindow::ExceptionBits },     { "Calls", TraceWindow::CallBits },
    { "Sleep", TraceWindow::SleepBits },              { "Instrumentation", TraceWindow::InstrumentationBits },
    { "Data", TraceWindow::DataBits },
};

} // namespace

TraceWindow::TraceWindow(QWidget *parent, const char *name)
    : DisplayWindow(parent, name),
      m_listView(new ZorvanListView(this, "trace-list")),
      m_positionField(new QLineEdit(this)),
      m_countField(new QLineEdit(this)),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_focusButton(new TraceFocusButton(this, "trace-focus"))
{
    setWindowTitle(tr("Trace"));
    m_listView->addColumn(tr("Record"));
    m_listView->addColumn(tr("Address"));
    m_listView->addColumn(tr("Description"));
    m_listView->setAllColumnsShowFocus(true);
    // Turns sorting off, so the rows stay in record order, which stepping to the next or previous
    // row depends on.
    m_listView->setSorting(-1);

    m_positionField->setObjectName(QStringLiteral("trace-position"));
    m_countField->setObjectName(QStringLiteral("trace-count"));
    m_positionField->setText(QStringLiteral("0"));
    m_countField->setText(QString::number(DefaultCount));
    // Remembered so that the first update() takes the default for the window's own count and not
    // for one the user typed.
    m_automaticCount = m_countField->text();
    m_positionField->setToolTip(tr("The first record shown"));
    m_countField->setToolTip(tr("The number of records shown"));
    m_positionField->setMaximumWidth(scaledToFont(100, m_positionField));
    m_countField->setMaximumWidth(scaledToFont(70, m_countField));
    m_slider->setRange(0, 100);
    m_focusButton->setText(tr("First"));

    auto *commands = new QHBoxLayout;
    commands->setContentsMargins(2, 2, 2, 2);
    commands->setSpacing(2);
    struct Button
    {
        const char *text;
        void (TraceWindow::*slot)();
    };
    const Button buttons[] = {
        { "Previous Line", &TraceWindow::prevPressed },
        { "Next Line", &TraceWindow::nextPressed },
        { "Previous Instruction", &TraceWindow::prevIPressed },
        { "Next Instruction", &TraceWindow::nextIPressed },
    };
    for (const Button &spec : buttons) {
        auto *button = new QToolButton(this);
        button->setText(tr(spec.text));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, spec.slot);
        commands->addWidget(button);
    }
    auto *onOff = new QToolButton(this);
    onOff->setText(tr("Trace On/Off"));
    onOff->setAutoRaise(true);
    connect(onOff, &QToolButton::clicked, this, [this] { activated(SwitchCommand); });
    auto *resetButton = new QToolButton(this);
    resetButton->setText(tr("Reset Trace"));
    resetButton->setAutoRaise(true);
    connect(resetButton, &QToolButton::clicked, this, [this] { activated(ResetCommand); });
    commands->addWidget(onOff);
    commands->addWidget(resetButton);
    commands->addWidget(m_focusButton);
    commands->addStretch(1);
    mainLayout()->addLayout(commands);

    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(2, 0, 2, 0);
    // Same order as the Category enumeration and the categories table. A handler out of place
    // would make a box flip another category's bits.
    void (TraceWindow::*handlers[CategoryCount])() = {
        &TraceWindow::executionTraceActivated, &TraceWindow::errorsActivated,
        &TraceWindow::exceptionActivated,      &TraceWindow::callsActivated,
        &TraceWindow::sleepActivated,          &TraceWindow::instrumentationActivated,
        &TraceWindow::dataTraceActivated,
    };
    for (int category = 0; category < CategoryCount; ++category) {
        m_shown[category] = true;
        // With every category on, the mask ends as 0x1BFB.
        m_mask |= categories[category].bits;
        auto *box = new TraceFilterBox(this, tr(categories[category].text), true);
        connect(box, &TraceFilterBox::filterFlipped, this, handlers[category]);
        m_filterBoxes.append(box);
        filters->addWidget(box);
    }
    filters->addStretch(1);
    mainLayout()->addLayout(filters);
    mainLayout()->addWidget(m_listView, 1);

    auto *range = new QHBoxLayout;
    range->setContentsMargins(2, 2, 2, 2);
    range->addWidget(m_slider, 1);
    range->addWidget(m_positionField);
    range->addWidget(m_countField);
    mainLayout()->addLayout(range);

    connect(m_slider, &QSlider::valueChanged, this, &TraceWindow::sliderValueChanged);
    connect(m_positionField, &QLineEdit::returnPressed, this, [this] { guardedUpdate(); });
    connect(m_countField, &QLineEdit::returnPressed, this, [this] { guardedUpdate(); });
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this, &TraceWindow::gotoSource);
}

TraceWindow::~TraceWindow()
{
    // Runs while the child widgets still exist, since they are destroyed only after this body.
    clearRows();
}

quint64 TraceWindow::sliderPosition(int value, quint64 total, quint64 count)
{
    if (value <= 0)
        return 0;
    // The comparison prevents the unsigned subtraction from wrapping. For a total of 5000 and a
    // count of 1000, value 100 gives 4000, while value 50 gives 2500 through the share below.
    if (value >= 100)
        return count >= total ? 0 : total - count;
    return quint64(value) * total / 100;
}

// Text that is empty or not a decimal number counts as 0.
quint64 TraceWindow::countValue() const
{
    bool ok = false;
    const quint64 count = m_countField->text().trimmed().toULongLong(&ok, 10);
    return ok ? count : 0;
}

void TraceWindow::clearRows()
{
    m_focusButton->setItem(nullptr);
    m_listView->clear();
}

void TraceWindow::update()
{
    clearRows();
    DebuggerInterface *debugger = tracewindowEngine();
    if (!debugger)
        return;
    // A negative record count is treated as an empty trace.
    m_total = std::max(0, debugger->traceRecordCount());
    bool ok = false;
    quint64 position = m_positionField->text().trimmed().toULongLong(&ok, 10);
    if (!ok)
        position = 0;
    // Keeps the later subtraction from the total from wrapping and the cast to int in range. A
    // position past the end becomes the total, which leaves no records to show.
    position = std::min<quint64>(position, quint64(m_total));
    // Until the user types a count (and again once the field is emptied),
    // the field says how many records the range holds rather than how many
    // it could.
    const QString typedCount = m_countField->text().trimmed();
    // Text that differs from what the window last wrote was typed by the user. If the window wrote
    // 300 and the field still says 300, the count stays automatic and DefaultCount records are
    // asked for again, so a grown trace shows more. A typed 50 clears the remembered text and
    // stays in force.
    if (typedCount != m_automaticCount)
        m_automaticCount.clear();
    const bool automatic = typedCount.isEmpty() || !m_automaticCount.isEmpty();
    // The cap also keeps the cast to int in range.
    const int count = int(std::min<quint64>(automatic ? quint64(DefaultCount) : countValue(), MaxRows));
    if (automatic) {
        // With 2500 records and position 2000, the default of 1000 is cut to the 500 that remain.
        const quint64 shown = std::min<quint64>(quint64(count), quint64(m_total) - position);
        m_countField->setText(QString::number(shown));
        m_automaticCount = m_countField->text();
    }
    // A typed 0 or unreadable count ends here, with the list empty and the focus button disabled.
    if (count == 0)
        return;
    const QList<TraceRecord> records = debugger->traceRecords(int(position), count, m_mask);
    TListViewItem *last = nullptr;
    int shown = 0;
    for (const TraceRecord &record : records) {
        // Holds the row limit however many records come back.
        if (++shown > MaxRows)
            break;
        // A record with more texts than there are columns gets untitled ones, which stay for later
        // reads.
        while (m_listView->columns() < record.texts.size())
            m_listView->addColumn(QString());
        // The last row serves both as the place to insert after and as the new row's link for
        // stepping back.
        last = new TListViewItem(m_listView, last, record.kind, record.address, record.texts);
    }
    // An empty list gives null here, which disables the button.
    m_focusButton->setItem(m_listView->firstChild());
}

QStringList TraceWindow::lines()
{
    QStringList result;
    for (Q3ListViewItem *row = m_listView->firstChild(); row; row = row->nextSibling()) {
        QStringList cells;
        for (int column = 0; column < m_listView->columns(); ++column)
            cells.append(row->text(column));
        result.append(cells.join(QLatin1Char('\t')));
    }
    return result;
}

void TraceWindow::reset()
{
    clearRows();
}

TListViewItem *TraceWindow::selectedRow() const
{
    return dynamic_cast<TListViewItem *>(m_listView->selectedItem());
}

// A null row is ignored, so the step methods can pass on a search that found nothing and the
// selection stays.
void TraceWindow::showRow(TListViewItem *row, bool scroll)
{
    if (!row || row->address() == DebuggerInterface::NoAddress)
        return;
    if (mainWindow)
        mainWindow->locateToPC(row->address());
    m_listView->setSelected(row, true);
    m_listView->setCurrentItem(row);
    if (scroll)
        m_listView->ensureItemVisible(row);
}

void TraceWindow::gotoSource(Q3ListViewItem *item)
{
    showRow(dynamic_cast<TListViewItem *>(item), false);
}

void TraceWindow::activated(int id)
{
    DebuggerInterface *debugger = tracewindowEngine();
    if (id == SwitchCommand) {
        if (debugger) {
            // Flips the state the debugger reports, not the remembered one, which may be out of
            // date.
            m_traceOn = !debugger->isTraceEnabled();
            debugger->setTraceEnabled(m_traceOn);
        }
        return;
    }
    if (id == ResetCommand && debugger)
        debugger->resetTrace();
    // Reached by every id except the switch command, and also without a debugger, when the update
    // just empties the list.
    guardedUpdate();
}

void TraceWindow::traceSourceChanged(int)
{
    guardedUpdate();
}

void TraceWindow::sliderValueChanged(int value)
{
    DebuggerInterface *debugger = tracewindowEngine();
    // Uses the current record count, since the trace may have grown since the last read; the
    // stored total serves only without a debugger.
    const quint64 total = debugger ? quint64(std::max(0, debugger->traceRecordCount())) : quint64(m_total);
    m_positionField->setText(QString::number(sliderPosition(value, total, countValue())));
    guardedUpdate();
}

// Steps to the nearest executed instruction outside the selected row's source line, so a call made
// from that line leads into the called code.
TListViewItem *TraceWindow::lineStepTarget(bool forward) const
{
    TListViewItem *selected = selectedRow();
    if (!selected)
        return nullptr;
    auto step = [forward](TListViewItem *row) { return forward ? row->next() : row->previous(); };
    DebuggerInterface *debugger = tracewindowEngine();
    QString text;
    Path file;
    int line = 0;
    quint32 start = 0;
    quint32 end = 0;
    // Without line information the step goes to the neighbouring row, whatever its kind.
    if (!debugger || !debugger->lineOfAddress(selected->address(), text, file, line, start, end))
        return step(selected);
    for (TListViewItem *row = step(selected); row; row = step(row)) {
        if (row->kind() != TListViewItem::InstructionKind)
            continue;
        // The end is exclusive: for a line from 0x100 to 0x108, a row at 0x104 is passed over and
        // one at 0x108 is the target.
        if (row->address() >= start && row->address() < end)
            continue;
        return row;
    }
    return nullptr;
}

void TraceWindow::nextPressed()
{
    showRow(lineStepTarget(true), true);
}

void TraceWindow::prevPressed()
{
    showRow(lineStepTarget(false), true);
}

void TraceWindow::nextIPressed()
{
    TListViewItem *selected = selectedRow();
    if (!selected)
        return;
    // Rows of other kinds are passed over; if no instruction follows, the selection stays.
    for (TListViewItem *row = selected->next(); row; row = row->next())
        if (row->kind() == TListViewItem::InstructionKind) {
            showRow(row, true);
            return;
        }
}

void TraceWindow::prevIPressed()
{
    TListViewItem *selected = selectedRow();
    if (!selected)
        return;
    // Follows the link stored in each row, back to the first row, whose link is null.
    for (TListViewItem *row = selected->previous(); row; row = row->previous())
        if (row->kind() == TListViewItem::InstructionKind) {
            showRow(row, true);
            return;
        }
}

// The box has already flipped its own flag. Both flags start as true, so they agree only if each
// flip of the box brings exactly one call here.
void TraceWindow::flipCategory(Category category)
{
    m_shown[category] = !m_shown[category];
    if (m_shown[category])
        m_mask |= categories[category].bits;
    else
        m_mask &= ~categories[category].bits;
    guardedUpdate();
}

void TraceWindow::callsActivated()
{
    flipCategory(Calls);
}

void TraceWindow::exceptionActivated()
{
    flipCategory(Exceptions);
}

void TraceWindow::sleepActivated()
{
    flipCategory(Sleep);
}

void TraceWindow::dataTraceActivated()
{
    flipCategory(Data);
}

void TraceWindow::executionTraceActivated()
{
    flipCategory(Execution);
}

void TraceWindow::errorsActivated()
{
    flipCategory(Errors);
}

void TraceWindow::instrumentationActivated()
{
    flipCategory(Instrumentation);
}

void TraceWindow::exportAsText()
{
    if (m_listView->childCount() == 0)
        return;
    ListViewTextExporter(m_listView).exportToText(tr("Trace"));
}

void TraceWindow::copyToClipboard()
{
    // With no rows the clipboard keeps what it holds.
    if (m_listView->childCount() == 0)
        return;
    ListViewTextExporter(m_listView).copyToClipboard();
}
