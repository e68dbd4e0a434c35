// The moments between the steps of an installation or removal, where a
// test makes what a user might do meanwhile (edit a file the plan checked,
// say) happen at the moment a fault needs. Not installed: the tests alone
// set the hook.
#pragma once

#include <functional>

namespace PackageFiles {

enum class InstallStep {
    Checked,  // the plan checked the files it replaces or removes; nothing is written yet
    Staged,   // every new file is written beside its target; nothing is in place yet
    Marked,   // the mark is written: the next start finishes what is cut short from here on
    Placed,   // the files are in place, those replaced or removed set aside, not yet gone
};

// Calls hook at each step of every installation and removal of this
// process; an empty hook calls nothing.
void setInstallStepHook(std::function<void(InstallStep)> hook);
void reachInstallStep(InstallStep step);

} // namespace PackageFiles
