// What the crashreport program was asked to do: nothing (no argument), mail
// a test report ("--test" [port] [host]), or run the dialog for a dump.
#pragma once

#include <QString>

struct CommandLine
{
    enum Mode { Nothing, Test, Report };

    Mode mode = Nothing;
    int port = 25;       // test mode
    QString host;        // test mode
    QString dumpPath;    // report mode

    // Only the exact six characters "--test" select test mode; the port is
    // read as a plain decimal conversion does (leading digits, 0 for none).
    static CommandLine parse(int argc, const char *const *argv);
};

// The port as a plain decimal conversion reads it: blanks, an optional sign,
// the leading digits; 0 when there are none. Out-of-range values saturate.
int decimalPrefixValue(const char *text);

// Test mode: mails the header and a test line to host:port and answers
// whether it went out. Never throws.
bool runMailTest(int port, const QString &host);
