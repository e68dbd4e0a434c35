/*
 * Expands macro references by repeated passes over a text, and converts macro maps from and to
 * lists. Expansion runs through expandWithin, which calls expandOnce until a pass asks for no
 * further one, changes nothing, or meets a pass or size limit. A name is looked up in the
 * caller's, the global and the system map, in that order; failing that, the reference's own
 * default is used. Splitting and joining share one backslash escape, so that a ";" inside an item
 * survives storage.
 */
#include "foundation/xml/macroexpander.h"

#include <QDateTime>

#include <limits>

MacroExpander *MacroExpander::instance()
{
    static MacroExpander expander;
    return &expander;
}

// Makes one pass from left to right. Inserted values are not scanned in the same pass; *rescan
// tells the caller whether another is wanted. The caller must clear *overflow first, since it is
// only ever set here.
QString MacroExpander::expandOnce(const QString &text, const MacroMap &callerMacros, bool useGlobal,
                                  bool useSystem, bool *rescan, qsizetype maxLength,
                                  bool *overflow) const
{
    const QChar mc = QLatin1Char(macroCharacter);
    const qsizetype n = text.size();
    QString result;
    result.reserve(n);
    *rescan = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c != mc) {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 >= n || text.at(i + 1) != QLatin1Char('(')) {
            result += c;
            // A doubled macro character yields one and skips both: "$$(A)" comes out of the pass
            // as "$(A)".
            i += (i + 1 < n && text.at(i + 1) == mc) ? 2 : 1;
            continue;
        }
        // A reference: collect up to the matching ")".
        int depth = 1;
        // Notes a macro character within the reference, as in "$(A:$(B))": with A unknown this
        // pass leaves "$(B)", which the next one can resolve. Macro characters in a looked-up
        // value do not count.
        bool inner = false;
        qsizetype j = i + 2;
        for (; j < n; ++j) {
            const QChar r = text.at(j);
            if (r == QLatin1Char('(')) {
                ++depth;
            } else if (r == QLatin1Char(')')) {
                if (--depth == 0)
                    break;
            } else if (r == mc) {
                inner = true;
            }
        }
        if (j >= n) {
            // Unclosed: the macro character goes, the rest reads as text.
            ++i;
            continue;
        }
        if (inner)
            *rescan = true;
        const QString reference = text.mid(i + 2, j - i - 2);
        // The first colon ends the name, so "$(A:x:y)" has the default "x:y".
        const qsizetype colon = reference.indexOf(QLatin1Char(':'));
        QString name;
        QString fallback;
        if (colon < 0) {
            name = reference;
            fallback = text.mid(i, j - i + 1);
        } else if (colon + 1 < reference.size() && reference.at(colon + 1) == QLatin1Char(':')) {
            name = reference.left(colon);
            fallback = reference.mid(colon + 2);
            *rescan = false;
        } else {
            name = reference.left(colon);
            fallback = reference.mid(colon + 1);
        }

        auto found = callerMacros.constFind(name);
        bool known = found != callerMacros.cend();
        if (!known && useGlobal) {
            found = globalMacros.constFind(name);
            known = found != globalMacros.cend();
        }
        if (!known && useSystem) {
            found = systemMacros.constFind(name);
            known = found != systemMacros.cend();
        }
        QString builtin;
        // The built-in date names count only when a map holds them; the current date or time then
        // replaces the stored value. Without an entry the default is used, even for "Date".
        const QString &value = !known ? fallback
                                      : (expandBuiltinDateMacro(name, builtin) ? builtin : *found);
        // Checked before the text grows: a value referenced many times would
        // otherwise be copied in whole first.
        if (result.size() + value.size() > maxLength) {
            *overflow = true;
            return QString();
        }
        result += value;
        i = j + 1;
    }
    // Plain characters are added above without a check, so the total is tested once more.
    if (result.size() > maxLength) {
        *overflow = true;
        return QString();
    }
    return result;
}

QString MacroExpander::expand(const QString &text, const MacroMap &callerMacros, bool useGlobal,
                              bool useSystem) const
{
    bool overflow = false;
    return expandWithin(text, callerMacros, useGlobal, useSystem,
                        std::numeric_limits<qsizetype>::max(), &overflow);
}

QString MacroExpander::expandWithin(const QString &text, const MacroMap &callerMacros,
                                    bool useGlobal, bool useSystem, qsizetype maxLength,
                                    bool *overflow) const
{
    *overflow = false;
    // Unlike maxLength, this limit ends the passes but keeps the result. A text of 100,000
    // characters may reach 1,600,000; one of 10 gets the floor of 1,048,576.
    const qsizetype limit = qMax(MinLimit, text.size() * MaxGrowth);
    QString current = text;
    for (int pass = 0; pass < MaxPasses; ++pass) {
        bool rescan = false;
        QString next = expandOnce(current, callerMacros, useGlobal, useSystem, &rescan, maxLength,
                                  overflow);
        if (*overflow)
            return text;
        // A pass that changed nothing would change nothing the next time
        // either (a reference to itself inside a default, or one no map can
        // resolve); a text that keeps growing is cut off the same way.
        const bool settled = !rescan || next == current || next.size() > limit;
        current = std::move(next);
        if (settled)
            break;
    }
    return current;
}

QString lookupGlobalMacro(const QString &name)
{
    const MacroExpander *expander = MacroExpander::instance();
    auto it = expander->globalMacros.constFind(name);
    if (it != expander->globalMacros.cend())
        return *it;
    it = expander->systemMacros.constFind(name);
    if (it != expander->systemMacros.cend())
        return *it;
    return QString();
}

// On false, value is left as it was; names are compared with case.
bool expandBuiltinDateMacro(const QString &name, QString &value)
{
    static const struct
    {
        const char *name;
        const char *format;
    } formats[] = { { "Date", "d MMMM yyyy" }, { "DateYear", "yyyy" },   { "DateMonth", "MM" },
                    { "DateDay", "dd" },       { "Time", "hh:mm:ss" },   { "TimeHour", "hh" },
                    { "TimeMinute", "mm" },    { "TimeSecond", "ss" } };
    if (name == QLatin1String("UnixTime")) {
        value = QString::number(QDateTime::currentSecsSinceEpoch());
        return true;
    }
    for (const auto &f : formats) {
        if (name == QLatin1String(f.name)) {
            value = QDateTime::currentDateTime().toString(QLatin1String(f.format));
            return true;
        }
    }
    return false;
}

MacroMap parseMacroList(const QString &text)
{
    return parseMacroList(splitEscapedList(text, false));
}

// Splits at the first "=", so "A=b=c" gives A the value "b=c". A later item replaces an earlier
// one of the same name, and an item without "=" defines an empty macro, which still counts as
// known in a lookup.
MacroMap parseMacroList(const QStringList &items)
{
    MacroMap map;
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            map.insert(item, QString());
        else
            map.insert(item.left(eq), item.mid(eq + 1));
    }
    return map;
}

MacroMap mergeMacroMaps(const MacroMap &base, const MacroMap &over)
{
    MacroMap merged = base;
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

// A backslash takes the next character literally: "a\;b;c" gives "a;b" and "c". A lone backslash
// at the end is kept. With keepEmpty, an empty text gives one empty item.
QStringList splitEscapedList(const QString &text, bool keepEmpty)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            if (!current.isEmpty() || keepEmpty)
                items.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || keepEmpty)
        items.append(current);
    return items;
}

QString joinEscapedList(const QStringList &items)
{
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += QLatin1Char(';');
        for (const QChar c : items.at(i)) {
            if (c == QLatin1Char(';') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

// Lists the map in key order, with names trimmed and values untouched. Nothing is escaped here;
// joinEscapedList does that when the items become one text.
QStringList macroMapToList(const MacroMap &map)
{
    QStringList items;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        items.append(it.key().trimmed() + QLatin1Char('=') + it.value());
    return items;
}
