/*
 * Splits a block of code bytes into instructions once, at construction, and then shows a movable
 * window over them. Only the mode and the window's first index change afterwards. The text lines
 * and both line and address lookups rebuild the same listing, so line numbers agree with the text
 * until the mode or window changes. Symbol lookup by address searches the whole symbol list,
 * regardless of the window.
 */
#include "simdisassembly.h"

#include "simtarget.h"

#include "foundation/hexception.h"

#include <QJsonArray>

namespace {

const QString Instructions = QStringLiteral("Instructions");
const QString RawBytes = QStringLiteral("Raw Bytes");

} // namespace

SimDisassembly::SimDisassembly(const QJsonObject &code) : m_mode(Instructions)
{
    if (code.isEmpty())
        return;
    const quint32 start = quint32(simNumber(code.value(QStringLiteral("start"))));
    const QByteArray bytes
            = QByteArray::fromHex(code.value(QStringLiteral("bytes")).toString().remove(' ').toLatin1());
    // The even count is what lets the loop below read bytes i and i + 1 without a bounds check.
    if (bytes.size() > MaxBytes || bytes.size() % 2 != 0)
        throw HException("code: the bytes must be an even count below 1 MiB");
    int i = 0;
    while (i < bytes.size()) {
        const quint16 first = quint16(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8);
        // Halfwords are little-endian: bytes 00 f0 give 0xf000, which starts a 4-byte instruction.
        // If only two bytes remain, it is kept as a 2-byte one, so mid() never comes up short.
        const int size = first >= 0xe800 && i + 4 <= bytes.size() ? 4 : 2;
        m_instructions.append({ start + quint32(i), bytes.mid(i, size) });
        i += size;
    }
    const QJsonArray symbols = code.value(QStringLiteral("symbols")).toArray();
    if (symbols.size() > SimTarget::MaxEntries)
        throw HException("code: too many symbols");
    for (const QJsonValue &value : symbols) {
        const QJsonObject symbol = value.toObject();
        m_symbols.append({ symbol.value(QStringLiteral("name")).toString(),
                           quint32(simNumber(symbol.value(QStringLiteral("address")))),
                           quint32(simNumber(symbol.value(QStringLiteral("size")))) });
    }
}

QStringList SimDisassembly::modes() const
{
    return { Instructions, RawBytes };
}

void SimDisassembly::setMode(const QString &name)
{
    if (modes().contains(name))
        m_mode = name;
}

int SimDisassembly::clampFirst(int first) const
{
    // With 20 instructions the last allowed start is 8, which keeps the window full. With 5 the
    // upper limit is -7, and the outer max turns it into 0.
    return std::max(0, std::min(first, int(m_instructions.size()) - WindowSize));
}

void SimDisassembly::setAddress(quint32 address)
{
    int index = 0;
    // Keeps the last instruction starting at or before the address. An address below the code
    // leaves index 0, and one past the end selects the final instruction.
    for (int i = 0; i < m_instructions.size(); ++i)
        if (m_instructions.at(i).address <= address)
            index = i;
    // Leaves three instructions of context above: index 10 of 40 gives a window from 7 to 18.
    m_first = clampFirst(index - WindowSize / 4);
}

void SimDisassembly::move(bool up)
{
    m_first = clampFirst(m_first + (up ? -MoveSize : MoveSize));
}

const SimDisassembly::Symbol *SimDisassembly::symbolStartingAt(quint32 address) const
{
    for (const Symbol &symbol : m_symbols)
        if (symbol.address == address)
            return &symbol;
    return nullptr;
}

QList<SimDisassembly::Line> SimDisassembly::listing() const
{
    QList<Line> result;
    const int last = std::min(int(m_instructions.size()), m_first + WindowSize);
    for (int i = m_first; i < last; ++i) {
        const Instruction &instruction = m_instructions.at(i);
        // A label takes up a line number of its own, so line numbers can't be used as instruction
        // indexes.
        if (const Symbol *symbol = symbolStartingAt(instruction.address))
            result.append({ symbol->name + QLatin1Char(':'), 0xffffffffu, 0 });
        QString code;
        if (m_mode == RawBytes) {
            code = QString::fromLatin1(instruction.bytes.toHex(' '));
        } else {
            for (int b = 0; b < instruction.bytes.size(); b += 2) {
                // Bytes 00 f0 01 f8 print as "f000 f801" here, but as "00 f0 01 f8" in raw mode.
                const quint16 half = quint16(quint8(instruction.bytes.at(b))
                                             | quint8(instruction.bytes.at(b + 1)) << 8);
                code += QStringLiteral("%1 ").arg(half, 4, 16, QLatin1Char('0'));
            }
            code = code.trimmed();
        }
        result.append({ QStringLiteral("  %1:  %2").arg(instruction.address, 8, 16, QLatin1Char('0')).arg(code),
                        instruction.address, int(instruction.bytes.size()) });
    }
    return result;
}

QStringList SimDisassembly::lines() const
{
    QStringList result;
    for (const Line &line : listing())
        result.append(line.text);
    return result;
}

int SimDisassembly::lineOfAddress(quint32 address) const
{
    const QList<Line> lines = listing();
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        // The unsigned subtraction checks both ends at once: an address below the line wraps to a
        // huge value and fails. Any byte inside an instruction matches, not just its first.
        if (line.size > 0 && address - line.address < quint32(line.size))
            return i + 1;
    }
    return -1;
}

quint32 SimDisassembly::addressOfLine(int line) const
{
    const QList<Line> lines = listing();
    if (line < 1 || line > lines.size())
        return 0xffffffffu;
    return lines.at(line - 1).address;
}

bool SimDisassembly::symbolOf(quint32 address, QString &name, quint32 &start) const
{
    // The same wrapping range test. The first match wins when symbols overlap, one of size 0 never
    // matches, and the outputs stay untouched on false.
    for (const Symbol &symbol : m_symbols)
        if (address - symbol.address < symbol.size) {
            name = symbol.name;
            start = symbol.address;
            return true;
        }
    return false;
}

QStringList SimDisassembly::symbolNames() const
{
    QStringList names;
    for (const Symbol &symbol : m_symbols)
        names.append(symbol.name);
    return names;
}
