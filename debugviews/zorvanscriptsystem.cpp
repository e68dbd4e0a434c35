/*
 * Forwards stop requests to the console; the QPointer turns null when the console is deleted,
 * making them harmless.
 */
#include "debugviews/zorvanscriptsystem.h"

#include "debugviews/javascriptconsole.h"

void ZorvanScriptSystem::requestStop()
{
    if (m_console)
        m_console->stop();
}

void ZorvanScriptSystem::setConsole(JavaScriptConsole *console)
{
    m_console = console;
}

JavaScriptConsole *ZorvanScriptSystem::console() const
{
    return m_console;
}
