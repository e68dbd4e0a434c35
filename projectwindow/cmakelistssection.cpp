#include "projectwindow/cmakelistssection.h"

#include "foundation/savefile.h"

#include <QFile>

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

// Whether the text at i is a CR LF pair: CMake reads a file's CR LF as LF.
bool cmakeCrLfAt(const QString &text, qsizetype i, qsizetype end)
{
    return i + 1 < end && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n');
}

// Adds the value of the escape sequence at the backslash at i; past it, -1
// when nothing may follow the backslash there (a line end outside quotes,
// the end), or -2 when CMake refuses the escape (a letter or digit other
// than n, r and t, a lone CR or a NUL byte).
qsizetype cmakeEscape(const QString &text, qsizetype i, qsizetype end, QString &value, bool quoted)
{
    if (i + 1 >= end)
        return -1;
    if (cmakeCrLfAt(text, i + 1, end))
        return quoted ? i + 3 : -1; // a line continuation inside quotes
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
    case '\r':
    case 0:
        return -2;
    default:
        if (c.unicode() < 128 && c.isLetterOrNumber())
            return -2;
        value += c;
        break;
    }
    return i + 2;
}

// The message for an escape that cmakeEscape did not take.
QString cmakeEscapeProblem(const QString &text, qsizetype i, qsizetype result, const QString &unreadable)
{
    if (result != -2)
        return unreadable;
    const QChar c = text.at(i + 1);
    if (c.unicode() == 0)
        return QStringLiteral("a NUL byte is no character CMake reads in an argument");
    return c == QLatin1Char('\r') ? QStringLiteral("a backslash before a lone CR is no escape CMake reads")
                                  : QStringLiteral("'\\%1' is no escape CMake reads").arg(c);
}

// The length of a variable reference's opening ("${", "$ENV{", "$CACHE{")
// at i; 0 for none.
qsizetype cmakeReferenceOpen(const QString &text, qsizetype i, qsizetype end)
{
    if (i >= end || text.at(i) != QLatin1Char('$'))
        return 0;
    for (const QLatin1String opening : { QLatin1String("${"), QLatin1String("$ENV{"), QLatin1String("$CACHE{") })
        if (end - i >= opening.size() && QStringView(text).mid(i, opening.size()) == opening)
            return opening.size();
    return 0;
}

// Whether c may stand in a variable's name as CMake reads one.
bool isCMakeVariableNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
        || u == '/' || u == '.' || u == '+' || u == '-';
}

// Whether the "$" at i opens what CMake takes for a reference of a kind it
// does not know ("$NAME{", all but "$ENV{" and "$CACHE{"), which it refuses.
bool cmakeUnknownReferenceAt(const QString &text, qsizetype i, qsizetype end)
{
    if (i >= end || text.at(i) != QLatin1Char('$') || cmakeReferenceOpen(text, i, end))
        return false;
    qsizetype j = i + 1;
    while (j < end && isCMakeVariableNameChar(text.at(j)))
        ++j;
    return j > i + 1 && j < end && text.at(j) == QLatin1Char('{');
}

// Why CMake refuses the variable references in text[begin, end), an
// argument as the file holds it (escapes not yet read); empty when it does
// not. CMake finds them only when it runs the command, so a file it reads
// may hold them where nothing runs; the section cannot tell which commands
// run, and refuses them wherever they are.
QString cmakeReferenceProblem(const QString &text, qsizetype begin, qsizetype end)
{
    qsizetype open = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            // An escaped character is never a reference's own; a line
            // continuation is no character at all.
            i += cmakeCrLfAt(text, i + 1, end) ? 2 : 1;
            continue;
        }
        if (const qsizetype opening = cmakeReferenceOpen(text, i, end)) {
            ++open;
            i += opening - 1;
            continue;
        }
        if (cmakeUnknownReferenceAt(text, i, end))
            return QStringLiteral("'%1' is no variable reference CMake reads")
                .arg(text.mid(i, text.indexOf(QLatin1Char('{'), i) + 1 - i));
        if (open == 0)
            continue;
        if (c == QLatin1Char('}')) {
            --open;
            continue;
        }
        // CMake also takes "$" and a line end (CR LF read as LF) in a name.
        if (isCMakeVariableNameChar(c) || c == QLatin1Char('$') || c == QLatin1Char('\n')
            || cmakeCrLfAt(text, i, end))
            continue;
        const QString shown = c.unicode() < 0x20 || c.unicode() >= 0x7F
            ? QStringLiteral("the byte 0x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
            : QStringLiteral("'%1'").arg(c);
        return QStringLiteral("a variable reference holds %1, which CMake does not take in a name").arg(shown);
    }
    return open > 0 ? QStringLiteral("a variable reference is not closed") : QString();
}

// Past the reference that opens at i when it is one a value may hold as
// it is: a name of letters, digits and "_/.+-", or references of that kind,
// closed; -1 for any other.
qsizetype cmakeCleanReferenceEnd(const QString &value, qsizetype i)
{
    qsizetype open = 0;
    while (i < value.size()) {
        if (const qsizetype opening = cmakeReferenceOpen(value, i, value.size())) {
            ++open;
            i += opening;
            continue;
        }
        const QChar c = value.at(i++);
        if (c == QLatin1Char('}')) {
            if (--open == 0)
                return i;
            continue;
        }
        if (!isCMakeVariableNameChar(c))
            return -1;
    }
    return -1;
}

// Whether c may stand in an unquoted argument as it is (CMake's lexer
// ends the argument at the others; "[" and "=" only continue one).
bool isCMakeUnquotedChar(QChar c)
{
    return !isCMakeSpace(c) && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('#')
        && c != QLatin1Char('"') && c != QLatin1Char('\\') && c != QLatin1Char('[') && c != QLatin1Char('=')
        && c.unicode() != 0;
}

// Past a make-style variable "$(NAME)" at i; -1 for none.
qsizetype cmakeMakeVariableEnd(const QString &text, qsizetype i, qsizetype end)
{
    if (i + 1 >= end || text.at(i) != QLatin1Char('$') || text.at(i + 1) != QLatin1Char('('))
        return -1;
    qsizetype j = i + 2;
    while (j < end && isCMakeIdentifierChar(text.at(j)))
        ++j;
    return j < end && text.at(j) == QLatin1Char(')') ? j + 1 : -1;
}

// Past the quoted part that an unquoted argument may hold ('a"x y"b', an
// old form CMake still reads) at the quote at i: it stays on its line and
// holds no parenthesis, "#" or CR. -1 when there is none: the argument ends
// before the quote, and a quoted argument starts there.
qsizetype cmakeLegacyQuoteEnd(const QString &text, qsizetype i, qsizetype end)
{
    qsizetype j = i + 1;
    while (j < end) {
        const QChar c = text.at(j);
        if (c == QLatin1Char('"'))
            return j + 1;
        if (c == QLatin1Char('\\')) {
            if (j + 1 >= end || text.at(j + 1) == QLatin1Char('\n') || text.at(j + 1).unicode() == 0
                || cmakeCrLfAt(text, j + 1, end))
                return -1;
            j += 2;
            continue;
        }
        if (const qsizetype past = cmakeMakeVariableEnd(text, j, end); past > 0) {
            j = past;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char('#') || c.unicode() == 0)
            return -1;
        ++j;
    }
    return -1;
}

// Whether an unquoted argument may go on with the text at i: a character of
// its own, an escape, a make-style variable or a whole quoted part.
bool cmakeUnquotedGoesOn(const QString &text, qsizetype i, qsizetype end)
{
    if (i >= end)
        return false;
    const QChar c = text.at(i);
    if (c == QLatin1Char('\\'))
        return i + 1 < end && text.at(i + 1) != QLatin1Char('\n') && !cmakeCrLfAt(text, i + 1, end);
    if (c == QLatin1Char('"'))
        return cmakeLegacyQuoteEnd(text, i, end) > 0;
    return isCMakeUnquotedChar(c);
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
    // Back over the blanks before it, but not over a line end (what ends a
    // line comment) nor over an escaped blank, which is its neighbour's.
    const auto escaped = [&text](qsizetype at) {
        qsizetype backslashes = 0;
        while (at - backslashes > 0 && text.at(at - backslashes - 1) == QLatin1Char('\\'))
            ++backslashes;
        return backslashes % 2 == 1;
    };
    qsizetype before = argument.begin;
    while (before > 0 && isCMakeSpace(text.at(before - 1)) && text.at(before - 1) != QLatin1Char('\n')
           && !escaped(before - 1))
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

namespace {

// CMakeListsSection::parse; openComment, when given, gets where a line
// comment began that was still open at end (-1 for none); cut, when given,
// whether the text failed because something begun before end (a command's
// arguments, a quoted or bracket argument, a bracket comment) was not
// closed by then.
bool cmakeParse(const QString &text, qsizetype from, qsizetype end, QList<CMakeListsSection::Command> &commands,
                QString *error, qsizetype *openComment, bool *cut = nullptr)
{
    using Argument = CMakeListsSection::Argument;
    using Command = CMakeListsSection::Command;
    end = std::min(end, text.size());
    if (openComment)
        *openComment = -1;
    if (cut)
        *cut = false;
    auto fail = [&](qsizetype at, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(text.left(at).count(QLatin1Char('\n')) + 1).arg(why);
        return false;
    };
    auto cutOff = [&](qsizetype at, const QString &why) {
        if (cut)
            *cut = true;
        return fail(at, why);
    };
    // Past the comment at i, noting one that end cuts off.
    auto skipComment = [&](qsizetype i) {
        const qsizetype past = cmakeSkipComment(text, i, end);
        if (past == end && openComment && text.indexOf(QLatin1Char('\n'), i) != end)
            *openComment = i;
        return past;
    };
    int argumentCount = 0;
    qsizetype i = from;
    // A command starts a line: CMake wants a line end between it and a
    // command or bracket comment before it (a CR alone is a blank to it).
    // The text may start right after a bracket comment.
    bool lineStarted = from == 0 || text.at(from - 1) != QLatin1Char(']');
    while (i < end) {
        const QChar c = text.at(i);
        if (isCMakeSpace(c)) {
            lineStarted = lineStarted || c == QLatin1Char('\n');
            ++i;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype past = skipComment(i);
            if (past < 0)
                return cutOff(i, QStringLiteral("a bracket comment is not closed"));
            qsizetype level = 0;
            if (cmakeBracketOpen(text, i + 1, end, level))
                lineStarted = false;
            i = past;
            continue;
        }
        if (openComment)
            *openComment = -1;
        if (!isCMakeIdentifierStart(c))
            return fail(i, QStringLiteral("a command name was expected, not '%1'").arg(c));
        if (!lineStarted)
            return fail(i, QStringLiteral("a new line was expected before '%1'")
                               .arg(text.mid(i, 40).section(QLatin1Char('('), 0, 0).trimmed()));
        lineStarted = false;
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
        // What CMake asks of the text between two arguments: an argument
        // may touch a quoted or unquoted one before it (CMake only warns),
        // but nothing may touch a bracket argument or a bracket comment, nor
        // may a bracket argument touch any argument.
        enum { Separated, Touching, MustBeSeparated } separation = Separated;
        for (;;) {
            if (i >= end)
                return cutOff(command.begin, QStringLiteral("'%1' has no closing ')'").arg(command.name));
            const QChar a = text.at(i);
            if (isCMakeSpace(a)) {
                separation = Separated;
                ++i;
                continue;
            }
            if (a == QLatin1Char('#')) {
                const qsizetype past = cmakeSkipComment(text, i, end);
                if (past < 0)
                    return cutOff(i, QStringLiteral("a bracket comment is not closed"));
                qsizetype level = 0;
                if (cmakeBracketOpen(text, i + 1, end, level))
                    separation = MustBeSeparated;
                i = past;
                continue;
            }
            if (a.unicode() == 0)
                return fail(i, QStringLiteral("a NUL byte is no character CMake reads in an argument"));
            if (a == QLatin1Char(')') && depth == 0) {
                ++i;
                break;
            }
            if (++argumentCount > CMakeListsSection::MaxArguments)
                return fail(i, QStringLiteral("more than %1 arguments").arg(CMakeListsSection::MaxArguments));
            if (a != QLatin1Char('(') && a != QLatin1Char(')')) {
                qsizetype level = 0;
                const bool bracket = cmakeBracketOpen(text, i, end, level) > 0;
                if (separation == MustBeSeparated || (separation == Touching && bracket))
                    return fail(i, QStringLiteral("an argument touches a bracket argument or comment; CMake "
                                                  "wants a blank between them"));
                separation = bracket ? MustBeSeparated : Touching;
            } else {
                separation = Separated;
            }
            Argument argument;
            argument.begin = i;
            qsizetype level = 0;
            bool unquotedGoesOn = false;
            if (a == QLatin1Char('(') || a == QLatin1Char(')')) {
                depth += a == QLatin1Char('(') ? 1 : -1;
                argument.value = a;
                ++i;
            } else if (a == QLatin1Char('"')) {
                argument.unquoted = false;
                ++i;
                for (;;) {
                    if (i >= end)
                        return cutOff(argument.begin, QStringLiteral("a quoted argument is not closed"));
                    const QChar q = text.at(i);
                    if (q == QLatin1Char('"')) {
                        ++i;
                        break;
                    }
                    // CMake drops it, which no value read here could say.
                    if (q.unicode() == 0)
                        return fail(i, QStringLiteral("a NUL byte is no character CMake reads in an argument"));
                    if (q == QLatin1Char('\\')) {
                        const qsizetype past = cmakeEscape(text, i, end, argument.value, true);
                        if (past == -1) // the end came right after the backslash
                            return cutOff(argument.begin, QStringLiteral("a quoted argument is not closed"));
                        if (past < 0)
                            return fail(argument.begin,
                                        cmakeEscapeProblem(text, i, past,
                                                           QStringLiteral("a quoted argument is not closed")));
                        i = past;
                        continue;
                    }
                    // A CR LF pair is read as its LF.
                    if (!cmakeCrLfAt(text, i, end))
                        argument.value += q;
                    ++i;
                }
            } else if (const qsizetype open = cmakeBracketOpen(text, i, end, level)) {
                argument.unquoted = false;
                const qsizetype contentBegin = i + open;
                const qsizetype close = cmakeBracketClose(text, contentBegin, end, level);
                if (close < 0)
                    return cutOff(i, QStringLiteral("a bracket argument is not closed"));
                // A newline right after the opening bracket is not content.
                qsizetype first = contentBegin;
                if (text.mid(first, 2) == QLatin1String("\r\n") && first + 2 <= close)
                    first += 2;
                else if (first < close && text.at(first) == QLatin1Char('\n'))
                    ++first;
                argument.value = text.mid(first, close - first);
                if (const qsizetype nul = argument.value.indexOf(QChar(0)); nul >= 0)
                    return fail(first + nul, QStringLiteral("a NUL byte is no character CMake reads in an argument"));
                argument.value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                i = close + level + 2;
            } else if (a == QLatin1Char('[')) {
                // "[", "="... that opens no bracket argument begins an
                // unquoted argument only when one may go on after it;
                // else "[" is an argument alone, and "=" starts the next.
                qsizetype j = i + 1;
                while (j < end && text.at(j) == QLatin1Char('='))
                    ++j;
                if (j > i + 1 && !cmakeUnquotedGoesOn(text, j, end)) {
                    argument.value = a;
                    ++i;
                } else {
                    argument.value = text.mid(i, j - i);
                    i = j;
                    unquotedGoesOn = true;
                }
            } else {
                unquotedGoesOn = true;
            }
            if (unquotedGoesOn) {
                while (i < end) {
                    const QChar u = text.at(i);
                    if (isCMakeSpace(u) || u == QLatin1Char('(') || u == QLatin1Char(')')
                        || u == QLatin1Char('#'))
                        break;
                    if (u.unicode() == 0)
                        return fail(i, QStringLiteral("a NUL byte is no character CMake reads in an argument"));
                    if (u == QLatin1Char('\\')) {
                        const qsizetype past = cmakeEscape(text, i, end, argument.value, false);
                        if (past < 0)
                            return fail(argument.begin,
                                        cmakeEscapeProblem(text, i, past,
                                                           QStringLiteral("a backslash ends an argument")));
                        i = past;
                        continue;
                    }
                    if (u == QLatin1Char('"')) {
                        // Quotes inside an unquoted argument are its own
                        // characters, blanks between them included, its
                        // escapes read; a quote that cannot close there
                        // starts the next argument.
                        const qsizetype close = cmakeLegacyQuoteEnd(text, i, end);
                        if (close < 0)
                            break;
                        argument.value += u;
                        for (qsizetype k = i + 1; k < close - 1;) {
                            if (text.at(k) == QLatin1Char('\\')) {
                                const qsizetype past = cmakeEscape(text, k, end, argument.value, false);
                                if (past < 0)
                                    return fail(argument.begin, cmakeEscapeProblem(text, k, past, QString()));
                                k = past;
                            } else {
                                argument.value += text.at(k++);
                            }
                        }
                        argument.value += u;
                        i = close;
                        continue;
                    }
                    if (const qsizetype past = cmakeMakeVariableEnd(text, i, end); past > 0) {
                        // A make-style variable "$(NAME)" is one piece.
                        argument.value += text.mid(i, past - i);
                        i = past;
                        continue;
                    }
                    argument.value += u;
                    ++i;
                }
            }
            argument.end = i;
            // Bracket arguments are read as they stand; the others' variable
            // references must be ones CMake reads.
            if (argument.unquoted || text.at(argument.begin) == QLatin1Char('"')) {
                const bool quoted = !argument.unquoted;
                const QString problem = cmakeReferenceProblem(text, argument.begin + (quoted ? 1 : 0),
                                                              argument.end - (quoted ? 1 : 0));
                if (!problem.isEmpty())
                    return fail(argument.begin, problem);
            }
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

} // namespace

bool CMakeListsSection::parse(const QString &text, qsizetype from, qsizetype end,
                              QList<Command> &commands, QString *error)
{
    return cmakeParse(text, from, end, commands, error, nullptr);
}

QString CMakeListsSection::argumentText(const QString &value)
{
    // The "$" of every reference CMake would refuse ("${ A=1", "${a b}",
    // "$NAME{") is escaped, so that CMake reads the value as it stands; a
    // reference it reads ("${X}/inc") stays one. "@" stands for a variable
    // too ("@X@") where a file asks for CMake's old rules: with two of
    // them, every one is escaped.
    QList<bool> escaped(value.size(), false);
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (cmakeUnknownReferenceAt(value, i, value.size()))
            escaped[i] = true;
        if (!cmakeReferenceOpen(value, i, value.size()))
            continue;
        const qsizetype past = cmakeCleanReferenceEnd(value, i);
        if (past < 0)
            escaped[i] = true;
        else
            i = past - 1;
    }
    if (value.count(QLatin1Char('@')) >= 2)
        for (qsizetype i = 0; i < value.size(); ++i)
            escaped[i] = escaped.at(i) || value.at(i) == QLatin1Char('@');
    // A ";" keeps its value one argument only in quotes.
    bool plain = !value.isEmpty() && !escaped.contains(true);
    for (QChar c : value)
        if (isCMakeSpace(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('#')
            || c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char(';') || c.unicode() < 0x20)
            plain = false;
    if (plain) {
        // Unquoted only when CMake reads it back as this one argument ("[="
        // is two, "[[x]]" a bracket argument).
        const QString probe = QStringLiteral("f(") + value + QLatin1Char(')');
        QList<Command> commands;
        plain = parse(probe, 0, probe.size(), commands, nullptr) && commands.size() == 1
            && commands.first().arguments.size() == 1 && commands.first().arguments.first().unquoted
            && commands.first().arguments.first().value == value;
    }
    if (plain)
        return value;
    QString quoted = QStringLiteral("\"");
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || escaped.at(i))
            quoted += QLatin1Char('\\');
        // A CR as it is would be lost before an LF, which CMake reads
        // alone.
        if (c == QLatin1Char('\r'))
            quoted += QLatin1String("\\r");
        else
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
    // As read() refuses the file: what write() reads back is held to it, so
    // that no edit makes a file the next read refuses.
    if (text.size() > MaxFileSize) {
        m_problem = QStringLiteral("The file '%1' is larger than %2 bytes.").arg(path).arg(MaxFileSize);
        return false;
    }
    qsizetype scan = 0;
    const qsizetype start = text.indexOf(startMarker);
    if (start >= 0) {
        // CMake reads the marker as a comment, and with it the rest of its
        // line (a bracket comment: up to its end): the section starts after
        // that. The marker may stand in a comment begun before it on its
        // line. The file up to the marker is read as CMake reads it, so that
        // a marker inside a command's arguments, a quoted or bracket
        // argument or a bracket comment bounds nothing.
        QList<Command> before;
        qsizetype openComment = -1;
        QString why;
        if (!cmakeParse(text, 0, start, before, &why, &openComment)) {
            m_problem = QStringLiteral("The text of '%1' before its start marker '%2' cannot be read as CMake "
                                       "(%3), so its managed section is not known.")
                            .arg(path, startMarker, why);
            return false;
        }
        if (openComment >= 0)
            scan = cmakeSkipComment(text, openComment, text.size());
        else if (startMarker.startsWith(QLatin1Char('#')))
            scan = cmakeSkipComment(text, start, text.size());
        else
            scan = -1;
        // The section starts with the line end, CR LF or LF, as it did
        // right after a marker alone on its line; CRs before it go with it
        // (to CMake a CR is a blank wherever the comment stops). A CR left
        // at the end of the marker's line would join the LF of a line added
        // first in the section, and move the split at the next read.
        if (scan >= 0 && scan < text.size() && text.at(scan) == QLatin1Char('\n'))
            while (scan > start + startMarker.size() && text.at(scan - 1) == QLatin1Char('\r'))
                --scan;
        if (scan < 0) {
            m_problem = QStringLiteral("The start marker '%2' of '%1' is not a comment as CMake reads it, so "
                                       "its managed section is not known.")
                            .arg(path, startMarker);
            return false;
        }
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
    qsizetype openComment = -1;
    bool cut = false;
    if (!cmakeParse(text, scan, end, m_commands, &why, &openComment, &cut)) {
        // What is still open where the end marker stands takes the marker
        // in: CMake reads no end of the section there.
        m_problem = cut ? QStringLiteral("The managed section of '%1' cannot be read as CMake up to its end "
                                         "marker '%2' (%3): CMake reads the marker as part of what is "
                                         "open there, so the section is not known.")
                              .arg(path, endMarker, why)
                        : QStringLiteral("The managed section of '%1' cannot be read as CMake (%2), so "
                                         "it is left as it is.")
                              .arg(path, why);
        m_commands.clear();
        return false;
    }
    // CMake reads the whole file: a section written into a file it refuses
    // after the section would still not build. The end marker may stand in
    // a comment begun before it on its line.
    QList<Command> after;
    if (!cmakeParse(text, openComment >= 0 ? openComment : end, text.size(), after, &why, nullptr)) {
        m_problem = QStringLiteral("The text of '%1' from its end marker '%2' on cannot be read as CMake "
                                   "(%3), so the file is left as it is.")
                        .arg(path, endMarker, why);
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
            // CMake drops a NUL byte from an argument, or stops there.
            const bool nul = value.contains(QChar(0));
            if (value == QLatin1String("PRIVATE") || value == QLatin1String("PUBLIC")
                || value == QLatin1String("INTERFACE") || value == QLatin1String("FILE_SET") || nul
                || (!m_startMarker.isEmpty() && written.contains(m_startMarker))
                || (!m_endMarker.isEmpty() && written.contains(m_endMarker))) {
                QString shown = QString::fromUtf8(value.toLatin1());
                shown.replace(QChar(0), QLatin1String("\\0"));
                return fail(QStringLiteral("The managed section of '%1' cannot hold '%2' as an "
                                           "argument of %3(app PRIVATE ...)%4.")
                                .arg(path, shown, QLatin1String(cmakeSectionCommandNames[k]),
                                     nul ? QStringLiteral(": CMake reads no NUL byte in an argument")
                                         : QString()));
            }
        }
    }
    // And what would be written is read back, so that no other such value
    // is written without a word.
    const QByteArray bytes = text();
    if (bytes.size() > MaxFileSize)
        return fail(QStringLiteral("The file '%1' would be %2 bytes long with the edited lists, more than the "
                                   "%3 bytes it may hold to be read again, so it is left as it is.")
                        .arg(path)
                        .arg(bytes.size())
                        .arg(MaxFileSize));
    CMakeListsSection back;
    back.readText(QString::fromLatin1(bytes), path, m_startMarker, m_endMarker);
    if (!back.writable() || back.sources != sources || back.definitions != definitions
        || back.includeDirectories != includeDirectories || back.options != options)
        return fail(QStringLiteral("The managed section of '%1' would not read back as the edited "
                                   "lists.")
                        .arg(path));
    // Replaced whole or not at all: a failed write leaves the old file whole.
    QString reason;
    if (!QTx::writeFileSafely(path, bytes, &reason))
        return fail(QTx::cannotWriteText(path, reason));
    return true;
}
