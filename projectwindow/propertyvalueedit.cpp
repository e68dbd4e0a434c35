// PropertyValue::edit: the property editor factory. It lives here because
// the editors are widgets and the value's own level has none.
#include "gui/colordialog.h"
#include "gui/fontdialog.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"
#include "projectwindow/enumerationeditor.h"
#include "projectwindow/extendedenumerationeditor.h"
#include "projectwindow/filesystemlocationeditor.h"
#include "projectwindow/integereditor.h"
#include "projectwindow/javascriptpropertyeditor.h"
#include "projectwindow/stringeditor.h"
#include "projectwindow/stringlistpropertyeditor.h"
#include "projectwindow/targetselectiondialog.h"

#include <memory>

namespace {

// Stands for no fixed colour. It is compared before a QColor is built, since it is not a colour
// name.
const QString automaticColour = QStringLiteral("Automatic");

// An empty value starts the dialog from the class's default. The result is the colour's name in
// #rrggbb form, so pure red is stored as "#ff0000". An invalid colour means the dialog was
// cancelled: accepted stays false, as edit set it, and the caller must ignore the text.
void editColour(PropertyValue *value, QString &text, bool &accepted)
{
    const PropertyClass *propertyClass = value->propertyClass();
    QString current = value->value();
    if (current.isEmpty())
        current = propertyClass->defaultValue();
    ColorDialogRequest request;
    if (current != automaticColour)
        request.initial = QColor(current);
    request.title = propertyClass->shortText();
    request.owner = mainWindow;
    const QColor chosen = runColorDialog(request);
    if (chosen.isValid()) {
        text = chosen.name();
        accepted = true;
    } else {
        text = automaticColour;
    }
}

void editFont(PropertyValue *value, QString &text, bool &accepted)
{
    const PropertyClass *propertyClass = value->propertyClass();
    // With neither a value nor a default there is no font to show, so the dialog keeps its own
    // initial choice.
    const bool hasFont = !value->value().isEmpty() || !propertyClass->defaultValue().isEmpty();
    QFont font = value->toFont();
    FontDialog dialog(propertyClass->type() == PropertyClass::FontAlternative, mainWindow);
    if (hasFont)
        dialog.setFont(font);
    dialog.setCaption(QStringLiteral("Select Font"));
    if (dialog.exec() == QDialog::Accepted) {
        font = dialog.selectedFont();
        accepted = true;
    }
    // The text is filled in after a cancel too, then with the font the dialog was opened for; only
    // accepted tells the two apart.
    text = font.toString();
}

} // namespace

// Runs the editor modally and returns the new text without storing it; the caller stores it, and
// only when accepted is true. Editors are looked for in order: the main window's own, the target
// device's dialog, then one by type. With no property class or no editor, the text stays empty and
// accepted false.
void PropertyValue::edit(QString &text, bool &accepted)
{
    accepted = false;
    text = QString();
    PropertyClass *propertyClass = m_propertyClass;
    if (!propertyClass)
        return;
    QWidget *parent = mainWindow;
    // The pointer takes ownership, so the main window must hand out a new editor for each call.
    // That editor gets no buildDialog call here.
    std::unique_ptr<PropertyEditor> editor(mainWindow ? mainWindow->propertyEditor(propertyClass)
                                                      : nullptr);
    // The target device is chosen from the installation's device list and
    // fills the device's properties from the probe library's database.
    if (!editor && propertyClass->name() == QLatin1String("arm_target_device_name")) {
        editor = std::make_unique<TargetSelectionDialog>(
            this, nullptr, QString(),
            TargetSelectionDialog::readDeviceList(TargetSelectionDialog::defaultDeviceListPath()),
            parent);
        editor->buildDialog(false);
    }
    // Reached with an editor already chosen, the switch is skipped, so the type matters only as
    // the last resort.
    if (!editor) {
        switch (propertyClass->type()) {
        case PropertyClass::Boolean:
        case PropertyClass::Enumeration:
            if (propertyClass->enumerateNotes().isEmpty())
                editor = std::make_unique<EnumerationEditor>(this, parent);
            else
                editor = std::make_unique<ExtendedEnumerationEditor>(this, parent);
            editor->buildDialog(false);
            break;
        case PropertyClass::Integer:
        case PropertyClass::BoundedInteger:
            editor = std::make_unique<IntegerEditor>(this, parent);
            editor->buildDialog(false);
            break;
        case PropertyClass::HexInteger:
        case PropertyClass::Text:
        case PropertyClass::LongText:
            editor = std::make_unique<StringEditor>(this, parent);
            break;
        case PropertyClass::ExistingFile:
        case PropertyClass::ExistingFileAlternative:
        case PropertyClass::Directory:
        case PropertyClass::NewFileName:
            editor = std::make_unique<FileSystemLocationEditor>(this, parent);
            editor->buildDialog(true);
            break;
        case PropertyClass::AccumulatingList:
            editor = std::make_unique<StringListPropertyEditor>(this, parent);
            editor->buildDialog(true);
            // Focus can be set only once buildDialog has run, as the editing widget is needed for
            // it.
            editor->editingWidget()->setFocus();
            break;
        case PropertyClass::Colour:
            // Colours and fonts have dialogs of their own that are no PropertyEditor, so these
            // cases fill both results themselves and return before the common ending.
            editColour(this, text, accepted);
            return;
        case PropertyClass::Font:
        case PropertyClass::FontAlternative:
            editFont(this, text, accepted);
            return;
        case PropertyClass::Script:
            editor = std::make_unique<JavaScriptPropertyEditor>(this, parent);
            editor->buildDialog(false);
            editor->editingWidget()->setFocus();
            break;
        default:
            // The serial port's editor belongs to the debugger's views, which
            // register it; without it the type is not edited.
            if (PropertyEditorCreator creator = propertyEditorCreator(propertyClass->type())) {
                // The creator's result is owned here as well, and it may be null, which ends like
                // a type without an editor.
                editor.reset(creator(this, parent));
                if (editor)
                    editor->buildDialog(false);
            }
            break;
        }
    }
    if (!editor)
        return;
    // Comes after buildDialog in the cases that call it, so the controls exist when the value is
    // loaded.
    editor->setPropertyValue(this);
    accepted = editor->exec() == QDialog::Accepted;
    // Read before the editor is destroyed on return, and read after a cancel too, so the text
    // alone does not mean a change.
    text = editor->editedValue();
}
