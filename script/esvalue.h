// The script value: a 16-byte tagged record copied freely, without reference
// counting. Objects, atoms and texts it points to belong to the context (or,
// for atoms, to the process) and outlive every value that refers to them.
#pragma once

#include "script/esatom.h"

#include <QString>
#include <QtGlobal>

struct ESObject;

enum class ESValueType : quint32 {
    Undefined = 0,
    Null = 1,
    Boolean = 2, // payload 1.0 or 0.0
    Number = 3,
    String = 4, // a text owned by the context (ESContext::newString)
    Object = 5,
    NoHint = 6, // never stored; the "no preferred type" hint of toPrimitive
    Atom = 7, // the same script type as String, held as an interned name
    // Never seen by a script: an empty slot of an array's element store.
    Hole = 8,
};

struct ESValue
{
    ESValueType type;
    union {
        double number; // Boolean and Number
        const QString *string;
        ESAtom *atom;
        ESObject *object;
        quint64 bits;
    };

    constexpr ESValue() : type(ESValueType::Undefined), bits(0) {}

    static constexpr ESValue undefined() { return ESValue(); }
    static ESValue null()
    {
        ESValue v;
        v.type = ESValueType::Null;
        return v;
    }
    static ESValue fromBoolean(bool flag)
    {
        ESValue v;
        v.type = ESValueType::Boolean;
        v.number = flag ? 1.0 : 0.0;
        return v;
    }
    static ESValue fromNumber(double value)
    {
        ESValue v;
        v.type = ESValueType::Number;
        v.number = value;
        return v;
    }
    static ESValue hole()
    {
        ESValue v;
        v.type = ESValueType::Hole;
        return v;
    }
    static ESValue fromAtom(ESAtom *atom)
    {
        ESValue v;
        v.type = ESValueType::Atom;
        v.atom = atom;
        return v;
    }
    static ESValue fromObject(ESObject *object)
    {
        ESValue v;
        v.type = ESValueType::Object;
        v.object = object;
        return v;
    }
    // The text must live as long as the value is used: make it with
    // ESContext::newString.
    static ESValue fromString(const QString *text)
    {
        ESValue v;
        v.type = ESValueType::String;
        v.string = text;
        return v;
    }

    bool isUndefined() const { return type == ESValueType::Undefined; }
    bool isNull() const { return type == ESValueType::Null; }
    bool isBoolean() const { return type == ESValueType::Boolean; }
    bool isNumber() const { return type == ESValueType::Number; }
    // Tags 4 and 7 are one script type.
    bool isString() const { return type == ESValueType::String || type == ESValueType::Atom; }
    bool isAtom() const { return type == ESValueType::Atom; }
    bool isObject() const { return type == ESValueType::Object; }
    bool isHole() const { return type == ESValueType::Hole; }

    bool boolean() const { return number != 0.0; }
    // The text of a String or Atom value.
    const QString &text() const { return type == ESValueType::Atom ? atom->text : *string; }
};

static_assert(sizeof(ESValue) == 16, "script values are 16-byte records");

// Process-wide constants: every conversion that yields NaN or an infinity
// uses these.
extern const double positiveInfinity;
extern const double notANumber;
