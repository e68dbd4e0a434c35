#include "foundation/installationconfig.h"

// Made at the first call, and the same object afterwards.
InstallationConfig &InstallationConfig::instance()
{
    static InstallationConfig config;
    return config;
}

QString InstallationConfig::value(const QString &name) const
{
    return m_values.value(name);
}

void InstallationConfig::setValue(const QString &name, const QString &value)
{
    m_values.insert(name, value);
}

// Empties the named values only; document() keeps its content.
void InstallationConfig::clear()
{
    m_values.clear();
}
