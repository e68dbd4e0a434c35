// Script objects: the object record with its linear property table, the
// function record, the per-kind class that implements property access and
// native functions, and the descriptor of a native function. Objects come
// from the context's pool and go back to it when the context's collector
// finds that nothing reaches them.
#pragma once

#include "script/esvalue.h"

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class ESClass;
struct ESPropertyIndex;
struct ESCode;
class ESContext;

struct PropertyEntry
{
    enum Flag : quint32 {
        ReadOnly = 1,
        DontEnum = 2,
        DontDelete = 4,
        // Marks the variable templates of parameters in code units.
        Parameter = 8,
    };

    PropertyEntry() = default;
    PropertyEntry(ESAtom *entryName, quint32 entryFlags, const ESValue &entryValue,
                  quint32 mark = 0)
        : name(entryName), flags(entryFlags), elementMark(mark), value(entryValue)
    {
    }

    ESAtom *name = nullptr; // null in an entry emptied by deletion
    quint32 flags = 0;
    // In an array's table: how many slots its element store had when the
    // entry was added. Enumeration lists the store's elements below the mark
    // before the entry, so names come out in the order they were added.
    quint32 elementMark = 0;
    ESValue value;
};

static_assert(sizeof(PropertyEntry) == 32, "the element mark fills the padding");

struct ESCodeGroup;

// A counted hold on the function templates of one compiled text (defined
// with the code unit). Nothing in a context is shared between threads, so
// the count is a plain integer: a closure is made and freed without an
// atomic operation.
class ESCodeGroupHold
{
public:
    ESCodeGroupHold() = default;
    explicit ESCodeGroupHold(ESCodeGroup *group) : m_group(group) { acquire(); }
    ESCodeGroupHold(const ESCodeGroupHold &other) : m_group(other.m_group) { acquire(); }
    ESCodeGroupHold(ESCodeGroupHold &&other) noexcept : m_group(other.m_group) { other.m_group = nullptr; }
    ESCodeGroupHold &operator=(ESCodeGroupHold other) noexcept
    {
        std::swap(m_group, other.m_group);
        return *this;
    }
    ~ESCodeGroupHold() { release(); }

    ESCodeGroup *get() const { return m_group; }
    explicit operator bool() const { return m_group != nullptr; }

private:
    void acquire();
    void release();
    ESCodeGroup *m_group = nullptr;
};

// The call and construct record of a function object. A builtin has no code
// and no scope. The record belongs to one function object and owns its code
// unit, unless the unit is a function template it shares (a closure runs its
// template, which no one changes once compiled); both go when that object is
// collected, or with the context.
struct ESFunction
{
    int parameterCount = 0;
    int localCount = 0;
    ESCode *code = nullptr;
    ESObject *scope = nullptr; // the scope chain captured when the function was made
    // Held when the code is a template of a compiled text, which its group
    // owns: the hold keeps the group, and the record does not free the code.
    ESCodeGroupHold sharedTemplates;
};

struct ESObject
{
    ESObject *prototype = nullptr; // in scope-chain cells: the next cell
    ESValue value; // internal value (wrapped primitive, time value, display name, scope object)
    ESFunction *call = nullptr; // present exactly when the object is callable
    ESFunction *construct = nullptr; // present when new may be used; usually == call
    ESClass *cls = nullptr;
    std::vector<PropertyEntry> properties; // own properties in insertion order
    // An array's elements 0, 1, 2, ... by index, beside the table; a hole
    // marks an absent one. An index is in the store or in the table, never
    // both. Only appends at the store's end fill it, and only while no table
    // entry was added at a later store size (elementFloor): the store's
    // order is then both index and insertion order.
    std::vector<ESValue> elements;
    quint32 elementFloor = 0;
    // Set once the table has held an entry named by an index.
    bool elementsInTable = false;
    // The collector's state: reached in the running mark phase, taken from
    // the pool (false while on the free list), and made while the context was
    // set up. Set-up records stay for the context's life: the native classes
    // keep some of them (an error kind's constructor and prototype) in C++
    // members, which a script may unlink from the global object.
    bool marked = false;
    bool inUse = false;
    bool permanent = false;
    int builtinId = -1;
    ESObject *nextFree = nullptr;

    // Tables longer than this get a hash from atom to slot beside them, so
    // that objects used as dictionaries and arrays with many elements find a
    // named entry without walking the table.
    static constexpr size_t linearSearchLimit = 16;

    ESObject();
    ~ESObject();
    ESObject(const ESObject &) = delete;
    ESObject &operator=(const ESObject &) = delete;

    // The own entry of that name, or null. By identity; the first entry of
    // the name when a table holds it twice (parameters named alike).
    PropertyEntry *findOwnProperty(const ESAtom *name)
    {
        const int i = propertyIndex(name);
        return i < 0 ? nullptr : &properties[size_t(i)];
    }
    // Index of the own entry of that name, or -1.
    int propertyIndex(const ESAtom *name) const
    {
        const size_t n = properties.size();
        if (n > linearSearchLimit && name)
            return indexedPropertyIndex(name);
        for (size_t i = 0; i < n; ++i) {
            if (properties[i].name == name)
                return int(i);
        }
        return -1;
    }
    // Appends an entry without looking for an existing one. A table starts
    // with room for 2 entries and doubles: most objects have a few
    // properties (an array its length alone, a point two), and a fixed
    // first step of 50 entries (1.6 KB) made every small object that large;
    // one of 4 held 64 bytes unused in each of those. The 2-entry block a
    // table of 3 or 4 leaves is taken again by the next object's first
    // entry. Doubling keeps a dictionary's appends linear.
    PropertyEntry &appendProperty(ESAtom *name, quint32 flags, const ESValue &value)
    {
        if (properties.size() == properties.capacity())
            properties.reserve(std::max<size_t>(2, properties.size() * 2));
        const quint32 mark = quint32(elements.size());
        elementFloor = std::max(elementFloor, mark);
        if (name && name->elementIndex >= 0)
            elementsInTable = true;
        properties.push_back(PropertyEntry{name, flags, value, mark});
        return properties.back();
    }
    // The element store's slot of that index, or null when the store has
    // none there (past its end, or a hole).
    ESValue *ownElement(qint64 index)
    {
        if (index < 0 || quint64(index) >= elements.size())
            return nullptr;
        ESValue *slot = &elements[size_t(index)];
        return slot->isHole() ? nullptr : slot;
    }
    // Empties a slot of the store; holes at its end are dropped.
    void removeElement(size_t index)
    {
        elements[index] = ESValue::hole();
        while (!elements.empty() && elements.back().isHole())
            elements.pop_back();
    }
    // Drops emptied entries from the end of the table. Entries are otherwise
    // only appended or emptied in place; the name index relies on that.
    void trimEmptiedEntries();
    // Restores the state of a fresh record from the pool.
    void reset();

private:
    int indexedPropertyIndex(const ESAtom *name) const;

    // Built on the first lookup in a long table; entries appended since the
    // last lookup are entered on the next one, emptied entries are noticed
    // when their slot no longer holds the name.
    mutable std::unique_ptr<ESPropertyIndex> m_nameIndex;
};

// Behaviour shared by all objects of one kind. Virtual operations in slot
// order; callers always go through the object's own class.
class ESClass
{
public:
    explicit ESClass(const char *name) : m_name(name) {}
    virtual ~ESClass();

    // Searches the object and its prototype chain (the prototypes' tables are
    // read directly); undefined when absent.
    virtual void getProperty(ESValue *result, ESContext *context, ESObject *object, ESAtom *name);
    // Stores into the object's own table: a ReadOnly entry keeps its value,
    // a missing one is appended with flags 0.
    virtual void putProperty(ESContext *context, ESObject *object, ESAtom *name,
                             const ESValue &value);
    // The base class deletes nothing and answers false.
    virtual bool deleteProperty(ESContext *context, ESObject *object, ESAtom *name);
    // Runs the builtin numbered function->builtinId; the result goes into
    // arguments[0] (argumentCount is at least the builtin's parameter count).
    virtual void callBuiltin(ESContext *context, ESObject *function, ESObject *thisObject,
                             int argumentCount, ESValue *arguments);
    // Runs the builtin constructor; null when it makes no object.
    virtual ESObject *constructBuiltin(ESContext *context, ESObject *function,
                                       int argumentCount, const ESValue *arguments);
    // Stores a plain object on the global object under the class name.
    virtual ESObject *installClass(ESContext *context);

    const char *name() const { return m_name; }

private:
    const char *m_name;
};

// Activation objects: the parameters and locals of functions whose variables
// are reached by name. Base behaviour only.
class ESActivation : public ESClass
{
public:
    ESActivation() : ESClass("activation") {}
    ~ESActivation() override;
};

// The descriptor of a native function or constructor.
struct ESBuiltinMethod
{
    ESAtom *name = nullptr;
    ESAtom *displayName = nullptr;
    int argumentCount = 0;
    int builtinId = 0;
    int constructorFlag = 0; // 1 for constructors; informational
    const char *help = nullptr;
};

ESBuiltinMethod *makeBuiltinMethod(ESBuiltinMethod *method, const char *name,
                                   const char *displayName, int argumentCount,
                                   int constructorFlag, int builtinId, const char *help = nullptr);
