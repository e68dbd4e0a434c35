/*
 * Formats debug messages and writes them to one stream, with optional elapsed times and a category
 * in front. The stream is picked from the log name at the first non-empty message and then kept,
 * so a changed name takes effect only after resetDestination. Buffer and stream are shared without
 * a lock, so calls must not overlap.
 */
#include "foundation/debugprint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

quint32 DebugPrint::s_flags = 0;
QByteArray DebugPrint::s_logName;
quint32 DebugPrint::s_startTime = 0;
quint32 DebugPrint::s_lastPrintTime = 0;

namespace {

constexpr size_t BufferSize = 65536;

struct Destination
{
    FILE *stream = nullptr;
    // Kept apart from stream, because a null stream can also mean that opening failed and must not
    // be retried.
    bool chosen = false;
    // Set only for a stream opened here, so that stdout and stderr are never closed.
    bool owned = false;
};

Destination &destination()
{
    static Destination d;
    return d;
}

FILE *logStream()
{
    Destination &d = destination();
    if (!d.chosen) {
        d.chosen = true;
        const QByteArray &name = DebugPrint::logName();
        if (name.isNull() || name == "-" || name == "stdout") {
            d.stream = stdout;
        } else if (name == "stderr") {
            d.stream = stderr;
        } else {
            // A log file that cannot be opened silences the debug print for
            // the rest of the run rather than falling back somewhere else.
            d.stream = std::fopen(name.constData(), "w");
            d.owned = d.stream != nullptr;
        }
    }
    return d.stream;
}

} // namespace

// The next message chooses again; a named file is then opened with "w", which empties it.
void DebugPrint::resetDestination()
{
    Destination &d = destination();
    if (d.owned && d.stream)
        std::fclose(d.stream);
    d = Destination();
}

// Milliseconds cut to 32 bits wrap after about 49.7 days; unsigned subtraction still gives the
// right interval across one wrap.
quint32 DebugPrint::tickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint32(quint64(ts.tv_sec) * 1000 + quint64(ts.tv_nsec) / 1000000);
}

int debugPrintf(const char *category, int flags, const char *format, ...)
{
    static char buffer[BufferSize];
    va_list args;
    va_start(args, format);
    // Text beyond the buffer is cut, yet length, and so the return value, counts the full text.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return -1;
    if (length == 0)
        return 0;

    FILE *out = logStream();
    if (!out)
        return length;

    const quint32 start = DebugPrint::startTime();
    const quint32 last = DebugPrint::lastPrintTime();
    // Zero switches a time off. With start 1000, last 1500 and now 1750 the prefix is "[750ms
    // 250ms] ".
    if (start || last) {
        const quint32 now = DebugPrint::tickCount();
        std::fputs("[", out);
        if (start) {
            std::fprintf(out, "%dms", int(now - start));
            if (!last)
                std::fputs("] ", out);
            else
                std::fputs(" ", out);
        }
        if (last) {
            std::fprintf(out, "%5dms", int(now - last));
            DebugPrint::setLastPrintTime(now);
            std::fputs("] ", out);
        }
    }
    if (category) {
        std::fputs(category, out);
        std::fputs(": ", out);
    }
    std::fwrite(buffer, 1, std::strlen(buffer), out);
    if (flags & 0x1)
        std::fputs("\n", out);
    // Flushed per message, so that the text is not lost in the stream's buffer if the program
    // crashes.
    std::fflush(out);
    return length;
}
