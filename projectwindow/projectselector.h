// The type-to-narrow chooser of the active project: the loaded solution's
// projects that hold the typed text, the active one preselected. Choosing one
// closes the chooser (and the menu it sits in) and reports the project's
// entry as the project system lists it.
#pragma once

#include "gui/lists/choicenarrowingwidget.h"

class ProjectSelector : public ChoiceNarrowingWidget
{
    Q_OBJECT
public:
    explicit ProjectSelector(QWidget *parent = nullptr, const char *name = nullptr,
                             Qt::WindowFlags flags = {});

    void itemClicked(Q3ListBoxItem *item) override;

signals:
    void projectSelected(const QString &project);
};
