/*
 * Joins the names of the set options into one line of text.
 */
#include "foundation/findparameters.h"

QString FindParameters::optionsText() const
{
    QString text;
    if (flags & MatchCase)
        text += QLatin1String(", match case");
    if (flags & WholeWord)
        text += QLatin1String(", whole word");
    if (flags & RegularExpression)
        text += QLatin1String(", regexp");
    if (flags & IncludeDependencies)
        text += QLatin1String(", dependencies");
    // Each part begins with ", ", so the first two characters go; an empty text stays empty.
    return text.mid(2);
}
