#include "gui/lists/includesmatcher.h"

#include "gui/images/imagecatalogue.h"

QList<Match> IncludesMatcher::matches(const QString &text)
{
    const QString filter = text.toLower();
    QList<Match> result;
    for (const MatchCandidate &candidate : std::as_const(m_candidates)) {
        if (!candidate.text.toLower().contains(filter))
            continue;
        Match match;
        match.text = candidate.text.simplified();
        if (const QPixmap *pixmap = macroPixmap())
            match.pixmap = *pixmap;
        // The simplified text is what the row shows, so the mark is found
        // there; a filter spanning collapsed blanks marks nothing.
        const int at = int(match.text.toLower().indexOf(filter));
        match.ranges.append({ qMax(at, 0), at < 0 ? 0 : int(filter.size()) });
        match.name = candidate.display;
        match.line = candidate.line + 1;
        result.append(std::move(match));
    }
    sortMatches(result);
    return result;
}
