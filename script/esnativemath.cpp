/*
 * Creates the Math object with its constants and functions and computes the functions in
 * callBuiltin. The ids given out in install select the calculation; max, min and random are dealt
 * with first because they do not fit the common pattern of converting one argument and switching
 * on the id. Results go to argv[0], which also holds the first argument, so it is written last.
 */
#include "script/esnativemath.h"

#include <cmath>

namespace {

// callBuiltin accepts the range from MathAbs to Tan, so these two must stay first and last.
enum MathBuiltin {
    MathAbs = 1,
    Acos,
    Asin,
    Atan,
    Atan2,
    Ceil,
    Cos,
    Exp,
    Floor,
    Log,
    Max,
    Min,
    Pow,
    Random,
    Round,
    Sin,
    Sqrt,
    Tan,
};

// A 15-bit generator like the runtime library's rand, never seeded: every
// process sees the same sequence. (The platform's rand gives 31 bits here.)
quint32 randomState = 1;

int nextRandom()
{
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. From the
    // state 1 the first step gives 2745024, and its upper bits make the first number 41.
    randomState = randomState * 214013u + 2531011u;
    // Bits 16 to 30 are used because the low bits of such a generator repeat after short periods.
    return int((randomState >> 16) & 0x7FFF);
}

} // namespace

ESNativeMath::ESNativeMath() : ESClass("Math") {}

ESNativeMath::~ESNativeMath() = default;

void ESNativeMath::install(ESContext *cx)
{
    ESObject *math = cx->newObject(cx->objectPrototype(), this);
    ESObject *global = cx->globalObject();
    const ESAtom *mathName = internName(QLatin1StringView("Math"));
    // A property called Math that already exists is overwritten in place, so the global object
    // does not get a second one of that name.
    if (PropertyEntry *entry = global->findOwnProperty(mathName)) {
        entry->flags = PropertyEntry::DontEnum;
        entry->value = ESValue::fromObject(math);
    } else {
        global->appendProperty(const_cast<ESAtom *>(mathName), PropertyEntry::DontEnum,
                               ESValue::fromObject(math));
    }

    const quint32 constant = PropertyEntry::ReadOnly | PropertyEntry::DontEnum
        | PropertyEntry::DontDelete;
    // The logarithms to other bases follow from these: log2(e) is 1 / ln 2, about 1.4427, and
    // log10(e) is 1 / ln 10.
    const double ln2 = std::log(2.0);
    const double ln10 = std::log(10.0);
    const struct
    {
        const char *name;
        double value;
    } constants[] = {
        {"E", std::exp(1.0)},
        {"LN10", ln10},
        {"LN2", ln2},
        {"LOG2E", 1.0 / ln2},
        {"LOG10E", 1.0 / ln10},
        {"PI", 3.141592653589793},
        {"SQRT1_2", std::sqrt(0.5)},
        {"SQRT2", std::sqrt(2.0)},
    };
    // Appending without a lookup is enough, since the object is new and the names in the table
    // differ.
    for (const auto &c : constants)
        math->appendProperty(internName(QLatin1StringView(c.name)), constant,
                             ESValue::fromNumber(c.value));

    static const struct
    {
        const char *name;
        const char *displayName;
        int argumentCount;
        int id;
    } functions[] = {
        {"abs", "Math.abs", 1, MathAbs},       {"acos", "Math.acos", 1, Acos},
        {"asin", "Math.asin", 1, Asin},    {"atan", "Math.atan", 1, Atan},
        {"atan2", "Math.atan2", 2, Atan2}, {"ceil", "Math.ceil", 1, Ceil},
        {"cos", "Math.cos", 1, Cos},       {"exp", "Math.exp", 1, Exp},
        {"floor", "Math.floor", 1, Floor}, {"log", "Math.log", 1, Log},
        {"max", "Math.max", 0, Max},       {"min", "Math.min", 0, Min},
        {"pow", "Math.pow", 2, Pow},       {"random", "Math.random", 0, Random},
        {"round", "Math.round", 1, Round}, {"sin", "Math.sin", 1, Sin},
        {"sqrt", "Math.sqrt", 1, Sqrt},    {"tan", "Math.tan", 1, Tan},
    };
    ESBuiltinMethod method;
    for (const auto &f : functions) {
        makeBuiltinMethod(&method, f.name, f.displayName, f.argumentCount, 0, f.id);
        cx->defineBuiltinMethod(math, method, cx->functionPrototype(), this);
    }
}

void ESNativeMath::callBuiltin(ESContext *cx, ESObject *function, ESObject *, int argc,
                               ESValue *argv)
{
    const int id = function->builtinId;
    if (id == Max || id == Min) {
        // Starting from the opposite infinity lets any number replace it; with no arguments max
        // gives -Infinity and min gives Infinity.
        double result = id == Max ? -positiveInfinity : positiveInfinity;
        for (int i = 0; i < argc; ++i) {
            const double x = cx->toNumber(argv[i]);
            // One NaN settles the result, and the arguments after it are not converted any more.
            if (std::isnan(x)) {
                result = notANumber;
                break;
            }
            // Positive and negative zero compare as equal, so the sign bit has to decide: max
            // prefers 0 over -0, and min prefers -0 over 0.
            if (id == Max) {
                if (x > result || (x == 0 && result == 0 && !std::signbit(x)))
                    result = x;
            } else {
                if (x < result || (x == 0 && result == 0 && std::signbit(x)))
                    result = x;
            }
        }
        argv[0] = ESValue::fromNumber(result);
        return;
    }
    if (id == Random) {
        // Dividing by 32768 keeps the result below 1: the largest value is 32767 / 32768.
        argv[0] = ESValue::fromNumber(nextRandom() * (1.0 / 32768.0));
        return;
    }
    // Checked before the argument is converted, as the conversion may run script code.
    if (id < MathAbs || id > Tan)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));

    const double x = cx->toNumber(ESContext::argumentAt(argc, argv, 0));
    double result = 0;
    switch (id) {
    // Negative zero is not below 0, so it needs the second test to become 0; NaN falls through
    // both and is returned unchanged.
    case MathAbs: result = x < 0 ? -x : (x == 0 ? 0.0 : x); break;
    case Acos: result = std::acos(x); break;
    case Asin: result = std::asin(x); break;
    case Atan: result = std::atan(x); break;
    case Atan2: result = std::atan2(x, cx->toNumber(ESContext::argumentAt(argc, argv, 1))); break;
    case Ceil: result = std::ceil(x); break;
    case Cos: result = std::cos(x); break;
    case Exp: result = std::exp(x); break;
    case Floor: result = std::floor(x); break;
    case Log: result = std::log(x); break;
    case Pow: result = std::pow(x, cx->toNumber(ESContext::argumentAt(argc, argv, 1))); break;
    case Round:
        // Values from -0.5 up to zero round to negative zero, whereas the general way below would
        // lose the sign for -0.5: -1 + 1 is positive zero.
        if ((x == 0 && std::signbit(x)) || (x >= -0.5 && x < 0))
            result = -0.0;
        else if (!std::isfinite(x))
            result = x;
        else {
            // floor(x + 0.5) of the exact sum: the sum in doubles rounds
            // first, and 0.49999999999999994 or 2^52 + 1 would round up.
            // The fraction x - floor(x) is always exact.
            result = std::floor(x);
            // Halves go up, towards positive infinity: 2.5 has the floor 2 and becomes 3, while
            // -2.5 has the floor -3 and becomes -2.
            if (x - result >= 0.5)
                result += 1;
        }
        break;
    case Sin: result = std::sin(x); break;
    // Negative zero passes the test and keeps its sign in std::sqrt.
    case Sqrt: result = x < 0 ? notANumber : std::sqrt(x); break;
    case Tan: result = std::tan(x); break;
    }
    argv[0] = ESValue::fromNumber(result);
}

ESObject *ESNativeMath::constructBuiltin(ESContext *cx, ESObject *, int, const ESValue *)
{
    cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
}
