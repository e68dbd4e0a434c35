/*
 * Loads a folder's four settings into widgets and, on OK, writes them straight to the project
 * instead of handing an edited text back to the caller. The constructor builds the widgets first
 * and then fills them through setPropertyValue, which can run again for another value. Both
 * loading and storing cast the value to DynamicFolderPropertyValue to reach its folder. Accepting
 * prefers the project window when the folder has a row there, and otherwise goes to the project
 * system.
 */
#include "projectwindow/dynamicfoldereditor.h"

#include "gui/widgethelpers.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "project/dynamicfolderpropertyvalue.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/propertyclass.h"
#include "projectwindow/filesystemlocationselectorcombobox.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

ZorvanLineEdit *describedLineEdit(QWidget *parent, const char *name, const QString &description)
{
    auto *edit = new ZorvanLineEdit(parent, name);
    edit->setHintText(description);
    edit->setHintWhileFocused(true);
    return edit;
}

} // namespace

DynamicFolderEditor::DynamicFolderEditor(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name)
{
    resize(sizeForAspect(font(), 90, Golden));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    ZorvanFrame *frame = prepareContent(QStringLiteral("Dynamic Folder"),
                                        QStringLiteral("Set Dynamic Folder Properties"));

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    // Pairs a label with its field as buddy, so the letter after the ampersand in the label text
    // moves the focus to the field. The spacing is the gap below the pair.
    const auto addLabelled = [&](const QString &text, QWidget *field, int spacing) {
        auto *label = new QLabel(text, frame);
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addSpacing(spacing);
    };
    m_folder = new FileSystemLocationSelectorComboBox(1, value, frame,
                                                      "DynamicFolderEditorDir:flat");
    m_folder->lineEdit()->setHintText(QStringLiteral("Where to find the files"));
    m_folder->lineEdit()->setHintWhileFocused(true);
    addLabelled(QStringLiteral("&Source folder:"), m_folder, 6);
    m_filter = describedLineEdit(frame, "DynamicFolderEditorFilter:flat",
                                 QStringLiteral("Example: *.c;*.cpp"));
    addLabelled(QStringLiteral("&Filter specification:"), m_filter, 6);
    m_exclude = describedLineEdit(frame, "DynamicFolderEditorFilter:flat",
                                  QStringLiteral("Example: subdirectory;*.o"));
    addLabelled(QStringLiteral("&Exclude specification:"), m_exclude, 7);
    m_recurse = new QCheckBox(QStringLiteral("&Recurse into subdirectories"), frame);
    layout->addWidget(m_recurse);
    layout->addStretch();
    m_editingWidget = m_folder;

    createButtons(AcceptOnClick | Ok, RejectOnClick | Cancel);
    // Runs last because it writes to all four widgets. The qualified name spells out that no
    // further override is reached from a constructor.
    DynamicFolderEditor::setPropertyValue(value);
}

void DynamicFolderEditor::setPropertyValue(PropertyValue *value)
{
    PropertyEditor::setPropertyValue(value);
    const auto *folderValue = dynamic_cast<const DynamicFolderPropertyValue *>(value);
    const ProjectElement *folder = folderValue ? folderValue->folder() : nullptr;
    // Every widget is reset here, so nothing from a previously shown folder stays visible when the
    // new value has no folder.
    if (!folder || !projectSystem) {
        m_folder->setText(QString());
        m_filter->clear();
        m_exclude->clear();
        m_recurse->setChecked(false);
        return;
    }
    // Goes from a role to its property class and reads the folder's property under that class's
    // name. A role without a class reads as empty text, which leaves its field blank or its box
    // unchecked.
    const auto own = [&](ProjectSystem::PropertyRole role) {
        const PropertyClass *cls = projectSystem->roleClass(role);
        return cls ? folder->property(cls->name()) : QString();
    };
    m_folder->setText(own(ProjectSystem::DynamicFolderPathRole));
    m_filter->setText(own(ProjectSystem::DynamicFolderFilterRole));
    // Only the exact text "Yes" checks the box; an empty or differently spelled setting counts as
    // off.
    m_recurse->setChecked(own(ProjectSystem::DynamicFolderRecurseRole) == QLatin1String("Yes"));
    m_exclude->setText(own(ProjectSystem::DynamicFolderExcludeRole));
}

QString DynamicFolderEditor::editedValue()
{
    return QStringLiteral("THIS_SHOULD_NOT_HAPPEN");
}

void DynamicFolderEditor::accept()
{
    const auto *folderValue = dynamic_cast<const DynamicFolderPropertyValue *>(m_value);
    // Without a folder nothing is stored, yet the dialog still closes.
    if (ProjectElement *folder = folderValue ? folderValue->folder() : nullptr) {
        const QString path = m_folder->text();
        auto *item = dynamic_cast<ProjectItem *>(folder->listItem);
        // The window's route needs the folder's list item. A folder with no such item, or a
        // program with no project window, is stored through the project system with the same four
        // settings.
        if (item && projectWindow)
            projectWindow->setDynamicFolder(item, path, m_filter->text(), m_recurse->isChecked(),
                                            m_exclude->text());
        else if (projectSystem)
            projectSystem->setDynamicFolder(folder, path, m_filter->text(),
                                            m_recurse->isChecked(), m_exclude->text());
    }
    // Rejected, so that the caller stores nothing; and the geometry is not
    // stored either (QDialog's reject, not the dialog base's).
    QDialog::reject();
}
