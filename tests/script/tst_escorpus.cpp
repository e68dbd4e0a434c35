// Differential tests: every program of tests/script/corpus runs through our
// interpreter (the esrun tool) and through node, and both must print the
// same lines. The programs keep to what both implement alike (see the
// corpus's README).
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives node the print function that esrun, mujs and duktape have.
const char nodePrelude[] =
    "var print = function () { console.log(Array.prototype.map.call(arguments, String).join(' ')); };\n";

// The file names become the test parameters, sorted so that the tests keep the same order from run
// to run.
std::vector<std::string> corpusPrograms()
{
    std::vector<std::string> names;
    const QDir corpus(QStringLiteral(ZORVAN_SCRIPT_CORPUS));
    for (const QString &name : corpus.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

struct RunResult
{
    QByteArray output;
    QByteArray errors;
    // Stays -1 when the process did not start, timed out or crashed, so a check for an expected
    // exit code fails in those cases too.
    int exitCode = -1;
};

// Runs a program to its end, feeding it the input, and reports failures through the result instead
// of failing the test itself.
RunResult runProcess(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted(120000)) {
        result.errors = "cannot start " + program.toUtf8();
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Node reads its program from standard input up to the end, so without this it would wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(300000)) {
        process.kill();
        // Waits for the killed process to go before its QProcess is destroyed.
        process.waitForFinished();
        result.errors = "timed out";
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    // The exit code means nothing after a crash, so -1 stands in for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

class Corpus : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Corpus, SameOutputAsNode)
{
    const QString path = QDir(QStringLiteral(ZORVAN_SCRIPT_CORPUS)).filePath(QString::fromStdString(GetParam()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    const QByteArray source = file.readAll();

    const RunResult ours = runProcess(QStringLiteral(ZORVAN_ESRUN), {path});
    EXPECT_EQ(ours.exitCode, 0) << ours.errors.constData();
    // Collecting every few objects changes nothing a program prints.
    const RunResult collected = runProcess(QStringLiteral(ZORVAN_ESRUN), {QStringLiteral("-c"), QStringLiteral("8"), path});
    EXPECT_EQ(collected.exitCode, 0) << collected.errors.constData();
    EXPECT_EQ(collected.output.toStdString(), ours.output.toStdString());

    const QString node = QStringLiteral(ZORVAN_NODE);
    ASSERT_TRUE(!node.isEmpty() && QFileInfo::exists(node))
            << "node is missing (scripts/install-deps.sh installs nodejs)";
    // The "-" makes node read standard input, where the prelude comes first so that print exists
    // before the program uses it.
    const RunResult reference = runProcess(node, {QStringLiteral("-")}, QByteArray(nodePrelude) + source);
    ASSERT_EQ(reference.exitCode, 0) << reference.errors.constData();
    // Two empty outputs would compare equal and prove nothing.
    EXPECT_FALSE(reference.output.isEmpty()) << "a corpus program should print something";
    EXPECT_EQ(ours.output.toStdString(), reference.output.toStdString());
}

// An uncaught error is reported with its kind before its message.
TEST(Esrun, ReportsErrorKindAndMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("throws.js"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The third line reads a property of undefined, so the text printed before the error must
    // still come out.
    file.write("print('before');\nvar o;\no.x = 1;\n");
    // Closing writes the buffered text to disk before esrun opens the file.
    file.close();

    const RunResult ours = runProcess(QStringLiteral(ZORVAN_ESRUN), {path});
    EXPECT_EQ(ours.exitCode, 1);
    EXPECT_EQ(ours.output.toStdString(), "before\n");
    EXPECT_TRUE(ours.errors.startsWith("TypeError: ")) << ours.errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Script, Corpus, ::testing::ValuesIn(corpusPrograms()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // Test names allow only letters, digits and underscores, so "a-b.js"
                             // becomes "a_b". Names have to be unique, so no second program may be
                             // called "a_b.js".
                             std::string name = info.param.substr(0, info.param.rfind('.'));
                             for (char &c : name) {
                                 // The cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
