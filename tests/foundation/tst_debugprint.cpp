/*
 * Checks the debug print, the console progress bar and the back-off timer. DebugPrintTest sends
 * the process-wide print state to a log file in a temporary folder, and its tests read that file
 * back. The error stream needs a process of its own, so one test starts the program again and
 * DebugPrintChild, skipped in an ordinary run, prints there. The bar runs on a hand-set clock and
 * the first timer test calls the timeout handler directly, so neither has to wait.
 */
#include "foundation/backofftimer.h"
#include "foundation/debugprint.h"
#include "foundation/textprogressbar.h"
#include "foundation/textprogressbar_p.h"

#include "childrole.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the debug print at a fresh file for one test and restores it after.
class DebugPrintTest : public ::testing::Test
{
protected:
    // Destination, name and times are static in DebugPrint and outlive a test. With both times at
    // 0 a print has no time prefix, which the exact comparisons below rely on.
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("debug.log"));
        DebugPrint::resetDestination();
        DebugPrint::setLogName(QFile::encodeName(m_path));
        DebugPrint::setStartTime(0);
        DebugPrint::setLastPrintTime(0);
    }
    void TearDown() override
    {
        DebugPrint::resetDestination();
        DebugPrint::setLogName(QByteArray());
        DebugPrint::setStartTime(0);
        DebugPrint::setLastPrintTime(0);
    }
    QByteArray output()
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(DebugPrintTest, CategoryAndLineEnd)
{
    // The return value counts the message alone: "value 3 of x" is 12 characters, without the
    // prefix "warning: " and the line end that 0x1 adds.
    EXPECT_EQ(debugPrintf("warning", 0x1, "value %d of %s", 3, "x"), 12);
    EXPECT_EQ(debugPrintf(nullptr, 0, "JavaScript: %s", "hi"), 14);
    EXPECT_EQ(output(), "warning: value 3 of x\nJavaScript: hi");
}

TEST_F(DebugPrintTest, EmptyMessageWritesNothingNotEvenThePrefix)
{
    DebugPrint::setStartTime(DebugPrint::tickCount() - 5);
    EXPECT_EQ(debugPrintf("warning", 0x1, "%s", ""), 0);
    EXPECT_EQ(output(), "");
}

TEST_F(DebugPrintTest, LongMessageIsCutButItsLengthReported)
{
    const std::string big(70000, 'a');
    // The full 70000 is returned, as snprintf would, while the file gets 65535 characters.
    EXPECT_EQ(debugPrintf(nullptr, 0, "%s", big.c_str()), 70000);
    EXPECT_EQ(output(), QByteArray(65535, 'a'));
}

TEST_F(DebugPrintTest, TimePrefixForms)
{
    const quint32 now = DebugPrint::tickCount();
    // Setting the start 100 seconds back makes the elapsed time a six-digit number with a leading
    // 1, and it stays so up to 199999 ms, so a slow machine does not break the pattern.
    DebugPrint::setStartTime(now - 100000);
    debugPrintf("error", 0x1, "a");
    DebugPrint::setLastPrintTime(now - 50000);
    debugPrintf("error", 0x1, "b");
    // With the start at 0 the prefix shows the time since the last print alone; 7 ms is padded to
    // four blanks and a 7, and the pattern allows up to 999 ms.
    DebugPrint::setStartTime(0);
    DebugPrint::setLastPrintTime(DebugPrint::tickCount() - 7);
    debugPrintf(nullptr, 0x1, "c");
    EXPECT_GE(DebugPrint::lastPrintTime(), now);
    const QList<QByteArray> lines = output().split('\n');
    ASSERT_GE(lines.size(), 3);
    // [<ms since start>ms] / [<since start>ms <since last, 5 wide>ms] / [<since last>ms]
    EXPECT_TRUE(QString::fromLatin1(lines[0]).contains(QRegularExpression(QStringLiteral("^\\[1\\d{5}ms\\] error: a$"))))
        << lines[0].constData();
    EXPECT_TRUE(QString::fromLatin1(lines[1]).contains(QRegularExpression(QStringLiteral("^\\[1\\d{5}ms \\d{5}ms\\] error: b$"))))
        << lines[1].constData();
    EXPECT_TRUE(QString::fromLatin1(lines[2]).contains(QRegularExpression(QStringLiteral("^\\[ {2,4}\\d{1,3}ms\\] c$"))))
        << lines[2].constData();
}

TEST(DebugPrintChild, PrintToStderr)
{
    if (childrole::role() != QLatin1String("debug-stderr"))
        GTEST_SKIP() << "runs only as a child process";
    DebugPrint::resetDestination();
    DebugPrint::setLogName("stderr");
    debugPrintf("warning", 0x1, "to the error stream");
}

TEST(DebugPrint, StderrDestinationSendsEverythingThere)
{
    QProcess child;
    childrole::start(child, QStringLiteral("DebugPrintChild.PrintToStderr"),
                     QStringLiteral("debug-stderr"), {});
    ASSERT_TRUE(child.waitForFinished(300000));
    EXPECT_TRUE(child.readAllStandardError().contains("warning: to the error stream\n"));
    EXPECT_FALSE(child.readAllStandardOutput().contains("to the error stream"));
}

// ---- the progress bar ----

namespace {

// The bars' clock, set by hand while a test's bar lives.
qint64 clockMs = 0;

// The clock is one global, so just one such bar may live at a time; the destructor passes nullptr
// to take the hand-set clock out again.
class FixedClockBar : public TextProgressBar
{
public:
    FixedClockBar(int width, FILE *out) : TextProgressBar(width, nullptr, out)
    {
        clockMs = 0;
        setTextProgressBarClock([] { return clockMs; });
    }
    ~FixedClockBar() override { setTextProgressBarClock(nullptr); }
};

QByteArray readStream(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, qsizetype(n));
    // A stream open for both needs repositioning between reading and writing. After this rewind
    // the next output overwrites from the start instead of being appended, so later checks compare
    // the end of the text.
    std::rewind(f);
    return data;
}

} // namespace

TEST(TextProgressBar, DrawsOnlyWhenTheBarChangesAndReportsCompletion)
{
    FILE *f = std::tmpfile();
    ASSERT_TRUE(f);
    {
        FixedClockBar bar(80, f);
        bar.setShowElapsedTime(true);
        // A width of 80 leaves 63 cells: 40 of 200 gives 12.6, cut to 12 stars, and 41 of 200
        // gives 12.9 and 20.5 percent, so nothing is redrawn.
        bar.progress(40, 200, QStringLiteral("Copying"), "files");
        const QByteArray first = readStream(f);
        EXPECT_EQ(first, "\rCopying [" + QByteArray(12, '*') + QByteArray(51, '.') + "]  20% ");
        bar.progress(41, 200);
        EXPECT_EQ(readStream(f), first); // still 12 stars and 20 percent

        clockMs = 2500;
        bar.progress(200, 200);
        const QByteArray all = readStream(f);
        const QByteArray clear = "\r" + QByteArray(79, ' ') + "\r";
        EXPECT_TRUE(all.endsWith(clear + "Copying completed in 2.5 seconds (80.0 files/sec)\n"))
            << all.constData();
    }
    std::fclose(f);
}

TEST(TextProgressBar, MessageClearsTheLine)
{
    FILE *f = std::tmpfile();
    ASSERT_TRUE(f);
    {
        FixedClockBar bar(10, f);
        bar.message(QStringLiteral("hello"));
        EXPECT_EQ(readStream(f), "\r" + QByteArray(9, ' ') + "\rhello\n");
        bar.setShowElapsedTime(true);
        bar.progress(0, 1, QStringLiteral("T"));
        clockMs = 20;
        bar.progress(1, 1);
        EXPECT_TRUE(readStream(f).endsWith("T completed in 20.0 milliseconds\n"));
    }
    std::fclose(f);
}

// ---- the back-off timer ----

TEST(BackoffTimer, IntervalsGrowToTheMaximumAndTouchResetsThem)
{
    BackoffTimer timer(100, 1000, 2.0);
    QSignalSpy spy(&timer, &BackoffTimer::timeout);
    EXPECT_FALSE(timer.isActive());
    timer.touch();
    EXPECT_TRUE(timer.isActive());
    QList<int> seen { timer.currentInterval() };
    for (int i = 0; i < 5; ++i) {
        // The handler doubles the interval on each call: 100, 200, 400, 800, and then 1600 is
        // capped to 1000.
        timer.onTimeout();
        seen.append(timer.currentInterval());
    }
    EXPECT_EQ(seen, (QList<int> { 100, 200, 400, 800, 1000, 1000 }));
    EXPECT_EQ(spy.count(), 5);
    timer.touch();
    EXPECT_EQ(timer.currentInterval(), 100);
    timer.touch(false);
    EXPECT_EQ(timer.currentInterval(), 1000);

    BackoffTimer off(100, 1000, 2.0, false);
    off.touch();
    EXPECT_FALSE(off.isActive());
}

TEST(BackoffTimer, FiresForReal)
{
    BackoffTimer timer(1, 4, 2.0);
    QSignalSpy spy(&timer, &BackoffTimer::timeout);
    timer.touch();
    // The wait gives up when two minutes pass without a timeout, so a dead timer ends in a failed
    // check instead of a hang. Two timeouts take the interval from 1 to 2 to 4, the cap.
    while (spy.count() < 3 && spy.wait(120000)) { }
    EXPECT_GE(spy.count(), 3);
    EXPECT_EQ(timer.currentInterval(), 4);
}
