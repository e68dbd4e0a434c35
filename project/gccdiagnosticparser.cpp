#include "project/gccdiagnosticparser.h"

#include <QRegularExpression>

namespace {

int levelOf(const QString &kind)
{
    const QString lower = kind.toLower();
    if (lower == QLatin1String("fatal error") || lower == QLatin1String("internal compiler error"))
        return Bookmark::Fatal;
    if (lower == QLatin1String("error"))
        return Bookmark::Error;
    if (lower == QLatin1String("warning"))
        return Bookmark::Warning;
    return Bookmark::Note;
}

// "file:line:column: kind: text" from the compiler, and the assembler's
// "file:line: Error: text" (no column, capitalised kind).
const QRegularExpression &locatedMessage()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+?):(\\d+):(?:(\\d+):)? "
        "(fatal error|error|warning|note|Fatal error|Error|Warning|Note): (.*)$"));
    return pattern;
}

// The linker names the source line it resolved from the object's debug
// information ("main.c:4: undefined reference to `x'") or, without it, the
// section and offset ("main.c:(.text+0x6): ..."); a startup object may give
// only the section ("(.text+0x17): ...").
const QRegularExpression &linkerLine()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+?):(\\d+): ((?:warning: )?(?:undefined reference to|more undefined references to"
        "|multiple definition of|relocation truncated to fit|dangerous relocation"
        "|first defined here|undefined symbol).*)$"));
    return pattern;
}

const QRegularExpression &linkerSectionLine()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(.+?):)?\\((\\.[^)\\s]*)\\): (.+)$"));
    return pattern;
}

// A line a tool of the tool chain begins with its own name: the linker
// ("/usr/bin/ld: cannot find -lm", "arm-none-eabi-ld: region `FLASH'
// overflowed"), gcc's driver and passes ("collect2: error: ld returned 1 exit
// status", "gcc: fatal error: no input files"), the assembler and archiver.
const QRegularExpression &toolLine()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[^\\s:]*/)?((?:[\\w.+]+-)*(?:ld(?:\\.bfd|\\.gold|\\.lld)?|collect2|gcc|g\\+\\+|cc|c\\+\\+"
        "|cpp|cc1|cc1plus|as|ar|lto-wrapper|lto1)(?:-\\d+(?:\\.\\d+)*)?(?:\\.exe)?): (.+)$"));
    return pattern;
}

// The rest of a tool's line: an optional subject (an object or input file),
// then the kind.
const QRegularExpression &toolKind()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:(.+?): )?(fatal error|internal compiler error|error|warning|note): (.*)$"));
    return pattern;
}

// make's own failures: "make: *** [Makefile:3: all] Error 1", "make[1]: ***
// No rule to make target 'x'.  Stop." and "Makefile:5: *** missing
// separator.  Stop."
const QRegularExpression &makeFailure()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[^\\s:]*/)?g?make(?:\\[\\d+\\])?: \\*\\*\\* (.*)$"));
    return pattern;
}

const QRegularExpression &makefileFailure()
{
    static const QRegularExpression pattern(QStringLiteral("^(.+?):(\\d+): \\*\\*\\* (.*)$"));
    return pattern;
}

// Lines that only introduce the messages after them.
const QRegularExpression &contextLine()
{
    static const QRegularExpression pattern(QStringLiteral(
        ": In (?:member )?function |: in function [`'\\x{2018}]|: Assembler messages:$"));
    return pattern;
}

} // namespace

GccDiagnosticParser::GccDiagnosticParser(Bookmark::ColumnUnit unit) : m_unit(unit) { }

bool GccDiagnosticParser::parse(const QString &line, Bookmark &result, bool)
{
    const auto unlocated = [&result](int level, const QString &title) {
        result.setLocation(QString());
        result.setLine(-1);
        result.setColumn(-1);
        result.setSeverity(level);
        result.setTitle(title);
        return true;
    };
    const auto located = [&result](const QString &file, int line, int column, int level,
                             const QString &title) {
        result.setLocation(file);
        result.setLine(line);
        result.setColumn(column);
        result.setSeverity(level);
        result.setTitle(title);
        return true;
    };

    QRegularExpressionMatch m = locatedMessage().match(line);
    if (m.hasMatch()) {
        return located(m.captured(1), m.captured(2).toInt(),
            m.hasCaptured(3) && !m.captured(3).isEmpty() ? m.captured(3).toInt() : -1,
            levelOf(m.captured(4)), m.captured(5));
    }
    m = linkerLine().match(line);
    if (m.hasMatch()) {
        QString text = m.captured(3);
        const bool warning = text.startsWith(QLatin1String("warning: "));
        if (warning)
            text.remove(0, 9);
        return located(m.captured(1), m.captured(2).toInt(), -1,
            warning ? Bookmark::Warning : Bookmark::Error, text);
    }
    m = linkerSectionLine().match(line);
    if (m.hasMatch()) {
        QString text = m.captured(3);
        const bool warning = text.startsWith(QLatin1String("warning: "));
        if (warning)
            text.remove(0, 9);
        const int level = warning ? Bookmark::Warning : Bookmark::Error;
        if (m.captured(1).isEmpty())
            return unlocated(level, text);
        // The source file the object was compiled from; its line is unknown.
        return located(m.captured(1), -1, -1, level, text);
    }
    m = makeFailure().match(line);
    if (m.hasMatch()) {
        // make -j's notice that it lets the running jobs end after a failed
        // one: the failure has its own line, this is none.
        if (m.capturedView(1).startsWith(QLatin1String("Waiting for unfinished jobs")))
            return false;
        return unlocated(Bookmark::Error, QStringLiteral("make: *** ") + m.captured(1));
    }
    m = makefileFailure().match(line);
    if (m.hasMatch())
        return located(m.captured(1), m.captured(2).toInt(), -1, Bookmark::Error,
            QStringLiteral("*** ") + m.captured(3));
    m = toolLine().match(line);
    if (m.hasMatch()) {
        const QString tool = m.captured(1);
        const QString rest = m.captured(2);
        // A tool's line without a kind is its reason for failing ("cannot
        // find -lm", "region `FLASH' overflowed by 12 bytes").
        const QRegularExpressionMatch kind = toolKind().match(rest);
        if (!kind.hasMatch())
            return unlocated(Bookmark::Error, tool + QLatin1String(": ") + rest);
        QString title = tool + QLatin1String(": ");
        if (!kind.captured(1).isEmpty())
            title += kind.captured(1) + QLatin1String(": ");
        return unlocated(levelOf(kind.captured(2)), title + kind.captured(3));
    }
    return false;
}

bool GccDiagnosticParser::swallow(const QString &line)
{
    return contextLine().match(line).hasMatch();
}
