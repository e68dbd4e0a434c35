// An object's stored Qt properties as the attributes of an XML element named
// after its class, and back: how the session file keeps the main window's
// settings and its open-editor records.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

class QDomDocument;
class QDomNode;
class QDomElement;
class QObject;

// A value's text form: "true" or "false" for a boolean, a string list's
// entries joined by line feeds, the ordinary text of anything else.
QString propertyToText(const QVariant &value);
// The value of that type from its text form: a boolean is true only for
// exactly "true"; a string list is split at line feeds (the empty text is
// the empty list); other types convert as Qt does, a failed conversion
// giving the type's null value.
QVariant variantFromText(const QString &text, QMetaType type);
// Appends an element named after the object's class under the parent, with
// one attribute per stored property that the named class or a class derived
// from it declares (all of them when no class of the object's chain has that
// name). Always true.
bool writeStoredProperties(QDomDocument &document, QDomNode &parent, const QObject *object,
                           const char *declaringClass);
// Sets every stored property (inherited ones too) whose attribute the
// element has; false, changing nothing, when the element is not named after
// the object's class.
bool restoreObjectProperties(const QDomElement &element, QObject *object);
