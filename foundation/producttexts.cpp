/*
 * Converts compile-time facts about the build into Qt strings for display.
 */
#include "foundation/producttexts.h"

#include "foundation/productidentity.h"

QString buildPlatformText()
{
#if defined(__x86_64__) || defined(_M_X64)
    // Chosen by the compiler's target, not the running machine: a 32-bit x86 build reports "x86"
    // even on a 64-bit system.
    const char *architecture = "x64";
#elif defined(__aarch64__)
    const char *architecture = "arm64";
#elif defined(__i386__)
    const char *architecture = "x86";
#elif defined(__arm__)
    const char *architecture = "arm";
#else
    const char *architecture = "unknown";
#endif
    return QStringLiteral("Linux ") + QLatin1String(architecture);
}

QStringList copyrightLines()
{
    QStringList lines;
    for (const char *const *line = legalNoticeLines(); *line; ++line)
        lines.append(QString::fromUtf8(*line));
    return lines;
}
