// Reads a CMakeLists file, edits the lists of its managed section, writes
// it and reads it again: the lists read back must be the ones asked for, and
// the text outside the section and the file's line ends must be the same.
// The first line of the input
// is the edit script (two bytes an edit), the rest the file. Any difference
// aborts.
#include "projectwindow/cmakelistssection.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Values a user can ask for: blanks, quotes, escapes, list separators,
// parentheses, comments, brackets (and what only looks like their start),
// generator expressions, CRs and UTF-8 bytes.
// Not the scope keywords nor the marker texts, which no list can hold.
const char *const values[] = {
    "n.c", "src/my file.c", "A=\"b c\"", "", "x;y", "$<$<CONFIG:Debug>:-O0 -g>", "(", ")",
    "a#b", "[[x]]", "[=[", "\\", "\\;", "caf\xC3\xA9.c", "-DX=\"1\"", "${V}/inc", "tab\there",
    "new\nline", "a\"b", "\"", "#", "]]", "$(X)", "[=", "[==", "a\rb",
};
constexpr int valueCount = int(sizeof values / sizeof *values);

void fail(const char *what, const QByteArray &written)
{
    std::fprintf(stderr, "%s\n--- written:\n", what);
    std::fwrite(written.constData(), 1, size_t(written.size()), stderr);
    std::fprintf(stderr, "\n---\n");
    std::abort();
}

#ifdef ZORVAN_FUZZ_REPLAY_WITH_CMAKE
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

// What real CMake reads from the file: each command run as a function
// that prints its arguments (every command of the file is one), each
// variable the file names standing for its own reference. Empty when the
// file is beyond this check: flow control, commands the printer needs,
// references CMake evaluates in other ways.
struct CMakeReading
{
    bool checked = false;
    bool ok = false;
    QStringList commands;
    QString output;
};

CMakeReading readByCMake(const QString &path, const QString &text, const QList<CMakeListsSection::Command> &ours)
{
    static const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    CMakeReading reading;
    if (cmake.isEmpty())
        return reading;
    static const QSet<QString> reserved = {
        QStringLiteral("if"), QStringLiteral("elseif"), QStringLiteral("else"), QStringLiteral("endif"),
        QStringLiteral("foreach"), QStringLiteral("endforeach"), QStringLiteral("while"), QStringLiteral("endwhile"),
        QStringLiteral("function"), QStringLiteral("endfunction"), QStringLiteral("macro"), QStringLiteral("endmacro"),
        QStringLiteral("block"), QStringLiteral("endblock"), QStringLiteral("return"), QStringLiteral("break"),
        QStringLiteral("continue"), QStringLiteral("string"), QStringLiteral("math"), QStringLiteral("message"),
        QStringLiteral("cmake_language"), QStringLiteral("include"), QStringLiteral("cmake_policy"),
    };
    QSet<QString> names;
    for (const CMakeListsSection::Command &command : ours)
        names.insert(command.name.toLower());
    for (const QString &name : std::as_const(names))
        if (reserved.contains(name))
            return reading;
    static const QRegularExpression reference(QStringLiteral("\\$(ENV|CACHE)?\\{([^}]*)\\}"));
    static const QRegularExpression variableName(QStringLiteral("^[A-Za-z0-9_]+$"));
    QString script = QStringLiteral("cmake_policy(VERSION 3.25)\n");
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1) == QLatin1String("CACHE") || !variableName.match(match.captured(2)).hasMatch())
            return reading;
        if (match.captured(1) == QLatin1String("ENV"))
            script += QStringLiteral("set(ENV{%1} \"\\$ENV{%1}\")\n").arg(match.captured(2));
        else
            script += QStringLiteral("set(%1 \"\\${%1}\")\n").arg(match.captured(2));
    }
    // Nested references and "$" forms CMake reads as references of their own.
    if (text.contains(QLatin1String("$${")) || QRegularExpression(QStringLiteral("\\$[A-Z]*\\{[^}]*\\$")).match(text).hasMatch())
        return reading;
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
        return reading;
    out.write(script.toUtf8());
    out.close();
    QProcess process;
    process.start(cmake, {QStringLiteral("-DFILE=") + path, QStringLiteral("-P"), driver});
    if (!process.waitForFinished(60000))
        return reading;
    const QByteArray output = process.readAllStandardError();
    reading.checked = true;
    reading.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

// CMake and the section's reader read the written file alike: both refuse
// it, or both read the same commands with the same arguments, and the
// section's lists are those of the commands between its markers.
void checkWithCMake(const QString &path, const QByteArray &written, const CMakeListsSection &section)
{
    const QString text = QString::fromLatin1(written);
    QList<CMakeListsSection::Command> ours;
    const bool parsed = CMakeListsSection::parse(text, 0, text.size(), ours, nullptr);
    if (!parsed)
        return; // outside the section: not the reader's to agree on
    const QList<QStringList> lists = listsBetween(ours, section.head.size(), text.size() - section.tail.size());
    if (lists != QList<QStringList>{ section.sources, section.definitions, section.includeDirectories, section.options })
        fail("the lists differ from the commands between the markers as CMake reads the file", written);
    const CMakeReading reading = readByCMake(path, text, ours);
    if (!reading.checked)
        return;
    if (!reading.ok)
        fail(qPrintable(QStringLiteral("CMake refuses the written file:\n") + reading.output), written);
    QStringList expected;
    for (const CMakeListsSection::Command &command : std::as_const(ours)) {
        QStringList values;
        for (const CMakeListsSection::Argument &argument : command.arguments)
            values.append(argument.value);
        expected.append(commandKey(command.name, values));
    }
    if (expected != reading.commands)
        fail(qPrintable(QStringLiteral("CMake reads other arguments:\n") + reading.output), written);
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
    if (!section.read(path, start, end))
        return 0;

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
            list.insert((op >> 3) % (list.size() + 1),
                        QString::fromLatin1(values[arg % valueCount]));
        }
    }

    QString error;
    if (!section.write(path, &error))
        fail(qPrintable(error), QByteArray());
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
    checkWithCMake(path, written, again);
#endif
    return 0;
}
