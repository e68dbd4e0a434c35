#include "project/jobqueue.h"

#include "foundation/fileoperations.h"
#include "project/buildlog.h"
#include "project/outputlog.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// How long the programs of a stopped job have to end on their own (make
// removes the target it was making) before what is left of them is killed.
constexpr int killGraceMs = 3000;

// The job's program leads a process group of its own; a signal to the group
// reaches everything it started that did not leave it.
void signalGroup(qint64 group, int signal)
{
    if (group > 0)
        ::kill(-pid_t(group), signal);
}

} // namespace

JobQueue::JobQueue(QObject *parent)
    : QObject(parent)
{
}

JobQueue::~JobQueue()
{
    if (m_process) {
        m_process->disconnect(this);
        const qint64 group = m_process->processId();
        signalGroup(group, SIGTERM);
        m_process->waitForFinished(killGraceMs);
        signalGroup(group, SIGKILL);
        m_process->kill();
        m_process->waitForFinished();
    }
}

void JobQueue::addOutputLine(const QString &line, bool isErrorOutput)
{
    if (m_outputLog)
        m_outputLog->append(line + QLatin1Char('\n'));
    if (m_buildLog)
        m_buildLog->processOutput(line, isErrorOutput, m_directory);
    emit outputLine(line, isErrorOutput, m_directory);
}

bool JobQueue::LineBuffer::takeLine(QString &line)
{
    const qsizetype end = bytes.indexOf('\n', consumed);
    if (end < 0) {
        // Keep the buffer from growing with lines already delivered.
        bytes.remove(0, consumed);
        consumed = 0;
        return false;
    }
    qsizetype length = end - consumed;
    if (length > 0 && bytes.at(end - 1) == '\r')
        --length;
    line = QString::fromLocal8Bit(bytes.constData() + consumed, length);
    consumed = end + 1;
    return true;
}

bool JobQueue::LineBuffer::takeRest(QString &line)
{
    if (consumed >= bytes.size()) {
        bytes.clear();
        consumed = 0;
        return false;
    }
    line = QString::fromLocal8Bit(bytes.constData() + consumed, bytes.size() - consumed);
    bytes.clear();
    consumed = 0;
    return true;
}

void JobQueue::start()
{
    while (!m_jobs.isEmpty()) {
        const Job job = m_jobs.takeFirst();
        // A relative name in the job's messages is a name in its folder.
        m_directory = job.directory;
        addOutputLine(job.text, false);
        if (m_showCommandLines) {
            addOutputLine(QLatin1String("cd ") + QDir(job.directory).canonicalPath()
                                  + QLatin1Char('\n'),
                          false);
            addOutputLine(job.arguments.join(QLatin1Char(' ')) + QLatin1Char('\n'), false);
        }
        if (job.arguments.isEmpty()) {
            addOutputLine(QStringLiteral("Can't start process "), true);
            emit jobDone(1);
            continue;
        }
        if (job.arguments.first() == QLatin1String("cp")) {
            QString reason;
            const bool copied = job.arguments.size() == 3
                    && copyFile(QDir(job.directory).absoluteFilePath(job.arguments.at(1)),
                                QDir(job.directory).absoluteFilePath(job.arguments.at(2)), false,
                                &reason);
            if (!copied) {
                // The reason first, as cp gives it ("... are the same file").
                const QString text = reason.isEmpty()
                    ? QStringLiteral("Copy failed")
                    : QStringLiteral("cp: %1\nCopy failed").arg(reason);
                if (m_outputLog)
                    m_outputLog->append(text + QLatin1Char('\n'));
                if (m_buildLog)
                    m_buildLog->processOutput(text, true, m_directory);
                emit outputLine(text, true, m_directory);
                emit jobDone(1);
            }
            continue;
        }

        auto *process = new QProcess(this);
        if (!job.directory.isEmpty())
            process->setWorkingDirectory(job.directory);
        if (!job.environment.isEmpty()) {
            QProcessEnvironment environment;
            for (const QString &entry : job.environment) {
                const qsizetype equals = entry.indexOf(QLatin1Char('='));
                if (equals > 0)
                    environment.insert(entry.left(equals), entry.mid(equals + 1));
            }
            process->setProcessEnvironment(environment);
        }
        // One pipe for both streams, as a terminal has: the lines then come in
        // the order the tools wrote them, so an error lands between make's
        // "Entering directory" and "Leaving directory" lines and reads its
        // relative file name in the right folder. Two pipes lose that order
        // whenever the queue is not scheduled between two writes.
        process->setProcessChannelMode(QProcess::MergedChannels);
        // Its own group, so that a stop reaches the compilers make runs
        // (make -k goes on past a failed one) and not the IDE.
        process->setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(process, &QProcess::readyReadStandardOutput, this, &JobQueue::readyReadStdout);
        connect(process, &QProcess::readyReadStandardError, this, &JobQueue::readyReadStderr);
        connect(process, &QProcess::finished, this, &JobQueue::processExited);
        m_process = process;
        process->start(job.arguments.first(), job.arguments.mid(1));
        // A failed exec is known as soon as the child reports it.
        if (process->waitForStarted(-1))
            return;
        m_process = nullptr;
        process->disconnect(this);
        delete process;
        addOutputLine(QLatin1String("Can't start process ") + job.arguments.first(), true);
        emit jobDone(1);
    }
    emit allJobsDone();
    if (m_buildLog)
        m_buildLog->endGroup(QString(), QString());
}

void JobQueue::clear()
{
    m_jobs.clear();
}

void JobQueue::kill()
{
    if (m_jobs.isEmpty() && !m_process)
        return;
    m_jobs.clear();
    if (!m_process)
        return;
    // Killing make alone would leave its compilers running, writing to a
    // pipe nobody reads and into the objects of a build that was stopped.
    const qint64 group = m_process->processId();
    if (group <= 0) {
        m_process->kill();
        return;
    }
    signalGroup(group, SIGTERM);
    QTimer::singleShot(killGraceMs, [group] { signalGroup(group, SIGKILL); });
}

void JobQueue::readChannel(QProcess::ProcessChannel channel)
{
    if (!m_process
        || (channel == QProcess::StandardError
            && m_process->processChannelMode() == QProcess::MergedChannels))
        return;
    const bool error = channel == QProcess::StandardError;
    LineBuffer &buffer = error ? m_standardError : m_standardOutput;
    m_process->setReadChannel(channel);
    buffer.bytes += m_process->readAll();
    QString line;
    while (buffer.takeLine(line))
        addOutputLine(line, error);
}

void JobQueue::readyReadStdout()
{
    readChannel(QProcess::StandardOutput);
}

void JobQueue::readyReadStderr()
{
    readChannel(QProcess::StandardError);
}

void JobQueue::processExited()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    process->blockSignals(true);
    // A merged process has no error channel of its own to read.
    if (process->processChannelMode() != QProcess::MergedChannels) {
        process->setReadChannel(QProcess::StandardError);
        m_standardError.bytes += process->readAll();
    }
    process->setReadChannel(QProcess::StandardOutput);
    m_standardOutput.bytes += process->readAll();
    // Standard error first; a last line without its line end still counts.
    QString line;
    while (m_standardError.takeLine(line))
        addOutputLine(line, true);
    if (m_standardError.takeRest(line))
        addOutputLine(line, true);
    while (m_standardOutput.takeLine(line))
        addOutputLine(line, false);
    if (m_standardOutput.takeRest(line))
        addOutputLine(line, false);

    // A program ended by a signal reports as a shell would, never as success.
    const int status = process->exitStatus() == QProcess::CrashExit
            ? 128 + (process->exitCode() > 0 ? process->exitCode() : 9)
            : process->exitCode();
    m_process = nullptr;
    process->deleteLater();
    emit jobDone(status);
    start();
}
