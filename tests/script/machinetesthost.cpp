/*
 * Runs script texts in one context and turns their outcome into strings that tests can compare.
 * The constructor defines a global print function backed by PrintClass, which appends to the
 * host's own string, so output adds up over successive runs. run() builds on evaluate(), and
 * functionListing() reads functions that earlier evaluations left in the global object.
 */
#include "machinetesthost.h"

#include "script/esatom.h"
#include "script/escode.h"

class MachineTestHost::PrintClass : public ESClass
{
public:
    explicit PrintClass(QString *output) : ESClass("print"), m_output(output) {}

    void callBuiltin(ESContext *context, ESObject *, ESObject *, int argumentCount, ESValue *arguments) override
    {
        QStringList parts;
        for (int i = 0; i < argumentCount; ++i)
            parts << context->toString(arguments[i]);
        *m_output += parts.join(QLatin1Char(' ')) + QLatin1Char('\n');
        // Overwrites the first argument with undefined, so it has to follow the loop that reads
        // the arguments.
        arguments[0] = ESValue();
    }

private:
    QString *m_output;
};

// m_output is declared after both members initialized here, so only its address may be taken at
// this point; nothing may print before the body runs.
MachineTestHost::MachineTestHost(ESContext *contextToUse)
    : m_printClass(std::make_unique<PrintClass>(&m_output))
    , m_context(initializeContext(contextToUse))
{
    ESBuiltinMethod method;
    makeBuiltinMethod(&method, "print", "print", 1, 0, 0);
    m_context->defineBuiltinMethod(m_context->globalObject(), method, m_context->functionPrototype(),
                                   m_printClass.get());
}

MachineTestHost::~MachineTestHost()
{
    // The context goes first: its objects point at the print class.
    m_context.reset();
}

ESCompletion MachineTestHost::evaluate(const QString &text)
{
    return m_context->evaluate(QString(), text);
}

QString MachineTestHost::run(const QString &text)
{
    const ESCompletion completion = evaluate(text);
    if (completion.type == ESCompletion::Throw) {
        ESValue value = completion.value;
        if (value.isObject()) {
            const ESValue message = m_context->getProperty(value.object, internName(QStringLiteral("message")));
            // A thrown object without a message falls through to its own text.
            if (!message.isUndefined())
                return QStringLiteral("throw: ") + m_context->toString(message);
        }
        return QStringLiteral("throw: ") + m_context->toString(value);
    }
    return m_context->toString(completion.value);
}

QString MachineTestHost::functionListing(const QString &name)
{
    const ESValue value = m_context->getProperty(m_context->globalObject(), internName(name));
    // Names that hold no object, or an object without a code unit, give an empty listing.
    if (!value.isObject() || !value.object->call || !value.object->call->code)
        return QString();
    return codeListing(m_context->globalObject(), value.object->call->code);
}
