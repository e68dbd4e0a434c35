/*
 * Provides the global constants and functions, of which eval and load run further script text
 * through ESContext::evaluate. These two share the counter m_evaluationDepth, which must go up
 * before each evaluation and down on every way out. They differ in how errors end: eval swallows
 * an error thrown by its text and returns undefined, whereas load passes it on to the calling
 * script.
 */
#include "script/esnativeglobal.h"

#include <QFile>
#include <cmath>

namespace {

enum GlobalBuiltin {
    GlobalEval = 1,
    GlobalParseInt = 2,
    GlobalParseFloat = 3,
    GlobalIsNaN = 4,
    GlobalIsFinite = 5,
    GlobalLoad = 6,
};

// Nested eval and load calls each run the compiler and the machine on the
// native stack; a file that loads itself must end in a script error, not in
// a stack overflow.
constexpr int maximumEvaluationDepth = 64;
// load() reads whole files into memory; script files are far smaller.
constexpr qint64 maximumScriptFileSize = qint64(64) * 1024 * 1024;

// Only the first word of the text counts, words being separated by blanks.
QString firstWord(const QString &text)
{
    // Leading blanks are skipped and "12 34" gives "12". Only the space character separates words.
    // A text that is empty or all blanks gives an empty word, which parseInt and parseFloat then
    // turn into NaN.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

// The registers a nested evaluation may leave behind when it throws.
struct SavedRegisters
{
    explicit SavedRegisters(ESContext *cx)
        : context(cx), stackTop(cx->stackTop()), scopeChain(cx->scopeChain()),
          thisObject(cx->thisObject()), accumulator(cx->accumulator())
    {
    }
    void restore() const
    {
        context->setStackTop(stackTop);
        context->setScopeChain(scopeChain);
        context->setThisObject(thisObject);
        context->accumulator() = accumulator;
    }

    ESContext *context;
    int stackTop;
    ESObject *scopeChain;
    ESObject *thisObject;
    ESValue accumulator;
};

} // namespace

ESNativeGlobal::ESNativeGlobal() : ESClass("global") {}

ESNativeGlobal::~ESNativeGlobal() = default;

void ESNativeGlobal::addLoadPath(const QString &directory)
{
    m_loadPaths.append(directory);
}

void ESNativeGlobal::install(ESContext *cx)
{
    ESObject *global = cx->globalObject();
    cx->putProperty(global, internName(QLatin1StringView("NaN")), ESValue::fromNumber(notANumber));
    cx->putProperty(global, internName(QLatin1StringView("Infinity")),
                    ESValue::fromNumber(positiveInfinity));
    cx->putProperty(global, internName(QLatin1StringView("undefined")), ESValue());
    static const struct
    {
        const char *name;
        int argumentCount;
        int id;
    } functions[] = {
        {"eval", 1, GlobalEval},         {"parseInt", 2, GlobalParseInt}, {"parseFloat", 1, GlobalParseFloat},
        {"isNaN", 1, GlobalIsNaN},       {"isFinite", 1, GlobalIsFinite}, {"load", 1, GlobalLoad},
    };
    ESBuiltinMethod method;
    for (const auto &f : functions) {
        makeBuiltinMethod(&method, f.name, f.name, f.argumentCount, 0, f.id);
        cx->defineBuiltinMethod(global, method, cx->functionPrototype(), this);
    }
}

void ESNativeGlobal::callBuiltin(ESContext *cx, ESObject *function, ESObject *, int argc,
                                 ESValue *argv)
{
    // A copy, which stays valid when a result is written to argv[0].
    const ESValue a0 = ESContext::argumentAt(argc, argv, 0);
    switch (function->builtinId) {
    case GlobalEval: {
        const ESValue x = cx->unwrapPrimitive(a0);
        // Anything but a string is its own result: eval(5) gives 5.
        if (!x.isString()) {
            argv[0] = x;
            return;
        }
        // At the limit eval gives undefined, the same result as for a text that throws; load
        // raises a RangeError instead.
        if (m_evaluationDepth >= maximumEvaluationDepth) {
            argv[0] = ESValue();
            return;
        }
        const QString text = x.text();
        const SavedRegisters saved(cx);
        ++m_evaluationDepth;
        ESCompletion completion;
        // A C++ exception leaves through here, and the counter must still come down. Otherwise
        // each such exit would use up one of the 64 levels for good.
        try {
            completion = cx->evaluate(QString(), text);
        } catch (...) {
            --m_evaluationDepth;
            throw;
        }
        --m_evaluationDepth;
        if (completion.type == ESCompletion::Throw) {
            // The error stays in the evaluated text; the caller goes on where it was.
            saved.restore();
            argv[0] = ESValue();
            return;
        }
        argv[0] = completion.value;
        return;
    }
    case GlobalParseInt: {
        const QString word = firstWord(cx->toString(a0));
        const ESValue radixArgument = ESContext::argumentAt(argc, argv, 1);
        int radix;
        // Without a radix the prefix decides: "0x1F" is read as 31 and "010" as octal 8, while
        // "08" gives NaN because 8 is no octal digit.
        if (radixArgument.isUndefined()) {
            if (word.startsWith(QLatin1StringView("0x")))
                radix = 16;
            else if (word.startsWith(QLatin1Char('0')))
                radix = 8;
            else
                radix = 10;
        } else {
            radix = cx->toInt32(radixArgument);
        }
        bool ok = false;
        int value = 0;
        // QString::toInt knows radixes 2 to 36 and 0 (the C conventions) only.
        if (radix == 0 || (radix >= 2 && radix <= 36))
            value = word.toInt(&ok, radix);
        // ok stays false for a radix that was refused above, and toInt clears it for a word that
        // is not wholly a number or does not fit into an int. All of these give NaN.
        argv[0] = ESValue::fromNumber(ok ? double(value) : notANumber);
        return;
    }
    case GlobalParseFloat: {
        bool ok = false;
        const double value = firstWord(cx->toString(a0)).toDouble(&ok);
        argv[0] = ESValue::fromNumber(ok ? value : notANumber);
        return;
    }
    case GlobalIsNaN:
        argv[0] = ESContext::booleanValue(std::isnan(cx->toNumber(a0)));
        return;
    case GlobalIsFinite:
        argv[0] = ESContext::booleanValue(std::isfinite(cx->toNumber(a0)));
        return;
    case GlobalLoad: {
        const QString name = cx->toString(a0);
        QFile file(name);
        // The name is tried as given first, then below each load path in the order of adding; the
        // first file that opens wins.
        bool opened = file.open(QIODevice::ReadOnly);
        for (qsizetype i = 0; !opened && i < m_loadPaths.size(); ++i) {
            file.setFileName(m_loadPaths.at(i) + QLatin1Char('/') + name);
            opened = file.open(QIODevice::ReadOnly);
        }
        // A file that cannot be opened is not an error: the script gets false and can test for it.
        if (!opened) {
            argv[0] = ESContext::booleanValue(false);
            return;
        }
        // Checked before readAll, so that an oversized file is never read into memory.
        if (file.size() > maximumScriptFileSize)
            cx->raiseError(ESNativeKind::Error,
                           QStringLiteral("script file too large: %1").arg(file.fileName()));
        const QString path = file.fileName();
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        // This comes after the file was found, so a missing file gives false even at the nesting
        // limit.
        if (m_evaluationDepth >= maximumEvaluationDepth)
            cx->raiseError(ESNativeKind::RangeError,
                           QStringLiteral("eval or load nested too deeply"));
        ++m_evaluationDepth;
        ESCompletion completion;
        try {
            completion = cx->evaluate(path, text);
        } catch (...) {
            --m_evaluationDepth;
            throw;
        }
        --m_evaluationDepth;
        // Turns the completion back into an exception for the calling script. No registers are
        // restored here, unlike in eval, which continues after the error.
        if (completion.type == ESCompletion::Throw)
            throw ESException(completion.value);
        argv[0] = ESContext::booleanValue(true);
        return;
    }
    default:
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    }
}

ESObject *ESNativeGlobal::constructBuiltin(ESContext *cx, ESObject *, int, const ESValue *)
{
    // None of the global functions can be used with new.
    cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
}
