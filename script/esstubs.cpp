// Temporary definitions of functions whose owners have not landed them yet.
#include "script/escode.h"
#include "script/escompiler.h"
#include "script/escontext.h"

// owner: js-core (the call of a script function, as the Part describes it)
void ESContext::callScriptFunction(ESObject *function, ESObject *thisObject, int n)
{
    // The caller's frame is saved in locals here, so nested calls each restore their own.
    ESFunction *record = function->call;
    ESCode *code = record->code;
    ESValue *savedBase = m_argumentBase;
    const int savedCount = m_argumentCount;
    ESObject *savedThis = m_this;
    ESObject *savedScope = m_scopeChain;
    // The arguments are the top n stack slots, first one lowest: with m_stackTop 10 and n 3 they
    // are slots 7 to 9.
    m_argumentBase = m_stack.get() + m_stackTop - n;
    m_argumentCount = n;
    m_scopeChain = record->scope;
    int locals = code->localCount;
    if (code->needsActivation) {
        ESObject *activation = newObject(nullptr, m_activationClass.get());
        const int p = code->parameterCount;
        for (int i = 0; i < p; ++i)
            activation->properties.push_back(code->variables[i]);
        // Surplus arguments get nameless slots, so the copy loop below has a slot for each one: 2
        // parameters and 3 arguments make slot 2 nameless.
        for (int i = p; i < n; ++i)
            activation->properties.push_back(PropertyEntry{nullptr, PropertyEntry::DontEnum, ESValue()});
        for (int i = 0; i < locals; ++i)
            activation->properties.push_back(code->variables[p + i]);
        for (int i = 0; i < n; ++i)
            activation->properties[i].value = m_argumentBase[i];
        pushScope(activation);
        // These locals live in the activation object, so the final stack adjustment must not count
        // them.
        locals = 0;
    } else {
        reserveStack(locals);
        for (int i = 0; i < locals; ++i)
            m_stack[m_stackTop++] = ESValue();
    }
    m_this = thisObject;
    execute(code);
    m_scopeChain = savedScope;
    m_this = savedThis;
    m_argumentBase = savedBase;
    m_argumentCount = savedCount;
    // Drops the locals, the arguments and one slot beneath them: 3 stack locals and 2 arguments
    // take 6 slots, with an activation only 3.
    m_stackTop -= locals + n + 1;
}

// owner: js-core (evaluation as the Part describes it)
ESCompletion ESContext::evaluate(const QString &fileName, const QString &sourceText)
{
    m_fileName = fileName;
    m_sourceText = sourceText;
    const int top = m_stackTop;
    ESObject *scope = m_scopeChain;
    ESObject *thisObject = m_this;
    ESValue *base = m_argumentBase;
    const int count = m_argumentCount;
    try {
        ESCompiler compiler(this);
        compiler.setSource(sourceText);
        std::unique_ptr<ESCode> code(compiler.compile());
        execute(code.get());
        ESCompletion completion;
        // The result must be taken before the next line overwrites the accumulator.
        completion.value = m_accumulator;
        m_accumulator = pop();
        return completion;
    } catch (const ESException &exception) {
        // An exception skips the restoring lines of callScriptFunction, so the state saved before
        // the try is put back here.
        m_stackTop = top;
        m_scopeChain = scope;
        m_this = thisObject;
        m_argumentBase = base;
        m_argumentCount = count;
        ESCompletion completion;
        completion.type = ESCompletion::Throw;
        completion.value = exception.value();
        return completion;
    }
}
