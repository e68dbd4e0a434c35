// A code model for the editor tests: it records the arguments of each
// request and reports its answer ready after a set number of polls.
#pragma once

#include "editor/codemodel.h"

#include <optional>

class FakeCodeModel : public CodeModel
{
public:
    struct Request
    {
        QString filePath;
        int line = 0;
        int column = 0;
        QString prefix;
        bool memberContext = false;
        // Cursor-referenced requests: whether the definition was asked for.
        bool definition = false;
    };

    // Polls answered "pending" before the answer is ready.
    int pollsUntilReady = 0;
    bool busy = false;
    // What the next completion request appends.
    QList<CompletionResult> completions;
    QList<Request> requests;
    // What the next cursor-referenced request answers (none: no entity).
    std::optional<ReferencedEntity> referenced;
    QList<Request> referencedRequests;
    // What the next skipped-ranges request answers, and the requests made
    // (their file paths) and cancelled.
    QList<QPair<int, int>> skippedRanges;
    QList<CodeModelListEntry> includes;
    QList<CodeModelListEntry> functions;
    QStringList skippedRangesRequests;
    int skippedRangesCancels = 0;

    bool isBusy() override { return busy; }
    void cancelSkippedRanges() override;

    void requestCompletion(const QString &filePath, int line, int column,
                           const QList<CodeModelBuffer> &unsaved, const QStringList &arguments,
                           const QString &prefix, bool memberContext, int option,
                           QList<CompletionResult> *result) override;
    bool completionPending() override { return m_polls-- > 0; }

    void requestCursorReferenced(const QString &filePath, int line, int column,
                                 const QList<CodeModelBuffer> &unsaved,
                                 const QStringList &arguments, bool definition,
                                 std::unique_ptr<ReferencedEntity> *result) override;
    bool cursorReferencedReady() override { return m_referencedPolls-- <= 0; }
    void requestSkippedRanges(const QList<CodeModelBuffer> &unsaved, const QStringList &arguments,
                              const QString &filePath, int lineCount,
                              QList<QPair<int, int>> *ranges, QList<CodeModelListEntry> *includeList,
                              QList<CodeModelListEntry> *functionList) override;
    bool skippedRangesReady() override { return m_skippedPolls-- <= 0; }
    void requestCursorInfo(const QString &, int, int, const QList<CodeModelBuffer> &,
                           const QStringList &, QString *) override { }
    bool cursorInfoReady() override { return true; }

private:
    int m_polls = 0;
    int m_referencedPolls = 0;
    int m_skippedPolls = 0;
};
