// The page side of the bridge: the script that every document runs at its
// creation (main world, main frame). On an own page (the rule of
// isOwnPageUrl, applied by the script itself) it carries the web channel's
// client and builds window.zorvan from the scripting object's methods and
// signals, so a page can call them at once: methods return promises that
// wait for the channel, shorter forms get their defaults filled, and
// zorvanReady resolves when the channel is up.
#pragma once

#include <QString>

// Empty when the web channel's client script is not available.
QString pageBridgeScript();
