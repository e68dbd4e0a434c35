// The BuildLog seams for tests. Not installed: a host has no use for them.
#pragma once

class BuildLogClock;
class PopupMenuChooser;

// The clock the build log's times read instead of the system's; null restores
// the system clock. Not owned.
void setBuildLogClock(const BuildLogClock *clock);

// Picks the build log's context-menu entry instead of a person; null runs the
// menu modally again. Not owned.
void setBuildLogMenuChooser(PopupMenuChooser *chooser);
