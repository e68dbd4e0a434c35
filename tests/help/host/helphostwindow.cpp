/*
 * Creates one named toggle action for each help command, as children of the window.
 */
#include "helphostwindow.h"

#include "gui/qt3/q3action.h"

namespace {

const char *const Commands[] = {
    "helpNextTopic", "helpPreviousTopic", "browseSmallestTextSize", "browseSmallerTextSize",
    "browseMediumTextSize", "browseLargerTextSize", "browseLargestTextSize",
};

} // namespace

HelpHostWindow::HelpHostWindow()
{
    for (const char *name : Commands) {
        auto *action = new Q3Action(this);
        action->setObjectName(QLatin1String(name));
        action->setToggleAction(true);
    }
}

Q3Action *HelpHostWindow::command(const char *name) const
{
    // Searches by object name, so a name that is not in the table gives nullptr.
    return findChild<Q3Action *>(QLatin1String(name));
}
