/*
 * Moves a register's value between its row and the debugged target. Both directions ask for the
 * engine anew on each call and do nothing without one; noAddress then chooses between an
 * expression in the selected frame and raw memory. Reading turns the engine's exceptions into
 * false, whereas writing lets them through to the caller.
 */
#include "debugviews/bitfieldlistviewitem.h"

#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "mainwindow/zorvanwindow.h"

#include <QByteArray>

namespace {

DebuggerInterface *engine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

EvaluationContext frameContext()
{
    EvaluationContext context;
    context.frame = mainWindow ? mainWindow->selectedFrame() : nullptr;
    return context;
}

} // namespace

BitFieldListViewItem::BitFieldListViewItem(Q3ListViewItem *parent, quint32 address, int size,
                                           const QString &name, int access)
    : BitFieldListViewItemBase(parent, name)
{
    position = address;
    // The clamp keeps the byte loop and its shifts in writeValue within 64 bits, whatever size the
    // description gives.
    width = std::clamp(size, 1, 8);
    this->access = access;
    setRenameEnabled(1, true);
}

int BitFieldListViewItem::rtti() const
{
    return 0x4101;
}

QString BitFieldListViewItem::valueText() const
{
    return formatValue(value, valueBits(), m_radix);
}

void BitFieldListViewItem::setRadix(int code)
{
    // The code has to be stored first, because showValue formats the text through valueText, which
    // reads m_radix.
    Radix::setRadix(code);
    showValue();
}

bool BitFieldListViewItem::readValue(quint32 address, int size, quint64 &result)
{
    DebuggerInterface *debugger = engine();
    if (!debugger)
        return false;
    try {
        if (noAddress) {
            ExpressionValue read;
            debugger->evaluate(frameContext(), QLatin1Char('@') + name(), read);
            read.resolve();
            result = read.toUnsigned();
            return true;
        }
        QByteArray bytes(std::clamp(size, 1, 8), '\0');
        debugger->readMemory(QString(), address, quint32(bytes.size()), bytes.data());
        quint64 number = 0;
        // Bytes are taken as little-endian, from the last to the first: 34 12 becomes 0x12 and
        // then 0x1234. The result is assigned only after the read went through, so a failure
        // leaves it alone.
        for (qsizetype i = bytes.size() - 1; i >= 0; --i)
            number = (number << 8) | quint8(bytes.at(i));
        result = number;
        return true;
    } catch (const ParserException &) {
        return false;
    } catch (const HException &) {
        return false;
    }
}

void BitFieldListViewItem::writeValue(quint64 newValue)
{
    DebuggerInterface *debugger = engine();
    if (!debugger)
        return;
    if (noAddress) {
        debugger->assign(frameContext(), QLatin1Char('@') + name(), ExpressionValue::fromUnsigned(newValue, width));
        return;
    }
    QByteArray bytes(width, '\0');
    // The reverse of readValue, lowest byte first: 0x1234 in two bytes is written as 34 12. Bits
    // above the width are dropped.
    for (int i = 0; i < width; ++i)
        bytes[i] = char((newValue >> (8 * i)) & 0xff);
    debugger->writeMemory(QString(), position, quint32(width), bytes.constData());
}
