#include "projectwindow/cmakelistssection.h"

#include "foundation/savefile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// The commands whose "app PRIVATE" arguments the section's lists hold, in
// the lists' order.
constexpr const char *cmakeSectionCommandNames[4] = {
    "target_sources",
    "target_compile_definitions",
    "target_include_directories",
    "target_compile_options",
};

bool isCMakeSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\n');
}

bool isCMakeBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isCMakeIdentifierStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isCMakeIdentifierChar(QChar c)
{
    return isCMakeIdentifierStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

// The length of a bracket opening "[", "="..., "[" at i (0 for none); level
// gets the number of "=".
qsizetype cmakeBracketOpen(const QString &text, qsizetype i, qsizetype end, qsizetype &level)
{
    if (i >= end || text.at(i) != QLatin1Char('['))
        return 0;
    qsizetype j = i + 1;
    while (j < end && text.at(j) == QLatin1Char('='))
        ++j;
    if (j >= end || text.at(j) != QLatin1Char('['))
        return 0;
    level = j - i - 1;
    return j + 1 - i;
}

// The index of the bracket's closing "]", "="..., "]" from i; -1 for none
// before end.
qsizetype cmakeBracketClose(const QString &text, qsizetype i, qsizetype end, qsizetype level)
{
    const QString close = QLatin1Char(']') + QString(level, QLatin1Char('=')) + QLatin1Char(']');
    const qsizetype at = text.indexOf(close, i);
    return at < 0 || at + close.size() > end ? -1 : at;
}

// Past the comment that starts at the "#" at i; -1 for a bracket comment
// that is not closed.
qsizetype cmakeSkipComment(const QString &text, qsizetype i, qsizetype end)
{
    qsizetype level = 0;
    if (const qsizetype open = cmakeBracketOpen(text, i + 1, end, level)) {
        const qsizetype close = cmakeBracketClose(text, i + 1 + open, end, level);
        return close < 0 ? -1 : close + level + 2;
    }
    const qsizetype newline = text.indexOf(QLatin1Char('\n'), i);
    return newline < 0 || newline > end ? end : newline;
}

// Adds the value of the escape sequence at the backslash at i; past it, or
// -1 when nothing may follow the backslash there.
qsizetype cmakeEscape(const QString &text, qsizetype i, qsizetype end, QString &value, bool quoted)
{
    if (i + 1 >= end)
        return -1;
    const QChar c = text.at(i + 1);
    switch (c.unicode()) {
    case 'n':
        value += QLatin1Char('\n');
        break;
    case 't':
        value += QLatin1Char('\t');
        break;
    case 'r':
        value += QLatin1Char('\r');
        break;
    case ';':
        // Stays escaped: it keeps a list separator out of the value's list.
        value += QLatin1String("\\;");
        break;
    case '\n':
        // A line continuation inside quotes; nowhere else.
        if (!quoted)
            return -1;
        break;
    default:
        // CMake refuses other letters and digits when the command runs; the
        // value keeps them as written.
        if (c.unicode() < 128 && c.isLetterOrNumber())
            value += QLatin1Char('\\');
        value += c;
        break;
    }
    return i + 2;
}

int cmakeSectionListOf(const CMakeListsSection::Command &command)
{
    int list = -1;
    for (int k = 0; k < 4; ++k)
        if (command.name.compare(QLatin1String(cmakeSectionCommandNames[k]), Qt::CaseInsensitive) == 0)
            list = k;
    if (list < 0 || command.arguments.size() < 2
        || command.arguments.at(0).value != QLatin1String("app")
        || command.arguments.at(1).value != QLatin1String("PRIVATE"))
        return -1;
    // Another scope keyword, a file set or a parenthesis makes the command
    // one the lists cannot stand for: it is kept as it is.
    for (qsizetype i = 2; i < command.arguments.size(); ++i) {
        const QString &value = command.arguments.at(i).value;
        const bool parenthesis = command.arguments.at(i).unquoted
            && (value == QLatin1String("(") || value == QLatin1String(")"));
        if (value == QLatin1String("PRIVATE") || value == QLatin1String("PUBLIC")
            || value == QLatin1String("INTERFACE") || value == QLatin1String("FILE_SET") || parenthesis)
            return -1;
    }
    return list;
}

struct CMakeSectionEdit
{
    qsizetype begin;
    qsizetype end;
    QString text;
};

// Whether the argument is the first thing on its line.
bool cmakeStartsLine(const QString &text, qsizetype begin)
{
    qsizetype i = begin;
    while (i > 0 && isCMakeBlank(text.at(i - 1)))
        --i;
    return i == 0 || text.at(i - 1) == QLatin1Char('\n');
}

// The range that goes with an argument: the whole line when it stands alone
// on it, the argument and the blanks after it when it starts a line that
// goes on, else the blanks before it and the argument.
CMakeSectionEdit cmakeArgumentRemoval(const QString &text, const CMakeListsSection::Argument &argument)
{
    if (cmakeStartsLine(text, argument.begin)) {
        qsizetype lineStart = argument.begin;
        while (lineStart > 0 && isCMakeBlank(text.at(lineStart - 1)))
            --lineStart;
        qsizetype after = argument.end;
        while (after < text.size() && isCMakeBlank(text.at(after)))
            ++after;
        if (after < text.size() && text.at(after) == QLatin1Char('\n'))
            return { lineStart, after + 1, QString() };
        if (after < text.size() && text.at(after) == QLatin1Char('\r') && after + 1 < text.size()
            && text.at(after + 1) == QLatin1Char('\n'))
            return { lineStart, after + 2, QString() };
        return { argument.begin, after, QString() };
    }
    qsizetype before = argument.begin;
    while (before > 0 && isCMakeSpace(text.at(before - 1)))
        --before;
    // Neighbours that touch once it is gone ('a "x""y"' losing "x") would
    // be read as one argument: a blank keeps them apart.
    const bool joins = before > 0 && argument.end < text.size()
        && !isCMakeSpace(text.at(before - 1)) && text.at(before - 1) != QLatin1Char('(')
        && !isCMakeSpace(text.at(argument.end)) && text.at(argument.end) != QLatin1Char(')');
    return { before, argument.end, joins ? QStringLiteral(" ") : QString() };
}

// The edit that puts a new argument after the text that ends at anchor.
// separator goes before it; lineSeparator starts a line of its own. A line
// comment after the anchor stays with what it was written after: the new
// argument goes on the next line instead of taking the comment over.
CMakeSectionEdit cmakeArgumentInsertion(const QString &text, qsizetype anchor, const QString &separator,
                                        const QString &lineSeparator, const QString &argument)
{
    qsizetype i = anchor;
    while (i < text.size() && isCMakeBlank(text.at(i)))
        ++i;
    qsizetype level = 0;
    if (i < text.size() && text.at(i) == QLatin1Char('#')
        && cmakeBracketOpen(text, i + 1, text.size(), level) == 0) {
        qsizetype lineEnd = cmakeSkipComment(text, i, text.size());
        if (lineEnd > i && text.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        return { lineEnd, lineEnd, lineSeparator + argument };
    }
    QString inserted = separator + argument;
    // An argument right after the anchor ('"x""y"') must not be joined to
    // the new one.
    if (anchor < text.size()) {
        const QChar next = text.at(anchor);
        if (!isCMakeSpace(next) && next != QLatin1Char(')') && next != QLatin1Char('(')
            && next != QLatin1Char('#'))
            inserted += QLatin1Char(' ');
    }
    return { anchor, anchor, inserted };
}

// The indentation of the line that holds position at.
QString cmakeIndentOf(const QString &text, qsizetype at)
{
    qsizetype lineStart = at;
    while (lineStart > 0 && text.at(lineStart - 1) != QLatin1Char('\n'))
        --lineStart;
    qsizetype end = lineStart;
    while (end < text.size() && isCMakeBlank(text.at(end)))
        ++end;
    return text.mid(lineStart, end - lineStart);
}

} // namespace

bool CMakeListsSection::parse(const QString &text, qsizetype from, qsizetype end,
                              QList<Command> &commands, QString *error)
{
    end = std::min(end, text.size());
    auto fail = [&](qsizetype at, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(text.left(at).count(QLatin1Char('\n')) + 1).arg(why);
        return false;
    };
    int argumentCount = 0;
    qsizetype i = from;
    while (i < end) {
        const QChar c = text.at(i);
        if (isCMakeSpace(c)) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype past = cmakeSkipComment(text, i, end);
            if (past < 0)
                return fail(i, QStringLiteral("a bracket comment is not closed"));
            i = past;
            continue;
        }
        if (!isCMakeIdentifierStart(c))
            return fail(i, QStringLiteral("a command name was expected, not '%1'").arg(c));
        Command command;
        command.begin = i;
        while (i < end && isCMakeIdentifierChar(text.at(i)))
            ++i;
        command.name = text.mid(command.begin, i - command.begin);
        while (i < end && isCMakeBlank(text.at(i)))
            ++i;
        if (i >= end || text.at(i) != QLatin1Char('('))
            return fail(i, QStringLiteral("'(' was expected after '%1'").arg(command.name));
        ++i;
        int depth = 0;
        for (;;) {
            if (i >= end)
                return fail(command.begin, QStringLiteral("'%1' has no closing ')'").arg(command.name));
            const QChar a = text.at(i);
            if (isCMakeSpace(a)) {
                ++i;
                continue;
            }
            if (a == QLatin1Char('#')) {
                const qsizetype past = cmakeSkipComment(text, i, end);
                if (past < 0)
                    return fail(i, QStringLiteral("a bracket comment is not closed"));
                i = past;
                continue;
            }
            if (a == QLatin1Char(')') && depth == 0) {
                ++i;
                break;
            }
            if (++argumentCount > MaxArguments)
                return fail(i, QStringLiteral("more than %1 arguments").arg(MaxArguments));
            Argument argument;
            argument.begin = i;
            qsizetype level = 0;
            if (a == QLatin1Char('(') || a == QLatin1Char(')')) {
                depth += a == QLatin1Char('(') ? 1 : -1;
                argument.value = a;
                ++i;
            } else if (a == QLatin1Char('"')) {
                argument.unquoted = false;
                ++i;
                for (;;) {
                    if (i >= end)
                        return fail(argument.begin, QStringLiteral("a quoted argument is not closed"));
                    const QChar q = text.at(i);
                    if (q == QLatin1Char('"')) {
                        ++i;
                        break;
                    }
                    if (q == QLatin1Char('\\')) {
                        i = cmakeEscape(text, i, end, argument.value, true);
                        if (i < 0)
                            return fail(argument.begin, QStringLiteral("a quoted argument is not closed"));
                        continue;
                    }
                    argument.value += q;
                    ++i;
                }
            } else if (const qsizetype open = cmakeBracketOpen(text, i, end, level)) {
                argument.unquoted = false;
                const qsizetype contentBegin = i + open;
                const qsizetype close = cmakeBracketClose(text, contentBegin, end, level);
                if (close < 0)
                    return fail(i, QStringLiteral("a bracket argument is not closed"));
                // A newline right after the opening bracket is not content.
                qsizetype first = contentBegin;
                if (text.mid(first, 2) == QLatin1String("\r\n") && first + 2 <= close)
                    first += 2;
                else if (first < close && text.at(first) == QLatin1Char('\n'))
                    ++first;
                argument.value = text.mid(first, close - first);
                i = close + level + 2;
            } else {
                while (i < end) {
                    const QChar u = text.at(i);
                    if (isCMakeSpace(u) || u == QLatin1Char('(') || u == QLatin1Char(')')
                        || u == QLatin1Char('#'))
                        break;
                    if (u == QLatin1Char('\\')) {
                        i = cmakeEscape(text, i, end, argument.value, false);
                        if (i < 0)
                            return fail(argument.begin, QStringLiteral("a backslash ends an argument"));
                        continue;
                    }
                    if (u == QLatin1Char('"')) {
                        // Quotes inside an unquoted argument are its own
                        // characters, blanks between them included.
                        const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
                        const qsizetype newline = text.indexOf(QLatin1Char('\n'), i + 1);
                        if (close < 0 || close >= end || (newline >= 0 && newline < close))
                            return fail(i, QStringLiteral("a quote inside an argument is not closed"));
                        argument.value += text.mid(i, close + 1 - i);
                        i = close + 1;
                        continue;
                    }
                    if (u == QLatin1Char('$') && i + 1 < end && text.at(i + 1) == QLatin1Char('(')) {
                        // A make-style variable "$(NAME)" is one piece.
                        qsizetype j = i + 2;
                        while (j < end && isCMakeIdentifierChar(text.at(j)))
                            ++j;
                        if (j < end && text.at(j) == QLatin1Char(')')) {
                            argument.value += text.mid(i, j + 1 - i);
                            i = j + 1;
                            continue;
                        }
                    }
                    argument.value += u;
                    ++i;
                }
            }
            argument.end = i;
            command.arguments.append(argument);
        }
        command.end = i;
        commands.append(command);
        // A command ends its line: only blanks and a comment may follow.
        while (i < end && isCMakeBlank(text.at(i)))
            ++i;
        if (i < end && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r')
            && text.at(i) != QLatin1Char('#'))
            return fail(i, QStringLiteral("a new line was expected after '%1(...)'").arg(command.name));
    }
    return true;
}

QString CMakeListsSection::argumentText(const QString &value)
{
    bool plain = !value.isEmpty();
    for (QChar c : value)
        if (isCMakeSpace(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('#')
            || c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            plain = false;
    qsizetype level = 0;
    if (plain && cmakeBracketOpen(value, 0, value.size(), level) == 0)
        return value;
    QString quoted = QStringLiteral("\"");
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

void CMakeListsSection::clear()
{
    head.clear();
    tail.clear();
    sources.clear();
    definitions.clear();
    includeDirectories.clear();
    options.clear();
    m_section.clear();
    m_commands.clear();
    for (QList<qsizetype> &list : m_listCommands)
        list.clear();
    m_writable = false;
    m_problem.clear();
    m_newline = QStringLiteral("\n");
}

bool CMakeListsSection::read(const QString &path, const QString &startMarker,
                             const QString &endMarker)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = QStringLiteral("The file '%1' could not be read: %2.").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileSize) {
        m_problem = QStringLiteral("The file '%1' is larger than %2 bytes.").arg(path).arg(MaxFileSize);
        return false;
    }
    return readText(QString::fromLatin1(file.readAll()), path, startMarker, endMarker);
}

bool CMakeListsSection::readText(const QString &text, const QString &path, const QString &startMarker,
                                 const QString &endMarker)
{
    clear();
    m_startMarker = startMarker;
    m_endMarker = endMarker;
    qsizetype scan = 0;
    const qsizetype start = text.indexOf(startMarker);
    if (start >= 0) {
        scan = start + startMarker.size();
        head = text.left(scan);
    }
    const qsizetype end = endMarker.isEmpty() ? -1 : text.indexOf(endMarker, scan);
    if (end < 0) {
        m_problem = QStringLiteral("The file '%1' has no end marker '%2' after its start marker, "
                                   "so its managed section is not known.")
                        .arg(path, endMarker);
        head.clear();
        return false;
    }
    tail = text.mid(end);
    m_section = text.mid(scan, end - scan);
    // Lines added get the line end most lines of the section have, or else
    // of the file.
    const QString &lines = m_section.contains(QLatin1Char('\n')) ? m_section : text;
    if (2 * lines.count(QLatin1String("\r\n")) > lines.count(QLatin1Char('\n')))
        m_newline = QStringLiteral("\r\n");
    QString why;
    if (!parse(text, scan, end, m_commands, &why)) {
        m_problem = QStringLiteral("The managed section of '%1' cannot be read as CMake (%2), so "
                                   "it is left as it is.")
                        .arg(path, why);
        m_commands.clear();
        return false;
    }
    QStringList *lists[4] = { &sources, &definitions, &includeDirectories, &options };
    for (qsizetype c = 0; c < m_commands.size(); ++c) {
        Command &command = m_commands[c];
        command.begin -= scan;
        command.end -= scan;
        for (Argument &argument : command.arguments) {
            argument.begin -= scan;
            argument.end -= scan;
        }
        const int list = cmakeSectionListOf(command);
        if (list < 0)
            continue;
        m_listCommands[list].append(c);
        for (qsizetype a = 2; a < command.arguments.size(); ++a)
            lists[list]->append(command.arguments.at(a).value);
    }
    if (start < 0) {
        m_problem = QStringLiteral("The file '%1' has no start marker '%2', so its managed "
                                   "section is not known.")
                        .arg(path, startMarker);
        return false;
    }
    m_writable = true;
    return true;
}

QByteArray CMakeListsSection::text() const
{
    const QStringList *lists[4] = { &sources, &definitions, &includeDirectories, &options };
    QList<CMakeSectionEdit> edits;
    QList<CMakeSectionEdit> appended;
    for (int k = 0; k < 4; ++k) {
        const QStringList &now = *lists[k];
        QList<const Argument *> old;
        for (qsizetype c : m_listCommands[k]) {
            const QList<Argument> &arguments = m_commands.at(c).arguments;
            for (qsizetype a = 2; a < arguments.size(); ++a)
                old.append(&arguments.at(a));
        }
        QStringList oldValues;
        for (const Argument *argument : std::as_const(old))
            oldValues.append(argument->value);
        if (oldValues == now)
            continue;
        if (m_listCommands[k].isEmpty()) {
            if (now.isEmpty())
                continue;
            QString line = QLatin1String(cmakeSectionCommandNames[k]) + QLatin1String("(app PRIVATE");
            for (const QString &value : now)
                line += QLatin1Char(' ') + argumentText(value);
            appended.append({ 0, 0, line + QLatin1Char(')') });
            continue;
        }
        // The arguments kept are the old ones met again in order; the
        // others go, and the new ones follow the last one kept.
        const Command &first = m_commands.at(m_listCommands[k].first());
        QString separator = QStringLiteral(" ");
        QString lineSeparator = m_newline + cmakeIndentOf(m_section, first.begin) + QLatin1String("    ");
        for (const Argument *argument : std::as_const(old))
            if (cmakeStartsLine(m_section, argument->begin)) {
                separator = lineSeparator = m_newline + cmakeIndentOf(m_section, argument->begin);
                break;
            }
        QList<bool> kept(old.size(), false);
        qsizetype cursor = 0;
        qsizetype anchor = first.arguments.at(1).end;
        for (const QString &value : now) {
            qsizetype found = -1;
            for (qsizetype j = cursor; j < old.size() && found < 0; ++j)
                if (old.at(j)->value == value)
                    found = j;
            if (found >= 0) {
                kept[found] = true;
                cursor = found + 1;
                anchor = old.at(found)->end;
            } else {
                edits.append(cmakeArgumentInsertion(m_section, anchor, separator, lineSeparator,
                                                    argumentText(value)));
            }
        }
        for (qsizetype j = 0; j < old.size(); ++j)
            if (!kept.at(j))
                edits.append(cmakeArgumentRemoval(m_section, *old.at(j)));
    }
    if (!appended.isEmpty()) {
        // New commands go on the lines after the section's last command
        // (after its comment, which may be a bracket comment over several
        // lines), or after the section's last text.
        qsizetype at = m_section.size();
        while (at > 0 && isCMakeSpace(m_section.at(at - 1)))
            --at;
        if (!m_commands.isEmpty()) {
            qsizetype i = m_commands.last().end;
            for (;;) {
                while (i < m_section.size() && isCMakeBlank(m_section.at(i)))
                    ++i;
                if (i >= m_section.size() || m_section.at(i) != QLatin1Char('#'))
                    break;
                i = cmakeSkipComment(m_section, i, m_section.size());
                if (i < 0)
                    break;
            }
            // The parse saw to it that only a line end can follow here.
            if (i >= 0 && i < m_section.size()) {
                at = i;
                if (at > 0 && m_section.at(at - 1) == QLatin1Char('\r'))
                    --at;
            }
        }
        for (const CMakeSectionEdit &command : std::as_const(appended))
            edits.append({ at, at, m_newline + command.text });
    }
    // Insertions before removals that start where they are.
    std::stable_sort(edits.begin(), edits.end(), [](const CMakeSectionEdit &a, const CMakeSectionEdit &b) {
        if (a.begin != b.begin)
            return a.begin < b.begin;
        return (a.end == a.begin) && (b.end != b.begin);
    });
    QString section;
    qsizetype at = 0;
    for (const CMakeSectionEdit &edit : std::as_const(edits)) {
        if (edit.begin > at) {
            section += QStringView(m_section).mid(at, edit.begin - at);
            at = edit.begin;
        }
        section += edit.text;
        at = std::max(at, edit.end);
    }
    section += QStringView(m_section).mid(at);
    return (head + section + tail).toLatin1();
}

bool CMakeListsSection::write(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_writable)
        return fail(m_problem.isEmpty() ? QStringLiteral("The CMakeLists file was not read.")
                                        : m_problem);
    // A new value the section cannot hold would make the file say something
    // else than the lists: a scope keyword takes its command out of them, a
    // marker's text moves the section's bounds.
    const QStringList *asked[4] = { &sources, &definitions, &includeDirectories, &options };
    for (int k = 0; k < 4; ++k) {
        QStringList oldValues;
        for (qsizetype c : m_listCommands[k])
            for (qsizetype a = 2; a < m_commands.at(c).arguments.size(); ++a)
                oldValues.append(m_commands.at(c).arguments.at(a).value);
        for (const QString &value : *asked[k]) {
            if (oldValues.contains(value))
                continue;
            const QString written = argumentText(value);
            if (value == QLatin1String("PRIVATE") || value == QLatin1String("PUBLIC")
                || value == QLatin1String("INTERFACE") || value == QLatin1String("FILE_SET")
                || (!m_startMarker.isEmpty() && written.contains(m_startMarker))
                || (!m_endMarker.isEmpty() && written.contains(m_endMarker)))
                return fail(QStringLiteral("The managed section of '%1' cannot hold '%2' as an "
                                           "argument of %3(app PRIVATE ...).")
                                .arg(path, QString::fromUtf8(value.toLatin1()),
                                     QLatin1String(cmakeSectionCommandNames[k])));
        }
    }
    // And what would be written is read back, so that no other such value
    // is written without a word.
    const QByteArray bytes = text();
    CMakeListsSection back;
    back.readText(QString::fromLatin1(bytes), path, m_startMarker, m_endMarker);
    if (!back.writable() || back.sources != sources || back.definitions != definitions
        || back.includeDirectories != includeDirectories || back.options != options)
        return fail(QStringLiteral("The managed section of '%1' would not read back as the edited "
                                   "lists.")
                        .arg(path));
    // Written beside and renamed: a failed write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The file '%1' could not be written: %2.").arg(path, file.errorString()));
    file.write(bytes);
    if (!QTx::commitSaveFile(file))
        return fail(QStringLiteral("The file '%1' could not be written: %2.").arg(path, file.errorString()));
    return true;
}
