// The host's C/C++ code model as the editor reaches it: every service is a
// request followed by polling its ready call from the GUI thread. The host
// installs one object in codeModel; without one the editor asks nothing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// The entity a cursor-referenced request found: its declaration or
// definition. The editor owns the record and deletes it after use.
struct ReferencedEntity
{
    QString spelling;
    // The model's unique identifier of the entity.
    QString uniqueName;
    QString fileName;
    // 1-based.
    int line = 0;
    int column = 0;
    bool isDefinition = false;
    // The model's cursor kind (501: a macro definition).
    int kind = 0;
    // The name as the linker knows it.
    QString linkName;
};

// One entry of a file's include or function list: a 0-based line and the
// included file's or the function's name.
struct CodeModelListEntry
{
    int line = 0;
    QString name;
};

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

    // Fills result with the entity at the position (or leaves it empty when
    // there is none); definition asks for the definition rather than the
    // declaration. A later request replaces a pending one's answer.
    virtual void requestCursorReferenced(const QString &filePath, int line, int column,
                                         const QList<CodeModelBuffer> &unsaved,
                                         const QStringList &arguments, bool definition,
                                         std::unique_ptr<ReferencedEntity> *result) = 0;
    virtual bool cursorReferencedReady() = 0;

    // The ranges the preprocessor skips (1-based first and last line, the
    // lines strictly between are inactive; sorted and disjoint) and the
    // include and function lists, sorted by line.
    virtual void requestSkippedRanges(const QList<CodeModelBuffer> &unsaved,
                                      const QStringList &arguments, const QString &filePath,
                                      int lineCount, QList<QPair<int, int>> *skippedRanges,
                                      QList<CodeModelListEntry> *includes,
                                      QList<CodeModelListEntry> *functions) = 0;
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
