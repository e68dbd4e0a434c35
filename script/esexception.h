// What leaves the interpreter: ESException carries a thrown script value to
// ESContext::evaluate, which turns it into a completion; ESFatalError is an
// internal fault of the engine and reaches the host; ESCompletion is the
// result of one evaluation.
#pragma once

#include "foundation/hexception.h"
#include "script/esvalue.h"

#include <QString>

class ESException
{
public:
    explicit ESException(const ESValue &value) : m_value(value) {}

    const ESValue &value() const { return m_value; }

private:
    ESValue m_value;
};

class ESFatalError : public HException
{
public:
    explicit ESFatalError(const QString &message) : HException(message) {}
    explicit ESFatalError(const char *message) : HException(message) {}
};

struct ESCompletion
{
    enum Type { Normal = 0, Throw = 4 };

    int type = Normal;
    ESValue value; // the result, or the thrown value
    QString target; // always empty
};
