// The build driver's executors and progress sink. A step generator describes
// what a build step must do by calling a Builder (groups, commands, messages)
// and an Idler (progress). A BuildThread records those calls and replays them
// on the builder of its slot one at a time, returning to the scheduler
// whenever a command runs, so that many slots stay busy from the GUI thread.
// Despite its name a build thread is no operating-system thread.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ProjectElement;
class ProjectSystem;
class QObject;
class QTimer;

// Bits of a build step's flags word that the driver reads or sets.
namespace BuildFlags {
enum : unsigned {
    Clean = 0x0001,
    Rebuild = 0x0002,
    Check = 0x0004,
    CheckOnly = 0x0008,
    AfterFileSteps = 0x0010,
    Analyze = 0x0040,
    KeepGoing = 0x0080,
    NoStatus = 0x0100,
    OneStepOption = 0x0400,
    OneStep = 0x1000,
    BeginStep = 0x2000,
    EndStep = 0x4000,
};
}

class Builder
{
public:
    virtual ~Builder();
    // Made ready for the next build (a cancelled slot forgets it was).
    virtual void reset();
    virtual void prepare();
    virtual void beginGroup(ProjectElement *element, const QString &text,
                            const QString &configuration, int value) = 0;
    virtual void endGroup(ProjectElement *element, const QString &configuration) = 0;
    virtual void command(const QString &directory, const QStringList &arguments,
                         const QString &extra) = 0;
    // Starts the command without waiting for it; by default runs it through
    // command, so a slot that overrides only command waits for each one.
    virtual void startCommand(const QString &directory, const QStringList &arguments,
                              const QString &extra);
    virtual bool commandFinished(ProjectElement *element, const QString &configuration);
    virtual void error(const QString &text) = 0;
    virtual void warning(const QString &text);
    virtual void note(const QString &text);
    virtual void success(const QString &text);
    virtual void message(const QString &text);
    virtual void abort();
    virtual QObject *context();
    // False rejects a file the step produced.
    virtual bool checkFile(const QString &fileName);

    // The request flags of the build the slot takes part in, set before it.
    unsigned buildFlags = 0;
    // Set by the driver while the slot's last commandFinished said no: an
    // idler may then sleep until an event comes instead of asking again.
    bool commandPending = false;
};

// Every operation does nothing; used to ask a generator whether a step has
// work without running anything.
class NullBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, const QString &, int) override {}
    void endGroup(ProjectElement *, const QString &) override {}
    void command(const QString &, const QStringList &, const QString &) override {}
    void error(const QString &) override {}
};

// Carries out only the file removals of a clean ("rm" commands) and starts
// no process.
class CleanBuilder : public NullBuilder
{
public:
    void command(const QString &directory, const QStringList &arguments,
                 const QString &extra) override;
};

class Idler
{
public:
    virtual ~Idler();
    virtual void idle();
    virtual void beginStep(ProjectElement *element, const QString &status,
                           const QString &configuration, int stepFlags);
    virtual void updateStep(ProjectElement *element, const QString &configuration);
    virtual void endStep(ProjectElement *element, const QString &configuration);
    virtual void buildFinished();
    // Called on every scheduling pass with the builders of the busy slots.
    virtual void waitForBuilders(int count, Builder *const *builders);
};

// The window's idler unless a host makes its own: each pass handles the
// events that came (a command's output and its end, a click on Cancel
// Build). When every busy slot still waits on its command and no slot
// changed since the last pass, it sleeps until the next event, but never
// longer than a short cap, so that a slot told of its end by no event still
// ends. A slot that runs its commands to their end in command never waits.
class EventLoopBuildIdler : public Idler
{
public:
    EventLoopBuildIdler();
    ~EventLoopBuildIdler() override;
    void waitForBuilders(int count, Builder *const *builders) override;

    static constexpr int waitCapMs = 50;

private:
    std::unique_ptr<QTimer> m_cap;
    int m_lastCount = -1;
};

// One recorded call of a step generator.
struct BuildAction
{
    enum Kind {
        BeginGroup,
        EndGroup,
        StartCommand,
        WaitCommand,
        BeginStep,
        UpdateStep,
        EndStep,
        CheckFile,
        Error,
        Warning,
        Note,
        Success,
        Message,
    };
    Kind kind = BeginGroup;
    ProjectElement *element = nullptr;
    QString configuration;
    QString text;
    int value = -1;
    QString directory;
    QStringList arguments;
    QString extra;
};

// One entry of a build's step list; a null element makes a barrier that
// waits for every running step.
struct BuildStep
{
    ProjectElement *element = nullptr;
    QString configuration;
    unsigned flags = 0;

    bool isBarrier() const { return element == nullptr; }
};

class BuildThread : public Builder, public Idler
{
public:
    BuildThread(ProjectSystem *system, ProjectElement *element, const QString &configuration,
                Builder *builder, Idler *idler, unsigned flags);
    ~BuildThread() override;

    // Advances the replay; true when the thread has nothing left to do.
    bool step();
    // Marks the recorded pre-build actions as the replay.
    void startRecorded();

    bool didWork() const { return m_didWork; }
    bool errorSeen() const { return m_errorSeen; }
    unsigned flags() const { return m_flags; }
    Builder *builder() const { return m_builder; }
    const std::vector<BuildAction> &actions() const { return m_actions; }

    // Recording.
    void beginGroup(ProjectElement *element, const QString &text, const QString &configuration,
                    int value) override;
    void endGroup(ProjectElement *element, const QString &configuration) override;
    void command(const QString &directory, const QStringList &arguments,
                 const QString &extra) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    void note(const QString &text) override;
    void success(const QString &text) override;
    void message(const QString &text) override;
    QObject *context() override { return m_context; }
    bool checkFile(const QString &fileName) override;
    void beginStep(ProjectElement *element, const QString &status, const QString &configuration,
                   int stepFlags) override;
    void updateStep(ProjectElement *element, const QString &configuration) override;
    void endStep(ProjectElement *element, const QString &configuration) override;
    void waitForBuilders(int, Builder *const *) override {}

private:
    BuildAction &record(BuildAction::Kind kind);
    BuildAction &record(BuildAction::Kind kind, ProjectElement *element,
                        const QString &configuration);
    bool stopRequested() const;

    ProjectSystem *m_system;
    std::vector<BuildAction> m_actions;
    ProjectElement *m_element;
    QString m_configuration;
    Builder *m_builder;
    Idler *m_idler;
    QObject *m_context;
    unsigned m_flags;
    bool m_didWork = false;
    bool m_started = false;
    size_t m_current = 0;
    bool m_errorSeen = false;
};

// The status line of a step ("Building ‘x.c’ from project ‘App’ …"), null
// when the flags ask for none.
QString buildStatusText(ProjectElement *element, const QString &configuration, unsigned flags);
