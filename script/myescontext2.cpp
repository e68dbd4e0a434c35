/*
 * Counts ten polls, then handles pending events on the next one.
 */
#include "script/myescontext2.h"

#include <QCoreApplication>

bool MyESContext2::poll()
{
    if (m_pollCount >= 10) {
        m_pollCount = 0;
        QCoreApplication::processEvents();
    } else {
        ++m_pollCount;
    }
    return m_running;
}
