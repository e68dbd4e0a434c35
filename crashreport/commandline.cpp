/*
 * Turns the program's arguments into a CommandLine and builds the texts and the test mail that go
 * with its modes. The parser settles test mode first, from the first argument alone, and otherwise
 * sorts the arguments into options and operands. The first operand becomes the dump to report, and
 * the rest are kept for furtherDumpsText.
 */
#include "crashreport/commandline.h"

#include "crashreport/mailclient.h"
#include "crashreport/reporttext.h"

#include <QFileInfo>

#include <cstring>

int portValue(const char *text)
{
    if (!text || !*text)
        return 0;
    int value = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        value = value * 10 + (*c - '0');
        // Checking after each digit keeps value at 65535 or less before the next multiplication,
        // so it peaks at 655359 and a long digit string cannot overflow an int.
        if (value > 65535)
            return 0;
    }
    return value;
}

CommandLine CommandLine::parse(int argc, const char *const *argv)
{
    CommandLine line;
    if (argc <= 1)
        return line;
    if (std::strcmp(argv[1], "--test") == 0) {
        line.mode = Test;
        line.port = argc >= 3 ? portValue(argv[2]) : 25;
        // Zero can only come from portValue, as the default is 25, so argv[2] exists here.
        if (line.port == 0) {
            line.mode = BadPort;
            line.option = QString::fromLocal8Bit(argv[2]);
            return line;
        }
        line.host = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : defaultReportMailHost();
        return line;
    }
    // An argument that begins with "-" is an option wherever it stands,
    // never a dump ("--" ends the options: "crashreport -- -x.dmp"), so that
    // a mistyped one is named instead of read as a file.
    QStringList operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // An empty argument counts as an operand too, since its first character is the terminating
        // zero.
        if (optionsEnded || argument[0] != '-' || std::strcmp(argument, "-") == 0) {
            operands.append(QString::fromLocal8Bit(argument));
        } else if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            line.mode = Usage;
            return line;
        } else if (line.mode != UnknownOption) {
            // The scan goes on after an unknown option, so a later "--help" still wins; the mode
            // test keeps the first unknown name.
            line.mode = UnknownOption;
            line.option = QString::fromLocal8Bit(argument);
        }
    }
    // Without operands the mode stays Nothing, even after a lone "--".
    if (line.mode == UnknownOption || operands.isEmpty())
        return line;
    line.mode = Report;
    // takeFirst also removes the path, leaving just the further dumps in operands.
    line.dumpPath = operands.takeFirst();
    line.keptDumps = operands;
    return line;
}

QString furtherDumpsText(const CommandLine &line)
{
    if (line.keptDumps.isEmpty())
        return {};
    QStringList kept;
    QStringList missing;
    for (const QString &path : line.keptDumps)
        (QFileInfo::exists(path) ? kept : missing).append(path);
    QStringList parts;
    if (!kept.isEmpty())
        parts << kept.join(QLatin1String(", "))
                        + (kept.size() == 1 ? QLatin1String(" stays where it is")
                                            : QLatin1String(" stay where they are"))
                        + QLatin1String(" for a later report");
    if (!missing.isEmpty())
        parts << missing.join(QLatin1String(", "))
                        + (missing.size() == 1 ? QLatin1String(" does not exist")
                                               : QLatin1String(" do not exist"));
    // parts has at least one entry here, because each kept path went into one of the two lists.
    return QLatin1String("crashreport: one dump at a time: reporting ") + line.dumpPath
        + QLatin1String("; ") + parts.join(QLatin1String("; ")) + QLatin1Char('\n');
}

QString usageText()
{
    return QStringLiteral(
        "Usage: crashreport DUMP\n"
        "       crashreport --test [PORT [HOST]]\n"
        "\n"
        "With the path of a minidump, shows the crash-report dialog for it.\n"
        "With --test, mails a test report to PORT (25) of HOST (the report mail host)\n"
        "and prints OK or FAILED.\n");
}

bool runMailTest(int port, const QString &host, QString *failure, std::chrono::milliseconds deadline)
{
    const QString text = crashReportHeader() + QStringLiteral("\nTesting port ")
        + QString::number(port) + QStringLiteral(" - please ignore\n");
    return mailCrashReport(text, port, host, Clock::system(), failure, deadline);
}
