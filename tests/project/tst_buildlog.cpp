/*
 * Feeds a build log groups, messages, raw compiler lines and found lines, then reads back its
 * counts, badges, result records, rows, transcript, clipboard text and signals. A group stays
 * current from its beginning to its end, so what is added in between lands under it and counts
 * towards its ancestors. Raw tool lines become results by way of a diagnostic parser that the
 * tests set on the log first. Several tests feed two logs the same content by different routes,
 * such as rows made at once and rows made on demand, and expect equal answers. The clipboard and
 * the main-log pointer belong to the whole process, so a copied text is read before the next copy
 * and the pointer is cleared together with its fixture.
 */
#include "buildlogtestsupport.h"
#include "project/gccdiagnosticparser.h"

#include "foundation/bulkarena_p.h"
#include "foundation/linetracker.h"
#include "foundation/xml/settingsfile.h"
#include "gui/bookmarkdragobject.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/outputlog.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QDockWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A fresh clock and an empty log for each test, since the framework builds a new fixture object
// every time. The log has no parent widget and is not the main log, which changes the notes it
// gives when locating runs out.
class BuildLogTest : public ::testing::Test
{
protected:
    // Declared before the log so that it exists when the log is built and is still there when the
    // log is destroyed; members go in reverse order of declaration.
    ManualClock clock;
    BuildLog log { nullptr, "build-log" };
};

// A build log that is the process-wide main one for the test's duration.
class MainBuildLogTest : public BuildLogTest
{
protected:
    // The base class has already built the log when this runs, so the pointer is set to a complete
    // object. The destructor body below runs before the base destroys the log, so the pointer is
    // cleared while the log is still alive.
    MainBuildLogTest() { mainBuildLog = &log; }
    ~MainBuildLogTest() override { mainBuildLog = nullptr; }
};

// Makes a bookmark at column 1. The level comes before the title here, the other way round from
// the bookmark's own constructor, so arguments can't be copied from one call to the other
// unchanged.
Bookmark located(const QString &file, int line, int level, const QString &title)
{
    // The title is handed over here and then set again on the next line. The second call is what
    // lets a test have a result without any text, as the one that expects empty texts to be
    // skipped does.
    Bookmark b(file, line, 1, title, level);
    b.setTitle(title); // an empty title stays empty
    return b;
}

// Environment options kept in a real settings file, as the host keeps them.
class OptionStore
{
public:
    // Ties one option to the settings member that the caller picks by member pointer, so the same
    // class serves whichever option a test needs. The initializers depend on the order of the
    // fields: the store's path comes from the temporary directory, and the value keeps the address
    // of the property class.
    explicit OptionStore(const char *name, EnvironmentPropertyValue *EnvironmentSettings::*member)
        : m_store(Path(m_dir.filePath("settings.xml")))
        , m_class(QString::fromUtf8(name), "(Internal)", "(Internal)", "(Internal)", "(Internal)",
              "0", PropertyClass::Integer)
        , m_value(&m_class, 1)
        , m_member(member)
    {
        // One file stands in for both stores, so whichever of the two is consulted, the same
        // contents are found.
        m_settings.setStores(&m_store, &m_store);
        m_settings.*member = &m_value;
    }
    // This body runs before the fields are destroyed, and the value goes before the settings
    // object that points at it. Clearing the member first means the settings never hold the
    // address of a dead value.
    ~OptionStore() { m_settings.*m_member = nullptr; }
    EnvironmentPropertyValue &value() { return m_value; }
    SettingsFile &store() { return m_store; }

private:
    // First among the fields because the store's path is built from it. Being first, it is also
    // destroyed last, so the folder is removed only after the settings file object is gone.
    QTemporaryDir m_dir;
    EnvironmentSettings m_settings;
    SettingsFile m_store;
    // Must stay above the value, which is constructed with this object's address and is destroyed
    // before it.
    PropertyClass m_class;
    EnvironmentPropertyValue m_value;
    EnvironmentPropertyValue *EnvironmentSettings::*m_member;
};

} // namespace

// ---- counts, badges and records ----

TEST_F(BuildLogTest, ErrorTwoLevelsDeepCountsAtBothAncestors)
{
    // Beginning a group makes it the current one, so the second group is nested in the first and
    // the messages that follow go to the inner one. Both are followed here to see the counts
    // arrive two levels up.
    BuildLogItem *top = log.beginGroup("Building solution", 0);
    BuildLogItem *inner = log.beginGroup("Compiling main.c", 0);
    log.addError("undeclared identifier");
    // A fatal message counts twice over: once as fatal and once among the errors. With the plain
    // error before it, both groups come to 2 errors and 1 fatal.
    log.addMessage("a fatal one", Bookmark::Fatal);
    EXPECT_EQ(inner->errorCount(), 2);
    EXPECT_EQ(top->errorCount(), 2);
    EXPECT_EQ(inner->fatalCount(), 1);
    EXPECT_EQ(top->fatalCount(), 1);
    EXPECT_EQ(top->badgeText(0, 0), "2 Errors");

    // A message that is not passed up leaves the badges alone.
    log.addMessage("quiet warning", int(Bookmark::Warning) | BuildLogItem::NotCounted);
    // The severity is still a warning, but the extra flag keeps it from being passed up, so
    // neither the parent's nor the grandparent's count moves. A count of zero gives an empty badge
    // rather than "0 Warnings".
    EXPECT_EQ(inner->warningCount(), 0);
    EXPECT_EQ(top->warningCount(), 0);
    EXPECT_TRUE(top->badgeText(0, 1).isEmpty());
    log.addWarning("loud warning");
    EXPECT_EQ(top->badgeText(0, 1), "1 Warning");
}

// Two builds, one with only a warning and one with an error, are ended level by level. The warning
// alone leaves its card closed, while the error opens its card, and only once the outermost group
// has ended.
TEST_F(BuildLogTest, AFailedBuildsCardOpensAndCountsErrorsAndWarnings)
{
    BuildLogItem *passed = log.beginGroup("Building 'blinky'", 0);
    log.beginGroup("Compiling 'main.c'", 0);
    log.addWarning("main.c:14: unused variable 'count'");
    log.endGroup();
    log.endGroup();
    EXPECT_FALSE(passed->isOpen());
    // The warning was added two levels down, to the compile step, and still shows in the build's
    // own tag. The singular form is used for a count of one, here and in "1 Error" below.
    EXPECT_EQ(passed->cardTagText(), "1 Warning");

    BuildLogItem *failed = log.beginGroup("Building 'bootloader'", 0);
    log.beginGroup("Compiling 'boot.c'", 0);
    log.addError("boot.c:3: 'missing' undeclared");
    log.addWarning("boot.c:9: implicit declaration");
    log.addWarning("boot.c:12: unused parameter");
    log.endGroup();
    EXPECT_FALSE(failed->isOpen()); // opened when the build ends
    // This second call ends the build itself; the one before only ended the compile step and made
    // the build current again. The card must still be closed between the two.
    log.endGroup();
    EXPECT_TRUE(failed->isOpen());
    EXPECT_EQ(failed->cardTagText(), "1 Error, 2 Warnings");
}

TEST_F(BuildLogTest, BadgeTextCountsTheGroupsChildren)
{
    log.beginGroup("Loading", 0);
    log.addMessage("a.c");
    log.addMessage("b.c");
    log.addMessage("c.c");
    // The current group has to be fetched before it is ended, since ending the outermost group
    // leaves no current group to ask.
    BuildLogItem *group = log.groupItem();
    // The second text is the badge's pattern: its %1 is filled with the number of children, here
    // 3, giving "3 files". The empty first text leaves the status to its default, "Completed".
    log.endGroup(QString(), "%1 files");
    EXPECT_EQ(group->badge(), "3 files");
    EXPECT_EQ(group->badgeText(0, 0), "3 files");
    EXPECT_EQ(group->statusText(), "Completed");
    EXPECT_EQ(log.groupItem(), nullptr);
    // With no current group, closing does nothing.
    log.endGroup("ignored", "x");
    EXPECT_EQ(log.groupItem(), nullptr);
}

// Rows added while the window is not shown yet (a host opening its solution
// before it shows the window) and a dock given its size after it shows: a
// log at its end stays there, its last card wholly in sight; a log the user
// scrolled back stays where it was put.
TEST(BuildLogEnd, StaysInSightThroughShowingAndResizingUnlessScrolledBack)
{
    // Two dock heights are tried so that the outcome does not hang on how the last card happens to
    // line up with the bottom of one particular size.
    for (const int height : { 150, 260 }) {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        auto *dock = new QDockWidget(QStringLiteral("Output"), &window);
        auto *log = new BuildLog(dock, "build-log");
        dock->setWidget(log);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.resize(1000, 700);
        // Thirty one-line groups make the log taller than either dock height. They are added
        // before the window is shown, so at this point the list has not yet been given its final
        // size.
        for (int i = 0; i < 30; ++i) {
            // A null parent puts the group at the top level whatever the current group is, and the
            // end call names the group it closes. The rows are therefore siblings, not nested in
            // each other.
            BuildLogItem *row = log->beginGroup(nullptr, QStringLiteral("Loading step %1").arg(i), 0);
            log->endGroup(row, QStringLiteral("done"));
        }
        BuildLogItem *last = log->beginGroup(nullptr,
            QStringLiteral("Solution \u2018Blinky\u2019 is ready to use"), 0);
        log->endGroup(last, QString());
        window.show();
        window.resizeDocks({ dock }, { height }, Qt::Vertical);
        // Showing and resizing are partly carried out through posted events. They are worked off
        // here so that the positions read below are those of the settled layout.
        QCoreApplication::processEvents();

        Q3ListView *list = log->listView();
        // Without more content than fits there would be nothing to scroll, and the checks below
        // would hold even for a log that does not follow its end.
        ASSERT_GT(list->contentsHeight(), list->visibleHeight()) << height;
        // The rectangle is in the viewport's coordinates, so a card wholly in sight starts at 0 or
        // later and ends no lower than the viewport's bottom. A row out of sight gives an invalid
        // rectangle, which the next check reports with the scroll position.
        const QRect shown = list->itemRect(last);
        ASSERT_TRUE(shown.isValid()) << height << ": scrolled to "
                                     << list->verticalScrollBar()->value();
        EXPECT_GE(shown.top(), 0) << height;
        EXPECT_LE(shown.bottom(), list->viewport()->rect().bottom())
            << height << ": " << shown.y() << "+" << shown.height() << " in "
            << list->viewport()->height();

        // Scrolled back by the user, the log stays where it was put.
        list->setContentsPos(0, 0);
        // The dock grows by 60 pixels after the list was scrolled to the top. A log that still
        // held to its end would jump down on this resize; this one must keep contents position 0
        // with its first row at the top.
        window.resizeDocks({ dock }, { height + 60 }, Qt::Vertical);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->contentsY(), 0) << height;
        EXPECT_EQ(list->itemRect(list->firstChild()).top(), 0) << height;
    }
}

// The text "Idle" is a sign of life rather than a message: it moves the animation of the running
// groups on and leaves no row, no result and no transcript line.
TEST_F(BuildLogTest, IdleOnlyAnimatesRunningAncestors)
{
    BuildLogItem *group = log.beginGroup("Building", BuildLogItem::Timed);
    BuildLogItem *inner = log.beginGroup("Compiling", BuildLogItem::Timed);
    // Counted before the idle message, so that an added top-level row would show as a difference.
    const int items = log.listView()->childCount();
    clock.advance(1500);
    // The current group is returned in place of a new item. After 1500 ms on the clock, both it
    // and its running parent have moved to the same animation frame.
    EXPECT_EQ(log.addMessage("Idle"), inner);
    EXPECT_EQ(log.listView()->childCount(), items);
    EXPECT_EQ(inner->childCount(), 0);
    EXPECT_EQ(log.messageCount(), 0);
    EXPECT_EQ(group->animationFrame(), busyFrame2Pixmap());
    EXPECT_EQ(inner->animationFrame(), busyFrame2Pixmap());
    EXPECT_FALSE(log.outputLog()->text().contains("Idle"));
    // Without a parent there is nothing to animate.
    EXPECT_EQ(log.addMessage(0, nullptr, "Idle", 0), nullptr);
}

// Separates three routes: a message added with level 0 is recorded as a result, processed output
// with level 0 gets a row but no record, and processed output with a warning level gets both.
TEST_F(BuildLogTest, WhichAddsEnterTheResultList)
{
    BuildLogItem *plain = log.addMessage("plain text", 0);
    ASSERT_EQ(log.messageCount(), 1);
    EXPECT_EQ(log.messages()[0].item, plain);
    EXPECT_EQ(log.messageBookmark(0).category(), "Build Results");
    EXPECT_EQ(log.messageBookmark(0).severity(), 0);

    // A row comes back, so the text is shown, yet the message count stays at 1: output without a
    // severity is context and not something to step to.
    BuildLogItem *shown = log.addProcessedOutput(0, nullptr, located("/w/a.c", 3, 0, "context"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(log.messageCount(), 1);
    log.addProcessedOutput(0, nullptr, located("/w/a.c", 4, Bookmark::Warning, "unused"));
    EXPECT_EQ(log.messageCount(), 2);
    EXPECT_EQ(log.messageBookmark(1).category(), "Build Results");
}

// Runs the installed gcc on a small broken source and passes its real output through the parser
// and the log, so it fails early when gcc can't be found. The checks are lower bounds, as the
// exact set of lines depends on the compiler.
TEST_F(BuildLogTest, CompilerOutputOfABrokenFile)
{
    const QString gcc = QStandardPaths::findExecutable("gcc");
    ASSERT_FALSE(gcc.isEmpty()) << "gcc is missing (scripts/install-deps.sh installs build-essential)";
    QTemporaryDir dir;
    const QString source = dir.filePath("broken.c");
    {
        // The inner scope closes the file, and with that writes its contents out, before gcc is
        // started on it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("int main(void)\n{\n    return missing + 1;\n}\nint f(void) { int x; }\n");
    }
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The C locale keeps gcc's words untranslated, and the parser recognises lines by words
        // such as "error" and "In function".
        env.insert("LC_ALL", "C");
        return env;
    }());
    process.start(gcc, { "-c", "-Wall", "-fno-diagnostics-color", "broken.c", "-o", "/dev/null" });
    // The limit is in milliseconds, so a slow machine has five minutes before the test gives up.
    ASSERT_TRUE(process.waitForFinished(300000));
    const QStringList lines
        = QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());

    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    log.beginGroup("Compiling broken.c", 0);
    int swallowed = 0;
    // The parser is asked directly only to count the lines it swallows. The line goes to the log
    // in either case, since swallowed lines must still reach the transcript.
    for (const QString &line : lines) {
        if (parser.swallow(line))
            ++swallowed;
        log.processOutput(line, true);
    }
    log.endGroup();
    EXPECT_GE(swallowed, 1);
    // Every line reaches the transcript; swallowed ones give no item.
    for (const QString &line : lines)
        EXPECT_TRUE(log.outputLog()->text().contains(line)) << line.toStdString();
    ASSERT_GE(log.messageCount(), 1);
    const Bookmark first = log.messageBookmark(0);
    EXPECT_EQ(first.location(), "broken.c");
    EXPECT_EQ(first.line(), 3);
    EXPECT_EQ(first.severity(), Bookmark::Error);
    // A line that only introduces others, such as "broken.c: In function 'main':", must have been
    // swallowed and so can't be the text of a recorded result.
    for (const BuildLog::Message &m : log.messages())
        EXPECT_FALSE(m.item->text(0).contains(": In function"));
    // The compile group was the first thing added to an empty log, so it is the first top-level
    // item. It holds the counts of the error and the warning found below it.
    auto *group = dynamic_cast<BuildLogItem *>(log.listView()->firstChild());
    ASSERT_NE(group, nullptr);
    EXPECT_GE(group->errorCount(), 1);
    EXPECT_GE(group->warningCount(), 1);
}

namespace {

// gcc's diagnostics for a broken file, coloured as on a terminal or plain.
QStringList gccDiagnostics(const QString &folder, bool coloured)
{
    // Both variants run in the same folder on the same file name, so the two outputs differ in
    // their colour codes and not in the paths they quote.
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the same reason as in the test above: the words the parser looks for must not be
    // translated.
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(QStandardPaths::findExecutable("gcc"),
                  { "-c", "-Wall", coloured ? "-fdiagnostics-color=always" : "-fdiagnostics-color=never",
                    "broken.c", "-o", "/dev/null" });
    process.waitForFinished(300000);
    // Empty lines are dropped, so an index into one list can be used for the same line in the
    // log's transcript, which is fed from the list.
    return QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
}

// The parts of a bookmark on which coloured and plain output must agree. The column is left out of
// the comparison.
struct Result
{
    QString location;
    int line;
    int severity;
    QString title;
    bool operator==(const Result &) const = default;
};

// Keeps the order of the log's records, so comparing two of these lists also compares the order in
// which the results were found.
QList<Result> results(const BuildLog &log)
{
    QList<Result> list;
    for (const Bookmark &b : log.messageBookmarks())
        list.append({ b.location(), b.line(), b.severity(), b.title() });
    return list;
}

} // namespace

// Colour codes from gcc are kept in the transcript, which shows them as
// colours, and give the same results as gcc's plain output.
TEST_F(BuildLogTest, ColouredCompilerOutputIsShownInColourAndGivesTheSameResults)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("gcc").isEmpty())
            << "gcc is missing (scripts/install-deps.sh installs build-essential)";
    QTemporaryDir dir;
    {
        QFile file(dir.filePath("broken.c"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("int main(void)\n{\n    int x = \"s\";\n    return missing + x;\n}\n");
    }
    const QStringList coloured = gccDiagnostics(dir.path(), true);
    const QStringList plain = gccDiagnostics(dir.path(), false);
    ASSERT_FALSE(plain.isEmpty());
    // Proves that the first run was in fact coloured. Otherwise both logs would be fed plain text
    // and their agreement would say nothing about colour codes.
    ASSERT_TRUE(coloured.join('\n').contains("\x1b[01;31m")) << "gcc gave no colours";

    GccDiagnosticParser parser;
    // One parser serves both logs. The plain log is fed to its end before the coloured one starts,
    // so their lines are not mixed in the parser.
    BuildLog plainLog{ nullptr, "plain-log" };
    plainLog.setDiagnosticParser(&parser);
    for (const QString &line : plain)
        plainLog.processOutput(line, true);
    log.setDiagnosticParser(&parser);
    for (const QString &line : coloured)
        log.processOutput(line, true);

    // Two empty lists would also be equal, so at least one result is asked for first.
    ASSERT_GE(results(plainLog).size(), 1);
    EXPECT_EQ(results(log), results(plainLog));
    OutputLog *transcript = log.outputLog();
    // The transcript is flushed before its lines are counted, so that the lines just fed are in
    // place and line i of the transcript can be held against line i of the plain output.
    transcript->flush();
    ASSERT_EQ(transcript->lineCount(), plain.size());
    for (int i = 0; i < plain.size(); ++i) {
        QString shown = transcript->lineText(i);
        // Works on the string it is given, which is why the line is copied into a variable first.
        // What remains after the codes are gone must be gcc's plain line, letter for letter.
        TextLogWidget::removeEscapeCodes(shown);
        EXPECT_EQ(shown, plain.at(i));
    }
    // The error's line: "error: " in bold red, the text after it plain.
    const int errorLine = int(plain.indexOf(QRegularExpression(".*: error: .*")));
    ASSERT_GE(errorLine, 0);
    const QString stored = transcript->lineText(errorLine);
    // A position in the stored text, colour codes included. What lies before it therefore contains
    // the codes that switch the colour on for the word "error".
    const qsizetype error = stored.indexOf("error: ");
    // The attributes a line begins with can be carried over from the line before, so a scan has to
    // start from them and not from a fixed value.
    const unsigned char start = transcript->lineStartAttribute(errorLine);
    // Scanning just the part before "error: " tells which attributes are in force where that word
    // begins. Scanning the whole line tells which are in force at its end, and there the colour
    // must have been reset.
    EXPECT_EQ(int(TextLogWidget::scanAttributes(stored.left(error), start)),
              int(TextLogWidget::ResetAttribute | 0x40 | 1));
    EXPECT_EQ(int(TextLogWidget::scanAttributes(stored, start)), int(TextLogWidget::ResetAttribute));
}

// A progress line rewritten with carriage returns shows its last state, and
// the parser reads that state.
TEST_F(BuildLogTest, ProgressLineRewrittenWithReturnsShowsItsLastState)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    log.processOutput("[ 10%] building\r[ 50%] building\rmain.c:3:1: error: late", true);
    log.processOutput("done", false);
    log.outputLog()->flush();
    EXPECT_EQ(log.outputLog()->lineText(0), "main.c:3:1: error: late");
    EXPECT_EQ(log.outputLog()->lineText(1), "done");
    ASSERT_EQ(log.messageCount(), 1);
    EXPECT_EQ(log.messageBookmark(0).line(), 3);
}

TEST_F(BuildLogTest, SwallowedLineReachesTheTranscriptOnly)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    // A null return means that no row was made. The list and the results stay empty while the
    // transcript holds the line unchanged.
    EXPECT_EQ(log.processOutput("main.c: In function 'main':", true), nullptr);
    EXPECT_EQ(log.listView()->childCount(), 0);
    EXPECT_EQ(log.messageCount(), 0);
    EXPECT_EQ(log.outputLog()->text(), "main.c: In function 'main':");
    // The contrast to the line before: a real diagnostic from the same parser gives both an item
    // and a result.
    EXPECT_NE(log.processOutput("main.c:12:3: error: oops", true), nullptr);
    EXPECT_EQ(log.messageCount(), 1);
    // Builder slots above 0 prefix their transcript lines.
    log.addPlainOutput(3, "linking");
    EXPECT_TRUE(log.outputLog()->text().endsWith("\n3> linking"));
}

// ---- the tool chain's lines ----

namespace {

// One line of tool output and what must come of it. The table below feeds these to a single test
// body, so a newly supported line needs an entry and no code.
struct ToolLineCase
{
    // Becomes part of the test's name, so it has to be unique within the table and made of letters
    // and digits.
    const char *name;
    const char *line;
    // "swallow", "none", or the result as "severity|file|line|column|title".
    const char *expected;
};

// Has no members of its own; it gives the suite its name and access to the case. The parser is
// made in the test body, so no state passes from one line to the next.
class ToolLines : public ::testing::TestWithParam<ToolLineCase>
{
};

} // namespace

// The lines gcc, its assembler and linker, and make print (taken from real
// runs): each reason a build failed becomes a result, located where the
// tool says; lines that only introduce others are swallowed.
TEST_P(ToolLines, BecomeResults)
{
    GccDiagnosticParser parser;
    const QString line = QString::fromUtf8(GetParam().line);
    const QString expected = QString::fromUtf8(GetParam().expected);
    // Swallowing is decided before parsing, and a swallowed line is not parsed at all. The other
    // cases must first be refused by this step, or the log would drop their results.
    if (expected == "swallow") {
        EXPECT_TRUE(parser.swallow(line));
        return;
    }
    EXPECT_FALSE(parser.swallow(line));
    Bookmark result;
    const bool parsed = parser.parse(line, result, true);
    // The line is neither swallowed nor a result: it is ordinary output, which parsing reports by
    // returning false.
    if (expected == "none") {
        EXPECT_FALSE(parsed);
        return;
    }
    ASSERT_TRUE(parsed);
    // The result is flattened into one string so that a mismatch shows every part at once.
    // "main.c:7: warning: unused variable 'y'" becomes "3|main.c|7|-1|unused variable 'y'", with
    // -1 for the column it lacks. The title is put in last, so a percent sign in it can't be taken
    // for a place to fill.
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5")
                  .arg(result.severity())
                  .arg(result.location())
                  .arg(result.line())
                  .arg(result.column())
                  .arg(result.title()),
        expected);
}

// Several rules show in the expected texts. The severity word is taken out of the title. A tool's
// folder is dropped, so "/usr/bin/ld" reads "ld", and so is make's level, so "make[1]" reads
// "make". A section offset such as "(.text+0x6)" gives no line, only -1. A make line with "***" is
// an error unless it merely waits for unfinished jobs, because the real failure is reported on
// another line.
INSTANTIATE_TEST_SUITE_P(GccLdMake, ToolLines,
    ::testing::Values(
        ToolLineCase { "CompilerError", "main.c:4:12: error: 'x' undeclared (first use in this function)",
            "4|main.c|4|12|'x' undeclared (first use in this function)" },
        ToolLineCase { "CompilerNote", "main.c:4:12: note: each undeclared identifier is reported only once",
            "2|main.c|4|12|each undeclared identifier is reported only once" },
        ToolLineCase { "CompilerFatal", "main.c:1:10: fatal error: x.h: No such file or directory",
            "5|main.c|1|10|x.h: No such file or directory" },
        ToolLineCase { "NoColumn", "main.c:7: warning: unused variable 'y'", "3|main.c|7|-1|unused variable 'y'" },
        ToolLineCase { "Assembler", "/tmp/ccx.s:12: Error: no such instruction: `foo'",
            "4|/tmp/ccx.s|12|-1|no such instruction: `foo'" },
        ToolLineCase { "UndefinedWithLine", "/tmp/bl/main.c:4: undefined reference to `counter'",
            "4|/tmp/bl/main.c|4|-1|undefined reference to `counter'" },
        ToolLineCase { "UndefinedWithSection", "main.c:(.text+0x6): undefined reference to `counter'",
            "4|main.c|-1|-1|undefined reference to `counter'" },
        ToolLineCase { "UndefinedInStartup", "(.text+0x17): undefined reference to `main'",
            "4||-1|-1|undefined reference to `main'" },
        ToolLineCase { "MultipleDefinition",
            "two.c:(.text+0x0): multiple definition of `main'; two.o:two.c:(.text+0x0): first defined here",
            "4|two.c|-1|-1|multiple definition of `main'; two.o:two.c:(.text+0x0): first defined here" },
        ToolLineCase { "LinkerCannotFind", "/usr/bin/ld: cannot find -lnosuchlib: No such file or directory",
            "4||-1|-1|ld: cannot find -lnosuchlib: No such file or directory" },
        ToolLineCase { "LinkerWarning", "/usr/bin/ld: warning: creating DT_TEXTREL in a PIE",
            "3||-1|-1|ld: creating DT_TEXTREL in a PIE" },
        ToolLineCase { "LinkerObjectWarning",
            "/usr/bin/ld: main.o: warning: relocation against `counter' in read-only section `.text'",
            "3||-1|-1|ld: main.o: relocation against `counter' in read-only section `.text'" },
        ToolLineCase { "CrossLinkerOverflow",
            "/opt/gcc-arm/bin/arm-none-eabi-ld: region `FLASH' overflowed by 1024 bytes",
            "4||-1|-1|arm-none-eabi-ld: region `FLASH' overflowed by 1024 bytes" },
        ToolLineCase { "Collect2", "collect2: error: ld returned 1 exit status",
            "4||-1|-1|collect2: ld returned 1 exit status" },
        ToolLineCase { "Driver", "gcc: fatal error: no input files", "5||-1|-1|gcc: no input files" },
        ToolLineCase { "VersionedDriver", "x86_64-linux-gnu-gcc-12: error: nope.c: No such file or directory",
            "4||-1|-1|x86_64-linux-gnu-gcc-12: nope.c: No such file or directory" },
        ToolLineCase { "WarningsAsErrors", "cc1: all warnings being treated as errors",
            "4||-1|-1|cc1: all warnings being treated as errors" },
        ToolLineCase { "MakeFailed", "make: *** [Makefile:3: all] Error 1", "4||-1|-1|make: *** [Makefile:3: all] Error 1" },
        ToolLineCase { "SubMakeFailed", "make[1]: *** No rule to make target 'x.o'.  Stop.",
            "4||-1|-1|make: *** No rule to make target 'x.o'.  Stop." },
        ToolLineCase { "MakefileError", "Makefile:5: *** missing separator.  Stop.",
            "4|Makefile|5|-1|*** missing separator.  Stop." },
        ToolLineCase { "CompilerContext", "main.c: In function 'main':", "swallow" },
        ToolLineCase { "LinkerContext", "/usr/bin/ld: main.o: in function `main':", "swallow" },
        ToolLineCase { "AssemblerContext", "/tmp/ccx.s: Assembler messages:", "swallow" },
        ToolLineCase { "MakeEntering", "make[1]: Entering directory '/w/fw'", "none" },
        ToolLineCase { "MakeWaitingForJobs", "make: *** Waiting for unfinished jobs....", "none" },
        ToolLineCase { "SubMakeWaitingForJobs", "make[2]: *** Waiting for unfinished jobs....", "none" },
        ToolLineCase { "SourceQuote", "    4 |     return counter;", "none" },
        ToolLineCase { "Shell", "/bin/sh: 1: foo: not found", "none" },
        ToolLineCase { "PlainText", "Linking app", "none" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct FolderLine
{
    const char *line;
    // The folder the command was run in, passed along with the line. An empty one means the folder
    // is not known, and a relative name then stays as it was printed.
    const char *directory;
};

// A run of output lines ending in one message, with the place it must point to after those lines
// and the place it points to when it comes alone.
struct MessageFolderCase
{
    const char *name;
    std::vector<FolderLine> lines; // the last is the message
    const char *location;
    // Where the message alone, as the first line after a clear, points.
    const char *alone;
};

class MessageFolders : public ::testing::TestWithParam<MessageFolderCase>
{
};

} // namespace

// A relative name in a message is a name in the folder the command ran in,
// or in the one make said it entered.
TEST_P(MessageFolders, ReadRelativeNamesInTheCommandsFolder)
{
    // The fixture carries nothing but the case, so the clock and the log are made here, the clock
    // first so that it outlives the log.
    ManualClock clock;
    BuildLog log(nullptr, "build-log");
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    for (const FolderLine &line : GetParam().lines)
        log.processOutput(QString::fromUtf8(line.line), true, QString::fromUtf8(line.directory));
    ASSERT_EQ(log.messageCount(), 1);
    EXPECT_EQ(log.messageBookmark(0).location(), QString::fromUtf8(GetParam().location));
    EXPECT_EQ(log.messageBookmark(0).line(), 3);
    // A new build starts from the command's folder again.
    log.clear();
    // Only the message is sent again after the clear. If the folders make had entered were still
    // remembered, it would point into one of them and not into the command's own folder.
    log.processOutput(QString::fromUtf8(GetParam().lines.back().line), true,
        QString::fromUtf8(GetParam().lines.back().directory));
    ASSERT_EQ(log.messageCount(), 1);
    EXPECT_EQ(log.messageBookmark(0).location(), QString::fromUtf8(GetParam().alone));
}

// Folders nest: in "Recursive" three are entered and the innermost is left again, so main.c is
// read in /w/app/fw. They belong to the command that entered them, so a make run from /w/boot has
// no effect on a line from /w/app. Dots are resolved after joining: "../lib/x/../main.c" under
// /w/app/fw gives /w/app/lib/main.c, and under /w/app alone it gives /w/lib/main.c.
INSTANTIATE_TEST_SUITE_P(BuildLog, MessageFolders,
    ::testing::Values(
        MessageFolderCase { "CommandsFolder", { { "main.c:3:5: error: x", "/w/app" } }, "/w/app/main.c",
            "/w/app/main.c" },
        MessageFolderCase { "AbsoluteNameStays", { { "/w/lib/main.c:3:5: error: x", "/w/app" } },
            "/w/lib/main.c", "/w/lib/main.c" },
        MessageFolderCase { "NoFolder", { { "main.c:3:5: error: x", "" } }, "main.c", "main.c" },
        MessageFolderCase { "MakeDashC",
            { { "make: Entering directory '/w/app/fw'", "/w/app" }, { "main.c:3:5: error: x", "/w/app" } },
            "/w/app/fw/main.c", "/w/app/main.c" },
        MessageFolderCase { "Recursive",
            { { "make: Entering directory '/w/app'", "/w/app" },
                { "make[1]: Entering directory '/w/app/fw'", "/w/app" },
                { "make[2]: Entering directory '/w/app/fw/hal'", "/w/app" },
                { "make[2]: Leaving directory '/w/app/fw/hal'", "/w/app" },
                { "main.c:3:5: error: x", "/w/app" } },
            "/w/app/fw/main.c", "/w/app/main.c" },
        MessageFolderCase { "AfterLeaving",
            { { "make: Entering directory '/w/app/fw'", "/w/app" },
                { "make: Leaving directory '/w/app/fw'", "/w/app" }, { "main.c:3:5: error: x", "/w/app" } },
            "/w/app/main.c", "/w/app/main.c" },
        MessageFolderCase { "MakeWithoutAFolderGiven",
            { { "make: Entering directory '/w/app/fw'", "" }, { "main.c:3:5: error: x", "" } },
            "/w/app/fw/main.c", "main.c" },
        MessageFolderCase { "AnotherCommandsMake",
            { { "make: Entering directory '/w/boot/fw'", "/w/boot" }, { "main.c:3:5: error: x", "/w/app" } },
            "/w/app/main.c", "/w/app/main.c" },
        MessageFolderCase { "RelativeName",
            { { "make: Entering directory '/w/app/fw'", "/w/app" }, { "../lib/x/../main.c:3:5: error: x", "/w/app" } },
            "/w/app/lib/main.c", "/w/lib/main.c" },
        MessageFolderCase { "LinkerLine", { { "src/main.c:3: undefined reference to `counter'", "/w/app" } },
            "/w/app/src/main.c", "/w/app/src/main.c" }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- locating ----

TEST_F(MainBuildLogTest, ByLevelVisitsTheWorstFirstAndSkipsEmptyTexts)
{
    // Levels are mixed on purpose, so that list order and order by level differ. The fourth result
    // is fatal but has no text and must be passed over.
    log.addResult(located("/w/a.c", 1, Bookmark::Error, "e1"), 0);
    log.addResult(located("/w/a.c", 2, Bookmark::Fatal, "f1"), 0);
    log.addResult(located("/w/a.c", 3, Bookmark::Warning, "w1"), 0);
    log.addResult(located("/w/a.c", 4, Bookmark::Fatal, ""), 0);
    log.addResult(located("/w/a.c", 5, Bookmark::Fatal, "f2"), 0);
    log.addResult(located("/w/a.c", 6, Bookmark::Error, "e2"), 0);

    QSignalSpy locations(&log, &BuildLog::locateBookmark);
    QSignalSpy notes(&log, &BuildLog::note);
    QStringList order;
    // Six calls for five results worth visiting. The sixth finds nothing further, emits the note
    // and sets the current message to -1, which is why the title is added only for an index of 0
    // or more.
    for (int i = 0; i < 6; ++i) {
        log.locateNext();
        if (log.currentMessage() >= 0)
            order << log.messageBookmark(log.currentMessage()).title();
    }
    EXPECT_EQ(order, QStringList({ "f1", "f2", "e1", "e2", "w1" }));
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), "No more errors");
    EXPECT_EQ(log.currentMessage(), -1);
    EXPECT_EQ(locations.count(), 5);
}

TEST_F(MainBuildLogTest, PlainOrderPastTheLastSaysNoMoreErrors)
{
    // Built before the first call to locate, so that the option is in place when the log chooses
    // its order. It stays alive to the end of the test because the settings point into it.
    OptionStore option("Environment/Build/LocateInListOrder",
        &EnvironmentSettings::locateInListOrder);
    option.value().setValue(QStringLiteral("1"));
    // The warning comes before the error. In list order it is visited first, at index 0; by level
    // the error at index 1 would have come first.
    log.addResult(located("/w/a.c", 1, Bookmark::Warning, "w"), 0);
    log.addResult(located("/w/a.c", 2, Bookmark::Error, "e"), 0);
    QSignalSpy notes(&log, &BuildLog::note);
    log.locateNext();
    EXPECT_EQ(log.currentMessage(), 0);
    log.locateNext();
    EXPECT_EQ(log.currentMessage(), 1);
    // Going past the last message does not wrap round at once: the current message becomes -1, a
    // note is given and the selection is cleared. Only the call after that starts at the first
    // message again.
    log.locateNext();
    EXPECT_EQ(log.currentMessage(), -1);
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), "No more errors");
    EXPECT_EQ(log.listView()->selectedItem(), nullptr);
    // The next call starts again with the first message.
    log.locateNext();
    EXPECT_EQ(log.currentMessage(), 0);
    // The first message is current here, so there is nothing before it and the note for the other
    // direction is given.
    log.locatePrevious();
    EXPECT_EQ(notes.last().at(0).toString(), "No previous errors");
}

// The log of this fixture is not the process-wide main one, and so its note speaks of tags where
// the main log's speaks of errors. An empty log is enough to reach it.
TEST_F(BuildLogTest, OtherLogsRunOutOfTags)
{
    QSignalSpy notes(&log, &BuildLog::note);
    log.locateNext();
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), "No more tags");
}

TEST_F(BuildLogTest, LocatedLineFollowsInsertedLines)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    log.processOutput("/w/main.c:12:5: error: expected ';'", true);
    log.fileLinesChanged(Path("/w/main.c"), 4, 3);
    QSignalSpy locations(&log, &BuildLog::locateBookmark);
    log.locateNext();
    ASSERT_EQ(locations.count(), 1);
    // The signal carries the bookmark as its argument. It is read from there because that is what
    // a listener would jump to, with the moved line already worked in.
    const auto where = locations.at(0).at(0).value<Bookmark>();
    EXPECT_EQ(where.location(), "/w/main.c");
    EXPECT_EQ(where.line(), 15);
    QString tip;
    EXPECT_TRUE(log.marginTip(Path("/w/main.c"), 15, tip));
    EXPECT_EQ(tip, "expected ';'");
    EXPECT_FALSE(log.marginTip(Path("/w/main.c"), 12, tip));

    // A deleted line is located without a line.
    log.fileLinesChanged(Path("/w/main.c"), 14, -3);
    log.locateItem(log.messages()[0].item);
    ASSERT_EQ(locations.count(), 2);
    EXPECT_EQ(locations.at(1).at(0).value<Bookmark>().line(), 0);
    EXPECT_EQ(locations.at(1).at(0).value<Bookmark>().column(), -1);
}

// Results of one file come in a run, but a file may come back after
// another, and a cleared log tracks anew.
TEST_F(BuildLogTest, ResultsOfAlternatingFilesEachFollowTheirOwnFile)
{
    // Makes search results without a level argument for the caller, since the three results differ
    // only in file and line.
    const auto result = [](const char *file, int line) {
        return Bookmark(QString::fromLatin1(file), line, 1, "hit", Bookmark::FindResult);
    };
    // The files come in the order a, b, a. The second result for a.c is not next to the first, so
    // the line edits below have to reach both without touching the one for b.c between them.
    log.addResult(result("/w/a.c", 10), 0x400);
    log.addResult(result("/w/b.c", 10), 0x400);
    log.addResult(result("/w/a.c", 20), 0x400);
    // Two lines are inserted at the top of a.c: its results move from 10 to 12 and from 20 to 22,
    // while the one in b.c stays at 10.
    log.fileLinesChanged(Path("/w/a.c"), 1, 2);
    QSignalSpy locations(&log, &BuildLog::locateBookmark);
    for (int i = 0; i < 3; ++i)
        log.locateItem(log.messages()[size_t(i)].item);
    ASSERT_EQ(locations.count(), 3);
    EXPECT_EQ(locations.at(0).at(0).value<Bookmark>().line(), 12);
    EXPECT_EQ(locations.at(1).at(0).value<Bookmark>().line(), 10);
    EXPECT_EQ(locations.at(2).at(0).value<Bookmark>().line(), 22);

    log.clear();
    log.addResult(result("/w/a.c", 5), 0x400);
    log.fileLinesChanged(Path("/w/a.c"), 1, -1);
    log.locateItem(log.messages()[0].item);
    ASSERT_EQ(locations.count(), 4);
    EXPECT_EQ(locations.at(3).at(0).value<Bookmark>().line(), 4);
}

TEST_F(BuildLogTest, ContextMenuOffersToLocateTheMessage)
{
    log.addResult(located("/w/src/main.c", 12, Bookmark::Error, "oops"), 0);
    log.addResult(located("/w/src/util.c", -1, Bookmark::Warning, "whole file"), 0);
    // Stands in for the menu: it records the entries offered as pairs of id and text and answers
    // with the given id, here 1, which belongs to the locate entry. The request therefore leads
    // straight to a located bookmark.
    RecordingChooser chooser(1);
    QSignalSpy locations(&log, &BuildLog::locateBookmark);
    log.taskContextMenuRequested(log.messages()[0].item, QPoint(10, 10), 0);
    ASSERT_FALSE(chooser.entries.isEmpty());
    EXPECT_EQ(chooser.entries.first().second, "&Copy Line");
    EXPECT_EQ(chooser.entries.last(), qMakePair(1, QString("&Locate \"main.c\", line 12")));
    ASSERT_EQ(locations.count(), 1);
    EXPECT_EQ(locations.at(0).at(0).value<Bookmark>().line(), 12);

    // The second result has line -1, so its menu entry names the file without a line.
    log.taskContextMenuRequested(log.messages()[1].item, QPoint(10, 10), 0);
    EXPECT_EQ(chooser.entries.last().second, "&Locate \"util.c\"");

    // Without an item there is no copy-line entry; "Clea&r" clears.
    chooser.answer = chooser.entries.at(1).first + 1;
    // The answer set above is the id one past that of the second entry in the previous menu. Ids
    // are used and not positions, because without an item the copy-line entry is gone and the
    // others move up by one. The empty log afterwards shows that the clear entry was chosen.
    log.taskContextMenuRequested(nullptr, QPoint(10, 10), 0);
    EXPECT_EQ(chooser.entries.first().second, "Copy &All");
    EXPECT_EQ(chooser.entries.at(1).second, "Clea&r");
    EXPECT_EQ(log.messageCount(), 0);
    EXPECT_EQ(log.currentMessage(), -1);
}

// A search's results kept under their file group without rows: counted,
// listed, located (at the line edits moved them to), quoted in margin tips
// and copied as if each had its row; a row is made when it is needed.
TEST_F(BuildLogTest, ResultsWithRowsOnDemandAreKeptAndMadeWhenNeeded)
{
    BuildLogItem *group = log.beginGroup(nullptr, "a.c", 0x200100);
    // The second flag asks for the result to be kept without a row until something needs one. Such
    // a result is held as a record whose item pointer is null.
    const int flags = BuildLogItem::FixedFont | BuildLogItem::RowOnDemand;
    for (int line = 1; line <= 200; ++line) {
        log.addResult(group,
                      located("/w/a.c", line, Bookmark::FindResult, QString("hit %1").arg(line)),
                      flags, 0, 3);
    }
    log.endGroup(group, QString(), "%1 matches");
    EXPECT_EQ(group->badge(), "200 matches");
    EXPECT_EQ(group->findCount(), 200);
    EXPECT_EQ(log.messageCount(), 200);
    // The first row is made, to measure the rest by.
    EXPECT_EQ(group->pendingChildCount(), 199);
    EXPECT_EQ(log.messages()[150].item, nullptr);
    const int laidOut = log.listView()->visibleRowCount();
    // The rows not yet made take their place in the layout all the same: 200 results and the
    // group's own row make 201, so the scroll bar is right from the start.
    EXPECT_EQ(laidOut, 201);

    log.fileLinesChanged(Path("/w/a.c"), 1, 2);
    QString tip;
    ASSERT_TRUE(log.marginTip(Path("/w/a.c"), 12, tip));
    EXPECT_EQ(tip, "hit 10");
    EXPECT_EQ(group->pendingChildCount(), 199);

    QSignalSpy locations(&log, &BuildLog::locateBookmark);
    log.locateMessage(150);
    ASSERT_EQ(locations.count(), 1);
    EXPECT_EQ(locations.at(0).at(0).value<Bookmark>().line(), 153);
    BuildLogItem *row = log.messages()[150].item;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), "hit 151");
    EXPECT_EQ(log.listView()->selectedItem(), row);
    // The row keeps the line at which the result was found. Edits are added in when it is located,
    // which gave 153, and are not written back into the bookmark.
    EXPECT_EQ(row->bookmark().line(), 151);
    EXPECT_EQ(row->findCount(), 1);
    // The new row takes over the place that was already counted for it, so the number of rows laid
    // out does not change.
    EXPECT_EQ(log.listView()->visibleRowCount(), laidOut);
    log.locateNext();
    ASSERT_EQ(locations.count(), 2);
    EXPECT_EQ(locations.at(1).at(0).value<Bookmark>().title(), "hit 152");

    log.copyAll();
    const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
    // One line for the group and 200 for its results, most of which had no row until now. Each
    // result is indented by two spaces, as a child of the group.
    ASSERT_EQ(copied.size(), 201);
    EXPECT_EQ(copied.at(1), "  hit 1");
    EXPECT_EQ(copied.last(), "  hit 200");
}

// A search's found lines past the blocks they are kept in (a thousand
// records, 64 KiB of text, the first chunks of memory) read back, locate
// and make their rows as the first ones do, with ordinary messages between
// the files; a cleared log gives their memory back and the next search is
// kept as the first was.
TEST_F(BuildLogTest, FoundLinesPastTheirBlocksAreKeptAndClearingGivesTheirMemoryBack)
{
    const int flags = BuildLogItem::FixedFont | BuildLogItem::RowOnDemand;
    // The figure covers the whole process, so the test works with the difference from this
    // starting value and does not expect zero.
    const size_t mappedBefore = BulkArena::totalMappedBytes();
    const auto title = [](int file, int line) {
        return QString("f%1 line %2 ").arg(file).arg(line) + QString(90, QLatin1Char('x'));
    };
    // Mimics a search over several files, with one group for each file and an ordinary note after
    // it. The notes break up the runs of found lines, so indexes have to be right across the two
    // kinds of record.
    const auto search = [&](int files, int lines) {
        for (int file = 0; file < files; ++file) {
            const QString path = QString("/w/f%1.c").arg(file);
            BuildLogItem *group = log.beginGroup(nullptr, path, 0x200100);
            for (int line = 1; line <= lines; ++line) {
                const QString text = title(file, line);
                // Odd lines go in as ASCII bytes and even ones as ordinary strings, so the two
                // forms alternate within one group and must read back alike.
                if (line % 2)
                    log.addFoundAsciiLine(group, path, line, 4, 4, text.toLatin1(), flags, 3, 4);
                else
                    log.addFoundLine(group, path, line, 4, 4, text, flags, 3, 4);
            }
            log.endGroup(group, QString(), "%1 matches");
            log.addMessage(QString("after f%1").arg(file), Bookmark::Note);
        }
    };
    search(3, 1500);
    // Per file: its lines and the message after them (the group's first
    // line has its row made, to measure the others by).
    ASSERT_EQ(log.messageCount(), 3 * 1501);
    EXPECT_GT(BulkArena::totalMappedBytes(), mappedBefore + 3 * 1500 * 100);
    const auto messageOf = [](int file, int line) { return file * 1501 + line - 1; };
    for (const int file : { 0, 1, 2 }) {
        // Lines from both ends and the middle, with 1024 and 1025 as neighbours past the first
        // thousand records, where a mistake at the edge of a block would show.
        for (const int line : { 1, 2, 700, 1024, 1025, 1500 }) {
            const int index = messageOf(file, line);
            const Bookmark b = log.messageBookmark(index);
            EXPECT_EQ(b.title(), title(file, line)) << index;
            EXPECT_EQ(b.line(), line) << index;
            EXPECT_EQ(b.location(), QString("/w/f%1.c").arg(file)) << index;
            EXPECT_EQ(log.messageSeverity(index), Bookmark::FindResult) << index;
        }
        EXPECT_EQ(log.messageTitle(messageOf(file, 1501)), QString("after f%1").arg(file));
        EXPECT_EQ(log.messageSeverity(messageOf(file, 1501)), Bookmark::Note);
    }
    // Lines inserted above line 1000 of the middle file move its later
    // results on; the row located is made with its text and highlight.
    log.fileLinesChanged(Path("/w/f1.c"), 1000, 7);
    QSignalSpy locations(&log, &BuildLog::locateBookmark);
    log.locateMessage(messageOf(1, 1300));
    ASSERT_EQ(locations.count(), 1);
    EXPECT_EQ(locations.at(0).at(0).value<Bookmark>().line(), 1307);
    EXPECT_EQ(locations.at(0).at(0).value<Bookmark>().title(), title(1, 1300));
    BuildLogItem *row = log.messages()[size_t(messageOf(1, 1300))].item;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), title(1, 1300));
    // The highlight was given as start 3 and length 4 when the line was added, and must survive
    // until the row is made.
    EXPECT_EQ(row->m_highlightStart, 3);
    EXPECT_EQ(row->m_highlightLength, 4);
    EXPECT_EQ(log.listView()->selectedItem(), row);
    // The next result from the last of a file is the next file's first,
    // past the note between them.
    log.locateMessage(messageOf(1, 1500));
    log.locateNext();
    ASSERT_EQ(locations.count(), 3);
    EXPECT_EQ(locations.at(2).at(0).value<Bookmark>().title(), title(2, 1));
    log.locatePrevious();
    QString tip;
    ASSERT_TRUE(log.marginTip(Path("/w/f1.c"), 1507, tip));
    EXPECT_EQ(tip, title(1, 1500));

    log.clear();
    // Clearing gives back exactly what the searches mapped, not merely part of it, and does so at
    // once, while the log itself lives on.
    EXPECT_EQ(BulkArena::totalMappedBytes(), mappedBefore);
    EXPECT_EQ(log.messageCount(), 0);
    // A single file of 2000 lines, again more than a thousand records, shows that storage starts
    // afresh after a clear.
    search(1, 2000);
    ASSERT_EQ(log.messageCount(), 2001);
    EXPECT_EQ(log.messageBookmark(1999).title(), title(0, 2000));
    log.locateMessage(1024);
    EXPECT_EQ(locations.last().at(0).value<Bookmark>().line(), 1025);
    EXPECT_EQ(log.messages()[1024].item->text(0), title(0, 1025));
}

// Found lines of one group that come with different row flags make their
// rows with their own flags, in their order.
TEST_F(BuildLogTest, FoundLinesOfOneGroupKeepTheirOwnRowFlags)
{
    const int plain = BuildLogItem::FixedFont | BuildLogItem::RowOnDemand;
    const int bold = plain | BuildLogItem::Bold;
    // This group takes one line of each flag kind, so the rows needed for measuring are made here.
    // The group below can then keep all six of its lines pending, which is the state the test is
    // about.
    BuildLogItem *measured = log.beginGroup(nullptr, "/w/a.c", 0x200100);
    log.addFoundAsciiLine(measured, "/w/a.c", 1, 1, 1, "a", plain, 0, 1);
    log.addFoundAsciiLine(measured, "/w/a.c", 2, 1, 1, "b", bold, 0, 1);
    log.endGroup(measured, QString(), "%1 matches");
    BuildLogItem *group = log.beginGroup(nullptr, "/w/b.c", 0x200100);
    for (int line = 1; line <= 6; ++line) {
        log.addFoundAsciiLine(group, "/w/b.c", line, 1, 1, QByteArray::number(line),
                              line % 2 ? plain : bold, 0, 1);
    }
    log.endGroup(group, QString(), "%1 matches");
    ASSERT_EQ(group->pendingChildCount(), 6);
    // Opening the group needs its rows, so the pending lines are turned into items at this point.
    group->setOpen(true);
    int line = 1;
    for (Q3ListViewItem *row = group->firstChild(); row; row = row->nextSibling(), ++line) {
        auto *item = dynamic_cast<BuildLogItem *>(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QString::number(line));
        // Odd lines were added plain and even ones bold, so a row made with its neighbour's flags
        // fails here.
        EXPECT_EQ(bool(item->flags() & BuildLogItem::Bold), line % 2 == 0) << line;
    }
    // The counter starts at 1 and moves on once for each row, so ending at 7 means that six rows
    // were seen, none missing and none twice.
    EXPECT_EQ(line, 7);
}

// A found line kept as its place and text gives what a full bookmark
// added as a result gives: the same record, row, located line after edits,
// margin tip and copy, for texts that UTF-8 carries and one it cannot (a
// lone surrogate, kept whole); an ASCII text given as its bytes, the same.
struct FoundLineCase
{
    const char *name;
    QString title;
};

// Supplies the clock; the logs are made in the test body because three of them are compared.
class BuildLogFoundLines : public ::testing::TestWithParam<FoundLineCase>
{
protected:
    ManualClock clock;
};

TEST_P(BuildLogFoundLines, KeptAsTextGiveWhatTheirBookmarksGive)
{
    const QString title = GetParam().title;
    BuildLog found(nullptr, "found");
    BuildLog whole(nullptr, "whole");
    BuildLog ascii(nullptr, "ascii");
    // True for an empty title as well, since no character breaks the condition, so the "Empty"
    // case also goes through the ASCII route.
    const bool isAscii = std::all_of(title.begin(), title.end(), [](QChar c) { return c.unicode() < 0x80; });
    const int flags = BuildLogItem::FixedFont | BuildLogItem::RowOnDemand;
    for (BuildLog *log : {&found, &whole, &ascii}) {
        // Two files with 40 lines each give 80 records: 0 to 39 for a.c and 40 to 79 for b.c.
        for (const QString file : {QStringLiteral("/w/a.c"), QStringLiteral("/w/b.c")}) {
            BuildLogItem *group = log->beginGroup(nullptr, file, 0x200100);
            for (int line = 1; line <= 40; ++line) {
                const QString text = title + QString::number(line);
                if (log == &found) {
                    log->addFoundLine(group, file, line, 3, 2, text, flags, 1, 2);
                } else if (log == &ascii) {
                    // For texts beyond ASCII this log gets its groups but no lines, and the checks
                    // on it further down are skipped.
                    if (isAscii)
                        log->addFoundAsciiLine(group, file, line, 3, 2, text.toLatin1(), flags, 1, 2);
                } else {
                    // Built by hand to match what the short form is given: column 3, and 2 as the
                    // first extra value. That value has no place in the constructor and is set
                    // separately.
                    Bookmark bookmark(file, line, 3, text, Bookmark::FindResult);
                    bookmark.setFirstExtra(2);
                    log->addResult(group, bookmark, flags, 1, 2);
                }
            }
            log->endGroup(group, QString(), "%1 matches");
        }
    }
    ASSERT_EQ(found.messageCount(), 80);
    ASSERT_EQ(whole.messageCount(), 80);
    if (isAscii) {
        ASSERT_EQ(ascii.messageCount(), 80);
        for (int i = 0; i < 80; ++i) {
            const Bookmark a = ascii.messageBookmark(i);
            EXPECT_EQ(a.title(), whole.messageBookmark(i).title()) << i;
            EXPECT_EQ(a.line(), whole.messageBookmark(i).line()) << i;
            EXPECT_EQ(a.location(), whole.messageBookmark(i).location()) << i;
        }
        ascii.copyAll();
        // The text is taken off the clipboard before the other log is copied, as the second copy
        // replaces the first.
        const QString asciiCopy = QGuiApplication::clipboard()->text();
        whole.copyAll();
        EXPECT_EQ(asciiCopy, QGuiApplication::clipboard()->text());
    }
    for (int i = 0; i < 80; ++i) {
        const Bookmark a = found.messageBookmark(i);
        const Bookmark b = whole.messageBookmark(i);
        EXPECT_EQ(a.location(), b.location()) << i;
        EXPECT_EQ(a.line(), b.line()) << i;
        EXPECT_EQ(a.column(), b.column()) << i;
        EXPECT_EQ(a.title(), b.title()) << i;
        EXPECT_EQ(a.severity(), Bookmark::FindResult) << i;
        EXPECT_EQ(a.firstExtra(), 2) << i;
        EXPECT_EQ(found.messageSeverity(i), whole.messageSeverity(i)) << i;
        EXPECT_EQ(found.messageTitle(i), a.title()) << i;
    }
    // Lines inserted above line 10 of b.c move its results on.
    QSignalSpy foundPlaces(&found, &BuildLog::locateBookmark);
    QSignalSpy wholePlaces(&whole, &BuildLog::locateBookmark);
    // Both logs go through the same edit and the same three steps, so their signals can be
    // compared one by one.
    for (BuildLog *log : {&found, &whole}) {
        log->fileLinesChanged(Path("/w/b.c"), 10, 5);
        log->locateMessage(65);
        log->locateNext();
        log->locatePrevious();
    }
    ASSERT_EQ(foundPlaces.count(), 3);
    ASSERT_EQ(wholePlaces.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const Bookmark a = foundPlaces.at(i).at(0).value<Bookmark>();
        const Bookmark b = wholePlaces.at(i).at(0).value<Bookmark>();
        EXPECT_EQ(a.location(), b.location()) << i;
        EXPECT_EQ(a.line(), b.line()) << i;
        EXPECT_EQ(a.title(), b.title()) << i;
    }
    // Record 65 is the 26th line of b.c, as 65 - 40 + 1 = 26. Five lines inserted above it move it
    // to 31.
    EXPECT_EQ(foundPlaces.at(0).at(0).value<Bookmark>().line(), 31);
    QString foundTip, wholeTip;
    ASSERT_TRUE(found.marginTip(Path("/w/b.c"), 31, foundTip));
    ASSERT_TRUE(whole.marginTip(Path("/w/b.c"), 31, wholeTip));
    EXPECT_EQ(foundTip, wholeTip);
    EXPECT_EQ(foundTip, title + "26");
    BuildLogItem *row = found.messageItem(65);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), title + "26");
    // As with other rows made on demand, the bookmark in the row holds the line as found, 26,
    // while the tip and the signal use 31.
    EXPECT_EQ(row->bookmark().line(), 26);
    EXPECT_EQ(row->findCount(), 1);
    // Double-clicking the made row goes where locating it went.
    found.taskDoubleClicked(row);
    ASSERT_EQ(foundPlaces.count(), 4);
    EXPECT_EQ(foundPlaces.at(3).at(0).value<Bookmark>().line(), 31);
    found.copyAll();
    const QString foundCopy = QGuiApplication::clipboard()->text();
    whole.copyAll();
    EXPECT_EQ(foundCopy, QGuiApplication::clipboard()->text());
    EXPECT_TRUE(foundCopy.contains("  " + title + "40"));
    found.clear();
    EXPECT_EQ(found.messageCount(), 0);
    EXPECT_TRUE(found.messageBookmarks().isEmpty());
}

// The emoji takes two QChars that form a valid surrogate pair, so it passes through UTF-8 whole;
// the single surrogate in the next case has no such partner. The name field again supplies the
// test's name.
INSTANTIATE_TEST_SUITE_P(Texts, BuildLogFoundLines,
    ::testing::Values(FoundLineCase { "Ascii", QStringLiteral("size_t n = ") },
        FoundLineCase { "Accented", QString::fromUtf8("caf\xc3\xa9 \xe2\x86\x92 ") },
        FoundLineCase { "BeyondTheBasicPlane", QString::fromUtf8("emoji \xf0\x9f\x98\x80 ") },
        FoundLineCase { "LoneSurrogate", QStringLiteral("bad ") + QChar(0xD800) + QStringLiteral(" ") },
        FoundLineCase { "Empty", QString() }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- clipboard and drag ----

TEST_F(BuildLogTest, CopyAllIndentsByDepth)
{
    // Three levels deep, so the indent can be seen to grow by two spaces for each level. Lines are
    // joined by newlines, with none after the last.
    log.beginGroup("top", 0);
    log.beginGroup("middle", 0);
    log.addMessage("bottom");
    log.endGroup();
    log.endGroup();
    log.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "top\n  middle\n    bottom");
    log.clear();
    log.copyAll();
    // Copying an empty log still replaces the clipboard's contents, so the text copied before does
    // not linger.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(BuildLogTest, OnlyLocatedResultsStartADrag)
{
    BuildLogItem *plainGroup = log.beginGroup("plain", 0);
    log.addMessage("just text");
    log.endGroup();
    // Dragging works on the selected row. This one has no file behind it, so a null pointer is
    // returned and no drag begins.
    log.listView()->setSelected(plainGroup, true);
    EXPECT_EQ(log.listView()->dragObject(), nullptr);

    BuildLogItem *warning
        = log.addResult(located("/w/a.c", 7, Bookmark::Warning, "unused variable"), 0);
    log.listView()->setSelected(warning, true);
    // The caller takes ownership of the returned object when no drag is run, hence the smart
    // pointer.
    std::unique_ptr<QMimeData> data(log.listView()->dragObject());
    ASSERT_NE(data, nullptr);
    // The data carries two forms of the same place: a file address that other programs understand
    // and an encoded bookmark that also keeps the line.
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile(), "/w/a.c");
    Bookmark dropped;
    ASSERT_TRUE(BookmarkDragObject::decode(data.get(), dropped));
    EXPECT_EQ(dropped.location(), "/w/a.c");
    EXPECT_EQ(dropped.line(), 7);

    log.copy();
    // Copying takes the selected row alone, so the group above it is absent, in contrast to
    // copying everything.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "unused variable");
}

// ---- cards ----

struct CardTimeCase
{
    const char *name;
    qint64 ms;
    // Used for both the total and the number done, so the group ends with its work complete.
    int files;
    const char *counts;
    // An empty text means that no rate is to be shown.
    const char *rate;
    quint32 unit = BuildLogItem::UnitFiles;
};

class CardTimes : public ::testing::TestWithParam<CardTimeCase>
{
};

// A completed card shows its elapsed time, and a rate only from a time long
// enough to mean something: a few files loaded in a few milliseconds have no
// rate worth reading, and a rate that would round to none reads best as the
// time each file took.
TEST_P(CardTimes, CompletedGroupShowsItsTimeAndAMeaningfulRate)
{
    // Made before the log, so that the group's start and end are both read from it and the time
    // between them is exactly the case's value.
    ManualClock clock;
    BuildLog log;
    BuildLogItem *group = log.beginGroup("Loading", BuildLogItem::Timed | GetParam().unit);
    group->setTotal(GetParam().files);
    group->setDone(GetParam().files);
    clock.advance(GetParam().ms);
    log.endGroup();
    EXPECT_EQ(group->countsLine(), GetParam().counts);
    EXPECT_EQ(group->detailText(), GetParam().rate);
}

// Times are cut to tenths, not rounded: 3456 ms reads 3.4s. Longer ones lose the tenths, then read
// as minutes and seconds: 3723 s is 62:03s. A rate needs at least 1000 ms. It is rounded, so 3
// files in 5.99 s, about 0.501 a second, read "1 files/s"; in 6.01 s, about 0.499, they would read
// 0, and the time for one file is given instead, 2.0s. Bytes have no such second form and show
// nothing.
INSTANTIATE_TEST_SUITE_P(Times, CardTimes,
    ::testing::Values(CardTimeCase { "NoTimeAtAll", 0, 4, "4 files in 0.0s", "" },
        CardTimeCase { "OneTick", 1, 4, "4 files in 0.0s", "" },
        CardTimeCase { "TenthOfASecond", 100, 400, "400 files in 0.1s", "" },
        CardTimeCase { "UnderOneSecond", 250, 3, "3 files in 0.2s", "" },
        CardTimeCase { "JustUnderASecond", 999, 4000, "4000 files in 0.9s", "" },
        CardTimeCase { "OneSecond", 1000, 4000, "4000 files in 1.0s", "4000 files/s" },
        CardTimeCase { "Seconds", 2500, 50, "50 files in 2.5s", "20 files/s" },
        CardTimeCase { "Tenths", 3456, 3, "3 files in 3.4s", "1 files/s" },
        CardTimeCase { "RoundsUpToOne", 5990, 3, "3 files in 5.9s", "1 files/s" },
        CardTimeCase { "RoundsDownToNone", 6010, 3, "3 files in 6.0s", "2.0s per file" },
        CardTimeCase { "OneASecond", 4000, 4, "4 files in 4.0s", "1 files/s" },
        CardTimeCase { "WholeSeconds", 42000, 84, "84 files in 42s", "2 files/s" },
        CardTimeCase { "Minutes", 75000, 150, "150 files in 1:15s", "2 files/s" },
        CardTimeCase { "Hour", 3723000, 3, "3 files in 62:03s", "20:41s per file" },
        CardTimeCase { "SlowTargets", 5000, 2, "2 targets in 5.0s", "2.5s per target", BuildLogItem::UnitTargets },
        CardTimeCase { "SlowBytes", 3723000, 3, "3 bytes in 62:03s", "", BuildLogItem::UnitBytes }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BuildLogTest, CompletedCardShowsCountsAndRate)
{
    BuildLogItem *group = log.beginGroup("Building", BuildLogItem::Timed | BuildLogItem::UnitFiles);
    group->setTotal(3);
    group->setDone(3);
    // The clock moves while the group is open. The result, 3 files in 3.456 s, is about 0.87 a
    // second and rounds to 1.
    clock.advance(3456);
    log.endGroup();
    EXPECT_EQ(group->countsLine(), "3 files in 3.4s");
    EXPECT_EQ(group->detailText(), "1 files/s");
    EXPECT_EQ(group->resultBadgeText(), "OK");
    EXPECT_EQ(group->cardIcon(), taskDonePixmap());

    // Without units and a single step there is no counts line.
    BuildLogItem *single = log.beginGroup("One", BuildLogItem::Timed);
    single->setTotal(1);
    log.endGroup();
    EXPECT_TRUE(single->countsLine().isEmpty());
}

TEST_F(BuildLogTest, RunningCardEstimatesTheRemainingTime)
{
    BuildLogItem *group = log.beginGroup("Loading", BuildLogItem::Timed);
    // Before a total is known and any statistics are taken, the card counts as waiting, although
    // its group has already begun.
    EXPECT_EQ(group->statusLine(), "Pending");
    group->setTotal(10);
    group->setDone(0);
    clock.advance(2000);
    // The clock alone does not refresh a card; this call works the figures out anew. With none of
    // 10 steps done after 2 s, the estimate is 20s, as if each step took the 2 s spent so far.
    log.updateGroupStatistics(group);
    EXPECT_EQ(group->timeText(), "20s");
    EXPECT_EQ(group->countsLine(), "0 of 10, ETA 20s");
    EXPECT_EQ(group->statusLine(), "Working");
}

TEST_F(BuildLogTest, TerminatedOnlyEndsARunningGroup)
{
    BuildLogItem *running = log.beginGroup("Building", BuildLogItem::Timed);
    log.endGroup();
    BuildLogItem *again = log.beginGroup("Rebuilding", BuildLogItem::Timed);
    // The group is still running, so this call completes it with a status of its own. The badge
    // then shows three middle dots where a finished group would show "OK".
    log.terminated(again);
    EXPECT_TRUE(again->isCompleted());
    EXPECT_EQ(again->statusText(), "Terminated");
    EXPECT_EQ(again->statusLine(), "Terminated");
    EXPECT_EQ(again->resultBadgeText(), QString(3, QChar(0x00B7)));
    EXPECT_EQ(again->cardIcon(), taskFailedPixmap());

    const QString before = running->statusText();
    // This group ended normally earlier on, so the call must leave its status text alone and not
    // set the flag.
    log.terminated(running);
    EXPECT_EQ(running->statusText(), before);
    EXPECT_FALSE(running->flags() & BuildLogItem::Terminated);
}

// Being a card takes a group at the top level here: the child asks for a time and still is none,
// and the flat row stands at the top level but was added as plain.
TEST_F(BuildLogTest, PlainMessagesAreNeverCards)
{
    BuildLogItem *group = log.beginGroup("group", 0);
    BuildLogItem *child = log.addMessage("child", BuildLogItem::Timed);
    log.endGroup();
    BuildLogItem *flat = log.addMessage("flat", BuildLogItem::PlainRow);
    EXPECT_TRUE(group->isCard());
    EXPECT_FALSE(child->isCard());
    EXPECT_FALSE(flat->isCard());
    const int fontHeight = log.listView()->fontMetrics().height();
    // The height is worked out by this call, so it has to come before the height is read. A card
    // has room for two lines of text and 8 pixels besides.
    group->setup();
    EXPECT_EQ(group->height(), 2 * fontHeight + 8);
}

TEST_F(BuildLogTest, SuccessLineCarriesItsStartAndSteps)
{
    // Taken before the clock moves on, so the line is added 4 seconds after the start it is given.
    // Its 8 steps over 4.0s yield "2 projects/s", though no group was ever open.
    const QDateTime start = clock.now();
    clock.advance(4000);
    BuildLogItem *item = log.addSuccess(
        "Ready", BuildLogItem::Timed | BuildLogItem::UnitProjects | BuildLogItem::GreenFill, start, 8);
    EXPECT_TRUE(item->isCompleted());
    EXPECT_EQ(item->total(), 8);
    EXPECT_EQ(item->timeText(), "4.0s");
    EXPECT_EQ(item->detailText(), "2 projects/s");
    ZorvanLinearGradient::Fill fill = 0;
    // The fill is handed back through the pointer, so one call yields both the badge's text and
    // its colouring.
    EXPECT_EQ(item->resultBadgeText(&fill), "OK");
    EXPECT_EQ(fill, 0x0F2A);
    ASSERT_NE(item->gradient(), nullptr);
}

// ---- lines kept without rows ----

namespace {

// One step of a sweep under a group: a line begun (under the group or an
// earlier line), a line ended, a row added to the group itself, or the
// group opened by the user.
struct SweepStep
{
    // Begins are numbered from 0 in the order they occur, with the other kinds of step left out of
    // the count. Parent and line refer to these numbers and not to positions in the list of steps.
    enum Kind { Begin, End, Row, Open } kind;
    const char *text = ""; // Begin, Row
    int parent = -1; // Begin: an earlier Begin's number, or -1 for the group
    int flags = 0; // Begin, Row
    int line = -1; // End: the Begin's number
};

struct SweepCase
{
    const char *name;
    std::vector<SweepStep> steps;
};

// A row as shown and as the log's records see it.
QStringList rowsBelow(Q3ListViewItem *group)
{
    QStringList rows;
    // The iterator goes through the tree in the order shown and would run on past the group into
    // whatever follows it. The first row no deeper than the group marks its end.
    for (Q3ListViewItemIterator it(group->firstChild()); *it; ++it) {
        auto *row = dynamic_cast<BuildLogItem *>(*it);
        if (!row || row->depth() <= group->depth())
            break;
        // All nine texts are filled in by one call, so a percent sign in a row's text is not
        // mistaken for a place to fill. The picture is compared by its cache key, which is equal
        // for copies of the same pixmap.
        rows << QStringLiteral("%1%2 | %3 | %4 | %5 | %6 | %7 | %8 | %9")
                    .arg(QString((row->depth() - group->depth()) * 2, QLatin1Char(' ')),
                        row->text(0), row->statusText(), row->timeText(),
                        row->startTime().toString(Qt::ISODateWithMs), QString::number(row->rtti()),
                        QString::number(row->flags(), 16), row->isCompleted() ? "done" : "open",
                        QString::number(row->pixmap(0) ? row->pixmap(0)->cacheKey() : 0));
    }
    return rows;
}

// Runs the sweep with rows made at once (kept false) or kept as lines; the
// clock moves 300 ms after every step.
BuildLogItem *runSweep(BuildLog &log, ManualClock &clock, const SweepCase &sweep, bool kept)
{
    // Puts a row in front of the group, so that neither the group nor its records start at
    // position 0.
    log.addMessage("before the sweep", Bookmark::Note);
    // The group stays running: its status line reads its last row.
    BuildLogItem *group = log.beginGroup("Sweeping", BuildLogItem::Timed);
    // Both lists are indexed by the number of a Begin. Only one is of use in a given run, but the
    // other gets a placeholder too, so that the numbers stay in step.
    std::vector<int> lines;
    std::vector<BuildLogItem *> rows;
    for (const SweepStep &step : sweep.steps) {
        switch (step.kind) {
        case SweepStep::Begin:
            if (kept) {
                // The parent's number in the script is turned into the handle the group gave out
                // for it, with -1 for the group itself.
                lines.push_back(group->beginKeptGroup(
                    step.parent < 0 ? -1 : lines[size_t(step.parent)], step.text, step.flags));
                rows.push_back(nullptr);
            } else {
                // When rows are made at once, the parent is chosen by making it the current group
                // first, since the short form of beginning a group nests under whatever is
                // current.
                log.setGroupItem(step.parent < 0 ? group : rows[size_t(step.parent)]);
                rows.push_back(log.beginGroup(step.text, step.flags));
                lines.push_back(-1);
            }
            break;
        case SweepStep::End:
            if (kept)
                group->endKeptGroup(lines[size_t(step.line)]);
            else
                log.endGroup(rows[size_t(step.line)], QString(), QString());
            break;
        case SweepStep::Row:
            // Names the group as the parent, so the row goes directly under it even while a line
            // or a nested group is still running.
            log.addMessage(0, group, step.text, step.flags);
            break;
        case SweepStep::Open:
            group->setOpen(true);
            break;
        }
        // Moving the clock by the same amount after each step gives the rows distinct start times,
        // so rows out of order or with a wrong time are noticed.
        clock.advance(300);
    }
    // Leaves no current group behind, so that what a test adds next does not land under the sweep.
    log.setGroupItem(nullptr);
    return group;
}

class KeptSweeps : public ::testing::TestWithParam<SweepCase>
{
protected:
    ManualClock clock;
    BuildLog made { nullptr, "made" };
    BuildLog kept { nullptr, "kept" };
};

} // namespace

// Opening the group shows the same rows, in the same order and state, as
// making them at once would have.
TEST_P(KeptSweeps, OpeningTheGroupShowsTheRowsMadeAtOnce)
{
    const QDateTime start = clock.now();
    BuildLogItem *madeGroup = runSweep(made, clock, GetParam(), false);
    // Wound back to where the first run began, so both runs give equal start times. The rows are
    // compared with their times to the millisecond.
    clock.current = start;
    BuildLogItem *keptGroup = runSweep(kept, clock, GetParam(), true);

    // Closed, the group counts and reads its lines as rows.
    EXPECT_EQ(keptGroup->rowCount(), madeGroup->childCount());
    EXPECT_EQ(keptGroup->statusLine(), madeGroup->statusLine());
    EXPECT_EQ(keptGroup->isExpandable() || keptGroup->childCount() > 0,
        madeGroup->childCount() > 0);
    // Both transcripts are flushed before being compared, so lines still waiting in one of them do
    // not look like a difference.
    made.outputLog()->flush();
    kept.outputLog()->flush();
    EXPECT_EQ(kept.outputLog()->text(), made.outputLog()->text());

    keptGroup->setOpen(true);
    madeGroup->setOpen(true);
    // Opening uses the kept lines up: they become rows and are no longer held beside them.
    EXPECT_FALSE(keptGroup->hasKeptLines());
    // Guards against two empty lists being taken for agreement.
    ASSERT_FALSE(rowsBelow(madeGroup).isEmpty());
    EXPECT_EQ(rowsBelow(keptGroup), rowsBelow(madeGroup));
    EXPECT_EQ(keptGroup->childCount(), madeGroup->childCount());
    EXPECT_EQ(kept.messageCount(), made.messageCount());
}

// Copying the whole log makes the rows the copy needs.
TEST_P(KeptSweeps, CopyAllReadsTheKeptLines)
{
    runSweep(made, clock, GetParam(), false);
    made.copyAll();
    // Fetched before the second log is copied, since there is only one clipboard.
    const QString expected = QGuiApplication::clipboard()->text();
    runSweep(kept, clock, GetParam(), true);
    kept.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

INSTANTIATE_TEST_SUITE_P(BuildLog, KeptSweeps,
    ::testing::Values(
        SweepCase { "ProbesWithTheirUpdatesThenTheEndRow",
            { { SweepStep::Begin, "Probing a.c", -1, BuildLogItem::Timed },
                { SweepStep::Begin, "Updating a.c", 0 }, { SweepStep::End, "", -1, 0, 1 },
                { SweepStep::End, "", -1, 0, 0 },
                { SweepStep::Begin, "Probing b.c", -1, BuildLogItem::Timed },
                { SweepStep::Begin, "Updating b.c", 2 }, { SweepStep::End, "", -1, 0, 3 },
                { SweepStep::End, "", -1, 0, 2 },
                { SweepStep::Row, "All up to date", -1,
                    BuildLogItem::Timed | BuildLogItem::GreenFill | BuildLogItem::CompletedAtOnce } } },
        SweepCase { "RowsBetweenLinesKeepTheirPlace",
            { { SweepStep::Row, "first row" }, { SweepStep::Begin, "line one" },
                { SweepStep::End, "", -1, 0, 0 }, { SweepStep::Begin, "line two" },
                { SweepStep::Row, "a row while line two runs", -1, Bookmark::Warning },
                { SweepStep::End, "", -1, 0, 1 }, { SweepStep::Begin, "line three" },
                { SweepStep::Begin, "under three", 2 }, { SweepStep::Row, "last row" } } },
        SweepCase { "OpenedMidwayMakesLaterLinesAtOnce",
            { { SweepStep::Begin, "kept", -1, BuildLogItem::Timed },
                { SweepStep::Begin, "kept below", 0 }, { SweepStep::Open },
                { SweepStep::Begin, "second below", 0 }, { SweepStep::End, "", -1, 0, 2 },
                { SweepStep::End, "", -1, 0, 1 }, { SweepStep::End, "", -1, 0, 0 },
                { SweepStep::Begin, "made", -1, BuildLogItem::Timed },
                { SweepStep::End, "", -1, 0, 3 } } },
        SweepCase { "UnfinishedLinesStayRunning",
            { { SweepStep::Begin, "never ends", -1, BuildLogItem::Timed },
                { SweepStep::Begin, "nor this", 0 } } }),
    [](const ::testing::TestParamInfo<SweepCase> &info) { return std::string(info.param.name); });

TEST_F(BuildLogTest, ClearingTheLogDropsLinesNotYetShown)
{
    BuildLogItem *group = log.beginGroup("Sweeping", 0);
    log.endGroup();
    for (int i = 0; i < 100; ++i)
        group->endKeptGroup(group->beginKeptGroup(-1, QStringLiteral("line %1").arg(i), 0));
    EXPECT_TRUE(group->hasKeptLines());
    // Kept lines can be added to a group that has already ended. All 100 are counted as rows,
    // while the group has no child items at all.
    EXPECT_EQ(group->rowCount(), 100);
    EXPECT_EQ(group->childCount(), 0);
    // The group still holds lines without rows when it is removed, so these have to go with it.
    // The empty copy that follows shows that none of them is left.
    log.clear();
    EXPECT_EQ(log.listView()->firstChild(), nullptr);
    log.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");

    // The log fills again as before; lines out of range are read as none.
    BuildLogItem *again = log.beginGroup("Sweeping again", 0);
    log.endGroup();
    const int line = again->beginKeptGroup(7, "parent out of range goes under the group", 0);
    again->endKeptGroup(line);
    again->endKeptGroup(line + 5);
    again->endKeptGroup(-1);
    log.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        "Sweeping again\n  parent out of range goes under the group");
}

// Without a test clock the log reads the local time, sharing a reading
// between lines logged within a millisecond of each other.
TEST(BuildLogClockReadings, AreCurrentLocalTimeAndNeverGoBack)
{
    // Read before the log's first reading, as the lower limit for all that follow. There is no
    // manual clock in this test, which is what makes the log use the real one.
    const QDateTime before = QDateTime::currentDateTime();
    QDateTime previous = BuildLog::now();
    // Enough readings to have many within one millisecond as well as some across the change to the
    // next. Equal neighbours are allowed, as they share a reading.
    for (int i = 0; i < 10000; ++i) {
        const QDateTime reading = BuildLog::now();
        ASSERT_TRUE(reading.isValid());
        ASSERT_GE(reading, previous);
        previous = reading;
    }
    EXPECT_EQ(previous.timeSpec(), Qt::LocalTime);
    // One millisecond of leeway, because the log may hand out a reading taken up to that long ago,
    // which can lie just before the first time read here.
    EXPECT_GE(previous, before.addMSecs(-1));
    EXPECT_LE(previous, QDateTime::currentDateTime());
}

namespace {

struct ResultWidthCase
{
    const char *name;
    // The order matters: a row may be left unmeasured when an earlier one already made the column
    // wide enough.
    QStringList titles;
};

class ResultColumnWidth : public ::testing::TestWithParam<ResultWidthCase>
{
};

} // namespace

// Result rows in the fixed-width font are measured only when they could
// widen the column; whatever the order and the characters, the column ends
// as wide as every row needs, up to its cap.
TEST_P(ResultColumnWidth, FitsEveryRowUpToTheCap)
{
    BuildLog log(nullptr, "results");
    BuildLogItem *group = log.beginGroup(nullptr, "g", 0x200100);
    std::vector<BuildLogItem *> rows;
    int line = 0;
    for (const QString &title : GetParam().titles)
        rows.push_back(log.addResult(group, located("/w/a.c", ++line, Bookmark::FindResult, title),
                                     BuildLogItem::FixedFont, 0, 1));
    log.endGroup(group);
    BuildLogListView *view = log.listView();
    // Brings the last row into sight before the column's width is read, so that the layout is up
    // to date.
    view->ensureItemVisible(rows.back());
    const int cap = view->fontMetrics().averageCharWidth() * 60;
    for (BuildLogItem *row : rows) {
        // A row needs its own width and one step of indent for each level, with one more step when
        // top-level items show their open and close marks.
        const int needed = row->width(view->fontMetrics(), view, 0)
            + view->treeStepSize() * (row->depth() + (view->rootIsDecorated() ? 1 : 0));
        // Past the cap the column need not follow, so the smaller of the two is asked for. Wider
        // than needed is allowed, as other rows may have widened it.
        EXPECT_GE(view->columnWidth(0), std::min(needed, cap)) << qPrintable(row->text(0));
    }
}

// Results kept without their rows widen the column as their rows are laid
// out, as the rows would.
TEST_P(ResultColumnWidth, FitsEveryRowKeptWithoutItsRowUpToTheCap)
{
    BuildLog log(nullptr, "results");
    BuildLogItem *group = log.beginGroup(nullptr, "g", 0x200100);
    int line = 0;
    // The first row is made to measure the others' height by.
    log.addResult(group, located("/w/a.c", ++line, Bookmark::FindResult, "x"),
                  BuildLogItem::FixedFont | BuildLogItem::RowOnDemand, 0, 1);
    for (const QString &title : GetParam().titles)
        log.addResult(group, located("/w/a.c", ++line, Bookmark::FindResult, title),
                      BuildLogItem::FixedFont | BuildLogItem::RowOnDemand, 0, 1);
    log.endGroup(group);
    BuildLogListView *view = log.listView();
    // The row for "x" is the only one made so far, so the remaining results are pending and their
    // widths can't have been measured from rows.
    ASSERT_EQ(group->pendingChildCount(), int(GetParam().titles.size()));
    view->ensureItemVisible(group);
    // Read once, before the loop touches the rows, so that it is the width the layout arrived at
    // and not one reached by the checks themselves.
    const int width = view->columnWidth(0);
    const int cap = view->fontMetrics().averageCharWidth() * 60;
    for (Q3ListViewItem *row = group->firstChild(); row; row = row->nextSibling()) {
        const int needed = row->width(view->fontMetrics(), view, 0)
            + view->treeStepSize() * (row->depth() + (view->rootIsDecorated() ? 1 : 0));
        EXPECT_GE(width, std::min(needed, cap)) << qPrintable(row->text(0));
    }
}

// The cases vary what could lead to a wrong guess from length alone: rising lengths, the longest
// first, equal lengths with narrow and wide letters, and characters whose width does not follow
// from their number. The 200 letters exceed the cap of 60 average characters.
INSTANTIATE_TEST_SUITE_P(BuildLog, ResultColumnWidth,
    ::testing::Values(
        ResultWidthCase { "LongerAndLonger", { "a", "size_t n;", "size_t length = count;",
            "size_t length_742 = count * stride;" } },
        ResultWidthCase { "LongestFirst", { "size_t length_742 = count * stride;", "size_t n;",
            "size_t length_7 = count * stride;" } },
        ResultWidthCase { "SameLengthNarrowAndWideLetters", { "iiiiiiiiiiiiiiiiiiii",
            "WWWWWWWWWWWWWWWWWWWW", "mmmmmmmmmmmmmmmmmmmm" } },
        // Characters beyond ASCII may come from another font, wider than
        // the fixed one's: such rows are always measured.
        ResultWidthCase { "BeyondAscii", { "size_t n;", QStringLiteral(u"size_t \u00E9\u00E8\u00EA;"),
            QStringLiteral(u"\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57\u6F22\u5B57") } },
        ResultWidthCase { "TabsAndControls", { QStringLiteral("a\tb"), QStringLiteral("x\x01y") } },
        ResultWidthCase { "WiderThanTheCap", { "short", QString(200, QLatin1Char('x')),
            "size_t length = count;" } }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct CardTextCase
{
    const char *name;
    const char *text;
};

class CardText : public ::testing::TestWithParam<CardTextCase>
{
};

} // namespace

// A card's text is drawn whole: the message column is as wide as the card's
// picture and text (up to the room the status column leaves it), so no
// letter runs under the status column. Seen from
// the picture: the last pixels of the message column in the text's band
// hold no ink, and the text left some.
TEST_P(CardText, ShowsWhole)
{
    ManualClock clock;
    BuildLog log(nullptr, "build-log");
    // Given a fixed size and shown, because the test judges real pixels and needs the columns laid
    // out.
    log.resize(900, 300);
    log.show();
    BuildLogItem *card = log.beginGroup(QString::fromUtf8(GetParam().text), BuildLogItem::Timed);
    log.endGroup();
    QCoreApplication::processEvents();
    Q3ListView *list = log.listView();
    const QRect row = list->itemRect(card);
    ASSERT_TRUE(row.isValid());
    const QImage shot = list->viewport()->grab().toImage();
    // Where the status column begins, turned from contents to viewport coordinates by taking off
    // the horizontal scroll position. This is where the card's text must have ended.
    const int edge = list->header()->sectionPos(1) - list->contentsX();
    // Sampled just inside the card's corner, so it is the card's own colour and not the list's.
    // Any pixel that differs from it is counted as ink.
    const QColor background = shot.pixelColor(2, row.top() + 2);
    // Counts ink between two x positions in the upper half of the card, where its first line of
    // text stands. Both ends are held within the picture, so a narrow column can't lead to reading
    // outside it.
    const auto inkBetween = [&](int left, int right) {
        int ink = 0;
        for (int y = row.top() + 2; y < row.top() + row.height() / 2; ++y)
            for (int x = std::max(left, 0); x < std::min(right, shot.width()); ++x)
                if (shot.pixelColor(x, y) != background)
                    ++ink;
        return ink;
    };
    // Without this check, a card that drew nothing at all would pass the next one, which asks for
    // four empty columns of pixels.
    EXPECT_GT(inkBetween(30, edge), 0) << "no text drawn";
    EXPECT_EQ(inkBetween(edge - 4, edge), 0)
        << "\"" << GetParam().text << "\" runs to the status column at " << edge;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CardText,
    ::testing::Values(CardTextCase { "Short", "Build" },
                      CardTextCase { "Long", "Restoring state from previous session" },
                      CardTextCase { "Quoted", "Preparing solution \u2018Blinky\u2019" },
                      CardTextCase { "LongerThanSixtyCharacters",
                          "each undeclared identifier is reported only once for each function it appears in" }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// How a row shapes the log's pages before its least room is asked.
struct LeastRoomCase
{
    const char *name;
    QSizePolicy::Policy transcriptPolicy;
    QSizePolicy::Policy listPolicy;
    // A size made without arguments is invalid and means that the list's minimum is left as it is.
    QSize listMinimum;
    int frameWidth;
    // Whether the transcript's size hint plays a part, so that asking for
    // the least room must load its font.
    bool hintCounts;
};

class LogLeastRoom : public ::testing::TestWithParam<LeastRoomCase>
{
};

} // namespace

// The log's least room is what the stack's layout gives, working every page
// in, and asking for it (as the Output window's group does before its first
// paint) leaves the hidden transcript's fixed-width font unloaded wherever
// the transcript's size hint cannot count.
TEST_P(LogLeastRoom, IsTheStacksAndLoadsTheTranscriptsFontOnlyWhenItsHintCounts)
{
    const LeastRoomCase &row = GetParam();
    ManualClock clock;
    BuildLog log(nullptr, "build-log");
    OutputLog *transcript = log.outputLog();
    // The same policy is used across and down, so the hint counts in both directions or in
    // neither.
    transcript->setSizePolicy(row.transcriptPolicy, row.transcriptPolicy);
    log.listView()->setSizePolicy(row.listPolicy, row.listPolicy);
    if (row.listMinimum.isValid())
        log.listView()->setMinimumSize(row.listMinimum);
    if (row.frameWidth > 0) {
        log.setFrameStyle(QFrame::Box | QFrame::Plain);
        log.setLineWidth(row.frameWidth);
    }
    // Qt sets this attribute when a widget is given a font of its own, so it serves as the sign
    // that the transcript has loaded its fixed-width one. It must still be unset after the
    // preparations above, or the test could not tell who loaded it.
    ASSERT_FALSE(transcript->testAttribute(Qt::WA_SetFont));

    // Has to come before the base class is asked further down. That call bypasses the log's own
    // answer and asks every page for its hint, which may load the font.
    const QSize least = log.minimumSizeHint();
    EXPECT_EQ(transcript->testAttribute(Qt::WA_SetFont), row.hintCounts)
        << "asking the least room loaded the transcript's font: " << row.hintCounts;
    // The layout's own answer, every page's hint asked.
    EXPECT_EQ(least, log.QStackedWidget::minimumSizeHint());
    // After the base class has been asked, the font may be loaded in any of the cases. It is
    // required only where the hint counts.
    EXPECT_TRUE(transcript->testAttribute(Qt::WA_SetFont) || !row.hintCounts);
    // Once the font is there, the answer stays.
    transcript->lineSpacing();
    // With the font loaded, the transcript's hint may change. The answer must not, or the window's
    // least size would jump once the transcript is first used.
    EXPECT_EQ(log.minimumSizeHint(), least);
}

// A policy that allows shrinking, such as Preferred, lets the layout go by the minimum size hint,
// so the transcript's size hint plays no part. Fixed and Minimum do not allow it, so there the
// size hint is the lower limit and its font has to be loaded to know it. The list's policy and the
// frame change the size but not that question.
INSTANTIATE_TEST_SUITE_P(
    Pages, LogLeastRoom,
    ::testing::Values(
        LeastRoomCase { "AsMade", QSizePolicy::Preferred, QSizePolicy::Expanding, QSize(), 0, false },
        LeastRoomCase { "InAFrame", QSizePolicy::Preferred, QSizePolicy::Expanding, QSize(), 3, false },
        LeastRoomCase { "ListWithALeastSize", QSizePolicy::Preferred, QSizePolicy::Expanding,
                        QSize(300, 120), 0, false },
        LeastRoomCase { "ListIgnored", QSizePolicy::Preferred, QSizePolicy::Ignored, QSize(), 0, false },
        LeastRoomCase { "TranscriptFixed", QSizePolicy::Fixed, QSizePolicy::Expanding, QSize(), 0, true },
        LeastRoomCase { "TranscriptAtLeastItsHint", QSizePolicy::Minimum, QSizePolicy::Preferred,
                        QSize(), 2, true }),
    [](const auto &info) { return std::string(info.param.name); });
