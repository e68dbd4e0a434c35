// Fires timeout() at growing intervals between a minimum and a maximum;
// activity pulls the interval back to the minimum (or pushes it to the
// maximum) through touch().
#pragma once

#include <QObject>
#include <QTimer>

class BackoffTimer : public QObject
{
    Q_OBJECT

public:
    BackoffTimer(int minimumMs, int maximumMs, double factor, bool enabled = true,
                 QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    int currentInterval() const { return m_currentInterval; }
    bool isActive() const { return m_timer.isActive(); }

signals:
    void timeout();

public slots:
    void touch(bool toMinimum);
    void touch() { touch(true); }
    void onTimeout();

private:
    QTimer m_timer;
    bool m_enabled;
    int m_minimumInterval;
    int m_maximumInterval;
    int m_currentInterval;
    double m_factor;
};
