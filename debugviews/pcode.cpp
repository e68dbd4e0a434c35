/*
 * Runs compiled Forth nodes and links the bodies of colon definitions; the base class throws a
 * ForthException for an operation it cannot carry out.
 */
#include "debugviews/pcode.h"

#include "debugviews/forthentry.h"
#include "debugviews/forthinterpreter.h"

pcode::~pcode() = default;

void pcode::execute(ForthInterpreter &)
{
    throw ForthException(-265, name);
}

void *pcode::pfa()
{
    if (!parameterField)
        throw ForthException(-1, name + QStringLiteral("does not have a PFA"));
    return parameterField;
}

void *pcode::cfa()
{
    throw ForthException(-1, QStringLiteral("no CFA"));
}

void pcode::store(ForthInterpreter &, const ForthCell &)
{
    throw ForthException(-268, name);
}

void PCall::execute(ForthInterpreter &forth)
{
    forth.runChain(m_called);
}

void PLiteralChild::execute(ForthInterpreter &forth)
{
    forth.push(m_cell);
}

void ForthColonDefinition::execute(ForthInterpreter &forth)
{
    forth.runChain(m_first);
}

// The definition owns its nodes through m_body, while m_first, m_last and next only point at them.
// The first node appended becomes m_first, where execute() starts.
void ForthColonDefinition::append(std::unique_ptr<pcode> node)
{
    pcode *added = node.get();
    m_body.push_back(std::move(node));
    if (m_last)
        m_last->next = added;
    else
        m_first = added;
    m_last = added;
}
