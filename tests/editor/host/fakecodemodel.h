// A code model for the editor tests: it records the arguments of each
// request and reports its answer ready after a set number of polls.
#pragma once

#include "editor/codemodel.h"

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
    };

    // Polls answered "pending" before the answer is ready.
    int pollsUntilReady = 0;
    bool busy = false;
    // What the next completion request appends.
    QList<CompletionResult> completions;
    QList<Request> requests;

    bool isBusy() override { return busy; }
    void cancelSkippedRanges() override { }

    void requestCompletion(const QString &filePath, int line, int column,
                           const QList<CodeModelBuffer> &unsaved, const QStringList &arguments,
                           const QString &prefix, bool memberContext, int option,
                           QList<CompletionResult> *result) override;
    bool completionPending() override { return m_polls-- > 0; }

    void requestCursorReferenced(const QString &, int, int, const QList<CodeModelBuffer> &,
                                 const QStringList &, bool, ReferencedEntity *) override { }
    bool cursorReferencedReady() override { return true; }
    void requestSkippedRanges(const QList<CodeModelBuffer> &, const QStringList &, const QString &,
                              int, QList<QPair<int, int>> *, QStringList *, QStringList *) override { }
    bool skippedRangesReady() override { return true; }
    void requestCursorInfo(const QString &, int, int, const QList<CodeModelBuffer> &,
                           const QStringList &, QString *) override { }
    bool cursorInfoReady() override { return true; }

private:
    int m_polls = 0;
};
