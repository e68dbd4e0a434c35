#include "foundation/version.h"

namespace {

// -1, 0 or 1; a difference of two ints may not fit in an int.
int order(int a, int b)
{
    return (a > b) - (a < b);
}

} // namespace

int Version::compare(const Version &a, const Version &b)
{
    if (a.major != b.major)
        return order(a.major, b.major);
    if (a.minor == -1 || b.minor == -1)
        return 0;
    if (a.minor != b.minor)
        return order(a.minor, b.minor);
    if (a.revision == -1 || b.revision == -1)
        return 0;
    if (a.revision != b.revision)
        return order(a.revision, b.revision);
    if (a.build == -1 || b.build == -1)
        return 0;
    return order(a.build, b.build);
}

QString Version::toString() const
{
    QString text;
    if (major < 0)
        return text;
    text = QString::number(major);
    if (minor < 0)
        return text;
    text += QLatin1Char('.') + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0'));
    // Revisions past 'z' have no letter (a third part such as "5.68.30" makes
    // them); they are written as a third number rather than as punctuation.
    if (revision > 26)
        text += QLatin1Char('.') + QString::number(revision);
    else if (revision > 0)
        text += QChar(u'a' + revision - 1);
    return text;
}
