/*
 * Defines the virtual destructor through which owners delete concrete links.
 */
#include "debugviews/terminallink.h"

TerminalLink::~TerminalLink() = default;
