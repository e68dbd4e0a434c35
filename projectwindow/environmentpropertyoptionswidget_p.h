// The EnvironmentPropertyOptionsWidget seams for tests. Not installed: a host has no use for them.
#pragma once

class PopupMenuChooser;

// Picks the options page's menu entry instead of a person; null runs the menu
// for a person. Not owned.
void setEnvironmentOptionsMenuChooser(PopupMenuChooser *chooser);
