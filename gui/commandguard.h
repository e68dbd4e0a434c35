// Every command runs through this guard: an exception thrown into Qt's event
// loop would end the program. A cancelled command ends quietly; a failed one
// shows its HException's (or ParserException's) text in an error box.
#pragma once

#include <functional>

namespace CommandGuard {

// Runs the command; returns false when it ended with an exception.
bool run(const std::function<void()> &command);

} // namespace CommandGuard
