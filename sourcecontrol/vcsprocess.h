// Runs an external source-control tool (a merge or compare program) to its
// end while the IDE keeps repainting; its output is not kept.
#pragma once

#include "foundation/process.h"

#include <QStringList>

class VCSProcess : public Process
{
public:
    explicit VCSProcess(const QStringList &arguments);
    ~VCSProcess() override;

    int exitCode() const { return m_exitCode; }

protected:
    void line(bool standardOutput, const char *text) override;
    void idle() override;

private:
    int m_exitCode = -1;
};
