// The source indexer the source browser and the references window ask:
// it parses a C or C++ file with the project's compiler arguments and
// delivers its declarations and diagnostics, or the uses of one declared
// name. A job is started, then polled from the GUI thread until it is done;
// one job runs at a time. The host installs one; none means no indexing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A declaration or definition found in a file.
struct SourceEntry
{
    // Identifies the declared thing across files (entries are merged by it).
    QString key;
    // Functions with their parameter list in parentheses.
    QString displayName;
    QString file;
    // 1-based.
    int line = 0;
    int column = 0;
    bool definition = false;
    // libclang's cursor kind: 4 class, 8 function, 9 variable, 20 typedef,
    // 21 method, 24 constructor, 25 destructor, 26 conversion function,
    // 30 function template, 501 macro definition; others are not shown.
    int kind = 0;
};

struct SourceDiagnostic
{
    // A relative path is relative to the working directory of the arguments.
    QString file;
    int line = 0;
    int column = 0;
    QString message;
    // 0 ignored, 1 note, 2 warning, 3 error, 4 fatal.
    int severity = 0;
};

struct SourceReference
{
    QString file;
    // 1-based.
    int line = 0;
    int column = 0;
};

// An editor's text that differs from the file on disk.
struct UnsavedBuffer
{
    QString file;
    QByteArray contents;
};

class SourceIndexer
{
public:
    virtual ~SourceIndexer();

    // True while a job of another client runs (the caller polls again).
    virtual bool isBusy() = 0;
    // Abandons the running job; returns once the job no longer touches the
    // lists it was given, so the caller may reuse or free them.
    virtual void cancel() = 0;
    // Fills result with the uses of key in the file the arguments name (the
    // last argument; "-working-directory=" sets the base of relative paths).
    virtual void findReferences(const QStringList &arguments, const QString &key,
                                QList<SourceReference> *result) = 0;
    virtual bool referencesDone() = 0;
    // Fills the declarations and the diagnostics of the file the arguments
    // name. The flags, the option and the text are the indexer's own.
    virtual void indexFile(const QList<UnsavedBuffer> &buffers, const QStringList &arguments,
                           bool firstFlag, bool secondFlag, bool option, const QString &text,
                           QList<SourceEntry> *entries, QList<SourceDiagnostic> *diagnostics) = 0;
    virtual bool indexDone() = 0;

    // The installed indexer, null when none; not owned.
    static SourceIndexer *installed();
    static void install(SourceIndexer *indexer);
    // Whether indexing is available at all.
    static bool isPresent() { return installed() != nullptr; }
};
