// Syntax checkers of the code editor, chosen by the file's extension as the
// parsers are. A check runs beside the GUI: it is started with the text and
// reports once, later, through its job's finished signal. The host registers
// the checkers; ProgramSyntaxChecker runs a compiler-like program on the text.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One message of a checker. Lines and columns are 1-based (0: not given).
struct SyntaxDiagnostic
{
    // The file the program named; empty for the checked text itself.
    QString file;
    int line = 0;
    int column = 0;
    // As a bookmark's: 2 note, 3 warning, 4 error, 5 fatal error.
    int severity = 0;
    QString message;
};

// The outcome of one check.
struct SyntaxCheckResult
{
    bool ok = false;
    // On failure: the first error in the checked text (or, without one, what
    // went wrong) and its place; line 0 when the text has no such place.
    QString message;
    int line = 0;
    int column = 0;
    // Everything the checker reported, in its order.
    QList<SyntaxDiagnostic> diagnostics;
};

// One running check; deleting it abandons the check (a program is killed).
class SyntaxCheck : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Emitted once, from the event loop, never from inside start().
    void finished(const SyntaxCheckResult &result);
};

class SyntaxChecker
{
public:
    virtual ~SyntaxChecker();

    // Starts checking the text (lines joined by line feeds) of the named
    // file; the job is a child of parent.
    virtual SyntaxCheck *start(const QString &text, const QString &fileName, QObject *parent) = 0;

    // Registries filled by the host; checkers are not owned. An extension is
    // given without its dot and compared in lower case.
    static void registerExtension(const QString &extension, SyntaxChecker *checker);
    // Drops every registration of the checker.
    static void unregister(SyntaxChecker *checker);
    // The checker of the file's lower-cased last extension, else null.
    static SyntaxChecker *checkerForFile(const QString &filePath);
};

// Runs a program with the arguments exactly as given (never through a
// shell), the text on its standard input, in the C locale so that its
// messages are not translated. Standard output and error are read together
// and parsed as "file:line[:column]: severity: message" lines. The check
// fails when the program cannot start, crashes, outlives the time limit,
// exits with a non-zero code or reports an error.
class ProgramSyntaxChecker : public SyntaxChecker
{
public:
    // The output kept; more is read and dropped.
    static constexpr qint64 maxOutputBytes = 1 << 20;

    ProgramSyntaxChecker(const QString &program, const QStringList &arguments,
                         int timeLimitMs = 30000);

    SyntaxCheck *start(const QString &text, const QString &fileName, QObject *parent) override;

    const QString &program() const { return m_program; }
    const QStringList &arguments() const { return m_arguments; }
    int timeLimit() const { return m_timeLimit; }

    // The diagnostics of a program's output. A file named "<stdin>", "-" or
    // fileName is the checked text and is given as an empty file name.
    static QList<SyntaxDiagnostic> parseDiagnostics(const QString &output, const QString &fileName);
    // The outcome of a program that ended normally with the exit code.
    static SyntaxCheckResult resultOf(int exitCode, const QString &output, const QString &fileName);

private:
    QString m_program;
    QStringList m_arguments;
    int m_timeLimit;
};
