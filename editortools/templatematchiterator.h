// The project template chooser's matcher: the offered templates whose name
// or description contains the typed text, shown as "name -- description".
#pragma once

#include "gui/lists/match.h"

#include <QList>
#include <QPair>
#include <QStringList>

class XMLElement;

class TemplateMatchIterator : public MatchIterator
{
public:
    using Table = QList<QPair<QString, XMLElement *>>;

    // Both are the chooser's and must outlive the iterator; the table is
    // sorted by name.
    TemplateMatchIterator(const Table *table, const QStringList *names)
        : m_table(table), m_names(names)
    { }

    QList<Match> matches(const QString &text) override;

private:
    const Table *m_table;
    const QStringList *m_names;
};
