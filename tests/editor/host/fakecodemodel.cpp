/*
 * Answers each request at once by recording it and copying the prepared results into the caller's
 * output, then loads that request's own poll counter from pollsUntilReady. The class's pending and
 * ready queries count it down, so the results are in place while the model still reports itself
 * busy with them. With pollsUntilReady at 2, two polls say "not yet" and the third says ready.
 */
#include "fakecodemodel.h"

void FakeCodeModel::cancelSkippedRanges()
{
    ++skippedRangesCancels;
}

void FakeCodeModel::requestCompletion(const QString &filePath, int line, int column,
                                      const QList<CodeModelBuffer> &, const QStringList &,
                                      const QString &prefix, bool memberContext, int,
                                      QList<CompletionResult> *result)
{
    requests.append({filePath, line, column, prefix, memberContext});
    // Appends, so entries the caller already had in the list stay in front.
    result->append(completions);
    m_polls = pollsUntilReady;
}

void FakeCodeModel::requestCursorReferenced(const QString &filePath, int line, int column,
                                            const QList<CodeModelBuffer> &, const QStringList &,
                                            bool definition,
                                            std::unique_ptr<ReferencedEntity> *result)
{
    Request request;
    request.filePath = filePath;
    request.line = line;
    request.column = column;
    request.definition = definition;
    referencedRequests.append(request);
    // The entity is copied, so the same answer can serve several requests. With none set, the
    // output is cleared so that an entity from an earlier request does not remain.
    if (referenced)
        *result = std::make_unique<ReferencedEntity>(*referenced);
    else
        result->reset();
    m_referencedPolls = pollsUntilReady;
}

void FakeCodeModel::requestSkippedRanges(const QList<CodeModelBuffer> &, const QStringList &,
                                         const QString &filePath, int,
                                         QList<QPair<int, int>> *ranges,
                                         QList<CodeModelListEntry> *includeList,
                                         QList<CodeModelListEntry> *functionList)
{
    skippedRangesRequests.append(filePath);
    *ranges = skippedRanges;
    *includeList = includes;
    *functionList = functions;
    m_skippedPolls = pollsUntilReady;
}
