// The project tree's source-control refresh over git: 20,000 files with 200
// changes, from refreshSourceControlStatus to "Source control information
// is now up to date" over a 20,000-item tree, next to a plain
// `git status --porcelain=v2` of the same working copy in the same run.
#include "gui/lists/zorvanlistview.h"
#include "project/buildlog.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecontrol.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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
        config.write("[user]\n\tname = Bench\n\temail = bench@example.invalid\n");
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
    auto *solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionItem, "bench");
    solution->setPath(Path(copy.root + "/bench.hvProject"));
    Q3ListViewItem *last = nullptr;
    for (const QString &file : std::as_const(copy.files)) {
        auto *item = new ProjectItem(solution, last, ProjectItem::FileItem, file.section('/', -1));
        item->setPath(Path(QDir(file).canonicalPath().isEmpty() ? file : file));
        last = item;
    }
    tree.discoverSourceControl(copy.root.toLocal8Bit());
    // Waits for the first refresh, which discovery started.
    while (tree.purgePending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (auto _ : state) {
        tree.refreshSourceControlStatus();
        while (tree.purgePending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    state.counters["controlled"] = tree.controlledCount();
    control.statusThread = nullptr;
    control.registry.clear();
}
BENCHMARK(BM_RefreshWholeTree)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PlainGitStatus(benchmark::State &state)
{
    WorkingCopy copy(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runGit(copy.root, { "status", "--porcelain=v2" }));
}
BENCHMARK(BM_PlainGitStatus)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
