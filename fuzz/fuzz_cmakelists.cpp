// Reads a CMakeLists file, edits the lists of its managed section, writes
// it and reads it again: the lists read back must be the ones asked for, and
// the text outside the section and the file's line ends must be the same.
// The first line of the input
// is the edit script (two bytes an edit), the rest the file. Any difference
// aborts. The replay also asks real cmake about every file and tallies
// where it agrees (see checkWithCMake).
#include "projectwindow/cmakelistssection.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Values a user can ask for: blanks, quotes, escapes, list separators,
// parentheses, comments, brackets (and what only looks like their start),
// generator expressions, CRs and UTF-8 bytes.
// Not the scope keywords nor the marker texts, which no list can hold.
const char *const values[] = {
    "n.c", "src/my file.c", "A=\"b c\"", "", "x;y", "$<$<CONFIG:Debug>:-O0 -g>", "(", ")",
    "a#b", "[[x]]", "[=[", "\\", "\\;", "caf\xC3\xA9.c", "-DX=\"1\"", "${V}/inc", "tab\there",
    "new\nline", "a\"b", "\"", "#", "]]", "$(X)", "[=", "[==", "a\rb",
    // References CMake refuses, references within references, "@" that
    // CMake's old rules read as a reference, empty list items, a NUL byte.
    "${ A=1", "${", "${a b}", "$ENV{", "${a${V}", "${V}${W}", "@V@", "a;;b", ";", "\\${V}", "$CACHE{V",
    "a\0b",
    // A reference of a kind CMake does not know.
    "$ENR{V}",
};
constexpr int valueCount = int(sizeof values / sizeof *values);
// "a\0b" holds a NUL byte: its length is not strlen's.
constexpr int nulValue = 37;
static_assert(nulValue < valueCount);
QString valueText(int index)
{
    const char *value = values[index];
    return QString::fromLatin1(value, index == nulValue ? 3 : qsizetype(std::strlen(value)));
}

void fail(const char *what, const QByteArray &written)
{
    std::fprintf(stderr, "%s\n--- written:\n", what);
    std::fwrite(written.constData(), 1, size_t(written.size()), stderr);
    std::fprintf(stderr, "\n---\n");
    std::abort();
}

#ifdef ZORVAN_FUZZ_REPLAY_WITH_CMAKE
// The cross-check's tally, printed when the replay ends: a file CMake and
// the reader read alike (or both refuse) agrees; one the check cannot
// settle is skipped, and says why; a disagreement fails the replay.
struct Tally
{
    int agree = 0;
    int disagree = 0;
    QMap<QString, int> skipped;
};

Tally &tally()
{
    static Tally t;
    return t;
}

void report()
{
    const Tally &t = tally();
    int skips = 0;
    for (int n : t.skipped)
        skips += n;
    std::printf("cmake cross-check: %d agree, %d skipped, %d disagree\n", t.agree, skips, t.disagree);
    for (auto it = t.skipped.cbegin(); it != t.skipped.cend(); ++it)
        std::printf("  skipped %d: %s\n", it.value(), qPrintable(it.key()));
    std::fflush(stdout);
    std::fflush(stderr);
    if (t.disagree > 0)
        std::_Exit(1);
}

void skip(const QString &why)
{
    ++tally().skipped[why];
}

void disagree(const QString &what, const QByteArray &written)
{
    std::fprintf(stderr, "DISAGREE: %s\n--- file:\n", qPrintable(what));
    std::fwrite(written.constData(), 1, size_t(written.size()), stderr);
    std::fprintf(stderr, "\n---\n");
    // When asked (a fuzzing run that has this check, a debugger), the first
    // one aborts where it was found.
    if (qEnvironmentVariableIsSet("ZORVAN_FUZZ_CMAKE_STOP"))
        std::abort();
    ++tally().disagree;
}

// Every command's arguments as one list: the values joined with ";" and
// split again, empty items dropped, "\\;" taken as ";". CMake splits an
// unquoted argument at ";" and drops its empty items; the section keeps
// such a value whole. What is left must be the same on both sides.
QString commandKey(const QString &name, const QStringList &values)
{
    QString joined = values.join(QLatin1Char(';'));
    joined.replace(QLatin1String("\\;"), QLatin1String(";"));
    QStringList items = joined.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    items.prepend(name.toLower());
    return items.join(QLatin1Char('\x1f'));
}

// What real CMake makes of a file.
struct CMakeReading
{
    enum State { Refused, Parsed, Read, TimedOut } state = Refused;
    // For Read: every command as the printer saw it, and whether its
    // values can be set beside the reader's (the file names no variable
    // beyond those the driver makes stand for themselves).
    QStringList commands;
    bool comparable = false;
    QString why; // what makes the reading less than Read
    QString output;
};

QString cmakeExecutable()
{
    static const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty()) {
        // Without it this mode checks nothing: that is a failure, not a pass.
        std::fprintf(stderr, "fuzz_cmakelists: the real-cmake check needs cmake on PATH\n");
        std::fflush(stderr);
        std::_Exit(2);
    }
    return cmake;
}

// Runs "cmake -P script"; false when it did not end in time.
bool runCMake(const QStringList &arguments, bool &ok, QByteArray &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(cmakeExecutable(), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        return false;
    }
    output = process.readAll();
    ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return true;
}

QString commandsNotToStandIn(const QString &text)
{
    // Commands the printer needs or that CMake will not let a function
    // stand in for: a file naming one is only parsed, never run.
    static const QSet<QString> reserved = {
        QStringLiteral("if"), QStringLiteral("elseif"), QStringLiteral("else"), QStringLiteral("endif"),
        QStringLiteral("foreach"), QStringLiteral("endforeach"), QStringLiteral("while"), QStringLiteral("endwhile"),
        QStringLiteral("function"), QStringLiteral("endfunction"), QStringLiteral("macro"), QStringLiteral("endmacro"),
        QStringLiteral("block"), QStringLiteral("endblock"), QStringLiteral("return"), QStringLiteral("break"),
        QStringLiteral("continue"), QStringLiteral("string"), QStringLiteral("math"), QStringLiteral("message"),
        QStringLiteral("cmake_language"), QStringLiteral("include"), QStringLiteral("cmake_policy"),
    };
    static const QRegularExpression call(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)[ \t\r]*\\("));
    for (auto it = call.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        if (reserved.contains(name))
            return name;
    }
    return QString();
}

// How CMake reads the file at path. Every word the file writes before a
// "(" (a superset of its commands) is stood in for by a function that
// prints its arguments, so nothing of the file runs; each variable the
// file names stands for its own reference. A file that names a command
// that cannot be stood in for is only parsed, with a "return()" put before
// it.
CMakeReading readByCMake(const QString &path, const QString &text)
{
    CMakeReading reading;
    QByteArray output;
    bool ok = false;
    const QString unrunnable = commandsNotToStandIn(text);
    if (!unrunnable.isEmpty()) {
        const QString parseOnly = path + QStringLiteral(".parse.cmake");
        QFile out(parseOnly);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the parse-only copy", QByteArray());
        out.write("return()\n" + text.toLatin1());
        out.close();
        if (!runCMake({ QStringLiteral("-P"), parseOnly }, ok, output)) {
            reading.state = CMakeReading::TimedOut;
            return reading;
        }
        reading.output = QString::fromLatin1(output);
        reading.state = ok ? CMakeReading::Parsed : CMakeReading::Refused;
        reading.why = QStringLiteral("the file calls %1(), which the printer cannot stand in for").arg(unrunnable);
        return reading;
    }
    QSet<QString> names;
    static const QRegularExpression call(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)[ \t\r]*\\("));
    for (auto it = call.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1).toLower());
    QString script = QStringLiteral("cmake_policy(VERSION 3.25)\n");
    reading.comparable = true;
    // Every reference not escaped ("\\${X}" is text): a plain or
    // environment variable stands for its own reference.
    // CMake still reads a file with others, but its values are then not the
    // texts.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        QString kind;
        for (const char *opening : { "${", "$ENV{", "$CACHE{" })
            if (QStringView(text).mid(i).startsWith(QLatin1String(opening)))
                kind = QLatin1String(opening);
        if (kind.isEmpty())
            continue;
        qsizetype j = i + kind.size();
        while (j < text.size() && text.at(j).unicode() < 128
               && (text.at(j).isLetterOrNumber() || QByteArrayView("_/.+-").contains(char(text.at(j).unicode()))))
            ++j;
        if (j >= text.size())
            break;
        const QString name = text.mid(i + kind.size(), j - i - kind.size());
        if (text.at(j) == QLatin1Char('$') || text.at(j) == QLatin1Char('\\')) {
            reading.comparable = false;
            reading.why = QStringLiteral("a nested variable reference");
        } else if (text.at(j) != QLatin1Char('}')) {
            // CMake refuses it if it runs it; nothing to stand for.
        } else if (kind == QLatin1String("$CACHE{") || name.isEmpty()) {
            reading.comparable = false;
            reading.why = QStringLiteral("a cache variable or an empty name");
        } else if (kind == QLatin1String("$ENV{")) {
            script += QStringLiteral("set(ENV{%1} \"\\$ENV{%1}\")\n").arg(name);
        } else {
            script += QStringLiteral("set(%1 \"\\${%1}\")\n").arg(name);
        }
        i += kind.size() - 1;
    }
    script += QStringLiteral("foreach(name IN ITEMS %1)\n").arg(QStringList(names.values()).join(QLatin1Char(' ')));
    script += QStringLiteral(R"cmake(  cmake_language(EVAL CODE "
function(${name})
  string(CONCAT line ${name})
  if(ARGC GREATER 0)
    math(EXPR last \"\${ARGC} - 1\")
    foreach(i RANGE \${last})
      string(LENGTH \"\${ARGV\${i}}\" n)
      string(APPEND line \"|\${n}:\${ARGV\${i}}\")
    endforeach()
  endif()
  message(\"CALL \${line}\")
endfunction()")
endforeach()
include("${FILE}")
)cmake");
    const QString driver = path + QStringLiteral(".driver.cmake");
    QFile out(driver);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the cmake driver", QByteArray());
    out.write(script.toUtf8());
    out.close();
    if (!runCMake({ QStringLiteral("-DFILE=") + path, QStringLiteral("-P"), driver }, ok, output)) {
        reading.state = CMakeReading::TimedOut;
        return reading;
    }
    reading.state = ok ? CMakeReading::Read : CMakeReading::Refused;
    reading.output = QString::fromLatin1(output);
    // "CALL name|length:value|...", each value as long as its length says.
    for (qsizetype p = output.indexOf("CALL "); p >= 0; p = output.indexOf("CALL ", p)) {
        if (p > 0 && output.at(p - 1) != '\n') {
            p += 5;
            continue;
        }
        p += 5;
        qsizetype q = p;
        while (q < output.size() && output.at(q) != '|' && output.at(q) != '\n')
            ++q;
        const QString name = QString::fromLatin1(output.mid(p, q - p));
        QStringList values;
        while (q < output.size() && output.at(q) == '|') {
            const qsizetype colon = output.indexOf(':', q);
            if (colon < 0)
                break;
            const qsizetype length = output.mid(q + 1, colon - q - 1).toLongLong();
            values.append(QString::fromLatin1(output.mid(colon + 1, length)));
            q = colon + 1 + length;
        }
        reading.commands.append(commandKey(name, values));
        p = q;
    }
    return reading;
}

// The lists as the commands between head and tail give them, read with
// the file from its top (as CMake reads it, not from the marker on).
QList<QStringList> listsBetween(const QList<CMakeListsSection::Command> &commands, qsizetype from, qsizetype to)
{
    static const char *const names[4] = { "target_sources", "target_compile_definitions",
                                          "target_include_directories", "target_compile_options" };
    QList<QStringList> lists(4);
    for (const CMakeListsSection::Command &command : commands) {
        if (command.begin < from || command.end > to || command.arguments.size() < 2
            || command.arguments.at(0).value != QLatin1String("app")
            || command.arguments.at(1).value != QLatin1String("PRIVATE"))
            continue;
        int list = -1;
        for (int k = 0; k < 4; ++k)
            if (command.name.compare(QLatin1String(names[k]), Qt::CaseInsensitive) == 0)
                list = k;
        QStringList values;
        for (qsizetype a = 2; a < command.arguments.size() && list >= 0; ++a) {
            const CMakeListsSection::Argument &argument = command.arguments.at(a);
            static const QStringList keywords = { QStringLiteral("PRIVATE"), QStringLiteral("PUBLIC"),
                                                  QStringLiteral("INTERFACE"), QStringLiteral("FILE_SET") };
            if (keywords.contains(argument.value)
                || (argument.unquoted && (argument.value == QLatin1String("(") || argument.value == QLatin1String(")"))))
                list = -1;
            values.append(argument.value);
        }
        if (list >= 0)
            lists[list] += values;
    }
    return lists;
}

QString cmakeStateName(CMakeReading::State state)
{
    switch (state) {
    case CMakeReading::Refused:
        return QStringLiteral("refuses");
    case CMakeReading::Parsed:
        return QStringLiteral("parses");
    case CMakeReading::Read:
        return QStringLiteral("reads");
    case CMakeReading::TimedOut:
        break;
    }
    return QStringLiteral("does not answer in 60 s on");
}

// A file the section refused to read: CMake refusing it too agrees.
void checkRefusedWithCMake(const QString &path, const QByteArray &text)
{
    const CMakeReading reading = readByCMake(path, QString::fromLatin1(text));
    if (reading.state == CMakeReading::Refused)
        ++tally().agree;
    else if (reading.state == CMakeReading::TimedOut)
        skip(QStringLiteral("cmake did not answer in 60 s"));
    else
        skip(QStringLiteral("the section refuses a file CMake ") + cmakeStateName(reading.state));
}

// CMake reads the written file whenever it read the original; where the
// reader reads the whole written file, CMake reads it too, with the same
// commands and arguments, and the section's lists are those of the
// commands between its markers. Where the reader refuses it (outside the
// section, not the reader's to agree on), CMake refusing it too agrees.
void checkWithCMake(const QString &originalPath, const QByteArray &original, const QString &path,
                    const QByteArray &written, const CMakeListsSection &section)
{
    const QString text = QString::fromLatin1(written);
    QList<CMakeListsSection::Command> ours;
    const bool parsed = CMakeListsSection::parse(text, 0, text.size(), ours, nullptr);
    if (parsed) {
        const QList<QStringList> lists = listsBetween(ours, section.head.size(), text.size() - section.tail.size());
        if (lists != QList<QStringList>{ section.sources, section.definitions, section.includeDirectories, section.options })
            fail("the lists differ from the commands between the markers as CMake reads the file", written);
    }
    const CMakeReading before = readByCMake(originalPath, QString::fromLatin1(original));
    const CMakeReading after = readByCMake(path, text);
    if (before.state == CMakeReading::TimedOut || after.state == CMakeReading::TimedOut)
        return skip(QStringLiteral("cmake did not answer in 60 s"));
    if (before.state != CMakeReading::Refused && after.state == CMakeReading::Refused)
        return disagree(QStringLiteral("CMake %1 the original but refuses the written file:\n%2")
                            .arg(cmakeStateName(before.state), after.output),
                        written);
    if (!parsed) {
        if (after.state == CMakeReading::Refused)
            ++tally().agree;
        else
            skip(QStringLiteral("the reader refuses, outside the section, a file CMake ") + cmakeStateName(after.state));
        return;
    }
    if (after.state == CMakeReading::Refused)
        return disagree(QStringLiteral("the reader reads a file CMake refuses:\n") + after.output, written);
    if (after.state == CMakeReading::Parsed)
        return skip(after.why);
    if (!after.comparable)
        return skip(after.why);
    QStringList expected;
    for (const CMakeListsSection::Command &command : std::as_const(ours)) {
        QStringList values;
        for (const CMakeListsSection::Argument &argument : command.arguments)
            values.append(argument.value);
        expected.append(commandKey(command.name, values));
    }
    if (expected != after.commands)
        return disagree(QStringLiteral("CMake reads other arguments:\n") + after.output, written);
    ++tally().agree;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#ifdef ZORVAN_FUZZ_REPLAY_WITH_CMAKE
    // The tally first, the folder below after: both are still there when
    // the tally is told.
    static const int reported = (tally(), std::atexit(report));
    Q_UNUSED(reported);
#endif
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    if (newline < 0)
        return 0;
    const QByteArray script = input.left(newline);
    const QByteArray text = input.mid(newline + 1);
    const QString path = dir.filePath(QStringLiteral("CMakeLists.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(text);
    }
    const QString start = QStringLiteral("# BEGIN");
    const QString end = QStringLiteral("# END");
    CMakeListsSection section;
    if (!section.read(path, start, end)) {
#ifdef ZORVAN_FUZZ_REPLAY_WITH_CMAKE
        checkRefusedWithCMake(path, text);
#endif
        return 0;
    }

    QStringList *lists[4] = { &section.sources, &section.definitions, &section.includeDirectories,
                              &section.options };
    for (qsizetype i = 0; i + 1 < script.size(); i += 2) {
        const auto op = uint8_t(script.at(i));
        const auto arg = uint8_t(script.at(i + 1));
        QStringList &list = *lists[op & 3];
        if (op & 4) {
            if (!list.isEmpty())
                list.removeAt(arg % list.size());
        } else {
            list.insert((op >> 3) % (list.size() + 1), valueText(arg % valueCount));
        }
    }

    QString error;
    if (!section.write(path, &error)) {
        // Only a value CMake cannot be given is refused, and then the file
        // stays as it was.
        bool nul = false;
        for (const QStringList *list : lists)
            for (const QString &value : *list)
                nul = nul || value.contains(QChar(0));
        QFile kept(path);
        kept.open(QIODevice::ReadOnly);
        if (!nul || !error.contains(QLatin1String("NUL byte")) || kept.readAll() != text)
            fail(qPrintable(error), QByteArray());
#ifdef ZORVAN_FUZZ_REPLAY_WITH_CMAKE
        skip(QStringLiteral("a value CMake cannot be given is refused; nothing written"));
#endif
        return 0;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray written = file.readAll();
    CMakeListsSection again;
    if (!again.read(path, start, end))
        fail(qPrintable(again.problem()), written);
    if (again.sources != section.sources || again.definitions != section.definitions
        || again.includeDirectories != section.includeDirectories || again.options != section.options)
        fail("the lists read back differ from the lists asked for", written);
    if (again.head != section.head || again.tail != section.tail)
        fail("the text outside the section changed", written);
    if (again.text() != written)
        fail("writing the file again without an edit changes it", written);
    // A file with Windows line ends keeps them in every line added (a value
    // that holds a line feed holds it as asked).
    bool valueLineFeed = false;
    for (const QStringList *list : lists)
        for (const QString &value : *list)
            valueLineFeed = valueLineFeed || value.contains(QLatin1Char('\n'));
    if (!valueLineFeed && text.contains("\r\n") && text.count("\r\n") == text.count('\n')
        && written.count("\r\n") != written.count('\n'))
        fail("a line end other than the file's", written);
#ifdef ZORVAN_FUZZ_REPLAY_WITH_CMAKE
    const QString originalPath = dir.filePath(QStringLiteral("original.txt"));
    QFile original(originalPath);
    if (!original.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot keep the original for cmake", QByteArray());
    original.write(text);
    original.close();
    checkWithCMake(originalPath, text, path, written, again);
#endif
    return 0;
}
