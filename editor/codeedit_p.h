// The CodeEdit seams for tests. Not installed: a host has no use for them.
#pragma once

class PopupMenuChooser;

// Milliseconds between the code editors' recovery copies in place of the
// option's minutes; 0 or less goes back to the option.
void setCodeEditAutoRecoveryInterval(int milliseconds);

// Picks the code editor's context-menu entry instead of a person; null shows
// the menu. Not owned.
void setCodeEditMenuChooser(PopupMenuChooser *chooser);
