/*
 * Turns numbers, sizes, dates, paths and XML nodes into the text a user sees. The size functions
 * share one table of units and one digit grouping, and they cut fractions off in integer
 * arithmetic instead of rounding. Dates are sorted into named groups by a chain of tests from
 * newest to oldest, and paths are shortened by dropping leading folders. No state is kept between
 * calls.
 */
#include "foundation/textformatting.h"

#include "foundation/punctuationprovider.h"

#include <QDomNode>
#include <QTextStream>

namespace {

struct UnitScale
{
    quint64 kiloDivisor;
    const char *kiloPrefix;
    quint64 megaDivisor;
    const char *megaPrefix;
};

const UnitScale &unitScale(int units)
{
    static const UnitScale scales[] = {
        { 1000, "k", 1000000, "M" },
        { 1024, "K", 1048576, "M" },
        { 1024, "ki", 1048576, "Mi" },
    };
    // An index outside 0 to 2 falls back to the decimal units instead of reading past the table.
    return scales[units >= 0 && units <= 2 ? units : 0];
}

QString groupedDigits(quint64 value)
{
    if (value <= 999)
        return QString::number(value);
    // Groups are split off from the right and padded to three digits, so 1005 gives "1,005" and
    // not "1,5". For 1234567 the text grows from "567" to "234,567", and the remaining 1 is put in
    // front after the loop.
    QString text = QString::number(value % 1000).rightJustified(3, u'0');
    value /= 1000;
    while (value > 999) {
        text.prepend(QString::number(value % 1000).rightJustified(3, u'0') + u',');
        value /= 1000;
    }
    return QString::number(value) + u',' + text;
}

} // namespace

QString formatThousands(qint64 value, bool withSign)
{
    QString sign;
    quint64 magnitude;
    if (withSign && value < 0) {
        sign = QStringLiteral("-");
        // Negating as unsigned also works for the smallest qint64, whose magnitude does not fit a
        // qint64.
        magnitude = 0 - quint64(value);
    } else if (value < 0) {
        return QString::number(value); // the plain digits, as for any value below 1000
    } else {
        if (withSign && value > 0)
            sign = QStringLiteral("+");
        magnitude = quint64(value);
    }
    return sign + groupedDigits(magnitude);
}

QString formatKiloSize(quint32 bytes, int units, const QString &unitText, bool spaced)
{
    const UnitScale &scale = unitScale(units);
    const QString prefix = QString::fromLatin1(scale.kiloPrefix);
    const QString separator = spaced ? QStringLiteral(" ") : QString();
    if (bytes == 0)
        return u'0' + separator + prefix + unitText;
    // Adds one to the whole quotient, so that a small file never shows as 0: with decimal units, 1
    // to 999 bytes all give 1.
    return groupedDigits(bytes / scale.kiloDivisor + 1) + separator + prefix + unitText;
}

QString formatByteCount(quint64 bytes, int units, const QString &unitText, bool spaced,
    bool smallCountsAsBytes, bool byteWords)
{
    const UnitScale &scale = unitScale(units);
    // Without smallCountsAsBytes a small count goes on to the fraction below: 500 bytes in decimal
    // units become "0.5 k".
    if (bytes < scale.kiloDivisor && smallCountsAsBytes) {
        if (!byteWords)
            return QString::number(bytes);
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    }
    quint64 divisor = scale.kiloDivisor;
    const char *prefix = scale.kiloPrefix;
    // The comparison is strict, so in decimal units 1000000 bytes still read "1,000.0 k" and
    // 1000001 read "1.0 M".
    if (bytes > scale.kiloDivisor * scale.kiloDivisor) {
        divisor = scale.megaDivisor;
        prefix = scale.megaPrefix;
    }
    const quint64 whole = bytes / divisor;
    // The remainder is below the divisor, so the result is a single digit from 0 to 9. With units
    // 1, 1536 bytes leave 512, and 5120 / 1024 gives 5, hence "1.5 K".
    const quint64 tenth = (bytes % divisor) * 10 / divisor;
    return groupedDigits(whole) + u'.' + QString::number(tenth)
        + (spaced ? QStringLiteral(" ") : QString()) + QString::fromLatin1(prefix) + unitText;
}

QString formatMegaSize(quint64 bytes, int units, bool smallCountsAsBytes)
{
    const UnitScale &scale = unitScale(units);
    // Sends only sizes below one mega unit on, so formatByteCount answers in bytes or kilo units
    // here.
    if (bytes < scale.megaDivisor)
        return formatByteCount(bytes, units, QStringLiteral("B"), true, smallCountsAsBytes, true);
    const quint64 whole = bytes / scale.megaDivisor;
    const quint64 tenth = (bytes % scale.megaDivisor) * 10 / scale.megaDivisor;
    const QString prefix = QString::fromLatin1(scale.megaPrefix);
    if (tenth == 0)
        return groupedDigits(whole) + u' ' + prefix + u'B';
    return groupedDigits(whole) + u'.' + QString::number(tenth) + u' ' + prefix + u'B';
}

QString formatDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QStringLiteral("(not available)");
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Day comes before month; the widths are minimums, so a four-digit year is written in full, as
    // in "05/03/2024 09:07".
    return QString::asprintf("%02d/%02d/%02d %02d:%02d", date.day(), date.month(), date.year(),
        time.hour(), time.minute());
}

QString relativeDateGroup(const QDate &date, int *sortKey)
{
    return relativeDateGroup(date, QDate::currentDate(), sortKey);
}

QString relativeDateGroup(const QDate &date, const QDate &today, int *sortKey)
{
    // Sets the key only when the caller asked for it. Keys fall as the groups get older, so
    // sorting by key in descending order puts the newest group first.
    auto group = [sortKey](const char *name, int key) {
        if (sortKey)
            *sortKey = key;
        return QString::fromLatin1(name);
    };
    if (!date.isValid())
        return group("Ancient", -100);
    const qint64 daysAgo = date.daysTo(today);
    if (daysAgo < 0)
        return group("Future", 1);
    if (daysAgo == 0)
        return group("Today", 0);
    if (daysAgo == 1)
        return group("Yesterday", -1);
    // Between "Yesterday" and "Last Week", below the weekday names the
    // history gives this week's days (their keys are minus the days ago).
    if (daysAgo < 7)
        return group("Last Seven Days", -9);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On Wednesday the 15th this gives Monday
    // the 13th; the 8th lies 5 days before it and is "Last Week", while the 5th lies 8 days before
    // it and is "Two Weeks Ago".
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const qint64 daysBeforeMonday = date.daysTo(monday);
    if (daysBeforeMonday <= 7)
        return group("Last Week", -10);
    // Each earlier week runs from its Monday (14 and 21 days before this
    // week's) to its Sunday.
    if (daysBeforeMonday <= 14)
        return group("Two Weeks Ago", -20);
    if (daysBeforeMonday <= 21)
        return group("Three Weeks Ago", -30);
    // Has to follow the week tests, which claim the recent part of that month first; addMonths
    // also steps back over the turn of a year.
    if (date >= QDate(today.year(), today.month(), 1).addMonths(-1))
        return group("Last Month", -40);
    if (daysAgo > 364)
        return group("Ancient", -100);
    return group("Older", -50);
}

namespace {

// Expects forward slashes only. The file name is never cut, so the result can be longer than width
// when the name alone is. For "/home/user/docs/a.txt" and width 15, "home/" and "user/" are
// dropped in turn until "/.../docs/a.txt" fits exactly.
QString abbreviateFolders(const QString &path, int width)
{
    if (path.size() <= width)
        return path;
    const qsizetype lastSeparator = path.lastIndexOf(u'/');
    const QString fileName = path.mid(lastSeparator + 1);
    if (width < fileName.size())
        return fileName;

    // The part that always stays: the root of an absolute path, a drive and
    // its separator, or "//server/" of a network path.
    qsizetype headLength = 0;
    if (path.startsWith(QLatin1String("//"))) {
        const qsizetype serverEnd = path.indexOf(u'/', 2);
        headLength = serverEnd < 0 ? path.size() : serverEnd + 1;
    } else if (path.startsWith(u'/')) {
        headLength = 1;
    } else if (path.size() >= 3 && path.at(1) == u':' && path.at(2) == u'/') {
        headLength = 3;
    }
    const QString head = path.left(headLength);
    const QString ellipsis = QStringLiteral(".../");
    // Even with all folders dropped, head and dots would not fit, so the bare name is given. This
    // also ends the case of "//server" without a further slash, where the head is the whole path.
    if (head.size() + ellipsis.size() + fileName.size() > width)
        return fileName;

    QString rest = path.mid(headLength);
    for (;;) {
        const qsizetype separator = rest.indexOf(u'/');
        // Each pass removes one leading folder, so the loop ends at the latest when only the file
        // name is left.
        if (separator < 0 || head.size() + ellipsis.size() + rest.size() <= width)
            return head + ellipsis + rest;
        rest.remove(0, separator + 1);
    }
}

} // namespace

QString abbreviatePath(const QString &path, int mode, int width)
{
    QString text = path;
    text.replace(u'\\', u'/');
    // Mode 1 puts the file name first and the folder after a dash; any other mode shortens the
    // path in its usual order.
    if (mode != 1)
        return abbreviateFolders(text, width);
    const qsizetype lastSeparator = text.lastIndexOf(u'/');
    const QString fileName = text.mid(lastSeparator + 1);
    const QString folder = lastSeparator < 0 ? QString() : text.left(lastSeparator);
    // The folder gets the width the name leaves over. When that is negative, abbreviateFolders
    // returns just the folder's last component.
    return fileName + u' ' + PunctuationProvider::instance().emDash() + u' '
        + abbreviateFolders(folder, width - int(fileName.size()));
}

void removeAdjacentDuplicates(QStringList &list)
{
    // Compares neighbours only, so a, a, b, a becomes a, b, a; a caller who wants each text once
    // has to sort the list first.
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

QString domChildrenToText(const QDomNode &node)
{
    QString text;
    QTextStream stream(&text);
    // Saves the children one after the other without the node's own tags; a node without children
    // gives an empty text.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        child.save(stream, 0);
    stream.flush();
    return text;
}
