/*
 * Offers file templates, a name and a folder, and hands the resulting path to the chosen template.
 * The caller adds templates before exec(), which turns them into rows; m_rows then leads from a
 * row to its template for the description and for accept(). Edits pass through textChanged(),
 * which lets the name's validator decide whether OK is enabled.
 */
#include "projectwindow/newfiledialog.h"

#include "foundation/path.h"
#include "gui/filenamevalidator.h"
#include "gui/fileselectorcombobox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "project/projectsystem.h"
#include "projectwindow/newfiletemplate.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NewFileDialog::NewFileDialog(QWidget *parent, ProjectItem *row)
    : ZorvanDialog(parent, "NewFileDialog", true, "New File Dialog", QSize(600, 400))
    , m_row(row)
{
    setWindowTitle(QStringLiteral("New File"));
    ProjectElement *element = row ? row->element() : nullptr;
    createHeader(element ? QStringLiteral("New File in ") + ProjectSystem::elementName(element)
                         : QStringLiteral("New File"));
    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(5);
    auto *templatesLabel = new QLabel(QStringLiteral("&Templates:"), mainFrame());
    layout->addWidget(templatesLabel);
    m_list = new ZorvanListView(mainFrame(), "new-file-templates");
    m_list->addColumn(QString());
    m_list->header()->hide();
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setAllColumnsShowFocus(true);
    m_list->setRootIsDecorated(false);
    templatesLabel->setBuddy(m_list);
    layout->addWidget(m_list, 100);
    layout->addSpacing(5);
    m_description = new QLabel(mainFrame());
    m_description->setIndent(5);
    layout->addWidget(m_description);
    layout->addSpacing(15);
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    auto *nameLabel = new QLabel(QStringLiteral("&Name:  "), mainFrame());
    m_name = new ZorvanLineEdit(mainFrame(), "new-file-name-edit:flat");
    m_name->setPlaceholderText(QStringLiteral("Enter File Name"));
    // Owned by the line edit; textChanged() asks this same validator about OK.
    m_name->setValidator(new FileNameValidator(m_name));
    nameLabel->setBuddy(m_name);
    auto *locationLabel = new QLabel(QStringLiteral("&Location:  "), mainFrame());
    m_location = new FileSelectorComboBox(1, mainFrame(), "new-project-location:flat");
    m_location->lineEdit()->setPlaceholderText(QStringLiteral("Enter File Location"));
    locationLabel->setBuddy(m_location->lineEdit());
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(locationLabel, 1, 0);
    grid->addWidget(m_location, 1, 1);
    layout->addLayout(grid);
    layout->addSpacing(6);
    createButtons(int(Ok) | DefaultButton, int(Cancel) | EscapeButton);
    // The OK button is found by its code, so this does not depend on the order of the buttons. It
    // must follow createButtons(), and until it has run textChanged() has no button to set.
    for (int slot = 0; slot < buttonCount(); ++slot)
        if (buttonCode(slot) == Ok)
            m_ok = button(slot);

    connect(m_list, &Q3ListView::currentChanged, this, &NewFileDialog::currentChanged);
    connect(m_name, &QLineEdit::textChanged, this, &NewFileDialog::textChanged);
    connect(m_location->lineEdit(), &QLineEdit::textChanged, this, &NewFileDialog::textChanged);

    QString folder;
    ProjectElement *project = element ? element->nearest(ProjectElement::Project) : nullptr;
    // The row's element may itself be the project, in which case it is used directly.
    if (element && element->kind == ProjectElement::Project)
        project = element;
    // The starting folder is the project's common path, else the folder of the row's path, else
    // the configured projects folder. If none applies it stays empty.
    if (project)
        folder = project->getCommonPath();
    else if (row)
        folder = row->getPath().dirPath(true);
    else if (environmentSettings && environmentSettings->myProjectsFolder)
        folder = environmentSettings->myProjectsFolder->toString();
    m_location->setText(folder.isEmpty() ? folder : Path(folder).toString());
    // Called directly because setting an empty location on an empty edit signals no change, and OK
    // would keep its initial state.
    textChanged();
    m_name->setFocus(Qt::OtherFocusReason);
}

NewFileDialog::~NewFileDialog()
{
    // The templates belong to the caller; the rows go before the map.
    m_rows.clear();
    m_templates.clear();
}

void NewFileDialog::fillTemplates()
{
    m_list->clear();
    // The map is keyed by the rows that clear() has just deleted, so it is emptied along with the
    // list. This also lets the list be filled again.
    m_rows.clear();
    Q3ListViewItem *last = nullptr;
    Q3ListViewItem *preferred = nullptr;
    for (NewFileTemplate *fileTemplate : std::as_const(m_templates)) {
        // A template with a null category gets no row; an empty category that is not null does.
        if (fileTemplate->category().isNull())
            continue;
        // The name "C File" with the extension "c" reads "C File (.c)", the text looked for below.
        // Without an extension the name stands alone.
        const QString text = fileTemplate->extension().isEmpty()
            ? fileTemplate->name()
            : fileTemplate->name() + QStringLiteral(" (.") + fileTemplate->extension()
                + QLatin1Char(')');
        auto *row = new ZorvanListViewItem(m_list, last, text);
        const QPixmap icon = fileTemplate->icon();
        if (!icon.isNull())
            row->setPixmap(0, icon);
        m_rows.insert(row, fileTemplate);
        if (!preferred && text == QLatin1String("C File (.c)"))
            preferred = row;
        // Each new row is placed after the previous one, which keeps the order in which the
        // templates were added.
        last = row;
    }
    // Falls back to the first row. With no rows this is null, nothing is selected and
    // currentTemplate() answers null.
    if (!preferred)
        preferred = m_list->firstChild();
    if (preferred) {
        m_list->setCurrentItem(preferred);
        m_list->setSelected(preferred, true);
        // Called directly so that the description is set even if the list did not signal a change;
        // a second call merely sets the same text.
        currentChanged(preferred);
    }
}

int NewFileDialog::exec()
{
    fillTemplates();
    return ZorvanDialog::exec();
}

NewFileTemplate *NewFileDialog::currentTemplate() const
{
    // The map answers null for a row it does not hold, and also when no row is current.
    return m_rows.value(m_list->currentItem());
}

bool NewFileDialog::okEnabled() const
{
    return m_ok && m_ok->isEnabled();
}

void NewFileDialog::currentChanged(Q3ListViewItem *item)
{
    if (NewFileTemplate *fileTemplate = m_rows.value(item))
        m_description->setText(fileTemplate->description());
    textChanged();
}

void NewFileDialog::textChanged()
{
    QString text = m_name->text();
    // validate() takes the text and the position by reference and may alter them, so it works on
    // local copies and the edit stays as typed.
    int position = 0;
    // A name the validator calls intermediate, one that could still become valid, keeps OK
    // disabled just as an invalid one does.
    const bool acceptable = m_name->validator()
        && m_name->validator()->validate(text, position) == QValidator::Acceptable;
    if (m_ok)
        m_ok->setEnabled(acceptable);
}

QString NewFileDialog::targetPath() const
{
    QString name = m_name->text().trimmed();
    NewFileTemplate *fileTemplate = currentTemplate();
    // With a template for "c", "main" becomes "main.c" while "main.h" is kept. A dot anywhere in
    // the name counts as an extension, so "my.module" gains nothing.
    if (!name.contains(QLatin1Char('.')) && fileTemplate && !fileTemplate->extension().isEmpty())
        name += QLatin1Char('.') + fileTemplate->extension();
    return m_location->text() + QLatin1Char('/') + name;
}

void NewFileDialog::accept()
{
    NewFileTemplate *fileTemplate = currentTemplate();
    // The template and the path are taken from the widgets before the dialog closes. The file is
    // made afterwards, so messages from the template appear once the dialog has been accepted.
    const QString target = targetPath();
    ZorvanDialog::accept();
    // Without a current template the dialog still closes as accepted, but no file is made.
    if (!fileTemplate)
        return;
    // The row may be null; the base template then creates and opens the file without adding it to
    // a project.
    fileTemplate->createFile(m_row, Path(target).toString(), MacroMap());
}
