// Shows the progress of a long operation on the application's taskbar or
// dock entry. On Linux desktops this is the launcher-entry signal on the
// session bus; without a bus nothing is shown and nothing fails.
#pragma once

#include <QDBusConnection>
#include <QString>

// Value out of total; a value at or above the total removes the bar.
void setTaskbarProgress(int value, int total);

// The sender behind setTaskbarProgress, on a given bus and for a given
// application URI ("application://<desktop file>.desktop").
class TaskbarProgress
{
public:
    TaskbarProgress(const QDBusConnection &bus, const QString &applicationUri);

    // The process-wide sender on the session bus, made on first use; null
    // when there is no session bus (tried once).
    static TaskbarProgress *instance();
    static QString defaultApplicationUri();

    // False when the signal could not be sent.
    bool show(int value, int total);

private:
    QDBusConnection m_bus;
    QString m_applicationUri;
    QString m_objectPath;
};
