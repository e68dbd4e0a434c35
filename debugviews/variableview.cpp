/*
 * Keeps a tree of evaluated expressions in step with the debugger. addExpression hands the view
 * itself to the engine, which reports primitives, structs and arrays back; obtainItem matches a
 * report to an existing row or makes one, and m_parentItem marks the level being filled. Questions
 * about display modes that come before a report leave pending flags for the next obtainItem to
 * consume. A refresh evaluates with sorting off, restores the sorting, then deletes the rows still
 * stale. The rest sizes the columns and builds the properties dialog and the value tip.
 */
#include "debugviews/variableview.h"

#include "debugviews/debuggeroptions.h"
#include "debugviews/valuetext.h"
#include "debugviews/variableviewdynamictip.h"
#include "debugviews/variableviewitem.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/pointerdisplaymode.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "gui/lists/fixedwidthfont.h"
#include "gui/pagedialog.h"
#include "gui/qt3/q3header.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "settings/simplepropertyvalue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

// Null while there is no main window, or when the window has no debugger to give, so callers test
// the result before using it.
DebuggerInterface *variableviewDebugger()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

// Types and addresses go into the tip's HTML, where the angle brackets of a template type would
// otherwise be read as a tag.
QString escapeAngles(QString text)
{
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

bool optionOn(EnvironmentPropertyValue *option)
{
    return optionFlag(option, false);
}

} // namespace

VariableView::VariableView(QWidget *parent, int viewFlags)
    : ZorvanListView(parent, nullptr), m_viewFlags(viewFlags)
{
    // No column stretches by itself: updateColumnWidths works out the widths, and the 1 given to
    // the columns below is only a placeholder until then.
    setResizeMode(NoColumn);
    QFont font = fixedWidthFont();
    font.setWeight(QFont::Normal);
    font.setUnderline(false);
    m_charWidth = QFontMetrics(font).horizontalAdvance(QLatin1Char(' ')) + 1;

    addColumn(tr("Expression"), 1);
    addColumn(tr("Value"), 1);
    addColumn(tr("Address"), 1);
    addColumn(tr("Size"), 1);
    addColumn(tr("Type"), 1);
    setItemMargin(1);
    setRootIsDecorated(true);
    setListOptions(RowGrid | ColumnGrid);
    setAllColumnsShowFocus(true);
    // Column -1 means unsorted, so rows stay in the order they were inserted until a header click
    // picks a column.
    setSorting(-1);

    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::contextMenuRequested),
            this, &VariableView::contextMenuRequested);
    connect(this, qOverload<Q3ListViewItem *, int, const QString &>(&Q3ListView::itemRenamed), this,
            &VariableView::renamedItem);
    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::clicked), this,
            &VariableView::clickedItem);
    // Without the option there is nothing to follow, and the view simply makes no connection.
    if (auto *option = static_cast<EnvironmentPropertyValue *>(
                environmentOption(&EnvironmentSettings::debuggerDisplayFormat)))
        connect(option, &EnvironmentPropertyValue::changed, this, &VariableView::displayModeChanged);
    connect(this, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &VariableView::selectionChanged);
    connect(this, &Q3ListView::expanded, this, &VariableView::itemExpanded);
    connect(header(), &QHeaderView::sectionClicked, this, &VariableView::changeSortColumn);

    propertyClasses();
    m_dataTip = new VariableViewDynamicTip(viewport());
    // The column options are still null at this point, so Address, Size and Type start at width 0
    // until setColumnOptions supplies them and runs this again.
    initialiseColumnWidths();
}

VariableView::~VariableView()
{
    // The rows go first, while the index they leave still exists.
    m_destroying = true;
    // The qualified call bypasses the clear() overrides and goes straight to the base list's
    // deletion of the rows.
    Q3ListView::clear();
    delete m_dataTip;
}

// ---- the builder ----

bool VariableView::setEvaluationContext(const EvaluationContext &context)
{
    // The file and line kept here are what obtainItem stamps on the rows it makes, so that
    // reevaluateRows can later evaluate them in the same place.
    m_context = context;
    return context.flag;
}

VariableViewItem *VariableView::findTopLevelItem(const QString &expression) const
{
    // Several top-level rows may share one expression, so the index holds a list for it; an
    // unknown expression gives an empty list.
    return VariableViewItem::firstInOrder(m_topIndex.value(expression));
}

VariableViewItem *VariableView::findItem(const QString &expression) const
{
    // The parent itself is tested before its children. reevaluateRows depends on this: it makes a
    // row the parent and evaluates that row's own expression, and the report must land on the row
    // rather than on a new child below it.
    if (m_parentItem) {
        if (m_parentItem->expression() == expression)
            return m_parentItem;
        return m_parentItem->findChild(expression);
    }
    return findTopLevelItem(expression);
}

VariableViewItem *VariableView::firstItem() const
{
    return static_cast<VariableViewItem *>(firstChild());
}

VariableViewItem *VariableView::selectedVariableItem() const
{
    // The cast gives null both when nothing is selected and when the selected item is of another
    // class.
    return dynamic_cast<VariableViewItem *>(selectedItem());
}

// Finds or makes the row for a report at the current level. A found row is updated in place, which
// keeps its children and its chosen format; the pending mode answers are then moved onto whichever
// row came out.
VariableViewItem *VariableView::obtainItem(const QString &name, const QString &expression,
                                           const ExpressionValue &value, const QString &type,
                                           const QString &address, int size)
{
    VariableViewItem *row = findItem(expression);
    if (row) {
        // Name, type, address and size must all agree for the row to count as the same object. If
        // the address alone moved, the row is described afresh and marked changed even when its
        // value is equal.
        const bool sameObject = row->text(0) == name && row->typeText == type
                && row->text(2) == address && row->size == size;
        if (sameObject) {
            // What the row showed was a message, not a value, so the value returns without being
            // marked as a change.
            if (row->state == VariableViewItem::Error) {
                // A row that showed an error shows the value again.
                row->value = value;
                row->refreshValueText();
                row->setCurrent();
            } else if (ExpressionValue::sameValue(row->value, value)) {
                row->setCurrent();
            } else {
                // The old value has to be saved before it is overwritten, since the properties
                // dialog shows it as the previous one.
                row->previousValue = row->value;
                row->value = value;
                row->refreshValueText();
                row->markChanged();
            }
        } else {
            const bool typeChanged = row->typeText != type;
            row->previousValue = row->value;
            row->describe(name, expression, value, type, address, size);
            row->markChanged();
            // The children described the old type. They are all marked stale and deleted at once,
            // before the members of the new type are reported under this row.
            if (typeChanged && row->firstChild()) {
                for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
                    markStale(static_cast<VariableViewItem *>(child));
                pruneFrom(static_cast<VariableViewItem *>(row->firstChild()));
            }
        }
    } else {
        if (m_parentItem) {
            row = new VariableViewItem(m_parentItem.data());
            // A new child starts in its parent's format, so a struct shown in hexadecimal gets
            // hexadecimal members.
            row->format = m_parentItem->format;
        } else {
            // A row offered for reuse serves one new top-level row only: the pointer is dropped as
            // it is taken, and the next report makes a row of its own.
            if (m_reuseItem) {
                row = m_reuseItem;
                m_reuseItem = nullptr;
                row->reset();
            } else {
                row = new VariableViewItem(this, lastTopLevelItem());
            }
            row->format = m_newItemFormat;
        }
        row->file = m_context.file;
        row->line = m_context.line;
        row->describe(name, expression, value, type, address, size);
    }
    // The answer given by getPointerDisplayMode belongs to this row. Lowering the flag keeps it
    // from spilling onto the next row, such as a member of the same struct.
    if (m_pendingPointerMode) {
        row->displayMode = m_pendingStringDefault ? PointerDisplayMode::String : PointerDisplayMode::Default;
        row->pointerModeApplies = true;
        m_pendingPointerMode = false;
    }
    // The same hand-over for getArrayDisplayMode, with the element count that the engine named.
    if (m_pendingArrayCount) {
        row->displayMode = PointerDisplayMode::Default;
        row->elementCount = m_pendingElementCount;
        row->arrayCountApplies = true;
        m_pendingArrayCount = false;
    }
    return row;
}

void VariableView::addPrimitive(const QString &name, const QString &expression,
                                const ExpressionValue &value, const QString &type,
                                const QString &address)
{
    VariableViewItem *row = obtainItem(name, expression, value, type, address, value.size());
    if (row->pointerModeApplies) {
        DebuggerInterface *engine = variableviewDebugger();
        // A pointer can be opened when it is not shown as a string and the engine accepts its
        // address. Its children are not fetched here; the row only gets its expander.
        if (row->displayMode != PointerDisplayMode::String && engine
            && engine->canExpandPointer(value.toUnsigned())) {
            row->setExpandable(true);
            return;
        }
        row->setExpandable(false);
        // As a string, the cell shows the text pointed to and not the pointer, so it cannot be
        // edited in place.
        if (row->displayMode == PointerDisplayMode::String)
            row->setRenameEnabled(1, false);
    } else if (row->arrayCountApplies) {
        row->setExpandable(true);
    }
}

// Opens a level and returns the one outside it as the handle. For a struct a with a struct member
// b, the first call returns null and the second returns a; the matching endStruct calls then put
// back a and null, so calls must be paired innermost first.
void *VariableView::beginStruct(const QString &name, const QString &expression,
                                const ExpressionValue &value, const QString &type,
                                const QString &address, int byteSize)
{
    VariableViewItem *outer = m_parentItem;
    m_parentItem = obtainItem(name, expression, value, type, address, byteSize);
    return outer;
}

void VariableView::endStruct(void *handle)
{
    m_parentItem = static_cast<VariableViewItem *>(handle);
}

void *VariableView::beginArray(const QString &name, const QString &expression,
                               const ExpressionValue &value, const QString &type,
                               const QString &address, int byteSize)
{
    VariableViewItem *outer = m_parentItem;
    VariableViewItem *row = obtainItem(name, expression, value, type, address, byteSize);
    // An array as a whole has no single value to type in, so its value cell is not editable.
    row->setRenameEnabled(1, false);
    // A pointer shown as an array: the elements reported now replace the
    // earlier ones.
    if (byteSize == 0)
        for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
            markStale(static_cast<VariableViewItem *>(child));
    m_parentItem = row;
    return outer;
}

void VariableView::endArray(void *handle)
{
    // Size 0 marks the pointer shown as an array, whose old elements beginArray made stale. Those
    // not reported again go now: if the count drops from 10 to 4, six rows are deleted. This must
    // happen before the parent is switched back to the outer row.
    if (m_parentItem && m_parentItem->size == 0) {
        pruneFrom(static_cast<VariableViewItem *>(m_parentItem->firstChild()));
        m_parentItem->sortChildItems(0, true);
    }
    m_parentItem = static_cast<VariableViewItem *>(handle);
}

void VariableView::clearParent()
{
    m_parentItem = nullptr;
}

// Answers the engine before it reports the pointer. A row on which a mode was chosen answers for
// itself; otherwise the row may not exist yet, so the default is parked in the pending fields for
// obtainItem.
int VariableView::getPointerDisplayMode(const QString &expression, const QString &targetType,
                                        quint64 pointerValue, int &elementCount)
{
    VariableViewItem *row = findItem(expression);
    if (row && row->modeChosen) {
        elementCount = row->elementCount;
        row->pointerModeApplies = true;
        DebuggerInterface *engine = variableviewDebugger();
        // The chosen mode stays on the row even when this address cannot be expanded; only this
        // answer falls back to the default, so the choice applies again once the pointer is valid.
        return engine && engine->canExpandPointer(pointerValue) ? row->displayMode
                                                                : int(PointerDisplayMode::Default);
    }
    m_pendingPointerMode = true;
    if ((targetType == QLatin1String("const char") || targetType == QLatin1String("char"))
        && debuggerOptionFlag(&EnvironmentSettings::debuggerCharPointersAsStrings)) {
        m_pendingStringDefault = true;
        return PointerDisplayMode::String;
    }
    m_pendingStringDefault = false;
    return PointerDisplayMode::Default;
}

int VariableView::getArrayDisplayMode(const QString &expression, const QString &, unsigned &elementCount)
{
    VariableViewItem *row = findItem(expression);
    if (!row || !row->modeChosen) {
        m_pendingArrayCount = true;
        // The count is unsigned but the row keeps an int, so a count of 3000000000 is held as
        // 2147483647 instead of turning negative.
        m_pendingElementCount = int(std::min(elementCount, unsigned(INT_MAX)));
        return PointerDisplayMode::Default;
    }
    // elementCount works both ways: the engine passes in its own count, and a row with a chosen
    // mode replaces it, a negative count becoming 0.
    elementCount = unsigned(std::max(row->elementCount, 0));
    row->arrayCountApplies = true;
    return row->displayMode;
}

XMLElement *VariableView::getListTemplate(const QString &expression)
{
    VariableViewItem *row = findItem(expression);
    return row && row->expression() == expression ? row->listTemplate() : nullptr;
}

bool VariableView::showMemberFunctions()
{
    return m_showMemberFunctionsOption && m_showMemberFunctionsOption->toBool();
}

void VariableView::addExpression(const EvaluationContext &context, const QString &name,
                                 const QString &expression)
{
    DebuggerInterface *engine = variableviewDebugger();
    if (!engine)
        throw ParserException(QString());
    // An earlier evaluation may have thrown between a mode question and its report. Flags left
    // from it would otherwise attach to the first row of this one.
    m_pendingPointerMode = false;
    m_pendingArrayCount = false;
    EvaluationContext mapped = context;
    // The file is translated in a copy, so the caller's context stays as it was; an empty file
    // name means no source context and is left empty.
    if (!mapped.file.isEmpty())
        mapped.file = mainWindow->debugFileName(mapped.file, false);
    try {
        engine->evaluateInto(mapped, name, expression, *this);
    } catch (const HException &error) {
        // An engine may fail with an HException (memory it cannot read,
        // a lost connection); every caller shows a ParserException's
        // message in the row.
        throw ParserException(error.text());
    }
}

// ---- stale rows ----

void VariableView::markStale(VariableViewItem *row)
{
    if (!row)
        return;
    // The whole subtree is marked, because a later report makes only its own row current. A member
    // that is no longer reported therefore goes even though its struct stays.
    row->state = VariableViewItem::Stale;
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        markStale(static_cast<VariableViewItem *>(child));
}

void VariableView::pruneFrom(VariableViewItem *row)
{
    while (row) {
        // The next sibling is read first, as the row may be deleted below.
        auto *next = static_cast<VariableViewItem *>(row->nextSibling());
        if (row->firstChild())
            pruneFrom(static_cast<VariableViewItem *>(row->firstChild()));
        // Deleting a row takes its remaining children with it, so a current child does not outlive
        // a stale parent.
        if (row->state == VariableViewItem::Stale)
            delete row;
        row = next;
    }
}

void VariableView::pruneAll()
{
    pruneFrom(firstItem());
    m_parentItem = nullptr;
    updateActions(selectedVariableItem());
}

void VariableView::clear()
{
    // Numbering restarts with the empty list, and the pointers to rows are dropped before the rows
    // themselves go.
    m_sequenceCounter = 0;
    m_parentItem = nullptr;
    m_reuseItem = nullptr;
    ZorvanListView::clear();
}

void VariableView::ensureBlankRow()
{
    for (Q3ListViewItem *item = firstChild(); item; item = item->nextSibling()) {
        if (item->text(0).isEmpty()) {
            item->setRenameEnabled(0, true);
            // Below the watches, where a list's row for a new entry is: rows
            // added since went after it.
            if (Q3ListViewItem *last = lastTopLevelItem(); last != item)
                item->moveItem(last);
            return;
        }
    }
    auto *blank = new VariableViewItem(this, lastTopLevelItem());
    blank->setRenameEnabled(0, true);
}

EvaluationContext VariableView::rowContext(const VariableViewItem *row, void *frame) const
{
    EvaluationContext context;
    // A view may substitute another frame through evaluationFrame, or none; file and line come
    // from the row itself.
    context.frame = evaluationFrame(frame);
    context.file = row->file;
    context.line = row->line;
    context.flag = true;
    return context;
}

void VariableView::beginUpdate()
{
    // Only the outermost call saves the sorting. A nested one would save the -1 set here, and the
    // user's column would be lost when endUpdate restores it.
    if (m_updateNesting++ == 0) {
        m_savedSortColumn = sortColumn();
        m_savedSortAscending = sortAscending();
        setSorting(-1, true);
    }
}

void VariableView::endUpdate()
{
    if (--m_updateNesting == 0) {
        setSorting(m_savedSortColumn, m_savedSortAscending);
        updateActions(selectedVariableItem());
    }
}

void VariableView::reevaluateRows(void *frame)
{
    // Without a session the rows keep what they last showed rather than
    // all turning into empty error rows.
    if (!variableviewDebugger())
        return;
    beginUpdate();
    for (Q3ListViewItem *item = firstChild(); item; item = item->nextSibling()) {
        auto *row = static_cast<VariableViewItem *>(item);
        // The blank row of a watch view has nothing to evaluate; a stale row
        // (a watch whose source line was deleted) goes at the pruning below,
        // which evaluating it again would stop.
        if (row->expression().isEmpty() || row->state == VariableViewItem::Stale)
            continue;
        // Makes the report update this row, since findItem tests the parent first. It also keeps
        // apart two rows with the same expression, where a lookup by expression would find the
        // first one both times.
        m_parentItem = row;
        try {
            addExpression(rowContext(row, frame), row->text(0), row->expression());
        } catch (const ParserException &error) {
            // One failing expression does not stop the others; the children it marks stale are
            // removed by the pruning below.
            showError(row, error.message());
        }
    }
    m_parentItem = nullptr;
    endUpdate();
    pruneFrom(firstItem());
    m_parentItem = nullptr;
    updateActions(selectedVariableItem());
}

void VariableView::evaluateExpressions(void *frame, const QStringList &expressions)
{
    // Everything starts out stale, and evaluation rescues what it reports. Rows of expressions
    // missing from the list stay stale and go in pruneAll.
    for (Q3ListViewItem *item = firstChild(); item; item = item->nextSibling())
        markStale(static_cast<VariableViewItem *>(item));
    beginUpdate();
    EvaluationContext context;
    context.frame = evaluationFrame(frame);
    for (const QString &expression : expressions) {
        // Reset for each expression, because an evaluation that throws inside a struct leaves the
        // parent on an inner row, and the next expression would land under it.
        m_parentItem = nullptr;
        try {
            addExpression(context, expression, expression);
        } catch (const ParserException &error) {
            VariableViewItem *row = findTopLevelItem(expression);
            // An expression that never had a row gets one with the message in place of a value, so
            // that it stays visible in the list.
            if (!row)
                row = new VariableViewItem(this, lastTopLevelItem(), Path(), 0, expression,
                                           expression, error.message(), DisplayFormat::EnvironmentDefault);
            else
                showError(row, error.message());
        }
    }
    m_parentItem = nullptr;
    endUpdate();
    pruneAll();
}

void VariableView::showError(VariableViewItem *row, const QString &message)
{
    // Error replaces Stale, so pruning keeps the row itself while the children marked below are
    // removed. The row's value field is left untouched.
    row->state = VariableViewItem::Error;
    for (int column = 1; column <= 4; ++column)
        row->setText(column, QString());
    row->setText(1, message);
    row->setValueColor(QColor());
    row->setRenameEnabled(1, false);
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        markStale(static_cast<VariableViewItem *>(child));
}

// ---- columns ----

void VariableView::setColumnOptions(EnvironmentPropertyValue *address, EnvironmentPropertyValue *size,
                                    EnvironmentPropertyValue *type)
{
    m_addressColumnOption = address;
    m_sizeColumnOption = size;
    m_typeColumnOption = type;
    initialiseColumnWidths();
}

void VariableView::setShowMemberFunctionsOption(EnvironmentPropertyValue *option)
{
    m_showMemberFunctionsOption = option;
}

// Gives the optional columns their widths and splits what is left between name and value, with
// minimums of 10 and 12 units. With units of 8 pixels, a view 150 wide and the other columns
// hidden, value gets 96 rather than 75; the 54 left are below 80, so name gets 80 and the columns
// run past the edge.
void VariableView::updateColumnWidths(int addressColumnWidth, int sizeColumnWidth, int typeColumnWidth)
{
    const int rest = width() - addressColumnWidth - sizeColumnWidth - typeColumnWidth;
    const int valueWidth = std::max(12 * m_charWidth, rest / 2);
    const int nameWidth = rest - valueWidth > 10 * m_charWidth ? rest - valueWidth : 10 * m_charWidth;
    setColumnWidth(ExpressionColumn, nameWidth);
    setColumnWidth(ValueColumn, valueWidth);
    setColumnWidth(AddressColumn, addressColumnWidth);
    setColumnWidth(SizeColumn, sizeColumnWidth);
    setColumnWidth(TypeColumn, typeColumnWidth);
    // A hidden column cannot be dragged open.
    header()->setResizeEnabled(addressColumnWidth > 0, AddressColumn);
    header()->setResizeEnabled(sizeColumnWidth > 0, SizeColumn);
    header()->setResizeEnabled(typeColumnWidth > 0, TypeColumn);
}

void VariableView::updateColumnWidths()
{
    // Keeps the optional columns as they are, dragged widths included, and shares out the rest
    // again.
    updateColumnWidths(columnWidth(AddressColumn), columnWidth(SizeColumn), columnWidth(TypeColumn));
}

void VariableView::initialiseColumnWidths()
{
    // Width 0 hides a column. With units of 8 pixels the shown ones get 80, 56 and 120, whatever
    // they were dragged to before.
    updateColumnWidths(optionOn(m_addressColumnOption) ? 10 * m_charWidth : 0,
                       optionOn(m_sizeColumnOption) ? 7 * m_charWidth : 0,
                       optionOn(m_typeColumnOption) ? 15 * m_charWidth : 0);
}

void VariableView::updateColumn(int column, int defaultCharWidth, EnvironmentPropertyValue *propertyValue)
{
    setColumnWidth(column, optionOn(propertyValue) ? defaultCharWidth * m_charWidth : 0);
    // Reads back the width just set, so name and value give up or regain the space.
    updateColumnWidths();
}

void VariableView::updateAddressColumn()
{
    updateColumn(AddressColumn, 10, m_addressColumnOption);
}

void VariableView::updateSizeColumn()
{
    updateColumn(SizeColumn, 7, m_sizeColumnOption);
}

void VariableView::updateTypeColumn()
{
    updateColumn(TypeColumn, 15, m_typeColumnOption);
}

void VariableView::viewportResizeEvent(QResizeEvent *event)
{
    ZorvanListView::viewportResizeEvent(event);
    updateColumnWidths();
}

// ---- properties and the value tip ----

const QList<PropertyClass *> &VariableView::propertyClasses()
{
    // The first vector owns the classes and the list hands out plain pointers to them. They stay
    // valid as the vector grows, because it moves the owners and not the objects.
    static std::vector<std::unique_ptr<PropertyClass>> owned;
    static QList<PropertyClass *> classes;
    if (!classes.isEmpty())
        return classes;
    struct Spec
    {
        const char *name;
        const char *shortText;
        const char *group;
        const char *longText;
        int type;
    };
    static const Spec specs[] = {
        { "name", "(Name)", "Expression Properties", "The name of the expression.", PropertyClass::Text },
        { "expression", "Expression", "Expression Properties", "The expression.", PropertyClass::Text },
        { "type", "Type", "Expression Properties", "The type of the expression.", PropertyClass::Text },
        { "address", "Address", "Expression Properties", "The address of the expression.", PropertyClass::Text },
        { "byteSize", "Size In Bytes", "Expression Properties", "The size of the expression in bytes.",
          PropertyClass::Text },
        { "bitSize", "Size In Bits", "Expression Properties", "The size of the expression in bits.",
          PropertyClass::Text },
        { "value", "Value", "Expression Properties", "The value of the expression.", PropertyClass::Text },
        { "previousValue", "Previous Value", "Expression Properties",
          "The previously displayed value of the expression.", PropertyClass::Text },
        { "filename", "Filename", "Context Properties",
          "The filename context in which to evaluate the expression.", PropertyClass::Text },
        { "linenumber", "Line number", "Context Properties",
          "The line number context in which to evaluate the expression.", PropertyClass::Integer },
    };
    for (const Spec &spec : specs) {
        owned.push_back(std::make_unique<PropertyClass>(
                QString::fromLatin1(spec.name), QString(), QString::fromLatin1(spec.group),
                QString::fromLatin1(spec.shortText), QString::fromLatin1(spec.longText), QString(),
                spec.type));
        classes.append(owned.back().get());
    }
    return classes;
}

QList<std::pair<QString, QString>> VariableView::propertyTexts(const VariableViewItem *row)
{
    // The keys must equal names in propertyClasses, as properties() joins the two by name. The
    // previous value is written in the row's present format, not the one it was first shown in.
    return {
        { QStringLiteral("name"), row->text(0) },
        { QStringLiteral("expression"), row->expression() },
        { QStringLiteral("type"), row->typeText },
        { QStringLiteral("address"), row->text(2) },
        { QStringLiteral("byteSize"), QString::number(row->size) },
        { QStringLiteral("value"), row->text(1) },
        { QStringLiteral("previousValue"), valueText(row->previousValue, row->format) },
        { QStringLiteral("filename"), row->file.toString() },
        { QStringLiteral("linenumber"), QString::number(row->line) },
    };
}

void VariableView::properties()
{
    VariableViewItem *row = selectedVariableItem();
    if (!row)
        return;
    // Owns the values while the list holds plain pointers to them. Both are declared before the
    // dialog, so they outlive it.
    std::vector<std::unique_ptr<SimplePropertyValue>> values;
    QList<PropertyValue *> list;
    for (const auto &[name, text] : propertyTexts(row)) {
        for (PropertyClass *propertyClass : propertyClasses()) {
            if (propertyClass->name() == name) {
                values.push_back(std::make_unique<SimplePropertyValue>(propertyClass, text));
                list.append(values.back().get());
            }
        }
    }
    SimplePropertiesDialog dialog(tr("Set variable properties"), mainWindow, list);
    dialog.setCaption(tr("Variable Properties"));
    dialog.exec();
}

QString VariableView::toolTipAt(const QPoint &viewportPos, QRect *rect)
{
    auto *row = dynamic_cast<VariableViewItem *>(itemAt(viewportPos));
    if (!row || !VariableViewDynamicTip::showsExtraFormats())
        return QString();
    QString formats;
    const ExpressionValue::Kind kind = row->value.kind();
    // An error row may still hold the value from before the failure, which must not be offered as
    // current. Only integers get the table of formats.
    if (row->state != VariableViewItem::Error
        && (kind == ExpressionValue::Signed || kind == ExpressionValue::Unsigned))
        formats = VariableViewDynamicTip::formatsTable(row->value);
    QString details;
    if (!row->expression().isEmpty()) {
        const QString address = escapeAngles(row->text(AddressColumn));
        if (!address.isEmpty())
            details += VariableViewDynamicTip::tipRow(QStringLiteral("Address:&nbsp;"), address);
        const QString size = QString::number(row->size);
        // A size of 0, as on a pointer shown as an array, says nothing useful and gets no line.
        if (size != QLatin1String("0"))
            details += VariableViewDynamicTip::tipRow(QStringLiteral("Size:&nbsp;"), size);
        const QString type = escapeAngles(row->typeText);
        if (!type.isEmpty())
            details += VariableViewDynamicTip::tipRow(QStringLiteral("Type:&nbsp;"), type);
    }
    if (formats.isEmpty() && details.isEmpty())
        return QString();
    QString body = formats;
    // The spacer row is added only when there is a part on each side of it.
    if (!formats.isEmpty() && !details.isEmpty())
        body += QStringLiteral("<tr><td/><td/></tr>");
    body += details;
    // Written only when there is a tip; the earlier returns leave the caller's rectangle as it
    // was.
    if (rect)
        *rect = itemRect(row);
    // The title is the expression, which may hold "<" and "&" of its own.
    return VariableViewDynamicTip::tip(row->expression().toHtmlEscaped(), body);
}

// Ends the edit as the user would, by sending Escape to the list's edit box, so the list does its
// own clean-up. The box is found by its object name. sendEvent delivers before it returns, which
// is why the event can live on the stack.
void VariableView::cancelRenaming()
{
    if (!isRenaming())
        return;
    if (auto *box = viewport()->findChild<QLineEdit *>(QStringLiteral("qt_renamebox"))) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    }
}
