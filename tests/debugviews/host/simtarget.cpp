/*
 * Turns a JSON fixture into an in-memory debug target and then serves type lookups, checked memory
 * access and moves from stop to stop. The constructor does the parsing in a fixed order: base
 * types, memory regions, address spaces and type definitions come before globals and frames,
 * because a variable needs its type resolved and its bytes written into an existing region.
 * Malformed entries end construction with an HException, so a finished target has passed these
 * checks. Types are interned by their text and refer to each other through raw pointers owned by
 * the target. Stops are parsed up front but held back; applyStop later copies one into the live
 * PC, frames, memory and registers.
 */
#include "simtarget.h"

#include "foundation/debugger/memoryaccessexception.h"
#include "foundation/expression/expressionvalue.h"
#include "foundation/hexception.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// One row of the table of built-in types. Each row becomes a SimType of its own, so "unsigned" and
// "unsigned int" agree in size and sign but are two distinct objects with different pointers.
struct BaseTypeEntry
{
    const char *text;
    quint32 size;
    SimType::Scalars scalar;
    bool isSigned;
};

// A 32-bit target: long is 4 bytes.
constexpr BaseTypeEntry baseTypes[] = {
    { "char", 1, SimType::Integer, true },
    { "signed char", 1, SimType::Integer, true },
    { "unsigned char", 1, SimType::Integer, false },
    { "short", 2, SimType::Integer, true },
    { "unsigned short", 2, SimType::Integer, false },
    { "int", 4, SimType::Integer, true },
    { "unsigned int", 4, SimType::Integer, false },
    { "unsigned", 4, SimType::Integer, false },
    { "long", 4, SimType::Integer, true },
    { "unsigned long", 4, SimType::Integer, false },
    { "long long", 8, SimType::Integer, true },
    { "unsigned long long", 8, SimType::Integer, false },
    { "float", 4, SimType::Floating, true },
    { "double", 8, SimType::Floating, true },
    { "bool", 1, SimType::Boolean, false },
};

// Pads to eight digits for error messages: 0x20 becomes "0x00000020".
QString simtargetHex(quint32 address)
{
    return QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0'));
}

// A missing key or a value that is no array comes out of toArray() as an empty array, which makes
// every list read through here optional. Exactly MaxEntries (4096) elements still pass; 4097
// throw. The text in what only serves the message.
QJsonArray cappedArray(const QJsonValue &value, const char *what)
{
    const QJsonArray array = value.toArray();
    if (array.size() > SimTarget::MaxEntries)
        throw HException(QStringLiteral("too many %1 in the target fixture").arg(QLatin1String(what)));
    return array;
}

// Accepts pairs of hex digits with spaces anywhere, so "01 0aFF" gives the three bytes 01 0a ff.
// An empty or missing text gives no bytes, while an odd number of digits throws.
QByteArray hexBytes(const QJsonValue &value)
{
    const QString text = value.toString().remove(QLatin1Char(' '));
    // The check has to come before fromHex(), which skips characters that are no hex digits
    // instead of reporting them.
    static const QRegularExpression hexDigits(QStringLiteral("^([0-9a-fA-F]{2})*$"));
    if (!hexDigits.match(text).hasMatch())
        throw HException(QStringLiteral("bad byte text '%1' in the target fixture").arg(text));
    return QByteArray::fromHex(text.toLatin1());
}

// Reads one register of a register group. Optional keys fall back to a size of 4 and access "rw";
// a bad size, an unknown access or an impossible bit field throws.
RegisterDescriptor readRegisterDescriptor(const QJsonObject &object)
{
    RegisterDescriptor descriptor;
    descriptor.name = object.value(QLatin1String("name")).toString();
    // A register without an address also gets address 0 below, so noAddress is what tells it apart
    // from one that really sits at 0.
    descriptor.noAddress = !object.contains(QLatin1String("address"));
    descriptor.address = quint32(simNumber(object.value(QLatin1String("address"))));
    descriptor.size = quint32(object.value(QLatin1String("size")).toInt(4));
    if (descriptor.size != 1 && descriptor.size != 2 && descriptor.size != 4 && descriptor.size != 8)
        throw HException(QStringLiteral("bad size of register '%1'").arg(descriptor.name));
    const QString access = object.value(QLatin1String("access")).toString(QStringLiteral("rw"));
    // The position in this list is the value stored in the descriptor: rw is 0, ro 1, wo 2 and
    // none 3. Reordering the entries changes what the descriptor's readers get; an unknown word
    // yields -1 and is refused.
    const QStringList accesses { QStringLiteral("rw"), QStringLiteral("ro"), QStringLiteral("wo"),
                                 QStringLiteral("none") };
    descriptor.access = int(accesses.indexOf(access));
    if (descriptor.access < 0)
        throw HException(QStringLiteral("unknown access '%1'").arg(access));
    descriptor.description = object.value(QLatin1String("description")).toString();
    descriptor.rowFlag = object.value(QLatin1String("rowFlag")).toBool();
    for (const QJsonValue &value : cappedArray(object.value(QLatin1String("bitFields")), "bit fields")) {
        const QJsonObject entry = value.toObject();
        BitFieldDescriptor field;
        field.name = entry.value(QLatin1String("name")).toString();
        field.description = entry.value(QLatin1String("description")).toString();
        field.offset = entry.value(QLatin1String("offset")).toInt();
        field.width = entry.value(QLatin1String("width")).toInt();
        field.offset2 = entry.value(QLatin1String("offset2")).toInt();
        field.width2 = entry.value(QLatin1String("width2")).toInt();
        // A field may be split in two parts, with offset2 and width2 describing the second. A
        // width2 of 0, also the result of a missing key, means there is no second part, whereas a
        // missing width reads as 0 and is refused. Both widths together must fit 64 bits: 40 + 24
        // passes, 40 + 25 throws.
        if (field.offset < 0 || field.offset > 63 || field.width < 1 || field.width > 64 || field.offset2 < 0
            || field.offset2 > 63 || field.width2 < 0 || field.width + field.width2 > 64)
            throw HException(QStringLiteral("bad bit field '%1'").arg(field.name));
        for (const QJsonValue &item : cappedArray(entry.value(QLatin1String("enumerators")), "enumerators")) {
            const QJsonObject named = item.toObject();
            field.enumerators.append({ named.value(QLatin1String("name")).toString(),
                                       simNumber(named.value(QLatin1String("value"))) });
        }
        descriptor.bitFields.append(field);
    }
    return descriptor;
}

} // namespace

// Goes through qint64 so that a negative JSON number wraps as two's complement: -1 becomes
// 0xffffffffffffffff, and 0xffffffff once a caller narrows it to quint32. JSON numbers are doubles
// and exact only up to 2^53, so larger values belong in a string. Anything else, a missing key
// included, counts as 0.
quint64 simNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return quint64(qint64(value.toDouble()));
    if (value.isString())
        return parseCInteger(value.toString().toLatin1());
    return 0;
}

// Each section below relies on those before it, so the order of the blocks matters. The three
// sections taken in the initializer list are kept as raw JSON and not checked here.
SimTarget::SimTarget(const QJsonObject &fixture)
    : m_breakpointData(fixture.value(QStringLiteral("breakpoints")).toObject()),
      m_codeData(fixture.value(QStringLiteral("code")).toObject()),
      m_symbolTableData(fixture.value(QStringLiteral("symbolTable")).toObject())
{
    // The base types must be registered before any other type text is parsed, since parseType ends
    // its recursion at a text it already knows.
    for (const BaseTypeEntry &entry : baseTypes) {
        auto type = std::make_unique<SimType>();
        type->text = QLatin1String(entry.text);
        type->size = entry.size;
        type->scalar = entry.scalar;
        type->isSigned = entry.isSigned;
        addType(std::move(type));
    }

    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("memory")), "regions")) {
        const QJsonObject object = value.toObject();
        SimMemoryRegion region;
        region.name = object.value(QLatin1String("name")).toString();
        region.space = object.value(QLatin1String("space")).toString();
        region.start = quint32(simNumber(object.value(QLatin1String("start"))));
        const quint64 size = simNumber(object.value(QLatin1String("size")));
        // The sum is formed in 64 bits, so a region may end exactly at the top of the address
        // space but not pass it: start 0xfffff000 with size 0x1000 gives 0xffffffff and is
        // accepted, size 0x1001 throws. Testing for 0 first keeps size - 1 from wrapping.
        if (size == 0 || size > MaxRegionSize || region.start + size - 1 > 0xffffffffull)
            throw HException(QStringLiteral("bad size of memory region '%1'").arg(region.name));
        // Only the low byte of "fill" is used, and a missing one fills with zeros.
        region.bytes = QByteArray(qsizetype(size), char(simNumber(object.value(QLatin1String("fill")))));
        const QByteArray initial = hexBytes(object.value(QLatin1String("bytes")));
        // The initial bytes overwrite the front of the filled block and are cut to the region's
        // size. Replacing as many bytes as are inserted keeps bytes.size() equal to the declared
        // size, which contains() uses as the region's end.
        region.bytes.replace(0, std::min(initial.size(), region.bytes.size()),
                             initial.left(region.bytes.size()));
        const QString access = object.value(QLatin1String("access")).toString(QStringLiteral("rw"));
        if (access == QLatin1String("rw"))
            region.access = SimMemoryRegion::ReadWrite;
        else if (access == QLatin1String("ro"))
            region.access = SimMemoryRegion::ReadOnly;
        else if (access == QLatin1String("secured"))
            region.access = SimMemoryRegion::Secured;
        else if (access == QLatin1String("ignores-writes"))
            region.access = SimMemoryRegion::IgnoresWrites;
        else
            throw HException(QStringLiteral("unknown access '%1'").arg(access));
        m_regions.append(region);
    }

    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("addressSpaces")), "spaces"))
        m_spaces.append(value.toString());
    m_pc = quint32(simNumber(fixture.value(QLatin1String("pc"))));
    m_typeDefinitions = fixture.value(QLatin1String("types")).toObject();
    if (m_typeDefinitions.size() > MaxEntries)
        throw HException("too many types in the target fixture");
    // Resolves each definition now, so that a bad member type shows up at load and not at some
    // later lookup. A structure already pulled in as a member of an earlier one is simply found
    // again.
    for (auto it = m_typeDefinitions.begin(); it != m_typeDefinitions.end(); ++it)
        if (!type(it.key()))
            throw HException(QStringLiteral("bad type '%1'").arg(it.key()));

    // With no deferred list, the bytes of globals and of the initial frames' locals go straight
    // into the regions read above.
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("globals")), "globals"))
        m_globals.append(readVariable(value.toObject(), nullptr));
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("frames")), "frames"))
        m_frames.append(readFrame(value.toObject(), nullptr));
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("registers")), "registers")) {
        const QJsonObject object = value.toObject();
        SimRegister reg;
        reg.name = object.value(QLatin1String("name")).toString();
        reg.size = object.value(QLatin1String("size")).toInt(4);
        if (reg.size != 1 && reg.size != 2 && reg.size != 4 && reg.size != 8)
            throw HException(QStringLiteral("bad size of register '%1'").arg(reg.name));
        reg.value = simNumber(object.value(QLatin1String("value")));
        m_registers.append(reg);
    }
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("registerGroups")), "register groups")) {
        const QJsonObject object = value.toObject();
        SimRegisterGroup group;
        group.name = object.value(QLatin1String("name")).toString();
        group.primary = object.value(QLatin1String("primary")).toBool(true);
        group.selectable = object.value(QLatin1String("selectable")).toBool(true);
        for (const QJsonValue &entry : cappedArray(object.value(QLatin1String("registers")), "registers"))
            group.registers.append(readRegisterDescriptor(entry.toObject()));
        m_registerGroups.append(group);
    }
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("stops")), "stops")) {
        const QJsonObject object = value.toObject();
        SimStop stop;
        // Memory changes first: a stop's locals add theirs behind them.
        for (const QJsonValue &change : cappedArray(object.value(QLatin1String("memory")), "changes")) {
            const QJsonObject entry = change.toObject();
            stop.memory.append({ quint32(simNumber(entry.value(QLatin1String("address")))),
                                 hexBytes(entry.value(QLatin1String("bytes"))) });
        }
        stop.pc = quint32(simNumber(object.value(QLatin1String("pc"))));
        // The presence of the key decides, not its content: an empty "frames" array gives a stop
        // without frames, while a missing key reuses the initial ones. Bytes of a stop's locals
        // are collected in stop.memory, because writing them now would alter memory before the
        // stop is reached.
        if (object.contains(QLatin1String("frames"))) {
            for (const QJsonValue &frame : cappedArray(object.value(QLatin1String("frames")), "frames"))
                stop.frames.append(readFrame(frame.toObject(), &stop.memory));
        } else {
            stop.frames = m_frames;
            // Frame handles are addresses into the target's own list: a
            // list shared with a stop would move at its first access.
            stop.frames.detach();
        }
        const QJsonObject registers = object.value(QLatin1String("registers")).toObject();
        for (auto it = registers.begin(); it != registers.end(); ++it)
            stop.registers.insert(it.key(), simNumber(it.value()));
        m_stops.append(stop);
    }
    m_outputFileData = fixture.value(QLatin1String("outputFile")).toObject();
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("executionCounts")), "counts")) {
        const QJsonObject object = value.toObject();
        m_executionCounts.append({ quint32(simNumber(object.value(QLatin1String("address")))),
                                   simNumber(object.value(QLatin1String("count"))),
                                   object.value(QLatin1String("text")).toString() });
    }
    for (const QJsonValue &value : cappedArray(fixture.value(QLatin1String("trace")), "trace records")) {
        const QJsonObject object = value.toObject();
        TraceRecord record;
        record.kind = int(simNumber(object.value(QLatin1String("kind"))));
        // Address 0 is a valid address, so a record without one is marked with NoAddress instead
        // of the 0 that simNumber would return.
        record.address = object.contains(QLatin1String("address"))
            ? quint32(simNumber(object.value(QLatin1String("address"))))
            : DebuggerInterface::NoAddress;
        for (const QJsonValue &text : cappedArray(object.value(QLatin1String("texts")), "texts"))
            record.texts.append(text.toString());
        m_trace.append(record);
    }
}

// Text that does not parse gives a null document, which isObject() refuses together with a
// top-level array. The constructor's own exceptions pass through to the caller.
SimTarget SimTarget::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot read %1").arg(path));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        throw HException(QStringLiteral("%1: %2").arg(path, error.errorString()));
    return SimTarget(document.object());
}

// The tests read the fixture from the source tree; a program that carries
// the engine elsewhere (the example host) names its own copy.
#ifndef ZORVAN_SIM_TARGET_FILE
#define ZORVAN_SIM_TARGET_FILE ZORVAN_SOURCE_DIR "/tests/debugviews/data/target.json"
#endif

QJsonObject SimTarget::defaultFixture()
{
    QFile file(QStringLiteral(ZORVAN_SIM_TARGET_FILE));
    if (!file.open(QIODevice::ReadOnly))
        throw HException("cannot read the target fixture");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Takes ownership and makes the type findable by its text, which must therefore be set before the
// call. The objects live on the heap behind unique_ptr, so the raw pointers handed out stay valid
// while the list grows and when the whole target is moved.
const SimType *SimTarget::addType(std::unique_ptr<SimType> type)
{
    m_types.push_back(std::move(type));
    const SimType *added = m_types.back().get();
    m_typeByText.insert(added->text, added);
    return added;
}

// Collapses whitespace first, because the lookup compares texts exactly: "unsigned   int" is found
// as "unsigned int".
const SimType *SimTarget::type(const QString &text)
{
    return parseType(text.simplified(), 0);
}

// Compares the name as given, without simplifying or parsing it. A derived type such as "int *" is
// therefore known only once something has asked for it.
bool SimTarget::hasTypeName(const QString &name) const
{
    return m_typeDefinitions.contains(name) || m_typeByText.contains(name);
}

// Builds the canonical text, so "int*" and "int *" end at the same object. A pointer to a pointer
// reads "int * *". The size is fixed at 4, in keeping with the 32-bit target.
const SimType *SimTarget::pointerTo(const SimType *target)
{
    const QString text = target->text + QStringLiteral(" *");
    if (const SimType *known = m_typeByText.value(text))
        return known;
    auto type = std::make_unique<SimType>();
    type->kind = SimType::Pointer;
    type->text = text;
    type->size = 4;
    type->target = target;
    return addType(std::move(type));
}

const SimType *SimTarget::arrayOf(const SimType *element, quint32 count)
{
    // The element's own dimensions follow the new one: int[3][2] is three
    // arrays of int[2].
    QString text = element->text;
    // For element int[2] and count 3 the text "int[2]" becomes "int[3][2]". Appending the
    // dimension instead would name two arrays of int[3].
    const qsizetype bracket = text.indexOf(QLatin1Char('['));
    const QString dimension = QStringLiteral("[%1]").arg(count);
    if (bracket >= 0)
        text.insert(bracket, dimension);
    else
        text += dimension;
    if (const SimType *known = m_typeByText.value(text))
        return known;
    // Multiplied in 64 bits, as the product could wrap in 32 and slip under the limit. Once it
    // passes, the 32-bit product stored as the size is exact.
    if (quint64(element->size) * count > MaxRegionSize)
        throw HException(QStringLiteral("type %1 is too large").arg(text));
    auto type = std::make_unique<SimType>();
    type->kind = SimType::Array;
    type->text = text;
    type->size = element->size * count;
    type->target = element;
    type->count = count;
    return addType(std::move(type));
}

// Resolves a simplified type text by peeling off its outermost part and recursing: a trailing star
// first, then the first dimension, and finally a structure name from the fixture. Returns null for
// an unknown text, but throws for a known structure with a bad member. The depth counts stars,
// dimensions and nested members alike, which bounds the recursion for any fixture.
const SimType *SimTarget::parseType(const QString &text, int depth)
{
    if (depth > MaxTypeDepth)
        throw HException(QStringLiteral("type %1 nests too deep").arg(text));
    if (const SimType *known = m_typeByText.value(text))
        return known;
    if (text.endsWith(QLatin1Char('*'))) {
        const SimType *target = parseType(text.chopped(1).trimmed(), depth + 1);
        return target ? pointerTo(target) : nullptr;
    }
    const qsizetype bracket = text.indexOf(QLatin1Char('['));
    if (bracket > 0 && text.endsWith(QLatin1Char(']'))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), bracket);
        bool ok = false;
        const uint count = text.mid(bracket + 1, close - bracket - 1).trimmed().toUInt(&ok);
        if (!ok || count == 0 || count > uint(MaxRegionSize))
            return nullptr;
        // Removes the first dimension and keeps the rest: "int[3][2]" gives count 3 and the
        // element text "int[2]", the reverse of what arrayOf puts together.
        const SimType *element =
                parseType(text.left(bracket).trimmed() + text.mid(close + 1), depth + 1);
        return element ? arrayOf(element, count) : nullptr;
    }
    // A definition that is missing, empty or no JSON object counts as an unknown type.
    const QJsonObject definition = m_typeDefinitions.value(text).toObject();
    if (definition.isEmpty())
        return nullptr;
    auto type = std::make_unique<SimType>();
    type->kind = SimType::Struct;
    type->text = text;
    // Registered first, so that a member pointing back at its own structure
    // finds it.
    SimType *structure = type.get();
    addType(std::move(type));
    quint32 end = 0;
    for (const QJsonValue &value : cappedArray(definition.value(QLatin1String("members")), "members")) {
        const QJsonObject object = value.toObject();
        SimType::Member member;
        member.name = object.value(QLatin1String("name")).toString();
        member.type = parseType(object.value(QLatin1String("type")).toString().simplified(), depth + 1);
        if (!member.type)
            throw HException(QStringLiteral("bad type of member %1 of %2").arg(member.name, text));
        member.offset = quint32(simNumber(object.value(QLatin1String("offset"))));
        member.bitOffset = object.value(QLatin1String("bitOffset")).toInt();
        member.bitWidth = object.value(QLatin1String("bits")).toInt();
        // A bit-field must lie within its member's unit. In a 4-byte int, offset 28 with 4 bits
        // ends at 32 and passes; 5 bits throw. Ordinary members have no "bits" and keep width 0.
        if (member.bitWidth < 0 || member.bitOffset < 0
            || member.bitOffset + member.bitWidth > int(member.type->size) * 8)
            throw HException(QStringLiteral("bad bit-field %1 of %2").arg(member.name, text));
        // Takes the furthest end and not a sum, as members may overlap or come in any order: an
        // int at offset 4 and a char at 0 give 8. No tail padding is added, so a structure that
        // has some must state its "size", which takes precedence.
        end = std::max(end, member.offset + member.type->size);
        structure->members.append(member);
    }
    structure->size = quint32(simNumber(definition.value(QLatin1String("size"))));
    if (structure->size == 0)
        structure->size = end;
    return structure;
}

// Resolves the variable's type and places its optional bytes. Their number is not compared with
// the type's size.
SimVariable SimTarget::readVariable(const QJsonObject &object, MemoryChanges *deferred)
{
    SimVariable variable;
    variable.name = object.value(QLatin1String("name")).toString();
    variable.type = type(object.value(QLatin1String("type")).toString());
    if (!variable.type)
        throw HException(QStringLiteral("bad type of variable %1").arg(variable.name));
    variable.address = quint32(simNumber(object.value(QLatin1String("address"))));
    if (object.contains(QLatin1String("bytes"))) {
        const QByteArray bytes = hexBytes(object.value(QLatin1String("bytes")));
        // Deferred bytes are not checked against the regions here; applyStop passes over those
        // that fit none.
        if (deferred) {
            deferred->append({ variable.address, bytes });
            return variable;
        }
        // Goes to the region directly instead of through write(), so that a variable in read-only
        // or secured memory can still be given its initial content.
        SimMemoryRegion *place = region(QString(), variable.address, quint32(bytes.size()));
        if (!place)
            throw HException(QStringLiteral("variable %1 lies outside memory").arg(variable.name));
        place->bytes.replace(qsizetype(variable.address - place->start), bytes.size(), bytes);
    }
    return variable;
}

SimFrame SimTarget::readFrame(const QJsonObject &object, MemoryChanges *deferred)
{
    SimFrame frame;
    frame.function = object.value(QLatin1String("function")).toString();
    frame.file = Path(object.value(QLatin1String("file")).toString());
    frame.line = object.value(QLatin1String("line")).toInt();
    frame.callAddress = quint32(simNumber(object.value(QLatin1String("callAddress"))));
    frame.stackPointer = quint32(simNumber(object.value(QLatin1String("stackPointer"))));
    // -1 marks a size the fixture does not give, as 0 is a possible value.
    frame.frameSize = object.value(QLatin1String("frameSize")).toInt(-1);
    frame.stackUsed = object.value(QLatin1String("stackUsed")).toInt(-1);
    for (const QJsonValue &value : cappedArray(object.value(QLatin1String("locals")), "locals"))
        frame.locals.append(readVariable(value.toObject(), deferred));
    for (const QJsonValue &value : cappedArray(object.value(QLatin1String("autos")), "autos"))
        frame.autos.append(value.toString());
    // Only a missing key falls back to the names of the locals; an empty "autos" array means that
    // there are none.
    if (!object.contains(QLatin1String("autos")))
        for (const SimVariable &local : frame.locals)
            frame.autos.append(local.name);
    return frame;
}

// Maps the first address space to the empty name under which its regions are declared. With spaces
// "A" and "B", "A" becomes empty and "B" stays. A region that spells out the first name is thus
// not found, since region() compares the declared name unchanged.
QString SimTarget::inSpace(const QString &space) const
{
    return !m_spaces.isEmpty() && space == m_spaces.first() ? QString() : space;
}

// The whole range must lie in one region: an access running from one region into its neighbour
// finds nothing, even if they touch. Where regions overlap, the first in the fixture wins. The
// result is null when none fits, and access rules are left to the callers.
SimMemoryRegion *SimTarget::region(const QString &space, quint32 address, quint32 count)
{
    for (SimMemoryRegion &candidate : m_regions)
        if (candidate.space == inSpace(space) && candidate.contains(address, count))
            return &candidate;
    return nullptr;
}

// The cast only shares the search with the other overload; the result becomes const again on
// return.
const SimMemoryRegion *SimTarget::region(const QString &space, quint32 address, quint32 count) const
{
    return const_cast<SimTarget *>(this)->region(space, address, count);
}

// Applies the same test as read(), so a range accepted here can be read without an exception.
bool SimTarget::canRead(const QString &space, quint32 address, quint32 count) const
{
    const SimMemoryRegion *place = region(space, address, count);
    return place && place->access != SimMemoryRegion::Secured;
}

QByteArray SimTarget::read(const QString &space, quint32 address, quint32 count) const
{
    const SimMemoryRegion *place = region(space, address, count);
    if (!place || place->access == SimMemoryRegion::Secured)
        throw MemoryAccessException(QStringLiteral("cannot read memory at %1").arg(simtargetHex(address)));
    return place->bytes.mid(qsizetype(address - place->start), qsizetype(count));
}

// The bytes are replaced one for one, so the region keeps its size. Nothing is written in part:
// the range is either accepted whole or refused.
void SimTarget::write(const QString &space, quint32 address, const QByteArray &bytes)
{
    SimMemoryRegion *place = region(space, address, quint32(bytes.size()));
    if (!place || place->access == SimMemoryRegion::Secured || place->access == SimMemoryRegion::ReadOnly)
        throw MemoryAccessException(QStringLiteral("cannot write memory at %1").arg(simtargetHex(address)));
    // Checked after the range, so writes outside every region still throw while these are dropped
    // silently.
    if (place->access == SimMemoryRegion::IgnoresWrites)
        return;
    place->bytes.replace(qsizetype(address - place->start), bytes.size(), bytes);
}

const SimVariable *SimTarget::global(const QString &name) const
{
    for (const SimVariable &variable : m_globals)
        if (variable.name == name)
            return &variable;
    return nullptr;
}

// Returns a pointer into the live list, through which applyStop changes the value; null for an
// unknown name.
SimRegister *SimTarget::registerNamed(const QString &name)
{
    for (SimRegister &reg : m_registers)
        if (reg.name == name)
            return &reg;
    return nullptr;
}

// An index out of range leaves the target as it is. PC and frames are replaced, but memory and
// registers are only changed where the stop names them and otherwise keep their current values.
// The state after a stop therefore depends on the stops applied before it.
void SimTarget::applyStop(int index)
{
    if (index < 0 || index >= m_stops.size())
        return;
    const SimStop &stop = m_stops.at(index);
    m_pc = stop.pc;
    m_frames = stop.frames;
    // Frame handles are addresses into the list: give it storage of its own
    // now, so that no later access moves it.
    m_frames.detach();
    // Applied in list order, so where two changes overlap the later one wins, and bytes given with
    // a local override the stop's own memory changes. Ranges that fit no region, and below them
    // unknown register names, are skipped.
    for (const auto &change : stop.memory) {
        // The target itself wrote these, past any access rule.
        if (SimMemoryRegion *place = region(QString(), change.first, quint32(change.second.size())))
            place->bytes.replace(qsizetype(change.first - place->start), change.second.size(),
                                 change.second);
    }
    for (auto it = stop.registers.begin(); it != stop.registers.end(); ++it)
        if (SimRegister *reg = registerNamed(it.key()))
            reg->value = it.value();
}
