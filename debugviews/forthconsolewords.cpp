#include "debugviews/forthconsolewords.h"

#include "debugviews/forthentry.h"
#include "debugviews/forthoutput.h"

#include <functional>
#include <limits>

// A word whose behaviour is a C++ function.
class ForthConsoleWords::Primitive : public ForthEntry
{
public:
    Primitive(const QString &name, quint32 flags, std::function<void(ForthInterpreter &)> run)
        : ForthEntry(name, flags), m_run(std::move(run))
    {
    }
    void execute(ForthInterpreter &forth) override { m_run(forth); }

private:
    std::function<void(ForthInterpreter &)> m_run;
};

namespace {

// The two operands of a binary word, top last; -3 when there are fewer than
// two (and the stack is left as it was).
std::pair<ForthCell, ForthCell> popPair(ForthInterpreter &forth)
{
    if (forth.depth() < 2)
        throw ForthException(-3);
    ForthCell second = forth.pop();
    ForthCell first = forth.pop();
    return { std::move(first), std::move(second) };
}

bool isNumber(const ForthCell &cell)
{
    return cell.kind == ForthCell::Integer || cell.kind == ForthCell::Float;
}

double asDouble(const ForthCell &cell)
{
    return cell.kind == ForthCell::Float ? cell.floating : double(cell.integer);
}

// Integers wrap in 64 bits; a floating-point operand makes the result
// floating-point.
void arithmetic(ForthInterpreter &forth, char op, const QString &name)
{
    auto [a, b] = popPair(forth);
    if (!isNumber(a) || !isNumber(b))
        throw ForthException(-12, name);
    if (a.kind == ForthCell::Float || b.kind == ForthCell::Float) {
        const double x = asDouble(a);
        const double y = asDouble(b);
        if (op == '/' && y == 0)
            throw ForthException(-10);
        const double r = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
        forth.push(ForthCell::fromFloat(r));
        return;
    }
    const quint64 x = quint64(a.integer);
    const quint64 y = quint64(b.integer);
    qint64 r;
    switch (op) {
    case '+': r = qint64(x + y); break;
    case '-': r = qint64(x - y); break;
    case '*': r = qint64(x * y); break;
    default:
        if (b.integer == 0)
            throw ForthException(-10);
        // The one quotient that does not fit wraps like the others.
        if (a.integer == std::numeric_limits<qint64>::min() && b.integer == -1)
            r = a.integer;
        else
            r = a.integer / b.integer;
        break;
    }
    forth.push(ForthCell::fromInteger(r));
}

} // namespace

ForthConsoleWords::ForthConsoleWords()
{
    auto primitive = [this](const char *name, quint32 flags,
                            std::function<void(ForthInterpreter &)> run) {
        add(std::make_unique<Primitive>(QString::fromLatin1(name), flags, std::move(run)));
    };
    primitive(":", 0, [this](ForthInterpreter &forth) { beginDefinition(forth); });
    primitive(";", ForthEntry::Immediate, [this](ForthInterpreter &forth) { endDefinition(forth); });
    primitive(".", 0, [](ForthInterpreter &forth) {
        const ForthCell &cell = forth.top();
        if (cell.kind != ForthCell::Integer)
            throw ForthException(-12, QStringLiteral("."));
        const qint64 value = forth.pop().integer;
        if (ForthOutput *output = forth.output())
            output->type(QString::number(value) + QLatin1Char(' '));
    });
    primitive("DUP", 0, [](ForthInterpreter &forth) { forth.push(ForthCell(forth.top())); });
    primitive("DROP", 0, [](ForthInterpreter &forth) { forth.pop(); });
    primitive("SWAP", 0, [](ForthInterpreter &forth) {
        auto [a, b] = popPair(forth);
        forth.push(b);
        forth.push(a);
    });
    for (const char *op : { "+", "-", "*", "/" }) {
        const QString name = QString::fromLatin1(op);
        primitive(op, 0, [name](ForthInterpreter &forth) {
            arithmetic(forth, name.at(0).toLatin1(), name);
        });
    }
}

ForthConsoleWords::~ForthConsoleWords() = default;

void ForthConsoleWords::install(ForthInterpreter &forth)
{
    forth.addWordList(&m_words);
}

void ForthConsoleWords::add(std::unique_ptr<ForthEntry> entry)
{
    m_words.insert(entry->name, entry.get());
    m_entries.push_back(std::move(entry));
}

void ForthConsoleWords::beginDefinition(ForthInterpreter &forth)
{
    if (forth.state() != 0)
        throw ForthException(-22, QStringLiteral(":"));
    const QString name = readForthWord(forth, QLatin1Char(' '), false, false);
    // A StringSource holds one line, so the name must follow on it.
    if (name.isEmpty())
        throw ForthException(-39, QStringLiteral(":"));
    auto definition = std::make_unique<ForthColonDefinition>(name);
    forth.setCurrentDefinition(definition.get());
    forth.setState(1);
    // Kept here even when the definition is never finished: compiled calls
    // elsewhere may not point at it, but the interpreter does until the
    // next error or ";".
    m_entries.push_back(std::move(definition));
}

void ForthConsoleWords::endDefinition(ForthInterpreter &forth)
{
    ForthColonDefinition *definition = forth.currentDefinition();
    if (forth.state() == 0 || !definition)
        throw ForthException(-14, QStringLiteral(";"));
    definition->sealed = true;
    // A new definition of a name replaces the old one for later lines;
    // definitions compiled with the old one keep calling it.
    m_words.insert(definition->name, definition);
    forth.setCurrentDefinition(nullptr);
    forth.setState(0);
}
