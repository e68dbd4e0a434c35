// The example hosts' command line, one for both (docs/hosting.md, "The
// examples' options"):
//
//   HOST [--check | --smoke] [--picture FILE] [--first-paint] [--help]
//
// Qt's own options (-platform offscreen, -style ...) are taken by the
// application object before these are read. An option the host does not
// know is refused with the usage on stderr and exit status 2, so that a
// mistyped check never leaves a window open that nobody closes; so is
// --first-paint with --picture, as the run ends before any picture is taken.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

struct HostArguments
{
    // Drive the window as a user would, print what held and exit: 0 when
    // everything did, 1 when something did not.
    bool check = false;
    // Save the window's picture here (a check saves it at its end).
    QString picture;
    // End when the window first paints, so that a timer of the whole
    // process measures the host's start.
    bool firstPaint = false;
};

inline void printHostUsage(std::FILE *to, const QString &program)
{
    std::fprintf(to,
                 "usage: %s [--check | --smoke] [--picture FILE] [--first-paint] [--help]\n"
                 "  --check, --smoke  drive the window as a user would, print what held and exit\n"
                 "                    (0 when everything did, 1 when something did not)\n"
                 "  --picture FILE    save the window's picture to FILE\n"
                 "  --first-paint     exit when the window first paints (to time the start;\n"
                 "                    no picture is taken, so not with --picture)\n"
                 "  --help            print this and exit\n"
                 "Without --check, --first-paint or --help the window stays until it is closed.\n",
                 qUtf8Printable(program));
}

// Reads QCoreApplication::arguments() into the options. Returns -1 to go on,
// else the status to exit with: 0 after --help, 2 after anything it does not
// know (the usage then goes to stderr).
inline int readHostArguments(const QStringList &arguments, HostArguments &options)
{
    const QString program = arguments.value(0).section(QLatin1Char('/'), -1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--check") || argument == QLatin1String("--smoke")) {
            options.check = true;
        } else if (argument == QLatin1String("--first-paint")) {
            options.firstPaint = true;
        } else if (argument == QLatin1String("--picture") && i + 1 < arguments.size()) {
            options.picture = arguments.at(++i);
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            printHostUsage(stdout, program);
            return 0;
        } else {
            if (argument == QLatin1String("--picture"))
                std::fprintf(stderr, "%s: --picture needs a file name\n", qUtf8Printable(program));
            else
                std::fprintf(stderr, "%s: unknown option '%s'\n", qUtf8Printable(program),
                             qUtf8Printable(argument));
            printHostUsage(stderr, program);
            return 2;
        }
    }
    // The first-paint run ends at the paint, before a picture could be taken:
    // refused rather than ending without the file asked for.
    if (options.firstPaint && !options.picture.isEmpty()) {
        std::fprintf(stderr, "%s: --first-paint takes no picture; leave out --picture\n",
                     qUtf8Printable(program));
        printHostUsage(stderr, program);
        return 2;
    }
    return -1;
}
