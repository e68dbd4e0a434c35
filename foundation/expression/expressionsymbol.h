// The opaque object a debugger's expression parser hands out for a name, a
// register or a member. Values refer to it; the parser that made it owns it.
#pragma once

#include <QString>

class ExpressionValue;

class ExpressionSymbol
{
public:
    virtual ~ExpressionSymbol() = default;

    // The display text; column 0 is the one values print.
    virtual QString text(int column) const = 0;
    // The current contents: a number, a boolean, a text or a further symbol.
    virtual ExpressionValue value() = 0;
    // Stores text into whatever the symbol stands for.
    virtual void setFromText(const QString &text) = 0;
};
