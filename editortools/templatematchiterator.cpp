/*
 * Lists the offered names where the typed text occurs, in any letter case, in the name or its
 * description. Each description is looked up in the table and joined to the name for the shown
 * text.
 */
#include "editortools/templatematchiterator.h"

#include "foundation/punctuationprovider.h"
#include "foundation/xml/xmlelement.h"
#include "gui/images/imagecatalogue.h"

#include <algorithm>

QList<Match> TemplateMatchIterator::matches(const QString &text)
{
    if (!m_table || !m_names)
        return {};
    const QString filter = text.toLower();
    const QString dash = PunctuationProvider::instance().emDash();
    QList<Match> result;
    for (const QString &name : *m_names) {
        // The search gives the first entry not below the name, which need not be equal to it, so
        // the name is compared again below.
        const auto found = std::lower_bound(m_table->cbegin(), m_table->cend(), name,
                [](const QPair<QString, XMLElement *> &entry, const QString &key) { return entry.first < key; });
        // A name the table lacks (the chooser built them from different
        // lists) is offered without a description rather than dropped.
        QString description;
        if (found != m_table->cend() && found->first == name && found->second)
            description = QString::fromUtf8(found->second->attribute("description"));
        if (!name.toLower().contains(filter) && !description.toLower().contains(filter))
            continue;
        Match match;
        match.text = name + QLatin1Char(' ') + dash + QLatin1Char(' ') + description;
        if (const QPixmap *pixmap = executablePixmap())
            match.pixmap = *pixmap;
        // Searched in the joined text, since an offset within the description alone would be too
        // small.
        match.ranges.append({ int(match.text.toLower().indexOf(filter)), int(filter.size()) });
        match.name = name;
        result.append(std::move(match));
    }
    return result;
}
