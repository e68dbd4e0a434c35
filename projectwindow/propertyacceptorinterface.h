// A widget (or list row) bound to one property value: it shows the value,
// shows it again when asked (after the value changed elsewhere) and writes
// its edited state back only when the page is applied. Pages and the options
// dialog find their acceptors by a dynamic cast to this interface.
#pragma once

class PropertyValue;
class QWidget;

class PropertyAcceptorInterface
{
public:
    explicit PropertyAcceptorInterface(PropertyValue *value) : m_propertyValue(value) { }
    virtual ~PropertyAcceptorInterface() = default;

    // Shows the bound value's current state again.
    virtual void refresh() = 0;
    // Stores the widget's state into the bound value.
    virtual void accept() = 0;

    PropertyValue *propertyValue() const { return m_propertyValue; }

protected:
    PropertyValue *m_propertyValue; // not owned; outlives the widget
};

// Applies every acceptor among the widget and its descendants; returns how
// many there were. A page that is cancelled simply never calls this.
int acceptPropertyAcceptors(QWidget *root);

