/*
 * Shows a solution's configurations as a tree under a public and a private title, and lets the
 * user add, rename, remove and inherit them. Changes go to the project system at once instead of
 * waiting for the dialog to be accepted. A new or renamed row is edited in place; okRename hands
 * it to commitName, which checks the name, applies it and rebuilds the tree. Rebuilding deletes
 * every row and both titles, so no item pointer may be kept across refresh. The two title pointers
 * are shared state: they tell public rows from private ones and are null while the tree is being
 * cleared.
 */
#include "projectwindow/configurationeditor.h"

#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/titleitemwithbuttons.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvantoolbutton.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"

#include <QGridLayout>

namespace {

// Characters a configuration name cannot hold: they would break file names
// made from it, and ';' would split every inherited list that names it.
const QString forbiddenCharacters = QStringLiteral("/<>:\"\\|?*;");

// The presence of the property decides, not its value; commitName inserts it to make a new
// configuration private.
bool isPrivate(const ProjectElement *configuration)
{
    return configuration->hasProperty(QStringLiteral("hidden"));
}

} // namespace

// The loaded solution is used only when the value has no project element. An element without a
// solution above it leaves m_element null, and the tree then shows just its titles.
ConfigurationEditor::ConfigurationEditor(PropertyValue *value, QWidget *parent)
    : PropertyEditor(value, parent, "ConfigurationEditor", "Configuration Editor")
{
    auto *projectValue = dynamic_cast<ProjectPropertyValue *>(value);
    ProjectElement *element = projectValue ? projectValue->element() : nullptr;
    m_element = element ? element->nearest(ProjectElement::Solution)
                        : (projectSystem ? projectSystem->solution() : nullptr);
    buildDialog(false);
}

// The property's own text comes back unchanged, because edits in the tree are stored elsewhere as
// they happen.
QString ConfigurationEditor::editedValue()
{
    return propertyValue() ? propertyValue()->toString() : QString();
}

void ConfigurationEditor::createEditingWidget(QGridLayout *grid, int row)
{
    m_list = new ZorvanListView(grid->parentWidget(), "configuration-editor-list");
    m_list->addColumn(QStringLiteral("Configuration"));
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setRootIsDecorated(true);
    m_list->setMinimumSize(scaledToFont(QSize(300, 250), m_list));
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &ConfigurationEditor::doubleClicked);
    // A click on the checkbox and a double click on the row share one slot, so both toggle the
    // inheritance in the same way.
    connect(m_list, &ZorvanListView::checkboxClicked, this, &ConfigurationEditor::doubleClicked);
    connect(m_list, &Q3ListView::currentChanged, this, &ConfigurationEditor::currentChanged);
    connect(m_list, &Q3ListView::contextMenuRequested, this,
            &ConfigurationEditor::contextMenuRequested);
    grid->addWidget(m_list, row, 0, 1, 2);
    grid->setRowStretch(row, 100);
    populate();
}

// Button 0 adds and button 1 removes. The remove button is connected here because its slot works
// from the selected row and serves both titles; the add button is left to the caller, since each
// title needs its own slot.
TitleItemWithButtons *ConfigurationEditor::makeTitle(const QString &text, int rank,
                                                     const QString &kind)
{
    auto *title = new TitleItemWithButtons(m_list);
    title->setText(0, text);
    title->setSortRank(rank);
    QWidget *add = title->button(0);
    add->setToolTip(QStringLiteral("Add %1 Configuration").arg(kind));
    QWidget *remove = title->button(1);
    remove->setToolTip(QStringLiteral("Remove %1 Configuration").arg(kind));
    connect(static_cast<ZorvanToolButton *>(remove), &QToolButton::clicked, this,
            &ConfigurationEditor::removeConfiguration);
    return title;
}

// Rows are only added here, so a list that already has rows must be cleared first, as refresh
// does.
void ConfigurationEditor::populate()
{
    if (!m_list)
        return;
    m_publicTitle = makeTitle(QStringLiteral("Public Configurations"), 0, QStringLiteral("Public"));
    connect(static_cast<ZorvanToolButton *>(m_publicTitle->button(0)), &QToolButton::clicked,
            this, &ConfigurationEditor::createPublicConfiguration);
    m_privateTitle =
            makeTitle(QStringLiteral("Private Configurations"), 1, QStringLiteral("Private"));
    connect(static_cast<ZorvanToolButton *>(m_privateTitle->button(0)), &QToolButton::clicked,
            this, &ConfigurationEditor::createPrivateConfiguration);
    if (!m_element)
        return;
    const QString common = commonConfiguration();
    // The configuration map is ordered by name.
    for (auto it = m_element->configurations.cbegin(); it != m_element->configurations.cend();
         ++it) {
        // The common configuration is never listed as a public row, even when the map holds it; it
        // appears as a fixed row elsewhere in the tree.
        if (it.key() == common || isPrivate(it.value()))
            continue;
        ConfigurationListViewItem *row = addConfigurationRow(m_publicTitle, it.key());
        row->setOpen(false);
        addInheritanceRows(row);
    }
    // The placeholder is disabled so that it offers no context menu. The title has no children at
    // this point, so the search cannot match and a new row is always returned.
    if (!m_publicTitle->firstChild())
        findOrCreateRow(m_publicTitle, QStringLiteral("(None)"), *configurationPixmap(), 0)
                ->setEnabled(false);
    // A second pass over the same map picks out the private configurations. They get no checkbox
    // rows, as inheritance is edited only below public ones.
    for (auto it = m_element->configurations.cbegin(); it != m_element->configurations.cend();
         ++it) {
        if (it.key() != common && isPrivate(it.value()))
            addConfigurationRow(m_privateTitle, it.key());
    }
    // A plain, disabled item is used, so the slots that look for a ConfigurationListViewItem or an
    // enabled row pass over it.
    auto *last = new ZorvanListViewItem(m_privateTitle, m_privateTitle->lastChild(), common);
    last->setItemPixmap(*configurationPixmap());
    last->setEnabled(false);
}

ConfigurationListViewItem *ConfigurationEditor::addConfigurationRow(Q3ListViewItem *parent,
                                                                    const QString &name)
{
    auto *row = new ConfigurationListViewItem(parent, name, this);
    row->setItemPixmap(*configurationPixmap());
    row->setSortRank(-1);
    return row;
}

// Gives a public row one checkbox for each private configuration, ticked when the row's
// configuration inherits it. With private ones a and b and an inherited list of b, a is clear and
// b is ticked. The common row comes last, ticked and disabled, because that inheritance cannot be
// switched off here. m_element must not be null.
void ConfigurationEditor::addInheritanceRows(ConfigurationListViewItem *row)
{
    const QStringList inherited = m_element->inheritedConfigurations(row->name());
    const QString common = commonConfiguration();
    for (auto it = m_element->configurations.cbegin(); it != m_element->configurations.cend();
         ++it) {
        if (it.key() == common || !isPrivate(it.value()))
            continue;
        auto *check = new ConfigurationListViewItem(row, it.value()->name(), this);
        check->setItemPixmap(*configurationPixmap());
        check->setHasCheckBox(true);
        check->setChecked(inherited.contains(it.value()->name()));
    }
    auto *commonRow = new ConfigurationListViewItem(row, common, this);
    commonRow->setItemPixmap(*configurationPixmap());
    commonRow->setHasCheckBox(true);
    commonRow->setChecked(true);
    commonRow->setEnabled(false);
}

// Looks for the exact text among the direct children of parent, or among the top-level rows when
// parent is null. A match is returned as it is, without applying pixmap or rank, and the result is
// null if that row is of another class. The pixmap is used only for a new row with a parent.
ZorvanListViewItem *ConfigurationEditor::findOrCreateRow(Q3ListViewItem *parent,
                                                         const QString &text,
                                                         const QPixmap &pixmap, int rank)
{
    Q3ListViewItem *first = parent ? parent->firstChild() : m_list->firstChild();
    for (Q3ListViewItem *row = first; row; row = row->nextSibling())
        if (row->text(0) == text)
            return dynamic_cast<ZorvanListViewItem *>(row);
    ZorvanListViewItem *row = parent
            ? new ZorvanListViewItem(parent, parent->lastChild(), text)
            : new ZorvanListViewItem(m_list, m_list->lastTopLevelItem(), text);
    if (parent) {
        row->setItemPixmap(pixmap);
        if (auto *owner = dynamic_cast<ZorvanListViewItem *>(parent))
            owner->setRenderStyle(ZorvanListViewItem::AutomaticHeading);
    }
    row->setOpen(true);
    row->setSortRank(rank);
    return row;
}

void ConfigurationEditor::refresh()
{
    if (!m_list)
        return;
    // The titles are cleared before the items are deleted, so a currentChanged signal sent
    // meanwhile finds null and returns instead of touching dead buttons.
    m_publicTitle = nullptr;
    m_privateTitle = nullptr;
    m_list->clear();
    populate();
    // The new remove buttons must be matched to the selection; with nothing selected both are
    // disabled.
    currentChanged(m_list->selectedItem());
}

// Only enabled checkbox rows react; titles, configuration rows and the fixed common row are
// ignored. The tree is not rebuilt, so the open branches stay open.
void ConfigurationEditor::doubleClicked(Q3ListViewItem *item)
{
    auto *row = dynamic_cast<ConfigurationListViewItem *>(item);
    if (!row || !row->hasCheckBox() || !row->isEnabled() || !m_element || !projectSystem)
        return;
    row->setChecked(!row->isChecked());
    row->repaint();
    const QString configuration = row->Q3ListViewItem::parent()->text(0);
    // Removing the name before appending it keeps it from being listed twice, and puts a newly
    // ticked name last. From a and b, clearing a leaves b, and ticking it again gives b, a.
    QStringList inherited = m_element->inheritedConfigurations(configuration);
    inherited.removeAll(row->text(0));
    if (row->isChecked())
        inherited.append(row->text(0));
    projectSystem->setInheritedConfigurations(m_element, configuration, inherited);
}

// The empty name marks the row as new: commitName creates a configuration for such a row and
// renames for any other. Nothing reaches the project until the in-place edit is accepted.
void ConfigurationEditor::startNewRow(TitleItemWithButtons *title)
{
    if (!title)
        return;
    auto *row = new ConfigurationListViewItem(title, QString(), this);
    row->setItemPixmap(*configurationPixmap());
    title->setOpen(true);
    row->setRenameEnabled(0, true);
    row->startRename(0);
}

void ConfigurationEditor::createPublicConfiguration()
{
    startNewRow(m_publicTitle);
}

void ConfigurationEditor::createPrivateConfiguration()
{
    startNewRow(m_privateTitle);
}

// Serves both remove buttons and the context menu, acting on the selected row whichever of them
// was used.
void ConfigurationEditor::removeConfiguration()
{
    Q3ListViewItem *row = m_list ? m_list->selectedItem() : nullptr;
    const QString name = row ? row->text(0) : QString();
    if (name.isEmpty() || !m_element)
        return;
    const QString kind = row->parent() == m_privateTitle ? QStringLiteral("private")
                                                         : QStringLiteral("public");
    // The debug check comes before the question, so the user is not asked to confirm something
    // that would be refused.
    if (mainWindow && mainWindow->hasDebugContext()) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                                QStringLiteral("Can't delete configuration"),
                                QStringLiteral("You cannot delete a configuration when debugging"),
                                ZorvanDialog::Ok);
        return;
    }
    // Escape counts as Cancel. Both texts are filled in by a single arg call, so a name containing
    // %1 is not itself expanded, and the name is escaped so that an ampersand shows as typed.
    const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, this, QString(),
            QStringLiteral("Delete %1 configuration").arg(kind),
            QStringLiteral("Are you sure you wish to delete the %1 configuration '%2'?")
                    .arg(kind, name.toHtmlEscaped()),
            int(ZorvanDialog::Ok), int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
    if (answer != ZorvanDialog::Ok || !projectSystem)
        return;
    // The name is a copy of the row's text, so it does not depend on the row. The inherited lists
    // are updated before the rebuild reads them for the checkboxes.
    projectSystem->removeConfiguration(m_element, name);
    m_element->updateInheritedConfigurations();
    refresh();
}

void ConfigurationEditor::renameConfiguration()
{
    Q3ListViewItem *row = m_list ? m_list->selectedItem() : nullptr;
    if (!row)
        return;
    row->setRenameEnabled(0, true);
    row->startRename(0);
}

// Applies an accepted in-place edit. Whitespace is trimmed and collapsed first, so "  my   config
// " becomes "my config". A rejected name is simply dropped: the rebuild shows the stored names
// again, and a rejected new row disappears.
void ConfigurationEditor::commitName(ConfigurationListViewItem *row)
{
    const QString typed = row->text(0);
    const QString name = typed.simplified();
    const QString oldName = row->name();
    const bool isPrivateRow = row->Q3ListViewItem::parent() == m_privateTitle;
    // Every way out rebuilds, which deletes the row: nothing reads it after.
    if (!m_element || !projectSystem) {
        refresh();
        return;
    }
    // The first forbidden character found ends the check and is the one reported, so "a/b:c" names
    // only the slash.
    for (const QChar c : name) {
        if (forbiddenCharacters.contains(c)) {
            ZorvanMessageBox::popup(
                    ZorvanMessageBox::Error, this, QString(),
                    QStringLiteral("Invalid Configuration"),
                    QStringLiteral("The character '%1' is not allowed in configuration names")
                            .arg(QString(c).toHtmlEscaped()),
                    ZorvanDialog::Ok);
            refresh();
            return;
        }
    }
    // Keeping the name it has is no change.
    if (!oldName.isEmpty() && name == oldName) {
        refresh();
        return;
    }
    // This must follow the unchanged-name check, since the map still holds the old name and would
    // report it as a duplicate. The common name is reserved even when the map lacks it.
    if (name == commonConfiguration() || m_element->configurations.contains(name)) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(),
                                QStringLiteral("Configuration exists"),
                                QStringLiteral("The configuration '%1' already exists in solution %2")
                                        .arg(name.toHtmlEscaped(),
                                             m_element->name().toHtmlEscaped()),
                                ZorvanDialog::Ok);
        refresh();
        return;
    }
    if (!oldName.isEmpty()) {
        projectSystem->renameConfiguration(m_element, oldName, name);
    } else {
        // A new configuration is public unless the hidden property is added. That goes straight
        // into the property map, so the modified flag is set by hand.
        ProjectElement *created = ProjectSystem::createConfiguration(m_element, name);
        if (isPrivateRow) {
            created->properties.insert(QStringLiteral("hidden"), QStringLiteral("Yes"));
            created->modified = true;
        }
    }
    m_element->updateInheritedConfigurations();
    refresh();
}

// Enables the remove button of the title the current row belongs to. A title, or no row at all,
// disables both. Both pointers are tested because a signal may arrive while the tree is only
// partly built.
void ConfigurationEditor::currentChanged(Q3ListViewItem *item)
{
    if (!m_publicTitle || !m_privateTitle)
        return;
    const bool hasParent = item && item->parent();
    const bool underPrivate = hasParent && item->parent() == m_privateTitle;
    m_privateTitle->button(1)->setEnabled(underPrivate);
    m_publicTitle->button(1)->setEnabled(hasParent && !underPrivate);
}

// Titles have no parent and get no menu, nor do disabled rows such as the placeholder. The menu
// can live on the stack because exec returns only after it closes.
void ConfigurationEditor::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    if (!item || !item->isEnabled() || !item->parent())
        return;
    ZorvanPopupMenu menu(this);
    menu.insertItem(QStringLiteral("Remo&ve"), this, &ConfigurationEditor::removeConfiguration);
    menu.insertItem(QStringLiteral("&Rename"), this, &ConfigurationEditor::renameConfiguration);
    ZorvanPopupMenu::removeAccels(&menu);
    menu.exec(point);
}

// The parent must not be null, as its last child is read to append the row at the end. m_name
// keeps the name from before an edit, while the displayed text changes.
ConfigurationListViewItem::ConfigurationListViewItem(Q3ListViewItem *parent, const QString &name,
                                                     ConfigurationEditor *editor)
    : ZorvanListViewItem(parent, parent->lastChild(), name)
    , m_editor(editor)
    , m_name(name)
{
}

// The base call comes first so that text(0) holds what was typed. Renaming is allowed only during
// one edit, and is switched off before commitName because the row is gone afterwards. Empty text
// restores an existing name; a new row is hidden instead and stays in the tree until the next
// rebuild.
void ConfigurationListViewItem::okRename(int column)
{
    ZorvanListViewItem::okRename(column);
    setRenameEnabled(0, false);
    if (!text(0).isEmpty()) {
        // The editor rebuilds its trees, deleting this row: the last step.
        m_editor->commitName(this);
    } else if (!m_name.isEmpty()) {
        setText(0, m_name);
    } else {
        setVisible(false);
    }
}

// A cancelled new row has only blank text and is hidden, while an existing row keeps its name and
// stays visible.
void ConfigurationListViewItem::cancelRename(int column)
{
    ZorvanListViewItem::cancelRename(column);
    if (text(0).simplified().isEmpty())
        setVisible(false);
    setRenameEnabled(0, false);
}
