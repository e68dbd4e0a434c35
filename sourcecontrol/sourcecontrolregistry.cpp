/*
 * Keeps registrations in the order they were added and looks up the chosen one by index on demand,
 * so an unset or out-of-range index gives null.
 */
#include "sourcecontrol/sourcecontrolregistry.h"

void SourceControlRegistry::add(const QString &name, SourceControlProvider *provider)
{
    m_registrations.append({ name, provider });
}

void SourceControlRegistry::clear()
{
    m_registrations.clear();
    m_current = -1;
    outputLines.clear();
}

const SourceControlRegistration *SourceControlRegistry::current() const
{
    if (m_current < 0 || m_current >= m_registrations.size())
        return nullptr;
    // Points into the list itself: a later add or clear may invalidate it.
    return &m_registrations[m_current];
}

SourceControlProvider *SourceControlRegistry::currentProvider() const
{
    const SourceControlRegistration *registration = current();
    return registration ? registration->provider : nullptr;
}
