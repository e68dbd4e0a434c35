/*
 * Filters the installed source's rows by the typed text, ignoring case and counting each kept
 * name, then shortens the names counted once.
 */
#include "editortools/symbolmatcher.h"

#include "editortools/symbolsource.h"

#include <QHash>

QList<Match> SymbolMatcher::matches(const QString &text)
{
    const SymbolSource *source = SymbolSource::installed();
    if (!source)
        return {};
    const QString filter = text.toLower();
    QList<Match> result;
    QHash<QString, int> counts;
    const QList<SymbolSource::Row> rows = source->symbolRows();
    for (const SymbolSource::Row &row : rows) {
        // Only the part before "(" is searched, so parameter types never match.
        const qsizetype paren = row.text.indexOf(QLatin1Char('('));
        const QString name = paren < 0 ? row.text : row.text.left(paren);
        const int at = int(name.toLower().indexOf(filter));
        if (at < 0)
            continue;
        Match match;
        match.pixmap = row.pixmap;
        match.text = row.text;
        match.ranges.append({ at, int(filter.size()) });
        match.name = name;
        match.data = row.item;
        ++counts[name];
        result.append(std::move(match));
    }
    for (Match &match : result) {
        // "f(int)" and "f(char)" keep their texts; a lone "g(int)" becomes "g". The range stays
        // valid, as the name starts both texts.
        if (counts.value(match.name) == 1)
            match.text = match.name;
    }
    return result;
}
