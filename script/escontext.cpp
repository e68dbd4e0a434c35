#include "script/escontext.h"

#include "script/escode.h"
#include "script/escompiler.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// How deep the native stack may grow below the outermost call before a
// script's recursion is stopped: half the thread's stack limit, leaving the
// rest to natives, the host and signal handlers.
qptrdiff nativeStackAllowance()
{
    static const qptrdiff allowance = [] {
        rlimit limit{};
        qptrdiff size = 8 * 1024 * 1024;
        if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            size = qptrdiff(limit.rlim_cur);
        size = qBound(qptrdiff(512 * 1024), size, qptrdiff(64 * 1024 * 1024));
        return size / 2;
    }();
    return allowance;
}

const char digitCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

double stringToNumber(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return notANumber;
    if (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        if (s.size() == 2)
            return notANumber;
        quint64 value = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            int digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return notANumber;
            value = value * 16 + quint64(digit);
            if (value > 0xFFFFFFFFull)
                return notANumber;
        }
        return double(value);
    }
    bool ok = false;
    const double value = s.toDouble(&ok);
    return ok ? value : notANumber;
}

QString integerToString(double value, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    // 64 binary digits and a sign.
    char buffer[66];
    char *end = buffer + sizeof buffer;
    char *p = end;
    const bool negative = value < 0;
    quint64 magnitude = quint64(negative ? -value : value);
    do {
        *--p = digitCharacters[magnitude % quint64(radix)];
        magnitude /= quint64(radix);
    } while (magnitude);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString numberToString(double value, int radix)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (value == 0)
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Fractions, and integers a 64-bit integer cannot hold, in general
    // notation with six significant digits, whatever the radix.
    if (value != std::trunc(value) || std::fabs(value) >= 9223372036854775808.0)
        return QString::number(value, 'g', 6);
    return integerToString(value, radix);
}

} // namespace

// Counts nested calls and stops a recursion before the native stack runs out.
struct ESCallDepthGuard
{
    explicit ESCallDepthGuard(ESContext *context) : m_context(context) { context->enterCall(); }
    ~ESCallDepthGuard() { m_context->leaveCall(); }
    ESContext *m_context;
};

// A build with ZORVAN_SCRIPT_COLLECT_ALWAYS defined collects at every safe
// point of every context, so that (with the address sanitizer) a script value
// some code keeps without rooting it shows at once.
ESContext::ESContext()
{
#ifdef ZORVAN_SCRIPT_COLLECT_ALWAYS
    setCollectionInterval(0);
#endif
}

namespace {

// Under the address sanitizer a record on the free list is poisoned up to
// the collector's own fields, so a pointer kept past the record's collection
// faults where it is used instead of reading an empty or reused object.
void poisonRecord([[maybe_unused]] ESObject *object)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(object, size_t(reinterpret_cast<char *>(&object->marked)
                                             - reinterpret_cast<char *>(object)));
#endif
}

void unpoisonRecord([[maybe_unused]] ESObject *object)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(object, size_t(reinterpret_cast<char *>(&object->marked)
                                               - reinterpret_cast<char *>(object)));
#endif
}

} // namespace

ESContext::~ESContext()
{
    // Function records own their code units (the Function constructor's
    // units), which release their template groups, or hold the group of the
    // template they run; the objects free themselves.
    ESCodeDeleter deleteCode;
    for (ESFunction &function : m_functions) {
        if (function.code && !function.sharedTemplates)
            deleteCode(function.code);
        function.code = nullptr;
    }
    for (const std::unique_ptr<ESObject[]> &block : m_objectBlocks) {
        for (int i = 0; i < ObjectBlockSize; ++i)
            unpoisonRecord(&block[i]);
    }
}

void ESContext::StackDeleter::operator()(ESValue *stack) const
{
    munmap(stack, size_t(ESContext::defaultStackSize) * sizeof(ESValue));
}

bool ESContext::poll()
{
    return true;
}

void ESContext::stackTooSmall() const
{
    throw ESFatalError("virtual machine stack too small");
}

void ESContext::enterCall()
{
    char marker = 0;
    if (m_callDepth == 0)
        m_nativeStackBase = &marker;
    else if (m_nativeStackBase - &marker > nativeStackAllowance())
        stackTooSmall();
    ++m_callDepth;
}

// --- Calls ------------------------------------------------------------------

void ESContext::callFunction(ESObject *function, ESObject *thisObject, int argumentCount)
{
    if (m_stackTop > m_stackSize)
        stackTooSmall();
    ESFunction *record = function->call;
    if (!record)
        raiseError(ESNativeKind::TypeError, QStringLiteral("can only call function objects"));
    ESCallDepthGuard guard(this);
    int n = argumentCount;
    if (n < record->parameterCount) {
        reserveStack(record->parameterCount - n);
        while (n < record->parameterCount) {
            m_stack[m_stackTop++] = ESValue();
            ++n;
        }
    }
    if (function->builtinId >= 0 || !record->code) {
        // The builtin writes its result into the first argument's entry; a
        // call without arguments gets an entry of its own for it.
        const int first = m_stackTop - n;
        if (n == 0)
            push(ESValue());
        ESValue *arguments = m_stack.get() + first;
        if (function->builtinId >= 0) {
            const NativeCallback native(this);
            function->cls->callBuiltin(this, function, thisObject, n, arguments);
        } else
            arguments[0] = ESValue(); // Function.prototype: a function without code
        m_accumulator = *arguments;
        m_stackTop = first;
        return;
    }
    callScriptFunction(function, thisObject, n);
}

void ESContext::callFunction(ESObject *function, ESObject *thisObject, int argumentCount,
                             const ESValue *arguments, ESValue *result)
{
    const NativeCallback callback(this);
    reserveStack(argumentCount + 1);
    m_stack[m_stackTop++] = m_accumulator;
    for (int i = 0; i < argumentCount; ++i)
        m_stack[m_stackTop++] = arguments[i];
    callFunction(function, thisObject, argumentCount);
    *result = m_accumulator;
    m_accumulator = pop();
}

ESObject *ESContext::construct(ESObject *function, int argumentCount, const ESValue *arguments)
{
    ESObject *result = nullptr;
    if (function->builtinId < 0) {
        const ESValue prototype = getProperty(function, atomPrototype);
        ESObject *object = newObject(prototype.isObject() ? prototype.object : m_objectPrototype,
                                     m_objectClass.get());
        ESValue value;
        callFunction(function, object, argumentCount, arguments, &value);
        result = value.isObject() ? value.object : object;
    } else {
        const NativeCallback native(this);
        result = function->cls->constructBuiltin(this, function, argumentCount, arguments);
    }
    if (!result)
        raiseError(ESNativeKind::Error,
                   toString(function->value) + QStringLiteral(" failed to generate an object"));
    return result;
}

void ESContext::raiseError(ESObject *errorConstructor, const QString &message)
{
    ESValue argument = ESValue::fromAtom(internName(message));
    ESObject *error = errorConstructor ? construct(errorConstructor, 1, &argument) : nullptr;
    // Without the error natives (a context still being set up) the message
    // itself is thrown, so that the fault is never lost.
    if (!error)
        throw ESException(argument);
    if (!m_fileName.isEmpty())
        putProperty(error, internName(QStringLiteral("fileName")),
                    ESValue::fromAtom(internName(m_fileName)));
    if (m_currentLine > 0) {
        const QStringList lines = m_sourceText.split(u'\n');
        if (lines.size() >= m_currentLine) {
            putProperty(error, internName(QStringLiteral("lineNumber")),
                        ESValue::fromNumber(m_currentLine));
            putProperty(error, internName(QStringLiteral("sourceLine")),
                        ESValue::fromAtom(internName(lines.at(m_currentLine - 1))));
        }
    }
    throw ESException(ESValue::fromObject(error));
}

void ESContext::raiseError(ESNativeKind errorKind, const QString &message)
{
    raiseError(errorConstructor(errorKind), message);
}

namespace {

// Whether an object of the scope chain answers to the name, its value then in
// *value. Most properties sit in the tables of the object and its prototypes,
// or in an array's element store; a with-object of a class of its own may
// answer through its getProperty alone (a String wrapper's length, a host
// object's properties), and a defined value there is a property it has.
// Activations and plain objects answer from their tables only.
bool scopeHolds(ESContext *cx, ESObject *scope, ESAtom *name, ESValue *value)
{
    for (ESObject *o = scope; o; o = o->prototype) {
        if (o->findOwnProperty(name) || (!o->elements.empty() && o->ownElement(name->elementIndex))) {
            scope->cls->getProperty(value, cx, scope, name);
            return true;
        }
    }
    if (scope->cls == cx->activationClass() || scope->cls == cx->objectClass())
        return false;
    scope->cls->getProperty(value, cx, scope, name);
    return !value->isUndefined();
}

} // namespace

ESObject *ESContext::lookupVariable(ESAtom *name, ESValue *value)
{
    for (ESObject *cell = m_scopeChain; cell; cell = cell->prototype) {
        ESObject *scope = cell->value.object;
        if (scopeHolds(this, scope, name, value))
            return scope;
    }
    m_globalObject->cls->getProperty(value, this, m_globalObject, name);
    return m_globalObject;
}

void ESContext::assignVariable(ESAtom *name, const ESValue &value)
{
    for (ESObject *cell = m_scopeChain; cell; cell = cell->prototype) {
        ESObject *scope = cell->value.object;
        ESValue current;
        if (scopeHolds(this, scope, name, &current)) {
            scope->cls->putProperty(this, scope, name, value);
            return;
        }
    }
    m_globalObject->cls->putProperty(this, m_globalObject, name, value);
}

void ESContext::pushScope(ESObject *scopeObject)
{
    ESObject *cell = allocateObject();
    cell->prototype = m_scopeChain;
    cell->value = ESValue::fromObject(scopeObject);
    m_scopeChain = cell;
}

void ESContext::popScope()
{
    if (m_scopeChain)
        m_scopeChain = m_scopeChain->prototype;
}

// --- Conversions ----------------------------------------------------------------

bool ESContext::toBoolean(const ESValue &value)
{
    switch (value.type) {
    case ESValueType::Undefined:
    case ESValueType::Null:
        return false;
    case ESValueType::Boolean:
    case ESValueType::Number:
        // NaN converts to false, like zero.
        return value.number != 0.0 && !std::isnan(value.number);
    case ESValueType::String:
    case ESValueType::Atom:
        return !value.text().isEmpty();
    case ESValueType::Object:
        return true;
    default:
        throw ESFatalError("bad type in toBoolean");
    }
}

void ESContext::toNumber(ESValue *value)
{
    if (value->type != ESValueType::Number)
        *value = ESValue::fromNumber(toNumber(*value));
}

double ESContext::toNumber(const ESValue &value)
{
    switch (value.type) {
    case ESValueType::Undefined:
        return notANumber;
    case ESValueType::Null:
        return 0.0;
    case ESValueType::Boolean:
    case ESValueType::Number:
        return value.number;
    case ESValueType::String:
    case ESValueType::Atom:
        return stringToNumber(value.text());
    case ESValueType::Object: {
        ESValue primitive = value;
        toPrimitive(&primitive, ESValueType::Number);
        return toNumber(primitive);
    }
    default:
        throw ESFatalError("bad type in toNumber");
    }
}

double ESContext::toInteger(const ESValue &value)
{
    const double number = toNumber(value);
    if (std::isnan(number))
        return 0.0;
    if (number == 0 || std::isinf(number))
        return number;
    return std::trunc(number);
}

quint32 ESContext::toUint32(const ESValue &value)
{
    const double number = value.type == ESValueType::Number ? value.number : toNumber(value);
    if (std::isnan(number) || std::isinf(number) || number == 0)
        return 0;
    // Exact integers of 32 bits need no remainder.
    if (number >= -2147483648.0 && number <= 4294967295.0 && number == double(qint64(number)))
        return quint32(qint64(number));
    double remainder = std::fmod(std::trunc(number), 4294967296.0);
    if (remainder < 0)
        remainder += 4294967296.0;
    return quint32(remainder);
}

qint32 ESContext::toInt32(const ESValue &value)
{
    return qint32(toUint32(value));
}

quint16 ESContext::toUint16(const ESValue &value)
{
    return quint16(toInt32(value) & 0xFFFF);
}

QString ESContext::toString(const ESValue &value, int radix)
{
    switch (value.type) {
    case ESValueType::Undefined:
        return QStringLiteral("undefined");
    case ESValueType::Null:
        return QStringLiteral("null");
    case ESValueType::Boolean:
        return value.number != 0.0 ? QStringLiteral("true") : QStringLiteral("false");
    case ESValueType::Number:
        return numberToString(value.number, radix);
    case ESValueType::Object: {
        ESValue primitive = value;
        toPrimitive(&primitive, ESValueType::String);
        return toString(primitive, 10);
    }
    case ESValueType::String:
        return *value.string;
    case ESValueType::Atom:
        return value.atom->text;
    default:
        throw ESFatalError("unknown type in toString");
    }
}

void ESContext::toPrimitive(ESValue *value, ESValueType hint)
{
    if (value->type != ESValueType::Object)
        return;
    if (value->object == m_globalObject) {
        *value = newString(QStringLiteral("[object global]"));
        return;
    }
    *value = defaultValue(value->object, hint);
    if (value->type == ESValueType::Object)
        throw ESFatalError("bad type in toPrimitive");
}

ESValue ESContext::defaultValue(ESObject *object, ESValueType hint)
{
    static ESAtom *const valueOf = internName(QStringLiteral("valueOf"));
    static ESAtom *const toStringName = internName(QStringLiteral("toString"));
    ESAtom *order[2] = {valueOf, toStringName};
    if (hint == ESValueType::String
        || (hint == ESValueType::NoHint && m_dateClass && object->cls == m_dateClass.get()))
        std::swap(order[0], order[1]);
    for (ESAtom *name : order) {
        const ESValue method = getProperty(object, name);
        if (method.isObject() && method.object->call) {
            ESValue result;
            callFunction(method.object, object, 0, nullptr, &result);
            if (!result.isUndefined() && !result.isObject())
                return result;
        }
    }
    raiseError(ESNativeKind::TypeError, QStringLiteral("type error: no default value"));
}

void ESContext::toObject(ESValue *value)
{
    switch (value->type) {
    case ESValueType::Undefined:
        raiseError(ESNativeKind::TypeError, QStringLiteral("can't convert undefined to an object"));
    case ESValueType::Null:
        raiseError(ESNativeKind::TypeError, QStringLiteral("can't convert null to an object"));
    case ESValueType::Boolean: {
        ESObject *object = newObject(m_booleanPrototype, m_booleanClass.get());
        object->value = ESValue::fromBoolean(value->number != 0.0);
        *value = ESValue::fromObject(object);
        return;
    }
    case ESValueType::Number: {
        ESObject *object = newObject(m_numberPrototype, m_numberClass.get());
        object->value = *value;
        *value = ESValue::fromObject(object);
        return;
    }
    case ESValueType::String:
    case ESValueType::Atom: {
        // The wrapper keeps the text as it is: interning every text a method
        // is called on would fill the process's atom table for good.
        ESObject *object = newObject(m_stringPrototype, m_stringClass.get());
        object->value = *value;
        *value = ESValue::fromObject(object);
        return;
    }
    case ESValueType::Object:
        return;
    default:
        throw ESFatalError("unknown type in toObject");
    }
}

ESObject *ESContext::toObject(const ESValue &value)
{
    if (value.isObject())
        return value.object;
    ESValue copy = value;
    toObject(&copy);
    return copy.object;
}

void ESContext::wrapPrimitive(ESValue *value)
{
    ESObject *prototype = nullptr;
    ESClass *cls = nullptr;
    switch (value->type) {
    case ESValueType::Boolean:
        prototype = m_booleanPrototype;
        cls = m_booleanClass.get();
        break;
    case ESValueType::Number:
        prototype = m_numberPrototype;
        cls = m_numberClass.get();
        break;
    case ESValueType::String:
    case ESValueType::Atom:
        prototype = m_stringPrototype;
        cls = m_stringClass.get();
        break;
    default:
        // Objects stay as they are; undefined and null have no wrapper.
        return;
    }
    ESObject *object = newObject(prototype, cls);
    object->value = *value;
    *value = ESValue::fromObject(object);
}

ESValue ESContext::unwrapPrimitive(const ESValue &value)
{
    if (value.isObject()) {
        const ESClass *cls = value.object->cls;
        if (cls && (cls == m_numberClass.get() || cls == m_stringClass.get()
                    || cls == m_booleanClass.get()))
            return value.object->value;
    }
    return value;
}

bool ESContext::strictEquals(const ESValue &a, const ESValue &b)
{
    if (a.isString() && b.isString())
        return (a.isAtom() && b.isAtom()) ? a.atom == b.atom : a.text() == b.text();
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case ESValueType::Undefined:
    case ESValueType::Null:
        return true;
    case ESValueType::Boolean:
    case ESValueType::Number:
        return a.number == b.number; // false for NaN, true for +0 and -0
    case ESValueType::Object:
        return a.object == b.object;
    default:
        raiseError(ESNativeKind::TypeError, QStringLiteral("??"));
    }
}

std::unique_ptr<qint32[]> ESContext::toIntArray(const ESValue &value, int *count)
{
    if (!isArray(value))
        raiseError(ESNativeKind::Error, QStringLiteral("array argument expected"));
    ESObject *array = value.object;
    const quint32 length = toUint32(getProperty(array, atomLength));
    // More elements than an int can count cannot be an array of this engine
    // (each needs a property entry); refuse rather than allocate gigabytes.
    if (length > quint32(0x7fffffff))
        raiseError(ESNativeKind::RangeError, QStringLiteral("array argument too long"));
    *count = int(length);
    if (length == 0)
        return nullptr;
    std::unique_ptr<qint32[]> result(new qint32[length]);
    for (quint32 i = 0; i < length; ++i)
        result[i] = toInt32(getProperty(array, elementName(i)));
    return result;
}

ESAtom *ESContext::toPropertyName(const ESValue &value)
{
    switch (value.type) {
    case ESValueType::Atom:
        return value.atom;
    case ESValueType::String:
        return internName(*value.string);
    case ESValueType::Number:
        if (value.number >= 0 && value.number < 100 && value.number == std::trunc(value.number))
            return elementName(quint32(value.number));
        break;
    default:
        break;
    }
    return internName(toString(value, 10));
}

bool ESContext::isArray(const ESValue &value) const
{
    return value.isObject() && value.object->cls == m_arrayClass.get();
}

bool ESContext::isBoolean(const ESValue &value) const
{
    return value.isObject() && value.object->cls == m_booleanClass.get();
}

// A number whether primitive or wrapped, as its callers ask of a value
// (a key that may be either).
bool ESContext::isNumber(const ESValue &value) const
{
    return value.isNumber() || (value.isObject() && value.object->cls == m_numberClass.get());
}

bool ESContext::isStringObject(const ESValue &value) const
{
    return value.isObject() && value.object->cls == m_stringClass.get();
}

bool ESContext::isDate(const ESValue &value) const
{
    return value.isObject() && value.object->cls == m_dateClass.get();
}

bool ESContext::hasPrototype(ESObject *object, const ESValue &value) const
{
    if (!value.isObject())
        return false;
    for (const ESObject *p = value.object->prototype; p; p = p->prototype) {
        if (p == object)
            return true;
    }
    return false;
}

ESValue ESContext::newString(const QString &text)
{
    QString *holder;
    if (!m_freeStrings.empty()) {
        holder = m_freeStrings.back();
        m_freeStrings.pop_back();
    } else {
        if (m_stringBlocks.empty() || m_stringBlockUsed == TextBlock::Count) {
            m_stringBlocks.emplace_back(new TextBlock);
            m_stringBlockUsed = 0;
        }
        holder = &m_stringBlocks.back()->texts[m_stringBlockUsed++];
    }
    *holder = text;
    m_strings.push_back(holder);
    m_stringBytes += qint64(sizeof(QString)) + 32 + 2 * qint64(text.size());
    return ESValue::fromString(holder);
}

// Marks what the roots reach (see safePoint), gives every unreached object
// back to the pool with its function record and code, frees the unreached
// texts, and sets the next collection for when half as many bytes as the
// whole live heap holds (objects with their tables and texts together) have
// been made. Marking then costs a constant share of what is made, however
// much the program keeps: spacing by objects and by texts apart let a
// program that keeps many objects but makes mostly texts mark its whole heap
// every few megabytes of texts. Half, not the whole: a heap let grow to
// twice what is live before a collection held 1.4-1.6 times a comparable
// interpreter's peak memory and faulted in pages for it, while marking
// twice as often costs under 2% more instructions.
void ESContext::collectGarbage()
{
    ++m_collections;
    std::vector<ESObject *> &pending = m_markStack;
    pending.clear();
    qint64 liveBytes = 0;
    const auto markObject = [&pending](ESObject *object) {
        if (object && !object->marked) {
            object->marked = true;
            pending.push_back(object);
        }
    };
    const auto mark = [&](const ESValue &value) {
        if (value.type == ESValueType::Object)
            markObject(value.object);
        else if (value.type == ESValueType::String)
            TextBlock::markOf(value.string) = true;
    };
    for (int i = 0; i < m_stackTop; ++i)
        mark(m_stack[i]);
    mark(m_accumulator);
    mark(m_scratch);
    for (ESObject *object : {m_scopeChain, m_this, m_globalObject, m_objectPrototype,
                             m_functionPrototype, m_stringPrototype, m_numberPrototype,
                             m_booleanPrototype, m_arrayPrototype, m_datePrototype})
        markObject(object);
    for (const CallFrame *frame = m_frames; frame; frame = frame->caller) {
        markObject(frame->function);
        markObject(frame->savedThis);
        markObject(frame->savedScope);
    }
    for (const ESRoot *root = m_roots; root; root = root->m_next)
        mark(root->m_value);
    mark(m_lastCompletion);
    // (A set-up call's activation may have gone back to the pool since.)
    for (ESObject *object : m_permanentObjects) {
        if (object->inUse && object->permanent)
            markObject(object);
    }
    while (!pending.empty()) {
        ESObject *object = pending.back();
        pending.pop_back();
        markObject(object->prototype);
        mark(object->value);
        if (object->call)
            markObject(object->call->scope);
        if (object->construct && object->construct != object->call)
            markObject(object->construct->scope);
        for (const PropertyEntry &entry : object->properties)
            mark(entry.value);
        for (const ESValue &element : object->elements)
            mark(element);
        liveBytes += ObjectCost + qint64(object->properties.capacity() * sizeof(PropertyEntry))
                     + qint64(object->elements.capacity() * sizeof(ESValue));
    }

    // Block by block in address order: walking the records through a list
    // linked across the blocks missed the cache at each step.
    for (const std::unique_ptr<ESObject[]> &block : m_objectBlocks) {
        for (ESObject *object = block.get(), *end = object + ObjectBlockSize; object != end;
             ++object) {
            if (!object->inUse || object->marked) {
                object->marked = false;
                continue;
            }
            if (object->call)
                freeFunctionRecord(object->call);
            if (object->construct && object->construct != object->call)
                freeFunctionRecord(object->construct);
            releaseObject(object);
        }
    }
    m_objectsMade = 0;

    // A text's mark is found from its address, so the sweep is one pass over
    // the texts (sorting the reached ones by address, as before, made a
    // collection cost n log n in the live texts).
    for (size_t i = 0; i < m_stringFloor; ++i)
        TextBlock::markOf(m_strings[i]) = false;
    qint64 kept = 0;
    size_t out = m_stringFloor;
    for (size_t i = m_stringFloor; i < m_strings.size(); ++i) {
        QString *holder = m_strings[i];
        bool &reached = TextBlock::markOf(holder);
        if (!reached) {
            *holder = QString();
            m_freeStrings.push_back(holder);
            continue;
        }
        reached = false;
        kept += qint64(sizeof(QString)) + 32 + 2 * qint64(holder->size());
        m_strings[out++] = holder;
    }
    m_strings.resize(out);
    m_stringBytes = 0;
    m_byteBudget = std::max(MinimumByteBudget, (liveBytes + kept) / 2);
}

void ESContext::freeFunctionRecord(ESFunction *record)
{
    if (record->code && !record->sharedTemplates)
        ESCodeDeleter()(record->code);
    *record = ESFunction();
    m_freeFunctions.push_back(record);
}

void ESContext::setCollectionInterval(qint64 objects)
{
    m_collectionInterval = objects;
    m_objectBudget = objects >= 0 ? objects : std::numeric_limits<qint64>::max();
}

ESRoot::ESRoot(ESContext *context, const ESValue &value)
    : m_context(context), m_value(value), m_next(context->m_roots)
{
    if (m_next)
        m_next->m_previous = this;
    context->m_roots = this;
}

ESRoot::~ESRoot()
{
    if (m_previous)
        m_previous->m_next = m_next;
    else
        m_context->m_roots = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
}

// --- Objects --------------------------------------------------------------------

ESObject *ESContext::allocateObject()
{
    if (!m_freeObjects) {
        m_objectBlocks.emplace_back(new ESObject[ObjectBlockSize]);
        ESObject *block = m_objectBlocks.back().get();
        for (int i = ObjectBlockSize - 1; i >= 0; --i) {
            block[i].nextFree = m_freeObjects;
            m_freeObjects = &block[i];
            poisonRecord(&block[i]);
        }
    }
    ESObject *object = m_freeObjects;
    unpoisonRecord(object);
    m_freeObjects = object->nextFree;
    object->nextFree = nullptr;
    object->inUse = true;
    object->marked = false;
    object->permanent = m_settingUp;
    if (m_settingUp)
        m_permanentObjects.push_back(object);
    ++m_objectsInUse;
    ++m_objectsMade;
    return object;
}

void ESContext::releaseObject(ESObject *object)
{
    object->reset();
    poisonRecord(object);
    object->inUse = false;
    --m_objectsInUse;
    object->nextFree = m_freeObjects;
    m_freeObjects = object;
}

ESObject *ESContext::newObject(ESObject *prototype, ESClass *cls)
{
    ESObject *object = allocateObject();
    object->prototype = prototype;
    object->cls = cls;
    return object;
}

ESFunction *ESContext::newFunction(int parameterCount, int localCount, ESCode *code,
                                   ESObject *scope)
{
    if (scope)
        ++m_scopeCaptures;
    if (!m_freeFunctions.empty()) {
        ESFunction *record = m_freeFunctions.back();
        m_freeFunctions.pop_back();
        *record = ESFunction{parameterCount, localCount, code, scope, {}};
        return record;
    }
    m_functions.push_back(ESFunction{parameterCount, localCount, code, scope, {}});
    return &m_functions.back();
}

bool ESContext::hasOwnProperty(ESObject *object, ESAtom *name) const
{
    return object->ownElement(name->elementIndex) || object->findOwnProperty(name) != nullptr;
}

bool ESContext::hasProperty(ESObject *object, ESAtom *name) const
{
    for (ESObject *o = object; o; o = o->prototype) {
        if (o->ownElement(name->elementIndex) || o->findOwnProperty(name))
            return true;
    }
    return false;
}

bool ESContext::isEnumerable(ESObject *object, ESAtom *name) const
{
    if (object->ownElement(name->elementIndex))
        return true;
    const PropertyEntry *entry = object->findOwnProperty(name);
    return entry && !(entry->flags & PropertyEntry::DontEnum);
}

bool ESContext::deleteProperty(ESObject *object, ESAtom *name)
{
    if (object->ownElement(name->elementIndex)) {
        object->removeElement(size_t(name->elementIndex));
        return true;
    }
    PropertyEntry *entry = object->findOwnProperty(name);
    if (!entry)
        return true;
    if (entry->flags & PropertyEntry::DontDelete)
        return false;
    // The emptied entry keeps its place, so slot indexes into the table stay
    // valid; a later addition appends behind it.
    *entry = PropertyEntry();
    return true;
}

bool ESContext::deleteProperty(ESObject *object, quint32 index)
{
    return deleteProperty(object, elementName(index));
}

ESObject *ESContext::constructObject(int argumentCount, const ESValue *arguments)
{
    const ESValue argument = argumentAt(argumentCount, arguments, 0);
    ESObject *prototype = nullptr;
    ESClass *cls = nullptr;
    switch (argument.type) {
    case ESValueType::Undefined:
    case ESValueType::Null:
        return newObject(m_objectPrototype, m_objectClass.get());
    case ESValueType::Boolean:
        prototype = m_booleanPrototype;
        cls = m_booleanClass.get();
        break;
    case ESValueType::Number:
        prototype = m_numberPrototype;
        cls = m_numberClass.get();
        break;
    case ESValueType::String:
    case ESValueType::Atom:
        prototype = m_stringPrototype;
        cls = m_stringClass.get();
        break;
    case ESValueType::Object:
        return argument.object;
    default:
        raiseError(ESNativeKind::Error, QStringLiteral("unknown type in Object constructor"));
    }
    ESObject *object = newObject(prototype, cls);
    object->value = argument;
    return object;
}

ESObject *ESContext::newArray(int count, const ESValue *values)
{
    ESObject *array = newObject(m_arrayPrototype, m_arrayClass.get());
    putProperty(array, atomLength, ESValue::fromNumber(count));
    if (count > 0)
        array->elements.assign(values, values + count);
    return array;
}

ESObject *ESContext::defineBuiltinMethod(ESObject *target, const ESBuiltinMethod &method,
                                         ESObject *functionPrototype, ESClass *cls)
{
    ESObject *function = allocateObject();
    function->prototype = functionPrototype;
    function->call = newFunction(method.argumentCount, 0, nullptr, nullptr);
    function->cls = cls;
    function->value = ESValue::fromAtom(method.displayName);
    function->builtinId = method.builtinId;
    cls->putProperty(this, function, atomLength, ESValue::fromNumber(method.argumentCount));
    putProperty(target, method.name, ESValue::fromObject(function));
    // Built-in methods are not enumerable: for-in over an array or a plain
    // object must list the script's own names, not every prototype method.
    if (PropertyEntry *entry = target->findOwnProperty(method.name))
        entry->flags |= PropertyEntry::DontEnum;
    if (method.help) {
        static ESAtom *const help = internName(QStringLiteral("help"));
        putProperty(function, help, ESValue::fromAtom(internName(QString::fromUtf8(method.help))));
    }
    return function;
}

ESObject *ESContext::defineBuiltinConstructor(const ESBuiltinMethod &method, ESObject *prototype,
                                              ESClass *cls)
{
    ESObject *function = defineBuiltinMethod(m_globalObject, method, m_functionPrototype, cls);
    function->construct = function->call;
    putProperty(function, atomPrototype, ESValue::fromObject(prototype));
    putProperty(prototype, atomConstructor, ESValue::fromObject(function));
    if (PropertyEntry *entry = prototype->findOwnProperty(atomConstructor))
        entry->flags |= PropertyEntry::DontEnum;
    return function;
}

ESClass *ESContext::nativeClass(ESNativeKind kind) const
{
    switch (kind) {
    case ESNativeKind::Object:
        return m_objectClass.get();
    case ESNativeKind::Boolean:
        return m_booleanClass.get();
    case ESNativeKind::Array:
        return m_arrayClass.get();
    case ESNativeKind::Global:
        return m_globalClass.get();
    case ESNativeKind::Error:
        return m_errorClass.get();
    case ESNativeKind::RangeError:
        return m_rangeErrorClass.get();
    case ESNativeKind::ReferenceError:
        return m_referenceErrorClass.get();
    case ESNativeKind::SyntaxError:
        return m_syntaxErrorClass.get();
    case ESNativeKind::TypeError:
        return m_typeErrorClass.get();
    case ESNativeKind::EvalError:
        return m_evalErrorClass.get();
    case ESNativeKind::Number:
        return m_numberClass.get();
    case ESNativeKind::Math:
        return m_mathClass.get();
    case ESNativeKind::String:
        return m_stringClass.get();
    case ESNativeKind::Function:
        return m_functionClass.get();
    case ESNativeKind::Date:
        return m_dateClass.get();
    }
    return nullptr;
}

// --- Set-up -------------------------------------------------------------------------

ESContext *initializeContext(ESContext *context)
{
    std::unique_ptr<ESContext> created;
    if (!context) {
        created = std::make_unique<ESContext>();
        context = created.get();
    }
    ESContext &c = *context;
    internWellKnownNames();

    const ESNativeKind order[] = {
        ESNativeKind::Object,         ESNativeKind::Boolean,     ESNativeKind::Array,
        ESNativeKind::Global,         ESNativeKind::Error,       ESNativeKind::RangeError,
        ESNativeKind::ReferenceError, ESNativeKind::SyntaxError, ESNativeKind::TypeError,
        ESNativeKind::EvalError,      ESNativeKind::Number,      ESNativeKind::Math,
        ESNativeKind::String,         ESNativeKind::Function,    ESNativeKind::Date,
    };
    for (ESNativeKind kind : order) {
        std::unique_ptr<ESClass> cls = ESContext::createNativeClass(kind);
        switch (kind) {
        case ESNativeKind::Object: c.m_objectClass = std::move(cls); break;
        case ESNativeKind::Boolean: c.m_booleanClass = std::move(cls); break;
        case ESNativeKind::Array: c.m_arrayClass = std::move(cls); break;
        case ESNativeKind::Global: c.m_globalClass = std::move(cls); break;
        case ESNativeKind::Error: c.m_errorClass = std::move(cls); break;
        case ESNativeKind::RangeError: c.m_rangeErrorClass = std::move(cls); break;
        case ESNativeKind::ReferenceError: c.m_referenceErrorClass = std::move(cls); break;
        case ESNativeKind::SyntaxError: c.m_syntaxErrorClass = std::move(cls); break;
        case ESNativeKind::TypeError: c.m_typeErrorClass = std::move(cls); break;
        case ESNativeKind::EvalError: c.m_evalErrorClass = std::move(cls); break;
        case ESNativeKind::Number: c.m_numberClass = std::move(cls); break;
        case ESNativeKind::Math: c.m_mathClass = std::move(cls); break;
        case ESNativeKind::String: c.m_stringClass = std::move(cls); break;
        case ESNativeKind::Function: c.m_functionClass = std::move(cls); break;
        case ESNativeKind::Date: c.m_dateClass = std::move(cls); break;
        }
    }
    c.m_activationClass = std::make_unique<ESActivation>();

    // A zero-filled block is a block of undefined values. Mapped straight
    // from the system (not through malloc, whose heap may already hold
    // enough room and would then clear all of it), the 16 MB stack is
    // reserved without being touched: the system hands out zero pages as the
    // stack grows, so a context starts in microseconds.
    static_assert(std::is_trivially_copyable_v<ESValue> && ESValue().bits == 0
                  && int(ESValue().type) == 0);
    void *stack = mmap(nullptr, size_t(ESContext::defaultStackSize) * sizeof(ESValue), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (stack == MAP_FAILED)
        throw std::bad_alloc();
    c.m_stack.reset(static_cast<ESValue *>(stack));
    c.m_stackSize = ESContext::defaultStackSize;
    c.m_stackTop = 0;
    c.m_scopeChain = nullptr;
    c.m_argumentBase = nullptr;
    c.m_argumentCount = 0;

    c.m_globalObject = c.newObject(nullptr, c.m_globalClass.get());
    c.m_globalObject->value = ESValue::fromAtom(internName(QStringLiteral("[object global]")));
    c.m_this = c.m_globalObject;

    c.m_objectPrototype = c.newObject(nullptr, c.m_objectClass.get());
    c.m_functionPrototype = c.newObject(c.m_objectPrototype, c.m_functionClass.get());
    c.m_arrayPrototype = c.newObject(c.m_objectPrototype, c.m_arrayClass.get());
    c.m_stringPrototype = c.newObject(c.m_objectPrototype, c.m_stringClass.get());
    c.m_numberPrototype = c.newObject(c.m_objectPrototype, c.m_numberClass.get());
    c.m_booleanPrototype = c.newObject(c.m_objectPrototype, c.m_booleanClass.get());
    c.m_datePrototype = c.newObject(c.m_objectPrototype, c.m_dateClass.get());
    c.m_globalObject->prototype = c.m_objectPrototype;

    for (ESNativeKind kind : order)
        c.installNative(kind);

    c.m_functionPrototype->call = c.newFunction(0, 0, nullptr, c.m_scopeChain);
    c.m_functionPrototype->value = ESValue::fromAtom(internName(QStringLiteral("Function.prototype")));
    c.putProperty(c.m_functionPrototype, atomLength, ESValue::fromNumber(0));

    // From here on what is made may be collected; the host roots anything
    // it keeps across evaluations.
    c.m_settingUp = false;
    c.m_stringFloor = c.m_strings.size();
    created.release(); // the caller owns a context made here
    return context;
}

// A script function's call: its arguments are on the stack; an activation
// object holds them (and the locals) when closures, arguments, eval or with
// need names at run time, otherwise the locals follow the arguments.
void ESContext::callScriptFunction(ESObject *function, ESObject *thisObject, int n)
{
    ESFunction *record = function->call;
    ESCode *code = record->code;
    ESValue *savedBase = m_argumentBase;
    const int savedCount = m_argumentCount;
    ESObject *savedThis = m_this;
    ESObject *savedScope = m_scopeChain;
    struct Frame
    {
        Frame(ESContext *c, const CallFrame &saved) : context(c), frame(saved)
        {
            context->m_frames = &frame;
        }
        ~Frame() { context->m_frames = frame.caller; }
        ESContext *context;
        CallFrame frame;
    } frame(this, CallFrame{function, savedThis, savedScope, m_frames});
    m_argumentBase = m_stack.get() + m_stackTop - n;
    m_argumentCount = n;
    m_scopeChain = record->scope;
    int locals = code->localCount;
    ESObject *activation = nullptr;
    const quint64 captures = m_scopeCaptures;
    if (code->needsActivation) {
        activation = newObject(nullptr, m_activationClass.get());
        const int p = code->parameterCount;
        for (int i = 0; i < p; ++i)
            activation->properties.push_back(code->variables[i]);
        for (int i = p; i < n; ++i)
            activation->properties.push_back(PropertyEntry{nullptr, PropertyEntry::DontEnum, ESValue()});
        for (int i = 0; i < locals; ++i)
            activation->properties.push_back(code->variables[p + i]);
        for (int i = 0; i < n; ++i)
            activation->properties[i].value = m_argumentBase[i];
        pushScope(activation);
        locals = 0;
    } else {
        reserveStack(locals);
        for (int i = 0; i < locals; ++i)
            m_stack[m_stackTop++] = ESValue();
    }
    m_this = thisObject;
    ESObject *activationCell = m_scopeChain;
    execute(code);
    // Only a function made during the call (a closure, the Function
    // constructor) can have kept the activation's scope cell; without one
    // the activation and its cell go back to the pool.
    if (activation && m_scopeCaptures == captures && activationCell
        && activationCell->value.isObject() && activationCell->value.object == activation) {
        releaseObject(activationCell);
        releaseObject(activation);
    }
    m_scopeChain = savedScope;
    m_this = savedThis;
    m_argumentBase = savedBase;
    m_argumentCount = savedCount;
    m_stackTop -= locals + n + 1;
}

// Compiles and runs one text. An exception leaves the stack, scope chain,
// this and argument registers as they were, so a console can go on.
ESCompletion ESContext::evaluate(const QString &fileName, const QString &sourceText)
{
    // An evaluation inside another (eval, load) runs under a native's frame;
    // the outermost one makes the texts from here on collectable.
    struct Depth
    {
        explicit Depth(ESContext *c) : context(c)
        {
            if (context->m_evaluateDepth++ > 0)
                ++context->m_nativeCallbacks;
            else if (context->m_settingUp) // a context never set up keeps older texts
                context->m_stringFloor = context->m_strings.size();
        }
        ~Depth()
        {
            if (--context->m_evaluateDepth > 0)
                --context->m_nativeCallbacks;
        }
        ESContext *context;
    } depth(this);
    m_fileName = fileName;
    m_sourceText = sourceText;
    const int top = m_stackTop;
    ESObject *scope = m_scopeChain;
    ESObject *thisObject = m_this;
    ESValue *base = m_argumentBase;
    const int count = m_argumentCount;
    try {
        ESCompiler compiler(this);
        compiler.setSource(sourceText);
        std::unique_ptr<ESCode> code(compiler.compile());
        execute(code.get());
        ESCompletion completion;
        completion.value = m_accumulator;
        m_accumulator = pop();
        collectAfterEvaluation(completion.value);
        return completion;
    } catch (const ESException &exception) {
        m_stackTop = top;
        m_scopeChain = scope;
        m_this = thisObject;
        m_argumentBase = base;
        m_argumentCount = count;
        ESCompletion completion;
        completion.type = ESCompletion::Throw;
        completion.value = exception.value();
        collectAfterEvaluation(completion.value);
        return completion;
    }
}

// The outermost evaluation's completion replaces the last one as a root,
// so the host may read it until the next evaluation ends. What the
// evaluation made and left unreachable goes before the host gets control
// back, rather than at some later evaluation's first collection.
void ESContext::collectAfterEvaluation(const ESValue &completion)
{
    if (m_evaluateDepth != 1 || m_nativeCallbacks != 0)
        return;
    m_lastCompletion = completion;
    if (m_objectsMade != 0 && m_collectsAfterEvaluation)
        collectGarbage();
}
