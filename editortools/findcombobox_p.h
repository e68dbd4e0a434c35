// The FindComboBox seams for tests. Not installed: a host has no use for them.
#pragma once

class PopupMenuChooser;

// Picks the find box's menu entry instead of a person; null restores the
// modal menu. Not owned.
void setFindComboMenuChooser(PopupMenuChooser *chooser);
