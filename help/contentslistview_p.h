// The help contents' menu chooser, for tests. Not installed: a host has no
// use for it.
#pragma once

class PopupMenuChooser;

// Picks the contents list's context-menu entry instead of a person. Not
// owned; null lets a person choose.
void setContentsMenuChooser(PopupMenuChooser *chooser);
