// The value of one setting at one place. All values are text; the kinds
// differ only in where the text lives. Widgets handle every kind alike through
// these operations and the conversions below.
#pragma once

#include <QActionGroup>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class PropertyClass;

class PropertyValue
{
public:
    // readOnly starts as the class's.
    explicit PropertyValue(PropertyClass *propertyClass);
    virtual ~PropertyValue();

    PropertyValue(const PropertyValue &) = delete;
    PropertyValue &operator=(const PropertyValue &) = delete;

    // A value of the same kind for the same class and place; the caller owns
    // it, except that an environment option answers itself (there is one
    // object per option).
    virtual PropertyValue *clone() const = 0;
    virtual bool isReadOnly() const { return m_readOnly; }
    // Not set at this place itself: a default or an inherited value.
    virtual bool isInherited() const { return true; }
    virtual QString description() const;
    virtual void setValue(const QString &text) = 0;
    virtual QString value() const = 0;

    PropertyClass *propertyClass() const { return m_propertyClass; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A PropertyValueList deletes the values that have this set.
    bool ownedByList() const { return m_ownedByList; }
    void setOwnedByList(bool owned) { m_ownedByList = owned; }

    void setToDefault();

    // An exclusive group of checkable actions, one per choice, that a menu can
    // show; made on first use and owned by the value. Null for classes that
    // are neither Boolean nor enumerations.
    QActionGroup *action();
    QActionGroup *existingAction() const { return m_action; }

    // Keeps the value as a most-recently-used list of at most ten entries.
    void addToHistory(const QString &text, bool force = false);

    QString toString() const;
    // An empty value reads the class's default.
    bool toBool() const;
    int toInt() const;
    // "left,top,width,height" in decimal; anything else is the null rectangle.
    QRect toRect() const;
    QFont toFont(const QFont &fallback = QFont()) const;
    QStringList toStringList(bool keepEmpty = false) const;

    // Runs the editor dialog of the value's type (the main window's own
    // editor for the class first) and gives its text; accepted when the
    // user confirmed. Nothing is stored: the caller stores the text. Types
    // without an editor return at once, not accepted, with a null text.
    // Defined with the editors in the project window, as this level has no
    // widgets.
    void edit(QString &text, bool &accepted);

    // Keeps literal texts away from the bool overload.
    void setValue(const char *text) { setValue(QString::fromUtf8(text)); }
    // Boolean and enumeration classes: the choice at that index; integer
    // classes: the number written as their type writes it.
    void setValue(int number);
    void setValue(bool on);
    void setValue(const QRect &rect);
    void setValue(const QStringList &items);

private:
    bool m_readOnly;
    bool m_ownedByList = false;
    PropertyClass *m_propertyClass; // not owned
    // Parented to the application, so it may already be gone at the end.
    QPointer<QActionGroup> m_action;
};

// The text of a hexadecimal integer: "0x" and lower-case digits, padded to
// the digits that the maximum needs (never cut).
QString formatHexValue(int value, int maximum);
