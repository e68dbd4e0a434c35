/*
 * Wraps one QProcess for a page's script, which sets the environment and folder, starts the
 * program, then reads, writes and waits while signals announce output and the end. The calls a
 * page can make go through allowed() first, and both output channels share the same private
 * readers. The wait for the end leaves the event loop running: it is a future settled by the
 * program's end, the time limit or this object's destruction, whichever comes first.
 */
#include "web/javascriptprocessobject.h"

#include "web/javascriptzorvanobject.h"

#include <QPromise>
#include <QTimer>

#include <memory>

JavaScriptProcessObject::JavaScriptProcessObject(JavaScriptZorvanObject *owner,
                                                 bool inheritEnvironment)
    : QObject(owner)
    , m_owner(owner)
    , m_process(new QProcess(this))
{
    if (inheritEnvironment)
        m_process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            &JavaScriptProcessObject::standardOutputAvailable);
    connect(m_process, &QProcess::readyReadStandardError, this,
            &JavaScriptProcessObject::standardErrorAvailable);
    connect(m_process, &QProcess::finished, this, &JavaScriptProcessObject::finished);
}

JavaScriptProcessObject::~JavaScriptProcessObject()
{
    // QProcess would kill the program and wait up to 30 s for it; it is
    // killed here and reaped at once, so a page that goes never hangs.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool JavaScriptProcessObject::allowed() const
{
    // Without an owner there is no page to judge, so the call is let through.
    return !m_owner || m_owner->servesOwnPage();
}

bool JavaScriptProcessObject::start(const QString &program, const QStringList &arguments)
{
    // One program at a time: a second start is refused and leaves the first one running.
    if (!allowed() || m_process->state() != QProcess::NotRunning)
        return false;
    m_process->start(program, arguments, QIODevice::ReadWrite);
    // Only the hand-over to the new program is waited for (a missing one is
    // known at once), never the program's work.
    m_process->waitForStarted(5000);
    // A program so quick that it has already ended is also NotRunning, so the error is needed to
    // tell it from one that never started. One still starting after 5 s counts as started.
    return !(m_process->state() == QProcess::NotRunning
             && m_process->error() == QProcess::FailedToStart);
}

bool JavaScriptProcessObject::isRunning()
{
    return allowed() && m_process->state() != QProcess::NotRunning;
}

void JavaScriptProcessObject::kill()
{
    if (allowed())
        m_process->kill();
}

QString JavaScriptProcessObject::getEnvironmentVariable(const QString &variable,
                                                        const QString &defaultValue)
{
    if (!allowed())
        return QString();
    return m_process->processEnvironment().value(variable, defaultValue);
}

void JavaScriptProcessObject::setEnvironmentVariable(const QString &variable,
                                                     const QString &value)
{
    if (!allowed())
        return;
    // processEnvironment() gives a copy, so the change must be set back. QProcess reads it at the
    // start; a running program keeps its old values.
    QProcessEnvironment environment = m_process->processEnvironment();
    environment.insert(variable, value);
    m_process->setProcessEnvironment(environment);
}

void JavaScriptProcessObject::removeEnvironmentVariable(const QString &variable)
{
    if (!allowed())
        return;
    QProcessEnvironment environment = m_process->processEnvironment();
    environment.remove(variable);
    m_process->setProcessEnvironment(environment);
}

void JavaScriptProcessObject::setWorkingDirectory(const QString &dir)
{
    if (allowed())
        m_process->setWorkingDirectory(dir);
}

QString JavaScriptProcessObject::readAll(QProcess::ProcessChannel channel)
{
    if (!allowed())
        return QString();
    // QProcess reads from its current channel, so the channel is chosen anew for each read.
    m_process->setReadChannel(channel);
    // Latin-1 maps each byte to one character, so a chunk cut anywhere converts as the whole
    // would.
    return QString::fromLatin1(m_process->readAll());
}

QString JavaScriptProcessObject::readLine(QProcess::ProcessChannel channel)
{
    if (!allowed())
        return QString();
    m_process->setReadChannel(channel);
    // With no full line buffered this returns the partial text, so canReadLine should be asked
    // first. An empty line and no data both give the empty string.
    QByteArray line = m_process->readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return QString::fromLatin1(line);
}

bool JavaScriptProcessObject::canReadLine(QProcess::ProcessChannel channel)
{
    if (!allowed())
        return false;
    m_process->setReadChannel(channel);
    return m_process->canReadLine();
}

QString JavaScriptProcessObject::readStandardOutput()
{
    return readAll(QProcess::StandardOutput);
}

QString JavaScriptProcessObject::readStandardOutputLine()
{
    return readLine(QProcess::StandardOutput);
}

bool JavaScriptProcessObject::canReadStandardOutputLine()
{
    return canReadLine(QProcess::StandardOutput);
}

QString JavaScriptProcessObject::readStandardError()
{
    return readAll(QProcess::StandardError);
}

QString JavaScriptProcessObject::readStandardErrorLine()
{
    return readLine(QProcess::StandardError);
}

bool JavaScriptProcessObject::canReadStandardErrorLine()
{
    return canReadLine(QProcess::StandardError);
}

void JavaScriptProcessObject::writeStandardInput(const QString &str)
{
    if (allowed())
        m_process->write(str.toUtf8());
}

int JavaScriptProcessObject::exitCode()
{
    return allowed() ? m_process->exitCode() : 0;
}

bool JavaScriptProcessObject::normalExit()
{
    return allowed() && m_process->exitStatus() == QProcess::NormalExit;
}

QFuture<bool> JavaScriptProcessObject::waitForFinished(int msecs)
{
    // QPromise cannot be copied, so the handlers share one through the pointer.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // The end, the limit and the destruction may each try to answer; the first one wins.
    const auto settle = [promise](bool notRunning) {
        if (promise->isCanceled() || promise->future().isFinished())
            return;
        promise->addResult(notRunning);
        promise->finish();
    };
    // Nothing to wait for: true when no program runs, false when the page is refused.
    if (!allowed() || m_process->state() == QProcess::NotRunning) {
        settle(allowed());
        return future;
    }
    // The context object ends both connections with the wait.
    auto *context = new QObject(this);
    connect(m_process, &QProcess::finished, context, [settle, context] {
        settle(true);
        context->deleteLater();
    });
    // Other negative limits count as 0: -5 answers on the next turn of the event loop, while -1
    // sets no timer.
    if (msecs != -1) {
        QTimer::singleShot(qMax(0, msecs), context, [this, settle, context] {
            settle(m_process->state() == QProcess::NotRunning);
            context->deleteLater();
        });
    }
    // A wait cut short by the object going still resolves.
    connect(context, &QObject::destroyed, [settle] { settle(true); });
    return future;
}

int JavaScriptProcessObject::waitForFinishedAsync(int msecs)
{
    // The number pairs the answer with its call when several waits are open; the first is 1.
    const int call = ++m_lastCall;
    waitForFinished(msecs).then(this, [this, call](bool notRunning) {
        emit callFinished(call, notRunning);
    });
    return call;
}
