#include "editor/syntaxchecker.h"

#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

QMap<QString, SyntaxChecker *> &registry()
{
    static QMap<QString, SyntaxChecker *> checkers;
    return checkers;
}

// A check by a program: the process, its output so far and the time limit.
class ProgramSyntaxCheck : public SyntaxCheck
{
public:
    ProgramSyntaxCheck(QObject *parent, const QString &fileName)
        : SyntaxCheck(parent), m_fileName(fileName)
    {
    }

    ~ProgramSyntaxCheck() override
    {
        // The process goes with its parent; nothing of it reports any more.
        if (m_process)
            m_process->disconnect(this);
    }

    void run(const QString &program, const QStringList &arguments, const QString &text,
             int timeLimitMs)
    {
        m_program = program;
        m_process = new QProcess(this);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        m_process->setProcessEnvironment(environment);
        connect(m_process, &QProcess::readyRead, this, &ProgramSyntaxCheck::readOutput);
        connect(m_process, &QProcess::errorOccurred, this, &ProgramSyntaxCheck::failed);
        connect(m_process, &QProcess::finished, this, &ProgramSyntaxCheck::ended);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ProgramSyntaxCheck::timedOut);
        m_timer.start(timeLimitMs);
        m_timeLimitMs = timeLimitMs;
        m_process->start(program, arguments);
        // Buffered until the program runs; a program that never starts
        // reports through errorOccurred.
        if (m_process->state() != QProcess::NotRunning) {
            m_process->write(text.toUtf8());
            m_process->closeWriteChannel();
        }
    }

private:
    void readOutput()
    {
        const QByteArray bytes = m_process->readAll();
        const qint64 room = ProgramSyntaxChecker::maxOutputBytes - m_output.size();
        if (room > 0)
            m_output.append(bytes.left(room));
    }

    void failed(QProcess::ProcessError error)
    {
        if (error == QProcess::FailedToStart)
            report(failure(QStringLiteral("cannot run %1: %2").arg(m_program, m_process->errorString())));
        else if (error == QProcess::Crashed && !m_timedOut)
            report(failure(QStringLiteral("%1 crashed").arg(m_program)));
        // Write and read errors end in finished or Crashed.
    }

    void ended(int exitCode, QProcess::ExitStatus status)
    {
        if (m_timedOut)
            return;
        readOutput();
        if (status != QProcess::NormalExit) {
            report(failure(QStringLiteral("%1 crashed").arg(m_program)));
            return;
        }
        report(ProgramSyntaxChecker::resultOf(exitCode, QString::fromUtf8(m_output), m_fileName));
    }

    void timedOut()
    {
        if (m_done)
            return;
        m_timedOut = true;
        report(failure(QStringLiteral("%1 did not finish within %2 seconds")
                           .arg(m_program)
                           .arg(m_timeLimitMs / 1000.0)));
        m_process->kill();
    }

    static SyntaxCheckResult failure(const QString &message)
    {
        SyntaxCheckResult result;
        result.message = message;
        return result;
    }

    // Reports at most once, always from the event loop.
    void report(const SyntaxCheckResult &result)
    {
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        QPointer<ProgramSyntaxCheck> self(this);
        QTimer::singleShot(0, this, [self, result] {
            if (self)
                emit self->finished(result);
        });
    }

    QString m_fileName;
    QString m_program;
    QProcess *m_process = nullptr;
    QByteArray m_output;
    QTimer m_timer;
    int m_timeLimitMs = 0;
    bool m_timedOut = false;
    bool m_done = false;
};

} // namespace

SyntaxChecker::~SyntaxChecker()
{
    unregister(this);
}

void SyntaxChecker::registerExtension(const QString &extension, SyntaxChecker *checker)
{
    if (!extension.isEmpty() && checker)
        registry().insert(extension.toLower(), checker);
}

void SyntaxChecker::unregister(SyntaxChecker *checker)
{
    auto &checkers = registry();
    for (auto it = checkers.begin(); it != checkers.end();) {
        if (it.value() == checker)
            it = checkers.erase(it);
        else
            ++it;
    }
}

SyntaxChecker *SyntaxChecker::checkerForFile(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return nullptr;
    return registry().value(name.mid(dot + 1).toLower());
}

ProgramSyntaxChecker::ProgramSyntaxChecker(const QString &program, const QStringList &arguments,
                                           int timeLimitMs)
    : m_program(program), m_arguments(arguments), m_timeLimit(std::max(timeLimitMs, 1))
{
}

SyntaxCheck *ProgramSyntaxChecker::start(const QString &text, const QString &fileName,
                                         QObject *parent)
{
    auto *check = new ProgramSyntaxCheck(parent, fileName);
    check->run(m_program, m_arguments, text, m_timeLimit);
    return check;
}

QList<SyntaxDiagnostic> ProgramSyntaxChecker::parseDiagnostics(const QString &output,
                                                               const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+?):(\\d+):(?:(\\d+):)?\\s*(fatal error|error|warning|note):\\s*(.*)$"));
    QList<SyntaxDiagnostic> diagnostics;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        SyntaxDiagnostic diagnostic;
        diagnostic.file = match.captured(1);
        if (diagnostic.file == QLatin1String("<stdin>") || diagnostic.file == QLatin1String("-")
            || (!fileName.isEmpty() && diagnostic.file == fileName))
            diagnostic.file.clear();
        bool ok = false;
        diagnostic.line = match.captured(2).toInt(&ok);
        if (!ok)
            diagnostic.line = 0;
        diagnostic.column = match.captured(3).toInt(&ok);
        if (!ok)
            diagnostic.column = 0;
        const QString kind = match.captured(4);
        diagnostic.severity = kind == QLatin1String("note")      ? 2
                              : kind == QLatin1String("warning") ? 3
                              : kind == QLatin1String("error")   ? 4
                                                                 : 5;
        diagnostic.message = match.captured(5);
        diagnostics.append(diagnostic);
    }
    return diagnostics;
}

SyntaxCheckResult ProgramSyntaxChecker::resultOf(int exitCode, const QString &output,
                                                 const QString &fileName)
{
    SyntaxCheckResult result;
    result.diagnostics = parseDiagnostics(output, fileName);
    const SyntaxDiagnostic *firstError = nullptr;
    const SyntaxDiagnostic *firstElsewhere = nullptr;
    for (const SyntaxDiagnostic &d : std::as_const(result.diagnostics)) {
        if (d.severity < 4)
            continue;
        if (d.file.isEmpty() && !firstError)
            firstError = &d;
        if (!d.file.isEmpty() && !firstElsewhere)
            firstElsewhere = &d;
    }
    if (exitCode == 0 && !firstError && !firstElsewhere) {
        result.ok = true;
        return result;
    }
    if (firstError) {
        result.message = firstError->message;
        result.line = firstError->line;
        result.column = firstError->column;
    } else if (firstElsewhere) {
        result.message = QStringLiteral("%1:%2: %3")
                             .arg(firstElsewhere->file)
                             .arg(firstElsewhere->line)
                             .arg(firstElsewhere->message);
    } else {
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.message = lines.isEmpty() ? QStringLiteral("the checker ended with code %1").arg(exitCode)
                                         : lines.first().trimmed();
    }
    return result;
}
