// The build driver next to GNU make running the same commands. A generated
// solution of C files in 20 projects is built by the driver on N slots of
// real processes (the test host's compiler-and-link generator, one job queue
// per slot, an event-loop idler) and by `make -jN` on the makefile that the
// driver's own makefile export writes for that solution. Rounds alternate
// which side goes first; each side's wall-time minimum and median are
// printed with their ratio, and the driver's own CPU time per job (this
// process only, its children not counted).
//
// Two kinds of commands:
// - "true": every compile and link is /bin/true, so the figures are the cost
//   of running a step; at 500, 1,000 and 2,000 files on 4 slots, to show the
//   cost per job stays flat.
// - "gcc": real compiles and links of 2,000 files at N = 1, 4 and the core
//   count (objects removed before every run).
//
//   bench_build [rounds] [gcc files] [slot counts, e.g. 1,4,8]
#include "buildhost.h"
#include "peerfigures.h"

#include "project/buildlog.h"
#include "project/exportbuilder.h"
#include "project/projectelement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern char **environ;

namespace {

constexpr int projectCount = 20;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// A solution of `files` C files spread over 20 projects, each in its own
// folder; the first file of each project holds main.
struct GeneratedSolution
{
    explicit GeneratedSolution(int files)
    {
        root = QDir(dir.path()).canonicalPath();
        solution = host.newSolution(root + "/bench.hvProject", "Bench");
        ProjectHost::addConfiguration(solution, "Debug");
        for (int p = 0; p < projectCount; ++p) {
            const QString name = QStringLiteral("P%1").arg(p);
            ProjectElement *project = ProjectHost::addProject(solution, name);
            ProjectHost::setValue(project, "Common",
                                  host.roleClass(ProjectSystem::ProjectDirectoryRole), name);
            QDir().mkpath(root + "/" + name + "/obj");
            const int count = files / projectCount;
            for (int i = 0; i < count; ++i) {
                QFile file(QStringLiteral("%1/%2/f%3.c").arg(root, name).arg(i));
                file.open(QIODevice::WriteOnly);
                file.write(i == 0 ? QByteArray("int main(void) { return 0; }\n")
                                  : QStringLiteral("int f%1(int x) { return x * %1 + %2; }\n")
                                            .arg(i).arg(p).toUtf8());
                ProjectHost::addFile(project, QStringLiteral("f%1.c").arg(i));
            }
        }
        host.mapProjects();
    }

    void useCommands(const QStringList &compiler)
    {
        host.compiler = compiler;
        host.linker = compiler;
        QFile makefile(root + "/bench.mak");
        makefile.open(QIODevice::WriteOnly);
        makefile.write(exportMakefile(host, solution, "Debug", false).join('\n').toUtf8() + '\n');
    }

    // So that both sides start from nothing built.
    void removeOutputs()
    {
        for (int p = 0; p < projectCount; ++p) {
            const QString folder = QStringLiteral("%1/P%2").arg(root).arg(p);
            QFile::remove(folder + QStringLiteral("/P%1").arg(p));
            QDir objects(folder + "/obj");
            for (const QString &name : objects.entryList(QDir::Files))
                objects.remove(name);
        }
    }

    // Wall seconds of one driver build; adds the driver's CPU seconds.
    double buildWithDriver(int slotCount, double &cpu)
    {
        BuildLog log;
        std::vector<std::unique_ptr<QueueBuilder>> builders;
        std::vector<Builder *> pointers;
        for (int i = 0; i < slotCount; ++i) {
            builders.push_back(std::make_unique<QueueBuilder>(&host, &log, i));
            pointers.push_back(builders.back().get());
        }
        EventLoopIdler idler;
        const double cpuStart = processCpuSeconds();
        const double start = wallSeconds();
        const int result = host.build(solution, "Debug", slotCount, pointers.data(), &idler, 0);
        const double wall = wallSeconds() - start;
        cpu += processCpuSeconds() - cpuStart;
        if (result != ProjectSystem::BuildDone)
            fprintf(stderr, "driver build ended with %d\n", result);
        return wall;
    }

    double buildWithMake(int slotCount)
    {
        const QByteArray jobs = "-j" + QByteArray::number(slotCount);
        const QByteArray file = (root + "/bench.mak").toLocal8Bit();
        const char *arguments[] = {"make", "-r", "-s", jobs.constData(), "-f", file.constData(),
                                   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const double start = wallSeconds();
        pid_t pid = 0;
        int status = -1;
        if (posix_spawnp(&pid, "make", &actions, nullptr, const_cast<char **>(arguments),
                         environ) == 0)
            waitpid(pid, &status, 0);
        const double wall = wallSeconds() - start;
        posix_spawn_file_actions_destroy(&actions);
        if (status != 0)
            fprintf(stderr, "make ended with status %d\n", status);
        return wall;
    }

    QTemporaryDir dir;
    QString root;
    BuildHost host;
    ProjectElement *solution = nullptr;
};

void compare(const char *kind, GeneratedSolution &solution, int files, int slotCount, int rounds)
{
    const int jobs = files + projectCount;
    std::vector<double> driver, make, driverCpu;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            solution.removeOutputs();
            if ((side + round) % 2 == 0) {
                double cpu = 0;
                driver.push_back(solution.buildWithDriver(slotCount, cpu));
                driverCpu.push_back(cpu);
            } else {
                make.push_back(solution.buildWithMake(slotCount));
            }
        }
    }
    const PeerFigures d = peerFigures(driver);
    const PeerFigures m = peerFigures(make);
    const PeerFigures c = peerFigures(driverCpu);
    printf("%-5s %5d files N=%-2d | driver %8.3f s %8.3f s | make %8.3f s %8.3f s | "
           "ratio %5.2f %5.2f | per job: driver %6.3f ms, make %6.3f ms | driver CPU/job "
           "%6.3f ms %6.3f ms\n",
           kind, files, slotCount, d.min, d.median, m.min, m.median, peerRatio(d.min, m.min),
           peerRatio(d.median, m.median), d.median * 1e3 / jobs, m.median * 1e3 / jobs,
           c.min * 1e3 / jobs, c.median * 1e3 / jobs);
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int gccFiles = argc > 2 ? std::max(projectCount, atoi(argv[2])) : 2000;
    std::vector<int> slotCounts;
    for (const QString &n : QString::fromLocal8Bit(argc > 3 ? argv[3] : "")
                                    .split(',', Qt::SkipEmptyParts))
        slotCounts.push_back(std::max(1, n.toInt()));
    if (slotCounts.empty())
        slotCounts = {1, 4, QThread::idealThreadCount()};

    printf("kind  size        | driver min, median     | make min, median       | "
           "min, median | wall per job (median)            | driver CPU per job (min, median)\n");
    for (const int files : {500, 1000, 2000}) {
        GeneratedSolution solution(files);
        solution.useCommands({QStringLiteral("/bin/true")});
        compare("true", solution, files, 4, rounds);
    }
    GeneratedSolution solution(gccFiles);
    solution.useCommands({QStringLiteral("gcc")});
    for (const int slotCount : slotCounts)
        compare("gcc", solution, gccFiles, slotCount, rounds);
    return 0;
}
