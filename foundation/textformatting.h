// The small text formatters that views, dialogs and reports share: sizes,
// counts, dates, relative date groups, shortened paths and the text of DOM
// children. Pure functions of their arguments (and the clock, where "today"
// is not given).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QDomNode;

// The unit kinds of the size formatters.
enum SizeUnits {
    DecimalUnits = 0, // 1000, "k" and 1000000, "M"
    BinaryUnits = 1, // 1024, "K" and 1048576, "M"
    IecUnits = 2, // 1024, "ki" and 1048576, "Mi"
};

// Whole kilo units, rounded up past every full unit (1 to 999 bytes of
// decimal units are 1 k, 1000 bytes 2 k); 0 bytes are "0 k".
QString formatKiloSize(quint32 bytes, int units, const QString &unitText, bool spaced);
// One decimal in kilo units, or in mega units above the kilo divisor squared;
// counts below the kilo divisor optionally as plain bytes ("1 byte",
// "%1 bytes" with byte words, else the bare number).
QString formatByteCount(quint64 bytes, int units, const QString &unitText, bool spaced,
    bool smallCountsAsBytes, bool byteWords);
// Mega units with one decimal (none when it is 0), below one mega unit the
// byte count with the unit text "B".
QString formatMegaSize(quint64 bytes, int units, bool smallCountsAsBytes);
// Groups of three digits joined by ","; with the sign asked for, "+" for a
// positive value and "-" for a negative one.
QString formatThousands(qint64 value, bool withSign = false);
// "dd/mm/yyyy hh:mm", or "(not available)" for an invalid date-time.
QString formatDateTime(const QDateTime &dateTime);

// The history's group of a date relative to today ("Today", "Last Week" ...)
// and a key that sorts the groups newest first.
QString relativeDateGroup(const QDate &date, int *sortKey = nullptr);
QString relativeDateGroup(const QDate &date, const QDate &today, int *sortKey = nullptr);

// Shortens a path to at most `width` characters where it can by putting
// "..." in place of its first folders (mode 0), or puts the file name first
// and the shortened folder after a dash (mode 1). Separators come out as "/".
QString abbreviatePath(const QString &path, int mode, int width);

// Each run of equal neighbours keeps one entry.
void removeAdjacentDuplicates(QStringList &list);

// The node's children as XML text, each written by the DOM with indent 0.
QString domChildrenToText(const QDomNode &node);
