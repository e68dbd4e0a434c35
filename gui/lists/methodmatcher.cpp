/*
 * Picks the candidates whose key contains the typed text in either case, and works out where the
 * mark falls in the text shown. That text may carry a scope in front, so the two forms compute
 * their range separately.
 */
#include "gui/lists/methodmatcher.h"

#include "gui/images/imagecatalogue.h"

QList<Match> MethodMatcher::matches(const QString &text)
{
    const QString filter = text.toLower();
    QList<Match> result;
    for (const MatchCandidate &candidate : std::as_const(m_candidates)) {
        // An empty filter is found at 0, so it keeps every candidate with a mark of no length.
        const int inKey = int(candidate.key.toLower().indexOf(filter));
        if (inKey < 0)
            continue;
        Match match;
        if (const QPixmap *pixmap = functionPixmap())
            match.pixmap = *pixmap;
        match.name = candidate.key;
        match.line = candidate.line + 1;
        if (!candidate.scope.isEmpty()) {
            match.text = candidate.scope + QLatin1String("::") + candidate.display;
            // The mark sits in the shown name; a display that lacks the
            // filter marks nothing rather than a wrong place.
            const int inDisplay = int(candidate.display.toLower().indexOf(filter));
            // Scope "Foo", display "bar" and filter "ar" give 1 + 3 + 2 = 6, the place of "ar" in
            // "Foo::bar".
            if (inDisplay >= 0)
                match.ranges.append({ inDisplay + int(candidate.scope.size()) + 2, int(filter.size()) });
        } else {
            match.text = candidate.display;
            match.ranges.append({ inKey, int(filter.size()) });
        }
        result.append(std::move(match));
    }
    sortMatches(result);
    return result;
}
