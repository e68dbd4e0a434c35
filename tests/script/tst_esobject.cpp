// Object records, property tables with their attributes, prototype chains,
// the object pool and native function descriptors.
#include "script/escontext.h"

#include "common/heapbytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Gives each test a new context. Tests take their object records from it and never delete them;
// the unique_ptr destroys the context when the fixture goes.
class ESObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { m_context.reset(initializeContext(nullptr)); }
    ESContext &c() { return *m_context; }
    // An object with the prototype and class of an ordinary script object, unlike a bare
    // allocateObject() record, whose prototype is null.
    ESObject *plainObject() { return c().newObject(c().objectPrototype(), c().objectClass()); }
    // Interning gives one atom per text, so the tests can compare names by pointer.
    static ESAtom *name(const char *text) { return internName(QString::fromLatin1(text)); }

    std::unique_ptr<ESContext> m_context;
};

TEST_F(ESObjectTest, FreshObjectsAreEmpty)
{
    ESObject *o = c().allocateObject();
    EXPECT_EQ(o->prototype, nullptr);
    EXPECT_TRUE(o->value.isUndefined());
    EXPECT_EQ(o->call, nullptr);
    EXPECT_EQ(o->construct, nullptr);
    EXPECT_TRUE(o->properties.empty());
    // Builtin ids may be 0, as for the constructor defined further down, so -1 is what marks a
    // record without one.
    EXPECT_EQ(o->builtinId, -1);
}

TEST_F(ESObjectTest, PoolHandsOutDistinctRecords)
{
    std::set<ESObject *> seen;
    // insert() reports false for a pointer already in the set, so a record handed out twice fails
    // here.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(seen.insert(c().allocateObject()).second);
}

TEST_F(ESObjectTest, InheritedReadsAndOwnWrites)
{
    ESObject *proto = plainObject();
    ESObject *o = c().newObject(proto, c().objectClass());
    c().putProperty(proto, name("shared"), ESValue::fromNumber(1));
    EXPECT_EQ(c().getProperty(o, name("shared")).number, 1.0);
    EXPECT_TRUE(c().hasProperty(o, name("shared")));
    EXPECT_FALSE(c().hasOwnProperty(o, name("shared")));

    // The write does not climb the chain: it adds an entry to o that hides the prototype's, which
    // keeps its 1.
    c().putProperty(o, name("shared"), ESValue::fromNumber(2));
    EXPECT_EQ(c().getProperty(o, name("shared")).number, 2.0);
    EXPECT_EQ(c().getProperty(proto, name("shared")).number, 1.0);
    EXPECT_TRUE(c().getProperty(o, name("missing")).isUndefined());
}

TEST_F(ESObjectTest, ReadOnlyWritesAreIgnored)
{
    ESObject *o = plainObject();
    // appendProperty sets the flags directly, which putProperty has no argument for.
    o->appendProperty(name("fixed"), PropertyEntry::ReadOnly, ESValue::fromNumber(7));
    c().putProperty(o, name("fixed"), ESValue::fromNumber(8));
    EXPECT_EQ(c().getProperty(o, name("fixed")).number, 7.0);
    // The refused write must not add a second entry under the same name either.
    EXPECT_EQ(o->properties.size(), 1u);
}

// deleteProperty answers false only for an entry that exists and is marked DontDelete; a name that
// was never there counts as deleted.
TEST_F(ESObjectTest, DeleteAnswers)
{
    ESObject *o = plainObject();
    o->appendProperty(name("kept"), PropertyEntry::DontDelete, ESValue::fromNumber(1));
    c().putProperty(o, name("gone"), ESValue::fromNumber(2));
    EXPECT_TRUE(c().deleteProperty(o, name("missing")));
    EXPECT_FALSE(c().deleteProperty(o, name("kept")));
    EXPECT_TRUE(c().hasOwnProperty(o, name("kept")));
    EXPECT_TRUE(c().deleteProperty(o, name("gone")));
    EXPECT_FALSE(c().hasOwnProperty(o, name("gone")));
    EXPECT_TRUE(c().getProperty(o, name("gone")).isUndefined());
}

// Deleting empties an entry in place, so later entries keep their index. With a and b stored,
// deleting and adding a again gives {empty, b, a}: size() is 3 for two properties, and code that
// walks the table must expect a null name.
TEST_F(ESObjectTest, DeleteThenAddAppendsBehindTheEmptiedEntry)
{
    ESObject *o = plainObject();
    c().putProperty(o, name("a"), ESValue::fromNumber(1));
    c().putProperty(o, name("b"), ESValue::fromNumber(2));
    ASSERT_TRUE(c().deleteProperty(o, name("a")));
    c().putProperty(o, name("a"), ESValue::fromNumber(3));
    ASSERT_EQ(o->properties.size(), 3u);
    EXPECT_EQ(o->properties[0].name, nullptr);
    EXPECT_EQ(o->properties[0].flags, 0u);
    EXPECT_TRUE(o->properties[0].value.isUndefined());
    EXPECT_EQ(o->properties[1].name, name("b"));
    EXPECT_EQ(o->properties[2].name, name("a"));
    EXPECT_EQ(o->properties[2].value.number, 3.0);
}

TEST_F(ESObjectTest, DeleteByIndexUsesElementNames)
{
    ESObject *o = plainObject();
    c().putProperty(o, elementName(3), ESValue::fromNumber(1));
    // The index form must reach the same entry as the atom that elementName(3) makes.
    EXPECT_TRUE(c().deleteProperty(o, quint32(3)));
    EXPECT_FALSE(c().hasOwnProperty(o, elementName(3)));
}

TEST_F(ESObjectTest, EnumerableFlag)
{
    ESObject *o = plainObject();
    o->appendProperty(name("hidden"), PropertyEntry::DontEnum, ESValue());
    c().putProperty(o, name("shown"), ESValue());
    EXPECT_FALSE(c().isEnumerable(o, name("hidden")));
    EXPECT_TRUE(c().isEnumerable(o, name("shown")));
    EXPECT_FALSE(c().isEnumerable(o, name("absent")));
}

// Property tables take room by what they hold: most objects have a property
// or two, and a table that starts larger (a fixed first step of 50 entries
// made every small object 1.6 KB) holds that room unused in each; a table
// that grows keeps within twice its entries, and what it held before goes
// back to the heap. (Tables past the linear search's limit have a hash
// beside them, which this leaves out.)
TEST_F(ESObjectTest, TablesTakeTheRoomOfWhatTheyHold)
{
    constexpr int Objects = 2000;
    // At just over half the limit, the tables grow but still need no hash.
    constexpr int Many = int(ESObject::linearSearchLimit / 2) + 1;
    std::vector<ESAtom *> names;
    // Names and objects are made before the first measurement, so the differences below show the
    // tables alone.
    for (int i = 0; i < Many; ++i)
        names.push_back(name(QByteArray("p" + QByteArray::number(i)).constData()));
    std::vector<ESObject *> objects;
    for (int i = 0; i < Objects; ++i)
        objects.push_back(plainObject());
    // One entry's room, and the allocator's word and rounding per table.
    const qint64 entry = qint64(sizeof(PropertyEntry));
    constexpr qint64 PerBlock = 16;

    qint64 before = testsupport::heapBytesInUse();
    for (ESObject *object : objects)
        c().putProperty(object, names[0], ESValue::fromNumber(1));
    const qint64 onePerObject = (testsupport::heapBytesInUse() - before) / Objects;
    // At most one entry's room unused.
    EXPECT_LE(onePerObject, 2 * entry + PerBlock);
    EXPECT_GE(onePerObject, entry) << "the heap measure saw no table";

    before = testsupport::heapBytesInUse();
    for (ESObject *object : objects) {
        // Starts at 1 because each object already holds names[0].
        for (int i = 1; i < Many; ++i)
            c().putProperty(object, names[size_t(i)], ESValue::fromNumber(i));
    }
    // The second measurement starts with the one-entry tables in place and sees only the change
    // from them. Adding their room back gives the full size of the grown table, provided the old
    // one was freed.
    const qint64 manyPerObject = (testsupport::heapBytesInUse() - before) / Objects + onePerObject;
    EXPECT_LE(manyPerObject, 2 * Many * entry + PerBlock);
    EXPECT_EQ(c().getProperty(objects.back(), names.back()).number, double(Many - 1));
}

// A primitive gets a wrapper of its class, an object comes back as the same record, and null or no
// argument gives a new plain object.
TEST_F(ESObjectTest, ConstructObject)
{
    const ESValue five = ESValue::fromNumber(5);
    ESObject *n = c().constructObject(1, &five);
    EXPECT_EQ(n->cls, c().numberClass());
    EXPECT_EQ(n->value.number, 5.0);

    ESObject *o = plainObject();
    const ESValue object = ESValue::fromObject(o);
    EXPECT_EQ(c().constructObject(1, &object), o);

    const ESValue null = ESValue::null();
    ESObject *fresh = c().constructObject(1, &null);
    EXPECT_EQ(fresh->prototype, c().objectPrototype());
    EXPECT_EQ(fresh->cls, c().objectClass());
    EXPECT_EQ(c().constructObject(0, nullptr)->cls, c().objectClass());
}

TEST_F(ESObjectTest, NewArrayStoresLengthAndItsElementStore)
{
    const ESValue values[2] = {ESValue::fromNumber(10), ESValue::fromNumber(20)};
    ESObject *a = c().newArray(2, values);
    EXPECT_TRUE(c().isArray(ESValue::fromObject(a)));
    EXPECT_EQ(a->prototype, c().arrayPrototype());
    // Only length sits in the property table. Elements live in their own store, yet getProperty
    // still finds them by element name.
    ASSERT_EQ(a->properties.size(), 1u);
    EXPECT_EQ(a->properties[0].name, atomLength);
    ASSERT_EQ(a->elements.size(), 2u);
    EXPECT_EQ(c().getProperty(a, elementName(1)).number, 20.0);

    // Starts at -1 so that both the 2 and the 0 expected below prove that the call wrote it.
    int count = -1;
    std::unique_ptr<qint32[]> ints = c().toIntArray(ESValue::fromObject(a), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ints[0], 10);
    EXPECT_EQ(ints[1], 20);
    // An empty array gives a null pointer with count 0, so callers must go by the count. A plain
    // object raises an error instead.
    EXPECT_EQ(c().toIntArray(ESValue::fromObject(c().newArray(0, nullptr)), &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_THROW(c().toIntArray(ESValue::fromObject(plainObject()), &count), ESException);
}

// A class whose builtin 1 answers its argument count and this object.
class RecordingClass : public ESClass
{
public:
    RecordingClass() : ESClass("Recording") {}
    // arguments[0] doubles as the result slot. The answer packs id and count into one number:
    // builtin 1 with 2 arguments gives 1 * 100 + 2 = 102.
    void callBuiltin(ESContext *, ESObject *function, ESObject *thisObject, int argumentCount,
                     ESValue *arguments) override
    {
        lastThis = thisObject;
        lastCount = argumentCount;
        arguments[0] = ESValue::fromNumber(function->builtinId * 100 + argumentCount);
    }
    ESObject *lastThis = nullptr;
    int lastCount = -1;
};

TEST_F(ESObjectTest, BuiltinMethodsAndConstructors)
{
    RecordingClass cls;
    ESBuiltinMethod method;
    // The 2 is the parameter count, which shows up as the function's length, and the 1 is the
    // builtin id.
    makeBuiltinMethod(&method, "probe", "Recording.prototype.probe", 2, 0, 1, "Answers things.");
    EXPECT_EQ(method.name, name("probe"));
    EXPECT_EQ(method.displayName, name("Recording.prototype.probe"));

    ESObject *target = plainObject();
    ESObject *f = c().defineBuiltinMethod(target, method, c().functionPrototype(), &cls);
    EXPECT_EQ(c().getProperty(target, name("probe")).object, f);
    EXPECT_EQ(f->prototype, c().functionPrototype());
    EXPECT_EQ(f->value.atom, method.displayName);
    EXPECT_EQ(f->builtinId, 1);
    EXPECT_NE(f->call, nullptr);
    EXPECT_EQ(f->construct, nullptr);
    EXPECT_EQ(c().getProperty(f, atomLength).number, 2.0);
    EXPECT_EQ(c().toString(c().getProperty(f, name("help"))), QStringLiteral("Answers things."));

    // Calls pad the arguments up to the parameter count.
    const ESValue one = ESValue::fromNumber(1);
    ESValue result;
    // A marker value: a native call must leave the caller's accumulator and stack top as they
    // were.
    c().accumulator() = ESValue::fromNumber(99);
    const int top = c().stackTop();
    c().callFunction(f, target, 1, &one, &result);
    // One argument was passed but two arrive, hence 102 and not 101.
    EXPECT_EQ(result.number, 102.0);
    EXPECT_EQ(cls.lastThis, target);
    EXPECT_EQ(cls.lastCount, 2);
    EXPECT_EQ(c().stackTop(), top);
    EXPECT_EQ(c().accumulator().number, 99.0);

    ESBuiltinMethod ctor;
    makeBuiltinMethod(&ctor, "Recording", "Recording", 1, 1, 0, nullptr);
    ESObject *proto = plainObject();
    ESObject *k = c().defineBuiltinConstructor(ctor, proto, &cls);
    // Calling and constructing share one entry point. The checks below cover the links: global
    // name to constructor, constructor to prototype and back.
    EXPECT_EQ(k->construct, k->call);
    EXPECT_EQ(c().getProperty(c().globalObject(), name("Recording")).object, k);
    EXPECT_EQ(c().getProperty(k, atomPrototype).object, proto);
    EXPECT_EQ(c().getProperty(proto, atomConstructor).object, k);
    // The help text was null, so no help property is made.
    EXPECT_FALSE(c().hasOwnProperty(k, name("help")));
}

// The global name comes from the text that RecordingClass hands to the ESClass constructor.
TEST_F(ESObjectTest, InstallClassStoresAPlainObject)
{
    RecordingClass cls;
    ESObject *o = cls.installClass(&c());
    EXPECT_EQ(o->prototype, c().objectPrototype());
    EXPECT_EQ(c().getProperty(c().globalObject(), name("Recording")).object, o);
}

} // namespace
