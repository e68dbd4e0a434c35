// Syntax checkers of the code editor, chosen by the file's extension as the
// parsers are. A check runs beside the GUI: it is started with the text and
// reports once, later, through its job's finished signal. The host registers
// the checkers; ProgramSyntaxChecker runs a compiler-like program on the text.
#pragma once

#include "foundation/bookmark.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// One message of a checker. Lines and columns are 1-based (0: not given);
// columns, the ranges' too, count bytes of the line's UTF-8 text, as
// compilers do (the editor turns them into characters).
struct SyntaxDiagnostic
{
    // The file the program named; empty for the checked text itself.
    QString file;
    int line = 0;
    int column = 0;
    // As a bookmark's: 2 note, 3 warning, 4 error, 5 fatal error.
    int severity = 0;
    QString message;
    // The stretches the message points at, when the program told them.
    QList<SourceRange> ranges;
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
    // The stretches of that error, when the checker told them.
    QList<SourceRange> ranges;
    // Everything the checker reported, in its order.
    QList<SyntaxDiagnostic> diagnostics;
};

// The 1-based character column of a line that a compiler's 1-based byte
// column of the line's UTF-8 text names (a column inside a character's bytes
// names that character; past the end each further byte is one column).
// Columns below 1 come back unchanged.
int characterColumnOfByteColumn(QStringView line, int byteColumn);
// The same for a display column, as gcc 11 and later count by default: a
// tab reaches the next multiple of 8 columns, an East Asian wide or
// full-width character takes two, a combining mark or other zero-width
// character none (it belongs to the character before it). A column inside
// a tab's or a wide character's cells names that character.
int characterColumnOfDisplayColumn(QStringView line, int displayColumn);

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
    // Whether the file can be checked at all; a checker that needs the
    // file's project says no for a file no project builds.
    virtual bool canCheck(const QString &fileName) const;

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
// and parsed as "file:line[:column][{ranges}]: severity: message" lines, or
// as the JSON array a compiler asked for JSON diagnostics writes. The check
// fails when the program cannot start, crashes, outlives the time limit,
// exits with a non-zero code or reports an error.
class ProgramSyntaxChecker : public SyntaxChecker
{
public:
    // The output kept; more is read and dropped.
    static constexpr qint64 maxOutputBytes = 1 << 20;

    // The program runs in workingDirectory; empty: the IDE's own.
    ProgramSyntaxChecker(const QString &program, const QStringList &arguments,
                         int timeLimitMs = 30000, const QString &workingDirectory = QString());

    SyntaxCheck *start(const QString &text, const QString &fileName, QObject *parent) override;

    const QString &program() const { return m_program; }
    const QStringList &arguments() const { return m_arguments; }
    int timeLimit() const { return m_timeLimit; }
    const QString &workingDirectory() const { return m_workingDirectory; }

    // Starts the program on the text as a check reporting to parent; the
    // checkers that work out their command per file share it.
    static SyntaxCheck *startProgram(const QString &program, const QStringList &arguments,
                                     const QString &workingDirectory, int timeLimitMs,
                                     const QString &text, const QString &fileName,
                                     QObject *parent);
    // A check that fails at once (reported from the event loop, as every
    // check) with the message.
    static SyntaxCheck *startFailure(const QString &message, QObject *parent);

    // The diagnostics of a program's output. A file named "<stdin>", "-" or
    // fileName is the checked text and is given as an empty file name.
    static QList<SyntaxDiagnostic> parseDiagnostics(const QString &output, const QString &fileName);
    // The outcome of a program that ended normally with the exit code.
    static SyntaxCheckResult resultOf(int exitCode, const QString &output, const QString &fileName);

private:
    QString m_program;
    QStringList m_arguments;
    int m_timeLimit;
    QString m_workingDirectory;
};

// The command a project builds a file with, as the project system gives it.
struct CompilerCommand
{
    QString program;
    QStringList arguments;
    // The project's folder, where relative include folders start.
    QString workingDirectory;

    bool isEmpty() const { return program.isEmpty(); }
};

// Checks a file with the compiler its project builds it with: the project's
// compiler program and compile arguments for the file in the main window's
// build configuration, then syntaxOnlyArguments, run as ProgramSyntaxChecker
// runs a program, in the project's folder. Program and arguments come from
// the project system only, never from the checked text. A file that no
// project builds (none loaded, not in the solution, excluded from the
// build, or the host names no compiler) is checked with the fallback
// program and its arguments, when one is given; else it cannot be checked.
class ProjectSyntaxChecker : public SyntaxChecker
{
public:
    explicit ProjectSyntaxChecker(const QString &fallbackProgram = QString(),
                                  const QStringList &fallbackArguments = {},
                                  int timeLimitMs = 30000);
    // The fallback is the named program as the PATH finds it when a check
    // first needs it (none when it is not there), with the arguments.
    static std::unique_ptr<ProjectSyntaxChecker>
    withFallbackOnPath(const QString &programName, const QStringList &fallbackArguments,
                       int timeLimitMs = 30000);

    SyntaxCheck *start(const QString &text, const QString &fileName, QObject *parent) override;
    bool canCheck(const QString &fileName) const override;

    // The full command that checks the file; empty when there is none.
    CompilerCommand commandFor(const QString &fileName) const;
    // The project's command for the file (its compile arguments, without
    // the syntax-only ones); empty when no project builds it.
    static CompilerCommand projectCommand(const QString &fileName);
    // "-fsyntax-only", the language by the file's extension ("-x c",
    // "-x c++" or "-x assembler-with-cpp"), the file's folder for quoted
    // includes ("-iquote"), and "-" for the text on standard input.
    static QStringList syntaxOnlyArguments(const QString &fileName);

    // The checker the code editor falls back on for a file whose extension
    // has none registered: the project's compiler, without a fallback.
    static ProjectSyntaxChecker &projectOnly();

private:
    // Looks the fallback program up on the PATH, once, when it is named.
    void findFallback() const;

    mutable QString m_fallbackProgram;
    mutable QStringList m_fallbackArguments;
    // The program name still to look up; empty once looked up.
    mutable QString m_fallbackName;
    int m_timeLimit;
};
