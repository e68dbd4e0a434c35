// The source indexer over libclang's C interface: each job parses one file
// on a worker thread with its own index, and hands its records over when it
// finishes, so the GUI thread reads the lists only once the job is done.
#pragma once

#include "debugviews/sourceindexer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class ClangSourceIndexer : public SourceIndexer
{
public:
    ClangSourceIndexer();
    ~ClangSourceIndexer() override;

    bool isBusy() override;
    void cancel() override;
    void findReferences(const QStringList &arguments, const QString &key,
                        QList<SourceReference> *result) override;
    bool referencesDone() override;
    void indexFile(const QList<UnsavedBuffer> &buffers, const QStringList &arguments,
                   bool firstFlag, bool secondFlag, bool option, const QString &text,
                   QList<SourceEntry> *entries, QList<SourceDiagnostic> *diagnostics) override;
    bool indexDone() override;

    // The work of the jobs, run on the calling thread (the worker's body).
    static void index(const QList<UnsavedBuffer> &buffers, const QStringList &arguments,
                      QList<SourceEntry> &entries, QList<SourceDiagnostic> &diagnostics);
    static void references(const QStringList &arguments, const QString &key,
                           QList<SourceReference> &result);

private:
    struct Job;
    // Waits for the worker of the last job, which has finished or was
    // cancelled.
    void joinWorker();
    void start(std::shared_ptr<Job> job);

    std::thread m_worker;
    std::shared_ptr<Job> m_job;
    bool m_indexDone = true;
    bool m_referencesDone = true;
};
