#include "script/esobject.h"

#include "script/escontext.h"

// Open addressing with linear probing over a power-of-two array of (atom,
// slot) pairs. Nothing is ever removed: a pair whose slot has been emptied or
// cut off reads as absent, and is overwritten when the name is added again.
struct ESPropertyIndex
{
    struct Bucket
    {
        const ESAtom *name = nullptr;
        int slot = -1;
    };
    std::vector<Bucket> buckets;
    size_t used = 0;
    size_t covered = 0; // table entries [0, covered) have been entered

    static size_t hashOf(const ESAtom *name, size_t mask)
    {
        // Atom indexes are dense and unique; a multiplicative hash spreads them.
        return size_t(quint32(name->index) * 0x9E3779B1u) & mask;
    }

    Bucket &bucketOf(const ESAtom *name)
    {
        const size_t mask = buckets.size() - 1;
        size_t i = hashOf(name, mask);
        while (buckets[i].name && buckets[i].name != name)
            i = (i + 1) & mask;
        return buckets[i];
    }

    void enter(const std::vector<PropertyEntry> &table, size_t slot)
    {
        const ESAtom *name = table[slot].name;
        if (!name)
            return;
        Bucket &bucket = bucketOf(name);
        if (!bucket.name) {
            bucket = {name, int(slot)};
            if (++used * 2 > buckets.size())
                rebuild(table, slot + 1, buckets.size() * 2);
            return;
        }
        // The first live entry of a name wins, as in a search in table order.
        const size_t old = size_t(bucket.slot);
        if (old >= slot || table[old].name != name)
            bucket.slot = int(slot);
    }

    void rebuild(const std::vector<PropertyEntry> &table, size_t count, size_t size)
    {
        buckets.assign(size, Bucket{});
        used = 0;
        for (size_t slot = 0; slot < count; ++slot) {
            const ESAtom *name = table[slot].name;
            if (!name)
                continue;
            Bucket &bucket = bucketOf(name);
            if (!bucket.name) {
                bucket = {name, int(slot)};
                ++used;
            }
        }
    }
};

ESObject::ESObject() = default;
ESObject::~ESObject() = default;

int ESObject::indexedPropertyIndex(const ESAtom *name) const
{
    const size_t n = properties.size();
    if (!m_nameIndex) {
        m_nameIndex = std::make_unique<ESPropertyIndex>();
        size_t size = 16;
        while (size < n * 2)
            size *= 2;
        m_nameIndex->rebuild(properties, n, size * 2);
        m_nameIndex->covered = n;
    }
    ESPropertyIndex &index = *m_nameIndex;
    while (index.covered < n)
        index.enter(properties, index.covered++);
    const ESPropertyIndex::Bucket &bucket = index.bucketOf(name);
    if (!bucket.name)
        return -1;
    const size_t slot = size_t(bucket.slot);
    return slot < n && properties[slot].name == name ? int(slot) : -1;
}

void ESObject::trimEmptiedEntries()
{
    while (!properties.empty() && !properties.back().name)
        properties.pop_back();
    if (m_nameIndex && m_nameIndex->covered > properties.size())
        m_nameIndex->covered = properties.size();
}

void ESObject::reset()
{
    prototype = nullptr;
    value = ESValue();
    call = nullptr;
    construct = nullptr;
    cls = nullptr;
    // A pooled record keeps room for a small object's table; a large table or
    // store goes, or one dictionary would hold its memory for good.
    if (properties.capacity() > 16)
        std::vector<PropertyEntry>().swap(properties);
    else
        properties.clear();
    if (elements.capacity() > 16)
        std::vector<ESValue>().swap(elements);
    else
        elements.clear();
    elementFloor = 0;
    elementsInTable = false;
    m_nameIndex.reset();
    builtinId = -1;
}

ESClass::~ESClass() = default;

void ESClass::getProperty(ESValue *result, ESContext *, ESObject *object, ESAtom *name)
{
    for (ESObject *o = object; o; o = o->prototype) {
        if (!o->elements.empty()) {
            if (const ESValue *element = o->ownElement(name->elementIndex)) {
                *result = *element;
                return;
            }
        }
        if (const PropertyEntry *entry = o->findOwnProperty(name)) {
            *result = entry->value;
            return;
        }
    }
    *result = ESValue();
}

void ESClass::putProperty(ESContext *, ESObject *object, ESAtom *name, const ESValue &value)
{
    if (PropertyEntry *entry = object->findOwnProperty(name)) {
        // Writes to read-only properties are ignored without an error, as
        // scripts of this language expect.
        if (!(entry->flags & PropertyEntry::ReadOnly))
            entry->value = value;
        return;
    }
    object->appendProperty(name, 0, value);
}

bool ESClass::deleteProperty(ESContext *, ESObject *, ESAtom *)
{
    return false;
}

void ESClass::callBuiltin(ESContext *, ESObject *, ESObject *, int, ESValue *arguments)
{
    arguments[0] = ESValue();
}

ESObject *ESClass::constructBuiltin(ESContext *, ESObject *, int, const ESValue *)
{
    return nullptr;
}

ESObject *ESClass::installClass(ESContext *context)
{
    ESObject *object = context->newObject(context->objectPrototype(), context->objectClass());
    context->putProperty(context->globalObject(), internName(QString::fromLatin1(name())),
                         ESValue::fromObject(object));
    return object;
}

ESActivation::~ESActivation() = default;

ESBuiltinMethod *makeBuiltinMethod(ESBuiltinMethod *method, const char *name,
                                   const char *displayName, int argumentCount,
                                   int constructorFlag, int builtinId, const char *help)
{
    method->name = internName(QString::fromLatin1(name));
    method->displayName = internName(QString::fromLatin1(displayName));
    method->argumentCount = argumentCount;
    method->constructorFlag = constructorFlag;
    method->builtinId = builtinId;
    method->help = help;
    return method;
}
