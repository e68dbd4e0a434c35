// The installation's settings, filled by the host program (for example from
// an installation file); the foundation only reads "root-user-dir", the About
// dialog "variant-version". Made on first use and never destroyed.
#pragma once

#include <QDomDocument>
#include <QMap>
#include <QString>

class InstallationConfig
{
public:
    static InstallationConfig &instance();

    // The setting's text; the empty text when it is absent.
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    void clear();
    QDomDocument &document() { return m_document; }

private:
    InstallationConfig() = default;

    QDomDocument m_document;
    QMap<QString, QString> m_values;
};
