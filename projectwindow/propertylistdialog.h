// The "Options" dialog of one element of the solution tree: the pages and
// groups of its settings on the left, the property grid of the chosen group
// on the right and the chosen setting's description below, for one
// configuration. The user narrows the grid by a search text or to settings
// that are set somewhere, and walks up to the parent element and back down.
// Every edit writes the project at once; the caller offers to forget them.
#pragma once

#include "gui/zorvandialog.h"
#include "projectwindow/propertylistview.h"

#include <QList>

#include <memory>
#include <vector>

class ConfigurationComboBox;
class MessageBoxTitleLabel;
class ProjectElement;
class PropertyListDialog;
class Q3ListViewItem;
class QCheckBox;
class QTextBrowser;
class QToolButton;
class SearchBox;
class ZorvanListView;

// The dialog's grid: a setting whose value decides which other settings
// apply makes the dialog reload once the edit is over.
class PropertyListDialogPropertyListView : public PropertyListView
{
    Q_OBJECT
public:
    PropertyListDialogPropertyListView(PropertyListDialog *dialog, QWidget *parent,
                                       const char *name);
    void propertyValueChanged(PropertyValue *value) override;

private:
    PropertyListDialog *m_dialog;
};

class PropertyListDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    PropertyListDialog(QWidget *parent, ProjectElement *element, const QString &configuration);
    ~PropertyListDialog() override;

    ProjectElement *element() const { return m_element; }
    // The chosen configuration, or the main window's build configuration
    // while the first title row is current.
    QString effectiveConfiguration() const;
    // The heading "<Kind> '<name>' Options" and the up and down buttons'
    // states and tips.
    void updateCaption();

    ZorvanListView *groupsView() const { return m_groups; }
    PropertyListDialogPropertyListView *propertyList() const { return m_list; }
    QTextBrowser *descriptionPane() const { return m_description; }
    ConfigurationComboBox *configurationBox() const { return m_configurations; }
    SearchBox *searchBox() const { return m_search; }
    QCheckBox *modifiedOnlyBox() const { return m_modifiedOnly; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    MessageBoxTitleLabel *titleLabel() const { return m_title; }

public slots:
    void groupSelected();
    void propertySelected(Q3ListViewItem *item);
    void configurationChanged();
    void searchTextChanged();
    void showModifiedStateChanged(int state);
    void up();
    void down();

private:
    void showElement(ProjectElement *element);

    ProjectElement *m_element; // not owned
    QList<ProjectElement *> m_history; // most recent first
    ZorvanListView *m_groups;
    PropertyListDialogPropertyListView *m_list;
    std::unique_ptr<PropertyValueList> m_values;
    // Every list shown stays alive until the dialog goes: rows and pending
    // reloads may still refer to its values.
    std::vector<std::unique_ptr<PropertyValueList>> m_retired;
    QTextBrowser *m_description;
    ConfigurationComboBox *m_configurations;
    SearchBox *m_search;
    QCheckBox *m_modifiedOnly;
    QToolButton *m_up;
    QToolButton *m_down;
    MessageBoxTitleLabel *m_title;
};
