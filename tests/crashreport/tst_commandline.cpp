/*
 * Checks CommandLine::parse against a table of argument lists. Each row gives the arguments after
 * the program name, the mode expected from them and the values that belong to that mode. One test
 * body serves all the rows: it builds an argv, parses it, compares the mode and then only those
 * fields that the mode gives a meaning.
 */
#include "crashreport/commandline.h"
#include "crashreport/mailclient.h"

#include <gtest/gtest.h>

#include <string>


// One row of the table. port and host count only in Test mode and dumpPath only in Report mode;
// elsewhere the 0 and the nulls are fillers that no check reads.
struct ParseCase
{
    const char *name;
    std::vector<const char *> arguments; // after the program name
    CommandLine::Mode mode;
    int port;
    const char *host; // null: the build's default host
    const char *dumpPath;
};

// Has no state of its own; it carries the row type, so that each row runs as a separate test.
class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, ModeAndArguments)
{
    const auto &c = GetParam();
    // The program name takes place 0, as in main(), so a row lists only what follows it. There is
    // no null after the last argument; the count passed along marks the end.
    std::vector<const char *> argv{"crashreport"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = CommandLine::parse(int(argv.size()), argv.data());
    EXPECT_EQ(line.mode, c.mode);
    if (c.mode == CommandLine::Test) {
        EXPECT_EQ(line.port, c.port);
        EXPECT_EQ(line.host, c.host ? QString::fromUtf8(c.host) : defaultReportMailHost());
    }
    if (c.mode == CommandLine::Report)
        EXPECT_EQ(line.dumpPath, QString::fromUtf8(c.dumpPath));
    // The option named is the first that is not known.
    if (c.mode == CommandLine::UnknownOption)
        for (const char *argument : c.arguments)
            if (argument[0] == '-' && std::string(argument) != "-") {
                // For "/tmp/a b.dmp", "--bogus" the path is passed over and "--bogus" is expected.
                // A lone "-" is passed over too, as it counts as a dump path. The loop knows no
                // valid options, so a row of this mode must not put a known one before the unknown
                // one.
                EXPECT_EQ(line.option, QString::fromUtf8(argument));
                break;
            }
}

// The port rows stand on both sides of each bound: 1 and 65535 pass, 0 and 70000 do not, and
// 99999999999 does not even fit 32 bits. What follows --test is read as a port even with a dash,
// so "-7" gives BadPort, not UnknownOption. In the path with UTF-8 bytes the "e" is written \x65,
// as a plain e would be taken as one more digit of the escape before it. Row names become test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLine,
    ::testing::Values(
        ParseCase{"no_argument", {}, CommandLine::Nothing, 0, nullptr, nullptr},
        ParseCase{"test_alone", {"--test"}, CommandLine::Test, 25, nullptr, nullptr},
        ParseCase{"test_port", {"--test", "2525"}, CommandLine::Test, 2525, nullptr, nullptr},
        ParseCase{"test_port_host", {"--test", "26", "relay.test"}, CommandLine::Test, 26,
                  "relay.test", nullptr},
        ParseCase{"extra_arguments_ignored", {"--test", "26", "relay.test", "x"}, CommandLine::Test,
                  26, "relay.test", nullptr},
        ParseCase{"port_lowest", {"--test", "1"}, CommandLine::Test, 1, nullptr, nullptr},
        ParseCase{"port_highest", {"--test", "65535"}, CommandLine::Test, 65535, nullptr, nullptr},
        ParseCase{"port_without_digits", {"--test", "abc"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_leading_digits", {"--test", "25x"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_signed", {"--test", "-7"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_plus", {"--test", "+25"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_zero", {"--test", "0"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_above_range", {"--test", "70000"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_huge", {"--test", "99999999999"}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"port_empty", {"--test", ""}, CommandLine::BadPort, 0, nullptr, nullptr},
        ParseCase{"capital_test_is_an_unknown_option", {"--TEST"}, CommandLine::UnknownOption, 0,
                  nullptr, nullptr},
        ParseCase{"longer_test_is_an_unknown_option", {"--tests"}, CommandLine::UnknownOption, 0,
                  nullptr, nullptr},
        ParseCase{"double_dash_alone", {"--"}, CommandLine::Nothing, 0, nullptr, nullptr},
        ParseCase{"double_dash_ends_the_options", {"--", "-crash.dmp"}, CommandLine::Report, 0,
                  nullptr, "-crash.dmp"},
        ParseCase{"help_after_a_dump", {"x.dmp", "-h"}, CommandLine::Usage, 0, nullptr, nullptr},
        ParseCase{"help", {"--help", "x.dmp"}, CommandLine::Usage, 0, nullptr, nullptr},
        ParseCase{"short_help", {"-h"}, CommandLine::Usage, 0, nullptr, nullptr},
        // As packsymbols reads them: "-x" is an option, not a dump path.
        ParseCase{"single_dash_is_an_unknown_option", {"-x"}, CommandLine::UnknownOption, 0, nullptr, nullptr},
        ParseCase{"dash_alone_is_a_dump", {"-"}, CommandLine::Report, 0, nullptr, "-"},
        ParseCase{"relative_dump", {"dumps/Gr\xc3\xb6\xc3\x9f\x65.dmp"}, CommandLine::Report, 0, nullptr,
                  "dumps/Gr\xc3\xb6\xc3\x9f\x65.dmp"},
        ParseCase{"dump_with_more", {"/tmp/a b.dmp", "later.dmp"}, CommandLine::Report, 0, nullptr,
                  "/tmp/a b.dmp"},
        ParseCase{"option_after_a_dump", {"/tmp/a b.dmp", "--bogus"}, CommandLine::UnknownOption, 0,
                  nullptr, nullptr},
        ParseCase{"test_after_a_dump", {"/tmp/a b.dmp", "--test"}, CommandLine::UnknownOption, 0,
                  nullptr, nullptr},
        ParseCase{"empty_dump_path", {""}, CommandLine::Report, 0, nullptr, ""}),
    [](const auto &info) { return std::string(info.param.name); });
