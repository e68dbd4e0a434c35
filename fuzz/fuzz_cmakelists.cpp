// Reads a CMakeLists file, edits the lists of its managed section, writes
// it and reads it again: the lists read back must be the ones asked for, and
// the text outside the section and the file's line ends must be the same.
// The first line of the input
// is the edit script (two bytes an edit), the rest the file. Any difference
// aborts.
#include "projectwindow/cmakelistssection.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Values a user can ask for: blanks, quotes, escapes, list separators,
// parentheses, comments, brackets, generator expressions and UTF-8 bytes.
// Not the scope keywords nor the marker texts, which no list can hold.
const char *const values[] = {
    "n.c", "src/my file.c", "A=\"b c\"", "", "x;y", "$<$<CONFIG:Debug>:-O0 -g>", "(", ")",
    "a#b", "[[x]]", "[=[", "\\", "\\;", "caf\xC3\xA9.c", "-DX=\"1\"", "${V}/inc", "tab\there",
    "new\nline", "a\"b", "\"", "#", "]]", "$(X)",
};
constexpr int valueCount = int(sizeof values / sizeof *values);

void fail(const char *what, const QByteArray &written)
{
    std::fprintf(stderr, "%s\n--- written:\n", what);
    std::fwrite(written.constData(), 1, size_t(written.size()), stderr);
    std::fprintf(stderr, "\n---\n");
    std::abort();
}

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
    return 0;
}
