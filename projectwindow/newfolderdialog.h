// Asks for the name of a new project folder and, under "Dynamic Folder
// Options:", the settings that make it a dynamic folder: the folder on disk
// whose files it collects, the filter and exclude specifications and
// whether subfolders are searched. The caller reads them after OK.
#pragma once

#include "gui/zorvandialog.h"

class FileSelectorComboBox;
class QCheckBox;
class ZorvanLineEdit;

class NewFolderDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    explicit NewFolderDialog(QWidget *parent = nullptr);

    QString folderName() const;
    QString sourceFolder() const;
    QString filter() const;
    QString exclude() const;
    bool recurse() const;

    ZorvanLineEdit *nameEdit() const { return m_name; }
    FileSelectorComboBox *sourceFolderChooser() const { return m_sourceFolder; }
    ZorvanLineEdit *filterEdit() const { return m_filter; }
    ZorvanLineEdit *excludeEdit() const { return m_exclude; }
    QCheckBox *recurseBox() const { return m_recurse; }

private:
    ZorvanLineEdit *m_name;
    FileSelectorComboBox *m_sourceFolder;
    ZorvanLineEdit *m_filter;
    ZorvanLineEdit *m_exclude;
    QCheckBox *m_recurse;
};
