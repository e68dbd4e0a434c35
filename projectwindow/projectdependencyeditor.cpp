/*
 * Lets the ticked projects of a list be put in order, starting from the build order of the
 * solution. The candidates come from the project system, a row moves by trading its sort rank with
 * its neighbour's, and the edited value is read back from the rows from top to bottom. The buttons
 * are made in placeList(), so updateButtons() tests their pointers, and the list's, before use.
 */
#include "projectwindow/projectdependencyeditor.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

ProjectDependencyEditor::ProjectDependencyEditor(PropertyValue *value, QWidget *parent)
    : CheckListEditor(value, parent, "ProjectDependencyEditor", "Project Dependency Editor")
{
    if (value) {
        buildDialog(false);
        updateButtons();
    }
}

void ProjectDependencyEditor::setPropertyValue(PropertyValue *value)
{
    CheckListEditor::setPropertyValue(value);
    updateButtons();
}

QStringList ProjectDependencyEditor::candidates() const
{
    const auto *value = dynamic_cast<const ProjectPropertyValue *>(propertyValue());
    ProjectElement *project = value ? value->element() : nullptr;
    ProjectElement *solution = project ? project->nearest(ProjectElement::Solution) : nullptr;
    QStringList names;
    // A missing link anywhere from value to project to solution ends in an empty list. Past this
    // test the value is known to be set, so its configuration can be read below.
    if (!solution || !projectSystem)
        return names;
    // The main window's configuration wins; the value's own serves when there is no window or its
    // configuration is empty.
    const QString configuration = mainWindow && !mainWindow->buildConfiguration().isEmpty()
            ? mainWindow->buildConfiguration()
            : value->configuration();
    // The project itself is left out, and a name that comes up twice is listed once.
    for (ProjectElement *other : projectSystem->buildOrder(solution, configuration))
        if (other != project && !names.contains(other->name()))
            names.append(other->name());
    return names;
}

void ProjectDependencyEditor::placeList(QGridLayout *grid, int row)
{
    grid->addWidget(m_list, row, 0);
    auto *buttons = new QVBoxLayout;
    m_earlier = new QToolButton(grid->parentWidget());
    m_earlier->setIcon(*moveUpIcon());
    m_earlier->setToolTip(QStringLiteral("Build Earlier"));
    connect(m_earlier, &QToolButton::clicked, this, &ProjectDependencyEditor::buildEarlier);
    m_later = new QToolButton(grid->parentWidget());
    m_later->setIcon(*moveDownIcon());
    m_later->setToolTip(QStringLiteral("Build Later"));
    connect(m_later, &QToolButton::clicked, this, &ProjectDependencyEditor::buildLater);
    buttons->addWidget(m_earlier);
    buttons->addWidget(m_later);
    buttons->addStretch();
    grid->addLayout(buttons, row, 1);
    grid->setRowStretch(row, 100);
    connect(m_list, &Q3ListView::currentChanged, this, &ProjectDependencyEditor::updateButtons);
}

QString ProjectDependencyEditor::editedValue()
{
    QStringList names;
    for (Q3ListViewItem *item = m_list ? m_list->firstChild() : nullptr; item;
         item = item->nextSibling()) {
        auto *check = dynamic_cast<ZorvanListViewItem *>(item);
        if (check && check->isChecked())
            names.append(check->text(0));
    }
    // Rows A, B and C with A and C ticked give "A;C".
    return names.join(QLatin1Char(';'));
}

void ProjectDependencyEditor::swapWith(Q3ListViewItem *other)
{
    auto *current = dynamic_cast<ZorvanListViewItem *>(m_list->currentItem());
    auto *neighbour = dynamic_cast<ZorvanListViewItem *>(other);
    // At either end of the list the neighbour is null, which dynamic_cast passes on, so the move
    // is dropped.
    if (!current || !neighbour || !current->hasCheckBox())
        return;
    // Rows with ranks 2 and 3 trade them, and the sort then shows the two the other way round.
    const int rank = current->sortRank();
    current->setSortRank(neighbour->sortRank());
    neighbour->setSortRank(rank);
    m_list->sort();
    updateButtons();
}

void ProjectDependencyEditor::buildEarlier()
{
    if (Q3ListViewItem *current = m_list ? m_list->currentItem() : nullptr)
        swapWith(current->itemAbove());
}

void ProjectDependencyEditor::buildLater()
{
    if (Q3ListViewItem *current = m_list ? m_list->currentItem() : nullptr)
        swapWith(current->itemBelow());
}

void ProjectDependencyEditor::updateButtons()
{
    Q3ListViewItem *current = m_list ? m_list->currentItem() : nullptr;
    if (m_earlier)
        m_earlier->setEnabled(current && current->itemAbove());
    if (m_later)
        m_later->setEnabled(current && current->itemBelow());
}
