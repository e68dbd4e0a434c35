/*
 * Builds a form row for each accepted property value and writes an edited text back when editing
 * finishes.
 */
#include "gui/environmentpropertyoptionswidget.h"

#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QFormLayout>
#include <QLineEdit>

EnvironmentPropertyOptionsWidget::EnvironmentPropertyOptionsWidget(
        QWidget *parent, const QString &name, const QList<PropertyValue *> &values,
        const QString &group)
    : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QFormLayout(this);
    for (PropertyValue *value : values) {
        const PropertyClass *cls = value->propertyClass();
        // When a group is asked for, a value without a class is left out, as its group is unknown.
        if (!group.isEmpty() && (!cls || cls->group() != group))
            continue;
        QString label = cls ? cls->shortText() : QString();
        if (label.isEmpty() && cls)
            label = cls->name();
        auto *edit = new QLineEdit(value->value(), this);
        edit->setReadOnly(value->isReadOnly());
        connect(edit, &QLineEdit::editingFinished, this, [edit, value] {
            // editingFinished also comes when the field merely loses focus, so an unchanged text
            // is not written again.
            if (edit->text() != value->value())
                value->setValue(edit->text());
        });
        layout->addRow(label, edit);
        m_edits << edit;
    }
}
