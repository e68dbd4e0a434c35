// The process-wide builder of menus, tool bars, strips and ribbon panels
// from the GUI description, an XML document that names actions and widgets
// by their object names. It owns the GUI text table it installs (the
// user-visible texts keyed by an object name and a suffix such as ".caption";
// settings/guitexttable.h), reaches actions through the named-object registry,
// keeps menu entries bound to environment options in step with them, and runs
// the code templates of the template menus.
#pragma once

#include "settings/guitexttable.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QString>

#include <functional>

class FluentRibbon;
class MenuTitle;
class PropertyValue;
class QMenu;
class QMenuBar;
class QWidget;
class ZorvanSlider;

class GUIBuilder : public QObject
{
    Q_OBJECT
public:
    // One code template of the description; the expansion holds real line
    // breaks.
    struct Template
    {
        QString key;
        QString name;
        QString expansion;
    };

    explicit GUIBuilder(QObject *parent = nullptr);
    ~GUIBuilder() override;

    // The text stored under the key, or a null text when the key is absent
    // (an empty, non-null text is a present key). Also null while no builder
    // exists, so widgets may ask without testing for one.
    static QString lookupText(const QString &key);

    // The named-object registry: enters the object under its object name up
    // to the first ":", so names that agree up to a colon share one key and
    // the object registered last is found. An entry dies with its object.
    static void registerObject(QObject *object);
    // The object registered last under the name that still exists, or null.
    static QObject *lookupObject(const QString &name);

    // The owner fills the table before the first named widget is built.
    void setTextTable(const QMap<QString, QString> &table) { m_textTable.setEntries(table); }
    const QMap<QString, QString> &textTable() const { return m_textTable.entries(); }
    // Fills the table from an XML file holding one <text key="...">...</text>
    // per entry (an empty element is a present empty text; of two entries
    // with one key the later wins). An unreadable file leaves the table as it
    // was and answers false.
    bool loadTextTable(const QString &path);

    // Reads the GUI description. A file that cannot be read or parsed leaves
    // the description as it was, answers false and says why in the error.
    bool loadDescription(const QString &path, QString *error = nullptr);
    bool setDescription(const QByteArray &xml, QString *error = nullptr);
    const QDomDocument &description() const { return m_description; }

    // Fills the container from the definition of that name; every caller
    // outside the builder comes this way. Placements under a menu bar are
    // recorded in the menu-parent map.
    bool populate(QWidget *container, const QString &name);
    // As populate, but keeps the menu-bar flag of the last populate. True
    // when the definition exists; a tool bar gets its end piece either way.
    bool populateWidget(QWidget *container, const QString &name);
    // The first element named so whose tag begins with "define", searching
    // the node's subtree before its following siblings; null when none.
    static QDomElement findDefinition(const QDomNode &node, const QString &name);
    // Interprets the node and its following siblings as content of the
    // container. Faults of the description are reported on the debug output
    // and skipped; the walk always goes on.
    void iterateAndPopulate(QWidget *container, const QDomNode &first);

    // The entry of a <property> element for the option.
    void addPropertyMenuItem(QWidget *menu, PropertyValue *value, const QString &title);
    // Shows the value on a slider of this builder and stores it in its option.
    void setSliderValue(ZorvanSlider *slider, int value);
    // Appends the widget to the row in the menu bar's top right corner.
    static void addCornerWidget(QMenuBar *bar, QWidget *widget);

    // Every template of the description, in document order.
    const QList<Template> &templates() const { return m_templates; }
    // The code editor installs this: it inserts an expansion into the
    // current code editor as one undoable step, and does nothing without one.
    void setTemplateRunner(std::function<void(const QString &)> runner)
    {
        m_templateRunner = std::move(runner);
    }

    // Read by the tests and the keyboard map report.
    int sliderCount() const { return int(m_sliders.size()); }
    int propertyItemCount() const { return int(m_propertyItems.size()); }

    // The ribbon that <panel> elements fill; set by the main window, null
    // when it has none.
    static FluentRibbon *ribbon();
    static void setRibbon(FluentRibbon *ribbon);
    // The menu made for the name "FileVCSMenu", where extra-tool commands
    // insert their entries; null before one was made.
    static QMenu *sourceControlFileMenu();
    // Whether the container of the last populate was a menu bar.
    static bool menuBarFlag();
    // Every menu and action placed while a menu bar was filled, to the popup
    // menu or menu bar that received it (the last placement wins).
    static const QMap<QObject *, QWidget *> &menuParents();

public slots:
    void booleanPropertyToggled(int id);
    void environmentSettingChanged(const QString &key);
    void menuDestroyed(QObject *object);
    void sliderValueChanged(int value);
    void menuStatusText(int id);
    void templateSelected(int id);

private:
    void placeMenu(QWidget *container, const QDomElement &element);
    void placeItem(QWidget *container, const QDomElement &element);
    void placeDropdown(QWidget *container, const QDomElement &element);
    void placeOptions(QWidget *container, const QDomElement &element);
    // The action of an item naming several: it shows the first enabled
    // member, or the default one (marked "*") when none is.
    QObject *makeMultiAction(const QStringList &names);
    void placeSpace(QWidget *container, const QDomElement &element);
    void placeSeparator(QWidget *container);
    void placeTemplate(QWidget *container, const QDomElement &element);
    void placeWidget(QWidget *container, QWidget *widget, const QDomElement &element);
    void addSlider(QWidget *menu, PropertyValue *value, const QString &title);
    void noteParent(QObject *object, QWidget *container);

    GuiTextTable m_textTable;
    QMap<int, PropertyValue *> m_propertyItems;
    QMap<int, QPointer<QMenu>> m_itemMenus;
    QMap<ZorvanSlider *, PropertyValue *> m_sliders;
    QMap<ZorvanSlider *, QPointer<MenuTitle>> m_sliderTitles;
    QMap<int, QString> m_templateItems;
    QList<Template> m_templates;
    QDomDocument m_description;
    std::function<void(const QString &)> m_templateRunner;
    // The definitions being filled right now: one that reaches itself again
    // is refused instead of recursing without end.
    QSet<QString> m_filling;
};

// The one GUI builder, or null in a program without one.
extern GUIBuilder *guiBuilder;
