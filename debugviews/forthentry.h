// The Forth interpreter's dictionary entries: an entry with flags, and the
// colon definition, whose body is a chain of compiled nodes it owns.
#pragma once

#include "debugviews/pcode.h"

#include <memory>
#include <vector>

class ForthEntry : public pcode
{
public:
    enum Flag { Immediate = 2 };

    explicit ForthEntry(const QString &name, quint32 flags = 0) : pcode(name), flags(flags) {}
    quint32 entryFlags() const override { return flags; }

    quint32 flags;
};

class ForthColonDefinition : public ForthEntry
{
public:
    explicit ForthColonDefinition(const QString &name) : ForthEntry(name) {}

    // Runs the body.
    void execute(ForthInterpreter &forth) override;
    void append(std::unique_ptr<pcode> node);

    pcode *first() const { return m_first; }
    pcode *last() const { return m_last; }
    bool sealed = false;

private:
    pcode *m_first = nullptr;
    pcode *m_last = nullptr;
    std::vector<std::unique_ptr<pcode>> m_body;
};
