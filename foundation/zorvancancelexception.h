// Thrown by an operation whose user chose Cancel in a question it put: the
// command that ran it ends there, without further messages. Commands run
// through the command guard (gui/commandguard.h), which swallows it; it must
// never reach Qt's event loop.
#pragma once

class ZorvanCancelException
{
public:
    ZorvanCancelException() = default;
};
