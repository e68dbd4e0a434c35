/*
 * Fills a combo box whose popup is a list widget holding both title rows and configuration names.
 * Each fill rebuilds the rows from the project system and then restores a selection by text, since
 * row numbers shift as names come and go.
 */
#include "projectwindow/configurationcombobox.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/listboxtitle.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QListWidget>

ConfigurationComboBox::ConfigurationComboBox(QWidget *parent, const char *name)
    : ZorvanComboBox(parent, name)
    , m_list(new QListWidget(this))
{
    // The combo box must share the list's model before it takes the list as its view; QComboBox
    // requires this order for convenience views.
    setModel(m_list->model());
    setView(m_list);
}

void ConfigurationComboBox::addTitle(const QString &text)
{
    new ListBoxTitleQt4(m_list, text);
}

void ConfigurationComboBox::fill(ProjectElement *element, const QString &preferred)
{
    // Both are read before the clear below, which loses the current row.
    const int oldIndex = currentIndex();
    const QString oldText = currentText();
    m_list->clear();
    m_element = element;

    ProjectElement *solution = element ? element->nearest(ProjectElement::Solution)
                                       : (projectSystem ? projectSystem->solution() : nullptr);
    addTitle(QStringLiteral("Public Configurations"));
    QStringList publicNames;
    if (projectSystem && solution)
        projectSystem->collectConfigurationNames(solution, publicNames,
                                                 ProjectSystem::WithSelected);
    publicNames.sort();
    if (publicNames.isEmpty())
        publicNames.append(commonConfiguration());
    const QIcon configuration(*configurationPixmap());
    for (const QString &name : std::as_const(publicNames))
        new QListWidgetItem(configuration, name, m_list);

    addTitle(QStringLiteral("Private Configurations"));
    // "Common" first, so the collection does not list it a second time.
    QStringList privateNames { commonConfiguration() };
    if (projectSystem && solution)
        projectSystem->collectConfigurationNames(solution, privateNames, ProjectSystem::WithHidden);
    privateNames.sort();
    const QIcon locked(*lockedConfigurationPixmap());
    for (const QString &name : std::as_const(privateNames))
        new QListWidgetItem(locked, name, m_list);

    // A name that is not found gives -1, which max turns into 0, the first title. With public
    // names A and B, the rows are title 0, A 1, B 2, title 3, so preferring B selects 2.
    int select = 0;
    if (!preferred.isEmpty())
        select = std::max(0, findText(preferred));
    else if (oldIndex > 0)
        select = std::max(0, findText(oldText));
    setCurrentIndex(select);
}
