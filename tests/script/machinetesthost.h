// A small host for the code generator and machine tests: a context with a
// print function that collects its output, and helpers that evaluate a text
// and give the completion as text.
#pragma once

#include "script/escontext.h"
#include "script/esobject.h"

#include <QString>

#include <memory>

class MachineTestHost
{
public:
    // contextToUse: a context subclass (for poll tests); null makes a plain one.
    explicit MachineTestHost(ESContext *contextToUse = nullptr);
    ~MachineTestHost();

    ESContext *context() const { return m_context.get(); }
    ESCompletion evaluate(const QString &text);
    // The completion's value as text; a thrown error as "throw: " and its
    // text (for Error objects their "message").
    QString run(const QString &text);
    // What print() wrote, one line per call.
    QString output() const { return m_output; }
    // The listing of the function stored in the global variable of that name.
    QString functionListing(const QString &name);

private:
    class PrintClass;
    std::unique_ptr<PrintClass> m_printClass;
    std::unique_ptr<ESContext> m_context;
    QString m_output;
};
