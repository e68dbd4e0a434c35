/*
 * Presents settings as rows under category rows and offers keyboard, mouse and context menu
 * actions on them. fillPropertyListView clears the grid, filters a value list and adds a row for
 * each value that passes, recording it by its class for later lookup. Row changes and mouse
 * presses both end in selectionChanged, which listeners use to follow the user. The menu actions
 * start from the current row and hand changes to the value, the project system or the project
 * window. Favorites and change notices are hooks that do nothing here.
 */
#include "projectwindow/propertylistview.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "gui/qtxtooltip.h"
#include "gui/zorvanpopupmenu.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "project/propertyvaluegroupvalue.h"
#include "projectwindow/projectwindow.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>

// Shows where an inherited value comes from while the pointer rests on its row.
class PropertyListViewDynamicTip : public QTx::ToolTip
{
public:
    explicit PropertyListViewDynamicTip(QWidget *viewport) : QTx::ToolTip(viewport) { }

protected:
    // The tip is attached to the viewport, so the grid is found as the viewport's parent. Category
    // rows and rows without an origin text show no tip.
    void maybeTip(const QPoint &position) override
    {
        auto *viewport = qobject_cast<QWidget *>(parent());
        auto *view = viewport ? qobject_cast<PropertyListView *>(viewport->parentWidget())
                              : nullptr;
        Q3ListViewItem *item = view ? view->itemAt(position) : nullptr;
        if (!item || item->rtti() != PropertyListViewItem::Rtti)
            return;
        const QString text = static_cast<PropertyListViewItem *>(item)->originText();
        if (!text.isEmpty())
            tip(view->itemRect(item), text);
    }
};

namespace {

// Lower ranks sort first, so these three categories lead the grid in this order; 0 means an
// ordinary category.
int categoryRank(const QString &name)
{
    if (name == QLatin1String("(Favorites)"))
        return -3;
    if (name == QLatin1String("(Information)"))
        return -2;
    if (name == QLatin1String("(Build Macro Values)"))
        return -1;
    return 0;
}

void putOnClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace

PropertyListView::PropertyListView(QWidget *parent, const char *name, Qt::WindowFlags flags,
                                   int listFlags)
    : ZorvanListView(parent, name, flags, listFlags)
{
    init();
}

PropertyListView::~PropertyListView() = default;

void PropertyListView::init()
{
    m_filled = false;
    m_categoryStyle = true;
    m_badges = true;
    // No indentation and no root decoration: settings line up with their category, and itemPressed
    // handles the opening and closing at the left edge.
    setTreeStepSize(0);
    setRootIsDecorated(false);
    setEmptyMessage(QStringLiteral("No matches"), 3873);
    header()->setMovingEnabled(false);
    header()->setSectionsClickable(true);
    // A repeated run must not add the two columns again; the tip below is guarded in the same way.
    if (columns() == 0) {
        addColumn(QStringLiteral("Option"), -1);
        addColumn(QStringLiteral("Value"), -1);
    }
    setColumnWidthMode(0, Manual);
    setColumnWidthMode(1, Manual);
    if (!m_tip)
        m_tip = std::make_unique<PropertyListViewDynamicTip>(viewport());
    setAllColumnsShowFocus(true);
    // A header click must never re-sort: the leading categories stay first.
    disconnect(header(), &QHeaderView::sectionClicked, this, nullptr);
    // init may run again for a derived grid: connect once.
    const auto unique = Qt::UniqueConnection;
    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::pressed), this,
            &PropertyListView::itemPressed, unique);
    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::doubleClicked),
            this, &PropertyListView::itemDoubleClicked, unique);
    connect(this, &Q3ListView::currentChanged, this, &PropertyListView::currentRowChanged, unique);
    connect(this, &Q3ListView::contextMenuRequested, this, &PropertyListView::contextMenuRequested,
            unique);
    connect(this, &Q3ListView::expanded, this, &PropertyListView::saveGroupSettings, unique);
    connect(this, &Q3ListView::collapsed, this, &PropertyListView::saveGroupSettings, unique);
    setSorting(0, true);
    setHScrollBarMode(Qt::ScrollBarAlwaysOff);
    setVScrollBarMode(Qt::ScrollBarAsNeeded);
}

// Adornments move to the new current row before listeners hear of it. Keyboard moves come through
// here as well, not only mouse presses.
void PropertyListView::currentRowChanged(Q3ListViewItem *item)
{
    updateAdornments(item);
    emit selectionChanged(item);
}

// Plain F2 starts editing a writable setting: an open line edit gets the focus with its text
// selected, otherwise the row opens its editor. Other keys, F2 with a modifier, and read-only or
// category rows go to the base class.
void PropertyListView::keyPressEvent(QKeyEvent *event)
{
    PropertyListViewItem *row = currentPropertyItem();
    if (event->key() != Qt::Key_F2 || event->modifiers() != Qt::NoModifier || !row
        || !row->value() || row->value()->isReadOnly()) {
        ZorvanListView::keyPressEvent(event);
        return;
    }
    if (ZorvanLineEdit *text = row->lineEdit()) {
        text->setFocus(Qt::OtherFocusReason);
        text->selectAll();
    } else {
        row->editProperty();
    }
    event->accept();
}

// Takes the first row in tree order whose first column matches exactly, category rows included. An
// unknown name leaves the current row as it was.
void PropertyListView::setCurrentProperty(const QString &text)
{
    if (currentItem() && currentItem()->text(0) == text)
        return;
    for (Q3ListViewItemIterator it(this); *it; ++it) {
        if ((*it)->text(0) == text) {
            setCurrentItem(*it);
            ensureItemVisible(*it);
            return;
        }
    }
}

// While this is false, the menu has no favorite entry and fillPropertyListView builds no favorites
// category, whatever favorites() returns.
bool PropertyListView::favoritesEnabled() const
{
    return false;
}

bool PropertyListView::isFavorite(const QString &name) const
{
    return favorites().contains(name, Qt::CaseSensitive);
}

QStringList PropertyListView::favorites() const
{
    return QStringList();
}

void PropertyListView::setFavorites(const QStringList &)
{
}

// Hook for derived grids; the options dialog's grid overrides it to reload when a setting changes
// the configurations.
void PropertyListView::propertyValueChanged(PropertyValue *)
{
}

// Reusing a row with the same text keeps one category row per name, even when the settings of a
// group are not adjacent in the value list.
ZorvanListViewItem *PropertyListView::findOrCreateCategory(const QString &name)
{
    for (Q3ListViewItem *row = firstChild(); row; row = row->nextSibling()) {
        if (row->text(0) == name)
            return dynamic_cast<ZorvanListViewItem *>(row);
    }
    auto *category = new ZorvanListViewItem(this, lastTopLevelItem());
    category->setBold(true);
    category->setText(0, name);
    category->setRenderStyle(m_categoryStyle ? ZorvanListViewItem::SubHeading
                                             : ZorvanListViewItem::TitleRow);
    category->setOpen(true);
    category->setItemPixmap(*headingPixmap());
    // Rank 0 counts as false, so ordinary categories keep the rank they were created with.
    if (const int rank = categoryRank(name))
        category->setSortRank(rank);
    return category;
}

// Gives null when the class has no row, for example because the filter left it out.
PropertyListViewItem *PropertyListView::itemForClass(const PropertyClass *propertyClass) const
{
    return m_items.value(propertyClass);
}

// One row is kept per class; recording a class again replaces the earlier row.
void PropertyListView::recordItem(const PropertyClass *propertyClass, PropertyListViewItem *item)
{
    m_items.insert(propertyClass, item);
}

// The rtti test is what makes the static cast valid; category rows and an empty grid give null.
PropertyListViewItem *PropertyListView::currentPropertyItem() const
{
    Q3ListViewItem *item = currentItem();
    return item && item->rtti() == PropertyListViewItem::Rtti
            ? static_cast<PropertyListViewItem *>(item)
            : nullptr;
}

// Non-null only if currentPropertyItem() is non-null too, which lets callers use the row after
// testing just the value.
ProjectPropertyValue *PropertyListView::currentProjectValue() const
{
    PropertyListViewItem *item = currentPropertyItem();
    return item ? dynamic_cast<ProjectPropertyValue *>(item->value()) : nullptr;
}

void PropertyListView::clear()
{
    // The base class deletes the rows, so the map's pointers to them must be dropped along with
    // them.
    ZorvanListView::clear();
    m_items.clear();
}

// Empty parts are skipped with their separator: page "Compiler", an empty group and text
// "Warnings" give "Compiler > Warnings".
QString PropertyListView::propertyNameText(const PropertyClass *propertyClass)
{
    QStringList parts;
    for (const QString &part : { propertyClass->page(), propertyClass->group(),
                                 propertyClass->shortText() }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" > "));
}

// Escaping keeps quotes and angle brackets from ending the attribute early: name Title with value
// a"b becomes Title = "a&quot;b".
QString PropertyListView::xmlAttributeText(const PropertyClass *propertyClass,
                                           const QString &value)
{
    return propertyClass->name() + QStringLiteral(" = \"") + value.toHtmlEscaped()
            + QLatin1Char('"');
}

void PropertyListView::itemPressed(Q3ListViewItem *item, const QPoint &point, int column)
{
    // The point arrives in global coordinates and is mapped to the viewport first. A press at x =
    // 12 in the first column toggles the row, while one at x = 20 goes on to the editor.
    if (item && column == 0 && viewport()->mapFromGlobal(point).x() < 20) {
        item->setOpen(!item->isOpen());
    } else if (item && item->rtti() == PropertyListViewItem::Rtti) {
        static_cast<PropertyListViewItem *>(item)->focusEditor();
    }
    emit selectionChanged(item);
}

// Only the name and value columns (0 and 1) react, and read-only settings open no dialog.
void PropertyListView::itemDoubleClicked(Q3ListViewItem *item, const QPoint &, int column)
{
    if (!item || item->rtti() != PropertyListViewItem::Rtti || column > 1)
        return;
    auto *row = static_cast<PropertyListViewItem *>(item);
    if (row->value() && !row->value()->isReadOnly())
        row->editPropertyUsingDialog();
}

// Only settings backed by a project value get a menu. Its entries depend on the value's state and
// type, and each action looks up the current row again when it runs.
void PropertyListView::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    if (!item || item->rtti() != PropertyListViewItem::Rtti)
        return;
    auto *value = dynamic_cast<ProjectPropertyValue *>(
            static_cast<PropertyListViewItem *>(item)->value());
    if (!value || !value->propertyClass())
        return;
    const PropertyClass *cls = value->propertyClass();
    ZorvanPopupMenu menu(this);
    // A value that is already inherited has nothing to remove, so the entry is left out.
    if (!value->isInherited())
        menu.insertItem(QStringLiteral("&Use Inherited Value"), this,
                        &PropertyListView::useInheritedValue);
    if (cls->type() == PropertyClass::ExistingFile
        || cls->type() == PropertyClass::ExistingFileAlternative) {
        menu.insertItem(QStringLiteral("&Open"), this, &PropertyListView::openFileFromProperty);
        const QString text = value->toString();
        // Import is offered only for paths written with one of these two macros at the very start;
        // the text is compared unexpanded.
        if (text.startsWith(QLatin1String("$(PackagesDir)"))
            || text.startsWith(QLatin1String("$(ZorvanDir)")))
            menu.insertItem(QStringLiteral("I&mport"), this,
                            &PropertyListView::importFileFromProperty);
    }
    if (favoritesEnabled()) {
        const QString text = isFavorite(cls->name()) ? QStringLiteral("Forget &Favorite")
                                                     : QStringLiteral("Make &Favorite");
        const int id = menu.insertItem(text, this, &PropertyListView::toggleFavorite);
        menu.changeItem(id, QIcon(*favoritePixmap()), text);
    }
    menu.insertItem(QStringLiteral("&Copy Property Value"), this,
                    &PropertyListView::copyPropertyValue);
    menu.insertItem(QStringLiteral("Copy Property &Name"), this,
                    &PropertyListView::copyPropertyName);
    menu.insertItem(QStringLiteral("Copy Property &Save Name"), this,
                    &PropertyListView::copyPropertySaveName);
    menu.insertItem(QStringLiteral("Copy Property as &XML Attribute"), this,
                    &PropertyListView::copyPropertyXMLAttribute);
    ZorvanPopupMenu::removeAccels(&menu);
    menu.exec(point);
}

void PropertyListView::saveGroupSettings()
{
}

// Works on a copy of the list and passes the whole result to setFavorites, so a derived grid has
// to store it for the change to last.
void PropertyListView::toggleFavorite()
{
    ProjectPropertyValue *value = currentProjectValue();
    if (!value || !value->propertyClass())
        return;
    const QString name = value->propertyClass()->name();
    QStringList names = favorites();
    if (names.contains(name))
        names.removeAll(name);
    else
        names.append(name);
    setFavorites(names);
}

void PropertyListView::copyPropertyValue()
{
    if (ProjectPropertyValue *value = currentProjectValue())
        putOnClipboard(value->toString());
}

void PropertyListView::copyPropertyName()
{
    ProjectPropertyValue *value = currentProjectValue();
    if (value && value->propertyClass())
        putOnClipboard(propertyNameText(value->propertyClass()));
}

void PropertyListView::copyPropertySaveName()
{
    ProjectPropertyValue *value = currentProjectValue();
    if (value && value->propertyClass())
        putOnClipboard(value->propertyClass()->name());
}

void PropertyListView::copyPropertyXMLAttribute()
{
    ProjectPropertyValue *value = currentProjectValue();
    if (value && value->propertyClass())
        putOnClipboard(xmlAttributeText(value->propertyClass(), value->toString()));
}

void PropertyListView::useInheritedValue()
{
    PropertyListViewItem *item = currentPropertyItem();
    ProjectPropertyValue *value = currentProjectValue();
    if (!value || !value->propertyClass())
        return;
    // A group value is reset by writing its class default. Other values are removed from the
    // project for this element and configuration, so that the inherited one applies again.
    if (dynamic_cast<PropertyValueGroupValue *>(value))
        value->setValue(value->propertyClass()->defaultValue());
    else if (projectSystem)
        projectSystem->removePropertyValue(value->element(), value->propertyClass(),
                                           value->configuration());
    // The row's editor still shows the old value, so it is hidden before the row is redrawn.
    item->hideAdornments();
    item->repaint();
}

void PropertyListView::importFileFromProperty()
{
    PropertyListViewItem *item = currentPropertyItem();
    ProjectPropertyValue *value = currentProjectValue();
    if (!value || !projectWindow)
        return;
    // The element, class and configuration together name the one value whose file is imported.
    projectWindow->importPropertyFile(value->element(), value->propertyClass(),
                                      value->configuration());
    item->hideAdornments();
    item->repaint();
}

void PropertyListView::openFileFromProperty()
{
    ProjectPropertyValue *value = currentProjectValue();
    if (value && projectWindow)
        projectWindow->openPropertyFile(value->element(), value->propertyClass(),
                                        value->configuration());
}

// Empty page, group or search means no restriction by it. The filters are combined, so a value has
// to pass all of them to get a row. The rows keep using the values, so the list must outlive them.
void fillPropertyListView(PropertyListView *view, const PropertyValueList *values,
                          const QString &page, const QString &search, bool noFavorites,
                          const QString &group, bool modifiedOnly)
{
    // Done while the current row still exists, since clear() deletes it.
    if (PropertyListViewItem *current = view->currentPropertyItem())
        current->hideAdornments();
    view->clear();
    if (values) {
        // Empty parts are skipped, so a search of blanks yields no words and filters nothing.
        const QStringList words = search.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (PropertyValue *value : *values) {
            const PropertyClass *cls = value ? value->propertyClass() : nullptr;
            if (!cls)
                continue;
            if (!page.isEmpty() && page != cls->page())
                continue;
            if (!group.isEmpty() && group != cls->group())
                continue;
            if (!words.isEmpty()) {
                QString description = cls->shortText() + QLatin1Char(' ') + cls->longText();
                if (!cls->enumerates().isEmpty())
                    description += QLatin1Char(' ') + cls->enumerates().join(QLatin1Char(' '));
                description = description.toLower();
                const QString text = value->toString().toLower();
                // Each word may match in a different place: "warn 4" finds a setting titled
                // "Warning Level" with value "4", as "warn" is in the title and "4" in the value.
                // Both sides are in lower case, so case does not matter.
                const bool all = std::all_of(words.cbegin(), words.cend(), [&](const QString &w) {
                    return description.contains(w) || text.contains(w);
                });
                if (!all)
                    continue;
            }
            if (modifiedOnly) {
                const auto *projectValue = dynamic_cast<const ProjectPropertyValue *>(value);
                // Values that are not project values cannot be asked whether they are modified, so
                // they stay in the grid.
                if (projectValue && !projectValue->isModified())
                    continue;
            }
            QString category = cls->group().isEmpty() ? QStringLiteral("(Miscellaneous)")
                                                      : cls->group();
            // A favorite is listed under this category instead of its own group, not in both. The
            // options dialog passes noFavorites as true, so its settings stay in their groups.
            if (!noFavorites && view->favoritesEnabled() && view->isFavorite(cls->name()))
                category = QStringLiteral("(Favorites)");
            ZorvanListViewItem *categoryRow = view->findOrCreateCategory(category);
            // Passing the last child inserts the row after it, which keeps the order of the value
            // list until sorting applies the rank set below.
            auto *row = new PropertyListViewItem(categoryRow, categoryRow->lastChild(), value,
                                                 view->badges());
            row->setSortRank(cls->sortRank());
            view->recordItem(cls, row);
        }
    }
    // Set even for a null list or when nothing matched, so it tells that a fill took place, not
    // that rows exist.
    view->setFilled(true);
}
