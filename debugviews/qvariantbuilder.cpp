/*
 * Turns the debugger's report of a value into nested QVariants by means of a stack of open
 * aggregates. Beginning a structure or array pushes an entry, primitives go into the top entry,
 * and ending it folds the entry into its parent. The outermost entry is never popped, so result()
 * can read it after the report. Begin and end calls must pair up, since the handles returned are
 * null and cannot tell which aggregate is meant.
 */
#include "debugviews/qvariantbuilder.h"

#include "foundation/debugger/pointerdisplaymode.h"

QVariantBuilder::QVariantBuilder() = default;

QVariantBuilder::~QVariantBuilder() = default;

QVariant QVariantBuilder::result() const
{
    return m_stack.isEmpty() ? QVariant() : m_stack.first().value();
}

// A symbol or an empty value gives an invalid QVariant, as result() does when nothing was
// reported.
QVariant QVariantBuilder::toVariant(const ExpressionValue &value)
{
    switch (value.kind()) {
    case ExpressionValue::Boolean:
        return QVariant(value.firstByte() != 0);
    case ExpressionValue::Signed:
        return QVariant(qint64(value.toSigned()));
    case ExpressionValue::Unsigned:
        return QVariant(quint64(value.toUnsigned()));
    case ExpressionValue::Text:
        return QVariant(value.text());
    case ExpressionValue::Floating:
        return QVariant(value.toDouble());
    case ExpressionValue::Symbol:
    case ExpressionValue::None:
        break;
    }
    return QVariant();
}

bool QVariantBuilder::setEvaluationContext(const EvaluationContext &)
{
    return true;
}

int QVariantBuilder::getPointerDisplayMode(const QString &, const QString &targetType,
                                           quint64 pointerValue, int &)
{
    // A null pointer has no text to read, so it keeps the default mode. The type is compared
    // exactly: "unsigned char" is not treated as text.
    if (pointerValue != 0
        && (targetType == QLatin1String("char") || targetType == QLatin1String("const char")))
        return PointerDisplayMode::String;
    return PointerDisplayMode::Default;
}

int QVariantBuilder::getArrayDisplayMode(const QString &, const QString &type, unsigned &)
{
    if (type == QLatin1String("char") || type == QLatin1String("const char"))
        return PointerDisplayMode::String;
    return PointerDisplayMode::Array;
}

QVariant QVariantBuilder::Entry::value() const
{
    switch (kind) {
    case Map:
        return map;
    case List:
        return list;
    case Scalar:
        break;
    }
    return scalar;
}

// Needs a non-empty stack, which both callers check. A list ignores the name and appends, so its
// third element returns 2; in a map a repeated name replaces the earlier value.
qsizetype QVariantBuilder::add(const QString &name, const QVariant &value)
{
    Entry &top = m_stack.last();
    ++top.count;
    if (top.kind == Entry::List) {
        top.list.append(value);
        return top.list.size() - 1;
    }
    if (top.kind == Entry::Scalar) {
        // A scalar reported first cannot hold members: it becomes a map.
        top.kind = Entry::Map;
        top.scalar = QVariant();
    }
    top.map.insert(name, value);
    return -1;
}

void QVariantBuilder::addPrimitive(const QString &name, const QString &, const ExpressionValue &value,
                                   const QString &, const QString &)
{
    const QVariant variant = toVariant(value);
    if (!m_stack.isEmpty()) {
        add(name, variant);
        return;
    }
    // With no aggregate open, the primitive itself becomes the bottom entry and thus the result.
    Entry entry;
    entry.scalar = variant;
    entry.name = name;
    m_stack.append(entry);
}

void QVariantBuilder::begin(const QString &name, Entry::Kind kind)
{
    Entry entry;
    entry.kind = kind;
    entry.name = name;
    // Added before the push, while the parent is still on top. The empty placeholder reserves the
    // place: for an array holding 1 and then a structure, the structure gets position 1, and end()
    // fills that slot.
    if (!m_stack.isEmpty())
        entry.position = add(name, kind == Entry::List ? QVariant(QVariantList()) : QVariant(QVariantMap()));
    m_stack.append(entry);
}

void QVariantBuilder::end()
{
    // The outermost aggregate stays: it is the result.
    if (m_stack.size() <= 1)
        return;
    // Taken off first, so that last() below is the parent.
    const Entry filled = m_stack.takeLast();
    // The parent got the container empty when it began; the filled one takes
    // its place, under its name or at its position.
    Entry &parent = m_stack.last();
    if (parent.kind == Entry::List) {
        if (filled.position >= 0 && filled.position < parent.list.size())
            parent.list[filled.position] = filled.value();
    } else {
        parent.map.insert(filled.name, filled.value());
    }
}

void *QVariantBuilder::beginStruct(const QString &name, const QString &, const ExpressionValue &,
                                   const QString &, const QString &, int)
{
    begin(name, Entry::Map);
    return nullptr;
}

void QVariantBuilder::endStruct(void *)
{
    end();
}

void *QVariantBuilder::beginArray(const QString &name, const QString &, const ExpressionValue &,
                                  const QString &, const QString &, int)
{
    begin(name, Entry::List);
    return nullptr;
}

void QVariantBuilder::endArray(void *)
{
    end();
}

void QVariantBuilder::clearParent() {}

XMLElement *QVariantBuilder::getListTemplate(const QString &)
{
    return nullptr;
}

bool QVariantBuilder::showMemberFunctions()
{
    return false;
}
