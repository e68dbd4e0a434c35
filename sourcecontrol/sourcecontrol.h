// The process-wide source-control object: the mutex that orders commands
// after background status queries, the flags that say whether a query runs
// and whether the lock is held, the "Version Control" output log, the
// providers' registry and the host's status thread.
#pragma once

#include "sourcecontrol/sourcecontrolregistry.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>

#include <array>

class BuildLog;
class EnvironmentPropertyValue;
class ProjectItem;
class ProjectSourceControl;
class SourceControlProvider;

// The host's background status query: one path at a time; its results
// reach the GUI thread through the event loop.
class SourceControlStatusThread
{
public:
    virtual ~SourceControlStatusThread() = default;
    virtual void start(const QByteArray &workingCopyPath) = 0;
    // Returns when no query runs.
    virtual void wait() = 0;
};

class SourceControl : public QObject
{
    Q_OBJECT
public:
    static SourceControl &instance();

    QRecursiveMutex &mutex() { return m_mutex; }
    // Made on first use and attached to the main window's output as
    // "Version Control".
    BuildLog *log();
    void runExtraCommand(const QString &name);
    // The option that lets an operation (bits ignored) skip its dialog;
    // made and registered with the environment settings on first use.
    EnvironmentPropertyValue *immediateSetting(int code);
    // The external compare and merge tools: program and arguments joined by
    // ';'; empty when none is configured.
    EnvironmentPropertyValue *diffCommandOption();
    EnvironmentPropertyValue *mergeCommandOption();
    // counts[code] for every operation code 0 to 56: how many of the items
    // the operation applies to.
    static void countApplicable(const ProjectSourceControl &tree, const QList<ProjectItem *> &items,
        std::array<int, 57> &counts);

    SourceControlRegistry registry;
    // The host's, not owned; null runs no background queries.
    SourceControlStatusThread *statusThread = nullptr;
    bool statusThreadIdle = true;
    bool lockHeld = false;
    int guardDepth = 0;
    std::array<EnvironmentPropertyValue *, 9> immediateSettings {};

public slots:
    void showLog();
    // The host's status thread calls this through the GUI thread's event
    // loop (a queued call) when a query has ended.
    void finishStatusQuery(const QByteArray &workingCopyPath);

signals:
    void statusQueryFinished(const QByteArray &workingCopyPath);

private:
    SourceControl() = default;

    QRecursiveMutex m_mutex;
    QPointer<BuildLog> m_log;
    EnvironmentPropertyValue *m_diffCommand = nullptr;
    EnvironmentPropertyValue *m_mergeCommand = nullptr;
};

// The standard failure box: the provider's last command and error.
void showSourceControlError(SourceControlProvider *provider);
