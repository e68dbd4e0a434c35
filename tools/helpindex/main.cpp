// helpindex HELPFILE...: writes the contents cache beside each help file (its
// base name and ".bin"): the contents from the file's nested lists of links
// and the word index of every page they reach. Exit status 1 when a cache
// could not be written.
#include "foundation/helpcachewriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: helpindex HELPFILE...\n");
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
