/*
 * Offers project templates in a two-page wizard and makes a project from the chosen one. The
 * entries are read from XML template files before the pages are built; refresh turns them into
 * list rows, and m_rows leads from a row back to its index in m_entries, which is how currentEntry
 * finds the choice. A change of the current row proposes a name and location and fills the
 * properties page, whose rows finish reads back. The two solution buttons set m_newSolution, by
 * which finish either writes a solution file or extends the loaded solution's tree.
 */
#include "projectwindow/newprojectdialog.h"

#include "foundation/path.h"
#include "foundation/savefile.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/fileselectorcombobox.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/qt3/q3header.h"
#include "gui/wellknownlocation.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"
#include "project/projecttemplates.h"
#include "project/projectxml.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// A function-local static is made on first use, so a factory can be set even while other static
// objects are still being initialised. It starts out empty, which groupRow tests before calling
// it.
NewProjectDialog::GroupRowFactory &groupFactory()
{
    static NewProjectDialog::GroupRowFactory factory;
    return factory;
}

// Works on a copy, because replace changes the string in place. "Demo_EK" becomes "Demo-EK". The
// family column and the family group key both go through here, so a row's text agrees with its
// heading.
QString familyText(const QString &family)
{
    QString text = family;
    return text.replace(QLatin1String("_EK"), QLatin1String("-EK"));
}

// A template's row: its rank sorts it among the others of its group.
class NewProjectItem : public ZorvanListViewItem
{
public:
    using ZorvanListViewItem::ZorvanListViewItem;
};

} // namespace

// The factory is shared by all dialogs and is consulted when a group row is made; rows already in
// a list stay as they are until its next refresh. An empty factory brings back the plain headings.
void NewProjectDialog::setGroupRowFactory(GroupRowFactory factory)
{
    groupFactory() = std::move(factory);
}

// Copies what the wizard needs out of the parsed file, since the ProjectTemplates object and its
// elements are gone when this returns. finish therefore reads the file named in the entry again to
// expand a project.
QList<NewProjectDialog::Entry> NewProjectDialog::readEntries(const QString &file)
{
    QList<Entry> entries;
    ProjectTemplates templates(file);
    for (const QString &name : templates.projects.names()) {
        const XMLElement *element = templates.projects.find(name);
        // Unnamed templates are left out, as the name is what finish later looks a template up by.
        if (!element || name.isEmpty() || entries.size() >= MaximumEntries)
            continue;
        Entry entry;
        entry.name = name;
        // The fallback applies to a missing attribute; a title that is present but empty stays
        // empty. The category below works the same way.
        entry.title = element->hasAttribute("title") ? attributeText(element, "title") : name;
        entry.vendor = attributeText(element, "vendor");
        entry.family = attributeText(element, "family");
        entry.category = element->hasAttribute("category") ? attributeText(element, "category")
                                                            : QStringLiteral("Generic");
        entry.projectName = attributeText(element, "project_name");
        // A missing or non-numeric order gives 0, since toInt returns 0 on failure.
        entry.order = attributeText(element, "order").toInt();
        entry.file = file;
        forEachChildElement(element, [&](const XMLElement *child) {
            if (child->tagName() != "properties")
                return;
            forEachChildElement(child, [&](const XMLElement *property) {
                if (property->tagName() == "property"
                    && entry.propertyNames.size() < MaximumEntries) {
                    // Name and default are appended as a pair, so index i means the same property
                    // in both lists; fillProperties relies on this.
                    entry.propertyNames.append(attributeText(property, "name"));
                    entry.propertyDefaults.append(attributeText(property, "default_value"));
                }
            });
        });
        entries.append(entry);
    }
    return entries;
}

// Collects package files first and the installation's own file last, so the latter's entries come
// at the end and are the first to be dropped when the limit is reached.
QList<NewProjectDialog::Entry> NewProjectDialog::installedEntries()
{
    QStringList files;
    const WellKnownLocation packages(WellKnownLocation::Packages);
    if (packages.hasDirectory()) {
        QDirIterator it(packages.path(), { QStringLiteral("projectTemplates.xml") }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && files.size() < MaximumEntries)
            files.append(it.next());
    }
    const WellKnownLocation installation(WellKnownLocation::InstallationFolder);
    if (installation.hasDirectory()) {
        const QString own = installation.path() + QStringLiteral("/templates/projectTemplates.xml");
        if (QFileInfo(own).isFile())
            files.append(own);
    }
    QList<Entry> entries;
    for (const QString &file : std::as_const(files)) {
        // The limit is tested between files, so the total can pass it: with 9990 entries so far
        // and 200 in the next file, the list ends at 10190 and no further file is read.
        entries += readEntries(file);
        if (entries.size() >= MaximumEntries)
            break;
    }
    return entries;
}

NewProjectDialog::NewProjectDialog(QWidget *parent)
    : NewProjectDialog(parent, installedEntries())
{
}

NewProjectDialog::NewProjectDialog(QWidget *parent, const QList<Entry> &entries)
    : ZorvanWizard(parent, "NewProjectDialog", true, "New Project Dialog", QSize(700, 500))
    , m_entries(entries)
{
    setWindowTitle(QStringLiteral("New Project"));
    // The button row's Back is the one way back; the header holds the title.
    setBackArrowVisible(false);
    // Must be set before build, which enables "Add to Solution" by it, and before refresh, whose
    // name proposal looks for existing projects in it. The pointer is borrowed and is not updated
    // while the dialog is open.
    m_solution = projectSystem ? projectSystem->solution() : nullptr;
    build();
    refresh();
}

// The map merely borrows its row pointers; the rows belong to the list, a child widget that the
// base class destructor deletes later.
NewProjectDialog::~NewProjectDialog()
{
    m_rows.clear();
}

// Creates both pages and makes the connections last, so setting up the widgets does not run the
// slots while others are still missing. The list stays empty until the constructor calls refresh.
void NewProjectDialog::build()
{
    m_projectPage = new QWidget(pageParent());
    auto *layout = new QVBoxLayout(m_projectPage);
    m_search = new SearchBox(m_projectPage, "NewProjectSearch:flat", SearchBox::ClearButton);
    m_search->lineEdit()->setPlaceholderText(QStringLiteral("Search Templates"));
    layout->addWidget(m_search);
    m_list = new ZorvanListView(m_projectPage, "new-project-templates");
    m_list->addColumn(QStringLiteral("Name"));
    m_list->addColumn(QStringLiteral("Category"));
    m_list->addColumn(QStringLiteral("Family"));
    m_list->setAllColumnsShowFocus(true);
    m_list->setSorting(0, true);
    m_search->keyTarget = m_list;
    layout->addWidget(m_list, 100);
    auto *grid = new QGridLayout;
    m_name = new ZorvanLineEdit(m_projectPage, "new-project-name:flat");
    m_location = new FileSelectorComboBox(1, m_projectPage, "new-project-location:flat");
    // Each label names its field, so its mnemonic moves the focus there.
    auto *nameLabel = new QLabel(QStringLiteral("&Name:"), m_projectPage);
    nameLabel->setBuddy(m_name);
    auto *locationLabel = new QLabel(QStringLiteral("&Location:"), m_projectPage);
    locationLabel->setBuddy(m_location->lineEdit());
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(locationLabel, 1, 0);
    grid->addWidget(m_location, 1, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    // Without a template to choose from, the way to get some: the package
    // manager, which opens once this dialog has closed.
    m_installPackages = new QPushButton(QStringLiteral("&Install Packages..."), m_projectPage);
    m_installPackages->setObjectName(QStringLiteral("new-project-install-packages"));
    m_installPackages->setVisible(m_entries.isEmpty());
    buttons->addWidget(m_installPackages);
    buttons->addStretch(100);
    auto *newSolution = new QPushButton(QStringLiteral("New &Solution"), m_projectPage);
    auto *addToSolution = new QPushButton(QStringLiteral("&Add to Solution"), m_projectPage);
    addToSolution->setEnabled(m_solution != nullptr);
    buttons->addWidget(newSolution);
    buttons->addWidget(addToSolution);
    layout->addLayout(buttons);
    addPage(m_projectPage, QStringLiteral("Choose a project template"));

    m_propertiesPage = new QWidget(pageParent());
    auto *propertiesLayout = new QVBoxLayout(m_propertiesPage);
    m_properties = new ZorvanListView(m_propertiesPage, "new-project-properties");
    m_properties->addColumn(QStringLiteral("Property"));
    m_properties->addColumn(QStringLiteral("Value"));
    // A negative column turns sorting off, so the properties keep the order of the template file.
    m_properties->setSorting(-1);
    propertiesLayout->addWidget(m_properties);
    addPage(m_propertiesPage, QStringLiteral("Project properties"));
    // Set once for this page; for the first page projectCurrentChanged chooses between Finish and
    // Next on every change of row.
    setFinishEnabled(m_propertiesPage, true);

    connect(m_search->lineEdit(), &QLineEdit::textChanged, this,
            &NewProjectDialog::searchStringChanged);
    connect(m_list, &Q3ListView::currentChanged, this, &NewProjectDialog::projectCurrentChanged);
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            &NewProjectDialog::projectHeaderClicked);
    // textEdited reports typing but not setText, so the proposals made by projectCurrentChanged do
    // not count as edits. Once set, the flag stays set, and a name typed by the user is no longer
    // overwritten; the location's flag works alike.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
    connect(m_location->lineEdit(), &QLineEdit::textEdited, this,
            [this] { m_locationEdited = true; });
    connect(m_installPackages, &QPushButton::clicked, this, &NewProjectDialog::openPackageManager);
    connect(newSolution, &QPushButton::clicked, this, &NewProjectDialog::newSolutionButtonClicked);
    connect(addToSolution, &QPushButton::clicked, this,
            &NewProjectDialog::addToSolutionButtonClicked);
}

// Finds the heading by the text of column 0 or makes it on first need. A row from the factory must
// therefore carry the key in column 0, or the search misses it and the next call makes another. A
// factory may return null to get the plain heading.
Q3ListViewItem *NewProjectDialog::groupRow(const QString &key)
{
    for (Q3ListViewItem *row = m_list->firstChild(); row; row = row->nextSibling())
        if (row->text(0) == key)
            return row;
    Q3ListViewItem *row = groupFactory() ? groupFactory()(m_list, key) : nullptr;
    if (!row) {
        auto *heading = new ZorvanListViewItem(m_list, nullptr, key);
        heading->setRenderStyle(ZorvanListViewItem::GroupHeading);
        row = heading;
    }
    // "Generic" gets the lowest rank and "Zorvan" the next, setting both apart from the
    // alphabetical order of the rest. A factory row of another class is left unranked.
    if (auto *ranked = dynamic_cast<ZorvanListViewItem *>(row)) {
        if (key == QLatin1String("Generic"))
            ranked->setSortRank(-2);
        else if (key == QLatin1String("Zorvan"))
            ranked->setSortRank(-1);
    }
    row->setOpen(true);
    return row;
}

// Rebuilds the whole list from m_entries; it runs on each change of the search text and on a
// header click. Group rows are made as addRow asks for them, and their visibility is settled once
// the template rows are in.
void NewProjectDialog::refresh()
{
    const QString filter = m_search->lineEdit()->text().trimmed().toLower();
    // Emptied before the list, because clearing the list deletes the rows that the keys point to.
    // A lookup made meanwhile then finds nothing instead of a deleted row.
    m_rows.clear();
    m_list->clear();
    const auto addRow = [&](const QString &key, int index) {
        const Entry &entry = m_entries[index];
        Q3ListViewItem *group = groupRow(key);
        auto *row = new NewProjectItem(group, nullptr, entry.title, entry.category,
                                       familyText(entry.family));
        row->setSortRank(entry.order);
        // The lowercased search text may occur anywhere in the name, category or family column.
        // Rows that do not match are hidden but still entered in m_rows, so selectTemplate can
        // reach them too.
        const bool shown = filter.isEmpty() || row->text(0).toLower().contains(filter)
            || row->text(1).toLower().contains(filter) || row->text(2).toLower().contains(filter);
        row->setVisible(shown);
        m_rows.insert(row, index);
    };
    for (int index = 0; index < m_entries.size(); ++index) {
        const Entry &entry = m_entries[index];
        QString key;
        // The grouping is the header section last clicked: 0 groups by category, 1 by vendor and 2
        // by family.
        if (m_grouping == 0)
            key = entry.category;
        else if (m_grouping == 1)
            key = entry.vendor;
        else if (m_grouping == 2)
            key = familyText(entry.family);
        addRow(key, index);
        // A template with a named vendor other than its category is listed twice: category
        // "Generic" and vendor "Acme" give one row under each heading. Both rows map to the same
        // index, so it does not matter which one is chosen.
        if (m_grouping == 0 && entry.vendor != entry.category)
            addRow(entry.vendor.isEmpty() ? entry.category : entry.vendor, index);
    }
    // A heading is shown as long as one of its rows is; the inner loop stops at the first visible
    // row.
    for (Q3ListViewItem *group = m_list->firstChild(); group; group = group->nextSibling()) {
        bool any = false;
        for (Q3ListViewItem *row = group->firstChild(); row && !any; row = row->nextSibling())
            any = row->isVisible();
        group->setVisible(any);
    }
    m_list->setEmptyMessage(m_entries.isEmpty() ? QStringLiteral("No packages installed")
                                                : QStringLiteral("No matches"),
                            0, -1);
    // The rebuilt list may have a different current row or none, so the proposals and the wizard's
    // buttons are brought into line with it.
    projectCurrentChanged();
}

// A header click changes the grouping, not the sort column: sorting is put back to column 0 before
// the rows are rebuilt.
void NewProjectDialog::projectHeaderClicked(int section)
{
    m_grouping = section;
    m_list->setSorting(0, true);
    refresh();
}

void NewProjectDialog::searchStringChanged(const QString &)
{
    refresh();
    m_list->triggerUpdate();
}

// Headings are not in m_rows, so a current heading gives null, as does an empty list. The pointer
// leads into m_entries, which is filled at construction, and is valid as long as the dialog.
const NewProjectDialog::Entry *NewProjectDialog::currentEntry() const
{
    const auto it = m_rows.constFind(m_list->currentItem());
    return it == m_rows.cend() ? nullptr : &m_entries[it.value()];
}

bool NewProjectDialog::selectTemplate(const QString &name)
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (m_entries[it.value()].name == name) {
            m_list->setCurrentItem(it.key());
            // Called directly as well, so the pages are right even when the row was already
            // current and the list has no change to signal.
            projectCurrentChanged();
            return true;
        }
    return false;
}

// Looks among the solution's own projects first, then searches from the solution's parent element,
// so a name used elsewhere in the loaded tree counts as taken. Without a loaded solution no name
// is taken.
bool NewProjectDialog::projectExists(const QString &name) const
{
    if (!m_solution)
        return false;
    if (m_solution->projects.contains(name))
        return true;
    return m_solution->parentElement()
        && ProjectSystem::findProject(m_solution->parentElement(), name);
}

// The name is settled before the location, which is built from it. Both are proposals, made as
// long as the user has not typed in the field concerned.
void NewProjectDialog::projectCurrentChanged()
{
    const QSignalBlocker block(m_name);
    const Entry *entry = currentEntry();
    if (entry && !m_nameEdited) {
        QString base = entry->projectName.isEmpty() ? entry->name : entry->projectName;
        // "C++ Demo" becomes "Cpp_Demo" and is proposed as "Cpp_Demo_1", or as "Cpp_Demo_2" when
        // the first is taken. Counting stops at MaximumEntries, and that last proposal is used
        // unchecked.
        base.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('+'), QLatin1Char('p'));
        int number = 1;
        QString proposal = QStringLiteral("%1_%2").arg(base).arg(number);
        while (projectExists(proposal) && number < MaximumEntries)
            proposal = QStringLiteral("%1_%2").arg(base).arg(++number);
        m_name->setText(proposal);
    }
    if (!m_locationEdited && m_newSolution) {
        QString base;
        if (m_solution) {
            // Resolved first, because resolvedPath is read on the next line. For a solution in
            // "/work/Main" and the name "Demo_1" the proposal is "/work/Main/Demo_1", a folder
            // beside the solution file.
            m_solution->resolvePath(commonConfiguration());
            base = m_solution->resolvedPath.dirPath(true);
        } else if (environmentSettings && environmentSettings->myProjectsFolder) {
            base = environmentSettings->myProjectsFolder->toString();
        }
        m_location->setText(Path(base + QLatin1Char('/') + m_name->text()).toString());
    }
    // Finish and Next exclude each other on the first page: a template with properties leads on to
    // the second page, one without can finish at once. With no entry both are off.
    const bool properties = entry && !entry->propertyNames.isEmpty();
    setAppropriate(m_propertiesPage, properties);
    setFinishEnabled(m_projectPage, entry && !properties);
    setNextEnabled(m_projectPage, properties);
    // Without an entry the old property rows stay, which has no effect because finish gives up
    // before reading them.
    if (entry)
        fillProperties(*entry);
}

// Starts again from the template's defaults, so values typed earlier are lost whenever the current
// row changes or the list is rebuilt.
void NewProjectDialog::fillProperties(const Entry &entry)
{
    m_properties->clear();
    Q3ListViewItem *last = nullptr;
    for (int i = 0; i < entry.propertyNames.size(); ++i) {
        // Passing the previous row as the one to insert after keeps the template's order. value(i)
        // gives an empty text should the defaults be shorter than the names.
        auto *row = new ZorvanListViewItem(m_properties, last, entry.propertyNames[i],
                                           entry.propertyDefaults.value(i));
        row->setRenameEnabled(1, true);
        last = row;
    }
}

// Records the choice and moves on; nothing is created until finish runs.
void NewProjectDialog::newSolutionButtonClicked()
{
    m_newSolution = true;
    setBackEnabled(m_projectPage, false);
    next();
}

// Besides steering finish, the cleared flag stops projectCurrentChanged from proposing a location,
// which an added project does not use.
void NewProjectDialog::addToSolutionButtonClicked()
{
    m_newSolution = false;
    setBackEnabled(m_projectPage, true);
    next();
}

// The zero timer lets control return to the event loop, so the dialog's closing is done before the
// package manager opens. With mainWindow as its context the call is dropped if the window is
// destroyed first; the inner test covers the global pointer being cleared meanwhile.
void NewProjectDialog::openPackageManager()
{
    reject();
    if (mainWindow)
        QTimer::singleShot(0, mainWindow, [] {
            if (mainWindow)
                QMetaObject::invokeMethod(mainWindow, "installPackages");
        });
}

void NewProjectDialog::accept()
{
    // The project is made before the base class closes the wizard, while the fields and the
    // current row still hold the user's choices.
    finish();
    ZorvanWizard::accept();
}

QString NewProjectDialog::finish()
{
    const Entry *entry = currentEntry();
    const QString name = m_name->text().trimmed();
    if (!entry || name.isEmpty())
        return QString();
    // Read back from the rows rather than from the entry, so the user's changes to the values are
    // included. The two lists run in parallel.
    QStringList names, values;
    for (Q3ListViewItem *row = m_properties->firstChild(); row; row = row->nextSibling()) {
        names.append(row->text(0));
        values.append(row->text(1));
    }
    // A new solution is also the fallback when none is loaded, whatever m_newSolution says.
    if (m_newSolution || !m_solution || !projectSystem) {
        // The location is the folder and the name gives the file: "/work/Demo_1" and "Demo_1" make
        // "/work/Demo_1/Demo_1.hvProject".
        const QString path = m_location->text() + QLatin1Char('/') + name
            + QStringLiteral(".hvProject");
        // The user agrees to replace an existing solution (and to make a
        // missing folder); it is then replaced whole or not at all.
        if (!ZorvanCheckedFile::confirmWrite(path, QIODevice::WriteOnly, true))
            return QString();
        // The document is completed in memory first, so the file is written in one step. It
        // records just the template's file and name along with the properties; unlike the branch
        // for a loaded solution, nothing is expanded here.
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeDTD(QStringLiteral("<!DOCTYPE Quilldar_Project_File>"));
        xml.writeStartElement(QStringLiteral("solution"));
        xml.writeAttribute(QStringLiteral("Name"), name);
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2"));
        xml.writeAttribute(QStringLiteral("templates_file"), entry->file);
        xml.writeStartElement(QStringLiteral("project"));
        xml.writeAttribute(QStringLiteral("Name"), name);
        xml.writeAttribute(QStringLiteral("template_name"), entry->name);
        // A property without a name is skipped, since an XML attribute cannot be written without
        // one.
        for (int i = 0; i < names.size(); ++i)
            if (!names[i].isEmpty())
                xml.writeAttribute(names[i], values[i]);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        QString reason;
        if (!QTx::writeFileSafely(path, bytes, &reason)) {
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                                    tr("Cannot create solution"),
                                    QTx::cannotWriteText(path, reason).toHtmlEscaped(),
                                    int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                        | ZorvanDialog::EscapeButton);
            return QString();
        }
        if (mainWindow)
            mainWindow->openSolution(path, true);
        return path;
    }
    // The project is put into the solution's tree before it is expanded, and expansion comes
    // before mapProjects and the rows of the project window, so both of these work from the
    // finished project.
    auto *project = new ProjectElement(QByteArrayLiteral("project"));
    project->properties.insert(QStringLiteral("Name"), name);
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty())
            project->properties.insert(names[i], values[i]);
    m_solution->appendChild(project);
    ProjectTemplates templates(entry->file);
    // The element belongs to templates, which must live until the expansion is done. If the file
    // no longer holds the template, the project stays in the solution with just its name and
    // properties.
    if (XMLElement *element = templates.projects.find(entry->name))
        projectSystem->expandTemplatedProject(templates, m_solution, project, element, {});
    projectSystem->mapProjects();
    if (projectWindow) {
        auto *solutionItem = dynamic_cast<ProjectItem *>(m_solution->listItem);
        int count = 0;
        // The rows are built below the solution's own row, so the new project appears without
        // rebuilding the whole window.
        projectWindow->buildItems(project, solutionItem, nullptr, 0, count);
    }
    return QString();
}
