// packsymbols: packs a folder of Breakpad text symbol files, laid out as
// Breakpad's symbol store (debug-file/identifier/name.sym), into the crash
// reporter's symbol archive (bin/symbols.sym of an installation).
//
//   packsymbols <symbol folder> <archive file>
//
// "--help" or "-h" prints the usage; any other argument that begins with
// "-" is an unknown option, a usage error (2) named on the error stream.
//
// A build tool, installed for the hosts that ship the crash reporter.
#include "crashreport/symbolarchive.h"
#include "foundation/hexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// Asked for, the usage goes to the standard output and is no error; after a
// wrong command line it goes to the error output with status 2.
int usage(bool asked)
{
    fprintf(asked ? stdout : stderr,
            "usage: packsymbols <symbol folder> <archive file>\n"
            "Packs every debug-file/identifier/name.sym under the folder into a symbol archive.\n");
    return asked ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's name, then its two operands. An argument that begins
    // with "-" is an option, never a folder or archive ("--" ends the
    // options), so that a mistyped one is named instead of read as a file.
    QStringList args = app.arguments().mid(0, 1);
    bool optionsEnded = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            args.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return usage(true);
        } else {
            fprintf(stderr, "packsymbols: unknown option %s\n", qUtf8Printable(argument));
            return usage(false);
        }
    }
    if (args.size() != 3)
        return usage(false);
    // Absolute, so that member names come out relative to it also when the
    // folder was given relative to the working directory.
    const QDir root(QFileInfo(args.at(1)).absoluteFilePath());
    if (!root.exists()) {
        fprintf(stderr, "packsymbols: %s is no folder\n", qPrintable(args.at(1)));
        return 1;
    }

    // Sorted, so that the same folder always gives the same archive.
    QStringList members;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = root.relativeFilePath(it.next());
        if (name.count(QLatin1Char('/')) == 2 && name.endsWith(QLatin1String(".sym")))
            members.append(name);
        else
            fprintf(stderr, "packsymbols: skipping %s (not debug-file/identifier/name.sym)\n", qPrintable(name));
    }
    std::sort(members.begin(), members.end());
    if (members.isEmpty()) {
        fprintf(stderr, "packsymbols: no symbol files under %s\n", qPrintable(args.at(1)));
        return 1;
    }

    try {
        SymbolArchive archive;
        for (const QString &name : std::as_const(members))
            archive.addSymbolFile(root.filePath(name), name);
        archive.write(args.at(2), 9);
    } catch (const HException &e) {
        fprintf(stderr, "packsymbols: %s\n", e.message().c_str());
        return 1;
    }
    for (const QString &name : std::as_const(members))
        printf("%s\n", qPrintable(name));
    return 0;
}
