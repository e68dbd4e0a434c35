/*
 * Shows one element's settings as a tree of pages and groups beside a grid, with a description
 * pane below the grid. configurationChanged is the full reload: it fetches a value list for the
 * element and the effective configuration, rebuilds the tree and ends in groupSelected, which
 * refills the grid from that list with the search text and the check box applied. Walking up or
 * down swaps the element and goes through the same reload. Grid rows point into the value list, so
 * the grid is emptied before its list is replaced or destroyed.
 */
#include "projectwindow/propertylistdialog.h"

#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvansplitter.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "projectwindow/configurationcombobox.h"
#include "projectwindow/projectwindow.h"
#include "projectwindow/propertyeditor.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings on this page get no row in the tree. They reach the grid only while no page is chosen,
// because an empty page name lets every page through.
const QString propertiesPage = QStringLiteral("Properties");

// Looks at direct children only and stops at the first row with that text; no match gives null,
// which the reload takes as the sign to create the group.
ZorvanListViewItem *childWithText(Q3ListViewItem *parent, const QString &text)
{
    for (Q3ListViewItem *row = parent->firstChild(); row; row = row->nextSibling())
        if (row->text(0) == text)
            return dynamic_cast<ZorvanListViewItem *>(row);
    return nullptr;
}

// The same search over top-level rows, used both to find a page already made and to restore a
// remembered one.
ZorvanListViewItem *topLevelWithText(Q3ListView *view, const QString &text)
{
    for (Q3ListViewItem *row = view->firstChild(); row; row = row->nextSibling())
        if (row->text(0) == text)
            return dynamic_cast<ZorvanListViewItem *>(row);
    return nullptr;
}

} // namespace

PropertyListDialogPropertyListView::PropertyListDialogPropertyListView(PropertyListDialog *dialog,
                                                                       QWidget *parent,
                                                                       const char *name)
    : PropertyListView(parent, name, {}, ZorvanListView::KeepColumnWidths)
    , m_dialog(dialog)
{
}

// The reload deletes the grid's rows, including the one whose edit is being reported, so it waits
// for the event loop instead of running inside this call. With the dialog as receiver, the pending
// call is dropped if the dialog is destroyed first.
void PropertyListDialogPropertyListView::propertyValueChanged(PropertyValue *value)
{
    const PropertyClass *cls = value ? value->propertyClass() : nullptr;
    if (cls && cls->changesConfigurations())
        QTimer::singleShot(0, m_dialog, &PropertyListDialog::configurationChanged);
}

PropertyListDialog::PropertyListDialog(QWidget *parent, ProjectElement *element,
                                       const QString &configuration)
    : ZorvanDialog(parent, "ProjectPropertiesDialog", false, "Project Properties Dialog",
                   QSize(800, 600), Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_element(element)
{
    setCaption(QStringLiteral("Options"));
    createHeader(QString());
    m_title = headerLabel();

    auto *content = new QVBoxLayout(mainFrame());
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(5);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_up = new QToolButton(mainFrame());
    m_up->setIcon(*moveUpIcon());
    m_up->setAutoRaise(true);
    connect(m_up, &QToolButton::clicked, this, &PropertyListDialog::up);
    top->addWidget(m_up);
    m_down = new QToolButton(mainFrame());
    m_down->setIcon(*moveDownIcon());
    m_down->setAutoRaise(true);
    connect(m_down, &QToolButton::clicked, this, &PropertyListDialog::down);
    top->addWidget(m_down);
    m_configurations =
            new ConfigurationComboBox(mainFrame(), "properties-dialog-configuration-combo:flat");
    m_configurations->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_configurations->setDuplicatesEnabled(false);
    m_configurations->setInsertPolicy(QComboBox::NoInsert);
    m_configurations->setFocusPolicy(Qt::NoFocus);
    // textActivated fires only for a choice made by the user, so filling the box from code starts
    // no reload and the code has to call configurationChanged itself.
    connect(m_configurations, &QComboBox::textActivated, this,
            &PropertyListDialog::configurationChanged);
    top->addWidget(m_configurations);
    m_search = new SearchBox(mainFrame(), "properties-dialog-filter:flat", 2);
    m_search->lineEdit()->setHintText(QStringLiteral("Search Options"));
    m_search->setMinimumWidth(scaledToFont(50, m_search));
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this,
            &PropertyListDialog::searchTextChanged);
    top->addWidget(m_search);
    m_modifiedOnly = new QCheckBox(QStringLiteral("Show Modified Options Only"), mainFrame());
    connect(m_modifiedOnly, &QCheckBox::stateChanged, this,
            &PropertyListDialog::showModifiedStateChanged);
    top->addWidget(m_modifiedOnly);
    content->addLayout(top);

    auto *splitter = new ZorvanSplitter(mainFrame(), "MainSplitter", Qt::Horizontal);
    m_groups = new ZorvanListView(splitter);
    m_groups->header()->hide();
    m_groups->addColumn(QStringLiteral("page"));
    m_groups->setResizeMode(Q3ListView::LastColumn);
    m_groups->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_groups->setLineWidth(1);
    m_groups->setItemMargin(1);
    m_groups->setRootIsDecorated(true);
    m_groups->setAllColumnsShowFocus(true);
    m_groups->setHScrollBarMode(Qt::ScrollBarAlwaysOff);
    connect(m_groups, qOverload<>(&Q3ListView::selectionChanged), this,
            &PropertyListDialog::groupSelected);

    auto *rightSplitter = new ZorvanSplitter(splitter, "PropertiesSplitter", Qt::Vertical);
    m_list = new PropertyListDialogPropertyListView(this, rightSplitter,
                                                    "properties-dialog-list-view");
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setCategoryStyle(false);
    m_list->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setLineWidth(1);
    // The grid emits this signal both when its current row changes and on a mouse press, so
    // keyboard moves update the description too.
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &PropertyListDialog::propertySelected);
    m_description = new QTextBrowser(rightSplitter);
    m_description->setAutoFillBackground(true);
    m_description->setBackgroundRole(QPalette::Base);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for two lines plus 16 pixels: a font height of 15 gives 2 * 15 + 16 = 46.
    m_description->setMinimumHeight(2 * fontMetrics().height() + 16);
    m_description->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_description->setLineWidth(1);
    m_description->setOpenExternalLinks(true);
    content->addWidget(splitter, 100);

    auto *buttons = new QHBoxLayout(buttonFrame(true));
    buttons->setContentsMargins(11, 11, 11, 11);
    buttons->setSpacing(8);
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), buttonFrame(true));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &PropertyListDialog::accept);
    buttons->addWidget(ok);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), buttonFrame(true));
    connect(cancel, &QPushButton::clicked, this, &PropertyListDialog::reject);
    buttons->addWidget(cancel);

    updateCaption();
    // The box is filled before the reload because the reload reads the configuration from it.
    m_configurations->fill(m_element, configuration);
    configurationChanged();
}

PropertyListDialog::~PropertyListDialog()
{
    // The rows point into the value lists: they go first.
    m_list->clear();
}

// Index 0 is the title row and -1 means no current entry; both fall back to the main window's
// configuration, or to an empty string when there is no main window.
QString PropertyListDialog::effectiveConfiguration() const
{
    if (m_configurations->currentIndex() > 0)
        return m_configurations->currentText();
    return mainWindow ? mainWindow->buildConfiguration() : QString();
}

// Reads m_element and m_history, so both must be up to date before the call. The down button's tip
// names the first history entry, the one down() would take next.
void PropertyListDialog::updateCaption()
{
    const auto describe = [](const ProjectElement *element) {
        // Kind text "Project" and name "Core" give "Project 'Core'", to which the heading adds "
        // Options".
        return elementKindText(element) + QStringLiteral(" '") + element->name() + QLatin1Char('\'');
    };
    m_title->setText(m_element ? describe(m_element) + QStringLiteral(" Options")
                               : QStringLiteral("Options"));
    ProjectElement *parent = m_element ? m_element->parentElement() : nullptr;
    m_up->setEnabled(parent != nullptr);
    m_up->setToolTip(parent ? QStringLiteral("Show Options for ") + describe(parent) : QString());
    m_down->setEnabled(!m_history.isEmpty());
    m_down->setToolTip(m_history.isEmpty()
                               ? QString()
                               : QStringLiteral("Show Options for ") + describe(m_history.first()));
}

void PropertyListDialog::configurationChanged()
{
    // The name is copied now because clearing the tree deletes the selected row.
    Q3ListViewItem *selected = m_groups->selectedItem();
    const QString remembered = selected ? selected->text(0) : QString();
    m_list->clear();
    m_groups->clear();
    // The move leaves m_values null, so without a project system or an element the tree and grid
    // stay empty instead of showing the former settings.
    if (m_values)
        m_retired.push_back(std::move(m_values));
    const QString configuration = effectiveConfiguration();
    if (projectSystem && m_element) {
        m_values = projectSystem->createPropertyValues(m_element, configuration);
        if (projectWindow)
            m_values = projectWindow->filterPropertyValues(std::move(m_values), m_element,
                                                           configuration);
    }
    ZorvanListViewItem *toSelect = nullptr;
    if (m_values) {
        for (PropertyValue *value : std::as_const(*m_values)) {
            const PropertyClass *cls = value ? value->propertyClass() : nullptr;
            if (!cls || cls->page().isEmpty() || cls->page() == propertiesPage)
                continue;
            // Rows are made on first need: settings in Compiler/Optimization,
            // Compiler/Optimization and Compiler/Warnings give one page with two groups.
            ZorvanListViewItem *page = topLevelWithText(m_groups, cls->page());
            if (!page) {
                page = new ZorvanListViewItem(m_groups, m_groups->lastTopLevelItem(),
                                              cls->page());
                page->setOpen(true);
                if (cls->page() == QLatin1String("General"))
                    page->setSortRank(-1);
            }
            if (!childWithText(page, cls->group())) {
                auto *group = new ZorvanListViewItem(page, page->lastChild(), cls->group());
                if (!toSelect && group->text(0) == remembered)
                    toSelect = group;
            }
        }
    }
    // No group carried the remembered name, so it may have been a page. If that fails too, nothing
    // is selected and the grid shows all pages.
    if (!toSelect)
        toSelect = topLevelWithText(m_groups, remembered);
    if (toSelect) {
        // Without the blocker the selection would run groupSelected once by signal and again by
        // the call below, which is needed anyway for the case where nothing is selected.
        const QSignalBlocker quiet(m_groups);
        m_groups->setSelected(toSelect, true);
        m_groups->setCurrentItem(toSelect);
    }
    groupSelected();
}

// A selected group narrows the grid to its page and group, a selected page to that page, and no
// selection leaves both names empty, which filters nothing.
void PropertyListDialog::groupSelected()
{
    Q3ListViewItem *selected = m_groups->selectedItem();
    QString page;
    QString group;
    if (selected && selected->parent()) {
        page = selected->parent()->text(0);
        group = selected->text(0);
    } else if (selected) {
        page = selected->text(0);
    }
    fillPropertyListView(m_list, m_values.get(), page, m_search->lineEdit()->text(), true, group,
                         m_modifiedOnly->isChecked());
    if (selected && selected->parent()) {
        for (Q3ListViewItemIterator it(m_list); *it; ++it) {
            // The rtti test skips settings whose name equals the group's; only the category row
            // counts, and the row below it is the group's first setting.
            if ((*it)->rtti() != PropertyListViewItem::Rtti && (*it)->text(0) == group) {
                if (Q3ListViewItem *first = (*it)->itemBelow()) {
                    m_list->setCurrentItem(first);
                    m_list->setSelected(first, true);
                    m_list->ensureItemVisible(first);
                    // Leaves before the focus call at the end, which serves the cases where no
                    // setting was preselected.
                    return;
                }
                break;
            }
        }
    }
    m_list->setFocus(Qt::OtherFocusReason);
}

// Null and category rows have no setting to describe and get the placeholder text.
void PropertyListDialog::propertySelected(Q3ListViewItem *item)
{
    if (!item || item->rtti() != PropertyListViewItem::Rtti) {
        m_description->setHtml(QStringLiteral("<b>(No Property)</b>"));
        return;
    }
    auto *row = static_cast<PropertyListViewItem *>(item);
    const PropertyClass *cls = row->value() ? row->value()->propertyClass() : nullptr;
    if (!cls) {
        m_description->setHtml(QStringLiteral("<b>(No Property)</b>"));
        return;
    }
    QString text = QStringLiteral("<p><b>") + cls->shortText() + QStringLiteral("</b><p>")
            + row->value()->description();
    const QString origin = row->originText();
    if (!origin.isEmpty())
        text += QStringLiteral("<p><b>Inherits</b><p>") + origin;
    m_description->setHtml(text);
}

// Refilling can move the focus to the grid, so it is handed back to let the user go on typing.
void PropertyListDialog::searchTextChanged()
{
    groupSelected();
    m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// The reload is put off until the check box has finished handling its state change.
void PropertyListDialog::showModifiedStateChanged(int)
{
    QTimer::singleShot(0, this, &PropertyListDialog::configurationChanged);
}

// The configuration is read before the box is refilled for the new element, so the user's choice
// carries over. Callers change m_history first, because updateCaption reads it.
void PropertyListDialog::showElement(ProjectElement *element)
{
    const QString configuration = effectiveConfiguration();
    m_element = element;
    updateCaption();
    m_configurations->fill(m_element, configuration);
    configurationChanged();
}

// Going up from A to P and then to S leaves the history as P, A, so down() returns to P first and
// then to A.
void PropertyListDialog::up()
{
    ProjectElement *parent = m_element ? m_element->parentElement() : nullptr;
    if (!parent)
        return;
    m_history.prepend(m_element);
    showElement(parent);
}

void PropertyListDialog::down()
{
    if (m_history.isEmpty())
        return;
    showElement(m_history.takeFirst());
}
