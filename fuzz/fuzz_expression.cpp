// Feeds arbitrary text to the expression parser, both the simple one and one
// whose hooks answer like a debugger's (symbols, members, types, templates),
// and prints the results in every display form. Any failure must come out as
// a ParserException; a crash, a hang or a sanitizer report is a fault.
#include "foundation/expression/basetype.h"
#include "foundation/expression/expression.h"
#include "foundation/expression/expressionsymbol.h"
#include "foundation/expression/simpleexpressionparser.h"
#include "foundation/parserexception.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Runs each input along separate routes: integer and boolean evaluation with the plain parser,
// then parse, clone and evaluation with FuzzParser, then direct conversion into values of several
// kinds. FuzzParser answers name lookups from FuzzSymbol members it owns, and its hooks return
// references to them or small computed values. An assignment in the expression writes back into
// those symbols, so later reads in the same evaluation see the change. Results go to printAll,
// which discards the text: what counts is that the calls finish or throw ParserException.
class FuzzSymbol : public ExpressionSymbol
{
public:
    FuzzSymbol(QString name, ExpressionValue value) : m_name(std::move(name)), m_value(std::move(value)) {}
    QString text(int) const override { return m_name; }
    ExpressionValue value() override { return m_value; }
    // The value held now serves as the pattern for reading the text. If fromText throws, the old
    // value stays, because the assignment has not happened yet.
    void setFromText(const QString &text) override { m_value = ExpressionValue::fromText(m_value, text); }

private:
    QString m_name;
    ExpressionValue m_value;
};

// Every answer refers to one of a few long-lived symbols, so that values the
// tree hands around stay valid whatever the input asks.
class FuzzParser : public SimpleExpressionParser
{
public:
    FuzzParser()
        : m_pointer(QStringLiteral("p"), ExpressionValue::fromUnsigned(0x1000, 8)),
          m_number(QStringLiteral("n"), ExpressionValue::fromSigned(-5, 2)),
          m_text(QStringLiteral("t"), ExpressionValue::fromString(QStringLiteral("abc"))),
          m_chain(QStringLiteral("c"), ExpressionValue::fromSymbol(&m_number)),
          m_real(QStringLiteral("r"), ExpressionValue::fromDouble(0.5, 4))
    {
    }

    // Never returns null. Only the first character counts: "e" is 101, and 101 % 5 is 1, so it
    // gives m_number, while an empty name gives m_pointer. The same input thus meets the same
    // symbols on every run.
    ExpressionSymbol *pick(const QString &name)
    {
        switch (name.isEmpty() ? 0 : name.at(0).unicode() % 5) {
        case 0:
            return &m_pointer;
        case 1:
            return &m_number;
        case 2:
            return &m_text;
        case 3:
            return &m_chain;
        default:
            return &m_real;
        }
    }

    ExpressionSymbol *lookupScopedSymbol(const QStringList &names) override { return pick(names.join(QString())); }
    ExpressionSymbol *lookupSymbol(const QString &name) override
    {
        // Plain names in "u" get the base class's answer instead of a member symbol; scoped names
        // and registers have no such exception.
        if (name.startsWith(QLatin1Char('u')))
            return SimpleExpressionParser::lookupSymbol(name);
        return pick(name);
    }
    ExpressionSymbol *lookupRegister(const QString &name) override { return pick(name); }
    bool isTypeName(const QString &name) override
    {
        // The match is on exact spelling, so the nested template counts as a type only with the
        // blank between its closing brackets.
        return name == QLatin1String("T") || name == QLatin1String("struct S")
                || name == QLatin1String("V<int>") || name == QLatin1String("V<V<int> >");
    }
    bool isTemplateName(const QString &name) override { return name == QLatin1String("V"); }
    ExpressionValue castValue(const BaseType &type, const ExpressionValue &value) override
    {
        (void)type.toText();
        return value;
    }
    bool isPointer(ExpressionSymbol *symbol) override { return symbol == &m_pointer; }
    bool isArray(ExpressionSymbol *symbol) override { return symbol == &m_text; }
    ExpressionValue scopedMember(ExpressionSymbol *, const QStringList &names) override
    {
        return ExpressionValue::fromSymbol(pick(names.join(QString())));
    }
    ExpressionValue member(ExpressionSymbol *, const QString &name) override
    {
        return ExpressionValue::fromSymbol(pick(name));
    }
    ExpressionValue element(ExpressionSymbol *symbol, qint64 index) override
    {
        // Odd indexes lead back to the symbol itself, so indexing can be repeated; even ones end
        // in a plain number. Index -3 counts as odd, since -3 % 2 is -1, which is not zero.
        return index % 2 ? ExpressionValue::fromSymbol(symbol) : ExpressionValue::fromSigned(index, 4);
    }
    ExpressionValue pointerToMember(ExpressionSymbol *, ExpressionSymbol *member) override
    {
        return ExpressionValue::fromSymbol(member);
    }
    ExpressionValue offsetPointer(ExpressionSymbol *, qint64 offset) override
    {
        // Converting before multiplying makes extreme offsets wrap instead of overflowing a signed
        // integer. Offset 3 gives 0x100C and offset -1 gives 0xFFC.
        return ExpressionValue::fromUnsigned(quint64(0x1000) + quint64(offset) * 4, 8);
    }
    ExpressionValue addressOf(ExpressionSymbol *) override { return ExpressionValue::fromUnsigned(0x2000, 8); }
    ExpressionValue sizeOfType(const BaseType &type) override
    {
        return ExpressionValue::fromUnsigned(quint64(type.toText().size()), 4);
    }
    ExpressionValue sizeOfSymbol(ExpressionSymbol *) override { return ExpressionValue::fromUnsigned(8, 4); }
    ExpressionValue addressOfLine(const QString &, int line) override
    {
        return ExpressionValue::fromUnsigned(quint64(line), 8);
    }
    ExpressionValue assignValue(ExpressionSymbol *target, const ExpressionValue &value) override
    {
        // The value travels as text and is read back in the target's kind, so the target may end
        // up holding something other than the value returned here.
        target->setFromText(value.toText());
        return value;
    }
    ExpressionValue valueOf(ExpressionSymbol *symbol) override { return symbol->value(); }
    ExpressionValue callFunction(ExpressionSymbol *, const QList<ExpressionValue> &arguments) override
    {
        return ExpressionValue::fromSigned(arguments.size(), 4);
    }
    ExpressionValue sliceArray(ExpressionSymbol *symbol, quint64, quint32) override
    {
        return ExpressionValue::fromSymbol(symbol);
    }

private:
    FuzzSymbol m_pointer;
    FuzzSymbol m_number;
    FuzzSymbol m_text;
    // Refers to m_number, which is declared earlier and so is constructed first and destroyed
    // later.
    FuzzSymbol m_chain;
    FuzzSymbol m_real;
};

// Catches nothing itself: a ParserException from a conversion passes to the caller, so calls
// belong inside a try block.
void printAll(const ExpressionValue &value)
{
    static const int radixes[] = { 2, 8, 10, 16, 36 };
    for (int radix : radixes) {
        (void)value.toText(radix, false, false, QString());
        (void)value.toText(radix, true, false, QStringLiteral("%.3e"));
    }
    (void)value.toText(10, false, true, QString());
    (void)value.toSigned();
    (void)value.toUnsigned();
    (void)value.toDouble();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The explicit length keeps embedded NUL characters in the text, and invalid UTF-8 turns into
    // replacement characters.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // The two evaluations with this parser stand outside any try block, so an exception leaving
    // them would end the run.
    SimpleExpressionParser simple;
    bool ok = false;
    (void)ExpressionParser::evaluateIntegerExpression(simple, text, &ok);
    (void)ExpressionParser::evaluateBooleanExpression(simple, text, &ok);

    // Built anew for each input, so assignments do not carry over to the next one. It is declared
    // before the tree and therefore outlives it and the values that refer to its symbols.
    FuzzParser parser;
    try {
        std::unique_ptr<Expression> tree = parser.parse(text);
        if (tree) {
            (void)tree->toText();
            tree->bind("x", 7);
            // Has its own try block so that a refused clone does not skip the evaluation below.
            try {
                (void)tree->clone();
            } catch (const ParserException &) {
                // not every node can be duplicated
            }
            printAll(tree->evaluate());
        }
    } catch (const ParserException &) {
        // the expected outcome of bad input
    }

    // The same text read as the user's input into a value of each kind.
    static const ExpressionValue templates[] = {
        ExpressionValue::fromBool(false),       ExpressionValue::fromSigned(0, 1, 3),
        ExpressionValue::fromUnsigned(0, 2),    ExpressionValue::fromDouble(0, 2),
        ExpressionValue::fromDouble(0, 4),      ExpressionValue::fromString(QString()),
    };
    for (const ExpressionValue &t : templates) {
        // The try block sits inside the loop, so text refused for one kind is still tried with the
        // remaining ones.
        try {
            printAll(ExpressionValue::fromText(t, text));
        } catch (const ParserException &) {
            // text that is no value of the kind
        }
    }
    (void)formatDouble(parseCDouble(text.toLatin1()), text);
    // Rejected text also ends in zero, which lets libFuzzer keep malformed inputs in its corpus.
    return 0;
}
