#include "crashreport/commandline.h"

#include "crashreport/mailclient.h"
#include "crashreport/reporttext.h"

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
        if (line.port == 0) {
            line.mode = BadPort;
            line.option = QString::fromLocal8Bit(argv[2]);
            return line;
        }
        line.host = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : defaultReportMailHost();
        return line;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        line.mode = Usage;
        return line;
    }
    if (std::strncmp(argv[1], "--", 2) == 0) {
        line.mode = UnknownOption;
        line.option = QString::fromLocal8Bit(argv[1]);
        return line;
    }
    line.mode = Report;
    line.dumpPath = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i)
        line.keptDumps.append(QString::fromLocal8Bit(argv[i]));
    return line;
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
