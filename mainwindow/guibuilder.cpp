/*
 * Turns an XML description into menus, toolbars, widget strips and ribbon panels. populate() looks
 * up a definition by name and walks its children; the walk handles each element by its tag and
 * calls itself for nested content. Items are found by name in the object registry, so actions and
 * widgets must be registered, and the ribbon set, before the walk reaches them. Entries made for
 * settings and templates stay in maps keyed by item id or slider, through which later clicks and
 * setting changes find their value, menu or text.
 */
#include "mainwindow/guibuilder.h"

#include "foundation/debugprint.h"
#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmldocument.h"
#include "foundation/xml/xmlelement.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/menutitle.h"
#include "gui/menuwidget.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/texticonlabel.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvanslider.h"
#include "gui/zorvantoolbutton.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvantoolbar.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentsettings.h"
#include "settings/guitexttable.h"
#include "settings/namedobjectregistry.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMultiHash>
#include <QPointer>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

// The first builder constructed takes this pointer and gives it up in its destructor. Later
// builders leave it alone, so it is null once the first is gone, even while others live.
GUIBuilder *guiBuilder = nullptr;

namespace {

// Guarded pointers: both turn null by themselves when the ribbon or the menu is destroyed, so the
// getters can hand them out without a check of their own.
QPointer<FluentRibbon> theRibbon;
QPointer<QMenu> vcsFileMenu;
// Set by every populate() call from the kind of its container and not reset afterwards. Nested
// menus are filled through populateWidget(), which leaves it as it is, so submenus deep below a
// menu bar still count as part of it.
bool fillingMenuBar = false;

// Maps a menu or action to the popup or menu bar it was last placed in. It is shared by all
// builders and created on first use, which avoids depending on the order of static initialisation.
QMap<QObject *, QWidget *> &parentMap()
{
    static QMap<QObject *, QWidget *> parents;
    return parents;
}

const char MessagePrefix[] = "GUIBuilder::iterateAndPopulate(): ";

void reportError(const QString &message)
{
    if (DebugPrint::enabled(DebugPrint::Errors))
        debugPrintf("error", 0x1, "%s%s", MessagePrefix, message.toUtf8().constData());
}

void reportWarning(const QString &message)
{
    if (DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 0x1, "%s%s", MessagePrefix, message.toUtf8().constData());
}

// Tested by class name, which also matches derived classes; null gives false. Callers rely on a
// true result for their static_cast to Q3PopupMenu or QMenu.
bool isPopupMenu(const QWidget *widget)
{
    return widget && widget->inherits("Q3PopupMenu");
}

bool isMenuBar(const QWidget *widget)
{
    return widget && widget->inherits("QMenuBar");
}

// Case does not matter, but the word does: "Yes" and "YES" pass, while "true", "1" and a missing
// attribute count as no.
bool isYes(const QString &text)
{
    return text.toLower() == QLatin1String("yes");
}

} // namespace

GUIBuilder::GUIBuilder(QObject *parent)
    : QObject(parent)
{
    // Only the builder that becomes the global one installs its text table; a second builder can
    // still load a table of its own without displacing the first.
    if (!guiBuilder) {
        guiBuilder = this;
        m_textTable.install();
    }
}

GUIBuilder::~GUIBuilder()
{
    if (guiBuilder == this)
        guiBuilder = nullptr;
}

QString GUIBuilder::lookupText(const QString &key)
{
    return GuiTextTable::lookup(key);
}

bool GUIBuilder::loadTextTable(const QString &path)
{
    return m_textTable.load(path);
}

void GUIBuilder::registerObject(QObject *object)
{
    NamedObjectRegistry::registerObject(object);
}

QObject *GUIBuilder::lookupObject(const QString &name)
{
    return NamedObjectRegistry::lookupObject(name);
}

FluentRibbon *GUIBuilder::ribbon()
{
    return theRibbon;
}

// Call this before populating: a <panel> met while no ribbon is set is skipped together with
// everything inside it.
void GUIBuilder::setRibbon(FluentRibbon *ribbon)
{
    theRibbon = ribbon;
}

QMenu *GUIBuilder::sourceControlFileMenu()
{
    return vcsFileMenu;
}

bool GUIBuilder::menuBarFlag()
{
    return fillingMenuBar;
}

const QMap<QObject *, QWidget *> &GUIBuilder::menuParents()
{
    return parentMap();
}

// The error pointer is optional here and in setDescription(); a null one just drops the message.
// An unreadable file leaves the present description in place.
bool GUIBuilder::loadDescription(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    return setDescription(file.readAll(), error);
}

// Parses into a local document and replaces m_description only on success, so malformed XML leaves
// the earlier description usable. Widgets already filled are not touched; the new description
// counts from the next populate() on.
bool GUIBuilder::setDescription(const QByteArray &xml, QString *error)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(xml, &message, &line, &column)) {
        if (error)
            *error = tr("%1 at line %2, column %3").arg(message).arg(line).arg(column);
        return false;
    }
    m_description = document;
    return true;
}

// The flag must be set before the walk starts, since noteParent() reads it for each entry placed.
bool GUIBuilder::populate(QWidget *container, const QString &name)
{
    fillingMenuBar = isMenuBar(container);
    return populateWidget(container, name);
}

// Fills the container from the definition with this name. The result says whether the definition
// was found, not whether all its elements could be placed; those problems are only reported to the
// debug output.
bool GUIBuilder::populateWidget(QWidget *container, const QString &name)
{
    auto *toolbar = qobject_cast<ZorvanToolBar *>(container);
    // A definition whose content leads back to its own name would recurse without end. Names stay
    // in m_filling only while their content is walked, so the inner call stops here, while filling
    // the same definition again later, or into another container, still works.
    if (m_filling.contains(name)) {
        reportError(QStringLiteral("definition ") + name
                    + QStringLiteral(" is already being filled; it cannot contain itself."));
        return false;
    }
    const QDomElement definition = findDefinition(m_description, name);
    if (!definition.isNull()) {
        if (definition.hasAttribute(QStringLiteral("caption")))
            container->setWindowTitle(definition.attribute(QStringLiteral("caption")));
        // A comma-separated list whose empty parts are dropped: "edit,,debug" makes the toolbar
        // visible in the perspectives "edit" and "debug".
        if (toolbar && definition.hasAttribute(QStringLiteral("qsx_perspectives"))) {
            const QStringList perspectives = definition.attribute(QStringLiteral("qsx_perspectives"))
                                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &perspective : perspectives)
                toolbar->perspectiveVisibility(perspective, true);
        }
        m_filling.insert(name);
        iterateAndPopulate(container, definition.firstChild());
        m_filling.remove(name);
    }
    // Added after the content so that it comes last on the toolbar, and also when no definition
    // was found.
    if (toolbar)
        toolbar->addWidget(new ToolBarDecoration(toolbar));
    return !definition.isNull();
}

// Searches the given node, its later siblings and all they contain, in document order, and returns
// the first match; of two definitions with one name the earlier wins. The tag need only begin with
// "define". A null element means not found.
QDomElement GUIBuilder::findDefinition(const QDomNode &node, const QString &name)
{
    // Depth first without recursion: a deep document cannot exhaust the stack.
    QList<QDomNode> pending;
    for (QDomNode sibling = node; !sibling.isNull(); sibling = sibling.nextSibling()) {
        pending.append(sibling);
        while (!pending.isEmpty()) {
            const QDomNode current = pending.takeLast();
            if (current.isElement()) {
                const QDomElement element = current.toElement();
                if (element.tagName().startsWith(QLatin1String("define"))
                    && element.hasAttribute(QStringLiteral("name"))
                    && element.attribute(QStringLiteral("name")) == name)
                    return element;
            }
            // Children go on the stack last to first because takeLast() takes from the end. With
            // children a, b, c the stack becomes c, b, a; a is visited next and its own children
            // before b, which keeps document order.
            for (QDomNode child = current.lastChild(); !child.isNull();
                 child = child.previousSibling())
                pending.append(child);
        }
    }
    return {};
}

// Records where an object was placed, but only while a menu bar is being filled and only for
// popups and menu bars. Callers may therefore pass any container without checking it first.
void GUIBuilder::noteParent(QObject *object, QWidget *container)
{
    if (!fillingMenuBar || !(isPopupMenu(container) || isMenuBar(container)))
        return;
    // An object that dies leaves the map, so its readers never meet a freed
    // pointer (or a new object at the same address under an old parent).
    if (!parentMap().contains(object))
        QObject::connect(object, &QObject::destroyed, [object] { parentMap().remove(object); });
    // Inserting replaces an earlier entry, so an action placed in two menus is listed under the
    // later one. The check above keeps its destroyed signal connected once, however often it is
    // placed.
    parentMap().insert(object, container);
}

// Handles a node and its following siblings in order. Nested elements are walked with the new
// menu, strip or panel as container, or with the same panel for <stack> and <group>. An element
// that doesn't suit its container is skipped or reported, and the walk goes on with the next one.
void GUIBuilder::iterateAndPopulate(QWidget *container, const QDomNode &first)
{
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        // Text between the elements, such as indentation, and XML comments are nodes too and are
        // passed over here.
        if (!node.isElement())
            continue;
        const QDomElement element = node.toElement();
        const QString tag = element.tagName();
        // Each of these is null when the container is of another kind. The branches below test
        // them, so a <split> outside a strip or a <tip> outside a popup does nothing.
        auto *strip = qobject_cast<WidgetStrip *>(container);
        auto *panel = qobject_cast<FluentPanel *>(container);
        auto *zorvanMenu = qobject_cast<ZorvanPopupMenu *>(container);
        if (tag == QLatin1String("option")) {
            placeOptions(container, element);
        } else if (tag == QLatin1String("property")) {
            // Without settings, or when no value is found for the key, the element adds nothing
            // and isn't reported.
            PropertyValue *value = environmentSettings
                    ? environmentSettings->option(element.attribute(QStringLiteral("key")))
                    : nullptr;
            if (value)
                addPropertyMenuItem(container, value, element.attribute(QStringLiteral("title")));
        } else if (tag == QLatin1String("panel")) {
            // The panel goes to the shared ribbon, not to the container being filled; the
            // container plays no part in this branch.
            if (FluentRibbon *ribbon = theRibbon) {
                auto *newPanel = new FluentPanel(element.attribute(QStringLiteral("caption")), ribbon);
                iterateAndPopulate(newPanel, element.firstChild());
            }
        } else if (tag == QLatin1String("menu")) {
            placeMenu(container, element);
        } else if (tag == QLatin1String("dropdown")) {
            placeDropdown(container, element);
        } else if (tag == QLatin1String("item")) {
            placeItem(container, element);
        } else if (tag == QLatin1String("stretch")) {
            if (strip && strip->currentRow())
                strip->currentRow()->addStretch(100);
            else
                reportError(QStringLiteral("bad widget for stretch"));
        } else if (tag == QLatin1String("space")) {
            placeSpace(container, element);
        } else if (tag == QLatin1String("split")) {
            if (strip)
                strip->newRow();
        } else if (tag == QLatin1String("strip")) {
            if (isPopupMenu(container)) {
                // A popup takes its entries as actions, so the strip is filled as a plain widget
                // and then wrapped in one.
                auto *newStrip = new WidgetStrip(container);
                iterateAndPopulate(newStrip, element.firstChild());
                container->addAction(new QTx::SingleWidgetAction(newStrip, container));
            }
        } else if (tag == QLatin1String("stack")) {
            if (panel) {
                // The panel keeps the new column current after the stack ends, so whatever follows
                // the stack continues there. The row from before also stays current, which is why
                // buttons meant for the new column need a <group> to start a row in it.
                panel->startColumn();
                iterateAndPopulate(panel, element.firstChild());
            }
        } else if (tag == QLatin1String("group")) {
            if (panel) {
                panel->startRow();
                iterateAndPopulate(panel, element.firstChild());
            }
        } else if (tag == QLatin1String("separator")) {
            placeSeparator(container);
        } else if (tag == QLatin1String("tip")) {
            if (zorvanMenu) {
                auto *label = new TextIconLabel(zorvanMenu);
                label->setSegmentPixmap(0, *infoPixmap());
                label->setSegmentText(0, element.attribute(QStringLiteral("text")));
                label->setBackgroundRole(QPalette::Base);
                label->setAutoFillBackground(true);
                QTx::insertWidgetItem(zorvanMenu, label, -1);
            }
        } else if (tag == QLatin1String("title")) {
            if (zorvanMenu)
                zorvanMenu->addAction(
                        new MenuTitleAction(element.attribute(QStringLiteral("text")), zorvanMenu));
        } else if (tag == QLatin1String("placeholder")) {
            if (zorvanMenu)
                zorvanMenu->insertItem(element.attribute(QStringLiteral("caption")));
        } else if (tag == QLatin1String("template")) {
            placeTemplate(container, element);
        } else if (tag.startsWith(QLatin1Char('x'))) {
            // Switched off in the description.
        } else {
            reportError(QStringLiteral("bad tag name <") + tag + QLatin1Char('>'));
        }
    }
}

// The menu comes from one of three places: a registered menu of that name is extended with the
// element's children; an unregistered name gets a new menu filled from the definition of that
// name; without a name a new menu is filled from the children. It is then attached to a popup or a
// menu bar.
void GUIBuilder::placeMenu(QWidget *container, const QDomElement &element)
{
    const QString name = element.attribute(QStringLiteral("name"));
    QMenu *menu = nullptr;
    bool made = false;
    if (!name.isEmpty()) {
        QObject *object = lookupObject(name);
        if (object && object->inherits("Q3PopupMenu")) {
            menu = static_cast<QMenu *>(object);
            iterateAndPopulate(menu, element.firstChild());
        } else if (object) {
            reportError(name + QStringLiteral(" used in <menu>, but isn't a menu."));
            return;
        } else {
            auto *named = new ZorvanPopupMenu(container, name.toLatin1().constData());
            named->setObjectName(name);
            menu = named;
            made = true;
            // Besides filling the menu, this sets its window title when the definition has a
            // caption, and that title serves below when the <menu> element has none.
            populateWidget(named, name);
            if (name == QLatin1String("FileVCSMenu"))
                vcsFileMenu = named;
        }
    } else {
        menu = new ZorvanPopupMenu(container);
        made = true;
        iterateAndPopulate(menu, element.firstChild());
    }
    // A new menu that ended up with no entries is dropped before anything refers to it, so no dead
    // entry shows. A registered menu is kept even when empty, since it belongs to others who may
    // fill it later.
    if (made && menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    // The attribute wins whenever it is present, even if empty: caption="" gives no entry,
    // although the menu may have a title of its own. A registered menu keeps its window title; the
    // caption then only labels this entry.
    const QString caption = element.hasAttribute(QStringLiteral("caption"))
            ? element.attribute(QStringLiteral("caption"))
            : menu->windowTitle();
    if (made)
        menu->setWindowTitle(caption);
    if (caption.isEmpty()) {
        if (DebugPrint::enabled(DebugPrint::Warnings))
            debugPrintf("warning", 0x1, "Empty menu caption");
        return;
    }
    if (isPopupMenu(container)) {
        static_cast<Q3PopupMenu *>(container)->insertItem(caption, menu);
    } else if (isMenuBar(container)) {
        QAction *entry = static_cast<QMenuBar *>(container)->addMenu(menu);
        // The spaces widen the entry on the bar: "File" is shown as " File ". The menu's window
        // title stays without them.
        entry->setText(QLatin1Char(' ') + caption + QLatin1Char(' '));
    } else {
        reportError(QStringLiteral("adding a menu to widget '%1' which isn't a popup menu nor menu bar ")
                            .arg(container->objectName()));
        return;
    }
    // Reached only after the menu was really attached; the failures above return before it.
    noteParent(menu, container);
}

// Places a registered action or widget. A name with several parts, such as "*build,rebuild", is
// made into one combined action instead of being looked up. Registered objects that are neither
// actions nor widgets are passed over without a report.
void GUIBuilder::placeItem(QWidget *container, const QDomElement &element)
{
    if (!element.hasAttribute(QStringLiteral("name")))
        reportWarning(QStringLiteral("object without attribute name."));
    const QString name = element.attribute(QStringLiteral("name"));
    const QStringList names = name.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QObject *object = names.size() >= 2 ? makeMultiAction(names) : lookupObject(name);
    if (!object) {
        reportError(QStringLiteral("object ") + name + QStringLiteral(" isn't in the dictionary."));
        return;
    }
    if (object->inherits("Q3Action")) {
        auto *action = static_cast<Q3Action *>(object);
        auto *zorvanAction = qobject_cast<ZorvanAction *>(object);
        // A labelled button needs a ZorvanAction and label="yes"; other actions, and ones without
        // the label, add themselves in their usual form through addTo(). The "big" attribute only
        // counts for the labelled button.
        if (zorvanAction && isYes(element.attribute(QStringLiteral("label")))) {
            QToolButton *button =
                    zorvanAction->addToStrip(container, isYes(element.attribute(QStringLiteral("big"))));
            auto *zorvanButton = qobject_cast<ZorvanToolButton *>(button);
            if (zorvanButton && element.hasChildNodes()) {
                // Children of the <item> fill the button's drop-down menu. A menu the button
                // already has is extended and its popup mode left alone; otherwise one is made as
                // a child of the button and so is deleted with it.
                auto *menu = qobject_cast<ZorvanPopupMenu *>(zorvanButton->menu());
                if (!menu) {
                    menu = new ZorvanPopupMenu(zorvanButton);
                    zorvanButton->setPopupMode(QToolButton::MenuButtonPopup);
                    zorvanButton->setMenu(menu);
                }
                iterateAndPopulate(menu, element.firstChild());
                menu->setKeepAccelerators(false);
            }
        } else {
            action->addTo(container);
        }
        noteParent(action, container);
        return;
    }
    if (object->isWidgetType())
        placeWidget(container, static_cast<QWidget *>(object), element);
}

// Combines several actions into one. A leading star marks the default: "*a,b" adds a and b with a
// as default. Unknown names are reported and left out, and the result is never null, even if no
// member was found. It is owned by the main window, or by this builder when there is none.
QObject *GUIBuilder::makeMultiAction(const QStringList &names)
{
    auto *multi = new MultiAction(mainWindow ? static_cast<QObject *>(mainWindow) : this);
    Q3Action *defaultMember = nullptr;
    bool defaultNamed = false;
    for (QString name : names) {
        const bool isDefault = name.startsWith(QLatin1Char('*'));
        if (isDefault)
            name.remove(0, 1);
        auto *member = qobject_cast<ZorvanAction *>(lookupObject(name));
        if (!member) {
            reportError(QStringLiteral("zorvan action ") + name + QStringLiteral(" isn't in the dictionary."));
            // A starred name that isn't found still counts as a choice: the default is then set to
            // null rather than left as MultiAction has it.
            if (isDefault) {
                defaultMember = nullptr;
                defaultNamed = true;
            }
            continue;
        }
        multi->addMember(member);
        if (isDefault) {
            defaultMember = member;
            defaultNamed = true;
        }
    }
    // Without a star setDefaultMember() isn't called at all. With several, the last one counts:
    // "*a,b,*c" makes c the default.
    if (defaultNamed)
        multi->setDefaultMember(defaultMember);
    return multi;
}

// Gathers the children in a popup of its own and puts a single "Options" drop-down in the
// container. With setPopupOnClick() a click on the button itself opens the popup, as there is no
// other command behind it.
void GUIBuilder::placeOptions(QWidget *container, const QDomElement &element)
{
    auto *menu = new ZorvanPopupMenu(container);
    iterateAndPopulate(menu, element.firstChild());
    // Made a child of its menu so that the two go together.
    auto *action = new DropdownAction(tr("Options"), *optionsIcon(), QString(), QKeySequence(),
                                      menu, menu, "", false, 1);
    action->setObjectName(QString());
    action->setPopupOnClick(true);
    action->addTo(container);
}

// Joins an existing action with a menu in one drop-down button. The attributes, the container and
// the action are all checked before a menu is made, so these failures leave nothing behind.
void GUIBuilder::placeDropdown(QWidget *container, const QDomElement &element)
{
    const QString actionName = element.attribute(QStringLiteral("action"));
    const QString menuName = element.attribute(QStringLiteral("menu"));
    if (actionName.isEmpty()) {
        reportWarning(QStringLiteral("dropdown without action name."));
        return;
    }
    if (menuName.isEmpty()) {
        reportWarning(QStringLiteral("dropdown without menu name."));
        return;
    }
    if (!qobject_cast<QToolBar *>(container) && !qobject_cast<WidgetStrip *>(container)) {
        reportWarning(QStringLiteral("dropdown not on toolbar or widget strip."));
        return;
    }
    QObject *object = lookupObject(actionName);
    if (!object || !object->inherits("Q3Action")) {
        reportError(QStringLiteral("dropdown action ") + actionName
                    + QStringLiteral(" isn't an action or doesn't exist."));
        return;
    }
    auto *target = static_cast<Q3Action *>(object);
    QMenu *menu = nullptr;
    // A registered menu is used as it stands. Otherwise one is made and filled from the definition
    // of that name; the result isn't tested, so a missing definition gives a drop-down with an
    // empty menu.
    if (QObject *named = lookupObject(menuName)) {
        if (!named->inherits("Q3PopupMenu")) {
            reportError(QStringLiteral("dropdown menu ") + menuName + QStringLiteral(" isn't a menu."));
            return;
        }
        menu = static_cast<QMenu *>(named);
    } else {
        auto *made = new ZorvanPopupMenu(container);
        populateWidget(made, menuName);
        menu = made;
    }
    // Named when made, so that the registry enters it under its name.
    const QByteArray name = element.attribute(QStringLiteral("name")).toUtf8();
    // The icon is taken from the target action, while the texts come from the element.
    auto *dropdown = new DropdownAction(element.attribute(QStringLiteral("text")), target->iconSet(),
                                        element.attribute(QStringLiteral("menutext")), QKeySequence(),
                                        container, menu, name.constData(), false, 0);
    if (element.hasAttribute(QStringLiteral("statustip")))
        dropdown->setStatusTip(element.attribute(QStringLiteral("statustip")));
    if (element.hasAttribute(QStringLiteral("whatsthis")))
        dropdown->setWhatsThis(element.attribute(QStringLiteral("whatsthis")));
    dropdown->addTo(container);
    // One signal drives the other: activating the drop-down emits the target's activated(), so
    // whatever is connected to the target runs as if it had been chosen itself.
    connect(dropdown, &Q3Action::activated, target, &Q3Action::activated);
}

// Puts a registered widget into the container in the way its kind requires: wrapped in an action
// for a popup, in the corner of a menu bar, or directly on a toolbar or in a strip's current row.
void GUIBuilder::placeWidget(QWidget *container, QWidget *widget, const QDomElement &element)
{
    if (isPopupMenu(container)) {
        container->addAction(new QTx::SingleWidgetAction(widget, container));
    } else if (isMenuBar(container)) {
        addCornerWidget(static_cast<QMenuBar *>(container), widget);
        // Giving a widget a new parent hides it, so it must be shown again; the toolbar and strip
        // branches do the same.
        widget->show();
    } else if (auto *toolbar = qobject_cast<QToolBar *>(container)) {
        toolbar->addWidget(widget);
        widget->show();
        const QString stretchable = element.attribute(QStringLiteral("stretchable"));
        auto *zorvanToolbar = qobject_cast<ZorvanToolBar *>(toolbar);
        // Unlike isYes(), this comparison is exact: "yes" and "true" count, "Yes" doesn't.
        if (zorvanToolbar
            && (stretchable == QLatin1String("true") || stretchable == QLatin1String("yes")))
            zorvanToolbar->setStretchableWidget(widget);
        widget->setBackgroundRole(toolbar->backgroundRole());
    } else if (auto *strip = qobject_cast<WidgetStrip *>(container)) {
        bool ok = false;
        // stretch="2" gives 2; a missing attribute or text such as "wide" fails to convert and
        // gives 0, so the widget takes no extra share of the row.
        int stretch = element.attribute(QStringLiteral("stretch")).toInt(&ok, 10);
        if (!ok)
            stretch = 0;
        widget->setParent(strip);
        if (strip->currentRow())
            strip->currentRow()->addWidget(widget, stretch);
        widget->show();
    } else {
        reportError(QStringLiteral(
                "adding a widget to an object which isn't a popup menu, menu bar, nor toolbar."));
    }
}

void GUIBuilder::placeSpace(QWidget *container, const QDomElement &element)
{
    auto *strip = qobject_cast<WidgetStrip *>(container);
    if (!strip && !isMenuBar(container)) {
        reportError(QStringLiteral("bad widget for space"));
        return;
    }
    bool ok = false;
    const int width = element.attribute(QStringLiteral("width")).toInt(&ok, 10);
    // Widths from 1 to 100 are accepted, both ends included. A missing width, "0", "101" or text
    // that isn't a number adds no space and isn't reported.
    if (!ok || width < 1 || width > 100)
        return;
    if (strip) {
        if (strip->currentRow())
            strip->currentRow()->addSpacing(width);
        return;
    }
    // A menu bar has no row to put spacing in, so an empty label of fixed width takes up the room
    // among the corner widgets.
    auto *label = new QLabel(container);
    label->setFixedWidth(width);
    addCornerWidget(static_cast<QMenuBar *>(container), label);
}

// What separates depends on the container: a panel starts a new row and draws nothing, while
// popups, toolbars and strips use their own separators.
void GUIBuilder::placeSeparator(QWidget *container)
{
    if (auto *panel = qobject_cast<FluentPanel *>(container)) {
        panel->startRow();
    } else if (isPopupMenu(container)) {
        static_cast<Q3PopupMenu *>(container)->insertSeparator();
    } else if (auto *toolbar = qobject_cast<QToolBar *>(container)) {
        toolbar->addSeparator();
    } else if (auto *strip = qobject_cast<WidgetStrip *>(container)) {
        strip->addSeparator();
    } else if (isMenuBar(container)) {
        // The menu bar gets a separator widget wrapped in an action; it is disabled so that it
        // can't be used like an entry.
        auto *separator = new WidgetStripSeparator(container);
        separator->setEnabled(false);
        separator->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        container->addAction(new QTx::SingleWidgetAction(separator, container));
    } else {
        reportError(QStringLiteral("bad widget for separator"));
    }
}

// Reads a text template with an optional key and name, and records it in m_templates whatever the
// container is. Only a ZorvanPopupMenu also gets an entry for it.
void GUIBuilder::placeTemplate(QWidget *container, const QDomElement &element)
{
    QString expansion;
    QString key;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement part = child.toElement();
        if (part.tagName() == QLatin1String("expansion")) {
            const QDomNode text = part.firstChild();
            // Only the first node inside <expansion> is read, and its spacing is kept because it
            // is part of the template. The key, in contrast, is trimmed and its inner runs of
            // spaces reduced to one.
            expansion = text.isCharacterData() ? text.toCharacterData().data() : QString();
        } else if (part.tagName() == QLatin1String("key")) {
            key = part.text().simplified();
        }
    }
    QString name = element.attribute(QStringLiteral("name"));
    // Without a name the expansion is turned into one line. "for (|)\n{\n}", with \n written as
    // two characters, becomes "for (…) { }": line breaks turn into spaces, the bar into an
    // ellipsis, and simplified() tidies the spacing.
    if (name.isEmpty()) {
        name = expansion;
        name.replace(QLatin1String("\\n"), QLatin1String(" "));
        name.replace(QLatin1Char('|'), QChar(0x2026));
        name = name.simplified();
    }
    // The text handed to the runner has real line breaks in place of the two characters \n; the
    // bar is left in for the runner to deal with.
    QString stored = expansion;
    stored.replace(QLatin1String("\\n"), QLatin1String("\n"));
    if (auto *menu = qobject_cast<ZorvanPopupMenu *>(container)) {
        QString text = name;
        // A single ampersand in a menu text marks the accelerator letter and wouldn't be shown, so
        // "a & b" is passed as "a && b". This works on a copy; the name recorded below keeps the
        // single one.
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        if (!key.isEmpty())
            text += QChar(0x21E5) + key;
        const int id = menu->insertItem(text);
        m_templateItems.insert(id, stored);
        // This line runs once per template, but the signal covers the whole menu. Without the
        // unique connection, a menu with three templates would run the chosen one three times.
        connect(menu, &Q3PopupMenu::activated, this, &GUIBuilder::templateSelected,
                Qt::UniqueConnection);
    }
    m_templates.append({ key, name, stored });
}

// The first widget creates a holder in the top right corner, and later ones join it in the order
// they come. This is needed because a menu bar has room for one widget per corner.
void GUIBuilder::addCornerWidget(QMenuBar *bar, QWidget *widget)
{
    auto *holder = dynamic_cast<MenuWidget *>(bar->cornerWidget(Qt::TopRightCorner));
    if (!holder) {
        holder = new MenuWidget(bar);
        bar->setCornerWidget(holder, Qt::TopRightCorner);
    }
    widget->setParent(holder);
    holder->layout()->addWidget(widget);
}

// Shows a setting in a menu in one of three forms: a boolean without a title as a check entry, a
// bounded integer as a slider, and everything else, including a boolean with a title, through the
// action group of the value. The first two need a popup and add nothing elsewhere.
void GUIBuilder::addPropertyMenuItem(QWidget *menu, PropertyValue *value, const QString &title)
{
    if (!value || !value->propertyClass())
        return;
    const PropertyClass *propertyClass = value->propertyClass();
    if (propertyClass->type() == PropertyClass::Boolean && title.isEmpty()) {
        if (!isPopupMenu(menu))
            return;
        auto *popup = static_cast<Q3PopupMenu *>(menu);
        const int id = popup->insertItem(propertyClass->shortText());
        // Both maps hold the ids of all menus together, so this relies on insertItem() giving ids
        // that don't repeat from one popup to the next.
        m_propertyItems.insert(id, value);
        m_itemMenus.insert(id, popup);
        // A popup may hold several settings and needs this connection just once; the same goes for
        // highlighted below, which would otherwise show its message several times.
        connect(popup, &QObject::destroyed, this, &GUIBuilder::menuDestroyed,
                Qt::UniqueConnection);
        popup->setItemChecked(id, value->toBool());
        // Connected per entry, with the id captured, because triggered doesn't say which item id
        // it belongs to.
        connect(popup->findActionForId(id), &QAction::triggered, this,
                [this, id] { booleanPropertyToggled(id); });
        connect(popup, &Q3PopupMenu::highlighted, this, &GUIBuilder::menuStatusText,
                Qt::UniqueConnection);
        return;
    }
    if (propertyClass->type() == PropertyClass::BoundedInteger) {
        if (isPopupMenu(menu))
            addSlider(menu, value, title);
        return;
    }
    QActionGroup *group = value->action();
    if (!group)
        return;
    if (!title.isEmpty())
        addMenuTitle(menu, title);
    menu->addActions(group->actions());
}

// Adds a slider for a bounded integer, below a title row when there is a title. The slider and its
// title are entered in maps so that setSliderValue() can find the setting and the badge to update.
void GUIBuilder::addSlider(QWidget *menu, PropertyValue *value, const QString &title)
{
    MenuTitle *titleRow = nullptr;
    if (!title.isEmpty()) {
        titleRow = new MenuTitle(title, menu);
        titleRow->setBackgroundRole(QPalette::Base);
        menu->addAction(new QTx::SingleWidgetAction(titleRow, menu));
    }
    const PropertyClass *propertyClass = value->propertyClass();
    auto *slider = new ZorvanSlider(menu);
    slider->setContentsMargins(2, 2, 2, 2);
    slider->slider()->setMinimumSize(scaledToFont(QSize(100, 20), slider->slider()));
    slider->slider()->setOrientation(Qt::Horizontal);
    // The range must be set before the value: a QSlider starts with 0 to 99 and would cut a
    // setting of 150 down to 99.
    slider->slider()->setRange(propertyClass->minimum(), propertyClass->maximum());
    slider->slider()->setPageStep(5);
    slider->slider()->setValue(value->toInt());
    slider->increaseButton()->setToolTip(tr("More threads (better performance)"));
    slider->decreaseButton()->setToolTip(tr("Fewer threads (better response)"));
    // Connected after the initial value is set, so that building the menu doesn't write the
    // setting back.
    connect(slider->slider(), &QSlider::valueChanged, this, &GUIBuilder::sliderValueChanged);
    menu->addAction(new QTx::SingleWidgetAction(slider, menu));
    m_sliders.insert(slider, value);
    if (titleRow)
        m_sliderTitles.insert(slider, titleRow);
    // A slider goes with its menu; its entries must go with it, or the next
    // setting change would reach a destroyed slider.
    connect(slider, &QObject::destroyed, this, [this, slider] {
        // The pointer serves only as a key here; by the time destroyed is emitted the slider part
        // of the object is gone and must not be used.
        m_sliders.remove(slider);
        m_sliderTitles.remove(slider);
    });
}

// Flips the setting from its own value, not from the entry's check mark, so the two can't drift
// further apart if the mark was stale. An unknown id finds null and does nothing.
void GUIBuilder::booleanPropertyToggled(int id)
{
    PropertyValue *value = m_propertyItems.value(id);
    if (value)
        value->setValue(!value->toBool());
}

// Brings the menus in line with the settings. All check entries for the key are updated, as one
// setting may appear in several menus; the sliders are refreshed whatever the key is.
void GUIBuilder::environmentSettingChanged(const QString &key)
{
    for (auto it = m_propertyItems.cbegin(); it != m_propertyItems.cend(); ++it) {
        if (it.value()->propertyClass()->name() != key)
            continue;
        QMenu *menu = m_itemMenus.value(it.key());
        auto *popup = qobject_cast<Q3PopupMenu *>(menu);
        // Null when the entry's menu has been destroyed; the id remains in m_propertyItems and is
        // simply skipped.
        QAction *action = popup ? popup->findActionForId(it.key()) : nullptr;
        if (!action)
            continue;
        // Must come first, since setChecked() has no effect on an action that isn't checkable.
        action->setCheckable(true);
        action->setChecked(it.value()->toBool());
    }
    // Walks a copy, because setSliderValue() writes settings, and code reacting to that may add or
    // remove sliders. A slider removed meanwhile is no longer in m_sliders and is turned away
    // there.
    const auto sliders = m_sliders;
    for (auto it = sliders.cbegin(); it != sliders.cend(); ++it)
        setSliderValue(it.key(), it.value()->toInt());
}

// Clears the menu but keeps the ids, so environmentSettingChanged() finds null instead of a freed
// popup. The object is only compared by address, as its derived parts are already destroyed.
void GUIBuilder::menuDestroyed(QObject *object)
{
    for (auto it = m_itemMenus.begin(); it != m_itemMenus.end(); ++it)
        if (it.value() == object || it.value().isNull())
            it.value() = nullptr;
}

// Finds the slider through sender(), so it must be called by a signal; a direct call finds none
// and does nothing. The signal comes from the inner QSlider, whose parent is then the ZorvanSlider
// used as key.
void GUIBuilder::sliderValueChanged(int value)
{
    QObject *from = sender();
    auto *slider = qobject_cast<ZorvanSlider *>(from);
    if (!slider && qobject_cast<QSlider *>(from))
        slider = qobject_cast<ZorvanSlider *>(from->parent());
    if (slider)
        setSliderValue(slider, value);
}

// The common path for a move by the user and for a changed setting: it aligns the handle, the
// stored value and the number beside the title. A slider that isn't in the map is ignored before
// it is touched.
void GUIBuilder::setSliderValue(ZorvanSlider *slider, int value)
{
    const auto found = m_sliders.constFind(slider);
    if (found == m_sliders.cend())
        return;
    {
        // Blocks valueChanged, which would lead back here through sliderValueChanged(). The handle
        // still moves on screen, as the slider repaints without the signal. The block ends before
        // the setting is written.
        const QSignalBlocker blocker(slider->slider());
        slider->slider()->setValue(value);
    }
    found.value()->setValue(value);
    MenuTitle *title = m_sliderTitles.value(slider);
    const QString text = QString::number(value);
    // Repaints the title only when the number differs, so a refresh of all sliders costs nothing
    // for those unchanged.
    if (title && title->m_badgeText != text) {
        title->m_badgeText = text;
        title->update();
    }
}

// Called for every entry highlighted in a popup that holds a check entry. Ids that aren't settings
// find null and leave the message as it is, as does a missing main window.
void GUIBuilder::menuStatusText(int id)
{
    PropertyValue *value = m_propertyItems.value(id);
    if (value && mainWindow)
        mainWindow->showMessage(value->propertyClass()->longText());
}

// Like menuStatusText(), this hears of all entries in the menu, so ids that aren't templates are
// ignored. Without a runner a chosen template does nothing.
void GUIBuilder::templateSelected(int id)
{
    const auto found = m_templateItems.constFind(id);
    if (found != m_templateItems.cend() && m_templateRunner)
        m_templateRunner(found.value());
}
