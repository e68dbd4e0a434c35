/*
 * Restarts a single-shot timer after each firing with an interval multiplied by the factor, up to
 * the maximum. The constructor starts nothing; touch() sets the interval and begins the wait.
 */
#include "foundation/backofftimer.h"

BackoffTimer::BackoffTimer(int minimumMs, int maximumMs, double factor, bool enabled,
                           QObject *parent)
    : QObject(parent),
      m_enabled(enabled),
      m_minimumInterval(minimumMs),
      m_maximumInterval(maximumMs),
      m_currentInterval(minimumMs),
      m_factor(factor)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BackoffTimer::onTimeout);
}

void BackoffTimer::touch(bool toMinimum)
{
    if (!m_enabled)
        return;
    m_currentInterval = toMinimum ? m_minimumInterval : m_maximumInterval;
    m_timer.stop();
    m_timer.start(m_currentInterval);
}

void BackoffTimer::onTimeout()
{
    emit timeout();
    if (!m_enabled)
        return;
    // Clamped as a double first: the product may not fit an int.
    const double grown = m_currentInterval * m_factor;
    // With a minimum of 1000, a factor of 1.5 and a maximum of 2000, the waits are 1000, 1500,
    // 2000, 2000.
    m_currentInterval = grown > m_maximumInterval ? m_maximumInterval : int(grown);
    if (m_currentInterval < m_minimumInterval)
        m_currentInterval = m_minimumInterval;
    m_timer.start(m_currentInterval);
}
