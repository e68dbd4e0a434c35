// The user's side of the variable view: display actions, the context menu,
// pointer modes, expansion on demand, in-place edits and the data commands.
#include "debugviews/variableview.h"

#include "debugviews/debuggeroptions.h"
#include "debugviews/debugwindows.h"
#include "debugviews/valuetext.h"
#include "debugviews/variableviewitem.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/pointerdisplaymode.h"
#include "foundation/parserexception.h"
#include "gui/commandguard.h"
#include "gui/images/imagecatalogue.h"
#include "gui/inputdialog.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QActionGroup>
#include <QIcon>

namespace {

// Null until there is a main window, and possibly after, so the callers here test the result
// before using it.
DebuggerInterface *variableviewcommandsDebugger()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

// The frame is passed on to rowContext and updateValues, so that names are evaluated in the call
// the user has selected. Without a main window it is null.
void *selectedFrame()
{
    return mainWindow ? mainWindow->selectedFrame() : nullptr;
}

// After a change of the target: select the frame again, which re-evaluates
// the debug views.
void reselectFrame()
{
    // Selecting the index that is already selected looks idle, but it is what makes the views read
    // the target again after a write.
    if (mainWindow)
        mainWindow->selectCallFrame(mainWindow->selectedFrameIndex());
}

// A cell shown as a character takes one typed character, whose code the
// value's bits must hold.
ExpressionValue characterValue(const ExpressionValue &current, const QString &text)
{
    // Counted in code points, not UTF-16 units: a character outside the basic plane takes two
    // units in a QString but is one character here. Empty text gives no code and is refused too.
    const QList<uint> codes = text.toUcs4();
    if (codes.size() != 1)
        throw ParserException(QStringLiteral("'%1' is not one character").arg(text));
    // A bit field's own width goes before the width of its storage. For a one-byte value without
    // one, bits is 8: U+00E9 shifted right by 8 leaves 0 and passes, while U+20AC leaves 0x20 and
    // is refused.
    const int bits = current.bitWidth() > 0 ? current.bitWidth() : current.size() * 8;
    // The limit of 32 keeps the shift defined, as the code is a 32-bit number and cannot be
    // shifted by its full width. A width of 0 means unknown and skips the test.
    if (bits > 0 && bits < 32 && (codes.first() >> bits) != 0)
        throw ParserException(QStringLiteral("'%1' does not fit in %2 bits").arg(text).arg(bits));
    return ExpressionValue::fromSigned(qint64(codes.first()), current.size(), current.bitWidth());
}

} // namespace

QStringList VariableView::sharedCommandNames()
{
    // The order is a contract with fillContextMenu, which picks by index: 0 to 5 are the data
    // commands, 6 locates memory, 7 deletes a watch. A new name put in the middle would shift the
    // later ones into the wrong menu section.
    return { QStringLiteral("DebugDataIncrement"), QStringLiteral("DebugDataDecrement"),
             QStringLiteral("DebugDataSetToZero"), QStringLiteral("DebugDataSetToOne"),
             QStringLiteral("DebugDataInvert"),    QStringLiteral("DebugDataNegate"),
             QStringLiteral("DebugLocateMemory"),  QStringLiteral("DebugDeleteWatch") };
}

void VariableView::makeActions()
{
    struct FormatSpec
    {
        int format;
        const char *text;
        const char *menuText;
        const QIcon *icon;
        const char *tip;
        void (VariableView::*slot)(bool);
    };
    // The table below keeps a pointer to this icon, so it has to be a named local that lives until
    // the loop is done.
    const QIcon character = ZorvanAction::iconFromPixmap(*displayCharacterPixmap());
    const FormatSpec formats[] = {
        { DisplayFormat::Binary, "Binary", "&Binary", displayBinaryIcon(),
          "Show the selected item as binary.", &VariableView::showAsBinary },
        { DisplayFormat::Octal, "Octal", "&Octal", displayOctalIcon(),
          "Show the selected item as octal.", &VariableView::showAsOctal },
        { DisplayFormat::Decimal, "Decimal", "&Decimal", displayDecimalIcon(),
          "Show the selected item as decimal.", &VariableView::showAsDecimal },
        { DisplayFormat::UnsignedDecimal, "Unsigned", "&Unsigned", displayUnsignedIcon(),
          "Show as the selected item as unsigned decimal.", &VariableView::showAsUnsigned },
        { DisplayFormat::Hexadecimal, "Hexadecimal", "&Hexadecimal", displayHexadecimalIcon(),
          "Show the selected item as hexadecimal.", &VariableView::showAsHexadecimal },
        { DisplayFormat::Character, "Character", "&Character", &character,
          "Show the selected item as a character.", &VariableView::showAsAscii },
    };
    m_formatGroup = new QActionGroup(this);
    m_formatGroup->setExclusive(true);
    // The format slots do nothing while this flag is set, so setting up the actions cannot
    // reformat the selected row.
    m_updatingActions = true;
    for (const FormatSpec &spec : formats) {
        auto *action = new ZorvanAction(tr(spec.text), *spec.icon, tr(spec.menuText), QKeySequence(),
                                        this, nullptr, true);
        action->setStatusTip(tr(spec.tip));
        m_formatGroup->addAction(action);
        // The toggled signal passes the new state on, and formatSlot uses it to tell the action
        // switched on from the one switched off.
        connect(action, &Q3Action::toggled, this, spec.slot);
        action->setEnabled(false);
        m_formatActions.insert(spec.format, action);
    }
    m_updatingActions = false;

    struct PointerSpec
    {
        // List has no PointerDisplayMode of its own; its -1 only steers the action into
        // m_listAction below instead of the map.
        int mode;
        const char *text;
        const char *menuText;
        const QPixmap *pixmap;
        const char *tip;
        void (VariableView::*slot)();
    };
    const PointerSpec pointers[] = {
        { PointerDisplayMode::String, "String", "&String", displayStringPixmap(),
          "Show the selected pointer item as a null terminated string.", &VariableView::showAsString },
        { PointerDisplayMode::Array, "Array", "A&rray", displayArrayPixmap(),
          "Show the selected pointer item as an array.", &VariableView::showAsArray },
        { PointerDisplayMode::Value, "Value", "Va&lue", displayValuePixmap(),
          "Show the value of the selected pointer item.", &VariableView::showAsValue },
        { -1, "List", "L&ist", displayValuePixmap(), "Show the selected pointer item as a list.",
          &VariableView::showAsList },
    };
    m_pointerGroup = new QActionGroup(this);
    m_pointerGroup->setExclusive(true);
    for (const PointerSpec &spec : pointers) {
        auto *action = new ZorvanAction(tr(spec.text), *spec.pixmap, tr(spec.menuText), QKeySequence(),
                                        this, nullptr, true);
        action->setStatusTip(tr(spec.tip));
        m_pointerGroup->addAction(action);
        // The pointer slots get no on/off state and do not look at m_updatingActions. Connected to
        // toggled, they would start a redisplay, or open a dialog, when updateActions merely sets
        // the check marks.
        connect(action, &Q3Action::activated, this, spec.slot);
        if (spec.mode < 0)
            m_listAction = action;
        else
            m_pointerActions.insert(spec.mode, action);
    }

    m_deleteAllAction = new ZorvanAction(tr("Delete All Watches"), *deleteAllWatchesPixmap(),
                                         tr("Delete &All Watches"), QKeySequence(), this);
    connect(m_deleteAllAction, &Q3Action::activated, this, &VariableView::deleteAllWatches);
}

// Made when first asked for: a view that is never right-clicked (most are
// not before the window first shows) does not load their pictures or the
// main window's data commands.
void VariableView::ensureActions() const
{
    // The menu pointer doubles as the mark that everything has been made.
    if (m_contextMenu)
        return;
    // The accessors are const but may be the first to ask, hence the cast. The order matters:
    // fillContextMenu calls ensureActions itself, so the menu pointer must be set before it or the
    // two would call each other without end. updateActions comes last, when there are actions to
    // give the selected row's state.
    auto *self = const_cast<VariableView *>(this);
    self->makeActions();
    self->m_contextMenu = new ZorvanPopupMenu(self);
    self->fillContextMenu();
    self->updateActions(selectedVariableItem());
}

void VariableView::fillContextMenu()
{
    ensureActions();
    // The menu is refilled at each opening, so the old entries go first or they would pile up.
    // Refilling also looks the main window's commands up afresh, so one that was missing earlier
    // can appear.
    m_contextMenu->clear();
    for (int format : { DisplayFormat::Binary, DisplayFormat::Octal, DisplayFormat::Decimal,
                        DisplayFormat::UnsignedDecimal, DisplayFormat::Hexadecimal, DisplayFormat::Character })
        m_formatActions.value(format)->addTo(m_contextMenu);
    m_contextMenu->addSeparator();
    for (int mode : { PointerDisplayMode::String, PointerDisplayMode::Array, PointerDisplayMode::Value })
        m_pointerActions.value(mode)->addTo(m_contextMenu);
    m_listAction->addTo(m_contextMenu);
    // The main window's commands, when it has them: they live beside the
    // action holder, in the main window.
    const QStringList shared = sharedCommandNames();
    // A command the main window does not have is left out without a gap. A Q3Action has to enter
    // through its own addTo, while a plain QAction is added directly.
    auto addShared = [&](int index) {
        if (QAction *action = mainWindowAction(shared.at(index).toLatin1().constData())) {
            if (auto *q3 = qobject_cast<Q3Action *>(action))
                q3->addTo(m_contextMenu);
            else
                m_contextMenu->addAction(action);
        }
    };
    m_contextMenu->addSeparator();
    for (int i = 0; i < 6; ++i)
        addShared(i);
    m_contextMenu->addSeparator();
    addShared(6);
    // Deleting makes sense only where the user entered the rows; deleteWatch and deleteAllWatches
    // make the same test, as they can be reached without this menu.
    if (isWatchView()) {
        m_contextMenu->addSeparator();
        m_deleteAllAction->addTo(m_contextMenu);
        addShared(7);
    }
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(QIcon(*propertiesPixmap()), tr("Pr&operties"), this, &VariableView::properties);
}

void VariableView::contextMenuRequested(Q3ListViewItem *item, const QPoint &pos, int)
{
    // A click below the last row passes a null item, for which the cast gives null as well, so no
    // menu opens there.
    if (!dynamic_cast<VariableViewItem *>(item))
        return;
    fillContextMenu();
    // Has to follow the filling, which brings in entries with their accelerators again.
    ZorvanPopupMenu::removeAccels(m_contextMenu);
    m_contextMenu->exec(pos);
}

ZorvanAction *VariableView::formatAction(int format) const
{
    // Making the actions first lets a caller ask before the menu was ever opened. A format without
    // an action gives null.
    ensureActions();
    return m_formatActions.value(format);
}

ZorvanAction *VariableView::pointerAction(int mode) const
{
    // The list action is not in this map; listAction returns it.
    ensureActions();
    return m_pointerActions.value(mode);
}

ZorvanAction *VariableView::listAction() const
{
    ensureActions();
    return m_listAction;
}

ZorvanAction *VariableView::deleteAllAction() const
{
    ensureActions();
    return m_deleteAllAction;
}

ZorvanPopupMenu *VariableView::contextMenu() const
{
    ensureActions();
    return m_contextMenu;
}

// ---- display formats ----

void VariableView::setFormat(VariableViewItem *row, int format)
{
    // An open cell editor is closed before the text beneath it is rewritten. The format then goes
    // down the whole subtree, so picking hexadecimal on a structure turns its members, and theirs,
    // to hexadecimal in one step.
    cancelRenaming();
    row->format = format;
    row->refreshValueText();
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        setFormat(static_cast<VariableViewItem *>(child), format);
}

void VariableView::formatSlot(bool on, int format)
{
    // In an exclusive group one choice toggles two actions, the old one off and the new one on;
    // only the second sets a format. The flag filters out the toggles that come from updateActions
    // showing a newly selected row.
    if (!on || m_updatingActions)
        return;
    if (VariableViewItem *row = selectedVariableItem())
        setFormat(row, format);
}

void VariableView::showAsBinary(bool on)
{
    formatSlot(on, DisplayFormat::Binary);
}

void VariableView::showAsOctal(bool on)
{
    formatSlot(on, DisplayFormat::Octal);
}

void VariableView::showAsDecimal(bool on)
{
    formatSlot(on, DisplayFormat::Decimal);
}

void VariableView::showAsUnsigned(bool on)
{
    formatSlot(on, DisplayFormat::UnsignedDecimal);
}

void VariableView::showAsHexadecimal(bool on)
{
    formatSlot(on, DisplayFormat::Hexadecimal);
}

void VariableView::showAsAscii(bool on)
{
    formatSlot(on, DisplayFormat::Character);
}

void VariableView::displayModeChanged(EnvironmentPropertyValue *)
{
    // Top-level rows with a format of their own do not depend on the setting and are passed over.
    // For the others the format stays the same, but setting it again makes setFormat rebuild the
    // texts with the new radix.
    for (Q3ListViewItem *item = firstChild(); item; item = item->nextSibling()) {
        auto *row = static_cast<VariableViewItem *>(item);
        if (row->format == DisplayFormat::EnvironmentDefault)
            setFormat(row, DisplayFormat::EnvironmentDefault);
    }
}

// ---- pointer modes and expansion ----

void VariableView::redisplay(VariableViewItem *row, int mode, int count, const QString &nextField)
{
    // The row is marked stale, given its new mode and evaluated again in place. If it is no longer
    // stale afterwards, the evaluation has taken it up again, and pruneAll clears away what stayed
    // stale, such as children of the former mode.
    markStale(row);
    if (row->pointerModeApplies)
        row->displayMode = mode;
    // Zero means that no count was given: elementCount keeps its value, which showAsArray offers
    // as the starting number next time. Any other count forces array mode, even on a row to which
    // the pointer modes do not apply. A count of 10 thus stores 10 and Array, whatever mode was
    // passed.
    if (count != 0) {
        row->elementCount = count;
        row->displayMode = PointerDisplayMode::Array;
    }
    // Done for each mode, so a field name from an earlier list display is replaced by the one of
    // this call. It must be in place before the evaluation.
    row->setListTemplate(nextField);
    row->modeChosen = true;
    // The evaluation may delete rows, this one included. The guard then turns null, and the row is
    // not touched again.
    QPointer<VariableViewItem> guard(row);
    // Tells addExpression which row the result belongs to. It is reset both after success and in
    // the handler, since a pointer left here would tie the next expression to this row.
    m_parentItem = row;
    try {
        addExpression(rowContext(row, selectedFrame()), row->text(0), row->expression());
        m_parentItem = nullptr;
        if (guard && row->state != VariableViewItem::Stale) {
            pruneAll();
            setOpen(row, true);
        }
    } catch (const ParserException &error) {
        m_parentItem = nullptr;
        // The row stays, showing why; its old children go.
        if (guard)
            showError(row, error.message());
        pruneAll();
    }
}

bool VariableView::askElementCount(int initial, int &count)
{
    bool ok = false;
    // The lower bound of 1 matters, as redisplay takes 0 for no count at all. The upper one is the
    // largest int. On cancel the caller's count stays as it was.
    const int n = InputDialog::getInteger(this, tr("Array display"), tr("Number of elements"), initial,
                                          1, 2147483647, 1, &ok);
    if (ok)
        count = n;
    return ok;
}

void VariableView::showAsString()
{
    if (VariableViewItem *row = selectedVariableItem())
        redisplay(row, PointerDisplayMode::String, 0, QString());
}

void VariableView::showAsValue()
{
    if (VariableViewItem *row = selectedVariableItem())
        redisplay(row, PointerDisplayMode::Value, 0, QString());
}

void VariableView::showAsArray()
{
    VariableViewItem *row = selectedVariableItem();
    int count = 0;
    // Without a selected row the test stops before the dialog opens. Cancelling it leaves the row
    // as it is.
    if (row && askElementCount(row->elementCount, count))
        redisplay(row, PointerDisplayMode::Array, count, QString());
}

void VariableView::showAsList()
{
    VariableViewItem *row = selectedVariableItem();
    if (!row)
        return;
    bool ok = false;
    const QString next = InputDialog::getText(this, tr("List display"), tr("Name of next field"),
                                              QStringLiteral("next"), &ok);
    // A list is shown through the field that links one element to the next, so the mode stays
    // Default and the field name alone carries the request.
    if (ok)
        redisplay(row, PointerDisplayMode::Default, 0, next);
}

void VariableView::itemExpanded(Q3ListViewItem *item)
{
    auto *row = dynamic_cast<VariableViewItem *>(item);
    // Rows with children have already been evaluated. Of the rest, only pointers and rows with an
    // element count have anything to fetch, so children are read from the target when the user
    // opens the row and not before.
    if (!row || row->firstChild() || (!row->pointerModeApplies && row->elementCount == 0))
        return;
    // A pointer whose mode was never chosen opens as the value it points to.
    const int mode = row->displayMode != PointerDisplayMode::Default ? row->displayMode
                                                                     : int(PointerDisplayMode::Value);
    int count = row->elementCount;
    // With a limit of 100, an array of 80 opens at once, while one of 500 asks first and offers
    // 500; an answer of 40 fetches 40 elements.
    if (count > debuggerOptionNumber(&EnvironmentSettings::debuggerLargestArrayExpanded)
        && !askElementCount(count, count)) {
        // The row is already open when this runs. Closing it after a cancel lets the user expand
        // it later and be asked again.
        row->setOpen(false);
        return;
    }
    redisplay(row, mode, count, QString());
}

// ---- in-place edits ----

void VariableView::clickedItem(Q3ListViewItem *item, const QPoint &, int c)
{
    // A negative column means that the click hit no column, so there is no cell to edit.
    if (item && c >= 0)
        item->startRename(c);
}

void VariableView::renamedItem(Q3ListViewItem *item, int col, const QString &text)
{
    auto *row = dynamic_cast<VariableViewItem *>(item);
    // Edits in other columns are not written to the target from here.
    if (!row || col != ValueColumn)
        return;
    // The in-place editor has already put the typed text into the cell. The
    // cell shows what the target holds instead: a refused or unparsable value
    // would otherwise stay on screen, as a refresh that finds the value
    // unchanged does not write the cell again.
    row->refreshValueText();
    // Only Character changes how the text is read: there "7" means the code 55, elsewhere the
    // number seven. A row without its own format follows the environment's setting, as its display
    // does.
    const int format = row->format == DisplayFormat::EnvironmentDefault ? displayRadixSetting() : row->format;
    // Text that is no value of the row's type (no number, a number too large
    // for it) is told in an error box and writes nothing; so is what the
    // target refuses (memory that is read-only or secured, a value that
    // cannot be assigned). The refresh below shows what the target holds.
    DebuggerInterface *engine = variableviewcommandsDebugger();
    // Parsing happens inside the guard as well, so an exception from characterValue or fromText
    // skips the assignment and ends up in the same error box. The row's present value is passed
    // along to give the new one its type.
    CommandGuard::run([&] {
        ExpressionValue value;
        if (format == DisplayFormat::Character)
            value = characterValue(row->value, text);
        else
            value = ExpressionValue::fromText(row->value, text);
        if (engine)
            engine->assign(rowContext(row, selectedFrame()), row->expression(), value);
    });
    reselectFrame();
}

// ---- data commands ----

void VariableView::runDataCommand(const char *assignment, bool repeat)
{
    VariableViewItem *row = selectedVariableItem();
    if (!row)
        return;
    // In parentheses, so that "*p" is incremented rather than p, and a
    // register's value is assigned to rather than a literal.
    const QString operand = QLatin1Char('(') + row->expression() + QLatin1Char(')');
    // For "*p" the operand is "(*p)": increment makes "(*p)++", and invert, which repeats the
    // operand, makes "(*p)=~(*p)".
    QString statement = operand + QLatin1String(assignment);
    if (repeat)
        statement += operand;
    // A failure (memory the target refuses to write, a statement it cannot
    // evaluate) is told in an error box; the refresh below shows what the
    // target holds.
    if (DebuggerInterface *engine = variableviewcommandsDebugger())
        CommandGuard::run([&] {
            // The statement is run for its effect on the target; its result is not needed.
            ExpressionValue ignored;
            engine->evaluate(rowContext(row, selectedFrame()), statement, ignored);
        });
    reselectFrame();
    // Hands the focus back to this view, so the user can give the next command on the same row.
    if (mainWindow)
        mainWindow->focusWindow(this);
}

void VariableView::dataIncrement()
{
    runDataCommand("++", false);
}

void VariableView::dataDecrement()
{
    runDataCommand("--", false);
}

void VariableView::dataSetToZero()
{
    runDataCommand("=0", false);
}

void VariableView::dataSetToOne()
{
    runDataCommand("=1", false);
}

void VariableView::dataInvert()
{
    runDataCommand("=~", true);
}

void VariableView::dataNegate()
{
    runDataCommand("=-", true);
}

// ---- watches, memory, sorting ----

void VariableView::deleteWatch()
{
    if (!isWatchView())
        return;
    VariableViewItem *selected = selectedVariableItem();
    // A watch is deleted as a whole: with a member selected, its top-level row goes.
    VariableViewItem *row = selected ? selected->topLevelItem() : nullptr;
    // The row with an empty name is the one for entering a new watch and has to stay.
    if (row && !row->text(0).isEmpty()) {
        // The row to select next is looked up while the old one still exists. The first row has
        // none above it, so it is closed and the one below is taken; left open, that would be its
        // own child, which is deleted with it. With an open watch a followed by b, deleting a
        // selects b.
        Q3ListViewItem *target = row->itemAbove();
        if (!target) {
            setOpen(row, false);
            target = row->itemBelow();
        }
        // Marking and pruning is the same way out that rows take when an evaluation no longer
        // finds them.
        markStale(row);
        pruneAll();
        if (target) {
            setSelected(target, true);
            setCurrentItem(target);
        }
    }
    updateActions(selectedVariableItem());
}

void VariableView::del()
{
    deleteWatch();
}

void VariableView::deleteAllWatches()
{
    if (!isWatchView())
        return;
    // This takes the blank entry row along, so it is put back at once; without it there would be
    // no place to type a new watch.
    clear();
    ensureBlankRow();
    updateActions(selectedVariableItem());
}

void VariableView::locateMemory()
{
    VariableViewItem *row = selectedVariableItem();
    QWidget *memory = memoryWindow();
    if (!row || !memory)
        return;
    // The slot is called by name, so the memory window's class need not be known here. The name
    // and the two QString arguments must match its slot exactly, which is checked only at run
    // time; that is why the size is sent as text.
    QMetaObject::invokeMethod(memory, "update", Q_ARG(QString, row->text(AddressColumn)),
                              Q_ARG(QString, QString::number(row->size)));
    if (mainWindow)
        mainWindow->showWindow(memory);
}

void VariableView::showMemberFunctionsChanged(EnvironmentPropertyValue *)
{
    for (Q3ListViewItem *item = firstChild(); item; item = item->nextSibling()) {
        auto *row = static_cast<VariableViewItem *>(item);
        // The children, not the row: a stale top-level row is one whose
        // source line was deleted, which the evaluation prunes.
        if (!row->text(0).isEmpty() && row->state != VariableViewItem::Error)
            for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
                markStale(static_cast<VariableViewItem *>(child));
    }
    // Evaluates the rows again, which brings their members up to date with the changed setting.
    updateValues(selectedFrame());
}

void VariableView::changeSortColumn(int section)
{
    // A sort column of -1 means unsorted, rows in the order they were added. The first click on a
    // header starts ascending sorting by that column; once a column is set, this slot leaves the
    // sorting alone.
    if (sortColumn() == -1)
        setSorting(header()->mapToSection(header()->mapToIndex(section)), true);
}

void VariableView::selectionChanged(Q3ListViewItem *item)
{
    updateActions(dynamic_cast<VariableViewItem *>(item));
}

void VariableView::updateActions(VariableViewItem *row)
{
    // Not made yet: they take the selected row's state when made.
    if (!m_listAction)
        return;
    // Saved and put back rather than simply cleared, so that a call made while the flag is already
    // set does not end the outer caller's protection.
    const bool wasUpdating = m_updatingActions;
    m_updatingActions = true;
    const ExpressionValue::Kind kind = row ? row->value.kind() : ExpressionValue::None;
    // A row with children counts as well, whatever its own value: a structure has no number to
    // format, but setFormat passes the format on to its members.
    const bool numeric = row
            && (kind == ExpressionValue::Signed || kind == ExpressionValue::Unsigned
                || kind == ExpressionValue::Floating || row->firstChild());
    for (ZorvanAction *action : std::as_const(m_formatActions))
        action->setEnabled(numeric);
    if (row) {
        int format = row->format;
        // The radix setting is not applied to floating values. With hexadecimal set, a default int
        // row checks Hexadecimal and a default double row checks Decimal.
        if (format == DisplayFormat::EnvironmentDefault)
            format = kind == ExpressionValue::Floating ? int(DisplayFormat::Decimal) : displayRadixSetting();
        // All go off first, so that a format without an action leaves none checked instead of the
        // previous row's.
        for (ZorvanAction *action : std::as_const(m_formatActions))
            action->setOn(false);
        if (ZorvanAction *action = m_formatActions.value(format))
            action->setOn(true);

        // A row shown as a list still counts as a pointer, so the user can switch it back to
        // another mode. A true array gets only the Array action, to change how many elements are
        // shown.
        const bool pointer = row->pointerModeApplies || row->listTemplate();
        DebuggerInterface *engine = variableviewcommandsDebugger();
        m_pointerActions.value(PointerDisplayMode::String)->setEnabled(pointer);
        m_pointerActions.value(PointerDisplayMode::Value)->setEnabled(pointer);
        m_pointerActions.value(PointerDisplayMode::Array)->setEnabled(pointer || row->arrayCountApplies);
        m_listAction->setEnabled(pointer && engine && engine->supportsListDisplay());
        for (ZorvanAction *action : std::as_const(m_pointerActions))
            action->setOn(false);
        m_listAction->setOn(false);
        m_pointerActions.value(PointerDisplayMode::String)->setOn(row->displayMode == PointerDisplayMode::String);
        m_pointerActions.value(PointerDisplayMode::Array)
                ->setOn(row->displayMode == PointerDisplayMode::Array || row->arrayCountApplies);
        m_pointerActions.value(PointerDisplayMode::Value)->setOn(row->displayMode == PointerDisplayMode::Value);
        // A list row is known by its template, not by a mode: showAsList leaves the mode at
        // Default, so the three others stay off and List alone is checked.
        m_listAction->setOn(row->listTemplate() != nullptr);
    }
    m_updatingActions = wasUpdating;
}
