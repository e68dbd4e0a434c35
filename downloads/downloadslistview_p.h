// The DownloadsListView seams for tests. Not installed: a host has no use for them.
#pragma once

class PopupMenuChooser;

// Picks the downloads list's row-menu entry instead of a person; null runs the
// menu modally again. Not owned.
void setDownloadsListMenuChooser(PopupMenuChooser *chooser);
