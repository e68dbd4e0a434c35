/*
 * Builds the actions by operation code and rewrites their texts. Each action keeps its unfilled
 * text in a dynamic property, so a new name or count can be put in any number of times. The
 * constructor asks sourceControlOperationName which codes name an operation and skips the others;
 * their slots stay null, so users of the array must expect null.
 */
#include "sourcecontrol/sourcecontrolactions.h"

#include "sourcecontrol/sourcecontrolprovider.h"

#include <QAction>

namespace {

const char *const baseTextProperty = "zorvanBaseText";

QAction *makeAction(QObject *parent, const QString &baseText, const QString &objectName)
{
    auto *action = new QAction(parent);
    action->setObjectName(objectName);
    action->setProperty(baseTextProperty, baseText);
    SourceControlActions::setMenuTextWithName(action, QString());
    return action;
}

} // namespace

QString sourceControlOperationName(int code)
{
    static const char *const names[] = { "Commit", "Update", "Revert", "Lock", "Unlock", "Add",
        "Remove", "Resolved", "Get" };
    // Without its two bits 0x31 becomes 1, "Update". Codes such as 9 to 15 stay above 8 and get
    // the null string that the constructor tests for.
    const int operation = code & ~(SourceControlProvider::Recursive | SourceControlProvider::Immediate);
    if (operation < 0 || operation > 8)
        return QString();
    return QString::fromLatin1(names[operation]);
}

QString sourceControlOperationWord(int code)
{
    QString word = QStringLiteral("SourceControl") + sourceControlOperationName(code);
    if (code & SourceControlProvider::Immediate)
        word += QStringLiteral("Immediate");
    if (code & SourceControlProvider::Recursive)
        word += QStringLiteral("Recursive");
    return word;
}

SourceControlActions::SourceControlActions(QObject *parent)
    : QObject(parent)
{
    provider = makeAction(this, QStringLiteral("Source Control %1"), QStringLiteral("SourceControlProvider"));
    static const char *const commandTexts[] = { nullptr, "Compare with Repository",
        "Repository Explorer", "Switch Branch", "Refresh Source Control Status", "Commit Changes",
        "Compare File", "Merge File", "Source Control Settings" };
    for (int i = 1; i <= 8; ++i)
        commands[size_t(i)] = makeAction(this, QString::fromLatin1(commandTexts[i]),
            QStringLiteral("SourceControlCommand%1").arg(i));
    for (int code = 0; code < operationCodes; ++code) {
        const QString name = sourceControlOperationName(code);
        if (name.isNull())
            continue;
        QString text = name;
        if (!(code & SourceControlProvider::Immediate))
            text += QStringLiteral("...");
        // Code 0x11 gets "Update... %1" and 0x31 gets "Update %1"; the count is filled in later.
        if (code & SourceControlProvider::Recursive)
            text += QStringLiteral(" %1");
        QAction *action = makeAction(this, text, sourceControlOperationWord(code));
        connect(action, &QAction::triggered, this, [this, code] { emit operationTriggered(code); });
        operations[size_t(code)] = action;
    }
}

SourceControlActions::~SourceControlActions() = default;

void SourceControlActions::setMenuTextWithName(QAction *action, const QString &name)
{
    if (!action)
        return;
    // Read from the property because the shown text has lost its "%1" after the first call.
    QString text = action->property(baseTextProperty).toString();
    if (text.isEmpty())
        text = action->text();
    // The form with the blank goes first, so "Commit... %1" becomes "Commit..." without a trailing
    // blank.
    if (name.isEmpty())
        text.replace(QStringLiteral(" %1"), QString()).replace(QStringLiteral("%1"), QString());
    else
        text = text.arg(name);
    action->setText(text);
}
