// The TextLogWidget seams for tests. Not installed: a host has no use for them.
#pragma once

class PopupMenuChooser;

// Picks a text log's context-menu entry instead of a person; null shows the
// menu. Not owned.
void setTextLogMenuChooser(PopupMenuChooser *chooser);
