// The page side of the bridge: the script that every document runs at its
// creation (main world, main frame). On an own page (the rule of
// isOwnPageUrl, applied by the script itself) it carries the web channel's
// client and builds window.zorvan from the scripting object's methods and
// signals, so a page can call them at once: methods return promises that
// wait for the channel, shorter forms get their defaults filled, and
// zorvanReady resolves when the channel is up.
#pragma once

#include <QString>

class QWebEngineProfile;

// Empty when the web channel's client script is not available. It holds
// the own-page folders as they are when it is made.
QString pageBridgeScript();

// Makes the profile's bridge script the one of the own-page folders as they
// are now; nothing when it already is. A script of the profile reaches every
// renderer process of the profile before any document that a navigation
// begun after this call creates, and each document runs the profile's
// scripts as they stand when it is created. A page's own scripts do not: a
// change reaches only the frame shown, and a frame made for the next
// document beforehand keeps the old script. So every main-frame navigation
// calls this as it begins, and each document is judged by the rule as it
// stands then, whatever the view showed before.
void updatePageBridge(QWebEngineProfile *profile);
