#include "script/esnativearray.h"

#include <algorithm>
#include <cmath>

namespace {

enum ArrayBuiltin {
    ArrayConstructor = 0,
    ArrayToString = 2,
    ArrayToLocaleString = 3,
    ArrayConcat = 4,
    ArrayJoin = 5,
    ArrayPop = 6,
    ArrayPush = 7,
    ArrayReverse = 8,
    ArrayShift = 9,
    ArraySlice = 10,
    ArraySort = 11,
};

// Marks an array's own "length" entry when no own element at or above the
// length exists, so appending needs no search of the table. Deleting and
// re-creating "length" can leave elements above it; then the mark is not set.
constexpr quint32 ElementsBelowLength = 0x100;

// Methods that visit every index from 0 to the length refuse lengths above
// this: a sparse array of billions of indexes, whose elements past the
// element store are entries of the table, would keep the script busy for hours.
constexpr double maximumWalkedLength = 16777216.0;
// Texts built by toString and join stop growing here.
constexpr qsizetype maximumTextLength = qsizetype(1) << 26;

// The atom of an index that may lie beyond the 32-bit range (push onto a
// plain object with a huge "length").
ESAtom *indexAtom(double index)
{
    if (index >= 0 && index <= 4294967295.0)
        return elementName(quint32(index));
    return internName(QString::number(index, 'f', 0));
}

// The store index of a script index, or -1 beyond the store's range.
qint64 storeIndex(double index)
{
    return index >= 0 && index <= 2147483646.0 ? qint64(index) : -1;
}

// The own table entry of element i (not the element store). Elements in the
// table are the exception, so most arrays answer without a search.
PropertyEntry *findElement(ESObject *object, ESAtom *name)
{
    if (!object->elementsInTable)
        return nullptr;
    return object->findOwnProperty(name);
}

// Appends an element entry to the table. The table grows by at least 50
// entries as every table does, but by doubling once it is large, so that n
// appends copy O(n) entries rather than O(n^2 / 50).
void appendElement(ESObject *object, ESAtom *name, const ESValue &value)
{
    std::vector<PropertyEntry> &table = object->properties;
    if (table.size() == table.capacity())
        table.reserve(std::max(table.size() + 50, table.size() * 2));
    object->appendProperty(name, 0, value);
}

// An array's own "length" entry: it is made first, so it is nearly always
// the first entry of the table.
PropertyEntry *lengthEntryOf(ESObject *object)
{
    if (!object->properties.empty() && object->properties.front().name == atomLength)
        return &object->properties.front();
    return object->findOwnProperty(atomLength);
}

double lengthOf(ESContext *cx, ESObject *object)
{
    if (object->cls == cx->arrayClass()) {
        if (const PropertyEntry *entry = lengthEntryOf(object); entry && entry->value.isNumber())
            return double(cx->toUint32(entry->value));
    }
    return double(cx->toUint32(cx->getProperty(object, atomLength)));
}

ESValue getElement(ESContext *cx, ESObject *object, double index)
{
    if (const ESValue *element = object->ownElement(storeIndex(index)))
        return *element;
    return cx->getProperty(object, indexAtom(index));
}

void storeElement(ESContext *cx, ESObject *object, double index, const ESValue &value)
{
    const qint64 i = storeIndex(index);
    if (i >= 0 && cx->isArray(ESValue::fromObject(object)))
        ESNativeArray::putElement(cx, object, i, value);
    else
        cx->putProperty(object, indexAtom(index), value);
}

// Empties the entry as ESContext::deleteProperty does. Emptied entries at the
// end of an array's table are dropped: nothing refers to an array's entries
// by position, and a stack of pushes and pops then keeps a short table.
bool deleteEntry(ESObject *object, PropertyEntry *entry, bool trim)
{
    if (entry->flags & PropertyEntry::DontDelete)
        return false;
    *entry = PropertyEntry();
    if (trim)
        object->trimEmptiedEntries();
    return true;
}

void deleteElement(ESContext *cx, ESObject *object, double index, bool isArray)
{
    const qint64 i = storeIndex(index);
    if (object->ownElement(i)) {
        object->removeElement(size_t(i));
        return;
    }
    ESAtom *name = indexAtom(index);
    if (!isArray) {
        cx->deleteProperty(object, name);
        return;
    }
    if (PropertyEntry *entry = findElement(object, name))
        deleteEntry(object, entry, true);
}

// Sets "length" after pop or shift removed the last element. An array's
// length entry is written directly: the element it would delete is gone
// already, and looking for it again would search the whole table.
void setLengthAfterRemoval(ESContext *cx, ESObject *object, double length, bool isArray)
{
    PropertyEntry *entry = isArray ? lengthEntryOf(object) : nullptr;
    if (entry && entry->value.isNumber()) {
        if (!(entry->flags & PropertyEntry::ReadOnly))
            entry->value = ESValue::fromNumber(length);
        return;
    }
    cx->putProperty(object, atomLength, ESValue::fromNumber(length));
}

bool hasElement(ESContext *cx, ESObject *object, double index)
{
    if (object->ownElement(storeIndex(index)))
        return true;
    return cx->hasProperty(object, indexAtom(index));
}

void checkWalkedLength(ESContext *cx, double length)
{
    if (length > maximumWalkedLength)
        cx->raiseError(ESNativeKind::RangeError, QStringLiteral("array too long for this method"));
}

void appendText(ESContext *cx, QString &text, const QString &part)
{
    if (text.size() + part.size() > maximumTextLength)
        cx->raiseError(ESNativeKind::RangeError, QStringLiteral("text too long"));
    text += part;
}

// A stable bottom-up merge sort of positions: at most about n log2 n calls
// of less, and every step reads only inside its own runs, so a comparator
// that contradicts itself or throws leaves nothing half read (the library's
// sorts may run past their range with such a comparator).
template<typename Less>
void mergeSortPositions(std::vector<quint32> &order, Less less)
{
    const size_t n = order.size();
    std::vector<quint32> merged(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            const size_t middle = std::min(low + width, n);
            const size_t high = std::min(low + 2 * width, n);
            size_t left = low;
            size_t right = middle;
            size_t out = low;
            // Runs already in order cost one comparison.
            if (middle < high && !less(order[middle], order[middle - 1])) {
                std::copy(order.begin() + qptrdiff(low), order.begin() + qptrdiff(high),
                          merged.begin() + qptrdiff(low));
                continue;
            }
            while (left < middle && right < high)
                merged[out++] = less(order[right], order[left]) ? order[right++] : order[left++];
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        order.swap(merged);
    }
}

// The order of texts by code units (QString::compare's, case kept), here
// inline: a sort of short texts spends most of its comparisons on their
// first few units.
bool esnativearrayCodeUnitsLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t *left = a.utf16();
    const char16_t *right = b.utf16();
    for (qsizetype i = 0; i < common; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return a.size() < b.size();
}

// Sorts the defined values, then the undefined ones, then the holes, as the
// language orders them. Without a comparator, values compare as texts by
// code units, each converted once. The array is written only once the order
// is known, so a comparator that throws leaves it as it was.
void sortArray(ESContext *cx, ESObject *array, ESObject *comparator)
{
    const double length = lengthOf(cx, array);
    checkWalkedLength(cx, length);
    const qint64 n = qint64(length);
    const bool isArray = cx->isArray(ESValue::fromObject(array));
    std::vector<ESValue> values;
    qint64 undefinedCount = 0;
    for (qint64 i = 0; i < n; ++i) {
        if (!hasElement(cx, array, double(i)))
            continue;
        const ESValue value = getElement(cx, array, double(i));
        if (value.isUndefined())
            ++undefinedCount;
        else
            values.push_back(value);
    }

    std::vector<quint32> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    if (comparator) {
        mergeSortPositions(order, [&](quint32 a, quint32 b) {
            const ESValue arguments[2] = { values[a], values[b] };
            ESValue result;
            cx->callFunction(comparator, array, 2, arguments, &result);
            // NaN counts as "not before", as a positive answer would.
            return cx->toNumber(result) < 0;
        });
    } else {
        std::vector<QString> texts;
        texts.reserve(values.size());
        for (const ESValue &value : values)
            texts.push_back(cx->toString(value));
        // Each text's first four code units in one number, the first unit
        // highest and 0 past the end: numbers that differ order their texts
        // (a shorter text is then a prefix of the other), so most
        // comparisons read no text.
        std::vector<quint64> prefixes(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const QString &text = texts[i];
            quint64 prefix = 0;
            for (qsizetype k = 0; k < 4; ++k)
                prefix = prefix << 16 | (k < text.size() ? text.at(k).unicode() : 0u);
            prefixes[i] = prefix;
        }
        mergeSortPositions(order, [&texts, &prefixes](quint32 a, quint32 b) {
            if (prefixes[a] != prefixes[b])
                return prefixes[a] < prefixes[b];
            return esnativearrayCodeUnitsLess(texts[a], texts[b]);
        });
    }

    qint64 at = 0;
    for (const quint32 position : order)
        storeElement(cx, array, double(at++), values[position]);
    for (qint64 i = 0; i < undefinedCount; ++i)
        storeElement(cx, array, double(at++), ESValue());
    for (; at < n; ++at)
        deleteElement(cx, array, double(at), isArray);
}

} // namespace

ESNativeArray::ESNativeArray() : ESClass("Array") {}

ESNativeArray::~ESNativeArray() = default;

qint64 ESNativeArray::indexOfName(const ESAtom *name)
{
    return name ? name->elementIndex : -1;
}

void ESNativeArray::install(ESContext *cx)
{
    ESObject *prototype = cx->arrayPrototype();
    if (PropertyEntry *length = prototype->findOwnProperty(atomLength)) {
        length->value = ESValue::fromNumber(0);
        length->flags = PropertyEntry::DontEnum | PropertyEntry::DontDelete;
    } else {
        prototype->appendProperty(atomLength, PropertyEntry::DontEnum | PropertyEntry::DontDelete,
                                  ESValue::fromNumber(0));
    }
    ESBuiltinMethod method;
    cx->defineBuiltinConstructor(
        *makeBuiltinMethod(&method, "Array", "Array", 0, 1, ArrayConstructor), prototype, this);
    static const struct
    {
        const char *name;
        const char *displayName;
        int argumentCount;
        int id;
    } methods[] = {
        {"toString", "Array.prototype.toString", 0, ArrayToString},
        {"toLocaleString", "Array.prototype.toLocaleString", 0, ArrayToLocaleString},
        {"concat", "Array.prototype.concat", 0, ArrayConcat},
        {"join", "Array.prototype.join", 1, ArrayJoin},
        {"pop", "Array.prototype.pop", 0, ArrayPop},
        {"push", "Array.prototype.push", 0, ArrayPush},
        {"reverse", "Array.prototype.reverse", 0, ArrayReverse},
        {"shift", "Array.prototype.shift", 0, ArrayShift},
        {"slice", "Array.prototype.slice", 2, ArraySlice},
        {"sort", "Array.prototype.sort", 1, ArraySort},
    };
    for (const auto &m : methods) {
        makeBuiltinMethod(&method, m.name, m.displayName, m.argumentCount, 0, m.id);
        cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    }
}

void ESNativeArray::getProperty(ESValue *result, ESContext *cx, ESObject *object, ESAtom *name)
{
    if (const ESValue *element = object->ownElement(name->elementIndex)) {
        *result = *element;
        return;
    }
    ESClass::getProperty(result, cx, object, name);
}

void ESNativeArray::putProperty(ESContext *cx, ESObject *object, ESAtom *name,
                                const ESValue &value)
{
    // The class's builtin functions share it; their "length" is a plain property.
    if (object->call) {
        ESClass::putProperty(cx, object, name, value);
        return;
    }
    if (name == atomLength) {
        setLength(cx, object, value);
        return;
    }
    const qint64 index = name->elementIndex;
    if (index < 0) {
        ESClass::putProperty(cx, object, name, value);
        return;
    }
    putElement(cx, object, index, value, name);
}

void ESNativeArray::setLength(ESContext *cx, ESObject *object, const ESValue &value)
{
    const double oldLength = lengthOf(cx, object);
    const bool created = !lengthEntryOf(object);
    object->cls->ESClass::putProperty(cx, object, atomLength, value);
    const double newLength = double(cx->toUint32(value));
    if (newLength < oldLength) {
        std::vector<ESValue> &elements = object->elements;
        if (double(elements.size()) > newLength) {
            elements.resize(size_t(newLength));
            while (!elements.empty() && elements.back().isHole())
                elements.pop_back();
        }
        // Elements of the table from the new length up to the old one go. A
        // short cut deletes by name; a long one walks the table once instead
        // of looking up every index of the range.
        if (object->elementsInTable && oldLength - newLength <= 16) {
            for (double i = newLength; i < oldLength; ++i)
                deleteElement(cx, object, i, true);
        } else if (object->elementsInTable) {
            for (PropertyEntry &entry : object->properties) {
                const qint64 index = indexOfName(entry.name);
                if (index >= 0 && double(index) >= newLength && double(index) < oldLength
                    && !(entry.flags & PropertyEntry::DontDelete))
                    entry = PropertyEntry();
            }
            object->trimEmptiedEntries();
        }
    }
    PropertyEntry *lengthEntry = lengthEntryOf(object);
    if (!lengthEntry)
        return;
    if (!(lengthEntry->flags & PropertyEntry::ReadOnly))
        lengthEntry->value = ESValue::fromNumber(newLength);
    if (created) {
        bool elementsAbove = double(object->elements.size()) > newLength;
        for (const PropertyEntry &entry : object->properties) {
            const qint64 index = indexOfName(entry.name);
            if (index >= 0 && double(index) >= newLength)
                elementsAbove = true;
        }
        if (!elementsAbove)
            lengthEntry->flags |= ElementsBelowLength;
    }
}

void ESNativeArray::putElement(ESContext *cx, ESObject *object, qint64 index,
                               const ESValue &value, ESAtom *name)
{
    if (object->call) {
        object->cls->ESClass::putProperty(cx, object, name ? name : elementName(quint32(index)),
                                          value);
        return;
    }
    PropertyEntry *lengthEntry = lengthEntryOf(object);
    const bool plainLength = lengthEntry && lengthEntry->value.isNumber();
    const double currentLength = plainLength ? double(cx->toUint32(lengthEntry->value))
                                             : lengthOf(cx, object);
    std::vector<ESValue> &elements = object->elements;
    const size_t size = elements.size();
    bool stored = false;
    if (size_t(index) < size) {
        ESValue &slot = elements[size_t(index)];
        if (!slot.isHole()) {
            slot = value;
            stored = true;
        }
    } else if (size_t(index) == size && index >= qint64(object->elementFloor)) {
        // An index the table already holds stays there.
        if (object->elementsInTable && !name)
            name = elementName(quint32(index));
        if (!findElement(object, name)) {
            elements.push_back(value);
            stored = true;
        }
    }
    if (stored) {
        if (double(index) < currentLength)
            return;
        if (plainLength) {
            if (!(lengthEntry->flags & PropertyEntry::ReadOnly))
                lengthEntry->value = ESValue::fromNumber(double(index) + 1);
        } else {
            setLength(cx, object, ESValue::fromNumber(double(index) + 1));
        }
        return;
    }

    if (!name)
        name = elementName(quint32(index));
    if (double(index) >= currentLength && plainLength && (lengthEntry->flags & ElementsBelowLength)) {
        // No own element at or above the length: append without searching.
        appendElement(object, name, value);
        lengthEntry = lengthEntryOf(object);
        if (!(lengthEntry->flags & PropertyEntry::ReadOnly))
            lengthEntry->value = ESValue::fromNumber(double(index) + 1);
        return;
    }
    if (PropertyEntry *entry = findElement(object, name)) {
        if (!(entry->flags & PropertyEntry::ReadOnly))
            entry->value = value;
    } else {
        appendElement(object, name, value);
    }
    if (double(index) >= currentLength)
        setLength(cx, object, ESValue::fromNumber(double(index) + 1));
}

void ESNativeArray::callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject,
                                int argc, ESValue *argv)
{
    const int id = function->builtinId;
    if (id == ArrayConstructor) {
        if (argc == 1 && argv[0].isNumber()) {
            const double requested = argv[0].number;
            if (double(cx->toUint32(argv[0])) != requested)
                cx->raiseError(ESNativeKind::RangeError,
                               QStringLiteral("bad length in array constructor"));
            ESObject *array = cx->newArray(0, nullptr);
            cx->putProperty(array, atomLength, ESValue::fromNumber(requested));
            argv[0] = ESValue::fromObject(array);
        } else {
            argv[0] = ESValue::fromObject(cx->newArray(argc, argv));
        }
        return;
    }
    if (id < ArrayToString || id > ArraySort)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    if (!thisObject)
        thisObject = cx->globalObject();
    const ESValue thisValue = ESValue::fromObject(thisObject);
    const bool isArray = cx->isArray(thisValue);
    const ESValue a0 = ESContext::argumentAt(argc, argv, 0);
    const ESValue a1 = ESContext::argumentAt(argc, argv, 1);

    switch (id) {
    case ArrayToString:
    case ArrayToLocaleString: {
        if (!isArray)
            cx->raiseError(ESNativeKind::TypeError,
                           QStringLiteral("Array.prototype.toString requires an array"));
        const double length = lengthOf(cx, thisObject);
        checkWalkedLength(cx, length);
        QString text;
        for (double i = 0; i < length; ++i) {
            if (i > 0)
                appendText(cx, text, QStringLiteral(","));
            const ESValue element = getElement(cx, thisObject, i);
            if (!element.isNull())
                appendText(cx, text, cx->toString(element));
        }
        argv[0] = cx->newString(text);
        return;
    }
    case ArrayConcat: {
        ESObject *result = cx->newArray(0, nullptr);
        double next = 0;
        for (int item = -1; item < argc; ++item) {
            const ESValue value = item < 0 ? thisValue : argv[item];
            if (cx->isArray(value)) {
                const double length = lengthOf(cx, value.object);
                checkWalkedLength(cx, length);
                for (double i = 0; i < length; ++i) {
                    const ESValue element = getElement(cx, value.object, i);
                    if (!element.isUndefined())
                        storeElement(cx, result, next++, element);
                }
            } else {
                storeElement(cx, result, next++, value);
            }
        }
        argv[0] = ESValue::fromObject(result);
        return;
    }
    case ArrayJoin: {
        const double length = lengthOf(cx, thisObject);
        if (length == 0) {
            argv[0] = ESValue::fromAtom(internName(QString()));
            return;
        }
        checkWalkedLength(cx, length);
        const QString separator = a0.isUndefined() ? QStringLiteral(",") : cx->toString(a0);
        QString text;
        for (double i = 0; i < length; ++i) {
            const ESValue element = getElement(cx, thisObject, i);
            if (element.isUndefined() || element.isNull())
                continue;
            if (i > 0)
                appendText(cx, text, separator);
            appendText(cx, text, cx->toString(element));
        }
        argv[0] = cx->newString(text);
        return;
    }
    case ArrayPop: {
        const double length = lengthOf(cx, thisObject);
        if (length == 0) {
            cx->putProperty(thisObject, atomLength, ESValue::fromNumber(0));
            argv[0] = ESValue();
            return;
        }
        const ESValue element = getElement(cx, thisObject, length - 1);
        deleteElement(cx, thisObject, length - 1, isArray);
        setLengthAfterRemoval(cx, thisObject, length - 1, isArray);
        argv[0] = element;
        return;
    }
    case ArrayPush: {
        const double length = lengthOf(cx, thisObject);
        for (int i = 0; i < argc; ++i)
            storeElement(cx, thisObject, length + i, argv[i]);
        argv[0] = ESValue::fromNumber(length + argc);
        return;
    }
    case ArrayReverse: {
        const double length = lengthOf(cx, thisObject);
        checkWalkedLength(cx, length);
        const qint64 n = qint64(length);
        for (qint64 i = 0; i < n / 2; ++i) {
            const ESValue a = getElement(cx, thisObject, double(i));
            const ESValue b = getElement(cx, thisObject, double(n - 1 - i));
            if (b.isUndefined())
                deleteElement(cx, thisObject, double(i), isArray);
            else
                storeElement(cx, thisObject, double(i), b);
            if (a.isUndefined())
                deleteElement(cx, thisObject, double(n - 1 - i), isArray);
            else
                storeElement(cx, thisObject, double(n - 1 - i), a);
        }
        argv[0] = thisValue;
        return;
    }
    case ArrayShift: {
        const double length = lengthOf(cx, thisObject);
        if (length == 0) {
            cx->putProperty(thisObject, atomLength, ESValue::fromNumber(0));
            argv[0] = ESValue();
            return;
        }
        checkWalkedLength(cx, length);
        const ESValue first = getElement(cx, thisObject, 0);
        for (double i = 1; i < length; ++i)
            storeElement(cx, thisObject, i - 1, getElement(cx, thisObject, i));
        deleteElement(cx, thisObject, length - 1, isArray);
        setLengthAfterRemoval(cx, thisObject, length - 1, isArray);
        argv[0] = first;
        return;
    }
    case ArraySlice: {
        const double length = lengthOf(cx, thisObject);
        double start = cx->toInt32(a0);
        double end = a1.isUndefined() ? length : double(cx->toInt32(a1));
        start = start < 0 ? qMax(0.0, length + start) : qMin(start, length);
        end = end < 0 ? qMax(0.0, length + end) : qMin(end, length);
        if (end > start)
            checkWalkedLength(cx, end - start);
        ESObject *result = cx->newArray(0, nullptr);
        for (double i = start; i < end; ++i) {
            if (hasElement(cx, thisObject, i))
                storeElement(cx, result, i - start, getElement(cx, thisObject, i));
        }
        argv[0] = ESValue::fromObject(result);
        return;
    }
    case ArraySort: {
        ESObject *comparator = nullptr;
        if (!a0.isUndefined()) {
            if (!a0.isObject() || !a0.object->call)
                cx->raiseError(ESNativeKind::Error,
                               QStringLiteral("Array.prototype.sort argument is not a function"));
            comparator = a0.object;
        }
        sortArray(cx, thisObject, comparator);
        argv[0] = thisValue;
        return;
    }
    }
}

ESObject *ESNativeArray::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                          const ESValue *argv)
{
    if (function->builtinId != ArrayConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    cx->callFunction(function, nullptr, argc, argv, &result);
    cx->wrapPrimitive(&result);
    return result.isObject() ? result.object : nullptr;
}
