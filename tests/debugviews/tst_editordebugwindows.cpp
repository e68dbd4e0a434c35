/*
 * Checks that a BreakpointWindow answers through the installed DebugWindowInterface: states 2, 3
 * and 1, set in turn for one line of a file, must each be read back.
 */
#include "debughostwindow.h"

#include "debugviews/breakpointwindow.h"
#include "editor/debugwindowinterface.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorDebugWindows, TheBreakpointWindowAnswersTheEditorsMargin)
{
    DebugHostWindow host;
    BreakpointWindow window;
    DebugWindowInterface *windows = DebugWindowInterface::installed();
    ASSERT_TRUE(windows);
    const Path file(QStringLiteral("/src/main.c"));
    // Starts as true so that the check after the first query proves the call wrote false instead
    // of leaving the flag alone.
    bool tracepoint = true;
    EXPECT_EQ(windows->breakpointState(file, 12, &tracepoint), 1);
    EXPECT_FALSE(tracepoint);
    windows->setBreakpoint(file, 12, 2);
    EXPECT_EQ(windows->breakpointState(file, 12, &tracepoint), 2);
    windows->setBreakpoint(file, 12, 3);
    EXPECT_EQ(windows->breakpointState(file, 12, &tracepoint), 3);
    windows->setBreakpoint(file, 12, 1);
    EXPECT_EQ(windows->breakpointState(file, 12, &tracepoint), 1);
}

} // namespace
