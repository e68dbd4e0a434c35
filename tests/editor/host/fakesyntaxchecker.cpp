/*
 * Turns a marker line in the checked text into a failing result, and gives tests a helper that
 * waits for the editor's answer. start() works the result out at once but emits it from a zero
 * timer, so the caller can connect to finished() before it arrives. runSyntaxCheck() listens to
 * both signals the editor can answer with and leaves its own event loop when one comes.
 */
#include "fakesyntaxchecker.h"

#include "editor/codeedit.h"

#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

SyntaxCheck *FakeSyntaxChecker::start(const QString &text, const QString &fileName, QObject *parent)
{
    texts.append(text);
    fileNames.append(fileName);
    SyntaxCheckResult result;
    result.ok = true;
    static const QRegularExpression marker(
        QStringLiteral("^#error-at (\\d+):(\\d+)(?:-(\\d+):(\\d+))? (.*)$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = marker.match(text);
    if (match.hasMatch()) {
        result.ok = false;
        result.line = match.captured(1).toInt();
        result.column = match.captured(2).toInt();
        result.message = match.captured(5);
        if (match.hasCaptured(3))
            result.ranges.append({result.line, result.column, match.captured(3).toInt(),
                                  match.captured(4).toInt()});
        SyntaxDiagnostic diagnostic;
        diagnostic.line = result.line;
        diagnostic.column = result.column;
        diagnostic.severity = 4;
        diagnostic.message = result.message;
        diagnostic.ranges = result.ranges;
        result.diagnostics.append(diagnostic);
    }
    auto *check = new SyntaxCheck(parent);
    QPointer<SyntaxCheck> guard(check);
    // With the check as its context object, the timer's call is dropped if the check is destroyed
    // first.
    QTimer::singleShot(0, check, [guard, result] {
        if (guard)
            emit guard->finished(result);
    });
    return check;
}

QString runSyntaxCheck(CodeEdit *edit)
{
    QString said;
    QEventLoop loop;
    const auto heard = [&said, &loop](const QString &t) {
        said = t;
        loop.quit();
    };
    const auto a = QObject::connect(edit, &CodeEdit::message, heard);
    const auto b = QObject::connect(edit, &CodeEdit::error, heard);
    // Only a guard against a hang: every check answers far sooner.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    edit->checkSyntax();
    // A check that ended inside checkSyntax() has already been heard, and its quit() came before
    // the loop ran. Entering the loop then would wait for the timeout.
    if (edit->syntaxCheckRunning())
        loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return said;
}
