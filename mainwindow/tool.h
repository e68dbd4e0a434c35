// A user tool: a command read from the user's tools file that runs a program
// on a target, either a place (a file, a line) or a project element in a
// configuration. Whether it applies to the target and how it runs are the
// host's (ZorvanWindow::toolApplies and runTool); the tool keeps the target
// and follows the answer with its enabled state.
#pragma once

#include "foundation/bookmark.h"
#include "mainwindow/zorvanaction.h"

#include <QPointer>
#include <QString>

class BuildLog;
class ProjectElement;

class Tool : public ZorvanAction
{
    Q_OBJECT
public:
    Tool(const QString &text, const QString &menuText, const QKeySequence &accel,
         QObject *parent, const char *name = nullptr);
    ~Tool() override;

    // The target; a tool aimed at a place has no element, one aimed at an
    // element has an empty place.
    const Bookmark &targetLocation() const { return m_location; }
    ProjectElement *targetElement() const { return m_element; }
    QString targetConfiguration() const { return m_configuration; }

    // Aims the tool and enables it when the host says it applies.
    void setTarget(const Bookmark &location);
    void setTarget(ProjectElement *element, const QString &configuration);

public slots:
    // Runs the tool on its target through the host; nothing without a main
    // window.
    void execute();

private:
    void updateApplicability();

    Bookmark m_location;
    ProjectElement *m_element = nullptr;
    QString m_configuration;
};

// The tool that runs the source formatter; its messages go to a log of its
// own, which the code editor's formatter writes to.
class CodeFormatterTool : public Tool
{
    Q_OBJECT
public:
    CodeFormatterTool(const QString &text, const QString &menuText, const QKeySequence &accel,
                      QObject *parent, const char *name = nullptr);
    ~CodeFormatterTool() override;

    // The tool's log, made with it (without a parent; the tool owns it
    // until a window takes it in).
    BuildLog *buildLog() const;

private:
    QPointer<BuildLog> m_log;
};
