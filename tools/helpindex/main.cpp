// helpindex HELPFILE...: writes the contents cache beside each help file (its
// base name and ".bin"): the contents from the file's nested lists of links
// and the word index of every page they reach. "--help" or "-h" prints the
// usage; any other argument that begins with "-" is an unknown option, never
// a file name ("--" ends the options). Exit status 1 when a cache could not
// be written, 2 for a usage error.
#include "foundation/helpcachewriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char helpIndexUsage[] = "usage: helpindex HELPFILE...\n"
                              "Writes the contents cache (HELPFILE's base name and \".bin\") beside each help file.\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            files.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(helpIndexUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "helpindex: unknown option %s\n%s", qUtf8Printable(argument),
                         helpIndexUsage);
            return 2;
        }
    }
    if (files.isEmpty()) {
        std::fputs(helpIndexUsage, stderr);
        return 2;
    }
    int status = 0;
    for (const QString &file : files) {
        HelpCacheWriter writer;
        QString error;
        const QString cache = HelpCacheWriter::cachePathFor(file);
        if (!writer.write(file, cache, &error)) {
            std::fprintf(stderr, "helpindex: %s\n", qUtf8Printable(error));
            status = 1;
            continue;
        }
        std::printf("%s: %d pages, %d words\n", qUtf8Printable(cache), writer.pagesRead(),
                    writer.wordsWritten());
    }
    return status;
}
