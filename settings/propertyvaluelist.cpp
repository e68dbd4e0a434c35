/*
 * Keeps pointers to property values, at most one per class as long as they come in through
 * appendUnique(), and deletes the marked ones at its end.
 */
#include "settings/propertyvaluelist.h"

#include "foundation/debugprint.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <algorithm>
#include <memory>

PropertyValueList::~PropertyValueList()
{
    // The flag is read from the object itself, so an owned value must be listed once only.
    for (PropertyValue *value : std::as_const(*this)) {
        if (value && value->ownedByList())
            std::unique_ptr<PropertyValue> owned(value);
    }
    clear();
}

void PropertyValueList::appendUnique(PropertyValue *value)
{
    if (!value || !value->propertyClass()) {
        // A caller's mistake, not the user's: told on the diagnostic channel.
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf("error", 0x1, "Bad property value in PropertyValueList::appendUnique");
        return;
    }
    // Classes are compared by address, not by name.
    const bool listed = std::any_of(cbegin(), cend(), [value](const PropertyValue *other) {
        return other && other->propertyClass() == value->propertyClass();
    });
    if (!listed)
        append(value);
}

void PropertyValueList::sortByClassName()
{
    // Equal names keep their order; null entries and values without a class sort first, under an
    // empty name.
    std::stable_sort(begin(), end(), [](const PropertyValue *a, const PropertyValue *b) {
        const QString left = a && a->propertyClass() ? a->propertyClass()->name() : QString();
        const QString right = b && b->propertyClass() ? b->propertyClass()->name() : QString();
        return left < right;
    });
}
