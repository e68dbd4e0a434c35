// The two-column property grid: each setting's short text and its value,
// under bold category rows, with badges for values set or inherited, a tip
// that says where an inherited value comes from, in-place editing and a
// context menu. The options dialog and the environment options page fill it
// with fillPropertyListView; any kind of property value can be shown.
#pragma once

#include "gui/lists/zorvanlistview.h"

#include <QHash>
#include <QStringList>

#include <memory>

class PropertyClass;
class PropertyListViewDynamicTip;
class PropertyListViewItem;
class PropertyValue;
class PropertyValueList;
class ProjectPropertyValue;
class ZorvanListViewItem;

class PropertyListView : public ZorvanListView
{
    Q_OBJECT
public:
    explicit PropertyListView(QWidget *parent = nullptr, const char *name = nullptr,
                              Qt::WindowFlags flags = {}, int listFlags = 0);
    ~PropertyListView() override;

    // Columns, connections and looks; derived grids run it again after
    // changing what it reads.
    void init();

    // Makes the first row whose option text equals the text current.
    virtual void setCurrentProperty(const QString &text);
    virtual bool favoritesEnabled() const;
    // Exact, case-sensitive.
    virtual bool isFavorite(const QString &name) const;
    virtual QStringList favorites() const;
    virtual void setFavorites(const QStringList &names);
    // Called after a row stored a new value.
    virtual void propertyValueChanged(PropertyValue *value);

    // The top-level row of that name, made after the last one when missing.
    // "(Favorites)", "(Information)" and "(Build Macro Values)" lead.
    ZorvanListViewItem *findOrCreateCategory(const QString &name);
    // The row that shows the class; null when none does.
    PropertyListViewItem *itemForClass(const PropertyClass *propertyClass) const;
    void recordItem(const PropertyClass *propertyClass, PropertyListViewItem *item);

    bool isFilled() const { return m_filled; }
    void setFilled(bool filled) { m_filled = filled; }
    // Category rows are sub-headings when set, title rows when clear.
    bool categoryStyle() const { return m_categoryStyle; }
    void setCategoryStyle(bool subHeadings) { m_categoryStyle = subHeadings; }
    // Handed to every new row: rows with it show the badges.
    bool badges() const { return m_badges; }
    void setBadges(bool on) { m_badges = on; }

    // The current row when it is a property row, else null.
    PropertyListViewItem *currentPropertyItem() const;

    void clear() override;

    // What the copy commands put on the clipboard: the page, group and short
    // text joined by " > " (empty parts left out), and the setting as an XML
    // attribute with its value escaped.
    static QString propertyNameText(const PropertyClass *propertyClass);
    static QString xmlAttributeText(const PropertyClass *propertyClass, const QString &value);

public slots:
    void itemPressed(Q3ListViewItem *item, const QPoint &point, int column);
    void itemDoubleClicked(Q3ListViewItem *item, const QPoint &point, int column);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void saveGroupSettings();
    void toggleFavorite();
    void copyPropertyValue();
    void copyPropertyName();
    void copyPropertySaveName();
    void copyPropertyXMLAttribute();
    void useInheritedValue();
    void importFileFromProperty();
    void openFileFromProperty();

protected:
    // F2 starts the current row's edit, as in Qt's item views: the text of
    // a text row to type over, the list of a choice's values, else the
    // row's edit dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void currentRowChanged(Q3ListViewItem *item);
    ProjectPropertyValue *currentProjectValue() const;

    std::unique_ptr<PropertyListViewDynamicTip> m_tip;
    QHash<const PropertyClass *, PropertyListViewItem *> m_items;
    bool m_filled = false;
    bool m_categoryStyle = true;
    bool m_badges = true;
};

// Fills the grid with the values (null: none) of the page and group (empty:
// any) whose texts or value hold every word of the search text; with
// modifiedOnly, project values that are set nowhere are left out. Favourites
// get a category of their own unless noFavorites.
void fillPropertyListView(PropertyListView *view, const PropertyValueList *values,
                          const QString &page, const QString &search, bool noFavorites,
                          const QString &group, bool modifiedOnly);
