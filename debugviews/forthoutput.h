// Where a Forth interpreter's words print and where it reports its errors;
// a console supplies one that appends to itself.
#pragma once

#include <QString>

class ForthOutput
{
public:
    virtual ~ForthOutput() = default;
    // The message of an error that ended a run.
    virtual void error(const QString &text) = 0;
    // Text a word prints (the number "." shows).
    virtual void type(const QString &text) = 0;
};
