// A list of property values that deletes, when it goes, exactly the values
// marked ownedByList (environment options are never owned by a list).
#pragma once

#include <QList>

class PropertyValue;

class PropertyValueList : public QList<PropertyValue *>
{
public:
    PropertyValueList() = default;
    ~PropertyValueList();

    PropertyValueList(const PropertyValueList &) = delete;
    PropertyValueList &operator=(const PropertyValueList &) = delete;

    // Appends unless a value of the same class is already listed. A null
    // value, or one without a class, is refused (told on the error channel).
    void appendUnique(PropertyValue *value);
    // By class name, case-sensitive.
    void sortByClassName();
};
