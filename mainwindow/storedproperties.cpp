/*
 * Carries an object's stored properties to and from one XML element through Qt's meta-object
 * system. writeStoredProperties walks the property indices and turns each value into text with
 * propertyToText. restoreObjectProperties walks them again, finds the attributes by property name
 * and rebuilds the values with variantFromText, so the order of attributes does not matter and a
 * property without an attribute keeps its value.
 */
#include "mainwindow/storedproperties.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>

QString propertyToText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char('\n'));
    default:
        return value.toString();
    }
}

QVariant variantFromText(const QString &text, QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(text == QLatin1String("true"));
    case QMetaType::QStringList:
        return QVariant(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    default: {
        QVariant value(text);
        // For an int, "12" becomes 12, while "abc" fails to convert and gives 0.
        if (!value.convert(type))
            return QVariant(type);
        return value;
    }
    }
}

bool writeStoredProperties(QDomDocument &document, QDomNode &parent, const QObject *object,
                           const char *declaringClass)
{
    const QMetaObject *meta = object->metaObject();
    // Properties of the declaring class's bases are left out; without it in
    // the chain every property is written.
    int first = 0;
    // propertyOffset is the number of properties the bases declare: with 3 of them inherited,
    // writing starts at index 3.
    for (const QMetaObject *cls = meta; cls; cls = cls->superClass()) {
        if (qstrcmp(cls->className(), declaringClass) == 0) {
            first = cls->propertyOffset();
            break;
        }
    }
    QDomElement element = document.createElement(QString::fromLatin1(meta->className()));
    for (int i = first; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored() || !property.isReadable())
            continue;
        element.setAttribute(QString::fromLatin1(property.name()),
                             propertyToText(property.read(object)));
    }
    parent.appendChild(element);
    return true;
}

bool restoreObjectProperties(const QDomElement &element, QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    if (element.tagName() != QLatin1String(meta->className()))
        return false;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (!property.isStored() || !property.isWritable() || !element.hasAttribute(name))
            continue;
        // The value held now supplies the type to convert to, so the text is read as the kind of
        // value the property currently contains.
        const QVariant current = property.read(object);
        property.write(object, variantFromText(element.attribute(name), current.metaType()));
    }
    return true;
}
