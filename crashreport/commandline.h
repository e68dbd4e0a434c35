// What the crashreport program was asked to do: nothing (no argument: the
// program prints its usage as an error), mail
// a test report ("--test" [port] [host]), run the dialog for a dump (the
// first of several: the others are kept for a later report), or
// print its usage ("--help", "-h", an option it does not know, or a test
// port that is no port).
#pragma once

#include "crashreport/mailclient.h"

#include <QString>
#include <QStringList>

#include <chrono>

struct CommandLine
{
    enum Mode { Nothing, Test, Report, Usage, UnknownOption, BadPort };

    Mode mode = Nothing;
    int port = 25;       // test mode
    QString host;        // test mode
    QString dumpPath;    // report mode
    QStringList keptDumps; // report mode: the further arguments, neither reported nor touched
    QString option;      // unknown-option mode: the first unknown option; bad-port mode: the port text

    // Only the exact six characters "--test" select test mode; its port must
    // be all decimal digits naming 1 to 65535, else the mode is BadPort (a
    // port read loosely would send to a port the user did not name).
    // Any other argument that begins with "-" (but "-" alone) is an option,
    // never a dump path, up to a "--": "--help" and "-h" ask for the usage
    // wherever they stand, any other is an unknown option (the first one is
    // named), so that a mistyped option never opens the dialog.
    static CommandLine parse(int argc, const char *const *argv);
};

// What the program says of the further arguments of a report: each dump
// that exists stays where it is for a later report, each that does not is
// said not to exist. Empty without further arguments; ended by a line feed.
QString furtherDumpsText(const CommandLine &line);

// The short usage text, ended by a line feed.
QString usageText();

// The TCP port the text names: only decimal digits, 1 to 65535; 0 otherwise.
int portValue(const char *text);

// Test mode: mails the header and a test line to host:port within the
// deadline and answers whether it went out; failure (when given) receives
// the reason. Never throws.
bool runMailTest(int port, const QString &host, QString *failure = nullptr,
                 std::chrono::milliseconds deadline = ReportMailDeadline);
