/*
 * Shows the target's registers as a tree of group rows with register rows under them, and a flat
 * filterable list for picking single registers. Clicks on sliders, row buttons, pin menus and the
 * flat list end in showGroup, hideGroup, addRegister or removeRegister, which ask the debugger for
 * descriptors and add or delete rows. What is shown is not stored separately: registerRow finds
 * out by searching the tree, and pins and menu checks are derived from that. Each change to a
 * group passes through setGroupState, which keeps its slider in step. start has to create the
 * sliders before it shows groups, and reset empties both views for the next session.
 */
#include "debugviews/registerswindow.h"

#include "debugviews/bitfieldlistviewitem.h"
#include "debugviews/debugwindows.h"
#include "debugviews/radix.h"
#include "debugviews/registergrouplistitem.h"
#include "debugviews/registerswindowlistviewitem.h"
#include "debugviews/watchwindow.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/path.h"
#include "gui/checkslider.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/listviewtextexporter.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/menutitle.h"
#include "gui/pagedialog.h"
#include "gui/qt3/q3widgetstack.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Null while there is no main window, so callers test the result before they use it.
DebuggerInterface *registerswindowEngine()
{
    return mainWindow ? mainWindow->debuggerInterface() : nullptr;
}

// The definitions of the properties dialog's rows, in order.
const char *const propertyNames[] = {
    "Bit Field Name", "Bit Field Description", "Bit Offset", "Bit Width", "Register Name",
    "Register Description", "Address", "Size", "Access",
};

// A value outside the four known kinds gives an empty string, which the properties dialog then
// shows as the access text.
QString accessText(int access)
{
    switch (access) {
    case RegisterDescriptor::ReadWrite:
        return QStringLiteral("Read/Write");
    case RegisterDescriptor::ReadOnly:
        return QStringLiteral("ReadOnly");
    case RegisterDescriptor::WriteOnly:
        return QStringLiteral("WriteOnly");
    case RegisterDescriptor::NoAccess:
        return QStringLiteral("None");
    default:
        return QString();
    }
}

// The space in the prefix matters: "CPU" and "CPU Banked" match, while "CPUID" does not.
bool isCpuGroup(const QString &name)
{
    return name == QLatin1String("CPU") || name.startsWith(QLatin1String("CPU "));
}

} // namespace

// m_tree and m_selectList start as null because members are initialised in declaration order and
// both are declared before m_pages, the parent they need. They are created in the body, once
// m_pages exists.
RegistersWindow::RegistersWindow(QWidget *parent, const char *name)
    : DisplayWindow(parent, name),
      m_tree(nullptr),
      m_selectList(nullptr),
      m_pages(new Q3WidgetStack(this)),
      m_filter(new QLineEdit(this)),
      m_groupsButton(new QToolButton(this)),
      m_groupsMenu(new ZorvanPopupMenu(this)),
      m_contextMenu(new ZorvanPopupMenu(this))
{
    setWindowTitle(tr("Registers"));
    m_tree = new RegistersWindowListView(m_pages, "register-tree");
    // The groups are title rows that draw their own sign; the registers
    // under them carry the tree's signs for their bit fields.
    m_tree->setRootIsDecorated(false);
    m_selectList = new ZorvanListView(m_pages, "register-select-list");
    m_selectList->addColumn(tr("Register"));
    m_selectList->addColumn(tr("Group"));
    m_selectList->setAllColumnsShowFocus(true);
    // A negative column turns sorting off, so the rows stay in the order fillSelectList inserts
    // them.
    m_selectList->setSorting(-1);
    m_pages->addWidget(m_tree);
    m_pages->addWidget(m_selectList);
    m_pages->raiseWidget(m_tree);
    m_filter->setPlaceholderText(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_groupsButton->setText(tr("Register Groups"));
    m_groupsButton->setToolTip(tr("Choose the register groups shown"));
    m_groupsButton->setAutoRaise(true);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(m_filter, 1);
    bar->addWidget(m_groupsButton);
    mainLayout()->addLayout(bar);
    mainLayout()->addWidget(m_pages, 1);

    // Each row ties a radix to its menu text and to the slot that applies it. A new format needs a
    // row here and a slot of its own.
    struct FormatSpec
    {
        int radix;
        const char *text;
        void (RegistersWindow::*slot)(bool);
    };
    const FormatSpec formats[] = {
        { Radix::Binary, "&Binary", &RegistersWindow::showAsBinary },
        { Radix::Octal, "&Octal", &RegistersWindow::showAsOctal },
        { Radix::Decimal, "&Decimal", &RegistersWindow::showAsDecimal },
        { Radix::Unsigned, "&Unsigned", &RegistersWindow::showAsUnsigned },
        { Radix::Hexadecimal, "&Hexadecimal", &RegistersWindow::showAsHexadecimal },
        { Radix::Character, "&Character", &RegistersWindow::showAsAscii },
    };
    for (const FormatSpec &spec : formats) {
        // The ampersand marks the menu accelerator. It is stripped for the plain name, so
        // "&Binary" gives "Binary" there and stays as it is in the menu text.
        QString plain = tr(spec.text);
        plain.remove(QLatin1Char('&'));
        auto *action = new ZorvanAction(plain, QIcon(), tr(spec.text), QKeySequence(), this, nullptr, true);
        connect(action, &Q3Action::toggled, this, spec.slot);
        // Disabled until selectionChanged finds a row that has a radix.
        action->setEnabled(false);
        action->addTo(m_contextMenu);
        // Keyed by radix, so selectionChanged can go straight from a row's format to the action to
        // tick.
        m_formatActions.insert(spec.radix, action);
    }
    m_contextMenu->addSeparator();
    struct CommandSpec
    {
        Command command;
        const char *text;
        void (RegistersWindow::*slot)();
    };
    const CommandSpec commands[] = {
        { ForceRead, "&Force Read", &RegistersWindow::forceRead },
        { Refresh, "&Refresh", &RegistersWindow::refresh },
        { LocateMemory, "&Locate Memory", &RegistersWindow::locateMemory },
        { AddToWatch, "Add to &Watch", &RegistersWindow::addToWatch },
        { Properties, "Pr&operties", &RegistersWindow::properties },
    };
    for (const CommandSpec &spec : commands) {
        QString plain = tr(spec.text);
        plain.remove(QLatin1Char('&'));
        auto *action = new ZorvanAction(plain, QIcon(), tr(spec.text), QKeySequence(), this);
        connect(action, &Q3Action::activated, this, spec.slot);
        action->setEnabled(false);
        // Properties is set apart from the commands that act on the target or on other windows.
        if (spec.command == Properties)
            m_contextMenu->addSeparator();
        action->addTo(m_contextMenu);
        m_commands[spec.command] = action;
    }
    // One class for each entry of propertyNames. The untranslated text is the class name that
    // properties() searches for, and the translated text is for display, so a translation can't
    // break the match.
    for (const char *property : propertyNames) {
        const QString internal = QStringLiteral("(Internal)");
        m_propertyClasses.push_back(std::make_unique<PropertyClass>(QLatin1String(property), internal, internal,
                                                                    tr(property), tr(property), QString(),
                                                                    PropertyClass::Text));
    }

    connect(m_filter, &QLineEdit::textChanged, this, &RegistersWindow::filterTextChanged);
    connect(m_groupsButton, &QToolButton::clicked, this, &RegistersWindow::popUpRegisterGroupsMenu);
    connect(m_tree, qOverload<Q3ListViewItem *>(&ZorvanListView::selectionChanged), this,
            &RegistersWindow::selectionChanged);
    connect(m_tree, &ZorvanListView::contextMenuRequested, this, &RegistersWindow::contextMenuRequested);
    connect(m_selectList, qOverload<Q3ListViewItem *>(&ZorvanListView::pressed), this,
            &RegistersWindow::selectListViewItemPressed);
}

RegistersWindow::~RegistersWindow()
{
    // Group rows own their buttons; the tree goes before the window's maps.
    m_tree->clear();
}

// Linear search of the top-level rows by the text in column 0. Null means that the group is not
// shown at present.
RegisterGroupListItem *RegistersWindow::groupRow(const QString &group) const
{
    for (Q3ListViewItem *top = m_tree->firstChild(); top; top = top->nextSibling())
        if (top->text(0) == group)
            return dynamic_cast<RegisterGroupListItem *>(top);
    return nullptr;
}

// This is the test for "is this register shown" used by the pins, the menus and showRegisters.
// Null covers both a hidden group and a missing register.
BitFieldListViewItem *RegistersWindow::registerRow(const QString &group, const QString &name) const
{
    RegisterGroupListItem *row = groupRow(group);
    if (!row)
        return nullptr;
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        if (child->text(0) == name)
            return dynamic_cast<BitFieldListViewItem *>(child);
    return nullptr;
}

// Returns the existing row if there is one, so a group has one title row however often it is
// shown.
RegisterGroupListItem *RegistersWindow::findOrCreateGroup(const QString &group)
{
    if (RegisterGroupListItem *row = groupRow(group))
        return row;
    auto *row = new RegisterGroupListItem(m_tree, group);
    auto *hide = new QToolButton;
    hide->setFixedSize(22, 22);
    hide->setAutoRaise(true);
    // The text is never drawn, since the style is icon only. It carries the group name, which
    // groupOfSender reads back when the button is clicked.
    hide->setText(group);
    hide->setIcon(QIcon(*removePixmap()));
    hide->setToolTip(tr("Hide Group"));
    hide->setToolButtonStyle(Qt::ToolButtonIconOnly);
    hide->hide();
    connect(hide, &QToolButton::clicked, this, qOverload<>(&RegistersWindow::hideGroup));
    auto *select = new QToolButton;
    select->setFixedSize(22, 22);
    select->setAutoRaise(true);
    select->setText(group);
    select->setIcon(QIcon(*pinnedPixmap()));
    select->setToolTip(tr("Select Registers"));
    select->setToolButtonStyle(Qt::ToolButtonIconOnly);
    select->hide();
    connect(select, &QToolButton::clicked, this, qOverload<>(&RegistersWindow::showGroup));
    // The order counts: setGroupState takes the button at index 1 as the select button and hangs
    // the register menu on it.
    row->addButton(hide);
    row->addButton(select);
    return row;
}

// Records how much of a group is shown: 0 for nothing, 1 for every register of the list, 2 for a
// part. The slider follows the state; a group without a slider or without a row skips that step.
void RegistersWindow::setGroupState(const QString &group, int state)
{
    if (CheckSlider *slider = m_sliders.value(group)) {
        if (slider->state() != state)
            slider->setState(state);
    }
    // The menu is made once per row, the first time the group has something to show. Its title
    // holds the group name, from which registerPopupMenuAboutToShow and registerToggled learn
    // which group they serve.
    if (RegisterGroupListItem *row = groupRow(group); row && (state == 1 || state == 2)) {
        const QList<QWidget *> buttons = row->buttons();
        if (auto *select = buttons.size() > 1 ? qobject_cast<QToolButton *>(buttons.at(1)) : nullptr;
            select && !select->menu()) {
            auto *menu = new ZorvanPopupMenu(select);
            menu->setWindowTitle(group);
            connect(menu, &QMenu::aboutToShow, this, &RegistersWindow::registerPopupMenuAboutToShow);
            select->setMenu(menu);
            // With a delayed popup a plain click still runs showGroup for the whole group, and
            // holding the button down opens the menu.
            select->setPopupMode(QToolButton::DelayedPopup);
        }
    }
    // Hides the buttons of all the title rows in the tree, not just those of this group.
    for (Q3ListViewItem *top = m_tree->firstChild(); top; top = top->nextSibling())
        if (auto *title = dynamic_cast<TitleItemWithButtons *>(top))
            for (QWidget *button : title->buttons())
                button->hide();
}

// Adds the rows that are still missing from a group and leaves the present ones alone, so it can
// be called repeatedly. A non-empty "only" limits it to the register of that name. A null list
// returns before the title row is created, so an unknown group leaves no empty row behind.
void RegistersWindow::showRegisters(const QString &group, const RegisterDescriptorList *list, bool primary,
                                    bool read, const QString &only)
{
    if (!list)
        return;
    RegisterGroupListItem *row = findOrCreateGroup(group);
    for (const RegisterDescriptor &descriptor : *list) {
        if (!only.isEmpty() && descriptor.name != only)
            continue;
        if (primary && row->sortRank() != -1)
            row->setSortRank(-1);
        if (!registerRow(group, descriptor.name))
            buildRegisterRow(m_tree, row, descriptor);
    }
    // The row count is compared with the full list even when a single register was added. With 16
    // descriptors, 16 rows give state 1 and 3 rows give state 2.
    setGroupState(group, row->childCount() == list->size() ? 1 : 2);
    if (read)
        readGroup(row);
    // Rank -1 marks the groups of the primary list. A group shown through the selectable list
    // alone keeps the rank it was created with.
    if (primary)
        row->setSortRank(-1);
}

// Both lists are tried because a group may be named in either or both. The one that lacks it is
// expected to give null, which showRegisters ignores; registers found in both get one row, as the
// second pass finds them present.
void RegistersWindow::showGroup(const QString &group)
{
    DebuggerInterface *debugger = registerswindowEngine();
    if (!debugger)
        return;
    showRegisters(group, debugger->primaryGroupRegisters(group), true, true);
    showRegisters(group, debugger->selectableGroupRegisters(group), false, true);
}

void RegistersWindow::hideGroup(const QString &group)
{
    RegisterGroupListItem *row = groupRow(group);
    if (!row)
        return;
    // Done while the row still exists; the slider is updated here too, before the row goes.
    setGroupState(group, 0);
    // Deletes the row at the end of the scope. A list view item takes itself out of its view and
    // deletes its children, so the register rows go with it.
    std::unique_ptr<RegisterGroupListItem> gone(row);
}

// Shows one register, creating the group row if needed. Unlike showGroup it passes false for read,
// so the group is not read again for a single addition.
void RegistersWindow::addRegister(const QString &group, const QString &name)
{
    DebuggerInterface *debugger = registerswindowEngine();
    if (!debugger)
        return;
    QStringList primary;
    debugger->primaryGroupNames(primary);
    QStringList selectable;
    debugger->selectableGroupNames(selectable);
    if (primary.contains(group))
        showRegisters(group, debugger->primaryGroupRegisters(group), true, false, name);
    if (selectable.contains(group))
        showRegisters(group, debugger->selectableGroupRegisters(group), false, false, name);
}

// Does nothing if the register is not shown. The group becomes partly shown, or disappears along
// with its last register.
void RegistersWindow::removeRegister(const QString &group, const QString &name)
{
    BitFieldListViewItem *row = registerRow(group, name);
    if (!row)
        return;
    // Fetched before the delete, since the row can't be asked for its parent afterwards.
    Q3ListViewItem *parentRow = row->parent();
    delete row;
    setGroupState(group, 2);
    if (parentRow && parentRow->childCount() == 0) {
        // No register is left, so the title row goes as well. The inner scope is still open when
        // setGroupState runs, so the row is deleted just after the slider has been set to 0.
        std::unique_ptr<Q3ListViewItem> gone(parentRow);
        setGroupState(group, 0);
    }
}

// sender() is valid only inside a slot called by a signal, so this works for the button slots and
// returns an empty name on a direct call.
QString RegistersWindow::groupOfSender() const
{
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        return button->text();
    return QString();
}

void RegistersWindow::hideGroup()
{
    hideGroup(groupOfSender());
}

void RegistersWindow::showGroup()
{
    showGroup(groupOfSender());
}

// Refills the menu each time it opens, so the checks match the rows then in the tree. Only groups
// with a selectable list can be configured; for others the menu holds nothing but a title.
void RegistersWindow::registerPopupMenuAboutToShow()
{
    auto *menu = qobject_cast<Q3PopupMenu *>(sender());
    if (!menu)
        return;
    menu->clear();
    const QString group = menu->windowTitle();
    DebuggerInterface *debugger = registerswindowEngine();
    const RegisterDescriptorList *list = debugger ? debugger->selectableGroupRegisters(group) : nullptr;
    if (!list) {
        addMenuTitle(menu, tr("Not Configurable"));
        return;
    }
    addMenuTitle(menu, group + tr(" Registers"));
    QStringList names;
    for (const RegisterDescriptor &descriptor : *list)
        names.append(descriptor.name);
    // Sorted by name for the menu; the tree is filled in the descriptors' own order.
    names.sort();
    QIcon pin;
    pin.addPixmap(*pinnedPixmap(), QIcon::Normal, QIcon::Off);
    pin.addPixmap(*unpinnedPixmap(), QIcon::Normal, QIcon::On);
    for (const QString &name : std::as_const(names)) {
        const int id = menu->insertItem(pin, name);
        menu->setItemChecked(id, registerRow(group, name) != nullptr);
    }
    // This slot runs at every opening. Without the unique connection a second opening would
    // connect again, and one click would call registerToggled twice.
    connect(menu, &Q3PopupMenu::activated, this, &RegistersWindow::registerToggled, Qt::UniqueConnection);
    // Item ids have meaning only within one menu, so registerToggled must know which menu was
    // opened last. The QPointer turns null if that menu is destroyed with its button.
    m_registerMenu = menu;
}

// The check mark is taken as the wanted new state: checked adds the register, unchecked removes
// it.
void RegistersWindow::registerToggled(int id)
{
    auto *menu = qobject_cast<Q3PopupMenu *>(m_registerMenu.data());
    if (!menu)
        return;
    // Group and name are copied out of the menu before the tree is changed, because removing the
    // last register deletes the group row.
    const QString group = menu->windowTitle();
    const QString name = menu->text(id);
    if (menu->isItemChecked(id))
        addRegister(group, name);
    else
        removeRegister(group, name);
    refreshPins();
}

// Makes one slider for each group name, primary groups first and then the selectable ones not yet
// listed. Names that already have a slider are skipped, so a later start adds only new groups.
void RegistersWindow::makeSliders()
{
    DebuggerInterface *debugger = registerswindowEngine();
    if (!debugger)
        return;
    QStringList names;
    debugger->primaryGroupNames(names);
    QStringList selectable;
    debugger->selectableGroupNames(selectable);
    for (const QString &name : std::as_const(selectable))
        if (!names.contains(name))
            names.append(name);
    for (const QString &name : std::as_const(names)) {
        if (m_sliders.contains(name))
            continue;
        auto *slider = new CheckSlider(name, m_groupsMenu);
        auto *holder = new QWidgetAction(m_groupsMenu);
        // The action takes ownership of the slider, and the menu owns the action; m_sliders merely
        // refers to it.
        holder->setDefaultWidget(slider);
        m_groupsMenu->addAction(holder);
        connect(slider, &QToolButton::clicked, this, &RegistersWindow::sliderClicked);
        m_sliders.insert(name, slider);
    }
}

void RegistersWindow::popUpRegisterGroupsMenu()
{
    m_groupsMenu->popup(m_groupsButton->mapToGlobal(QPoint(0, m_groupsButton->height())));
}

// The slider's text is its key in the map. Any state other than On, a partly shown group included,
// leads to showing the whole group.
void RegistersWindow::sliderClicked()
{
    auto *slider = dynamic_cast<CheckSlider *>(sender());
    if (!slider || !m_sliders.contains(slider->text()))
        return;
    if (slider->state() == CheckSlider::On)
        hideGroup(slider->text());
    else
        showGroup(slider->text());
    refreshPins();
}

// Partly shown groups are completed as well, since only fully shown ones are skipped. Showing a
// group alters slider states but not the map, so the iterator stays valid.
void RegistersWindow::showCPURegistersGroup()
{
    for (auto it = m_sliders.cbegin(); it != m_sliders.cend(); ++it)
        if (isCpuGroup(it.key()) && it.value()->state() != CheckSlider::On)
            showGroup(it.key());
    refreshPins();
}

// The counterpart skips only groups that are Off, so partly shown ones are hidden too.
void RegistersWindow::hideCPURegistersGroup()
{
    for (auto it = m_sliders.cbegin(); it != m_sliders.cend(); ++it)
        if (isCpuGroup(it.key()) && it.value()->state() != CheckSlider::Off)
            hideGroup(it.key());
    refreshPins();
}

// Switches between the tree and the flat list. The argument is ignored in favour of the box's text
// with outer blanks removed and inner ones collapsed, so typing only spaces keeps the tree
// visible.
void RegistersWindow::filterTextChanged(const QString &)
{
    const QString text = m_filter->text().simplified();
    if (text.isEmpty()) {
        m_pages->raiseWidget(m_tree);
        return;
    }
    if (m_pages->visibleWidget() != m_selectList) {
        // The page must be raised before refreshPins, which returns at once while the list is not
        // visible. Further typing skips this block and just filters.
        m_pages->raiseWidget(m_selectList);
        fillSelectList();
        refreshPins();
    }
    const QString wanted = text.toLower();
    for (Q3ListViewItem *item = m_selectList->firstChild(); item; item = item->nextSibling()) {
        auto *row = static_cast<ZorvanListViewItem *>(item);
        // Matching ignores case and looks at the register name alone. Typing "sp" finds "MSP" at
        // index 1, so two characters from there are highlighted.
        const int at = int(row->text(0).toLower().indexOf(wanted));
        if (at < 0) {
            // Rows are hidden, not deleted, so a shorter filter can bring them back.
            row->setVisible(false);
            continue;
        }
        row->setVisible(true);
        const QColor red(Qt::red);
        // Repaints only if the highlight has changed, which spares the rows that match as before
        // on each keystroke.
        if (row->m_highlightStart != at || row->m_highlightLength != wanted.size() || row->m_highlightColor != red) {
            row->m_highlightStart = at;
            row->m_highlightLength = int(wanted.size());
            row->m_highlightColor = red;
            row->repaint();
        }
    }
}

// Fills the list once and returns early while it has rows; reset empties it so that another
// target's registers can be loaded. Only selectable groups are listed, as their registers can be
// picked singly.
void RegistersWindow::fillSelectList()
{
    DebuggerInterface *debugger = registerswindowEngine();
    if (!debugger || m_selectList->firstChild())
        return;
    QStringList groups;
    debugger->selectableGroupNames(groups);
    ZorvanListViewItem *last = nullptr;
    for (const QString &group : std::as_const(groups)) {
        const RegisterDescriptorList *list = debugger->selectableGroupRegisters(group);
        if (!list)
            continue;
        for (const RegisterDescriptor &descriptor : *list) {
            // Each row is inserted after the previous one. As sorting is off, this keeps the
            // debugger's order of groups and registers.
            last = new ZorvanListViewItem(m_selectList, last, descriptor.name, group);
            last->setFixedFont(true);
        }
    }
}

// Looks up each listed register in the tree, with the group from column 1 and the name from column
// 0. It is skipped while the tree page is up, as filterTextChanged calls it on switching to the
// list.
void RegistersWindow::refreshPins()
{
    if (m_pages->visibleWidget() != m_selectList)
        return;
    for (Q3ListViewItem *row = m_selectList->firstChild(); row; row = row->nextSibling())
        row->setPixmap(0, registerRow(row->text(1), row->text(0)) ? *pinnedPixmap() : *unpinnedPixmap());
}

// A press toggles the register between shown and hidden. Only the pressed row's pin changes, so
// the list is not searched again.
void RegistersWindow::selectListViewItemPressed(Q3ListViewItem *item)
{
    if (!item)
        return;
    const QString name = item->text(0);
    const QString group = item->text(1);
    if (registerRow(group, name)) {
        removeRegister(group, name);
        item->setPixmap(0, *unpinnedPixmap());
    } else {
        addRegister(group, name);
        item->setPixmap(0, *pinnedPixmap());
    }
}

// Brings the context menu in line with the selected row. A null item fails all the casts and so
// disables every action.
void RegistersWindow::selectionChanged(Q3ListViewItem *item)
{
    auto *radix = dynamic_cast<Radix *>(item);
    if (radix)
        if (ZorvanAction *action = m_formatActions.value(radix->radix())) {
            // Signals are blocked while the ticks are moved. Otherwise setOn would emit toggled,
            // and the showAs slots would set a radix although the user has chosen none.
            const QSignalBlocker quiet(action);
            for (ZorvanAction *other : std::as_const(m_formatActions)) {
                const QSignalBlocker otherQuiet(other);
                other->setOn(other == action);
            }
        }
    for (ZorvanAction *action : std::as_const(m_formatActions))
        action->setEnabled(radix != nullptr);
    auto *registerRow = dynamic_cast<RegistersWindowListViewItem *>(item);
    m_commands[ForceRead]->setEnabled(registerRow != nullptr);
    m_commands[Refresh]->setEnabled(dynamic_cast<RegisterGroupListItem *>(item) != nullptr);
    // Registers without an address have no memory to show or watch, so both commands are off for
    // them.
    m_commands[LocateMemory]->setEnabled(registerRow && !registerRow->noAddress);
    m_commands[AddToWatch]->setEnabled(registerRow && !registerRow->noAddress);
    // Registers and bit fields have properties; group titles do not.
    m_commands[Properties]->setEnabled(item && !dynamic_cast<RegisterGroupListItem *>(item));
}

// The item only serves to suppress the menu over empty space. The actions themselves work on the
// tree's current selection.
void RegistersWindow::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    if (!item)
        return;
    ZorvanPopupMenu::removeAccels(m_contextMenu);
    m_contextMenu->exec(point);
}

// Does nothing if the selected row has no radix, such as when nothing is selected.
void RegistersWindow::setRadixOfSelection(int radix)
{
    if (auto *row = dynamic_cast<Radix *>(m_tree->selectedItem()))
        row->setRadix(radix);
}

// The toggled signal also arrives when an action is switched off. Acting on true alone, here and
// in the slots below, keeps the action being left from setting its own radix again.
void RegistersWindow::showAsBinary(bool on)
{
    if (on)
        setRadixOfSelection(Radix::Binary);
}

void RegistersWindow::showAsOctal(bool on)
{
    if (on)
        setRadixOfSelection(Radix::Octal);
}

void RegistersWindow::showAsDecimal(bool on)
{
    if (on)
        setRadixOfSelection(Radix::Decimal);
}

void RegistersWindow::showAsUnsigned(bool on)
{
    if (on)
        setRadixOfSelection(Radix::Unsigned);
}

void RegistersWindow::showAsHexadecimal(bool on)
{
    if (on)
        setRadixOfSelection(Radix::Hexadecimal);
}

void RegistersWindow::showAsAscii(bool on)
{
    if (on)
        setRadixOfSelection(Radix::Character);
}

// Null unless the selection is a register row, so callers that use the row check it first.
BitFieldListViewItem *RegistersWindow::selectedRegister() const
{
    return dynamic_cast<RegistersWindowListViewItem *>(m_tree->selectedItem());
}

void RegistersWindow::forceRead()
{
    readRegister(selectedRegister(), true);
}

// Reads the selected group, or everything shown if a group is not selected. The menu enables this
// for groups only, so the second case serves direct calls.
void RegistersWindow::refresh()
{
    if (auto *group = dynamic_cast<RegisterGroupListItem *>(m_tree->selectedItem()))
        readGroup(group);
    else
        readAll(m_tree);
}

// The target's int size is tested first, so it wins over the fixed sizes. Size 4 at 0x40021000
// gives "*(unsigned *)0x40021000" with a 4-byte int, but "*(unsigned long *)0x40021000" with a
// 2-byte one.
QString RegistersWindow::watchExpression(quint32 address, int size, int intSize)
{
    QString prefix;
    if (size == intSize)
        prefix = QStringLiteral("*(unsigned *)0x");
    else if (size == 1)
        prefix = QStringLiteral("*(unsigned char *)0x");
    else if (size == 2)
        prefix = QStringLiteral("*(unsigned short *)0x");
    else if (size == 4)
        prefix = QStringLiteral("*(unsigned long *)0x");
    else
        // Any other size still names the register's memory: eight bytes as
        // the widest integer, odd sizes as bytes.
        prefix = size == 8 ? QStringLiteral("*(unsigned long long *)0x") : QStringLiteral("*(unsigned char *)0x");
    return prefix + QString::number(address, 16);
}

void RegistersWindow::addToWatch()
{
    BitFieldListViewItem *row = selectedRegister();
    DebuggerInterface *debugger = registerswindowEngine();
    WatchWindow *watch = watchWindow();
    if (!row || row->noAddress || !debugger || !watch)
        return;
    // For a register row, position is its address and width its size in bytes.
    watch->addWatch(Path(), 0, row->name(), watchExpression(row->position, row->width, debugger->targetIntSize()));
    if (mainWindow)
        mainWindow->showWindow(watch);
}

void RegistersWindow::locateMemory()
{
    BitFieldListViewItem *row = selectedRegister();
    QWidget *memory = memoryWindow();
    if (!row || row->noAddress || !memory)
        return;
    // The call goes by name, since the window is known here only as a QWidget. A changed name or
    // argument type would not fail to compile but would fail at run time.
    QMetaObject::invokeMethod(memory, "update", Q_ARG(uint, row->position), Q_ARG(uint, uint(row->width)));
    if (mainWindow)
        mainWindow->showWindow(memory);
}

// A bit field lists its own texts first and then those of its register; a register lists just its
// own. Group titles and null give an empty list, and empty descriptions are left out.
QList<QPair<QString, QString>> RegistersWindow::propertyTexts(Q3ListViewItem *item) const
{
    QList<QPair<QString, QString>> texts;
    auto *row = dynamic_cast<BitFieldListViewItemBase *>(item);
    if (!row)
        return texts;
    if (row->isField) {
        texts.append({ QString::fromLatin1(propertyNames[0]), row->name() });
        if (!row->description.isEmpty())
            texts.append({ QString::fromLatin1(propertyNames[1]), row->description });
        // In a field, position and width count bits: bits 4 to 6 give offset 4 and width 3. In a
        // register the same members are the address and the size.
        texts.append({ QString::fromLatin1(propertyNames[2]), QString::number(row->position) });
        texts.append({ QString::fromLatin1(propertyNames[3]), QString::number(row->width) });
        // From here on row is the parent register, so the lines below serve both kinds of row.
        row = dynamic_cast<BitFieldListViewItemBase *>(row->parent());
        if (!row)
            return texts;
    }
    texts.append({ QString::fromLatin1(propertyNames[4]), row->name() });
    if (!row->description.isEmpty())
        texts.append({ QString::fromLatin1(propertyNames[5]), row->description });
    if (!row->noAddress)
        texts.append({ QString::fromLatin1(propertyNames[6]), QStringLiteral("0x") + QString::number(row->position, 16) });
    texts.append({ QString::fromLatin1(propertyNames[7]), QString::number(row->width) });
    texts.append({ QString::fromLatin1(propertyNames[8]), accessText(row->access) });
    return texts;
}

void RegistersWindow::properties()
{
    const QList<QPair<QString, QString>> texts = propertyTexts(m_tree->selectedItem());
    if (texts.isEmpty())
        return;
    PropertyValueList list;
    // Pairs each text with the class of the same name and keeps the order of propertyTexts. A text
    // whose name has no class would be left out.
    for (const auto &[name, text] : texts)
        for (const auto &propertyClass : m_propertyClasses)
            if (propertyClass->name() == name) {
                auto *value = new SimplePropertyValue(propertyClass.get(), text);
                // The list takes over the value, while the class stays with the window and is only
                // pointed to.
                value->setOwnedByList(true);
                list.appendUnique(value);
            }
    SimplePropertiesDialog dialog(tr("Set register properties"), mainWindow, list);
    dialog.setCaption(tr("Register Properties"));
    dialog.exec();
}

// Without rows there is nothing to export, so no empty export is started.
void RegistersWindow::exportAsText()
{
    if (!m_tree->firstChild())
        return;
    ListViewTextExporter(m_tree).exportToText(tr("Registers"));
}

void RegistersWindow::copyToClipboard()
{
    if (!m_tree->firstChild())
        return;
    ListViewTextExporter(m_tree).copyToClipboard();
}

QStringList RegistersWindow::lines()
{
    return ListViewTextExporter(m_tree).lines();
}

// Sliders come first because setGroupState looks them up while the groups are shown; a slider made
// later would miss its state. Only primary groups are opened, and the selectable ones wait for the
// user.
void RegistersWindow::start(ProjectElement *, const QString &)
{
    DebuggerInterface *debugger = registerswindowEngine();
    if (!debugger)
        return;
    makeSliders();
    QStringList primary;
    debugger->primaryGroupNames(primary);
    for (const QString &group : std::as_const(primary))
        showGroup(group);
}

// Sliders are kept and set to Off directly, since clearing the tree does not pass through
// setGroupState. An emptied selection list is what lets fillSelectList load again.
void RegistersWindow::reset()
{
    m_tree->clear();
    m_selectList->clear();
    for (CheckSlider *slider : std::as_const(m_sliders))
        slider->setState(CheckSlider::Off);
}

void RegistersWindow::update()
{
    readAll(m_tree);
}
