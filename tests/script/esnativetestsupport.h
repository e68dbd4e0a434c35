// Shared by the native-object suites: a fresh context per test, values
// written as small literals, builtins called through ESContext::callFunction
// and results described as text, so that each family's cases fit in a table.
#pragma once

#include "script/escontext.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>

namespace esnativetest {

class NativeContext
{
public:
    NativeContext() : m_cx(initializeContext(nullptr)) {}

    ESContext *cx() const { return m_cx.get(); }

    ESValue text(const QString &s) const { return ESValue::fromAtom(internName(s)); }

    // A literal: 'text', a number, undefined, null, true, false, NaN,
    // Infinity, -Infinity, [a, b, , c] (holes allowed, no nesting), or a
    // dotted path from the global object such as Math.PI.
    ESValue literal(QString s)
    {
        s = s.trimmed();
        if (s.startsWith(u'\'') && s.endsWith(u'\'') && s.size() >= 2)
            return text(s.mid(1, s.size() - 2));
        if (s == u"undefined" || s.isEmpty())
            return ESValue();
        if (s == u"null")
            return ESValue::null();
        if (s == u"true" || s == u"false")
            return ESValue::fromBoolean(s == u"true");
        if (s == u"NaN")
            return ESValue::fromNumber(std::nan(""));
        if (s == u"Infinity" || s == u"-Infinity")
            return ESValue::fromNumber(s.startsWith(u'-') ? -INFINITY : INFINITY);
        if (s.startsWith(u'[') && s.endsWith(u']')) {
            ESObject *array = m_cx->newArray(0, nullptr);
            const QString inner = s.mid(1, s.size() - 2).trimmed();
            if (!inner.isEmpty()) {
                const QStringList items = inner.split(u',');
                for (qsizetype i = 0; i < items.size(); ++i) {
                    if (!items.at(i).trimmed().isEmpty())
                        m_cx->putProperty(array, elementName(quint32(i)), literal(items.at(i)));
                }
                m_cx->putProperty(array, atomLength, ESValue::fromNumber(double(items.size())));
            }
            return ESValue::fromObject(array);
        }
        bool ok = false;
        const double number = s.toDouble(&ok);
        if (ok)
            return ESValue::fromNumber(number);
        return path(s);
    }

    ESValue path(const QString &dotted)
    {
        ESValue value = ESValue::fromObject(m_cx->globalObject());
        for (const QString &part : dotted.split(u'.')) {
            if (!value.isObject())
                return ESValue();
            value = m_cx->getProperty(value.object, internName(part));
        }
        return value;
    }

    // Calls the builtin at the path with this (a literal made an object) and the arguments.
    ESValue call(const QString &function, const QString &thisLiteral, const QStringList &arguments)
    {
        std::vector<ESValue> values;
        for (const QString &a : arguments)
            values.push_back(literal(a));
        ESValue thisValue = thisLiteral.isEmpty() ? ESValue() : literal(thisLiteral);
        return callValues(function, thisValue, values);
    }

    ESValue callValues(const QString &function, const ESValue &thisValue,
                       const std::vector<ESValue> &arguments)
    {
        const ESValue f = path(function);
        EXPECT_TRUE(f.isObject()) << qPrintable(function);
        if (!f.isObject())
            return ESValue();
        ESObject *thisObject = thisValue.isUndefined() || thisValue.isNull()
            ? m_cx->globalObject()
            : m_cx->toObject(thisValue);
        ESValue result;
        m_cx->callFunction(f.object, thisObject, int(arguments.size()), arguments.data(), &result);
        return result;
    }

    ESObject *construct(const QString &function, const std::vector<ESValue> &arguments)
    {
        const ESValue f = path(function);
        return m_cx->construct(f.object, int(arguments.size()), arguments.data());
    }

    // The kind and message of a thrown error, or the thrown value's text.
    QString thrown(const ESException &e)
    {
        const ESValue v = e.value();
        if (!v.isObject())
            return QStringLiteral("throw ") + m_cx->toString(v);
        const QString name = m_cx->toString(m_cx->getProperty(v.object, internName(u"name"_qs)));
        const QString message = m_cx->toString(
            m_cx->getProperty(v.object, internName(u"message"_qs)));
        return name + QStringLiteral(": ") + message;
    }

    // Numbers show -0 and NaN; strings in quotes; arrays element by element
    // with ~ for a missing element; other objects by class.
    QString describe(const ESValue &v)
    {
        switch (v.type) {
        case ESValueType::Undefined: return QStringLiteral("undefined");
        case ESValueType::Null: return QStringLiteral("null");
        case ESValueType::Boolean: return v.boolean() ? u"true"_qs : u"false"_qs;
        case ESValueType::Number:
            if (v.number == 0 && std::signbit(v.number))
                return QStringLiteral("-0");
            return m_cx->toString(v);
        case ESValueType::String:
        case ESValueType::Atom: return QLatin1Char('\'') + v.text() + QLatin1Char('\'');
        case ESValueType::Object: {
            ESObject *o = v.object;
            if (m_cx->isArray(v)) {
                const quint32 length = m_cx->toUint32(m_cx->getProperty(o, atomLength));
                QStringList items;
                for (quint32 i = 0; i < length && i < 100; ++i) {
                    ESAtom *name = elementName(i);
                    items << (m_cx->hasProperty(o, name) ? describe(m_cx->getProperty(o, name))
                                                         : u"~"_qs);
                }
                return QLatin1Char('[') + items.join(u',') + QLatin1Char(']');
            }
            return QStringLiteral("object ") + QLatin1StringView(o->cls ? o->cls->name() : "?");
        }
        default: return QStringLiteral("?");
        }
    }

    // describe() of the call's result, or the error it raised.
    QString run(const QString &function, const QString &thisLiteral, const QStringList &arguments)
    {
        try {
            return describe(call(function, thisLiteral, arguments));
        } catch (const ESException &e) {
            return thrown(e);
        }
    }

    // describe() of a script's completion value, or "Kind: message" of what it threw.
    QString script(const QString &source, const QString &fileName = QString())
    {
        ESCompletion completion;
        try {
            completion = m_cx->evaluate(fileName, source);
        } catch (const ESFatalError &e) {
            return QStringLiteral("fatal: ") + e.text();
        }
        if (completion.type == ESCompletion::Throw)
            return thrown(ESException(completion.value));
        return describe(completion.value);
    }

    // Whether this build runs scripts yet (the compiler and the machine).
private:
    std::unique_ptr<ESContext> m_cx;
};

// One row of a call table: the builtin's path, this, the arguments, the description expected.
struct CallCase
{
    const char *name;
    const char *function;
    const char *thisLiteral;
    QStringList arguments;
    const char *expected;
};

// One row of a script table: the text and the description of its completion.
struct ScriptCase
{
    const char *name;
    const char *source;
    const char *expected;
};

inline std::string scriptCaseName(const testing::TestParamInfo<ScriptCase> &info)
{
    return info.param.name;
}

inline void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.name;
}

inline void PrintTo(const CallCase &c, std::ostream *os)
{
    *os << c.name;
}

// Calls the row's builtin in a fresh context and checks the description of the result.
inline void expectCall(const CallCase &row)
{
    NativeContext c;
    EXPECT_EQ(c.run(QString::fromUtf8(row.function), QString::fromUtf8(row.thisLiteral),
                    row.arguments),
              QString::fromUtf8(row.expected));
}

inline std::string callCaseName(const testing::TestParamInfo<CallCase> &info)
{
    return info.param.name;
}

} // namespace esnativetest
