#include "fakesyntaxchecker.h"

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
        QStringLiteral("^#error-at (\\d+):(\\d+) (.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = marker.match(text);
    if (match.hasMatch()) {
        result.ok = false;
        result.line = match.captured(1).toInt();
        result.column = match.captured(2).toInt();
        result.message = match.captured(3);
        result.diagnostics.append({QString(), result.line, result.column, 4, result.message});
    }
    auto *check = new SyntaxCheck(parent);
    QPointer<SyntaxCheck> guard(check);
    QTimer::singleShot(0, check, [guard, result] {
        if (guard)
            emit guard->finished(result);
    });
    return check;
}
