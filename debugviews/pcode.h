// The compiled nodes of the Forth interpreter: the base of every node and
// dictionary entry, a call of another node and a literal. Nodes of a chain
// are linked through next; running a chain runs each node in turn.
#pragma once

#include "debugviews/forthcell.h"

#include <QString>

class ForthInterpreter;

class pcode
{
public:
    pcode() = default;
    explicit pcode(const QString &name) : name(name) {}
    virtual ~pcode();
    pcode(const pcode &) = delete;
    pcode &operator=(const pcode &) = delete;

    // The base cannot run: -265 with the node's name.
    virtual void execute(ForthInterpreter &forth);
    // The parameter field; -1 "<name>does not have a PFA" when there is none.
    virtual void *pfa();
    // -1 "no CFA".
    virtual void *cfa();
    // -268 with the node's name.
    virtual void store(ForthInterpreter &forth, const ForthCell &value);

    // Dictionary entries answer with their flags; compiled nodes have none.
    virtual quint32 entryFlags() const { return 0; }

    void *parameterField = nullptr;
    QString name;
    // The next node of the chain; not owned.
    pcode *next = nullptr;
    qint32 value1 = 0;
    qint32 value2 = 0;
    QString text2;
};

// Calls another node (not owned) as a chain of its own.
class PCall : public pcode
{
public:
    explicit PCall(pcode *called) : m_called(called) {}
    void execute(ForthInterpreter &forth) override;
    pcode *called() const { return m_called; }

private:
    pcode *m_called;
};

// Pushes a copy of its cell.
class PLiteralChild : public pcode
{
public:
    explicit PLiteralChild(ForthCell cell) : m_cell(std::move(cell)) {}
    void execute(ForthInterpreter &forth) override;
    const ForthCell &cell() const { return m_cell; }

private:
    ForthCell m_cell;
};
