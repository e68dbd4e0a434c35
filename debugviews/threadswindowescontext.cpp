/*
 * Answers true to the first 999999 polls, then always false.
 */
#include "threadswindowescontext.h"

bool ThreadsWindowESContext::poll()
{
    if (m_pollCount < pollLimit)
        ++m_pollCount;
    return m_pollCount < pollLimit;
}
