// Runs an external program from an argument vector, either waiting for it
// while its standard output and standard error come back line by line
// through line(), or starting it and leaving its process id and pipes to the
// owner. Shell-like output redirections at the end of the arguments send a
// stream straight into a file. No shell is ever involved: the arguments reach
// the program exactly as given.
#pragma once

#include "foundation/path.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <sys/types.h>

class Process
{
public:
    Process();
    virtual ~Process();

    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // Handles the redirections, then starts the program (the first argument,
    // looked up in PATH when it has no "/") in the working folder (none: the
    // parent's). Both streams are captured through pipes when both capture
    // flags are set, otherwise neither is and the child writes to the
    // parent's own standard handles; a redirected stream always goes to its
    // file. Returns the exit code when waiting (128 plus the signal number
    // for a child killed by a signal, as shells report it), 0 when started
    // without waiting, and -1 when the list is empty, a pipe cannot be made
    // or the program cannot be started.
    int run(QList<QByteArray> arguments, bool wait, const QByteArray &workingFolder = {},
        bool captureStandardOutput = true, bool captureStandardError = true);

    // The child left running by run() without waiting: its process id (0
    // when none) and the read ends of its pipes (-1 when not captured). The
    // owner reads the pipes; collectChild() reaps the child and closes them.
    pid_t childProcess() const { return m_child; }
    int standardOutputPipe() const { return m_pipes[0]; }
    int standardErrorPipe() const { return m_pipes[1]; }
    // True when the started child has ended (waiting for it when `block`),
    // with its exit code as run() reports it.
    bool collectChild(bool block, int *exitCode = nullptr);

    // Kept for the derived runners; a Linux child never gets a window.
    void setShowWindow(bool show) { m_showWindow = show; }
    bool showWindow() const { return m_showWindow; }

    // The command as a person would type it: arguments joined by blanks, an
    // argument with a blank enclosed in double quotes, inner double quotes
    // escaped by a backslash; a first argument beginning with ".." is shown
    // below the working folder, where the child resolves it. For display and
    // logs only; the child gets the argument vector.
    static QByteArray commandLine(
        const QList<QByteArray> &arguments, const QByteArray &workingFolder = {});

    // Hands raw output bytes of one stream to the line splitter, as run()
    // does with what the pipes deliver. Public so that derived runners which
    // poll a started child themselves split lines the same way.
    void deliver(bool standardOutput, const char *data, qsizetype length);
    // Hands the unfinished last line of each stream to line().
    void flushPendingLines();

protected:
    // One output line without its line end, zero-terminated.
    virtual void line(bool standardOutput, const char *text) = 0;
    // Called after each polling pass (at least every few milliseconds)
    // while a waited-for child runs; the waiting itself happens in poll().
    virtual void idle();

private:
    struct LineBuffer
    {
        QByteArray bytes;
        qsizetype consumed = 0;
        // The last data ended in "\r": a "\n" opening the next data belongs
        // to that line end.
        bool afterCarriageReturn = false;
    };

    bool openRedirections(QList<QByteArray> &arguments, const QByteArray &workingFolder);
    void closeRedirections();
    void closePipes();
    int waitCapturing(int pidfd);
    bool drain(int stream, qsizetype limit);

    std::array<LineBuffer, 2> m_buffers;
    std::array<int, 2> m_redirections { -1, -1 };
    std::array<int, 2> m_pipes { -1, -1 };
    pid_t m_child = 0;
    bool m_showWindow = false;
};

// Splits a command text into arguments: blanks (not tabs) separate them
// outside double quotes, which are dropped; \" stands for a double quote.
QStringList splitCommandLine(const QString &text);

// Opens the desktop's file manager on the folder, or on the folder that holds
// the file. True when the desktop accepted it; false for an empty path.
bool showInExplorer(const Path &path);
