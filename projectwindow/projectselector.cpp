#include "projectwindow/projectselector.h"

#include "editortools/projectiterator.h"
#include "gui/lists/match.h"
#include "gui/zorvanlineedit.h"

ProjectSelector::ProjectSelector(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ChoiceNarrowingWidget(new ProjectIterator, parent, name, flags)
{
    ensurePolished();
    lineEdit()->setHintText(QStringLiteral("Search Projects"));
    refreshMatches(true);
    setSelected(ProjectIterator::activeProjectName());
}

void ProjectSelector::itemClicked(Q3ListBoxItem *item)
{
    auto *row = dynamic_cast<MatchListBoxItem *>(item);
    if (!row)
        return;
    // Copied first: closing may delete the list and its rows.
    const QString project = row->match().value;
    // Also closes the menu the chooser sits in, before the choice acts.
    close();
    emit projectSelected(project);
}
