// One command run to completion for the project system (a solution's load
// commands), its output lines going to the load-progress sink.
#pragma once

#include "foundation/process.h"

#include <QStringList>

class ProjectLoadProgressInterface;

class ProjectSystemProcess : public Process
{
public:
    // Sets the environment entries ("name=value", split at the first '=') in
    // the program's own environment, where they stay, and runs the command.
    ProjectSystemProcess(ProjectLoadProgressInterface *progress, const QStringList &arguments,
                         const QString &workingDirectory, const QStringList &environment);

    // The program's exit code; -1 when it could not be started.
    int exitCode() const { return m_exitCode; }

protected:
    void line(bool standardOutput, const char *text) override;
    void idle() override;

private:
    ProjectLoadProgressInterface *m_progress;
    int m_exitCode = -1;
};
