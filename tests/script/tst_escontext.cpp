// The script context: value stack, calls through the C++ interface, the
// scope chain, script errors and the set-up of a fresh context.
#include "script/escontext.h"

#include <QFile>

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

class ESContextTest : public ::testing::Test
{
protected:
    // A null argument has initializeContext supply the context itself, while the poll test at the
    // end passes in one of its own. The fixture owns the result, and gtest builds a new fixture
    // for each test, so pushed values, scopes and globals do not carry over.
    void SetUp() override { m_context.reset(initializeContext(nullptr)); }
    ESContext &c() { return *m_context; }
    static ESAtom *name(const char *text) { return internName(QString::fromLatin1(text)); }
    ESObject *plainObject() { return c().newObject(c().objectPrototype(), c().objectClass()); }

    std::unique_ptr<ESContext> m_context;
};

TEST_F(ESContextTest, FreshContext)
{
    // 1048576 is 2^20 slots, so at 16 bytes a slot the stack takes 16 MB.
    EXPECT_EQ(c().stackSize(), 1048576);
    EXPECT_EQ(c().stackTop(), 0);
    // With no scope pushed the chain is null, and variable lookups fall back to the global object.
    EXPECT_EQ(c().scopeChain(), nullptr);
    EXPECT_EQ(c().thisObject(), c().globalObject());
    EXPECT_EQ(c().globalObject()->prototype, c().objectPrototype());
    // The object prototype ends every chain checked here, so its own prototype has to be null or a
    // walk up the chain would not stop.
    EXPECT_EQ(c().objectPrototype()->prototype, nullptr);
    EXPECT_EQ(c().functionPrototype()->prototype, c().objectPrototype());
    EXPECT_EQ(c().datePrototype()->cls, c().dateClass());
    EXPECT_STREQ(c().activationClass()->name(), "activation");
    EXPECT_STREQ(c().globalClass()->name(), "global");
    EXPECT_NE(c().functionPrototype()->call, nullptr);
    EXPECT_EQ(c().toString(c().functionPrototype()->value), QStringLiteral("Function.prototype"));
    EXPECT_EQ(c().nativeClass(ESNativeKind::Array), c().arrayClass());
}

// Returns the memory of this process that is resident now, in bytes, or -1 when the figure cannot
// be read. The caller has to check for -1 before it subtracts two readings.
qint64 escontextTestResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field of statm is the resident set in pages. With 4096-byte pages, a field of
    // 1200 gives 4915200 bytes.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// The 16 MB value stack is reserved, not touched, even when malloc's heap
// has that much free already (which would have it cleared byte by byte).
TEST(ESContextStack, AFreshContextLeavesItsStackUntouchedWhateverTheHeapHolds)
{
    // With both thresholds raised, the 30 MB block below comes from the heap instead of its own
    // mapping, and freeing it does not hand it back to the system. The context's 16 MB request
    // then meets a heap with enough free room.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The volatile pointer keeps the compiler from dropping a malloc and free pair whose result is
    // otherwise unused.
    void *volatile large = std::malloc(30 << 20);
    std::free(large);
    const qint64 before = escontextTestResidentBytes();
    std::unique_ptr<ESContext> context(initializeContext(nullptr));
    const qint64 after = escontextTestResidentBytes();
    // These settings hold for the whole process, so they go back to 128 KB before the first
    // assertion, which could leave the test early.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    // Two failed readings of -1 would differ by 0 and pass the next check, so a failed reading has
    // to stop the test here.
    ASSERT_GT(before, 0);
    // Clearing the stack would add 16 MB. The 4 MB limit is well below that and still leaves room
    // for the objects the set-up creates.
    EXPECT_LT(after - before, qint64(4) << 20);
    // Slots that were never written must still read as undefined, at both ends of the stack. This
    // comes after the second measurement because reading a slot brings its page in.
    EXPECT_TRUE(context->stack()[context->stackSize() - 1].isUndefined());
    EXPECT_TRUE(context->stack()[0].isUndefined());
}

TEST_F(ESContextTest, PushBeyondTheStackIsAFatalError)
{
    // Each slot gets its own index as value, so the pop further down can tell which slot it took.
    for (int i = 0; i < c().stackSize(); ++i)
        c().push(ESValue::fromNumber(i));
    try {
        c().push(ESValue());
        FAIL() << "no error";
    } catch (const ESFatalError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("virtual machine stack too small"));
    }
    // The refused push must leave the stack as it was: the top still equals the size, and the pop
    // yields 1048575, the last number that fitted.
    EXPECT_EQ(c().stackTop(), c().stackSize());
    EXPECT_EQ(c().pop().number, double(c().stackSize() - 1));
    // The pop freed exactly one slot, so asking for two is the smallest request that must fail.
    EXPECT_THROW(c().reserveStack(2), ESFatalError);
}

TEST_F(ESContextTest, CallingFunctionPrototypeRunsNothing)
{
    // Starting from a number shows that the call itself writes undefined into the result.
    ESValue result = ESValue::fromNumber(1);
    c().callFunction(c().functionPrototype(), c().globalObject(), 0, nullptr, &result);
    EXPECT_TRUE(result.isUndefined());
    // The call has to take off the stack whatever it put there.
    EXPECT_EQ(c().stackTop(), 0);
}

TEST_F(ESContextTest, CallingANonFunctionIsAScriptError)
{
    // This must be an ESException, the kind that carries a script value, and not the ESFatalError
    // thrown when the stack runs out.
    EXPECT_THROW(c().callFunction(plainObject(), c().globalObject(), 0), ESException);
}

// Builtin 1 calls itself again for ever; builtin 2 makes no object.
class RecursiveClass : public ESClass
{
public:
    RecursiveClass() : ESClass("Recursive") {}
    void callBuiltin(ESContext *context, ESObject *function, ESObject *thisObject, int,
                     ESValue *arguments) override
    {
        // Counted before the nested call, because that call ends only by throwing and nothing
        // after it would run.
        ++depth;
        ESValue result;
        context->callFunction(function, thisObject, 1, arguments, &result);
        arguments[0] = result;
    }
    int depth = 0;
};

TEST_F(ESContextTest, UnboundedRecursionIsAFatalError)
{
    RecursiveClass cls;
    ESBuiltinMethod method;
    makeBuiltinMethod(&method, "again", "again", 1, 0, 1);
    ESObject *f = c().defineBuiltinMethod(c().globalObject(), method, c().functionPrototype(), &cls);
    try {
        // Each level also uses C++ stack, so the fatal error has to arrive before that is
        // exhausted, or the process would die instead of reaching the catch.
        c().callFunction(f, c().globalObject(), 0);
        FAIL() << "no error";
    } catch (const ESFatalError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("virtual machine stack too small"));
    }
    // Shows that the error came from deep nesting and not from the first few calls.
    EXPECT_GT(cls.depth, 1000);
}

TEST_F(ESContextTest, ConstructWithoutResultRaisesAnError)
{
    ESClass cls("Empty");
    ESBuiltinMethod method;
    makeBuiltinMethod(&method, "Empty", "Empty", 0, 1, 0);
    ESObject *k = c().defineBuiltinConstructor(method, plainObject(), &cls);
    try {
        c().construct(k, 0, nullptr);
        FAIL() << "no error";
    } catch (const ESException &e) {
        // An Error whose message names the constructor.
        ASSERT_TRUE(e.value().isObject());
        EXPECT_EQ(c().toString(c().getProperty(e.value().object, internName(QStringLiteral("message")))),
                  QStringLiteral("Empty failed to generate an object"));
    }
}

TEST_F(ESContextTest, VariablesOutsideEveryScopeAreGlobal)
{
    ESValue value = ESValue::fromNumber(1);
    // A name found nowhere still reports a holder, the global object, and overwrites the old
    // number with undefined.
    EXPECT_EQ(c().lookupVariable(name("undeclared"), &value), c().globalObject());
    EXPECT_TRUE(value.isUndefined());

    c().assignVariable(name("created"), ESValue::fromNumber(4));
    EXPECT_EQ(c().getProperty(c().globalObject(), name("created")).number, 4.0);
}

TEST_F(ESContextTest, ScopeChainFindsTheInnermostHolder)
{
    // The inner scope object starts with no properties of its own: x = 3 sits on its prototype,
    // while outer has x = 1 and y = 2.
    ESObject *outer = plainObject();
    ESObject *innerProto = plainObject();
    ESObject *inner = c().newObject(innerProto, c().objectClass());
    c().putProperty(outer, name("x"), ESValue::fromNumber(1));
    c().putProperty(outer, name("y"), ESValue::fromNumber(2));
    c().putProperty(innerProto, name("x"), ESValue::fromNumber(3));
    // The scope pushed last is searched first, so inner has to follow outer.
    c().pushScope(outer);
    c().pushScope(inner);

    ESValue value;
    // The holder returned is the scope object itself, not the prototype that has the entry. Its
    // inherited 3 hides outer's 1, whereas y is missing from inner's whole chain and is found in
    // outer.
    EXPECT_EQ(c().lookupVariable(name("x"), &value), inner);
    EXPECT_EQ(value.number, 3.0);
    EXPECT_EQ(c().lookupVariable(name("y"), &value), outer);
    EXPECT_EQ(value.number, 2.0);

    // The store goes to the scope object whose chain holds the name.
    c().assignVariable(name("x"), ESValue::fromNumber(9));
    // Assigning 9 gives inner an x of its own, and the prototype keeps its 3.
    EXPECT_TRUE(c().hasOwnProperty(inner, name("x")));
    EXPECT_EQ(c().getProperty(innerProto, name("x")).number, 3.0);
    c().assignVariable(name("y"), ESValue::fromNumber(8));
    EXPECT_EQ(c().getProperty(outer, name("y")).number, 8.0);

    c().popScope();
    c().popScope();
    EXPECT_EQ(c().scopeChain(), nullptr);
}

TEST_F(ESContextTest, DefaultValueWithoutMethodsIsATypeError)
{
    // With a null prototype the object inherits neither valueOf nor toString, so the conversion to
    // a number has no method to call.
    ESObject *bare = c().newObject(nullptr, c().objectClass());
    EXPECT_THROW(c().toNumber(ESValue::fromObject(bare)), ESException);
}

TEST_F(ESContextTest, APlainContextLetsAScriptRunToItsEnd)
{
    // True means carry on, so a context that does not override poll never stops a script.
    EXPECT_TRUE(c().poll());
    const ESCompletion done =
            c().evaluate(QStringLiteral("plain.js"), QStringLiteral("var i = 0; while (i < 50000) i++;"));
    EXPECT_EQ(done.type, ESCompletion::Normal);
    EXPECT_EQ(c().getProperty(c().globalObject(), name("i")).number, 50000.0);
}

// A host class whose one property lives in C++, never in a table, as a
// host's objects keep theirs.
class GaugeClass : public ESClass
{
public:
    GaugeClass() : ESClass("Gauge") {}
    void getProperty(ESValue *result, ESContext *cx, ESObject *object, ESAtom *name) override
    {
        // Comparing pointers is enough, because internName returns the same atom for the same
        // text.
        if (name == internName(QStringLiteral("speed"))) {
            *result = ESValue::fromNumber(speed);
            return;
        }
        ESClass::getProperty(result, cx, object, name);
    }
    void putProperty(ESContext *cx, ESObject *object, ESAtom *name, const ESValue &value) override
    {
        if (name == internName(QStringLiteral("speed"))) {
            // The value is converted on the way in, so later reads yield a number whatever type
            // the script assigned.
            speed = cx->toNumber(value);
            return;
        }
        ESClass::putProperty(cx, object, name, value);
    }
    // Rows that do not assign to the gauge expect this 40 back.
    double speed = 40;
};

// Names inside a with statement are looked up and assigned on the with-object
// as its class answers them, not only through its property table: a String
// wrapper's length, a host object's property, a plain object's entry; a name
// the object does not have is the enclosing scope's.
struct WithObjectRow
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    const char *script; // leaves its answer in r
    const char *expected;
    double speed; // the host object's property afterwards
};

class WithObjects : public ESContextTest, public ::testing::WithParamInterface<WithObjectRow>
{
protected:
    void SetUp() override
    {
        // Has to run first, since c() dereferences the context that it creates.
        ESContextTest::SetUp();
        c().putProperty(c().globalObject(), name("gauge"),
                        ESValue::fromObject(c().newObject(c().objectPrototype(), &m_gauge)));
    }
    // The context goes before the class its object uses.
    void TearDown() override { m_context.reset(); }
    // A derived class's members are destroyed before those of its base, so without the TearDown
    // above this class would go while the context still held an object using it.
    GaugeClass m_gauge;
};

TEST_P(WithObjects, AnswerAsTheirClassDoes)
{
    const ESCompletion done =
            c().evaluate(QStringLiteral("with.js"), QString::fromUtf8(GetParam().script));
    // On failure the completion's value, converted to text, shows what the script threw.
    ASSERT_EQ(done.type, ESCompletion::Normal) << c().toString(done.value).toStdString();
    EXPECT_EQ(c().toString(c().getProperty(c().globalObject(), name("r"))),
              QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(m_gauge.speed, GetParam().speed);
}

// In HostPropertyAssigned, 55 and the increment reach the C++ field and give 56, while typeof
// after the with finds no global speed. In StringLengthStaysOnAssignment the wrapper takes the 7
// but keeps length 3, and the outer variable is untouched, hence "3,outer". In
// AMissingNameIsTheEnclosingScopes, zz becomes a global 5 and the String gains nothing.
INSTANTIATE_TEST_SUITE_P(
        Table, WithObjects,
        ::testing::Values(
                WithObjectRow { "StringWrapperLength",
                                "var r; with (new String('abc')) { r = length; }", "3", 40 },
                WithObjectRow { "StringValueLength", "var r; with ('abcd') r = length;", "4", 40 },
                WithObjectRow { "StringLengthStaysOnAssignment",
                                "var length = 'outer', r; with (new String('abc')) { length = 7; "
                                "r = length; } r += ',' + length;",
                                "3,outer", 40 },
                WithObjectRow { "StringLengthInAFunction",
                                "function f(s) { var n = 0; with (s) { n = length * 2; } return n; }"
                                " var r = f(new String('hello'));",
                                "10", 40 },
                WithObjectRow { "HostProperty", "var r; with (gauge) { r = speed + 2; }", "42", 40 },
                WithObjectRow { "HostPropertyAssigned",
                                "var r; with (gauge) { speed = 55; speed++; } r = typeof speed;",
                                "undefined", 56 },
                WithObjectRow { "PlainObjectEntryAssigned",
                                "var o = {a: 1}, r; with (o) { a = 2; } r = o.a;", "2", 40 },
                WithObjectRow { "ArrayLength", "var r; with ([7, 8, 9]) { r = length; }", "3", 40 },
                WithObjectRow { "AMissingNameIsTheEnclosingScopes",
                                "var r; with (new String('x')) { zz = 5; } r = zz + typeof "
                                "(new String('x')).zz;",
                                "5undefined", 40 }),
        [](const auto &info) { return std::string(info.param.name); });

// An index names an array's element, which sits in its element store, not in
// its table: a host that looks the name up in a scope chain holding the array
// reads and writes the element.
TEST_F(ESContextTest, AnIndexInTheScopeChainIsTheArraysElement)
{
    const ESValue values[] = { ESValue::fromNumber(7), ESValue::fromNumber(8) };
    ESObject *array = c().newArray(2, values);
    c().pushScope(array);
    ESValue value;
    // The text "1" has to be recognised as an index for the lookup to reach the second element, 8.
    EXPECT_EQ(c().lookupVariable(name("1"), &value), array);
    EXPECT_EQ(value.number, 8.0);
    c().assignVariable(name("0"), ESValue::fromNumber(70));
    c().popScope();
    EXPECT_EQ(c().getProperty(array, name("0")).number, 70.0);
    // The assignment must not also have created a global property called "0".
    EXPECT_TRUE(c().getProperty(c().globalObject(), name("0")).isUndefined());
}

TEST_F(ESContextTest, AHostsFalsePollStopsTheScriptItEvaluates)
{
    // The host stops the script at its 200th poll; the loop would otherwise
    // never end.
    class StopAfterPolls : public ESContext
    {
    public:
        // The first 199 polls answer true and the 200th answers false.
        bool poll() override { return ++polls < 200; }
        int polls = 0;
    };
    // The plain pointer is kept to read the counter later. The unique_ptr below owns the object,
    // so it is valid only as long as host is.
    auto *stopping = new StopAfterPolls;
    std::unique_ptr<ESContext> host(initializeContext(stopping));
    const ESCompletion done =
            host->evaluate(QStringLiteral("endless.js"), QStringLiteral("var i = 0; for (;;) i++;"));
    // Being stopped by the host counts as a normal end, not as a script error.
    EXPECT_EQ(done.type, ESCompletion::Normal);
    EXPECT_EQ(stopping->polls, 200) << "no poll after the one that said stop";
    const double reached = host->getProperty(host->globalObject(), name("i")).number;
    EXPECT_GT(reached, 0.0);
    // The loop has to poll at least once per round, so 200 polls cannot let i reach 200.
    EXPECT_LT(reached, 200.0);
}

} // namespace
