// A scripted source indexer for the source browser and references tests:
// per file (the last argument) the entries, diagnostics and references it
// delivers; how many polls it stays busy for another client and how many a
// job takes; and a journal of the jobs started and cancelled. A job fills
// its lists only when it is reported done, never after a cancel.
#pragma once

#include "debugviews/sourceindexer.h"

#include <QHash>
#include <QStringList>

class FakeSourceIndexer : public SourceIndexer
{
public:
    FakeSourceIndexer();
    ~FakeSourceIndexer() override;

    QHash<QString, QList<SourceEntry>> entries;
    QHash<QString, QList<SourceDiagnostic>> diagnostics;
    // By file, then by key.
    QHash<QString, QHash<QString, QList<SourceReference>>> references;
    // isBusy answers true this many times before answering false.
    int busyPolls = 0;
    // Each job answers "not done" this many times first.
    int slowPolls = 0;
    // Lines "index <file> <arguments before the file>", "references <file>
    // <key>", "cancel".
    QStringList journal;
    // Whether a job is started and not yet done or cancelled.
    bool jobRunning() const { return m_running; }

    bool isBusy() override;
    void cancel() override;
    void findReferences(const QStringList &arguments, const QString &key,
                        QList<SourceReference> *result) override;
    bool referencesDone() override;
    void indexFile(const QList<UnsavedBuffer> &buffers, const QStringList &arguments,
                   bool firstFlag, bool secondFlag, bool option, const QString &text,
                   QList<SourceEntry> *entries, QList<SourceDiagnostic> *diagnostics) override;
    bool indexDone() override;

private:
    bool poll();

    bool m_running = false;
    int m_pollsLeft = 0;
    QString m_file;
    QString m_key;
    bool m_references = false;
    QList<SourceEntry> *m_entries = nullptr;
    QList<SourceDiagnostic> *m_diagnostics = nullptr;
    QList<SourceReference> *m_result = nullptr;
};
