/*
 * Sends a request to the installed runner, or to Qt's dialog while none is set.
 */
#include "gui/colordialog.h"

#include <QColorDialog>

namespace {

ColorDialogRunner &installedRunner()
{
    static ColorDialogRunner runner;
    return runner;
}

} // namespace

void setColorDialogRunner(ColorDialogRunner runner)
{
    installedRunner() = std::move(runner);
}

QColor runColorDialog(const ColorDialogRequest &request)
{
    // An empty std::function tests false, so an unset runner falls through to the default.
    if (const ColorDialogRunner &runner = installedRunner())
        return runner(request);
    return QColorDialog::getColor(request.initial, request.owner, request.title);
}
