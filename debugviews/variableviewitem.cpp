/*
 * Keeps each row in two structures at once: the list tree that is shown, and a hash from
 * expression to rows, held by the parent row or, at top level, by the view. setExpression puts a
 * row into the hash and unindex takes it out, so renaming, resetting and deleting keep both in
 * step. The view also counts the expressions that more than one row of a level holds; while that
 * count is zero, findChild may try the sibling after its last hit before it asks the hash.
 * describe fills a row from a report, and markChanged or setCurrent then sets its state and
 * colour.
 */
#include "debugviews/variableviewitem.h"

#include "debugviews/valuetext.h"
#include "debugviews/variableview.h"
#include "foundation/xml/xmlelement.h"

namespace {

// Unsigned decimal digits only, as a number; -1 for any other text.
// Element names ("[12]") count as their index.
qint64 variableviewitemUnsignedNumber(QStringView text)
{
    // "[12]" becomes "12"; "[]" is too short to be stripped and fails at its bracket below.
    if (text.size() > 2 && text.front() == QLatin1Char('[') && text.back() == QLatin1Char(']'))
        text = text.mid(1, text.size() - 2);
    // Eighteen digits stay below the limit of qint64, about 9.2e18, so the loop cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// The difference of two 64-bit numbers may not fit the int result, so the sign is chosen by
// comparison.
int compareNumbers(qint64 a, qint64 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

VariableViewItem::VariableViewItem(VariableView *view, Q3ListViewItem *after)
    : ZorvanListViewItem(view, after), m_variableView(view)
{
    setFixedFont(true);
    reset();
    sequence = view->takeSequenceNumber();
}

VariableViewItem::VariableViewItem(VariableView *view, Q3ListViewItem *after, const Path &file,
                                   int line, const QString &name, const QString &expression,
                                   const QString &message, int format)
    : ZorvanListViewItem(view, after), m_variableView(view)
{
    setFixedFont(true);
    state = Error;
    setText(0, name);
    setText(1, message);
    this->file = file;
    this->line = line;
    this->format = format;
    setExpression(expression);
    sequence = view->takeSequenceNumber();
}

VariableViewItem::VariableViewItem(VariableViewItem *parent)
    : ZorvanListViewItem(parent, parent->lastChild()),
      m_variableView(parent->m_variableView),
      m_parentItem(parent)
{
    setFixedFont(true);
    reset();
    // The parent's next lookup starts after this new row, which suits a report that goes on in
    // order.
    parent->m_lastFound = this;
}

VariableViewItem::~VariableViewItem()
{
    // The children leave this row's index while it still exists.
    while (Q3ListViewItem *child = firstChild())
        delete child;
    unindex();
}

int VariableViewItem::rtti() const
{
    return RTTI;
}

VariableViewItem *VariableViewItem::topLevelItem()
{
    VariableViewItem *row = this;
    while (row->m_parentItem)
        row = row->m_parentItem;
    return row;
}

// m_parentItem is set only at construction, so a row uses the same index for its whole life.
VariableViewItem::Index &VariableViewItem::ownerIndex() const
{
    return m_parentItem ? m_parentItem->m_childIndex : m_variableView->m_topIndex;
}

void VariableViewItem::unindex()
{
    // Done before the early return below: a row without an expression can be the last one found
    // too, and the pointer would outlive it.
    if (m_parentItem && m_parentItem->m_lastFound == this)
        m_parentItem->m_lastFound = nullptr;
    // Empty expressions are not indexed. Once m_destroying is set, top-level rows leave the view's
    // index alone, while child rows still use their parent's.
    if (m_expression.isEmpty() || (!m_parentItem && m_variableView->m_destroying))
        return;
    Index &index = ownerIndex();
    const auto it = index.find(m_expression);
    if (it == index.end())
        return;
    // The count is of expressions, not rows: going from two rows to one ends a duplicate, going
    // from three to two does not.
    if (it->size() == 2)
        --m_variableView->m_duplicateExpressions;
    it->removeOne(this);
    if (it->isEmpty())
        index.erase(it);
}

void VariableViewItem::setExpression(const QString &expression)
{
    if (expression == m_expression)
        return;
    // Must come before the assignment, since unindex looks the row up by its old expression.
    unindex();
    m_expression = expression;
    if (m_expression.isEmpty())
        return;
    QList<VariableViewItem *> &rows = ownerIndex()[m_expression];
    rows.append(this);
    // Counted once, when the second row arrives; a third changes nothing. This mirrors the test in
    // unindex.
    if (rows.size() == 2)
        ++m_variableView->m_duplicateExpressions;
}

// The list is in the order the rows were indexed, which can differ from the order shown, so the
// siblings are walked to decide.
VariableViewItem *VariableViewItem::firstInOrder(const QList<VariableViewItem *> &rows)
{
    if (rows.isEmpty())
        return nullptr;
    if (rows.size() == 1)
        return rows.first();
    // Rare: several rows of one expression; the first among the siblings wins.
    const Q3ListViewItem *first = rows.first();
    Q3ListViewItem *sibling = first->parent() ? first->parent()->firstChild() : first->listView()->firstChild();
    for (; sibling; sibling = sibling->nextSibling())
        for (VariableViewItem *row : rows)
            if (row == sibling)
                return row;
    return rows.first();
}

// With children a, b, c and a found last, asking for b hits the next sibling without hashing;
// asking for c misses there and goes to the hash. One duplicate anywhere in the view turns the
// shortcut off, because the next sibling might then be the second of two equal rows.
VariableViewItem *VariableViewItem::findChild(const QString &expression) const
{
    // With no expression shown twice, the row after the last one found is
    // the answer when its expression matches.
    if (m_variableView->m_duplicateExpressions == 0) {
        Q3ListViewItem *next = m_lastFound ? m_lastFound->nextSibling() : firstChild();
        auto *candidate = static_cast<VariableViewItem *>(next);
        if (candidate && candidate->m_expression == expression) {
            m_lastFound = candidate;
            return candidate;
        }
    }
    const auto it = m_childIndex.constFind(expression);
    // A miss leaves m_lastFound where it was, so the following lookup still goes on from the last
    // hit.
    if (it == m_childIndex.constEnd())
        return nullptr;
    VariableViewItem *row = it->size() == 1 ? it->first() : firstInOrder(*it);
    m_lastFound = row;
    return row;
}

// The name in column 0, the sequence number and any child rows are kept.
void VariableViewItem::reset()
{
    for (int column = 1; column <= 4; ++column)
        setText(column, QString());
    state = Current;
    value = ExpressionValue();
    previousValue = ExpressionValue();
    format = -1;
    file = Path();
    line = 0;
    // Also takes the row out of its index, so its old expression no longer leads to it.
    setExpression(QString());
    typeText.clear();
    size = 0;
    modeChosen = false;
    pointerModeApplies = false;
    arrayCountApplies = false;
    displayMode = 0;
    elementCount = 0;
    m_listTemplate.reset();
    setValueColor(QColor());
    setOpen(false);
    setExpandable(false);
}

void VariableViewItem::describe(const QString &name, const QString &expression,
                                const ExpressionValue &value, const QString &type,
                                const QString &address, int size)
{
    setText(0, name);
    setExpression(expression);
    this->value = value;
    typeText = type;
    setText(4, type);
    setText(2, address);
    this->size = size;
    setText(3, QString::number(size));
    // Needs the name, value and type set above, since it reads all three.
    refreshValueText();
    setRenameEnabled(1, true);
}

void VariableViewItem::refreshValueText()
{
    if (text(0).isEmpty())
        return;
    // A pointer's value is an address, and addresses show in hexadecimal
    // everywhere else: the environment's default format is for numbers. A
    // format chosen for the row still applies.
    const QString type = typeText.trimmed();
    // Matches "char *" by its end and "int (*)[4]" by the "(*)" inside it.
    const bool pointer = type.endsWith(QLatin1Char('*')) || type.contains(QLatin1String("(*)"));
    const int shown = format == DisplayFormat::EnvironmentDefault && pointer ? int(DisplayFormat::Hexadecimal)
                                                                             : format;
    setText(1, valueText(value, shown));
}

void VariableViewItem::setValueColor(const QColor &color)
{
    const bool had = m_columnColors.contains(1);
    if (color.isValid())
        m_columnColors.insert(1, color);
    else
        m_columnColors.remove(1);
    // Clearing a row that had no colour changes nothing on screen, so it costs no repaint.
    if (had || color.isValid())
        repaint();
}

void VariableViewItem::markChanged()
{
    for (VariableViewItem *row = this; row; row = row->m_parentItem) {
        row->state = Changed;
        // A row with an empty value column is still Changed but has no text to colour; the invalid
        // colour also removes an earlier one.
        row->setValueColor(row->text(1).isEmpty() ? QColor() : QColor(Qt::red));
    }
}

void VariableViewItem::setCurrent()
{
    state = Current;
    setValueColor(QColor());
}

void VariableViewItem::setListTemplate(const QString &nextField)
{
    if (nextField.isEmpty()) {
        m_listTemplate.reset();
        return;
    }
    // For a field named next, the Next attribute becomes (*($(T))CURRENT).next, with $(T) and
    // CURRENT left in as placeholders.
    auto element = std::make_unique<XMLElement>(QByteArrayLiteral("List"));
    element->setAttribute("Head", "*($(T)*)HEAD");
    element->setAttribute("Data", "*($(T))CURRENT");
    // The field name goes in whole: the template has no length limit.
    element->setAttribute("Next", "(*($(T))CURRENT)." + nextField.toLatin1());
    m_listTemplate = std::move(element);
}

int VariableViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    const bool mineEmpty = text(0).isEmpty();
    // The sign of the results below depends on the direction because a descending sort reverses
    // them; a fixed sign would move the blank row to the top.
    const bool otherEmpty = other->text(0).isEmpty();
    // A row without a name (the watch view's blank row) stays last either way.
    if (mineEmpty)
        return ascending ? 1 : -1;
    if (otherEmpty)
        return ascending ? -1 : 1;
    // Numeric names decide before the chosen column does, so [2] comes before [10] whichever
    // column is sorted.
    const qint64 a = variableviewitemUnsignedNumber(text(0));
    const qint64 b = variableviewitemUnsignedNumber(other->text(0));
    if (a >= 0 && b >= 0)
        return compareNumbers(a, b);
    if (column == 3) {
        // As text, "16" would sort before "8". If either size is not a number, the base class
        // compares instead.
        const qint64 sa = variableviewitemUnsignedNumber(text(3));
        const qint64 sb = variableviewitemUnsignedNumber(other->text(3));
        if (sa >= 0 && sb >= 0)
            return compareNumbers(sa, sb);
    } else if (column == 5) {
        if (const auto *row = dynamic_cast<const VariableViewItem *>(other))
            return compareNumbers(sequence, row->sequence);
    }
    return ZorvanListViewItem::compare(other, column, ascending);
}
