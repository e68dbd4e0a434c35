#include "sourcecontrol/vcsprocess.h"

#include <QCoreApplication>

VCSProcess::VCSProcess(const QStringList &arguments)
{
    QList<QByteArray> argv;
    argv.reserve(arguments.size());
    for (const QString &argument : arguments)
        argv.append(argument.toLocal8Bit());
    m_exitCode = run(argv, true, QByteArray(), true, true);
}

VCSProcess::~VCSProcess() = default;

void VCSProcess::line(bool, const char *)
{
    // The tool talks to the user through its own window, not through us.
}

void VCSProcess::idle()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
