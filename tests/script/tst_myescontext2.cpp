/*
 * Checks a context whose poll answers whether the script should go on and, now and then, delivers
 * pending Qt events. No event loop runs here, so a queued handler gets its turn through polling,
 * which is how it can stop an endless script.
 */
#include "script/myescontext2.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(MyESContext2, ProcessesEventsOnEveryEleventhPoll)
{
    MyESContext2 context;
    int delivered = 0;
    const auto post = [&] {
        QMetaObject::invokeMethod(qApp, [&] { ++delivered; }, Qt::QueuedConnection);
    };
    post();
    // Ten polls leave the event queued and the eleventh delivers it. Counting then starts again,
    // so the second event also waits for eleven.
    for (int i = 0; i < 10; ++i)
        context.poll();
    EXPECT_EQ(delivered, 0);
    context.poll();
    EXPECT_EQ(delivered, 1);
    post();
    for (int i = 0; i < 10; ++i)
        context.poll();
    EXPECT_EQ(delivered, 1);
    context.poll();
    EXPECT_EQ(delivered, 2);
}

TEST(MyESContext2, AnswersTheRunningFlag)
{
    MyESContext2 context;
    EXPECT_FALSE(context.poll());
    context.setRunning(true);
    EXPECT_TRUE(context.poll());
    context.setRunning(false);
    EXPECT_FALSE(context.poll());
}

TEST(MyESContext2, ClearedFlagStopsARunningScript)
{
    MyESContext2 context;
    initializeContext(&context);
    context.setRunning(true);
    // An event handler clears the flag while the loop runs.
    QMetaObject::invokeMethod(qApp, [&] { context.setRunning(false); }, Qt::QueuedConnection);
    const ESCompletion completion = context.evaluate(QString(), QStringLiteral("for (;;) {}"));
    EXPECT_EQ(completion.type, ESCompletion::Normal);
    EXPECT_FALSE(context.isRunning());
}
