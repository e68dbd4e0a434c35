// The type-to-narrow chooser of the active build configuration: the
// configurations that hold every typed word, the active one preselected.
// Choosing one closes the chooser (and the menu it sits in) and makes it the
// main window's build configuration.
#pragma once

#include "gui/lists/choicenarrowingwidget.h"

class ConfigurationSelector : public ChoiceNarrowingWidget
{
    Q_OBJECT
public:
    explicit ConfigurationSelector(QWidget *parent = nullptr, const char *name = nullptr,
                                   Qt::WindowFlags flags = {});

    void itemClicked(Q3ListBoxItem *item) override;
};
