#include "projectwindow/propertyacceptorinterface.h"

#include "project/propertyclass.h"
#include "project/propertyvalue.h"
#include "projectwindow/booleancheckboxpropertyacceptor.h"
#include "projectwindow/integerspinboxpropertyacceptor.h"
#include "projectwindow/stringcomboboxpropertyacceptor.h"
#include "projectwindow/stringlineeditpropertyacceptor.h"

#include <QWidget>

int acceptPropertyAcceptors(QWidget *root)
{
    int count = 0;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(widget)) {
            acceptor->accept();
            ++count;
        }
    }
    return count;
}

QWidget *createPropertyAcceptor(QWidget *parent, PropertyValue *value)
{
    const PropertyClass *propertyClass = value ? value->propertyClass() : nullptr;
    if (!propertyClass)
        return nullptr;
    switch (propertyClass->type()) {
    case PropertyClass::Boolean:
        return new BooleanCheckBoxPropertyAcceptor(propertyClass->shortText(), parent, value);
    case PropertyClass::Integer:
    case PropertyClass::HexInteger:
    case PropertyClass::BoundedInteger:
        return new IntegerSpinBoxPropertyAcceptor(parent, value);
    case PropertyClass::Text:
    case PropertyClass::ExistingFile:
    case PropertyClass::ExistingFileAlternative:
    case PropertyClass::AccumulatingList:
    case PropertyClass::Directory:
    case PropertyClass::PlainText:
        return new StringLineEditPropertyAcceptor(parent, value);
    case PropertyClass::Enumeration:
        if (!propertyClass->enumerates().isEmpty())
            return new StringComboBoxPropertyAcceptor(parent, value);
        return nullptr;
    default:
        return nullptr;
    }
}
