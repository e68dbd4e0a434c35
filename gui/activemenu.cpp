/*
 * Keeps the installed closer in a function-local static; hide tests it first, since calling an
 * empty std::function throws.
 */
#include "gui/activemenu.h"

namespace {

std::function<void()> &hider()
{
    static std::function<void()> installed;
    return installed;
}

} // namespace

void ActiveMenu::hide()
{
    if (hider())
        hider()();
}

void ActiveMenu::setHider(std::function<void()> closer)
{
    hider() = std::move(closer);
}
