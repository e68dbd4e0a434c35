// Runs queued tool commands one after another as processes, each in its own
// working folder and optionally with its own environment, and passes every
// output line to an output page and to a build log. A "cp" job is carried
// out by the queue itself. The queue knows nothing of builds or slots; the
// builders that fill it listen to its signals. A program's standard output
// and standard error share one pipe, so its lines keep the order it wrote
// them in and reach the build log as output lines (error flag false); the
// queue's own failures ("Copy failed", "Can't start process") are error lines.
// Each program runs in a process group of its own, so that kill ends what it
// started too (make's compilers, a recursive make).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class BuildLog;
class OutputLog;

class JobQueue : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        QString text; // the first output line of the job
        QString directory;
        QStringList arguments; // the program first
        // name=value entries; when not empty they are the whole environment
        QStringList environment;
    };

    explicit JobQueue(QObject *parent = nullptr);
    ~JobQueue() override;

    void addJob(Job job) { m_jobs.append(std::move(job)); }
    const QList<Job> &jobs() const { return m_jobs; }
    bool isRunning() const { return m_process != nullptr; }
    // Idle: nothing queued and nothing running.
    bool isIdle() const { return !m_process && m_jobs.isEmpty(); }

    void setOutputLog(OutputLog *log) { m_outputLog = log; }
    void setBuildLog(BuildLog *log) { m_buildLog = log; }

    // One line without its line end to the output page and the build log
    // (which reads the names in it against the running job's folder).
    void addOutputLine(const QString &line, bool isErrorOutput);

signals:
    // The exit status of a job that ended or failed: the program's exit code,
    // 128 plus the signal number for a killed program, 1 for a failed start
    // or copy.
    void jobDone(int status);
    void allJobsDone();
    // Every line the output page and the build log get, as it comes, with
    // the folder of its job: a builder that keeps a row of its own in the
    // log passes the line there itself.
    void outputLine(const QString &line, bool isErrorOutput, const QString &directory);

public slots:
    // Runs the queued jobs; call it when no job runs.
    void start();
    void clear();
    // Asks the running program and everything it started to end (SIGTERM,
    // which lets make remove a half-written target), and kills what is left
    // of them a moment later.
    void kill();
    void setShowCommandLines(bool show) { m_showCommandLines = show; }
    void processExited();
    void readyReadStdout();
    void readyReadStderr();

private:
    struct LineBuffer
    {
        QByteArray bytes;
        qsizetype consumed = 0;
        bool takeLine(QString &line);
        bool takeRest(QString &line);
    };
    void readChannel(QProcess::ProcessChannel channel);
    void finishProcess();

    QList<Job> m_jobs;
    QProcess *m_process = nullptr;
    OutputLog *m_outputLog = nullptr; // not owned
    BuildLog *m_buildLog = nullptr; // not owned
    bool m_showCommandLines = false;
    QString m_directory; // the folder of the job that runs or ran last
    LineBuffer m_standardOutput;
    LineBuffer m_standardError;
};
