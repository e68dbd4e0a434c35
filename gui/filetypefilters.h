// The kinds of source file the IDE knows, as filter texts
// ("C Source Files|c") and the description of each extension.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class FileTypeFilters
{
public:
    // Appends "description|pattern;pattern"; an extension keeps the
    // description of the first filter that lists it.
    void add(const QString &filter);

    const QStringList &filters() const { return m_filters; }
    // Empty for an extension no filter lists.
    QString description(const QString &extension) const { return m_descriptions.value(extension); }
    const QMap<QString, QString> &descriptions() const { return m_descriptions; }

private:
    QStringList m_filters;
    QMap<QString, QString> m_descriptions;
};

// The process-wide table, filled on first use and only read afterwards.
const FileTypeFilters &fileTypeFilters();

// Every pattern the table describes, once each, in ascending order.
QStringList allFileTypePatterns();
