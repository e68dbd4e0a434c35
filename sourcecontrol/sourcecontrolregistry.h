// The providers the host offers, by display name, in the order discovery
// asks them; the one discovery chose; and the output lines of the last
// extra command.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SourceControlProvider;

struct SourceControlRegistration
{
    QString name;
    SourceControlProvider *provider = nullptr; // not owned
};

class SourceControlRegistry
{
public:
    void add(const QString &name, SourceControlProvider *provider);
    void clear();
    const QList<SourceControlRegistration> &registrations() const { return m_registrations; }

    // The registration discovery chose, or null.
    const SourceControlRegistration *current() const;
    void setCurrent(int index) { m_current = index; }
    SourceControlProvider *currentProvider() const;

    QStringList outputLines;

private:
    QList<SourceControlRegistration> m_registrations;
    int m_current = -1;
};
