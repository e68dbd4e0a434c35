// The new-project wizard: a template chosen from the installed packages'
// project template files (searchable, grouped by category, vendor or
// family), a proposed project name and location, then either a new
// solution made and opened or the project added to the loaded solution.
#pragma once

#include "gui/zorvanwizard.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

class FileSelectorComboBox;
class ProjectElement;
class Q3ListView;
class Q3ListViewItem;
class QLineEdit;
class QPushButton;
class SearchBox;
class ZorvanListView;

class NewProjectDialog : public ZorvanWizard
{
    Q_OBJECT
public:
    // One template offered: a "project" element with a "template_name" of
    // a project template file.
    struct Entry
    {
        QString vendor;
        QString family;
        QString category;
        QString name;
        QString title;
        QString projectName; // proposed; the name when empty
        int order = 0;
        QStringList propertyNames; // the properties page's rows; none: no page
        QStringList propertyDefaults;
        QString file; // the template file
    };
    // Makes a group row; by default a plain heading.
    using GroupRowFactory = std::function<Q3ListViewItem *(Q3ListView *, const QString &)>;
    static void setGroupRowFactory(GroupRowFactory factory);

    // The entries of every "projectTemplates.xml" below the packages folder
    // and in the installation's "templates" folder.
    explicit NewProjectDialog(QWidget *parent);
    // With the entries given (tests, or a host that collected them).
    NewProjectDialog(QWidget *parent, const QList<Entry> &entries);
    ~NewProjectDialog() override;

    // The entries of one template file, at most MaximumEntries.
    static QList<Entry> readEntries(const QString &file);
    static QList<Entry> installedEntries();
    static constexpr int MaximumEntries = 10000;

    const QList<Entry> &entries() const { return m_entries; }
    ZorvanListView *templateList() const { return m_list; }
    SearchBox *searchBox() const { return m_search; }
    QLineEdit *nameEdit() const { return m_name; }
    FileSelectorComboBox *location() const { return m_location; }
    QWidget *projectPage() const { return m_projectPage; }
    QWidget *propertiesPage() const { return m_propertiesPage; }
    ZorvanListView *propertyList() const { return m_properties; }
    bool newSolution() const { return m_newSolution; }
    // The entry of the current row, or null.
    const Entry *currentEntry() const;
    // Selects the first row of the entry with that template name.
    bool selectTemplate(const QString &name);

    // Makes the project: a new solution file written and opened, or the
    // project added to the loaded solution and expanded. The new solution's
    // path, or the empty text when the project was added (or nothing made).
    QString finish();

public slots:
    void refresh();
    void projectHeaderClicked(int section);
    void projectCurrentChanged();
    void newSolutionButtonClicked();
    void addToSolutionButtonClicked();
    void searchStringChanged(const QString &text);
    void openPackageManager();
    void accept() override;

private:
    void build();
    Q3ListViewItem *groupRow(const QString &key);
    bool projectExists(const QString &name) const;
    void fillProperties(const Entry &entry);

    QList<Entry> m_entries;
    QMap<Q3ListViewItem *, int> m_rows;
    int m_grouping = 0;
    bool m_newSolution = true;
    bool m_nameEdited = false;
    bool m_locationEdited = false;
    ProjectElement *m_solution = nullptr;
    QWidget *m_projectPage = nullptr;
    QWidget *m_propertiesPage = nullptr;
    SearchBox *m_search = nullptr;
    ZorvanListView *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    FileSelectorComboBox *m_location = nullptr;
    ZorvanListView *m_properties = nullptr;
    QPushButton *m_installPackages = nullptr;
};
