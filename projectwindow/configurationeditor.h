// The editor of a solution's build configurations: public ones (those built
// and chosen in the main window) and private ones (hidden="Yes", there to be
// inherited) in two trees, each public one listing the private ones it
// inherits as check rows. Adding, renaming, removing and ticking write the
// solution at once, and every change ends in a rebuild of the trees.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"
#include "projectwindow/propertyeditor.h"

class ConfigurationListViewItem;
class ProjectElement;
class Q3ListViewItem;
class TitleItemWithButtons;
class ZorvanListView;
class ZorvanListViewItem;

class ConfigurationEditor : public PropertyEditor
{
    Q_OBJECT
public:
    // value: a setting of the solution whose configurations are edited.
    explicit ConfigurationEditor(PropertyValue *value, QWidget *parent = nullptr);

    // The value's text: everything was stored while editing.
    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    ProjectElement *element() const { return m_element; }
    ZorvanListView *listView() const { return m_list; }
    TitleItemWithButtons *publicTitle() const { return m_publicTitle; }
    TitleItemWithButtons *privateTitle() const { return m_privateTitle; }

    void populate();
    // Clears the trees, builds them again and updates the buttons.
    void refresh();
    ZorvanListViewItem *findOrCreateRow(Q3ListViewItem *parent, const QString &text,
                                        const QPixmap &pixmap, int rank);
    // Checks the name typed into a new or renamed row and stores it; a
    // refused name is reported and disappears with the rebuild.
    void commitName(ConfigurationListViewItem *row);

public slots:
    void doubleClicked(Q3ListViewItem *item);
    void createPublicConfiguration();
    void createPrivateConfiguration();
    void removeConfiguration();
    void renameConfiguration();
    void currentChanged(Q3ListViewItem *item);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);

private:
    ConfigurationListViewItem *addConfigurationRow(Q3ListViewItem *parent, const QString &name);
    void addInheritanceRows(ConfigurationListViewItem *row);
    void startNewRow(TitleItemWithButtons *title);
    TitleItemWithButtons *makeTitle(const QString &text, int rank, const QString &kind);

    ProjectElement *m_element = nullptr; // the solution; not owned
    ZorvanListView *m_list = nullptr;
    TitleItemWithButtons *m_publicTitle = nullptr;
    TitleItemWithButtons *m_privateTitle = nullptr;
};

// A configuration's row: it remembers the name it had when the trees were
// built (empty for a row being created) and hands a confirmed rename to its
// editor.
class ConfigurationListViewItem : public ZorvanListViewItem
{
public:
    ConfigurationListViewItem(Q3ListViewItem *parent, const QString &name,
                              ConfigurationEditor *editor);

    QString name() const { return m_name; }

    void okRename(int column) override;
    void cancelRename(int column) override;

private:
    ConfigurationEditor *m_editor; // not owned
    QString m_name;
};
