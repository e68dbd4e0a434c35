/*
 * Evaluates C-like expressions against a simulated target. Names, registers, members, elements and
 * casts become SimSymbols that record where a value lives, and the value itself is fetched when
 * asked for. Reading runs from the place's bytes through number() to decode(), which interprets
 * them by type; writing runs through encode() to store(). Symbols are owned by the parser until
 * reset(), so neither a symbol pointer nor an ExpressionValue that refers to one may be used after
 * that. Refused operations leave through raise() as a ParserException.
 */
#include "simexpressionparser.h"

#include "foundation/expression/basetype.h"
#include "foundation/expression/cstylelexer.h"
#include "foundation/expression/expression.h"
#include "foundation/parserexception.h"

#include <QtEndian>

#include <cstring>

namespace {

// Being noreturn, it lets hooks that must return a value end in a call to it without a return
// statement.
[[noreturn]] void raise(const QString &message)
{
    throw ParserException(message);
}

// The first byte is the least significant: 34 12 gives 0x1234. At most eight bytes count, and an
// empty array gives 0 because the loop starts at -1.
quint64 littleEndian(const QByteArray &bytes)
{
    quint64 value = 0;
    for (qsizetype i = std::min<qsizetype>(bytes.size(), 8) - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(i));
    return value;
}

// The inverse of littleEndian(): 0x1234 in 4 bytes is 34 12 00 00. Higher bits that do not fit are
// dropped, and bytes past the eighth stay zero.
QByteArray toBytes(quint64 value, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size && i < 8; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

quint64 mask(int bits)
{
    // Shifting a 64-bit number by 64 is undefined in C++, so full width is handled apart. mask(3)
    // is 7.
    return bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
}

} // namespace

// ------------------------------------------------------------------ symbol

QByteArray SimSymbol::bytes() const
{
    switch (place) {
    case Memory:
        return m_parser->target().read(QString(), address, type->size);
    case Register: {
        const SimRegister *reg = m_parser->target().registerNamed(registerName);
        // A register the target does not know reads as zero instead of failing.
        return toBytes(reg ? reg->value : 0, int(type->size));
    }
    case Temporary:
        return temporary;
    }
    return QByteArray();
}

quint64 SimSymbol::number() const
{
    quint64 value = littleEndian(bytes());
    // A bit-field is cut out of its whole unit: with unit 0xB4, offset 4 and width 3, 0xB4 >> 4 is
    // 0xB, and masked with 7 it is 3.
    if (bitWidth > 0)
        value = (value >> bitOffset) & mask(bitWidth);
    return value;
}

QString SimSymbol::addressText() const
{
    return place == Memory ? QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')) : QString();
}

QString SimSymbol::text(int) const
{
    // An aggregate has no single value to print, so its address stands for it. Leaving here also
    // keeps decode() from handing back a value that refers to this same symbol.
    if (type->isAggregate())
        return place == Memory ? addressText() : QString();
    // value() is not const in the base interface, hence the cast; decoding does not change the
    // symbol.
    return const_cast<SimSymbol *>(this)->value().toText();
}

ExpressionValue SimSymbol::value()
{
    return m_parser->decode(*this);
}

// The present value is decoded first and handed to fromText() along with the text. The result goes
// through store(), so it is converted to the symbol's type, and a temporary is refused there.
void SimSymbol::setFromText(const QString &text)
{
    m_parser->store(*this, ExpressionValue::fromText(value(), text));
}

// ------------------------------------------------------------------ parser

SimExpressionParser::SimExpressionParser(SimTarget &target)
    : ExpressionParser(std::make_unique<CStyleLexer>()), m_target(target)
{
}

// The parser keeps ownership and the caller gets a plain pointer. Because the vector holds
// unique_ptrs, earlier symbols stay at their address when it grows.
SimSymbol *SimExpressionParser::makeSymbol(const SimType *type, SimSymbol::Place place)
{
    m_symbols.push_back(std::make_unique<SimSymbol>(this, type, place));
    return m_symbols.back().get();
}

// Bits beyond the type's size are lost in toBytes(), so callers pass a number already fitted to
// the type.
SimSymbol *SimExpressionParser::temporary(const SimType *type, quint64 bits)
{
    SimSymbol *symbol = makeSymbol(type, SimSymbol::Temporary);
    symbol->temporary = toBytes(bits, int(type->size));
    return symbol;
}

SimSymbol *SimExpressionParser::simSymbol(ExpressionSymbol *symbol)
{
    // dynamic_cast gives null for a null pointer as well as for a foreign symbol type, so both end
    // in the exception.
    auto *sim = dynamic_cast<SimSymbol *>(symbol);
    if (!sim)
        raise(QStringLiteral("bad expression type"));
    return sim;
}

ExpressionValue SimExpressionParser::decode(const SimSymbol &symbol)
{
    const SimType *type = symbol.type;
    // Structures and arrays stay references to their symbol, so later member or element steps
    // still find the place. The value depends on the symbol staying alive.
    if (type->isAggregate())
        return ExpressionValue::fromSymbol(const_cast<SimSymbol *>(&symbol));
    const quint64 bits = symbol.number();
    const int size = int(type->size);
    if (type->kind == SimType::Pointer)
        return ExpressionValue::fromUnsigned(bits, size);
    switch (type->scalar) {
    case SimType::Boolean:
        return ExpressionValue::fromBool(bits != 0);
    case SimType::Floating:
        if (size == 4) {
            // Narrowing to 32 bits before the copy makes the result independent of the host's byte
            // order; memcpy reinterprets the bits without breaking aliasing rules.
            const quint32 word = quint32(bits);
            float f;
            std::memcpy(&f, &word, sizeof f);
            return ExpressionValue::fromDouble(f, 4);
        } else {
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return ExpressionValue::fromDouble(d, 8);
        }
    case SimType::Integer:
        break;
    }
    // A bit-field is as wide as its declared bits, not as its unit, so its sign bit sits at the
    // top of the field.
    const int width = symbol.bitWidth > 0 ? symbol.bitWidth : size * 8;
    if (type->isSigned) {
        // Sign extension by flipping the sign bit and subtracting it. For width 3 and bits 101,
        // sign is 4: 5 ^ 4 is 1, and 1 - 4 is -3. A clear sign bit cancels out: 2 ^ 4 is 6, and 6
        // - 4 is 2.
        const quint64 sign = quint64(1) << (width - 1);
        const qint64 value = qint64(((bits & mask(width)) ^ sign) - sign);
        return ExpressionValue::fromSigned(value, size, symbol.bitWidth);
    }
    return ExpressionValue::fromUnsigned(bits & mask(width), size, symbol.bitWidth);
}

// The target type picks the conversion first, then the kind of the value. The result is a bit
// pattern as store() and temporary() need it, not a number: for a floating type it holds the IEEE
// representation.
quint64 SimExpressionParser::encode(const SimType *type, const ExpressionValue &given)
{
    // resolve() works on the value in place, so a copy is taken to leave the caller's untouched.
    ExpressionValue value = given;
    value.resolve();
    if (type->isAggregate())
        raise(QStringLiteral("cannot assign to ") + type->text);
    const int size = int(type->size);
    quint64 bits = 0;
    if (type->kind == SimType::Scalar && type->scalar == SimType::Floating) {
        const double d = value.toDouble();
        if (size == 4) {
            // The number is rounded to float before its bits are taken; the low half of a double's
            // bits would be meaningless as a float.
            const float f = float(d);
            quint32 word;
            std::memcpy(&word, &f, sizeof word);
            bits = word;
        } else {
            std::memcpy(&bits, &d, sizeof bits);
        }
    } else if (value.kind() == ExpressionValue::Floating) {
        // Going through the signed type keeps negative numbers defined: -2.7 is cut to -2, which
        // becomes 0xFE in a one-byte type after the mask.
        bits = quint64(qint64(value.toDouble()));
    } else if (value.kind() == ExpressionValue::Boolean) {
        bits = value.firstByte() != 0;
    } else if (value.kind() == ExpressionValue::Signed || value.kind() == ExpressionValue::Unsigned) {
        bits = value.toUnsigned();
    } else {
        raise(QStringLiteral("bad value to assign"));
    }
    // Wraps the number to the type's size: 300 stored in one byte becomes 44.
    return bits & mask(size * 8);
}

// Conversion comes before the place is looked at, so a value that cannot be converted raises even
// when the place could not be written either.
void SimExpressionParser::store(SimSymbol &symbol, const ExpressionValue &value)
{
    quint64 bits = encode(symbol.type, value);
    const int size = int(symbol.type->size);
    if (symbol.bitWidth > 0) {
        // Neighbouring fields share the unit, so it is read, changed and written back whole.
        // Writing 2 at offset 4, width 3 into 0xFF: the field mask is 0x70, the rest is 0x8F, and
        // the new unit is 0xAF.
        const quint64 unit = littleEndian(symbol.bytes());
        const quint64 fieldMask = mask(symbol.bitWidth) << symbol.bitOffset;
        bits = (unit & ~fieldMask) | ((bits << symbol.bitOffset) & fieldMask);
    }
    switch (symbol.place) {
    case SimSymbol::Memory:
        m_target.write(QString(), symbol.address, toBytes(bits, size));
        break;
    case SimSymbol::Register:
        // A write to a register the target does not know is dropped, matching the zero that
        // reading gives.
        if (SimRegister *reg = m_target.registerNamed(symbol.registerName))
            reg->value = bits & mask(size * 8);
        break;
    case SimSymbol::Temporary:
        raise(QStringLiteral("cannot assign to a value"));
    }
}

// Follows one pointer level only. Other types come back unchanged, so the caller must check what
// it got.
SimSymbol *SimExpressionParser::dereferenced(SimSymbol *symbol)
{
    if (symbol->type->kind == SimType::Pointer) {
        SimSymbol *target = makeSymbol(symbol->type->target, SimSymbol::Memory);
        target->address = quint32(symbol->number());
        return target;
    }
    return symbol;
}

SimSymbol *SimExpressionParser::elementOf(SimSymbol *symbol, qint64 index)
{
    const SimType *type = symbol->type;
    quint32 base = 0;
    // A pointer's base is the number stored in it, while an array's base is the place where it
    // lies.
    if (type->kind == SimType::Pointer)
        base = quint32(symbol->number());
    else if (type->kind == SimType::Array && symbol->place == SimSymbol::Memory)
        base = symbol->address;
    else
        raise(QStringLiteral("cannot dereference"));
    SimSymbol *element = makeSymbol(type->target, SimSymbol::Memory);
    // The arithmetic is unsigned and cut to 32 bits, which makes negative indexes work: index -1
    // of a 4-byte type at 0x1000 gives 0xFFC.
    element->address = quint32(base + quint64(index) * type->target->size);
    return element;
}

// The structure must lie in memory, which member() checks. For a bit-field the address is that of
// its unit; offset and width select the bits later, in number() and store().
SimSymbol *SimExpressionParser::memberOf(SimSymbol *structure, const SimType::Member &member)
{
    SimSymbol *place = makeSymbol(member.type, SimSymbol::Memory);
    place->address = structure->address + member.offset;
    place->bitOffset = member.bitOffset;
    place->bitWidth = member.bitWidth;
    return place;
}

// Pointers and arrays are resolved from the inside out by recursion, down to a name the target
// knows. The result is never null: a failure at some level raises there.
const SimType *SimExpressionParser::resolveType(const BaseType &type)
{
    const SimType *resolved = nullptr;
    if (const auto *pointer = dynamic_cast<const PointerType *>(&type)) {
        if (const SimType *target = resolveType(*pointer->target()))
            resolved = m_target.pointerTo(target);
    } else if (const auto *array = dynamic_cast<const ArrayType *>(&type)) {
        const SimType *element = resolveType(*array->element());
        const ExpressionValue count = array->sizeExpression()->evaluate();
        // The count is checked before it is narrowed to 32 bits. Zero or a count above
        // MaxRegionSize leaves resolved null and is reported as an unknown type.
        if (element && count.toUnsigned() > 0 && count.toUnsigned() <= SimTarget::MaxRegionSize)
            resolved = m_target.arrayOf(element, quint32(count.toUnsigned()));
    } else {
        resolved = m_target.type(type.toText());
    }
    if (!resolved)
        raise(QStringLiteral("unknown type ") + type.toText());
    return resolved;
}

ExpressionSymbol *SimExpressionParser::lookupScopedSymbol(const QStringList &)
{
    return nullptr;
}

ExpressionSymbol *SimExpressionParser::lookupSymbol(const QString &name)
{
    const SimVariable *variable = nullptr;
    // A frame of -1, or one past the end of the frames, skips the locals and leaves the globals. A
    // local hides a global of the same name, and the first of several equal locals wins.
    if (m_frame >= 0 && m_frame < m_target.frames().size())
        for (const SimVariable &local : m_target.frames().at(m_frame).locals)
            if (local.name == name) {
                variable = &local;
                break;
            }
    if (!variable)
        variable = m_target.global(name);
    if (!variable)
        return nullptr;
    SimSymbol *symbol = makeSymbol(variable->type, SimSymbol::Memory);
    symbol->address = variable->address;
    return symbol;
}

ExpressionSymbol *SimExpressionParser::lookupRegister(const QString &name)
{
    const SimRegister *reg = m_target.registerNamed(name);
    if (!reg)
        return nullptr;
    // Indexed by the register's size in bytes, so sizes must not exceed 8. The types are unsigned,
    // so registers decode without a sign.
    static const char *const names[] = { "", "unsigned char", "unsigned short", "", "unsigned int",
                                         "", "", "", "unsigned long long" };
    SimSymbol *symbol = makeSymbol(m_target.type(QLatin1String(names[reg->size])), SimSymbol::Register);
    // Only the name is kept; reads and writes look the register up again and see its current
    // content.
    symbol->registerName = name;
    return symbol;
}

bool SimExpressionParser::isTypeName(const QString &name)
{
    return m_target.hasTypeName(name);
}

bool SimExpressionParser::isTemplateName(const QString &)
{
    return false;
}

ExpressionValue SimExpressionParser::castValue(const BaseType &type, const ExpressionValue &given)
{
    const SimType *target = resolveType(type);
    ExpressionValue value = given;
    if (value.isSymbol() && value.symbol()) {
        SimSymbol *symbol = simSymbol(value.symbol());
        // An array used as a value is the address of its first element.
        if (symbol->type->kind == SimType::Array && symbol->place == SimSymbol::Memory)
            value = ExpressionValue::fromUnsigned(symbol->address, 4);
        else
            value.resolve();
    }
    // encode() would refuse an aggregate too; checking here gives the message that fits a cast.
    if (target->isAggregate())
        raise(QStringLiteral("cannot cast"));
    // The result is a temporary, so assigning to a cast raises in store(). Casting 300 to a
    // one-byte unsigned type yields 44.
    return ExpressionValue::fromSymbol(temporary(target, encode(target, value)));
}

bool SimExpressionParser::isPointer(ExpressionSymbol *symbol)
{
    return simSymbol(symbol)->type->kind == SimType::Pointer;
}

bool SimExpressionParser::isArray(ExpressionSymbol *symbol)
{
    return simSymbol(symbol)->type->kind == SimType::Array;
}

ExpressionValue SimExpressionParser::scopedMember(ExpressionSymbol *, const QStringList &)
{
    raise(QStringLiteral("cannot dereference"));
}

ExpressionValue SimExpressionParser::member(ExpressionSymbol *symbol, const QString &name)
{
    // "->" and "." reach here alike: a pointer to a structure is followed.
    SimSymbol *structure = dereferenced(simSymbol(symbol));
    // Only one pointer level was followed, so a pointer to a pointer to a structure is refused
    // here.
    if (structure->type->kind != SimType::Struct || structure->place != SimSymbol::Memory)
        raise(QStringLiteral("cannot dereference"));
    for (const SimType::Member &candidate : structure->type->members)
        if (candidate.name == name)
            return ExpressionValue::fromSymbol(memberOf(structure, candidate));
    raise(name + QStringLiteral(" is not a member of ") + structure->type->text);
}

ExpressionValue SimExpressionParser::element(ExpressionSymbol *symbol, qint64 index)
{
    // The value refers to the element's place, not to a copy of its content, so it can be assigned
    // to or have its address taken.
    return ExpressionValue::fromSymbol(elementOf(simSymbol(symbol), index));
}

ExpressionValue SimExpressionParser::pointerToMember(ExpressionSymbol *, ExpressionSymbol *)
{
    raise(QStringLiteral("cannot dereference"));
}

// Pointer arithmetic borrows the scaling of elementOf(): a pointer to a 4-byte type holding
// 0x1000, moved by 2, yields a temporary pointer holding 0x1008. An array works as a pointer to
// its first element.
ExpressionValue SimExpressionParser::offsetPointer(ExpressionSymbol *symbol, qint64 offset)
{
    SimSymbol *base = simSymbol(symbol);
    SimSymbol *first = elementOf(base, offset);
    return ExpressionValue::fromSymbol(temporary(m_target.pointerTo(first->type), first->address));
}

ExpressionValue SimExpressionParser::addressOf(ExpressionSymbol *symbol)
{
    SimSymbol *place = simSymbol(symbol);
    // Registers and temporaries have no address, and a bit-field's address would name its whole
    // unit.
    if (place->place != SimSymbol::Memory || place->bitWidth > 0)
        raise(QStringLiteral("cannot take address"));
    return ExpressionValue::fromSymbol(temporary(m_target.pointerTo(place->type), place->address));
}

ExpressionValue SimExpressionParser::sizeOfType(const BaseType &type)
{
    return ExpressionValue::fromUnsigned(resolveType(type)->size, 4);
}

ExpressionValue SimExpressionParser::sizeOfSymbol(ExpressionSymbol *symbol)
{
    // The size comes from the type alone: an array counts whole, and a bit-field counts as its
    // unit.
    return ExpressionValue::fromUnsigned(simSymbol(symbol)->type->size, 4);
}

ExpressionValue SimExpressionParser::addressOfLine(const QString &, int)
{
    raise(QStringLiteral("addressof not implemented"));
}

ExpressionValue SimExpressionParser::assignValue(ExpressionSymbol *target, const ExpressionValue &value)
{
    SimSymbol *place = simSymbol(target);
    store(*place, value);
    // Reading the place back makes the result what was really stored: assigning 300 to a one-byte
    // unsigned variable yields 44.
    return decode(*place);
}

ExpressionValue SimExpressionParser::valueOf(ExpressionSymbol *symbol)
{
    return decode(*simSymbol(symbol));
}

ExpressionValue SimExpressionParser::callFunction(ExpressionSymbol *, const QList<ExpressionValue> &)
{
    raise(QStringLiteral("function calling not implemented"));
}

ExpressionValue SimExpressionParser::sliceArray(ExpressionSymbol *, quint64, quint32)
{
    raise(QStringLiteral("cannot array slice"));
}
