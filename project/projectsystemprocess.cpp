/*
 * Runs one command to its end inside the constructor, between the begin and end of one progress
 * stage, while the line and idle overrides pass what Process hands them to a progress sink that
 * may be null.
 */
#include "project/projectsystemprocess.h"

#include "project/projectloadprogress.h"

ProjectSystemProcess::ProjectSystemProcess(ProjectLoadProgressInterface *progress,
                                           const QStringList &arguments,
                                           const QString &workingDirectory,
                                           const QStringList &environment)
    : m_progress(progress)
{
    for (const QString &entry : environment) {
        // "A=b=c" sets A to "b=c"; an entry that starts with '=' is skipped too.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // An entry without '=' names no value; it is left alone.
        if (eq > 0)
            qputenv(entry.left(eq).toLocal8Bit().constData(), entry.mid(eq + 1).toLocal8Bit());
    }
    QList<QByteArray> argv;
    for (const QString &argument : arguments)
        argv.append(argument.toLocal8Bit());
    if (m_progress)
        m_progress->beginStage(arguments.join(QLatin1Char(' ')), 1);
    // Virtual calls made during this run reach the overrides of this class, not those of a class
    // derived from it.
    m_exitCode = run(argv, true, workingDirectory.toLocal8Bit());
    if (m_progress)
        m_progress->endStage();
}

void ProjectSystemProcess::line(bool, const char *text)
{
    if (m_progress)
        m_progress->message(QString::fromLocal8Bit(text));
}

void ProjectSystemProcess::idle()
{
    if (m_progress)
        m_progress->processEvents();
}
