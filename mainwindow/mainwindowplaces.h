// The places the main window itself knows: its build configuration and its
// open editors. The main window installs one of these when the host has
// installed no places object of its own; a host that answers the project
// questions derives from it to keep these answers.
#pragma once

#include "gui/placesources.h"

class MainWindowPlaces : public PlaceSources
{
public:
    QString buildConfiguration() const override;
    QList<QWidget *> openEditors() const override;
};
