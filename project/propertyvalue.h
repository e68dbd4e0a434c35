// The value of one setting at one place. All values are text; the kinds
// differ only in where the text lives. Widgets handle every kind alike through
// these operations and the conversions below.
#pragma once

#include <QRect>
#include <QString>

class PropertyClass;

class PropertyValue
{
public:
    explicit PropertyValue(PropertyClass *propertyClass);
    virtual ~PropertyValue();

    PropertyValue(const PropertyValue &) = delete;
    PropertyValue &operator=(const PropertyValue &) = delete;

    PropertyClass *propertyClass() const { return m_propertyClass; }

    virtual QString description() const;
    virtual void setValue(const QString &text) = 0;
    virtual QString value() const = 0;

    void setToDefault();

    QString toString() const;
    // "left,top,width,height" in decimal; anything else is the null rectangle.
    QRect toRect() const;
    void setValue(const QRect &rect);
    // An empty value reads the class's default.
    bool toBool() const;
    // For Boolean and enumeration classes: the choice at that index.
    void setValue(int index);

private:
    PropertyClass *m_propertyClass; // not owned
};
