// The configuration choice of the options dialog: a title row, the public
// configurations (or "Common" alone when there are none), a second title
// row, then "Common" and the private configurations. It keeps the element
// whose configurations it lists; row 0 being a title, index 0 means that no
// configuration is chosen.
#pragma once

#include "gui/zorvancombobox.h"

class ProjectElement;
class QListWidget;

class ConfigurationComboBox : public ZorvanComboBox
{
    Q_OBJECT
public:
    explicit ConfigurationComboBox(QWidget *parent = nullptr, const char *name = nullptr);

    ProjectElement *element() const { return m_element; }
    // Lists the configurations of the element's solution (the loaded one
    // without an element) and selects the preferred name, else the row
    // that was current, else the first title.
    void fill(ProjectElement *element, const QString &preferred);

private:
    void addTitle(const QString &text);

    ProjectElement *m_element = nullptr; // not owned
    QListWidget *m_list;
};
