// What the crashreport program was asked to do: nothing (no argument), mail
// a test report ("--test" [port] [host]), run the dialog for a dump, or
// print its usage ("--help", "-h", or an option it does not know).
#pragma once

#include "crashreport/mailclient.h"

#include <QString>

#include <chrono>

struct CommandLine
{
    enum Mode { Nothing, Test, Report, Usage, UnknownOption };

    Mode mode = Nothing;
    int port = 25;       // test mode
    QString host;        // test mode
    QString dumpPath;    // report mode
    QString option;      // unknown-option mode: the first argument

    // Only the exact six characters "--test" select test mode; the port is
    // read as a plain decimal conversion does (leading digits, 0 for none).
    // Any other first argument that begins with "--" is an option, never a
    // dump path: a mistyped option must not open the dialog.
    static CommandLine parse(int argc, const char *const *argv);
};

// The short usage text, ended by a line feed.
QString usageText();

// The port as a plain decimal conversion reads it: blanks, an optional sign,
// the leading digits; 0 when there are none. Out-of-range values saturate.
int decimalPrefixValue(const char *text);

// Test mode: mails the header and a test line to host:port within the
// deadline and answers whether it went out; failure (when given) receives
// the reason. Never throws.
bool runMailTest(int port, const QString &host, QString *failure = nullptr,
                 std::chrono::milliseconds deadline = ReportMailDeadline);
