#include "platform/crashthread.h"
#include "platform/performancecounter.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A counter under the test's control: every read advances it by one tick
// (one microsecond at the frequency below), and the sleep call moves it by
// a chosen share of the time asked for.
class ScriptedCounter : public PerformanceCounter
{
public:
    ScriptedCounter(qint64 frequency, double sleepShare) : m_frequency(frequency), m_sleepShare(sleepShare) {}

    qint64 frequency() const override { return m_frequency; }
    qint64 counter() const override
    {
        ++reads;
        return now++;
    }
    void sleep(quint32 milliseconds) const override
    {
        sleeps.push_back(milliseconds);
        now += qint64(milliseconds * m_sleepShare * 1000);
    }

    mutable qint64 now = 5000;
    mutable int reads = 0;
    mutable std::vector<quint32> sleeps;

private:
    qint64 m_frequency;
    double m_sleepShare;
};

TEST(PreciseSleep, ZeroReturnsAtOnce)
{
    ScriptedCounter counter(1000000, 1.0);
    preciseSleep(0, counter);
    EXPECT_EQ(counter.sleeps, std::vector<quint32>{0});
    EXPECT_EQ(counter.reads, 2); // the start, and one read that has reached it
}

TEST(PreciseSleep, SpinMakesUpForASleepThatReturnsEarly)
{
    ScriptedCounter counter(1000000, 0.5);
    const qint64 start = counter.now;
    preciseSleep(1000, counter);
    EXPECT_EQ(counter.sleeps, std::vector<quint32>{1000});
    EXPECT_GE(counter.now - 1, start + 1000000); // the last read reached the target
    EXPECT_GT(counter.reads, 1000);
}

TEST(PreciseSleep, FullSleepNeedsNoSpin)
{
    ScriptedCounter counter(1000000, 2.0);
    preciseSleep(10, counter);
    EXPECT_EQ(counter.reads, 2);
}

TEST(PreciseSleep, WithoutACounterItIsThePlainSleepCall)
{
    for (qint64 frequency : {qint64(0), qint64(-1)}) {
        ScriptedCounter counter(frequency, 0.1);
        preciseSleep(250, counter);
        EXPECT_EQ(counter.sleeps, std::vector<quint32>{250});
        EXPECT_EQ(counter.reads, 0);
    }
}

TEST(PreciseSleep, SystemCounterWaitsAtLeastTheTimeAsked)
{
    QElapsedTimer timer;
    timer.start();
    preciseSleep(20);
    EXPECT_GE(timer.nsecsElapsed(), 20 * 1000000);
}

TEST(CrashThread, AnswersMetaQueriesAsAPlainThread)
{
    CrashThread thread;
    EXPECT_STREQ(thread.metaObject()->className(), "QThread");
}

// The store to address 0 is a real access fault: the process ends by SIGSEGV
// in the crash thread while the starting thread waits for it.
TEST(CrashThreadDeathTest, EndsTheProcessWithAnAccessFault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto *thread = new CrashThread;
            thread->setObjectName(QStringLiteral("CrashThread"));
            thread->start(QThread::InheritPriority);
            for (;;)
                thread->wait();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
