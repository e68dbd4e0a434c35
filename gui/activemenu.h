// Closes the menu that is open in the application shell, for a widget shown
// inside a menu that starts work of its own (a chooser that opens a file).
// The shell installs the closer; without one nothing happens.
#pragma once

#include <functional>

namespace ActiveMenu {

void hide();
void setHider(std::function<void()> hider);

} // namespace ActiveMenu
