// A program an own page runs and talks to while it runs: published to the
// page under a name of the page's choosing. The page scripting object that
// made it is its parent, so the object, and with it a program still
// running, goes when the page does. Every call first checks that the page
// is still an own page; refused calls answer the empty value.
#pragma once

#include <QFuture>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

class JavaScriptZorvanObject;

class JavaScriptProcessObject : public QObject
{
    Q_OBJECT
public:
    // With inheritEnvironment the program starts from the IDE's environment;
    // otherwise from an empty one that the page fills.
    JavaScriptProcessObject(JavaScriptZorvanObject *owner, bool inheritEnvironment);
    ~JavaScriptProcessObject() override;

    QProcess *process() const { return m_process; }

signals:
    void standardOutputAvailable();
    void standardErrorAvailable();
    void finished();
    // The result of the call of that number to a method ending in Async.
    void callFinished(int call, const QVariant &result);

public:
    // The program is never split into arguments and never run by a shell.
    Q_INVOKABLE bool start(const QString &program, const QStringList &arguments);
    Q_INVOKABLE bool isRunning();
    Q_INVOKABLE void kill();
    Q_INVOKABLE QString getEnvironmentVariable(const QString &variable,
                                               const QString &defaultValue);
    Q_INVOKABLE void setEnvironmentVariable(const QString &variable, const QString &value);
    Q_INVOKABLE void removeEnvironmentVariable(const QString &variable);
    Q_INVOKABLE void setWorkingDirectory(const QString &dir);
    Q_INVOKABLE QString readStandardOutput();
    Q_INVOKABLE QString readStandardOutputLine();
    Q_INVOKABLE bool canReadStandardOutputLine();
    Q_INVOKABLE QString readStandardError();
    Q_INVOKABLE QString readStandardErrorLine();
    Q_INVOKABLE bool canReadStandardErrorLine();
    Q_INVOKABLE void writeStandardInput(const QString &str);
    Q_INVOKABLE int exitCode();
    Q_INVOKABLE bool normalExit();
    // The page's waitForFinished: a call number at once, the answer by
    // callFinished.
    Q_INVOKABLE int waitForFinishedAsync(int msecs);

    // Resolves once the program has ended or msecs (-1: no limit) have
    // passed, with whether it is no longer running; the IDE goes on
    // meanwhile.
    QFuture<bool> waitForFinished(int msecs);

private:
    bool allowed() const;
    QString readAll(QProcess::ProcessChannel channel);
    QString readLine(QProcess::ProcessChannel channel);
    bool canReadLine(QProcess::ProcessChannel channel);

    JavaScriptZorvanObject *m_owner;
    int m_lastCall = 0;
    QProcess *m_process;
};
