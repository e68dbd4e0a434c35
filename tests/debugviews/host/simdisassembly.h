// The simulated engine's disassembly listing, made from the fixture's "code"
// section: the code's bytes from a start address, decoded as 2- and 4-byte
// instructions (a first halfword 0xe800 or above is the first half of a
// 4-byte one), and its symbols. The listing shows a window of instructions,
// with a label line (no address) before each instruction a symbol starts at.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class SimDisassembly
{
public:
    // Instructions the listing shows at once, and how far a move goes.
    static constexpr int WindowSize = 12;
    static constexpr int MoveSize = 6;
    static constexpr int MaxBytes = 1 << 20;

    // Throws HException for a malformed section; an absent one lists nothing.
    explicit SimDisassembly(const QJsonObject &code);

    QStringList modes() const;
    // Unknown names are ignored.
    void setMode(const QString &name);
    QString mode() const { return m_mode; }
    // Centres the window near the instruction holding the address.
    void setAddress(quint32 address);
    void move(bool up);
    QStringList lines() const;
    // 1-based; -1 when no line shows the address.
    int lineOfAddress(quint32 address) const;
    // 0xffffffff for a label line or a line outside the listing.
    quint32 addressOfLine(int line) const;
    bool symbolOf(quint32 address, QString &name, quint32 &start) const;
    // The code's symbols (functions) in address order.
    QStringList symbolNames() const;
    int windowStart() const { return m_first; }

private:
    struct Instruction
    {
        quint32 address;
        QByteArray bytes;
    };
    struct Symbol
    {
        QString name;
        quint32 address;
        quint32 size;
    };
    struct Line
    {
        QString text;
        quint32 address; // all ones for a label
        int size;
    };
    const Symbol *symbolStartingAt(quint32 address) const;
    QList<Line> listing() const;
    int clampFirst(int first) const;

    QList<Instruction> m_instructions;
    QList<Symbol> m_symbols;
    QString m_mode;
    int m_first = 0;
};
