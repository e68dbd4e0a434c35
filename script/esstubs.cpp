// Temporary definitions of functions whose owners have not landed them yet.
#include "script/escontext.h"

// owner: js-back (esmachine.cpp)
void ESContext::execute(ESCode *)
{
    throw ESFatalError("virtual machine not available");
}

// owner: js-core (waits for the code unit record)
void ESContext::callScriptFunction(ESObject *, ESObject *, int)
{
    throw ESFatalError("virtual machine not available");
}

// owner: js-core (waits for ESCompiler::compile)
ESCompletion ESContext::evaluate(const QString &fileName, const QString &sourceText)
{
    m_fileName = fileName;
    m_sourceText = sourceText;
    throw ESFatalError("compiler not available");
}

// owner: js-natives
std::unique_ptr<ESClass> ESContext::createNativeClass(ESNativeKind kind)
{
    static const char *const names[] = {"Object", "Boolean", "Array",  "global", "Error",
                                        "Error",  "Error",   "Error",  "Error",  "Error",
                                        "Number", "Math",    "String", "Function", "Date"};
    return std::make_unique<ESClass>(names[int(kind)]);
}

// owner: js-natives
void ESContext::installNative(ESNativeKind) {}

// owner: js-natives
ESObject *ESContext::errorConstructor(ESNativeKind) const
{
    return nullptr;
}

// owner: js-natives
ESObject *ESContext::errorPrototype(ESNativeKind) const
{
    return nullptr;
}
