/*
 * Gives a script one object whose method calls fill the list views. The install() method makes the
 * object and ties each function to a method index, and callBuiltin() switches on that index to do
 * the work. Between calls the class remembers the last row and the current title row of each list,
 * which decide the parent and place of the next row. Table names, markers and the number mask go
 * to the shared display state instead, so they outlive this object.
 */
#include "threadswindowscriptobjectclass.h"

#include "debugviews/threadswindowlistviewitem.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "script/esatom.h"
#include "script/escontext.h"

namespace {

struct MethodSpec
{
    const char *name;
    const char *displayName;
    int argumentCount;
};

// The position in this table becomes the builtin id, so the entries must keep the order of the
// Method enumeration.
constexpr MethodSpec methodSpecs[ThreadsWindowScriptObjectClass::MethodCount] = {
    { "clear", "Debug.prototype.clear", 0 },
    { "newqueue", "Debug.prototype.newqueue", 1 },
    { "add", "Debug.prototype.add", 1 },
    { "setColumns", "Debug.prototype.setColumns", 1 },
    { "setSortByNumber", "Debug.prototype.setSortByNumber", 1 },
    { "setColor", "Debug.prototype.setColor", 1 },
    { "setColumns2", "Debug.prototype.setColumns", 1 },
    { "newqueue2", "Debug.prototype.newqueue2", 1 },
    { "add2", "Debug.prototype.add2", 1 },
    { "shown", "Debug.prototype.shown", 1 },
};

// Finds the first column with exactly this title, or -1. A script must therefore add its columns
// before it names one for sorting or colour.
int columnByTitle(ZorvanListView *list, const QString &title)
{
    for (int column = 0; column < list->columns(); ++column)
        if (list->columnText(column) == title)
            return column;
    return -1;
}

} // namespace

ThreadsWindowScriptObjectClass::ThreadsWindowScriptObjectClass(
    ZorvanListView *mainList, const std::array<ZorvanListView *, tableCount> &tables, int maximum,
    int registerCount)
    : ESClass("Object"), m_mainList(mainList), m_tables(tables), m_maximum(maximum),
      m_registerCount(registerCount)
{
}

ThreadsWindowScriptObjectClass::~ThreadsWindowScriptObjectClass() = default;

void ThreadsWindowScriptObjectClass::install(ESContext *context)
{
    ESObject *threads = context->newObject(context->objectPrototype(), this);
    context->putProperty(context->globalObject(), internName(QStringLiteral("Threads")),
                         ESValue::fromObject(threads));
    for (int method = 0; method < MethodCount; ++method) {
        ESBuiltinMethod builtin;
        makeBuiltinMethod(&builtin, methodSpecs[method].name, methodSpecs[method].displayName,
                          methodSpecs[method].argumentCount, 0, method);
        context->defineBuiltinMethod(threads, builtin, context->functionPrototype(), this);
    }
}

// The position in the shared name list is the table's index, so a name keeps its number until the
// display state is reset. With 16 names registered, a known name still resolves and a new one
// raises the error. The append relies on raiseError() leaving the method, as index 16 would lie
// past the table arrays.
int ThreadsWindowScriptObjectClass::tableNumber(ESContext *context, const QString &name)
{
    QStringList &names = threadsDisplayState().tableNames;
    int number = names.indexOf(name);
    if (number >= 0)
        return number;
    if (names.size() >= tableCount)
        context->raiseError(ESNativeKind::Error, QStringLiteral("too many tables"));
    names.append(name);
    return names.size() - 1;
}

void ThreadsWindowScriptObjectClass::callBuiltin(ESContext *context, ESObject *function, ESObject *,
                                                 int argumentCount, ESValue *arguments)
{
    if (m_retired)
        context->raiseError(ESNativeKind::Error, QStringLiteral("Threads is not available after its run"));
    // The result goes into the first argument's slot: read the arguments first.
    const QList<ESValue> args(arguments, arguments + argumentCount);
    // Reads the live argument slots, not the copy, so it must not be used once the result is
    // stored at the end.
    const auto text = [&](int i) { return context->toString(ESContext::argumentAt(argumentCount, arguments, i)); };
    QStringList texts;
    for (int i = 0; i < argumentCount; ++i)
        texts.append(context->toString(args.at(i)));
    ESValue result;
    ThreadsDisplayState &state = threadsDisplayState();
    switch (function->builtinId) {
    case Clear:
        m_mainList->clear();
        for (ZorvanListView *table : m_tables)
            table->clear();
        // Clearing a list deletes its rows, so the remembered pointers must go too, or the next
        // row would be placed by a deleted one. The limit flag stays set.
        m_lastRow = m_queueRow = nullptr;
        m_tableLastRows.fill(nullptr);
        m_tableQueueRows.fill(nullptr);
        break;
    // The new title follows the previous one and becomes the parent of later rows. The last row is
    // left as it is, since add() notices that its parent differs.
    case NewQueue: {
        auto *row = new ZorvanListViewItem(m_mainList, m_queueRow, texts.value(0));
        row->setRenderStyle(ZorvanListViewItem::TitleRow);
        row->setSelectable(false);
        row->setOpen(true);
        m_queueRow = row;
        break;
    }
    case Add:
        add(context, argumentCount, args.constData());
        break;
    case SetColumns:
        for (const QString &title : texts)
            m_mainList->addColumn(title);
        m_mainList->header()->show();
        break;
    case SetSortByNumber:
        // A title found at column 3 adds 8 to the mask. An unknown title, or a column past 31,
        // changes nothing.
        if (const int column = columnByTitle(m_mainList, text(0)); column >= 0 && column < 32)
            state.sortByNumberMask |= 1u << column;
        break;
    case SetColor:
        // The markers are replaced even when the title is unknown; only the colour column then
        // keeps its value.
        state.firstMarker = text(1);
        state.secondMarker = text(2);
        state.thirdMarker = text(3);
        if (const int column = columnByTitle(m_mainList, text(0)); column >= 0)
            state.colorColumn = column;
        break;
    // The first argument names the table and the others are its column titles. The table is made
    // visible here only if its name is among the shown tables.
    case SetColumns2: {
        ZorvanListView *table = m_tables[tableNumber(context, text(0))];
        for (const QString &title : texts.mid(1))
            table->addColumn(title);
        table->header()->show();
        if (state.shownTables.contains(text(0)))
            table->show();
        break;
    }
    case NewQueue2: {
        const int number = tableNumber(context, text(0));
        auto *row = new ZorvanListViewItem(m_tables[number], m_tableQueueRows[number], text(1));
        row->setRenderStyle(ZorvanListViewItem::TitleRow);
        row->setSelectable(false);
        row->setOpen(true);
        // Later add2() calls for this table put their rows under this title.
        m_tableQueueRows[number] = row;
        break;
    }
    case Add2:
        add2(context, argumentCount, args.constData());
        break;
    case Shown:
        // Asking does not register the name, so an unknown table answers false and uses up no
        // table number.
        result = ESContext::booleanValue(state.shownTables.contains(text(0)));
        break;
    default:
        break;
    }
    // Stored for every method, even one called with no arguments, so the caller must provide at
    // least one slot.
    arguments[0] = result;
}

// The last argument is the row's key, either a thread number or an array of register values; those
// before it are the column texts.
void ThreadsWindowScriptObjectClass::add(ESContext *context, int argumentCount, const ESValue *arguments)
{
    if (m_lastRow) {
        const auto *last = static_cast<ThreadsWindowListViewItem *>(m_lastRow);
        // The test looks at the last row added, whatever the current title row is. With a maximum
        // of 3, the add after a row numbered 3 raises the error. The flag is set first because
        // raising leaves the method.
        if (last->sequenceNumber == m_maximum) {
            m_limitReached = true;
            context->raiseError(ESNativeKind::Error, QStringLiteral("Maximum thread number to display reached"));
        }
    }
    int threadNumber = 0;
    std::optional<QList<quint64>> registers;
    // A key that is neither a number nor an array leaves thread number 0 and no register set.
    if (argumentCount >= 1) {
        const ESValue &key = arguments[argumentCount - 1];
        if (key.isNumber() || context->isNumber(key)) {
            threadNumber = context->toInt32(key);
        } else if (context->isArray(key)) {
            int count = 0;
            const std::unique_ptr<qint32[]> values = context->toIntArray(key, &count);
            // The engine reads one value per register: a set of another size
            // would make it read past the end.
            if (m_registerCount >= 0 && count != m_registerCount)
                context->raiseError(ESNativeKind::Error,
                                    QStringLiteral("register set of %1 values, the target has %2 registers")
                                        .arg(count).arg(m_registerCount));
            QList<quint64> set;
            // The step through quint32 prevents sign extension: -1 is stored as 4294967295, not as
            // a 64-bit value with all bits set.
            for (int i = 0; i < count; ++i)
                set.append(quint32(values[i]));
            registers = set;
        }
    }
    ThreadsWindowListViewItem *row;
    // Placed after the last row only when it shares the parent.
    Q3ListViewItem *after = m_lastRow && m_lastRow->parent() == m_queueRow ? m_lastRow : nullptr;
    // If the last row belongs elsewhere, as after a new title, the row goes behind the title's
    // current last child.
    if (m_queueRow)
        row = new ThreadsWindowListViewItem(m_queueRow, after ? after : ZorvanListViewItem::lastChildItem(m_queueRow));
    else
        row = new ThreadsWindowListViewItem(m_mainList, after);
    row->threadNumber = threadNumber;
    row->registers = registers;
    // The new row already counts itself, so the first one under a title gets 1. Column 0 sorts by
    // this number and the maximum is checked against it.
    row->sequenceNumber = m_queueRow ? m_queueRow->childCount() : m_mainList->childCount();
    // Stops before the key: three arguments fill columns 0 and 1, and a single one fills none.
    for (int i = 0; i + 1 < argumentCount; ++i)
        row->setText(i, context->toString(arguments[i]));
    m_lastRow = row;
}

// Unlike add(), this takes no key and checks no maximum. The first argument picks the table and
// the rest are texts, so argument 1 lands in column 0.
void ThreadsWindowScriptObjectClass::add2(ESContext *context, int argumentCount, const ESValue *arguments)
{
    const int number = tableNumber(context, context->toString(ESContext::argumentAt(argumentCount, arguments, 0)));
    Q3ListViewItem *parent = m_tableQueueRows[number];
    Q3ListViewItem *after = m_tableLastRows[number];
    // A title added since the last row makes the parents differ, and a row can only follow a
    // sibling.
    if (after && after->parent() != parent)
        after = nullptr;
    ZorvanListViewItem *row;
    if (parent)
        row = new ZorvanListViewItem(parent, after ? after : ZorvanListViewItem::lastChildItem(parent));
    else
        row = new ZorvanListViewItem(m_tables[number], after);
    for (int i = 1; i < argumentCount; ++i)
        row->setText(i - 1, context->toString(arguments[i]));
    m_tableLastRows[number] = row;
}
