/*
 * Builds the new-folder dialog in its constructor and afterwards just hands back what its fields
 * hold. The name field sits directly in the main frame, while the dynamic folder settings go into
 * the content frame of the dialog's disclosure panel. The getters read the widgets at the time of
 * the call and check nothing, so a caller must be ready for empty texts and must read them while
 * the dialog still exists.
 */
#include "projectwindow/newfolderdialog.h"

#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/fileselectorcombobox.h"
#include "gui/fontscale.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label becomes the edit's buddy, so the mnemonic marked by "&" in its text moves the focus to
// the edit. Both widgets are children of parent, which deletes them; the returned pointer is
// borrowed.
ZorvanLineEdit *addLabelledEdit(QWidget *parent, QVBoxLayout *layout, const QString &label,
                                const char *name, const QString &hint)
{
    auto *text = new QLabel(label, parent);
    auto *edit = new ZorvanLineEdit(parent, name);
    edit->setHintText(hint);
    text->setBuddy(edit);
    layout->addWidget(text);
    layout->addWidget(edit);
    return edit;
}

} // namespace

NewFolderDialog::NewFolderDialog(QWidget *parent)
    : ZorvanDialog(parent, "NewFolderDialog", true, "New Folder Dialog", QSize(400, 100))
{
    setMinimumSize(scaledToFont(QSize(400, 100), this));
    setWindowTitle(QStringLiteral("New Folder"));
    createHeader(QStringLiteral("Create new project folder"));
    // With SetFixedSize the layout holds its widget at the size hint, so the size follows the
    // content when the options panel opens or closes.
    mainLayout()->setSizeConstraint(QLayout::SetFixedSize);

    auto *content = new QVBoxLayout(mainFrame());
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(3);
    auto *nameLabel = new QLabel(QStringLiteral("Folder &Name:"), mainFrame());
    m_name = new ZorvanLineEdit(mainFrame(), "NewFolderNameFilter:flat");
    m_name->setText(QStringLiteral("New Folder"));
    // Selected as a whole, so that with the focus set at the end of the constructor the first key
    // typed replaces the default name.
    m_name->selectAll();
    nameLabel->setBuddy(m_name);
    content->addWidget(nameLabel);
    content->addWidget(m_name);
    content->addSpacing(10);

    DisclosurePanel *panel = extension();
    panel->header()->setText(QStringLiteral("Dynamic Folder Options:"));
    content->addWidget(panel);
    QWidget *options = panel->contentFrame();
    QVBoxLayout *layout = panel->contentLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(4);
    auto *sourceLabel = new QLabel(QStringLiteral("&Source folder:"), options);
    m_sourceFolder = new FileSelectorComboBox(1, options, "NewDynamicFolderDir:flat");
    m_sourceFolder->lineEdit()->setHintText(QStringLiteral("Where to find the files"));
    sourceLabel->setBuddy(m_sourceFolder);
    layout->addWidget(sourceLabel);
    layout->addWidget(m_sourceFolder);
    layout->addSpacing(6);
    m_filter = addLabelledEdit(options, layout, QStringLiteral("&Filter specification:"),
                               "NewDynamicFolderFilter:flat", QStringLiteral("Example: *.c;*.cpp"));
    layout->addSpacing(6);
    m_exclude = addLabelledEdit(options, layout, QStringLiteral("&Exclude specification:"),
                                "DynamicFolderEditorFilter:flat",
                                QStringLiteral("Example: subdirectory;file*.c"));
    layout->addSpacing(7);
    m_recurse = new QCheckBox(QStringLiteral("&Recurse into subdirectories"), options);
    layout->addWidget(m_recurse);

    buttonFrame(false);
    // Each code joins a button with its flags: OK is the default button and accepts, Cancel
    // answers Escape and rejects. No further connections are made here for closing the dialog.
    createButtons(int(Ok) | DefaultButton | AcceptOnClick, int(Cancel) | EscapeButton | RejectOnClick);
    m_name->setFocus();
}

QString NewFolderDialog::folderName() const
{
    return m_name->text();
}

QString NewFolderDialog::sourceFolder() const
{
    return m_sourceFolder->text();
}

QString NewFolderDialog::filter() const
{
    return m_filter->text();
}

QString NewFolderDialog::exclude() const
{
    return m_exclude->text();
}

bool NewFolderDialog::recurse() const
{
    return m_recurse->isChecked();
}
