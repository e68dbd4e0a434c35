// Where a link clicked in a base widget (a message box's text) goes: the
// application shell installs its browser command; without one the click
// does nothing.
#pragma once

#include <QString>

#include <functional>

namespace ExternalLinks {

void open(const QString &link);
void setOpener(std::function<void(const QString &)> opener);

} // namespace ExternalLinks
