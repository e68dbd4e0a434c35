// The bytecode machine: ESContext::execute runs one code unit on the context's
// registers. The accumulator caches the top of the value stack; calls of
// script functions come back here through ESContext::callFunction.
#include "script/escode.h"
#include "script/escontext.h"
#include "script/esexception.h"
#include "script/esnativearray.h"
#include "script/esobject.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Operands are two bytes, the high one first and without alignment: the bytes 1 and 2 give 1 * 256
// + 2 = 258. Every index, count and jump target in the code therefore lies between 0 and 65535.
inline quint16 operandAt(const quint8 *ip, int offset)
{
    return quint16(ip[offset] << 8 | ip[offset + 1]);
}

// True for a whole number from 0 to 4294967294, with the number in *index; otherwise *index is
// left alone. The range is tested before the cast because casting a double that does not fit is
// undefined. 1.5 casts to 1 and fails the comparison back, and NaN fails the range test. -0 passes
// as 0.
inline bool isIntegralIndex(double number, quint32 *index)
{
    if (number >= 0 && number < 4294967295.0) {
        const quint32 i = quint32(number);
        if (double(i) == number) {
            *index = i;
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// Turns a value into the atom that properties are looked up by. Atoms are taken as they are, whole
// numbers go through elementName, and the rest through the general conversion. -0 would pass
// isIntegralIndex, so its sign is tested and it takes the general way.
static ESAtom *propertyNameOf(ESContext *cx, const ESValue &value)
{
    if (value.type == ESValueType::Atom)
        return value.atom;
    quint32 index;
    // Integral numbers name the same atom as their decimal text; the element
    // cache and elementName give it without formatting.
    if (value.type == ESValueType::Number && isIntegralIndex(value.number, &index) && !std::signbit(value.number))
        return elementName(index);
    return cx->toPropertyName(value);
}

static ESObject *objectOf(ESContext *cx, const ESValue &value)
{
    if (value.type == ESValueType::Object)
        return value.object;
    return cx->toObject(value);
}

// Reads a property of any value: the length of a text is answered without
// making a wrapper object, which nothing would ever free.
static void readProperty(ESContext *cx, const ESValue &base, ESAtom *name, ESValue *result)
{
    // Objects answer through their class, so arrays and other special classes apply their own
    // rules. Other values, apart from the length of a text, are converted to an object first and
    // then asked in the same way.
    if (base.type == ESValueType::Object) {
        ESObject *object = base.object;
        object->cls->getProperty(result, cx, object, name);
        return;
    }
    if (base.isString() && name == atomLength) {
        *result = ESValue::fromNumber(double(base.text().size()));
        return;
    }
    ESObject *object = cx->toObject(base);
    object->cls->getProperty(result, cx, object, name);
}

// The decimal text of a whole number of at most 15 digits (as the number's
// conversion to text writes it) into digits, and its length; 0 for any other
// number, which takes the general conversion.
static qsizetype esmachineIntegerDigits(double value, char (&digits)[24])
{
    // The test is written as a negated range so that NaN, which fails both comparisons, is turned
    // away too. Whole numbers below 1e15 are exact in a double, and fifteen digits and a sign fit
    // easily into the 24 characters.
    if (!(value > -1e15 && value < 1e15) || value != std::trunc(value))
        return 0;
    // The digit loop would write nothing for zero, and a count of 0 means "not handled". -0 also
    // arrives here and is written without a sign.
    if (value == 0) {
        digits[0] = '0';
        return 1;
    }
    char reversed[24];
    qsizetype count = 0;
    quint64 magnitude = quint64(value < 0 ? -value : value);
    // Digits come out lowest first and are then turned round: for -120 reversed holds 0, 2, 1, and
    // digits becomes "-120" with a length of 4.
    while (magnitude) {
        reversed[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    qsizetype at = 0;
    if (value < 0)
        digits[at++] = '-';
    while (count)
        digits[at++] = reversed[--count];
    return at;
}

// The + operator. Objects become primitives first, the left one before the right, since either
// conversion may run script code; only then is it known whether to join or to add. One text is
// enough to make it a join: 1 + "2" is "12", while 1 + true is 2. The operands are copies, so
// converting them does not change the caller's values.
static ESValue addValues(ESContext *cx, ESValue left, ESValue right)
{
    if (left.type == ESValueType::Number && right.type == ESValueType::Number)
        return ESValue::fromNumber(left.number + right.number);
    if (left.isObject())
        cx->toPrimitive(&left, ESValueType::NoHint);
    if (right.isObject())
        cx->toPrimitive(&right, ESValueType::NoHint);
    if (left.isString() || right.isString()) {
        // A text and an integer ('key' + i): the digits go straight into the
        // one new text, with no text of the number made and dropped.
        if (left.type == ESValueType::Number || right.type == ESValueType::Number) {
            const bool numberFirst = left.type == ESValueType::Number;
            char digits[24];
            const qsizetype count = esmachineIntegerDigits(numberFirst ? left.number : right.number, digits);
            // A count of 0 means a fraction, a very large number, NaN or an infinity, and the join
            // further down formats it. For 'key' + 7 the count is 1 and the new text gets 3 + 1 =
            // 4 characters.
            if (count > 0) {
                const QString &text = numberFirst ? right.text() : left.text();
                QString joined(text.size() + count, Qt::Uninitialized);
                QChar *out = joined.data();
                const auto putDigits = [&] {
                    for (qsizetype k = 0; k < count; ++k)
                        *out++ = QLatin1Char(digits[k]);
                };
                if (numberFirst)
                    putDigits();
                out = std::copy(text.cbegin(), text.cend(), out);
                if (!numberFirst)
                    putDigits();
                return cx->newString(joined);
            }
        }
        // A context-owned text rather than an atom: atoms are never freed,
        // so interning every intermediate of a string built in a loop would
        // grow the process for good. Its block is exactly its length:
        // QString's operator+ grows it as for appends to come (up to twice
        // the length), and a script's texts are never appended to in place.
        const QString first = cx->toString(left);
        const QString second = cx->toString(right);
        // If one side is empty the other text is passed on as it is, so no joined block has to be
        // allocated and filled.
        if (first.isEmpty())
            return cx->newString(second);
        if (second.isEmpty())
            return cx->newString(first);
        QString joined(first.size() + second.size(), Qt::Uninitialized);
        std::copy(second.cbegin(), second.cend(),
                  std::copy(first.cbegin(), first.cend(), joined.data()));
        return cx->newString(joined);
    }
    return ESValue::fromNumber(cx->toNumber(left) + cx->toNumber(right));
}

// The arithmetic operators on values of any type. execute handles two numbers itself for the
// common operators and comes here for the rest; the instructions that assign to a property pass
// the plain operator's opcode.
static ESValue arithmetic(ESContext *cx, int opcode, const ESValue &left, const ESValue &right)
{
    switch (opcode) {
    case OpAdd:
        return addValues(cx, left, right);
    case OpSub:
        return ESValue::fromNumber(cx->toNumber(left) - cx->toNumber(right));
    case OpMul:
        return ESValue::fromNumber(cx->toNumber(left) * cx->toNumber(right));
    case OpDiv:
        return ESValue::fromNumber(cx->toNumber(left) / cx->toNumber(right));
    case OpMod:
        // fmod gives the remainder the sign of the left operand, as the script operator requires:
        // -5 % 3 is -2. A right operand of zero gives NaN.
        return ESValue::fromNumber(std::fmod(cx->toNumber(left), cx->toNumber(right)));
    case OpBitAnd:
        return ESValue::fromNumber(double(cx->toInt32(left) & cx->toInt32(right)));
    case OpBitOr:
        return ESValue::fromNumber(double(cx->toInt32(left) | cx->toInt32(right)));
    case OpBitXor:
        return ESValue::fromNumber(double(cx->toInt32(left) ^ cx->toInt32(right)));
    case OpShl:
        // The count is taken modulo 32, since a larger or negative shift is undefined in C++: 1 <<
        // 33 shifts by 1 and gives 2. The shift itself runs on an unsigned value so that bits may
        // reach the sign position; 1 << 31 then reads back as -2147483648.
        return ESValue::fromNumber(double(qint32(quint32(cx->toInt32(left)) << (cx->toInt32(right) & 31))));
    case OpShr:
        return ESValue::fromNumber(double(cx->toInt32(left) >> (cx->toInt32(right) & 31)));
    case OpUShr:
        // The left operand is taken as unsigned, so zeros come in from the left and the result is
        // not negative: -1 >>> 0 is 4294967295.
        return ESValue::fromNumber(double(cx->toUint32(left) >> (cx->toInt32(right) & 31)));
    default:
        throw ESFatalError(QStringLiteral("bad arithmetic instruction"));
    }
}

// left < right: 1 true, 0 false, -1 undefined (a NaN was involved).
static int lessThan(ESContext *cx, ESValue left, ESValue right)
{
    if (left.type == ESValueType::Number && right.type == ESValueType::Number) {
        if (std::isnan(left.number) || std::isnan(right.number))
            return -1;
        return left.number < right.number ? 1 : 0;
    }
    if (left.isObject())
        cx->toPrimitive(&left, ESValueType::Number);
    if (right.isObject())
        cx->toPrimitive(&right, ESValueType::Number);
    // Two texts are compared by their UTF-16 units and not as numbers: "10" < "9" is true, because
    // '1' comes before '9'. With a number on either side both are converted, so "10" < 9 compares
    // 10 with 9 and is false.
    if (left.isString() && right.isString())
        return left.text() < right.text() ? 1 : 0;
    const double l = cx->toNumber(left);
    const double r = cx->toNumber(right);
    if (std::isnan(l) || std::isnan(r))
        return -1;
    return l < r ? 1 : 0;
}

// Converts one side per round until both are of one kind, then compares within that kind. For true
// == "1" the boolean becomes 1 in the first round, the text becomes 1 in the second, and the
// numbers are equal. The operands are copies, so these steps do not reach the caller's values.
static bool looseEquals(ESContext *cx, ESValue left, ESValue right)
{
    // Atoms and context-owned texts are two storages for the same script type, so they count as
    // one kind here.
    const auto kind = [](const ESValue &v) {
        return v.type == ESValueType::Atom ? ESValueType::String : v.type;
    };
    for (;;) {
        const ESValueType l = kind(left);
        const ESValueType r = kind(right);
        if (l == r)
            break;
        if (r == ESValueType::Number && l == ESValueType::String)
            left = ESValue::fromNumber(cx->toNumber(left));
        else if (r == ESValueType::String && l == ESValueType::Number)
            right = ESValue::fromNumber(cx->toNumber(right));
        else if (r == ESValueType::Boolean)
            right = ESValue::fromNumber(right.number);
        else if (l == ESValueType::Boolean)
            left = ESValue::fromNumber(left.number);
        else if (l == ESValueType::Object && (r == ESValueType::Number || r == ESValueType::String))
            cx->toPrimitive(&left, ESValueType::NoHint);
        else if (r == ESValueType::Object && (l == ESValueType::Number || l == ESValueType::String))
            cx->toPrimitive(&right, ESValueType::NoHint);
        else
            return false;
    }
    switch (kind(left)) {
    case ESValueType::Undefined:
    case ESValueType::Null:
        return true;
    case ESValueType::Boolean:
    case ESValueType::Number:
        return left.number == right.number; // false when either is NaN
    case ESValueType::String:
        return left.text() == right.text();
    case ESValueType::Object:
        // Objects are equal when they are the same object; their contents are not looked at.
        return left.object == right.object;
    default:
        return false;
    }
}

static ESValue typeOf(const ESValue &value)
{
    // Interned once: atoms live as long as the process, and interning the
    // name at every typeof was most of the operator's cost.
    enum { Object, Undefined, Boolean, Number, String, Function };
    // The order must match the enumeration above, which indexes this array.
    static ESAtom *const names[] = {
        internName(QLatin1StringView("object")), internName(QLatin1StringView("undefined")),
        internName(QLatin1StringView("boolean")), internName(QLatin1StringView("number")),
        internName(QLatin1StringView("string")), internName(QLatin1StringView("function")),
    };
    int name = Object;
    switch (value.type) {
    case ESValueType::Undefined:
        name = Undefined;
        break;
    case ESValueType::Boolean:
        name = Boolean;
        break;
    case ESValueType::Number:
        name = Number;
        break;
    case ESValueType::String:
    case ESValueType::Atom:
        name = String;
        break;
    case ESValueType::Object:
        // An object with a call record is a function, whether script or native code stands behind
        // it.
        if (value.object->call)
            name = Function;
        break;
    // Every other type, null among them, keeps the initial name and reports "object".
    default:
        break;
    }
    return ESValue::fromAtom(names[name]);
}

namespace {

// The names an enumeration has met: searched linearly while few (most
// objects have a handful, and a hashed set made a node for each), hashed
// beyond that.
class MetNames
{
public:
    // False when the name was met before.
    bool insert(const ESAtom *name)
    {
        // Names are compared by address, which works because equal names share one atom. The first
        // 16 distinct names stay in the array. The 17th finds it full, moves all of them into the
        // set and is then inserted itself; from there on the set is not empty and the array is no
        // longer consulted.
        if (m_set.empty()) {
            if (std::find(m_few, m_few + m_count, name) != m_few + m_count)
                return false;
            if (m_count < FewCount) {
                m_few[m_count++] = name;
                return true;
            }
            m_set.insert(m_few, m_few + m_count);
        }
        return m_set.insert(name).second;
    }

private:
    static constexpr int FewCount = 16;
    // Left uninitialised on purpose: just the first m_count entries are read.
    const ESAtom *m_few[FewCount];
    int m_count = 0;
    std::unordered_set<const ESAtom *> m_set;
};

} // namespace

// Builds the list that a for-in loop walks. OpEnum calls it once, and OpNext then takes names from
// the result by way of its index and length properties. The names are fixed at this point, so
// properties added during the loop do not appear in it.
static ESValue enumerationOf(ESContext *cx, const ESValue &value)
{
    ESObject *object = objectOf(cx, value);
    // Own names first, in the order they were added, then each prototype's
    // that no nearer object has listed. The order must not depend on when
    // the names were first interned anywhere in the process.
    // The enumeration object keeps the names in its element store.
    ESObject *enumeration = cx->newObject(cx->objectPrototype(), cx->objectClass());
    std::vector<ESValue> &names = enumeration->elements;
    MetNames listed;
    const auto list = [&](ESAtom *name) {
        // A nearer entry hides a farther one of that name, listed or not.
        if (listed.insert(name))
            names.push_back(ESValue::fromAtom(name));
    };
    for (ESObject *o = object; o; o = o->prototype) {
        // An array's own "length" is stored with plain flags by the array
        // class; enumerating it would list it beside the elements.
        const bool isArray = o->cls == cx->arrayClass();
        // Elements of the store below an entry's mark were added before it.
        size_t element = 0;
        // Lists the elements not yet listed up to mark and skips holes. element keeps its place
        // between calls, which weaves elements and named properties into the order they were
        // added. If element 0, then "a", then element 1 were added, "a" has mark 1: element 0 is
        // listed before it, and element 1 by the final call after the loop.
        const auto listElementsBelow = [&](size_t mark) {
            for (const size_t end = std::min(mark, o->elements.size()); element < end; ++element) {
                if (!o->elements[element].isHole())
                    list(elementName(quint32(element)));
            }
        };
        for (const PropertyEntry &entry : o->properties) {
            // An entry without a name is an unused slot. Slots stay in place because variables are
            // reached by their position in this list.
            if (!entry.name)
                continue;
            listElementsBelow(entry.elementMark);
            if (!(entry.flags & PropertyEntry::DontEnum) && !(isArray && entry.name == atomLength))
                list(entry.name);
            else if (o->prototype) // it hides a farther object's entry
                listed.insert(entry.name);
        }
        // Elements added after the last named property are still outstanding here, as are all
        // elements of an object without named properties.
        listElementsBelow(o->elements.size());
    }
    // The cursor and the count that OpNext reads. They are properties of the enumeration object
    // itself and so do not mix with the listed names, which lie in its element store.
    cx->putProperty(enumeration, atomIndex, ESValue::fromNumber(0));
    cx->putProperty(enumeration, atomLength, ESValue::fromNumber(double(names.size())));
    return ESValue::fromObject(enumeration);
}

// Makes a function object for a nested function. The record keeps the scope chain that is current
// now, so the variables around the closure stay reachable after the outer call has returned. Each
// evaluation makes a new function object with a new prototype object, even from the same template.
static ESValue makeClosure(ESContext *cx, ESCode *templateCode)
{
    ESObject *function = cx->newObject(cx->functionPrototype(), cx->functionClass());
    // A template is never changed once its text is compiled, so the closure
    // runs it as it is, holding its group, rather than a copy of its own
    // (six allocations and as many frees per closure made).
    ESFunction *record;
    if (templateCode->group) {
        record = cx->newFunction(templateCode->parameterCount, templateCode->localCount,
                                 templateCode, cx->scopeChain());
        // The hold keeps the group, and with it the shared template, for as long as this
        // function's record exists. Without it the record would point at code that its group may
        // already have released.
        record->sharedTemplates = ESCodeGroupHold(templateCode->group);
    } else {
        // A template outside any group has nothing the record could hold on to, so the closure
        // gets a copy instead.
        ESCode *clone = cx->cloneCode(templateCode);
        record = cx->newFunction(clone->parameterCount, clone->localCount, clone, cx->scopeChain());
    }
    // One record serves both plain calls and new, so any script function can be used as a
    // constructor. A set call pointer is also what typeof and callValue go by.
    function->call = record;
    function->construct = record;
    cx->putProperty(function, atomLength, ESValue::fromNumber(templateCode->parameterCount));
    ESObject *prototype = cx->newObject(cx->objectPrototype(), cx->objectClass());
    cx->putProperty(function, atomPrototype, ESValue::fromObject(prototype));
    // Not enumerable, as the prototypes the natives make: for-in over the
    // objects a constructor makes would list it otherwise.
    prototype->appendProperty(atomConstructor, PropertyEntry::DontEnum, ESValue::fromObject(function));
    return ESValue::fromObject(function);
}

// The arguments of the running call as an object: elements 0 to n-1 and a
// "length" that enumeration skips.
static ESValue argumentsObject(ESContext *cx)
{
    ESObject *arguments = cx->newObject(cx->objectPrototype(), cx->objectClass());
    // The values are copied when the object is made; assigning to a parameter later does not
    // change the object, nor the other way round.
    for (int i = 0; i < cx->argumentCount(); ++i)
        cx->putProperty(arguments, elementName(quint32(i)), cx->argumentBase()[i]);
    arguments->appendProperty(atomLength, PropertyEntry::DontEnum, ESValue::fromNumber(cx->argumentCount()));
    return ESValue::fromObject(arguments);
}

// Calls any value, raising a script TypeError when it is not callable. The arguments must already
// be the top argumentCount entries of the stack; the call instructions arrange that before they
// come here.
static void callValue(ESContext *cx, const ESValue &function, ESObject *thisObject, int argumentCount)
{
    if (function.type != ESValueType::Object || !function.object->call)
        cx->raiseError(ESNativeKind::TypeError, QStringLiteral("not a function object"));
    cx->callFunction(function.object, thisObject, argumentCount);
}

// Used by the instructions that step a variable without needing its value: they push nothing, and
// no result goes to the accumulator. The slot is converted in place, so a variable holding "5"
// becomes the number 6, not the text "51".
static void incrementVariable(ESContext *cx, ESValue *slot, double delta)
{
    if (slot->type != ESValueType::Number)
        cx->toNumber(slot);
    slot->number += delta;
}

// A scope cell keeps its scope object in value and the next outer cell in prototype. Variables are
// found by position, so entries of an activation must not be removed or reordered. An index out of
// range is an engine fault and not a script error, hence the fatal exception.
static PropertyEntry &activationEntry(ESContext *cx, int index)
{
    // Activation variables are entries of the first scope cell's object; the
    // generator leaves every `with` body before code that reaches them.
    ESObject *cell = cx->scopeChain();
    ESObject *activation = cell && cell->value.isObject() ? cell->value.object : nullptr;
    if (Q_UNLIKELY(!activation || index < 0 || size_t(index) >= activation->properties.size()))
        throw ESFatalError(QStringLiteral("activation variable out of range"));
    return activation->properties[size_t(index)];
}

static PropertyEntry &globalEntry(ESContext *cx, int index)
{
    // A negative index turns into a huge one in the cast to size_t, so this single comparison
    // covers both ends. Entries of the global object must keep their positions, as those of an
    // activation must.
    if (Q_UNLIKELY(size_t(index) >= cx->globalObject()->properties.size()))
        throw ESFatalError(QStringLiteral("global variable out of range"));
    return cx->globalObject()->properties[size_t(index)];
}

} // namespace

// Runs code from its first instruction until a return instruction or a false poll. The top of the
// value stack is kept in m_accumulator and the entries beneath it in m_stack, so pushing stores
// the old accumulator and then sets a new one. At a return the result is in the accumulator.
// Nothing is caught here: an exception leaves the stack top where it was, and restoring it is up
// to whoever catches it.
void ESContext::execute(ESCode *code)
{
    const int entryTop = m_stackTop;
    // A false poll leaves the shape of a return: one entry above the entry
    // top, the result undefined. The callers' stack arithmetic stays right.
    const auto stopped = [&]() {
        m_stackTop = entryTop;
        // The old accumulator is pushed and replaced by undefined, just as OpRetU does it, except
        // that the entries this run left on the stack are dropped first.
        m_stack[m_stackTop++] = m_accumulator;
        m_accumulator = ESValue();
    };
    if (!poll()) {
        stopped();
        return;
    }
    // Every instruction pushes at most one entry, so the unit's length bounds
    // what it can push between calls.
    reserveStack(code->length + 8);

    const quint8 *const ip = code->instructions.get();
    const qint32 *const lines = code->lines.get();
    // Fetched after reserveStack and kept in a local for the whole run. The code below thus relies
    // on the stack block staying where it is while nested calls reserve room for themselves.
    ESValue *const stack = m_stack.get();
    ESValue &acc = m_accumulator;
    int pc = 0;

// PUSH saves the accumulator so that a new value can replace it; POP drops the accumulator and
// brings back the entry beneath. TAKE removes that entry without touching the accumulator, and
// yields a reference to a slot that the next push will overwrite. For a - b, a lies on the stack
// and b in the accumulator: TAKE gives the left operand, the result replaces the right one, and
// one entry is gone.
#define PUSH() (stack[m_stackTop++] = acc)
#define POP() (acc = stack[--m_stackTop])
#define TAKE() (stack[--m_stackTop])
#define OPERAND0 operandAt(ip, pc + 1)
#define OPERAND1 operandAt(ip, pc + 3)

    for (;;) {
        // lines is indexed by the same byte offset as the instructions. The line is set again for
        // every instruction because a called function changes it, and errors take their line from
        // it.
        m_currentLine = lines[pc];
        const quint8 opcode = ip[pc];
        // Assumes an instruction without operands. One with operands must set next itself, to pc +
        // 3 for one operand and pc + 5 for two, or the operand bytes would be run as instructions.
        int next = pc + 1;
        switch (opcode) {
        case OpNum:
            PUSH();
            acc = ESValue::fromNumber(code->numbers[OPERAND0]);
            next = pc + 3;
            break;
        case OpNum0:
        case OpNum1:
        case OpNum2:
        case OpNum3:
        case OpNum4:
            PUSH();
            // The small constants have consecutive opcodes, so the difference is the number
            // itself; reordering them in the enumeration would change the values.
            acc = ESValue::fromNumber(opcode - OpNum0);
            break;
        case OpNumM1:
            PUSH();
            acc = ESValue::fromNumber(-1);
            break;
        case OpNull:
            PUSH();
            acc = ESValue::null();
            break;
        case OpTrue:
            PUSH();
            acc = ESValue::fromBoolean(true);
            break;
        case OpFalse:
            PUSH();
            acc = ESValue::fromBoolean(false);
            break;
        case OpUndefined:
            PUSH();
            acc = ESValue();
            break;
        case OpThis:
            PUSH();
            acc = ESValue::fromObject(m_this);
            break;
        case OpStr:
            PUSH();
            acc = ESValue::fromAtom(code->atoms[OPERAND0]);
            next = pc + 3;
            break;
        // The constructor is in the accumulator and its arguments are on the stack. With two
        // arguments and a stack top of 3, first is 1: entries 1 and 2 are the arguments, and entry
        // 0 is the value beneath the whole expression. Afterwards the top is 1 and the new object
        // is in the accumulator. OpNew is the form without arguments and has no operand.
        case OpNew:
        case OpNewA: {
            const int count = opcode == OpNewA ? OPERAND0 : 0;
            if (acc.type != ESValueType::Object || !acc.object->construct)
                raiseError(ESNativeKind::TypeError, QStringLiteral("new must be given a constructor object"));
            ESObject *constructor = acc.object;
            const int first = m_stackTop - count;
            // construct pushes the arguments again for a script function;
            // they are removed only afterwards.
            ESObject *object = construct(constructor, count, stack + first);
            m_stackTop = first;
            acc = ESValue::fromObject(object);
            next = opcode == OpNewA ? pc + 3 : pc + 1;
            break;
        }
        case OpDrop:
            POP();
            break;
        // Pushing alone duplicates the value, as the accumulator keeps its copy.
        case OpDup:
            PUSH();
            break;
        // Replaces the operand with undefined; the stack does not change, since the operand was in
        // the accumulator.
        case OpVoid:
            acc = ESValue();
            break;
        case OpTypeof:
            acc = typeOf(acc);
            break;
        case OpEnum:
            acc = enumerationOf(this, acc);
            break;
        // Takes the next name from an enumeration in the accumulator. While names remain, the name
        // replaces the enumeration and control jumps to the operand, so a loop must keep another
        // copy of the object on the stack for its next round. When none is left, the enumeration
        // is dropped and control falls through.
        case OpNext: {
            if (acc.type != ESValueType::Object)
                throw ESFatalError(QStringLiteral("tos isn't a property object"));
            ESObject *enumeration = acc.object;
            const double index = toNumber(getProperty(enumeration, atomIndex));
            const double length = toNumber(getProperty(enumeration, atomLength));
            if (index < length) {
                // The cursor is stored before the name is handed out, so the next OpNext on the
                // same object continues behind it.
                putProperty(enumeration, atomIndex, ESValue::fromNumber(index + 1));
                acc = index < double(enumeration->elements.size())
                    ? enumeration->elements[size_t(index)]
                    : getProperty(enumeration, elementName(quint32(index)));
                next = OPERAND0;
            } else {
                POP();
                next = pc + 3;
            }
            break;
        }
        case OpClosure:
            PUSH();
            acc = makeClosure(this, code->functions[OPERAND0]);
            next = pc + 3;
            break;
        case OpMkArray: {
            const int count = OPERAND0;
            // Pushing puts the last element, still in the accumulator, next to the others so that
            // newArray sees them in one row. With three elements and a top of 3 the push makes it
            // 4 and first is 1; entry 0, the value beneath, survives.
            PUSH();
            const int first = m_stackTop - count;
            ESObject *array = newArray(count, stack + first);
            m_stackTop = first;
            acc = ESValue::fromObject(array);
            next = pc + 3;
            break;
        }
        case OpNewObj:
            PUSH();
            acc = ESValue::fromObject(newObject(m_objectPrototype, m_objectClass.get()));
            break;
        // The object enters the scope chain and leaves the value stack. OpEndWith undoes the scope
        // part, so the two must pair up on every path through the code.
        case OpWith:
            pushScope(objectOf(this, acc));
            POP();
            break;
        case OpEndWith:
            popScope();
            break;
        // One property of an object literal: the object lies beneath the value in the accumulator.
        // Putting the object back as the result lets the next OpInitF go on with it.
        case OpInitF: {
            m_scratch = TAKE();
            ESObject *object = m_scratch.object;
            putProperty(object, code->atoms[OPERAND0], acc);
            acc = m_scratch;
            next = pc + 3;
            break;
        }
        // Calls a function found by name through the scope chain. The push puts the last argument
        // on the stack, where callValue expects it, before the accumulator takes the function. The
        // object in which the name was found becomes this, apart from the case treated below.
        case OpCallW: {
            PUSH();
            ESValue function;
            ESObject *holder = lookupVariable(code->atoms[OPERAND0], &function);
            acc = function;
            // A function found in an enclosing function's activation is
            // called as a plain function: its this is the global object, not
            // the activation (a `with` object stays this, as it should).
            if (holder->cls == m_activationClass.get())
                holder = m_globalObject;
            callValue(this, function, holder, OPERAND1);
            next = pc + 5;
            break;
        }
        // A method call by name: the accumulator holds the object, which also becomes this, and
        // the arguments are already on the stack.
        case OpCallF: {
            ESObject *object = objectOf(this, acc);
            ESValue function;
            object->cls->getProperty(&function, this, object, code->atoms[OPERAND0]);
            callValue(this, function, object, OPERAND1);
            next = pc + 5;
            break;
        }
        case OpCallG: {
            PUSH();
            acc = ESValue::fromObject(m_globalObject);
            // Copied out of its entry, so the call does not depend on what the called code does to
            // that variable.
            const ESValue function = globalEntry(this, OPERAND0).value;
            callValue(this, function, m_globalObject, OPERAND1);
            next = pc + 5;
            break;
        }
        // Calls a function held in a parameter or a local variable, with the global object as
        // this. The plain forms read the registers at m_argumentBase, the M forms the entries of
        // the activation object. In both places the locals follow the arguments, so with two
        // arguments local 0 has index 2.
        case OpCallA:
        case OpCallL:
        case OpCallAM:
        case OpCallLM: {
            PUSH();
            acc = ESValue::fromObject(m_globalObject);
            const int index = OPERAND0;
            ESValue function;
            if (opcode == OpCallA)
                function = m_argumentBase[index];
            else if (opcode == OpCallL)
                function = m_argumentBase[m_argumentCount + index];
            else if (opcode == OpCallAM)
                function = activationEntry(this, index).value;
            else
                function = activationEntry(this, m_argumentCount + index).value;
            callValue(this, function, m_globalObject, OPERAND1);
            next = pc + 5;
            break;
        }
        // A method call with a computed name: the name is on top and the object beneath it, so
        // after the name is popped the object is in the accumulator and the arguments are the top
        // of the stack.
        case OpCallX: {
            ESAtom *name = propertyNameOf(this, acc);
            POP();
            ESObject *object = objectOf(this, acc);
            ESValue function;
            object->cls->getProperty(&function, this, object, name);
            callValue(this, function, object, OPERAND0);
            next = pc + 3;
            break;
        }
        // Calls the value in the accumulator itself, as for the result of an expression; no object
        // belongs to it, so this is the global object.
        case OpCallV:
            callValue(this, acc, m_globalObject, OPERAND0);
            next = pc + 3;
            break;
        case OpGetW: {
            PUSH();
            ESValue value;
            lookupVariable(code->atoms[OPERAND0], &value);
            acc = value;
            next = pc + 3;
            break;
        }
        // The base is in the accumulator and its property replaces it there, so the stack stays as
        // it is. Reading into a local first keeps the base intact while the lookup, which may run
        // code, is under way.
        case OpGetF: {
            ESValue value;
            readProperty(this, acc, code->atoms[OPERAND0], &value);
            acc = value;
            next = pc + 3;
            break;
        }
        case OpGetG:
            PUSH();
            acc = globalEntry(this, OPERAND0).value;
            next = pc + 3;
            break;
        // Arguments lie at m_argumentBase and the locals directly behind them: in a call with two
        // arguments OpGetL with operand 1 reads m_argumentBase[3].
        case OpGetA:
            PUSH();
            acc = m_argumentBase[OPERAND0];
            next = pc + 3;
            break;
        case OpGetL:
            PUSH();
            acc = m_argumentBase[m_argumentCount + OPERAND0];
            next = pc + 3;
            break;
        case OpGetAM:
            PUSH();
            acc = activationEntry(this, OPERAND0).value;
            next = pc + 3;
            break;
        case OpGetLM:
            PUSH();
            acc = activationEntry(this, m_argumentCount + OPERAND0).value;
            next = pc + 3;
            break;
        case OpGetX: {
            // Elements of an array's store are read without naming them.
            if (acc.type == ESValueType::Number) {
                const ESValue &base = stack[m_stackTop - 1];
                quint32 index;
                // The short way is for real arrays and for elements that are present. A hole has
                // to take the general way, because a prototype may supply a value for that index.
                if (base.type == ESValueType::Object && base.object->cls == m_arrayClass.get()
                    && isIntegralIndex(acc.number, &index) && index < base.object->elements.size()
                    && !base.object->elements[index].isHole()) {
                    acc = base.object->elements[index];
                    --m_stackTop;
                    break;
                }
            }
            ESAtom *name = propertyNameOf(this, acc);
            const ESValue base = TAKE();
            ESValue value;
            readProperty(this, base, name, &value);
            acc = value;
            break;
        }
        // The store instructions consume the value and bring back what lay beneath it. Where an
        // assignment is itself used as a value, a copy must have been pushed beforehand.
        case OpPutW:
            assignVariable(code->atoms[OPERAND0], acc);
            POP();
            next = pc + 3;
            break;
        case OpPutF: {
            const ESValue value = TAKE();
            ESObject *object = objectOf(this, acc);
            object->cls->putProperty(this, object, code->atoms[OPERAND0], value);
            POP();
            next = pc + 3;
            break;
        }
        // Writes straight into the variable's slot by position, without asking the object's class;
        // OpPutW is the form that searches by name.
        case OpPutG:
            globalEntry(this, OPERAND0).value = acc;
            POP();
            next = pc + 3;
            break;
        case OpPutA:
            m_argumentBase[OPERAND0] = acc;
            POP();
            next = pc + 3;
            break;
        case OpPutL:
            m_argumentBase[m_argumentCount + OPERAND0] = acc;
            POP();
            next = pc + 3;
            break;
        case OpPutAM:
            activationEntry(this, OPERAND0).value = acc;
            POP();
            next = pc + 3;
            break;
        case OpPutLM:
            activationEntry(this, m_argumentCount + OPERAND0).value = acc;
            POP();
            next = pc + 3;
            break;
        // The accumulator holds the index, the entry beneath it the object and the one below that
        // the value. All three are consumed.
        case OpPutX: {
            // An array's elements are stored without naming them.
            if (acc.type == ESValueType::Number) {
                const ESValue &base = stack[m_stackTop - 1];
                quint32 index;
                if (base.type == ESValueType::Object && base.object->cls == m_arrayClass.get()
                    && isIntegralIndex(acc.number, &index) && index <= 2147483646u) {
                    ESObject *object = base.object;
                    const ESValue value = stack[m_stackTop - 2];
                    // The object and the value are copied out before the top is lowered, since
                    // their slots no longer count as part of the stack once it has moved.
                    m_stackTop -= 2;
                    ESNativeArray::putElement(this, object, qint64(index), value);
                    POP();
                    break;
                }
            }
            ESAtom *name = propertyNameOf(this, acc);
            ESObject *object = objectOf(this, TAKE());
            const ESValue value = TAKE();
            object->cls->putProperty(this, object, name, value);
            POP();
            break;
        }
        // The order of the operands matters even for +, as it may join texts: the entry from the
        // stack is the left one and the accumulator the right.
        case OpAdd: {
            m_scratch = TAKE();
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number)
                acc.number = m_scratch.number + acc.number;
            else
                acc = addValues(this, m_scratch, acc);
            break;
        }
        case OpSub:
            m_scratch = TAKE();
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number)
                acc.number = m_scratch.number - acc.number;
            else
                acc = ESValue::fromNumber(toNumber(m_scratch) - toNumber(acc));
            break;
        case OpMul:
            m_scratch = TAKE();
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number)
                acc.number = m_scratch.number * acc.number;
            else
                acc = arithmetic(this, opcode, m_scratch, acc);
            break;
        case OpDiv:
            m_scratch = TAKE();
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number)
                acc.number = m_scratch.number / acc.number;
            else
                acc = arithmetic(this, opcode, m_scratch, acc);
            break;
        case OpMod:
            m_scratch = TAKE();
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number) {
                // Whole numbers, the left above zero and the right not
                // zero, below 2^53: the integer remainder is exactly fmod's,
                // without its loop over the quotient's bits. A left zero
                // goes to fmod, which keeps the sign of -0.
                const double left = m_scratch.number;
                const double right = acc.number;
                if (left > 0 && left < 9007199254740992.0 && right >= 1 && right < 9007199254740992.0) {
                    const quint64 dividend = quint64(left);
                    const quint64 divisor = quint64(right);
                    // Converting back finds fractions: 7.5 becomes 7, which differs, and so goes
                    // on to fmod. For 17 % 5 both match and the remainder is 2. The bound right >=
                    // 1 above also keeps the divisor from being truncated to zero.
                    if (double(dividend) == left && double(divisor) == right) {
                        acc.number = double(dividend % divisor);
                        break;
                    }
                }
            }
            acc = arithmetic(this, opcode, m_scratch, acc);
            break;
        case OpBitAnd:
        case OpBitOr:
        case OpBitXor:
        case OpShl:
        case OpShr:
        case OpUShr:
            m_scratch = TAKE();
            acc = arithmetic(this, opcode, m_scratch, acc);
            break;
        // Compound assignment to a property, such as o[k] += v. The name is in the accumulator,
        // with the object and then the right operand beneath it. The name and the object are
        // evaluated once and used for both the read and the write, and the new value stays in the
        // accumulator as the result.
        case OpAddX:
        case OpSubX:
        case OpMulX:
        case OpDivX:
        case OpModX:
        case OpBitAndX:
        case OpBitOrX:
        case OpBitXorX:
        case OpShlX:
        case OpShrX:
        case OpUShrX: {
            ESAtom *name = propertyNameOf(this, acc);
            ESObject *object = objectOf(this, TAKE());
            ESValue current;
            object->cls->getProperty(&current, this, object, name);
            const ESValue right = TAKE();
            // Each of these opcodes must directly follow its plain operator in the enumeration,
            // since subtracting one is how the operation is found: OpAddX gives OpAdd.
            acc = arithmetic(this, opcode - 1, current, right);
            object->cls->putProperty(this, object, name, acc);
            break;
        }
        case OpIncG:
            incrementVariable(this, &globalEntry(this, OPERAND0).value, 1);
            next = pc + 3;
            break;
        case OpDecG:
            incrementVariable(this, &globalEntry(this, OPERAND0).value, -1);
            next = pc + 3;
            break;
        case OpIncA:
            incrementVariable(this, &m_argumentBase[OPERAND0], 1);
            next = pc + 3;
            break;
        case OpDecA:
            incrementVariable(this, &m_argumentBase[OPERAND0], -1);
            next = pc + 3;
            break;
        // The operand is relative to the first local, so the number of arguments of the running
        // call is added, as in OpGetL.
        case OpIncL:
            incrementVariable(this, &m_argumentBase[m_argumentCount + OPERAND0], 1);
            next = pc + 3;
            break;
        case OpDecL:
            incrementVariable(this, &m_argumentBase[m_argumentCount + OPERAND0], -1);
            next = pc + 3;
            break;
        case OpIncM:
            incrementVariable(this, &activationEntry(this, OPERAND0).value, 1);
            next = pc + 3;
            break;
        case OpDecAM:
            incrementVariable(this, &activationEntry(this, OPERAND0).value, -1);
            next = pc + 3;
            break;
        case OpIncLM:
            incrementVariable(this, &activationEntry(this, m_argumentCount + OPERAND0).value, 1);
            next = pc + 3;
            break;
        case OpDecLM:
            incrementVariable(this, &activationEntry(this, m_argumentCount + OPERAND0).value, -1);
            next = pc + 3;
            break;
        // Steps a variable whose name is in the accumulator, found through the scope chain. The
        // prefix forms leave the new number there, the postfix forms the old one after its
        // conversion: a variable holding "5" becomes 6, and x++ gives the number 5, not the text.
        case OpPreIncX:
        case OpPostIncX:
        case OpPreDecX:
        case OpPostDecX: {
            ESAtom *name = propertyNameOf(this, acc);
            ESValue value;
            lookupVariable(name, &value);
            const double old = toNumber(value);
            const double delta = (opcode == OpPreIncX || opcode == OpPostIncX) ? 1 : -1;
            assignVariable(name, ESValue::fromNumber(old + delta));
            acc = ESValue::fromNumber(opcode == OpPreIncX || opcode == OpPreDecX ? old + delta : old);
            break;
        }
        // The same for a property of an object, which lies beneath the name. The property is read
        // once and written once, through the object's class, and the result replaces the name.
        case OpPreIncP:
        case OpPostIncP:
        case OpPreDecP:
        case OpPostDecP: {
            ESAtom *name = propertyNameOf(this, acc);
            ESObject *object = objectOf(this, TAKE());
            ESValue value;
            object->cls->getProperty(&value, this, object, name);
            const double old = toNumber(value);
            const double delta = (opcode == OpPreIncP || opcode == OpPostIncP) ? 1 : -1;
            object->cls->putProperty(this, object, name, ESValue::fromNumber(old + delta));
            acc = ESValue::fromNumber(opcode == OpPreIncP || opcode == OpPreDecP ? old + delta : old);
            break;
        }
        // Deletes a name from the nearest scope that has it and gives whether that was done. The
        // search stops at that scope even if the entry may not be deleted, so a farther variable
        // of the same name is not touched. An unknown name gives false.
        case OpDeleteW: {
            PUSH();
            ESAtom *name = code->atoms[OPERAND0];
            bool deleted = false;
            for (ESObject *cell = m_scopeChain; cell; cell = cell->prototype) {
                ESObject *scope = cell->value.object;
                if (PropertyEntry *entry = scope ? scope->findOwnProperty(name) : nullptr) {
                    // The entry is cleared in place and not erased from the list: globalEntry and
                    // activationEntry address variables by position, and erasing would shift all
                    // the later ones.
                    if (!(entry->flags & PropertyEntry::DontDelete)) {
                        *entry = PropertyEntry();
                        deleted = true;
                    }
                    break;
                }
            }
            acc = ESValue::fromBoolean(deleted);
            next = pc + 3;
            break;
        }
        case OpDeleteX: {
            ESAtom *name = propertyNameOf(this, acc);
            ESObject *object = objectOf(this, TAKE());
            acc = ESValue::fromBoolean(deleteProperty(object, name));
            break;
        }
        case OpLt: {
            m_scratch = TAKE();
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number) {
                // NaN compares false both ways, and gives undefined.
                const double l = m_scratch.number, r = acc.number;
                acc = l < r ? ESValue::fromBoolean(true) : (r <= l ? ESValue::fromBoolean(false) : ESValue());
                break;
            }
            const int result = lessThan(this, m_scratch, acc);
            // The undefined result of a comparison with NaN stays undefined here; a conditional
            // jump then treats it like false.
            acc = result < 0 ? ESValue() : ESValue::fromBoolean(result == 1);
            break;
        }
        case OpLe: {
            m_scratch = TAKE();
            // left <= right is not (right < left); NaN gives true.
            const int result = lessThan(this, acc, m_scratch);
            acc = ESValue::fromBoolean(result != 1);
            break;
        }
        case OpEq:
            m_scratch = TAKE();
            acc = ESValue::fromBoolean(looseEquals(this, m_scratch, acc));
            break;
        case OpNe:
            m_scratch = TAKE();
            acc = ESValue::fromBoolean(!looseEquals(this, m_scratch, acc));
            break;
        case OpIdentity:
            m_scratch = TAKE();
            acc = ESValue::fromBoolean(strictEquals(acc, m_scratch));
            break;
        case OpNIdentity:
            m_scratch = TAKE();
            acc = ESValue::fromBoolean(!strictEquals(acc, m_scratch));
            break;
        case OpLogNot:
            acc = ESValue::fromBoolean(!toBoolean(acc));
            break;
        case OpBitNot:
            acc = ESValue::fromNumber(double(~toInt32(acc)));
            break;
        case OpPos:
            if (acc.type != ESValueType::Number)
                toNumber(&acc);
            break;
        // The sign is turned on the double itself, so negating 0 gives -0.
        case OpNeg:
            if (acc.type != ESValueType::Number)
                toNumber(&acc);
            acc.number = -acc.number;
            break;
        // The value that decides is also the result. If the left operand is false in a condition's
        // sense, it stays in the accumulator and the jump skips the right operand; otherwise it is
        // dropped and the right operand takes its place. For 0 && f() the result is 0 and f is not
        // called.
        case OpLogAnd:
            if (toBoolean(acc)) {
                POP();
                next = pc + 3;
            } else {
                next = OPERAND0;
            }
            break;
        case OpLogOr:
            if (toBoolean(acc)) {
                next = OPERAND0;
            } else {
                POP();
                next = pc + 3;
            }
            break;
        case OpJ:
            next = OPERAND0;
            break;
        // The condition is consumed on both ways, so the stack has the same depth at the target
        // and at the next instruction. The target is an offset from the start of the unit, not
        // from this instruction.
        case OpJT: {
            const bool jump = toBoolean(acc);
            POP();
            next = jump ? OPERAND0 : pc + 3;
            break;
        }
        case OpJF: {
            const bool jump = !toBoolean(acc);
            POP();
            next = jump ? OPERAND0 : pc + 3;
            break;
        }
        // When the jump is taken, both the condition and the value beneath it are dropped;
        // otherwise just the condition is, and that value stays for further tests. The code at the
        // target thus starts one entry lower than the code that follows.
        case OpJTDrop:
            if (toBoolean(acc)) {
                POP();
                POP();
                next = OPERAND0;
            } else {
                POP();
                next = pc + 3;
            }
            break;
        // A comparison and a conditional jump in one instruction, consuming both operands without
        // making a boolean. An undefined comparison is not 1, so NaN on either side does not jump.
        case OpJLt: {
            m_scratch = TAKE();
            bool jump;
            if (m_scratch.type == ESValueType::Number && acc.type == ESValueType::Number)
                jump = m_scratch.number < acc.number;
            else
                jump = lessThan(this, m_scratch, acc) == 1;
            POP();
            next = jump ? OPERAND0 : pc + 3;
            break;
        }
        // The result must already be in the accumulator, with the value the caller had there
        // pushed beneath it by an earlier instruction. OpRetU does that push itself and returns
        // undefined.
        case OpRet:
            return;
        case OpRetU:
            PUSH();
            acc = ESValue();
            return;
        case OpArguments:
            PUSH();
            acc = argumentsObject(this);
            break;
        default:
            disassembleInstruction(m_globalObject, code, pc);
            raiseError(ESNativeKind::TypeError, QStringLiteral("??"));
        }
        pc = next;
        // Asked after every instruction, so even a script loop without calls can be stopped. The
        // instruction has been completed by then; stopped() drops whatever the unit still had on
        // the stack.
        if (!poll()) {
            stopped();
            return;
        }
        // Comes between instructions, when no value is held in a local of some case any more: what
        // the script still needs lies in the accumulator, on the stack or in the context's other
        // registers. An instruction must therefore put its results there before it ends.
        safePoint();
    }
#undef PUSH
#undef POP
#undef TAKE
#undef OPERAND0
#undef OPERAND1
}
