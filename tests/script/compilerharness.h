// A compiler over a real context for the lexer and parser tests: scans or
// parses a text into a fresh top-level code unit and turns tokens, trees and
// raised SyntaxErrors into texts that tables of cases can compare.
#pragma once

#include "script/esatom.h"
#include "script/escode.h"
#include "script/escompiler.h"
#include "script/escontext.h"
#include "script/esexception.h"
#include "script/esobject.h"

#include <QString>

#include <cmath>
#include <memory>
#include <optional>

namespace scripttest {

// One context for the whole test program: atoms are process-wide anyway, and
// a context's value stack is large.
inline ESContext *sharedContext()
{
    static std::unique_ptr<ESContext> context(initializeContext(nullptr));
    return context.get();
}

struct SyntaxFailure
{
    QString message;
    int line = 0;
};

// The message of a raised error: an error object's "message", or the thrown
// text itself.
inline QString thrownMessage(ESContext *context, const ESValue &value)
{
    if (value.isObject()) {
        ESValue message;
        value.object->cls->getProperty(&message, context, value.object,
                                       internName(QStringLiteral("message")));
        return context->toString(message);
    }
    return context->toString(value);
}

inline QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'g', 17);
}

inline QString quoted(const QString &text)
{
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            out += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

class CompilerHarness
{
public:
    explicit CompilerHarness(const QString &source)
        : m_context(sharedContext()), m_compiler(std::make_unique<ESCompiler>(m_context)),
          m_code(std::make_unique<ESCode>())
    {
        m_context->setCurrentLine(0);
        m_compiler->setSource(source);
        m_compiler->setCurrentCode(m_code.get());
    }

    ESContext *context() const { return m_context; }
    ESCompiler *compiler() const { return m_compiler.get(); }
    ESCode *code() const { return m_code.get(); }

    // Runs a step of the compiler; a raised SyntaxError comes back as its
    // message and the line the context had at the throw.
    template<class Step>
    std::optional<SyntaxFailure> failureOf(Step step)
    {
        try {
            step();
        } catch (const ESException &e) {
            return SyntaxFailure{thrownMessage(m_context, e.value()), m_context->currentLine()};
        }
        return std::nullopt;
    }

private:
    ESContext *m_context;
    std::unique_ptr<ESCompiler> m_compiler;
    std::unique_ptr<ESCode> m_code;
};

} // namespace scripttest
