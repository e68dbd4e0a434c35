// Asks for a file template, a file name and a folder; the chosen template
// then makes the file, which joins the project of the row the dialog was
// opened for and opens in an editor.
#pragma once

#include "gui/zorvandialog.h"

#include <QList>
#include <QMap>

class FileSelectorComboBox;
class NewFileTemplate;
class ProjectItem;
class Q3ListViewItem;
class QLabel;
class QLineEdit;
class ZorvanListView;

class NewFileDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // row: the project-tree row the file is for; may be null.
    NewFileDialog(QWidget *parent, ProjectItem *row);
    ~NewFileDialog() override;

    // Not owned; shown in the order added.
    void addTemplate(NewFileTemplate *fileTemplate) { m_templates.append(fileTemplate); }
    // Lists the templates (the "C File (.c)" row current) and runs the dialog.
    int exec() override;
    // Lists the templates without running (exec's first half).
    void fillTemplates();

    ZorvanListView *templateList() const { return m_list; }
    QLineEdit *nameEdit() const { return m_name; }
    FileSelectorComboBox *location() const { return m_location; }
    QLabel *descriptionLabel() const { return m_description; }
    bool okEnabled() const;
    NewFileTemplate *currentTemplate() const;
    // The file accept() makes: the folder, "/", the name with the
    // template's extension when the name has none.
    QString targetPath() const;

public slots:
    void currentChanged(Q3ListViewItem *item);
    void textChanged();
    void accept() override;

private:
    ProjectItem *m_row;
    QList<NewFileTemplate *> m_templates;
    QMap<Q3ListViewItem *, NewFileTemplate *> m_rows;
    ZorvanListView *m_list;
    QLabel *m_description;
    QLineEdit *m_name;
    FileSelectorComboBox *m_location;
    QPushButton *m_ok = nullptr;
};
