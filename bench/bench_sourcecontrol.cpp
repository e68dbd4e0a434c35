// The project tree's source-control refresh over git: 20,000 files with 200
// changes (and 5,000 and 10,000 with the same share), from
// refreshSourceControlStatus to "Source control information is now up to
// date" over a tree of one item per file, interleaved with a plain
// `git status --porcelain=v2` of the same working copy.
// Then, without git, the two things the user waits for while working: the
// source-control actions following the current item (the solution item over
// the whole tree), and the pending-changes window following status updates.
#include "gui/lists/zorvanlistview.h"
#include "project/buildlog.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/pendingchangeswindow.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolactions.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <random>
#include <memory>
#include <vector>

namespace {

// CPU seconds of this process and of its finished children: on a loaded
// machine, wall time swings with whatever else runs, the work done does not.
double cpuSeconds()
{
    double total = 0;
    for (int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

QByteArray runGit(const QString &dir, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start("git", args);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

// A committed working copy of `count` files in folders of 100, with every
// hundredth file changed afterwards.
struct WorkingCopy
{
    explicit WorkingCopy(int count)
    {
        const QString home = dir.path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("GIT_CONFIG_GLOBAL", (home + "/gitconfig").toLocal8Bit());
        QFile config(home + "/gitconfig");
        config.open(QIODevice::WriteOnly);
        // No housekeeping in the background: a detached gc still writing
        // into the copy would keep its folder from being removed.
        config.write("[user]\n\tname = Bench\n\temail = bench@example.invalid\n"
                     "[gc]\n\tauto = 0\n[maintenance]\n\tauto = false\n");
        config.close();
        root = home + "/copy";
        QDir().mkpath(root);
        runGit(root, { "init", "-q", "-b", "main" });
        for (int i = 0; i < count; ++i) {
            const QString folder = QStringLiteral("%1/module%2").arg(root).arg(i / 100);
            if (i % 100 == 0)
                QDir().mkpath(folder);
            QFile file(QStringLiteral("%1/file%2.c").arg(folder).arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray("int f") + QByteArray::number(i) + "(void) { return 0; }\n");
            files.append(file.fileName());
        }
        runGit(root, { "add", "." });
        runGit(root, { "commit", "-q", "-m", "all" });
        for (int i = 0; i < count; i += 100) {
            QFile file(files[i]);
            file.open(QIODevice::Append);
            file.write("// changed\n");
        }
        root = QDir(root).canonicalPath();
    }
    QTemporaryDir dir;
    QString root;
    QStringList files;
};

void BM_RefreshWholeTree(benchmark::State &state)
{
    const int count = int(state.range(0));
    WorkingCopy copy(count);
    ProjectWindow window;
    ProjectSourceControl tree(&window);
    GitProvider provider;
    GitStatusThread thread(&provider);
    SourceControl &control = SourceControl::instance();
    control.registry.clear();
    control.registry.add("Git", &provider);
    control.statusThread = &thread;
    auto *solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionKind, "bench");
    solution->setPath(Path(copy.root + "/bench.hvProject"));
    Q3ListViewItem *last = nullptr;
    for (const QString &file : std::as_const(copy.files)) {
        auto *item = new ProjectItem(solution, last, ProjectItem::FileKind, file.section('/', -1));
        item->setPath(Path(QFileInfo(file).canonicalFilePath()));
        last = item;
    }
    tree.discoverSourceControl(copy.root.toLocal8Bit());
    // Waits for the first refresh, which discovery started.
    while (tree.purgePending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Interleaved with the peer: each round times git status, then the refresh.
    std::vector<double> ours;
    std::vector<double> peer;
    std::vector<double> oursCpu;
    std::vector<double> peerCpu;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuSeconds();
        benchmark::DoNotOptimize(runGit(copy.root, { "status", "--porcelain=v2" }));
        peer.push_back(double(timer.nsecsElapsed()) / 1e6);
        peerCpu.push_back((cpuSeconds() - cpu) * 1e3);
        timer.restart();
        cpu = cpuSeconds();
        tree.refreshSourceControlStatus();
        while (tree.purgePending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        oursCpu.push_back((cpuSeconds() - cpu) * 1e3);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(peer.begin(), peer.end());
    std::sort(oursCpu.begin(), oursCpu.end());
    std::sort(peerCpu.begin(), peerCpu.end());
    state.counters["refresh_cpu_median_ms"] = oursCpu[oursCpu.size() / 2];
    state.counters["git_cpu_median_ms"] = peerCpu[peerCpu.size() / 2];
    state.counters["controlled"] = tree.controlledCount();
    state.counters["refresh_min_ms"] = ours.front();
    state.counters["refresh_median_ms"] = ours[ours.size() / 2];
    state.counters["git_min_ms"] = peer.front();
    state.counters["git_median_ms"] = peer[peer.size() / 2];
    state.counters["per_item_us"] = ours[ours.size() / 2] * 1000.0 / count;
    control.statusThread = nullptr;
    control.registry.clear();
}
BENCHMARK(BM_RefreshWholeTree)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A solution item with `count` controlled file items below it in folders of
// 100; every tenth file is modified. No files on disk: nothing here asks.
struct RecordTree
{
    explicit RecordTree(int count) : tree(&window)
    {
        window.vcsActive = true;
        solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionKind, "bench");
        solution->setPath(Path("/bench/bench.hvProject"));
        solution->editVcs().state = VcsRecord::Controlled;
        solution->editVcs().flags = 0x1;
        solution->editVcs().workingCopyPath = "bench.hvProject";
        for (int i = 0; i < count; ++i) {
            VcsRecord record;
            record.state = VcsRecord::Controlled;
            record.flags = i % 10 == 0 ? 0x5 : 0x1;
            record.workingCopyPath = QStringLiteral("module%1/file%2.c").arg(i / 100).arg(i);
            records.push_back(record);
            auto *item = new ProjectItem(solution, last, ProjectItem::FileKind,
                                         record.workingCopyPath.section('/', -1));
            item->setPath(Path("/bench/" + record.workingCopyPath));
            item->editVcs() = record;
            last = item;
        }
    }
    ProjectWindow window;
    ProjectSourceControl tree;
    ProjectItem *solution = nullptr;
    Q3ListViewItem *last = nullptr;
    std::vector<VcsRecord> records;
};

void BM_UpdateActionsOverTheWholeTree(benchmark::State &state)
{
    const int count = int(state.range(0));
    RecordTree records(count);
    SourceControlActions actions;
    records.tree.setActions(&actions);
    records.window.tree()->setCurrentItem(records.solution);
    for (auto _ : state)
        records.tree.updateSourceControlActions();
    if (actions.operations[0x10]->text() != QStringLiteral("Commit... (%1 files)").arg(count / 10))
        state.SkipWithError("wrong commit count");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateActionsOverTheWholeTree)->Arg(5000)->Arg(20000)->Arg(80000)
    ->Unit(benchmark::kMillisecond);

// Every file's record turns pending (a row is appended), then the records
// go clean again in random order (each row removed), one status update at a
// time; a tenth of the rows are selected.
void BM_PendingRowUpdates(benchmark::State &state)
{
    const int count = int(state.range(0));
    RecordTree records(count);
    PendingChangesWindow window(&records.tree);
    // The records are made before the clock runs: only the window's work is
    // timed.
    std::vector<VcsRecord> pending;
    std::vector<VcsRecord> clean;
    for (const VcsRecord &record : records.records) {
        pending.push_back(record);
        pending.back().flags = 0x5;
    }
    std::vector<int> order(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order) {
        clean.push_back(records.records[size_t(i)]);
        clean.back().flags = 0x1;
    }
    for (auto _ : state) {
        for (const VcsRecord &record : pending)
            window.updateItem(record);
        int n = 0;
        for (Q3ListViewItem *row = window.list()->firstChild(); row; row = row->nextSibling())
            if (++n % 10 == 0)
                row->setSelected(true);
        for (const VcsRecord &record : clean)
            window.updateItem(record);
        // The actions are counted again once the sweep is over.
        QCoreApplication::processEvents();
        if (window.list()->childCount() != 0)
            state.SkipWithError("rows left");
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_PendingRowUpdates)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

#include "offscreenbenchmarkmain.h"
