// The host's C/C++ code model as the editor reaches it: every service is a
// request followed by polling its ready call from the GUI thread. The host
// installs one object in codeModel; without one the editor asks nothing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct ReferencedEntity;

// One completion candidate the model appends to the editor's result list.
struct CompletionResult
{
    // What is matched and shown.
    QString name;
    // What accepting inserts; a "|" marks the caret; lines end with "\n".
    QString insertText;
    // A call signature's display pieces; empty for other candidates.
    QStringList signatureParts;
    // The piece of the argument being typed.
    int currentPart = -1;
    // The model's kind of the candidate (6 and 9 variables, 7 enumerators,
    // 8 and 21 functions, 20 types, 72 keywords, 501 macros).
    int kind = 0;
};

// One unsaved document handed to the code model with a request.
struct CodeModelBuffer
{
    QString fileName;
    QByteArray contents; // UTF-8
};

class CodeModel
{
public:
    virtual ~CodeModel();

    // While true no new request may be made.
    virtual bool isBusy() = 0;
    virtual void cancelSkippedRanges() = 0;

    virtual void requestCompletion(const QString &filePath, int line, int column,
                                   const QList<CodeModelBuffer> &unsaved,
                                   const QStringList &arguments, const QString &prefix,
                                   bool memberContext, int option,
                                   QList<CompletionResult> *result) = 0;
    virtual bool completionPending() = 0;

    virtual void requestCursorReferenced(const QString &filePath, int line, int column,
                                         const QList<CodeModelBuffer> &unsaved,
                                         const QStringList &arguments, bool definition,
                                         ReferencedEntity *result) = 0;
    virtual bool cursorReferencedReady() = 0;

    // Lines are 1-based; ranges come back sorted and disjoint.
    virtual void requestSkippedRanges(const QList<CodeModelBuffer> &unsaved,
                                      const QStringList &arguments, const QString &filePath,
                                      int lineCount, QList<QPair<int, int>> *skippedRanges,
                                      QStringList *includes, QStringList *functions) = 0;
    virtual bool skippedRangesReady() = 0;

    virtual void requestCursorInfo(const QString &filePath, int line, int column,
                                   const QList<CodeModelBuffer> &unsaved,
                                   const QStringList &arguments, QString *hoverText) = 0;
    virtual bool cursorInfoReady() = 0;

    // The editor whose skipped-ranges request is pending, at most one in the
    // whole program; null when none is.
    static const void *skippedRangesRequester;
};

// The host's code model, or null.
extern CodeModel *codeModel;
