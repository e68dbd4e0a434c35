// The diagnostic channel: messages by category, printed when the host has
// enabled their bit in the debug-flag word, with optional millisecond stamps.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class DebugPrint
{
public:
    enum Category : quint32 {
        Errors = 0x1,
        Warnings = 0x2,
        ScriptOutput = 0x4,
        FileWriting = 0x80,
    };

    // Set by the host; callers test their bit before printing.
    static quint32 flags() { return s_flags; }
    static void setFlags(quint32 flags) { s_flags = flags; }
    static bool enabled(quint32 category) { return (s_flags & category) != 0; }

    // Null, "-" or "stdout": standard output; "stderr": standard error; any
    // other name is a file, truncated on the first write. The choice is made
    // by the first write and kept; resetDestination makes it again.
    static void setLogName(const QByteArray &name) { s_logName = name; }
    static const QByteArray &logName() { return s_logName; }
    static void resetDestination();

    // Time bases as millisecond tick counts; 0 means off.
    static void setStartTime(quint32 ticks) { s_startTime = ticks; }
    static void setLastPrintTime(quint32 ticks) { s_lastPrintTime = ticks; }
    static quint32 startTime() { return s_startTime; }
    static quint32 lastPrintTime() { return s_lastPrintTime; }
    // The 32-bit monotonic millisecond counter the time bases are taken from.
    static quint32 tickCount();

private:
    // Defined in debugprint.cpp: one word for the process, whichever level
    // or host sets or reads it.
    static quint32 s_flags;
    static QByteArray s_logName;
    static quint32 s_startTime;
    static quint32 s_lastPrintTime;
};

// Prints one message: the time prefix, "category: " when a category is given,
// the message (cut to 65535 characters) and, with flag bit 0x1, a line end.
// Returns the full length of the formatted message, 0 for an empty one
// (nothing is written then) and -1 when formatting failed.
int debugPrintf(const char *category, int flags, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
