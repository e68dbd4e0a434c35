// Runs arbitrary text as a whole script: compiled, then executed by the
// bytecode machine with the natives in place, under a budget of instructions
// (the machine asks its context after every one), as the threads window runs
// a project's script. Every outcome the language allows (a result, a thrown
// value, a fatal error such as too deep a recursion) is fine; a crash, a hang
// past the budget or a sanitizer report is a fault.
#include "script/escontext.h"
#include "script/esexception.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class BudgetContext : public ESContext
{
public:
    bool poll() override { return ++m_polls < Budget; }
    void reset() { m_polls = 0; }

private:
    // Enough for every small program to finish, few enough for a fuzz run
    // to try many per second.
    static constexpr int Budget = 20000;
    int m_polls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh context per input: one input's globals must not change the next.
    auto context = std::make_unique<BudgetContext>();
    initializeContext(context.get());
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        context->evaluate(QStringLiteral("fuzz.js"), source);
    } catch (const ESFatalError &) {
        // The interpreter's own limits (nesting, stack, memory) end a script this way.
    }
    return 0;
}
