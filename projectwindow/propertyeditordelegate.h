// Opens the editor of one property value from a signal and stores the
// result when the user confirms, for code that holds a value but no row.
#pragma once

#include <QObject>

class PropertyValue;

class PropertyEditorDelegate : public QObject
{
    Q_OBJECT
public:
    explicit PropertyEditorDelegate(PropertyValue *value, QObject *parent = nullptr)
        : QObject(parent), m_value(value)
    {
    }

    PropertyValue *propertyValue() const { return m_value; }

public slots:
    void editProperty();

private:
    PropertyValue *m_value; // not owned
};
