// The source-control actions until the main window's action holder takes
// them over: the provider action, eight commands numbered 1 to 8 and one
// action per operation code 0 to 56 (operation plus the recursive and
// immediate bits). Recursive operations carry a file count in their text.
#pragma once

#include <QObject>
#include <QString>

#include <array>

class QAction;

class SourceControlActions : public QObject
{
    Q_OBJECT
public:
    static constexpr int operationCodes = 57;

    explicit SourceControlActions(QObject *parent = nullptr);
    ~SourceControlActions() override;

    // The text is the action's base text with the name put in for "%1";
    // an empty name drops the placeholder and the blank before it.
    static void setMenuTextWithName(QAction *action, const QString &name);

    QAction *provider = nullptr;
    std::array<QAction *, 9> commands {}; // 1 to 8; slot 0 unused
    std::array<QAction *, operationCodes> operations {};

signals:
    // An operation action was triggered with its code.
    void operationTriggered(int code);
};

// "Commit", "Update", … for the codes 0 to 8 (bits ignored); null otherwise.
QString sourceControlOperationName(int code);
// "SourceControl" + name, then "Immediate" and "Recursive" for those bits.
QString sourceControlOperationWord(int code);
