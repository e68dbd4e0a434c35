// A host's build side for tests and benchmarks: a step generator that
// compiles every C file of a project with a compiler command (skipping files
// whose object is newer than the source) and links the objects in the
// project's end step, each command in a group of its element; a slot builder that runs a step's commands on a job
// queue and reports into a build log; an idler that blocks in the event loop
// while every busy slot waits for its process.
#pragma once

#include "project/builder.h"
#include "project/jobqueue.h"
#include "projecthost.h"

#include <QStringList>
#include <QTimer>

#include <functional>

class BuildLog;

class BuildHost : public ProjectHost
{
    Q_OBJECT
public:
    explicit BuildHost(QObject *parent = nullptr);

    bool generateBuildStep(ProjectElement *element, const QString &configuration,
                           Builder *builder, Idler *idler, unsigned flags) override;
    unsigned stepFlags(ProjectElement *element, const QString &configuration,
                       unsigned flags) override;
    bool isBuiltAsOneStep(ProjectElement *element, const QString &configuration,
                          bool option) override;
    // The prerequisites other than the source itself that the compiler wrote
    // next to the object ("<base>.d", from a compiler given -MMD); none when
    // there is no such file.
    QStringList dependencyFiles(ProjectElement *file, const QString &configuration) override;
    // A file's target is its object, a project's its program; the file's
    // dependency file is the object's "<base>.d". A project's prerequisites
    // are its objects and, in dependency mode, the programs of the projects
    // it depends on.
    QString targetName(ProjectElement *element, const QString &configuration) override;
    QString dependencyFileName(ProjectElement *file, const QString &configuration,
                               const QString &target) override;
    QStringList targetDependencies(ProjectElement *element, const QString &configuration,
                                   bool dependencyMode) override;

    // Where a file's object goes: "<project folder>/obj/<base>.o"; the
    // project's program is "<project folder>/<project name>".
    QString objectFile(ProjectElement *file, const QString &configuration) const;
    QString programFile(ProjectElement *project, const QString &configuration) const;

    // The compiler command before "-c source -o object"; the linker before
    // "objects -o program".
    QStringList compiler {QStringLiteral("gcc")};
    QStringList linker {QStringLiteral("gcc")};
    // When set, it replaces the generator above.
    std::function<bool(ProjectElement *, const QString &, Builder *, Idler *, unsigned)>
        generator;
    unsigned hostStepFlags = 0;
    bool oneStep = false;
    // Every generator call, as "<element> <flags in hex>".
    QStringList generated;

private:
    bool generateFile(ProjectElement *file, const QString &configuration, Builder *builder,
                      unsigned flags);
    bool generateProject(ProjectElement *project, const QString &configuration,
                         Builder *builder, unsigned flags);
};

// One builder slot: a step's commands become jobs of its own queue; a failed
// job fails the build. Done when the queue is idle.
class QueueBuilder : public QObject, public Builder
{
    Q_OBJECT
public:
    QueueBuilder(ProjectSystem *system, BuildLog *log, int index);

    void beginGroup(ProjectElement *element, const QString &text, const QString &configuration,
                    int value) override;
    void endGroup(ProjectElement *element, const QString &configuration) override;
    void command(const QString &directory, const QStringList &arguments,
                 const QString &extra) override;
    void startCommand(const QString &directory, const QStringList &arguments,
                      const QString &extra) override;
    bool commandFinished(ProjectElement *element, const QString &configuration) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    void note(const QString &text) override;
    void message(const QString &text) override;
    void abort() override;

    JobQueue queue;
    int index;
    // Everything the builder was told, in order ("abort 2", "group ...").
    QStringList *journal = nullptr;

private:
    void tell(const QString &entry);

    ProjectSystem *m_system;
    BuildLog *m_log;
};

// Processes events without blocking when asked to idle; while the scheduler
// waits on slots that all run a process and nothing changed since the last
// pass, it blocks in the event loop until something happens (a process
// event, or the timer ~100 ms later).
class EventLoopIdler : public Idler
{
public:
    EventLoopIdler();
    void idle() override;
    void waitForBuilders(int count, Builder *const *builders) override;
    void beginStep(ProjectElement *element, const QString &status, const QString &configuration,
                   int stepFlags) override;
    void endStep(ProjectElement *element, const QString &configuration) override;
    void buildFinished() override;

    QStringList statuses;
    QStringList endedSteps;
    int finishedCalls = 0;
    int blockingWaits = 0;
    // Runs on every pass (a test cancels from here).
    std::function<void()> onIdle;

private:
    QTimer m_tick;
    int m_lastCount = -1;
};
