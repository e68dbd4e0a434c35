/*
 * Turns version and range texts into numbers and tests the running product against a range.
 * VersionRange::parse() gives each side of the dash to parseVersion(), which leaves -1 for what is
 * absent, and isUnset() later reads three such values as an open end. toString() and contains()
 * test for open ends first and only then use both ends together.
 */
#include "packages/versionrange.h"

#include "packages/productidentityrecord.h"

#include <QDomElement>
#include <QStringList>

void parseVersion(const QString &text, int *major, int *minor, int *revision, QString *suffix,
                  int *build)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (int *number : { major, minor, revision, build }) {
        if (number)
            *number = -1;
    }
    if (suffix)
        *suffix = QString();

    bool letterRevision = false;
    if (parts.size() >= 2 && !parts.at(1).isEmpty()) {
        QString minorText = parts.at(1);
        const QChar last = minorText.back();
        // Two parts without a letter give revision 0, not -1: "5.68" reads as 5, 68, 0, while "5"
        // alone leaves minor and revision at -1.
        int revisionValue = 0;
        // A letter alone is no minor with a revision ("x.y" reads as 0.0.0).
        if (minorText.size() > 1 && last >= QLatin1Char('a') && last <= QLatin1Char('z')) {
            // In "2.3b" the 'b' gives revision 2, and the "3" left after the chop is the minor.
            revisionValue = last.unicode() - u'a' + 1;
            minorText.chop(1);
            letterRevision = true;
        }
        if (revision)
            *revision = revisionValue;
        if (minor)
            *minor = minorText.toInt(); // 0 when it is no number
    }
    // A letter wins over a third part: "2.3b.7" keeps revision 2.
    if (!letterRevision && parts.size() >= 3 && revision)
        *revision = parts.at(2).toInt();
    if (!parts.isEmpty() && major)
        *major = parts.at(0).toInt();
}

Version parseVersion(const QString &text)
{
    Version version;
    parseVersion(text, &version.major, &version.minor, &version.revision, &version.text, &version.build);
    return version;
}

bool VersionRange::isUnset(const Version &version)
{
    return version.major == -1 && version.minor == -1 && version.revision == -1;
}

void VersionRange::parse(const QString &text)
{
    if (text.contains(QLatin1Char('-'))) {
        // The split keeps empty parts, so "5.00-" still has a second part; being empty, it parses
        // to an unset end.
        const QStringList parts = text.split(QLatin1Char('-'));
        low = parseVersion(parts.at(0));
        high = parseVersion(parts.at(1));
    } else {
        low = parseVersion(text);
        high = low;
    }
}

QString VersionRange::toString() const
{
    if (isUnset(low))
        return isUnset(high) ? QString() : high.toString() + QLatin1String(" or earlier");
    if (isUnset(high))
        return low.toString() + QLatin1String(" or later");
    if (low == high)
        return low.toString() + QLatin1String(" only");
    return low.toString() + QLatin1String(" to ") + high.toString();
}

bool VersionRange::contains(const Version &version) const
{
    if (isUnset(low))
        return version <= high;
    if (isUnset(high))
        return version >= low;
    if (low == high)
        return version == low;
    return version >= low && version <= high;
}

bool outsideProductVersion(const VersionRange &range)
{
    return !range.contains(productIdentityRecord().version);
}

QString compatibleVersionsAttribute(const QDomElement &element)
{
    return element.attribute(QStringLiteral("qsx_versions"));
}
