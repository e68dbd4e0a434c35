/*
 * Answers indexing requests from prepared tables instead of parsing source. findReferences and
 * indexFile only store the job; results reach the caller's lists when referencesDone or indexDone
 * polls it to the end. One job is held at a time, so a new request replaces the old one.
 */
#include "fakesourceindexer.h"

FakeSourceIndexer::FakeSourceIndexer()
{
    SourceIndexer::install(this);
}

FakeSourceIndexer::~FakeSourceIndexer() = default;

bool FakeSourceIndexer::isBusy()
{
    if (busyPolls > 0) {
        --busyPolls;
        return true;
    }
    return false;
}

// Forgets the caller's lists, so they may be destroyed after a cancel.
void FakeSourceIndexer::cancel()
{
    journal.append(QStringLiteral("cancel"));
    m_running = false;
    m_entries = nullptr;
    m_diagnostics = nullptr;
    m_result = nullptr;
}

// True means nothing is pending. With slowPolls at 2, two calls return false and the third
// delivers; results are appended once, because m_running is cleared.
bool FakeSourceIndexer::poll()
{
    if (!m_running)
        return true;
    if (m_pollsLeft > 0) {
        --m_pollsLeft;
        return false;
    }
    m_running = false;
    if (m_references) {
        if (m_result)
            m_result->append(references.value(m_file).value(m_key));
    } else {
        if (m_entries)
            m_entries->append(entries.value(m_file));
        if (m_diagnostics)
            m_diagnostics->append(diagnostics.value(m_file));
    }
    return true;
}

void FakeSourceIndexer::findReferences(const QStringList &arguments, const QString &key,
                                       QList<SourceReference> *result)
{
    // The file is the last argument; an empty list gives an empty name.
    m_file = arguments.value(arguments.size() - 1);
    m_key = key;
    journal.append(QStringLiteral("references %1 %2").arg(m_file, key));
    m_references = true;
    m_result = result;
    m_running = true;
    m_pollsLeft = slowPolls;
}

bool FakeSourceIndexer::referencesDone()
{
    return poll();
}

void FakeSourceIndexer::indexFile(const QList<UnsavedBuffer> &, const QStringList &arguments,
                                  bool, bool, bool, const QString &, QList<SourceEntry> *entryList,
                                  QList<SourceDiagnostic> *diagnosticList)
{
    m_file = arguments.value(arguments.size() - 1);
    journal.append(QStringLiteral("index %1 %2").arg(m_file, arguments.mid(0, arguments.size() - 1).join(' ')));
    m_references = false;
    m_entries = entryList;
    m_diagnostics = diagnosticList;
    m_running = true;
    m_pollsLeft = slowPolls;
}

bool FakeSourceIndexer::indexDone()
{
    return poll();
}
