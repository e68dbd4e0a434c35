// The base of the dialogs that edit one property value: a heading "Set"
// with the property's short text, the scope of the value (element and
// configuration), the subclass's editing widgets, an optional list of the
// macros the value may use, OK and Cancel, and the property's description.
// The dialog never writes the value; PropertyValue::edit returns the edited
// text and the caller stores it.
#pragma once

#include "foundation/xml/macroexpander.h"
#include "gui/zorvandialog.h"

class DisclosureWidget;
class ProjectElement;
class ProjectPropertyValue;
class PropertyValue;
class QGridLayout;
class QLabel;
class QTextEdit;
class ZorvanFrame;

class PropertyEditor : public ZorvanDialog
{
    Q_OBJECT
public:
    // name: the object name, "PropertyEditorDialog" when null.
    // geometryName: where the geometry is remembered, under
    // "Environment/<name>/Geometry"; when null the value's class name
    // followed by "_property_editor_dialog".
    PropertyEditor(PropertyValue *value, QWidget *parent = nullptr, const char *name = nullptr,
                   const char *geometryName = nullptr);

    // Binds the dialog to a value (the base only stores it).
    virtual void setPropertyValue(PropertyValue *value);
    // The edited value as text.
    virtual QString editedValue() = 0;
    // Puts the subclass's widgets into the grid from the row on.
    virtual void createEditingWidget(QGridLayout *grid, int row);

    // Lays the dialog out; the subclass calls it once after construction.
    void buildDialog(bool withMacros);
    // The property's long text under the buttons; only with a value.
    void addDescription();

    PropertyValue *propertyValue() const { return m_value; }
    QWidget *editingWidget() const { return m_editingWidget; }
    QGridLayout *grid() const { return m_grid; }
    // The row the editing widgets start at: 2 below a project value's scope
    // lines, else 0.
    int firstEditingRow() const { return m_firstEditingRow; }
    // Null without a macro list.
    DisclosureWidget *macroDisclosure() const { return m_macroDisclosure; }
    QTextEdit *macroText() const { return m_macroText; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

    // "$(name)=value" lines in name order.
    static QString macroLines(const MacroMap &macros);

public slots:
    // Raises the height to the minimum size hint (after the macros show).
    void checkSize();

protected:
    // Caption, heading (at least 450 pixels wide) and the content frame on
    // the base colour; returns the frame.
    ZorvanFrame *prepareContent(const QString &caption, const QString &heading);

    PropertyValue *m_value; // not owned
    QWidget *m_editingWidget = nullptr;

private:
    QGridLayout *m_grid = nullptr;
    int m_firstEditingRow = 0;
    DisclosureWidget *m_macroDisclosure = nullptr;
    QTextEdit *m_macroText = nullptr;
    QLabel *m_descriptionLabel = nullptr;
};

// The macros a project value may use: the system macros, the global ones
// over them and the element's build macros for the value's configuration
// over those.
MacroMap propertyMacros(const ProjectPropertyValue *value);

// Makes the editor of a property type that has no built-in one (the serial
// port), not yet built; PropertyValue::edit builds its dialog without
// macros. The subsystem that owns the editor registers it.
using PropertyEditorCreator = PropertyEditor *(*)(PropertyValue *value, QWidget *parent);
// A null creator removes the type's.
void registerPropertyEditorCreator(int type, PropertyEditorCreator creator);
PropertyEditorCreator propertyEditorCreator(int type);
// The word for the element's kind ("Solution", "Project", ...); empty for
// none.
QString elementKindText(const ProjectElement *element);
