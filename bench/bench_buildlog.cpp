// The build log with long builds: compiler messages of mixed levels in
// nested groups through processOutput and the add slots (per-message cost
// flat in the log's size; the transcript's share measured apart), locating
// the next message in both orders, and painting one screen.
#include "foundation/bookmark.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/diagnosticparser.h"
#include "project/outputlog.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <map>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// "file:line:column: level: text", the shape gcc writes.
class LineParser : public DiagnosticParser
{
public:
    bool parse(const QString &line, Bookmark &result, bool) override
    {
        const int first = int(line.indexOf(u':'));
        const int second = int(line.indexOf(u':', first + 1));
        const int third = int(line.indexOf(u':', second + 1));
        const int fourth = int(line.indexOf(u':', third + 1));
        if (first < 0 || second < 0 || third < 0 || fourth < 0)
            return false;
        const QStringView level = QStringView(line).mid(third + 2, fourth - third - 2);
        result.setLocation(line.left(first));
        result.setLine(QStringView(line).mid(first + 1, second - first - 1).toInt());
        result.setSeverity(level == u"error" ? 4 : level == u"warning" ? 3 : 2);
        result.setTitle(line.mid(fourth + 2));
        return true;
    }
    bool swallow(const QString &line) override { return line.endsWith(u'!'); }
};

QString compilerLine(int i)
{
    static const char *const levels[] = { "warning", "note", "error", "warning", "note" };
    return QStringLiteral("src/module%1/file%2.c:%3:5: %4: message number %5")
        .arg(i % 53)
        .arg(i % 911)
        .arg(i % 4000 + 1)
        .arg(QLatin1String(levels[i % 5]))
        .arg(i);
}

// Adds message i: three of four through the parser, the rest through the
// add slots; a project group per 2,000 messages, a file group per 20.
void addOne(BuildLog &log, int i)
{
    if (i % 2000 == 0) {
        while (log.groupItem())
            log.endGroup();
        log.beginGroup(QStringLiteral("Building project %1").arg(i / 2000), 0x224000);
    }
    if (i % 20 == 0) {
        if (log.groupItem() && log.groupItem()->parent())
            log.endGroup();
        log.beginGroup(QStringLiteral("Compiling file%1.c").arg(i), 0);
    }
    switch (i % 8) {
    case 3:
        log.addWarning(QStringLiteral("plain warning %1").arg(i));
        break;
    case 7:
        log.addMessage(QStringLiteral("plain message %1").arg(i), i % 16 == 7 ? 4 : 0);
        break;
    default:
        log.processOutput(compilerLine(i), true);
        break;
    }
}

void fill(BuildLog &log, int count)
{
    for (int i = 0; i < count; ++i)
        addOne(log, i);
}

void BM_ProcessOutput(benchmark::State &state)
{
    const int count = int(state.range(0));
    LineParser parser;
    for (auto _ : state) {
        state.PauseTiming();
        auto log = std::make_unique<BuildLog>();
        log->setDiagnosticParser(&parser);
        state.ResumeTiming();
        fill(*log, count);
        log->outputLog()->flush();
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    state.counters["per_message"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProcessOutput)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The last 10,000 inserts against the first 10,000 of one 200,000-message log
// (the transcript's lines wait for the event loop, which does not run here).
void BM_FirstAndLastInserts(benchmark::State &state)
{
    const int count = int(state.range(0));
    LineParser parser;
    double first = 0;
    double last = 0;
    for (auto _ : state) {
        BuildLog log;
        log.setDiagnosticParser(&parser);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 10000; ++i)
            addOne(log, i);
        first = double(timer.nsecsElapsed()) / 1e6;
        for (int i = 10000; i < count - 10000; ++i)
            addOne(log, i);
        timer.restart();
        for (int i = count - 10000; i < count; ++i)
            addOne(log, i);
        last = double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["first10k_ms"] = first;
    state.counters["last10k_ms"] = last;
    state.counters["last_over_first"] = last / first;
}
BENCHMARK(BM_FirstAndLastInserts)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The transcript's share: the same lines appended to the text page alone.
void BM_TranscriptOnly(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        OutputLog transcript;
        for (int i = 0; i < count; ++i)
            transcript.append(compilerLine(i) + QLatin1Char('\n'));
        transcript.flush();
    }
    state.counters["per_line"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranscriptOnly)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

struct FilledLog
{
    explicit FilledLog(int count)
    {
        log.setDiagnosticParser(&parser);
        log.resize(800, 600);
        fill(log, count);
        while (log.groupItem())
            log.endGroup();
    }
    LineParser parser;
    BuildLog log;
};

FilledLog &filledLog(int count)
{
    // One filled log per size for the whole run: filling is measured above.
    // The logs are widgets and must not be destroyed after the application
    // object at exit, so they live until the process ends.
    static auto *logs = new std::map<int, std::unique_ptr<FilledLog>>;
    auto &entry = (*logs)[count];
    if (!entry)
        entry = std::make_unique<FilledLog>(count);
    return *entry;
}

void BM_LocateNext(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool plainOrder = state.range(1) != 0;
    EnvironmentSettings settings;
    PropertyClass orderClass("Environment/Build/LocateInListOrder", "(Internal)", "(Internal)",
        "(Internal)", "(Internal)", "0", PropertyClass::Integer);
    EnvironmentPropertyValue order(&orderClass, 1);
    order.setValue(plainOrder ? QStringLiteral("1") : QStringLiteral("0"));
    settings.locateInListOrder = &order;
    BuildLog &log = filledLog(count).log;
    for (auto _ : state)
        log.locateNext();
    benchmark::DoNotOptimize(log.currentMessage());
    settings.locateInListOrder = nullptr;
}
BENCHMARK(BM_LocateNext)
    ->Args({ 10000, 0 })
    ->Args({ 50000, 0 })
    ->Args({ 200000, 0 })
    ->Args({ 10000, 1 })
    ->Args({ 50000, 1 })
    ->Args({ 200000, 1 });

// The same walk kept within the last 1,000 messages: what a lookup costs once
// the cache misses of a walk over the whole log are taken out.
void BM_LocateNextWithinWindow(benchmark::State &state)
{
    const int count = int(state.range(0));
    EnvironmentSettings settings;
    PropertyClass orderClass("Environment/Build/LocateInListOrder", "(Internal)", "(Internal)",
        "(Internal)", "(Internal)", "0", PropertyClass::Integer);
    EnvironmentPropertyValue order(&orderClass, 1);
    order.setValue(QStringLiteral("1"));
    settings.locateInListOrder = &order;
    BuildLog &log = filledLog(count).log;
    const int windowStart = log.messageCount() - 1000;
    for (auto _ : state) {
        if (log.currentMessage() < windowStart || log.currentMessage() >= log.messageCount() - 1)
            log.locateMessage(windowStart);
        log.locateNext();
    }
    settings.locateInListOrder = nullptr;
}
BENCHMARK(BM_LocateNextWithinWindow)->Arg(10000)->Arg(50000)->Arg(200000);

void BM_PaintOneScreen(benchmark::State &state)
{
    BuildLog &log = filledLog(int(state.range(0))).log;
    log.show();
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    // Scrolled to the end, where a running build is watched.
    log.listView()->ensureItemVisible(log.listView()->lastTopLevelItem());
    for (auto _ : state) {
        QPainter painter(&image);
        log.listView()->viewport()->render(&painter);
    }
}
BENCHMARK(BM_PaintOneScreen)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMicrosecond);

} // namespace

#include "offscreenbenchmarkmain.h"
